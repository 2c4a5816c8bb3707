#ifndef ABOUTWINDOW_H
#define ABOUTWINDOW_H

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class OkelInterface;
class QComboBox;
class QLabel;
class QPushButton;

// What an application's About box shows from the okel plug-in: a language
// box filled from the plug-in, the About text, the product identifiers and
// one row per link kind with a button that opens it.
class AboutWindow : public QWidget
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
    void languageChosen(int index);
    void refresh();
    QString extraFor(int kind) const;

    struct LinkRow
    {
        QLabel *address;
        QPushButton *open;
    };

    OkelInterface *okel;
    QString otherKey;
    QComboBox *languageBox;
    QLabel *aboutText;
    QLabel *mainPid;
    QLabel *pid;
    QLabel *channel;
    QLabel *agent;
    QList<LinkRow> linkRows; // indexed by link kind
};

#endif // ABOUTWINDOW_H
