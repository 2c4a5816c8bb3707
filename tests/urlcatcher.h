#ifndef URLCATCHER_H
#define URLCATCHER_H

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtTest/QTest>

// While it lives, receives every address of the given schemes (by default
// https) that QDesktopServices::openUrl is handed, instead of the desktop.
// An empty address never reaches a handler of a real scheme; one for the
// empty scheme receives it, and every other address without a scheme.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    explicit UrlCatcher(const QStringList &urlSchemes = { QStringLiteral("https") })
        : schemes(urlSchemes)
    {
        for (const QString &scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlCatcher() override
    {
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }

private:
    const QStringList schemes;
};

// Addresses a bundle or a link manager may hand to jumpLinkAddress, and
// whether the desktop may be asked to open them: web and mail addresses only.
// None has a double quote, so each fits in a string file's value as it is.
namespace OpenableAddresses {

// Every scheme the rows use, the empty one included, so that a catcher for
// them sees whatever would have reached the desktop.
inline QStringList schemes()
{
    return { QString(), QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
             QStringLiteral("file"), QStringLiteral("javascript"), QStringLiteral("data"),
             QStringLiteral("smb"), QStringLiteral("c") };
}

inline void addRows()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");

    QTest::newRow("https") << QStringLiteral("https://example.com/buy?x=1") << true;
    QTest::newRow("http") << QStringLiteral("http://example.com/") << true;
    QTest::newRow("mailto") << QStringLiteral("mailto:support@example.com") << true;
    QTest::newRow("HTTPS in capitals") << QStringLiteral("HTTPS://EXAMPLE.COM/buy") << true;
    QTest::newRow("MailTo in mixed case") << QStringLiteral("MailTo:support@example.com") << true;
    QTest::newRow("program file") << QStringLiteral("file:///bin/sh") << false;
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("inline document") << QStringLiteral("data:text/html,<script>alert(1)</script>")
                                     << false;
    QTest::newRow("network share") << QStringLiteral("smb://host/share/x.exe") << false;
    QTest::newRow("program name") << QStringLiteral("calc.exe") << false;
    QTest::newRow("browser option") << QStringLiteral("--renderer-cmd-prefix=evil.sh") << false;
    QTest::newRow("drive path") << QStringLiteral("C:\\Windows\\System32\\calc.exe") << false;
    QTest::newRow("UNC path") << QStringLiteral("\\\\host\\share\\x.exe") << false;
    QTest::newRow("empty") << QString() << false;
}

} // namespace OpenableAddresses

#endif // URLCATCHER_H
