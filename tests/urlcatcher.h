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
// whether the desktop may be asked to open them: web addresses with a host,
// mail addresses with an address and no attachment. None has a double quote,
// so each fits in a string file's value as it is.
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
    // The desktop takes a web address without a host for a file or a script.
    QTest::newRow("https with one slash") << QStringLiteral("https:/x.example/") << false;
    QTest::newRow("https without slashes") << QStringLiteral("https:x.example") << false;
    QTest::newRow("script behind http") << QStringLiteral("http:javascript:alert(1)") << false;
    QTest::newRow("file behind http") << QStringLiteral("http:///etc/passwd") << false;
    QTest::newRow("https alone") << QStringLiteral("https://") << false;
    QTest::newRow("invalid host") << QStringLiteral("https://exa mple.com/") << false;
    QTest::newRow("port out of range") << QStringLiteral("https://example.com:99999/") << false;
    // Parsed tolerantly: the dealers put tracking values in verbatim.
    QTest::newRow("a space in a tracking value")
            << QStringLiteral("https://example.com/buy?x=1&stid=a b") << true;
    QTest::newRow("a lone % in a tracking value")
            << QStringLiteral("https://example.com/buy?x=1&rnclid=100%") << true;
    // Several mail clients attach the local file such an address names.
    QTest::newRow("mailto attach")
            << QStringLiteral("mailto:support@example.com?attach=/etc/passwd") << false;
    QTest::newRow("mailto ATTACHMENT after another parameter")
            << QStringLiteral("mailto:support@example.com?subject=Hi&ATTACHMENT=%2Fetc%2Fpasswd")
            << false;
    QTest::newRow("mailto attach percent-encoded")
            << QStringLiteral("mailto:support@example.com?att%61ch=/etc/passwd") << false;
    QTest::newRow("mailto attach without a value")
            << QStringLiteral("mailto:support@example.com?x=1&Attach") << false;
    QTest::newRow("mailto attach as a value")
            << QStringLiteral("mailto:support@example.com?subject=attach") << true;
    QTest::newRow("mailto attach inside an encoded value")
            << QStringLiteral("mailto:support@example.com?subject=a%26attach%3D/etc/passwd")
            << true;
    QTest::newRow("mailto without an address") << QStringLiteral("mailto:?subject=Hi") << false;
    QTest::newRow("mailto alone") << QStringLiteral("mailto:") << false;
    QTest::newRow("mailto with a blank address") << QStringLiteral("mailto:%20?subject=Hi")
                                                 << false;
    QTest::newRow("mailto not valid")
            << QStringLiteral("mailto://[example.com/support@example.com") << false;
}

// What a catcher was handed, as text: QUrl's == holds for some URLs of which
// one is invalid, and an invalid URL prints as nothing.
inline QStringList handed(const QList<QUrl> &urls)
{
    QStringList texts;
    for (const QUrl &url : urls) {
        texts.append(url.isValid() ? url.toString(QUrl::FullyEncoded)
                                   : QStringLiteral("invalid: ") + url.errorString());
    }
    return texts;
}

// What the desktop is to be handed for a row: the address parsed tolerantly.
inline QStringList expected(const QString &address, bool opens)
{
    if (!opens)
        return {};
    return { QUrl(address, QUrl::TolerantMode).toString(QUrl::FullyEncoded) };
}

} // namespace OpenableAddresses

#endif // URLCATCHER_H
