#include "aboutwindow.h"
#include "plainlabel.h"

#include <okel/okelinterface.h>

#include <QtCore/QCollator>
#include <QtCore/QLibraryInfo>
#include <QtCore/QMetaEnum>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabWidget>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

struct ProductLanguage
{
    const char *code;
    const char *locale;
};

// The product's own codes and the locales they stand for: several differ
// from ISO 639-1 ("jp", "kr", "se"), and three name a script or a country.
// "en" is English as a whole, which Qt names as such for en_001 only (en
// would be en_US, "American English").
const ProductLanguage productLanguages[] = {
    { "cn", "zh_CN" }, { "tw", "zh_TW" }, { "en", "en_001" }, { "ar", "ar" }, { "fr", "fr" },
    { "es", "es" },    { "br", "pt_BR" }, { "kr", "ko" }, { "it", "it" }, { "ru", "ru" },
    { "jp", "ja" },    { "de", "de" },    { "tr", "tr" }, { "nl", "nl" }, { "id", "id" },
    { "hi", "hi" },    { "th", "th" },    { "my", "ms" }, { "se", "sv" }, { "cz", "cs" },
    { "vi", "vi" },
};

const ProductLanguage *productLanguage(const QString &code)
{
    for (const ProductLanguage &language : productLanguages) {
        if (code == QLatin1String(language.code))
            return &language;
    }
    return nullptr;
}

// A menu item starts with a capital where the language has them ("Français").
QString menuName(const QLocale &locale, const QString &name)
{
    return name.isEmpty() ? name : locale.toUpper(name.left(1)) + name.mid(1);
}

// The pages a user of the product looks for, by the names the user reads.
// The other kinds are pages the application opens itself (after installing,
// after registering, ...) and stay on the developers' page.
enum Column { ProductColumn, HelpColumn, LegalRow };

struct UserLinkName
{
    OkelInterface::LinkType kind;
    Column column;
    const char *name;
};

const UserLinkName userLinkNames[] = {
    { OkelInterface::LinkProductHome, ProductColumn, QT_TRANSLATE_NOOP("AboutWindow", "Product page") },
    { OkelInterface::LinkBuy, ProductColumn, QT_TRANSLATE_NOOP("AboutWindow", "Buy") },
    { OkelInterface::LinkAccountCenter, ProductColumn, QT_TRANSLATE_NOOP("AboutWindow", "Your account") },
    { OkelInterface::LinkRegisterQuery, ProductColumn, QT_TRANSLATE_NOOP("AboutWindow", "Find your registration") },
    { OkelInterface::LinkOrderFaq, ProductColumn, QT_TRANSLATE_NOOP("AboutWindow", "Order questions") },
    { OkelInterface::LinkProductGuide, HelpColumn, QT_TRANSLATE_NOOP("AboutWindow", "User guide") },
    { OkelInterface::LinkSupport, HelpColumn, QT_TRANSLATE_NOOP("AboutWindow", "Online help") },
    { OkelInterface::LinkCustomerCenter, HelpColumn, QT_TRANSLATE_NOOP("AboutWindow", "Contact support") },
    { OkelInterface::LinkTermsService, LegalRow, QT_TRANSLATE_NOOP("AboutWindow", "Terms of service") },
    { OkelInterface::LinkPrivacyPolicy, LegalRow, QT_TRANSLATE_NOOP("AboutWindow", "Privacy policy") },
};

// The developers' page: what each row of its form holds.
const char *const formNames[] = {
    QT_TRANSLATE_NOOP("AboutWindow", "Main pid:"),
    QT_TRANSLATE_NOOP("AboutWindow", "Pid:"),
    QT_TRANSLATE_NOOP("AboutWindow", "Channel:"),
    QT_TRANSLATE_NOOP("AboutWindow", "Agent information:"),
    QT_TRANSLATE_NOOP("AboutWindow", "Plug-in version:"),
};

QString shown(const QString &text)
{
    return text.isEmpty() ? AboutWindow::tr("(none)") : text;
}

// The About text: a link, wrapped at spaces. One long word would still set
// the window's width, so the width it asks for is bounded; the tool tip has
// the whole text.
class AboutLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override { return bounded(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return bounded(QLabel::minimumSizeHint()); }

private:
    QSize bounded(const QSize &size) const
    {
        return QSize(qMin(size.width(), fontMetrics().averageCharWidth() * 44), size.height());
    }
};

// The application's own icon, or a plain one made from its name's initial.
QPixmap applicationPixmap(int size, const QString &name)
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        return icon.pixmap(size);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2f, 0x6f, 0xb3));
    painter.drawRoundedRect(QRectF(0, 0, size, size), size / 5.0, size / 5.0);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(size * 3 / 5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name.left(1).toUpper());
    return pixmap;
}

} // namespace

AboutWindow::AboutWindow(OkelInterface *plugin, Audience audience, const QString &otherPageKey,
                         QWidget *parent)
    : QDialog(parent), okel(plugin), otherKey(otherPageKey)
{
    // Every text of the box's own is set by retranslate(), here and at each
    // change of language.
    languageBox = new QComboBox(this);
    languageBox->setObjectName(QStringLiteral("languageBox"));
    // The plug-in's list has no defined order: a menu is sorted as it reads,
    // by a fixed collation rather than the user's, since the names are in
    // many languages anyway.
    QList<std::pair<QString, QString>> languages; // title, code
    for (const QString &code : okel->getLanguageList())
        languages.append({ languageTitle(code), code });
    const QCollator collator { QLocale(QLocale::English) };
    std::sort(languages.begin(), languages.end(), [&collator](const auto &left, const auto &right) {
        return collator.compare(left.first, right.first) < 0;
    });
    for (const auto &[title, code] : std::as_const(languages))
        languageBox->addItem(title, code);
    languageBox->setEnabled(!languages.isEmpty());
    languageBox->setCurrentIndex(-1);
    languageLabel = new QLabel(this);
    languageLabel->setObjectName(QStringLiteral("languageLabel"));
    languageLabel->setBuddy(languageBox);

    // Users see the About page alone: a tab bar would offer a page not meant for them.
    QWidget *pages = createProductPage();
    if (audience == Developers) {
        tabs = new QTabWidget(this);
        tabs->setObjectName(QStringLiteral("pages"));
        tabs->addTab(pages, QString());
        developerPage = createDeveloperPage();
        tabs->addTab(developerPage, QString());
        pages = tabs;
    } else {
        pages->setParent(this);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("closeButton"));
    // close(), not reject(): the window may be the application's last one.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(languageLabel);
    bottom->addWidget(languageBox);
    bottom->addStretch();
    bottom->addWidget(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(bottom);

    connect(languageBox, &QComboBox::currentIndexChanged, this, &AboutWindow::languageChosen);
    retranslate();
    refresh();
}

QWidget *AboutWindow::createProductPage()
{
    auto *page = new QWidget;
    const QString name = QGuiApplication::applicationDisplayName();

    auto *icon = new QLabel(page);
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setPixmap(applicationPixmap(64, name));
    icon->setAlignment(Qt::AlignTop);

    // The application's own texts: no markup to fear, and wrapped.
    auto *title = new QLabel(name, page);
    title->setObjectName(QStringLiteral("appName"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    title->setFont(titleFont);
    version = new QLabel(page);
    version->setObjectName(QStringLiteral("appVersion"));
    version->setTextFormat(Qt::PlainText);
    version->setWordWrap(true);
    version->setVisible(!QCoreApplication::applicationVersion().isEmpty());

    aboutText = new AboutLabel(page);
    aboutText->setObjectName(QStringLiteral("aboutText"));
    aboutText->setWordWrap(true);
    connect(aboutText, &QLabel::linkActivated, this, [this] {
        okel->jumpLinkAddress(OkelInterface::LinkSiteHome, QString());
    });
    copyright = new QLabel(page);
    copyright->setObjectName(QStringLiteral("copyright"));
    copyright->setTextFormat(Qt::PlainText);
    copyright->setWordWrap(true);
    copyright->hide();

    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(title);
    heading->addWidget(version);
    heading->addSpacing(8);
    heading->addWidget(aboutText);
    heading->addWidget(copyright);

    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(icon);
    top->addLayout(heading, 1);

    // Links with nothing behind them in the current language are hidden.
    QBoxLayout *columns[] = { new QVBoxLayout, new QVBoxLayout, new QHBoxLayout };
    const QMetaObject *meta = okel->metaObject();
    const QMetaEnum linkType = meta->enumerator(meta->indexOfEnumerator("LinkType"));
    for (const UserLinkName &link : userLinkNames) {
        // The title is set by retranslate(); the kind is in the closure.
        auto *label = new QLabel(page);
        label->setObjectName(QStringLiteral("link_") + QLatin1String(linkType.valueToKey(link.kind)));
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        const OkelInterface::LinkType kind = link.kind;
        connect(label, &QLabel::linkActivated, this, [this, kind] {
            okel->jumpLinkAddress(kind, QString());
        });
        columns[link.column]->addWidget(label);
        userLinks.append({ kind, link.name, label });
    }
    columns[LegalRow]->setSpacing(24);
    columns[LegalRow]->addStretch();
    noLinks = new QLabel(page);
    noLinks->setObjectName(QStringLiteral("noLinks"));

    auto *linkColumns = new QHBoxLayout;
    linkColumns->setSpacing(48);
    for (QBoxLayout *column : { columns[ProductColumn], columns[HelpColumn] }) {
        // Set, or it would take the wide spacing of the row it is in.
        column->setSpacing(6);
        linkColumns->addLayout(column);
        linkColumns->setAlignment(column, Qt::AlignTop);
    }
    linkColumns->addStretch();

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(linkColumns);
    layout->addWidget(noLinks);
    // Set apart from the links as they are from the heading: a group of its own.
    layout->addSpacing(12);
    layout->addLayout(columns[LegalRow]);
    // Room to spare (the developers' page is taller, or the window was made
    // taller) goes below everything: between the links it reads as a gap.
    layout->addStretch(1);
    return page;
}

QWidget *AboutWindow::createDeveloperPage()
{
    auto *page = new QWidget;
    mainPid = new PlainLabel(page, QStringLiteral("mainPid"));
    pid = new PlainLabel(page, QStringLiteral("pid"));
    channel = new PlainLabel(page, QStringLiteral("channel"));
    agent = new PlainLabel(page, QStringLiteral("agent"));
    auto *pluginVersion = new PlainLabel(page, QStringLiteral("pluginVersion"));
    pluginVersion->setPlainText(okel->getVersion());

    auto *form = new QFormLayout;
    QWidget *const fields[] = { mainPid, pid, channel, agent, pluginVersion };
    static_assert(std::size(fields) == std::size(formNames));
    for (size_t row = 0; row < std::size(fields); ++row) {
        auto *label = new QLabel(page);
        label->setBuddy(fields[row]);
        form->addRow(label, fields[row]);
        formRows.append({ formNames[row], label });
    }

    auto *table = new QWidget;
    auto *grid = new QGridLayout(table);
    grid->setColumnStretch(1, 1);
    const QMetaObject *meta = okel->metaObject();
    const QMetaEnum linkType = meta->enumerator(meta->indexOfEnumerator("LinkType"));
    for (int kind = OkelInterface::LinkInstalled; kind < OkelInterface::LinkCount; ++kind) {
        // Developers write these names, so they are shown as they are.
        const QString name = QString::fromLatin1(linkType.valueToKey(kind));
        QString title = name;
        if (kind == OkelInterface::LinkOther && !otherKey.isEmpty())
            title += QStringLiteral(" (%1)").arg(otherKey);
        auto *label = new QLabel(title, table);
        label->setTextFormat(Qt::PlainText);
        LinkRow row { new PlainLabel(table, QStringLiteral("address_") + name),
                      new QPushButton(table) };
        row.open->setObjectName(QStringLiteral("open_") + name);
        // Wide enough for a host and a path; the tracking parameters that
        // follow, the same in every row, are what is elided.
        row.address->setMinimumWidth(fontMetrics().averageCharWidth() * 56);
        connect(row.open, &QPushButton::clicked, this, [this, kind] {
            okel->jumpLinkAddress(OkelInterface::LinkType(kind), extraFor(kind));
        });
        grid->addWidget(label, kind, 0);
        grid->addWidget(row.address, kind, 1);
        grid->addWidget(row.open, kind, 2);
        linkRows.append(row);
    }
    auto *scroll = new QScrollArea(page);
    scroll->setWidget(table);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Drawn as the page, not as a list; tall enough for several rows at once.
    scroll->viewport()->setAutoFillBackground(false);
    table->setAutoFillBackground(false);
    scroll->setMinimumHeight(fontMetrics().lineSpacing() * 12);
    // Rows are never scrolled sideways, so the area is as wide as they need.
    scroll->setMinimumWidth(table->minimumSizeHint().width()
                            + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(scroll, 1);
    return page;
}

bool AboutWindow::selectLanguage(const QString &code)
{
    const int index = languageBox->findData(code);
    if (index < 0)
        return false;
    if (index == languageBox->currentIndex())
        languageChosen(index);
    else
        languageBox->setCurrentIndex(index);
    return true;
}

void AboutWindow::selectFirstLanguage()
{
    if (languageBox->count() > 0)
        selectLanguage(languageBox->itemData(0).toString());
}

void AboutWindow::setCopyright(const QString &text)
{
    copyright->setText(text);
    copyright->setVisible(!text.isEmpty());
}

QString AboutWindow::languageTitle(const QString &code)
{
    // Names are told apart across the product's whole table, so that a code
    // reads the same whichever others a product offers.
    QList<QLocale> locales;
    qsizetype index = -1;
    for (const ProductLanguage &language : productLanguages) {
        if (code == QLatin1String(language.code))
            index = locales.size();
        locales.append(QLocale(QLatin1String(language.locale)));
    }
    return index < 0 ? code : nativeNames(locales).at(index);
}

QStringList AboutWindow::nativeNames(const QList<QLocale> &locales)
{
    QStringList names;
    for (const QLocale &locale : locales)
        names.append(menuName(locale, locale.nativeLanguageName()));
    QStringList told = names;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.count(names.at(i)) > 1) {
            const QLocale &locale = locales.at(i);
            // Not translated: like the names, it reads the same in every
            // language the box is shown in.
            told[i] = QStringLiteral("%1 (%2)").arg(names.at(i), locale.nativeTerritoryName());
        }
    }
    return told;
}

void AboutWindow::languageChosen(int index)
{
    if (index < 0)
        return;
    const QString code = languageBox->itemData(index).toString();
    okel->setLanguageChange(code);
    useTranslations(code);
    // The application posts its own LanguageChange to each window when its
    // translators change; sent here too, the whole box (Qt's buttons
    // included) is in the new language once the choice returns.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(this, &change);
}

// Translators work only installed on the application, so while the box
// shows a language, Qt's texts in the application's other windows follow it
// too. A language without a translation of the box's shows its English.
void AboutWindow::useTranslations(const QString &code)
{
    const ProductLanguage *language = productLanguage(code);
    const QString localeName = language ? QString::fromLatin1(language->locale) : QString();
    if (localeName == translatedLocale)
        return;
    translatedLocale = localeName;
    QCoreApplication::removeTranslator(&ownTexts);
    QCoreApplication::removeTranslator(&qtTexts);
    if (!language)
        return;
    const QLocale locale(localeName);
    const QString underscore = QStringLiteral("_");
    if (qtTexts.load(locale, QStringLiteral("qtbase"), underscore,
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    if (ownTexts.load(locale, QStringLiteral("aboutbox"), underscore, QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(&ownTexts);
}

void AboutWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        refresh();
    }
    QDialog::changeEvent(event);
}

void AboutWindow::retranslate()
{
    setWindowTitle(tr("About %1").arg(QGuiApplication::applicationDisplayName()));
    languageLabel->setText(tr("&Language:"));
    if (languageBox->count() == 0)
        languageBox->setPlaceholderText(tr("The plug-in offers no language"));
    version->setText(tr("Version %1").arg(QCoreApplication::applicationVersion()));
    // Our own texts, so rich text is safe here.
    for (const UserLink &link : std::as_const(userLinks))
        link.label->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(tr(link.name).toHtmlEscaped()));
    noLinks->setText(tr("The product has no web pages in this language."));
    if (!developerPage)
        return;
    tabs->setTabText(0, tr("&About"));
    tabs->setTabText(1, tr("For &developers"));
    for (const FormRow &row : std::as_const(formRows))
        row.label->setText(tr(row.name));
    for (const LinkRow &row : std::as_const(linkRows))
        row.open->setText(tr("Open"));
}

QString AboutWindow::extraFor(int kind) const
{
    return kind == OkelInterface::LinkOther ? otherKey : QString();
}

void AboutWindow::refresh()
{
    const QString home = okel->getHomeAddressForAboutShow();
    const QString site = okel->getLinkAddress(OkelInterface::LinkSiteHome, QString());
    if (home.isEmpty() || site.isEmpty()) {
        aboutText->setTextFormat(Qt::PlainText);
        aboutText->setText(shown(home));
    } else {
        // Both texts come from product files: escaped, so they stay text.
        aboutText->setTextFormat(Qt::RichText);
        aboutText->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                   .arg(site.toHtmlEscaped(), home.toHtmlEscaped()));
    }
    setPlainToolTip(aboutText, home);

    QList<QString> addresses;
    for (int kind = 0; kind < OkelInterface::LinkCount; ++kind)
        addresses.append(okel->getLinkAddress(OkelInterface::LinkType(kind), extraFor(kind)));

    if (developerPage) {
        mainPid->setPlainText(shown(okel->getMainPID()));
        pid->setPlainText(shown(okel->getPid()));
        channel->setPlainText(shown(okel->getChannel()));
        agent->setPlainText(okel->hasAgentInfo() ? tr("yes") : tr("no"));
        for (int kind = 0; kind < linkRows.size(); ++kind) {
            const QString &address = addresses.at(kind);
            linkRows.at(kind).address->setPlainText(shown(address));
            // Nothing to open: the plug-in would hand the browser an empty address.
            linkRows.at(kind).open->setEnabled(!address.isEmpty());
        }
    }

    bool anyLink = false;
    for (const UserLink &link : std::as_const(userLinks)) {
        const QString &address = addresses.at(link.kind);
        link.label->setVisible(!address.isEmpty());
        setPlainToolTip(link.label, address);
        anyLink = anyLink || !address.isEmpty();
    }
    noLinks->setVisible(!anyLink);
}
