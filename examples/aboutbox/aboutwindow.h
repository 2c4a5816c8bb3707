#ifndef ABOUTWINDOW_H
#define ABOUTWINDOW_H

#include <QtCore/QList>
#include <QtWidgets/QDialog>

class OkelInterface;
class PlainLabel;
class QComboBox;
class QLabel;
class QPushButton;

// An application's About box filled from the okel plug-in. The first page is
// what users see: the application's name and version (QCoreApplication's),
// the About text linking to the site, the channel and the product's web
// pages under readable names. The second page, for developers, has the
// product identifiers and one row per link kind with its address and a
// button that opens it. A language box, filled from the plug-in, switches
// both pages.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    // otherPageKey names the page that the LinkOther row asks for.
    explicit AboutWindow(OkelInterface *plugin, const QString &otherPageKey = QString(),
                         QWidget *parent = nullptr);

    // Selects a language of the box, as the user would; false if the plug-in
    // does not offer it.
    bool selectLanguage(const QString &code);
    void selectFirstLanguage();

    // "English (en)"; a code outside the product's table is shown as it is.
    static QString languageTitle(const QString &code);

private:
    QWidget *createProductPage();
    QWidget *createDeveloperPage();
    void languageChosen(int index);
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
        QLabel *label;
    };

    OkelInterface *okel;
    QString otherKey;
    QComboBox *languageBox;
    QLabel *aboutText;
    PlainLabel *channel;
    QLabel *noLinks;
    QList<UserLink> userLinks;
    PlainLabel *mainPid;
    PlainLabel *pid;
    PlainLabel *agent;
    QList<LinkRow> linkRows; // indexed by link kind
};

#endif // ABOUTWINDOW_H
