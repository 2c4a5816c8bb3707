#include "aboutwindow.h"

#include <okel/okelinterface.h>

#include <QtCore/QMetaEnum>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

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

// The plug-in's answers come from product files; QLabel would otherwise
// guess rich text from their content.
QLabel *plainLabel(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString shown(const QString &text)
{
    return text.isEmpty() ? AboutWindow::tr("(none)") : text;
}

} // namespace

AboutWindow::AboutWindow(OkelInterface *plugin, const QString &otherPageKey, QWidget *parent)
    : QWidget(parent), okel(plugin), otherKey(otherPageKey)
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

    aboutText = new QLabel(this);
    aboutText->setObjectName(QStringLiteral("aboutText"));
    connect(aboutText, &QLabel::linkActivated, this, [this] {
        okel->jumpLinkAddress(OkelInterface::LinkSiteHome, QString());
    });
    mainPid = plainLabel(this, QStringLiteral("mainPid"));
    pid = plainLabel(this, QStringLiteral("pid"));
    channel = plainLabel(this, QStringLiteral("channel"));
    agent = plainLabel(this, QStringLiteral("agent"));
    QLabel *version = plainLabel(this, QStringLiteral("pluginVersion"));
    version->setText(okel->getVersion());

    auto *form = new QFormLayout;
    form->addRow(tr("Language:"), languageBox);
    form->addRow(tr("About:"), aboutText);
    form->addRow(tr("Main pid:"), mainPid);
    form->addRow(tr("Pid:"), pid);
    form->addRow(tr("Channel:"), channel);
    form->addRow(tr("Agent information:"), agent);
    form->addRow(tr("Plug-in version:"), version);

    auto *links = new QGroupBox(tr("Links"), this);
    auto *grid = new QGridLayout(links);
    grid->setColumnStretch(1, 1);
    const QMetaEnum linkType = QMetaEnum::fromType<OkelInterface::LinkType>();
    for (int kind = OkelInterface::LinkInstalled; kind < OkelInterface::LinkCount; ++kind) {
        const QString name = QString::fromLatin1(linkType.valueToKey(kind));
        QString title = name;
        if (kind == OkelInterface::LinkOther && !otherKey.isEmpty())
            title += QStringLiteral(" (%1)").arg(otherKey);
        auto *label = new QLabel(title, links);
        label->setTextFormat(Qt::PlainText);
        LinkRow row { plainLabel(links, QStringLiteral("address_") + name),
                      new QPushButton(tr("Open"), links) };
        row.open->setObjectName(QStringLiteral("open_") + name);
        connect(row.open, &QPushButton::clicked, this, [this, kind] {
            okel->jumpLinkAddress(OkelInterface::LinkType(kind), extraFor(kind));
        });
        grid->addWidget(label, kind, 0);
        grid->addWidget(row.address, kind, 1);
        grid->addWidget(row.open, kind, 2);
        linkRows.append(row);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(links);

    connect(languageBox, &QComboBox::currentIndexChanged, this, &AboutWindow::languageChosen);
    refresh();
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
    mainPid->setText(shown(okel->getMainPID()));
    pid->setText(shown(okel->getPid()));
    channel->setText(shown(okel->getChannel()));
    agent->setText(okel->hasAgentInfo() ? tr("yes") : tr("no"));

    for (int kind = 0; kind < linkRows.size(); ++kind) {
        const QString address = okel->getLinkAddress(OkelInterface::LinkType(kind), extraFor(kind));
        linkRows.at(kind).address->setText(shown(address));
        // Nothing to open: the plug-in would hand the browser an empty address.
        linkRows.at(kind).open->setEnabled(!address.isEmpty());
    }
}
