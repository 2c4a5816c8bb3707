#include "aboutwindow.h"
#include "plainlabel.h"

#include <okel/okelinterface.h>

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

namespace {

struct LanguageName
{
    const char *code;
    const char *name;
};

// The product's own codes: several differ from ISO 639-1 ("jp", "kr", "se").
const LanguageName languageNames[] = {
    { "cn", QT_TRANSLATE_NOOP("AboutWindow", "Chinese (Simplified)") },
    { "tw", QT_TRANSLATE_NOOP("AboutWindow", "Chinese (Traditional)") },
    { "en", QT_TRANSLATE_NOOP("AboutWindow", "English") },
    { "ar", QT_TRANSLATE_NOOP("AboutWindow", "Arabic") },
    { "fr", QT_TRANSLATE_NOOP("AboutWindow", "French") },
    { "es", QT_TRANSLATE_NOOP("AboutWindow", "Spanish") },
    { "br", QT_TRANSLATE_NOOP("AboutWindow", "Portuguese") },
    { "kr", QT_TRANSLATE_NOOP("AboutWindow", "Korean") },
    { "it", QT_TRANSLATE_NOOP("AboutWindow", "Italian") },
    { "ru", QT_TRANSLATE_NOOP("AboutWindow", "Russian") },
    { "jp", QT_TRANSLATE_NOOP("AboutWindow", "Japanese") },
    { "de", QT_TRANSLATE_NOOP("AboutWindow", "German") },
    { "tr", QT_TRANSLATE_NOOP("AboutWindow", "Turkish") },
    { "nl", QT_TRANSLATE_NOOP("AboutWindow", "Dutch") },
    { "id", QT_TRANSLATE_NOOP("AboutWindow", "Indonesian") },
    { "hi", QT_TRANSLATE_NOOP("AboutWindow", "Hindi") },
    { "th", QT_TRANSLATE_NOOP("AboutWindow", "Thai") },
    { "my", QT_TRANSLATE_NOOP("AboutWindow", "Malay") },
    { "se", QT_TRANSLATE_NOOP("AboutWindow", "Swedish") },
    { "cz", QT_TRANSLATE_NOOP("AboutWindow", "Czech") },
    { "vi", QT_TRANSLATE_NOOP("AboutWindow", "Vietnamese") },
};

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

AboutWindow::AboutWindow(OkelInterface *plugin, const QString &otherPageKey, QWidget *parent)
    : QDialog(parent), okel(plugin), otherKey(otherPageKey)
{
    setWindowTitle(tr("About %1").arg(QGuiApplication::applicationDisplayName()));

    languageBox = new QComboBox(this);
    languageBox->setObjectName(QStringLiteral("languageBox"));
    // The plug-in's list has no defined order: a menu is sorted as it reads.
    QList<QString> codes = okel->getLanguageList();
    std::sort(codes.begin(), codes.end(), [](const QString &left, const QString &right) {
        return languageTitle(left) < languageTitle(right);
    });
    for (const QString &code : std::as_const(codes))
        languageBox->addItem(languageTitle(code), code);
    if (codes.isEmpty()) {
        languageBox->setPlaceholderText(tr("The plug-in offers no language"));
        languageBox->setEnabled(false);
    }
    languageBox->setCurrentIndex(-1);
    auto *languageLabel = new QLabel(tr("&Language:"), this);
    languageLabel->setBuddy(languageBox);

    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    pages->addTab(createProductPage(), tr("&About"));
    pages->addTab(createDeveloperPage(), tr("For &developers"));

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
    const QString versionText = QCoreApplication::applicationVersion();
    auto *version = new QLabel(tr("Version %1").arg(versionText), page);
    version->setObjectName(QStringLiteral("appVersion"));
    version->setTextFormat(Qt::PlainText);
    version->setWordWrap(true);
    version->setVisible(!versionText.isEmpty());

    aboutText = new AboutLabel(page);
    aboutText->setObjectName(QStringLiteral("aboutText"));
    aboutText->setWordWrap(true);
    connect(aboutText, &QLabel::linkActivated, this, [this] {
        okel->jumpLinkAddress(OkelInterface::LinkSiteHome, QString());
    });
    channel = new PlainLabel(page, QStringLiteral("channel"));
    auto *channelRow = new QHBoxLayout;
    channelRow->addWidget(new QLabel(tr("Channel:"), page));
    channelRow->addWidget(channel, 1);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(title);
    heading->addWidget(version);
    heading->addSpacing(8);
    heading->addWidget(aboutText);
    heading->addLayout(channelRow);

    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(icon);
    top->addLayout(heading, 1);

    // Links with nothing behind them in the current language are hidden.
    QBoxLayout *columns[] = { new QVBoxLayout, new QVBoxLayout, new QHBoxLayout };
    const QMetaObject *meta = okel->metaObject();
    const QMetaEnum linkType = meta->enumerator(meta->indexOfEnumerator("LinkType"));
    for (const UserLinkName &link : userLinkNames) {
        // Our own text, so rich text is safe here; the kind is in the closure.
        auto *label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(tr(link.name).toHtmlEscaped()),
                                 page);
        label->setObjectName(QStringLiteral("link_") + QLatin1String(linkType.valueToKey(link.kind)));
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        const OkelInterface::LinkType kind = link.kind;
        connect(label, &QLabel::linkActivated, this, [this, kind] {
            okel->jumpLinkAddress(kind, QString());
        });
        columns[link.column]->addWidget(label);
        userLinks.append({ kind, label });
    }
    columns[LegalRow]->setSpacing(24);
    columns[LegalRow]->addStretch();
    noLinks = new QLabel(tr("The product has no web pages in this language."), page);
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
    // The room the developers' page needs goes here, not between the links.
    layout->addStretch(1);
    layout->addLayout(columns[LegalRow]);
    return page;
}

QWidget *AboutWindow::createDeveloperPage()
{
    auto *page = new QWidget;
    mainPid = new PlainLabel(page, QStringLiteral("mainPid"));
    pid = new PlainLabel(page, QStringLiteral("pid"));
    agent = new PlainLabel(page, QStringLiteral("agent"));
    auto *version = new PlainLabel(page, QStringLiteral("pluginVersion"));
    version->setPlainText(okel->getVersion());

    auto *form = new QFormLayout;
    form->addRow(tr("Main pid:"), mainPid);
    form->addRow(tr("Pid:"), pid);
    form->addRow(tr("Agent information:"), agent);
    form->addRow(tr("Plug-in version:"), version);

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
                      new QPushButton(tr("Open"), table) };
        row.open->setObjectName(QStringLiteral("open_") + name);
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

QString AboutWindow::languageTitle(const QString &code)
{
    for (const LanguageName &language : languageNames) {
        if (code == QLatin1String(language.code))
            return tr("%1 (%2)").arg(tr(language.name), code);
    }
    return code;
}

void AboutWindow::languageChosen(int index)
{
    if (index < 0)
        return;
    okel->setLanguageChange(languageBox->itemData(index).toString());
    refresh();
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
    mainPid->setPlainText(shown(okel->getMainPID()));
    pid->setPlainText(shown(okel->getPid()));
    channel->setPlainText(shown(okel->getChannel()));
    agent->setPlainText(okel->hasAgentInfo() ? tr("yes") : tr("no"));

    QList<QString> addresses;
    for (int kind = 0; kind < linkRows.size(); ++kind) {
        const QString address = okel->getLinkAddress(OkelInterface::LinkType(kind), extraFor(kind));
        addresses.append(address);
        linkRows.at(kind).address->setPlainText(shown(address));
        // Nothing to open: the plug-in would hand the browser an empty address.
        linkRows.at(kind).open->setEnabled(!address.isEmpty());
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
