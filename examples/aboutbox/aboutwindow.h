#ifndef ABOUTWINDOW_H
#define ABOUTWINDOW_H

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <QtCore/QTranslator>
#include <QtWidgets/QDialog>

class OkelInterface;
class PlainLabel;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

// An application's About box filled from the okel plug-in. What users see is
// one page: the application's name and version (QCoreApplication's), the
// About text linking to the site, the application's copyright line and the
// product's web pages under readable names. For developers a second page
// can be added, with the product identifiers, the channel and one row per
// link kind with its address and a button that opens it. A language box,
// filled from the plug-in with each language in its own name, switches both,
// and the box's own texts with them: its translations where it has one for
// the language (English where not), and Qt's own (the Close button) where
// the system has Qt's translations.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    enum Audience { EndUsers, Developers };

    // Developers get the second page; otherPageKey names the page that its
    // LinkOther row asks for.
    explicit AboutWindow(OkelInterface *plugin, Audience audience = EndUsers,
                         const QString &otherPageKey = QString(), QWidget *parent = nullptr);

    // The application's own line ("Copyright © 2024 ..."); none while empty.
    void setCopyright(const QString &text);

    // Selects a language of the box, as the user would; false if the plug-in
    // does not offer it.
    bool selectLanguage(const QString &code);
    void selectFirstLanguage();

    // The language a product code stands for, in its own name ("Deutsch",
    // "日本語"); a code outside the product's table is shown as it is.
    static QString languageTitle(const QString &code);

    // The locales' languages in their own names, as a menu shows them. Names
    // that would read alike are told apart by their territories.
    static QStringList nativeNames(const QList<QLocale> &locales);

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *createProductPage();
    QWidget *createDeveloperPage();
    void languageChosen(int index);
    void useTranslations(const QString &code);
    void retranslate();
    void refresh();
    QString extraFor(int kind) const;

    struct LinkRow
    {
        PlainLabel *address;
        QPushButton *open;
    };

    struct UserLink
    {
        int kind;
        const char *name;
        QLabel *label;
    };

    struct FormRow
    {
        const char *name;
        QLabel *label;
    };

    OkelInterface *okel;
    QString otherKey;
    QComboBox *languageBox;
    QLabel *languageLabel;
    QLabel *version;
    QLabel *aboutText;
    QLabel *copyright;
    QLabel *noLinks;
    QList<UserLink> userLinks;
    // The developers' page, or null.
    QWidget *developerPage = nullptr;
    QTabWidget *tabs = nullptr;
    QList<FormRow> formRows;
    PlainLabel *mainPid = nullptr;
    PlainLabel *pid = nullptr;
    PlainLabel *channel = nullptr;
    PlainLabel *agent = nullptr;
    QList<LinkRow> linkRows; // indexed by link kind
    // Installed on the application while the box shows a language they have;
    // they remove themselves when the box goes.
    QTranslator ownTexts;
    QTranslator qtTexts;
    QString translatedLocale;
};

#endif // ABOUTWINDOW_H
