/*
 * Drives real about windows under Qt Test and compares what their widgets show and open with
 * expectations built from a table of sample links. initTestCase() installs the string files, loads
 * the plug-in through one host and sets the version, track id and stid that the expected addresses
 * end with; the tests share that host and its interface. A window test makes its own window, picks
 * a language, finds widgets by object name and reads them. Tests that write string files of their
 * own reinstall the sample set on the way out, because later tests read the same files. The
 * remaining tests cover the display check, failed loads, the --plugin argument and a screenshot.
 */
#include "urlcatcher.h"
#include "aboutwindow.h"
#include "bundlefixture.h"
#include "display.h"
#include "okelhost.h"
#include "plainlabel.h"

#include <okel/okelinterface.h>

#include <QtCore/QLibraryInfo>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

// The example's window runs inside the test, so its widgets can be read and
// its links and Open buttons pressed. The test executable sits in Contents/MacOS of a
// bundle of its own that holds the sample bundle's string files: the same
// place the example runs from in the demo, without copying binaries around.

namespace {

// OKEL_EXAMPLES has to expand to a string literal, as it is joined with the path at compile time.
// initTestCase() installs from here, and so do the scope guards that undo a test's own string
// files.
const QString sampleResources = QStringLiteral(OKEL_EXAMPLES "/bundle/Contents/Resources");

// The sample bundle's addresses: %1 is the language's path segment, %2 its
// pid. The title is the link's on the About page, in English and in
// Japanese; kinds without one are only on the developers' page.
struct SampleLink
{
    // Also the tail of the widgets' object names: "LinkBuy" gives link_LinkBuy, address_LinkBuy
    // and open_LinkBuy. A name changed here without the window's object names makes the lookups
    // return null.
    const char *name;
    // Null marks a kind without a link on the About page. userLinks_data() turns it into an empty
    // string, and userLinks() then expects no label at all.
    const char *title;
    const char *japaneseTitle;
    // Has to hold both markers, as sampleAddress() fills the two in one call. The part before the
    // question mark is what addressesElidedAtEnd() wants to stay readable.
    const char *address;
};

// rowsFollowLanguage() walks the whole table and wants an address and an enabled Open button for
// each entry, so a kind added here needs its row in the window as well. LinkOther gets an address
// only in windows made with the "UpgradeURL" key.
const SampleLink sampleLinks[] = {
    { "LinkInstalled", nullptr, nullptr, "https://www.example.com/%1lumen/installed?pid=%2" },
    { "LinkUpdated", nullptr, nullptr, "https://www.example.com/%1lumen/updated?pid=%2" },
    { "LinkSiteHome", nullptr, nullptr, "https://www.example.com/%1?pid=%2" },
    { "LinkProductHome", "Product page", "製品ページ", "https://www.example.com/%1lumen/?pid=%2" },
    { "LinkBuy", "Buy", "購入", "https://store.example.com/%1buy?pid=%2" },
    { "LinkThanksRegister", nullptr, nullptr, "https://www.example.com/%1lumen/thanks?pid=%2" },
    { "LinkProductGuide", "User guide", "ユーザーガイド", "https://help.example.com/%1lumen/guide?pid=%2" },
    { "LinkSupport", "Online help", "オンラインヘルプ", "https://help.example.com/%1lumen/?pid=%2" },
    { "LinkCustomerCenter", "Contact support", "サポートへのお問い合わせ",
      "https://support.example.com/%1contact?pid=%2" },
    { "LinkRegisterQuery", "Find your registration", "登録情報の確認",
      "https://store.example.com/%1lookup?pid=%2" },
    { "LinkOrderFaq", "Order questions", "ご注文に関する質問", "https://store.example.com/%1faq?pid=%2" },
    { "LinkAccountCenter", "Your account", "アカウント", "https://account.example.com/%1?pid=%2" },
    { "LinkTermsService", "Terms of service", "利用規約", "https://www.example.com/%1terms?pid=%2" },
    { "LinkPrivacyPolicy", "Privacy policy", "プライバシーポリシー", "https://www.example.com/%1privacy?pid=%2" },
    { "LinkOther", nullptr, nullptr, "https://store.example.com/%1upgrade?pid=%2" },
};

// A text of the box's in a language it has a translation for; a build
// without Qt's Linguist tools has none and shows the English.
QString translated(const char *english, const char *translation)
{
#ifdef OKEL_ABOUTBOX_TRANSLATED
    Q_UNUSED(english);
    // The literals are UTF-8 in the source and must be decoded as such: read as Latin-1, each
    // Japanese or Chinese character would come out as several wrong ones.
    return QString::fromUtf8(translation);
#else
    Q_UNUSED(translation);
    return QString::fromUtf8(english);
#endif
}

// Qt's own text for a button in a language, where the system has Qt's
// translations for it; English otherwise.
QString qtButtonText(const QString &qtLanguage, const char *translation)
{
    // "ja" gives qtbase_ja.qm in Qt's translations directory. The language is spelt as Qt names
    // its files, not as the product's code, hence "ja" for jp and "pt_BR" for br in the rows.
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_")
            + qtLanguage + QStringLiteral(".qm");
    // The expectation follows the machine the test runs on: where the file is absent, the button
    // is expected to stay English. An empty language gives "Close" without a look at the disk.
    return !qtLanguage.isEmpty() && QFile::exists(file) ? QString::fromUtf8(translation)
                                                        : QStringLiteral("Close");
}

// Built from what initTestCase() hands the plug-in: version 2.0, track id T1, which appears under
// two names, and stid S1. Change a value there and this string has to change with it.
const QString decoration = QStringLiteral("&v=2.0&rnclid=T1&cross_end_id=T1&stid=S1");

QString sampleAddress(const char *pattern, const QString &segment, const QString &pid)
{
    // One arg() call with both values fills %1 and %2 in a single pass, so a marker inside a value
    // is not expanded again. "%1buy?pid=%2" with "ja/" and "7103" ends as "ja/buy?pid=7103"
    // followed by the decoration; an empty segment, as for English, leaves "buy?pid=7101".
    return QString::fromLatin1(pattern).arg(segment, pid) + decoration;
}

// Searches the window's whole tree of children, not just the top level. The result is null when no
// object has the name or when the one that has it is not a T, so callers check it before use.
template <typename T>
T *child(const QWidget &window, const QString &name)
{
    return window.findChild<T *>(name);
}

QString labelText(const QWidget &window, const QString &name)
{
    const QLabel *label = child<QLabel>(window, name);
    // An absent label gives a text that names it, so a comparison fails with a readable message
    // instead of the test crashing on a null pointer.
    return label ? label->text() : QStringLiteral("<no label %1>").arg(name);
}

QStringList latin1(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromLatin1(text));
    return list;
}

// What the example's main() sets.
const QString copyrightLine = QStringLiteral("Copyright \u00a9 2024 Lumen Labs");

} // namespace

// The window shows the sample bundle through the plug-in built with the
// bundle dealer, loaded as the example loads it: the test links no okel
// library, so the file answers with its own dealer.

class tst_AboutBox : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the tests and skips them if it fails, so the tests use okel
    // without checking it for null. It runs the others in the order they are declared, each once
    // per row of the _data slot of the same name.
    void initTestCase();
    void languageBox();
    void labelsFollowLanguage_data();
    void labelsFollowLanguage();
    void translationsGoWithWindow();
    void languageTitles_data();
    void languageTitles();
    void nativeNames_data();
    void nativeNames();
    void audience_data();
    void audience();
    void copyright();
    void noBandAboveTerms_data();
    void noBandAboveTerms();
    void addressesElidedAtEnd_data();
    void addressesElidedAtEnd();
    void rowsFollowLanguage_data();
    void rowsFollowLanguage();
    void userLinks_data();
    void userLinks();
    void productTextStaysText();
    void widthIgnoresTexts_data();
    void widthIgnoresTexts();
    void openButtons();
    void missingDisplay_data();
    void missingDisplay();
    void loadFailure_data();
    void loadFailure();
    void pluginArgument_data();
    void pluginArgument();
    void screenshot();

private:
    // Must live as long as okel is in use, since the interface comes from the plug-in this object
    // loaded. As a member it outlives the windows, which are local to the tests.
    OkelHost host;
    // Borrowed from host and not deleted here. What is set on it holds for all later tests,
    // because they share this one object.
    OkelInterface *okel = nullptr;
};

void tst_AboutBox::initTestCase()
{
    // The string files go in first, so that they are in place when the plug-in is loaded and when
    // the first window looks for languages.
    QVERIFY(BundleFixture::install(sampleResources));
    // What the example's main() sets; the window shows both.
    QApplication::setApplicationDisplayName(QStringLiteral("Lumen Notes"));
    QApplication::setApplicationVersion(QStringLiteral("2.0"));
    okel = host.load(QStringLiteral(OKEL_BUNDLE_PLUGIN_FILE));
    QVERIFY2(okel, qPrintable(host.errorString()));
    // What the demo passes on the example's command line.
    okel->setVersion(QStringLiteral("2.0"));
    okel->setTrackId(QStringLiteral("T1"));
    okel->setStid(QStringLiteral("S1"));
}

void tst_AboutBox::languageBox()
{
    AboutWindow window(okel);
    const QComboBox *box = child<QComboBox>(window, QStringLiteral("languageBox"));
    QVERIFY(box);

    // Each language in its own name, sorted as read; the product's code is the data.
    const QStringList titles = { QStringLiteral("Deutsch"), QStringLiteral("English"),
                                 QStringLiteral("Portugu\u00eas"), QStringLiteral("\u65e5\u672c\u8a9e"),
                                 QStringLiteral("\u7b80\u4f53\u4e2d\u6587") };
    const QStringList codes = { QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("br"),
                                QStringLiteral("jp"), QStringLiteral("cn") };
    // Gathered in box order and compared as whole lists, so an extra, absent or misplaced entry
    // fails as well. Entry i of the titles belongs to entry i of the codes: the third is
    // Portuguese, with br as its data.
    QStringList shownTitles, shownCodes;
    for (int i = 0; i < box->count(); ++i) {
        shownTitles << box->itemText(i);
        shownCodes << box->itemData(i).toString();
    }
    QCOMPARE(shownTitles, titles);
    QCOMPARE(shownCodes, codes);

    // An unknown code is refused with false. The product's own codes count here, so Japanese is
    // found as jp and not under its folder name.
    QVERIFY(!window.selectLanguage(QStringLiteral("xx")));
    QVERIFY(!window.selectLanguage(QStringLiteral("ja"))); // a folder name, not a code
    QVERIFY(window.selectLanguage(QStringLiteral("jp")));
    QCOMPARE(box->currentText(), QStringLiteral("\u65e5\u672c\u8a9e"));
    QCOMPARE(box->currentData().toString(), QStringLiteral("jp"));
    // A code without a known language is shown as it is, so its title is not empty.
    QCOMPARE(AboutWindow::languageTitle(QStringLiteral("xx")), QStringLiteral("xx"));
}

void tst_AboutBox::labelsFollowLanguage_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Buy, the language box's label, the developers' tab, an Open button, the agent flag.
    QTest::addColumn<QStringList>("texts");
    // Qt's own Close button, from Qt's translations.
    QTest::addColumn<QString>("close");

    // Pairs each translation with the English text at the same place, so the row's order must
    // match the english array, and there may be no more than five. In a build without translations
    // the pairing picks the English half, and the same rows still hold.
    const auto texts = [](std::initializer_list<const char *> translations) {
        const char *const english[] = { "Buy", "&Language:", "For &developers", "Open", "no" };
        QStringList list;
        // An initializer_list has no index operator; std::data() gives the pointer to index
        // instead.
        for (size_t i = 0; i < translations.size(); ++i)
            list.append(translated(english[i], std::data(translations)[i]));
        return list;
    };
    QTest::newRow("en to de") << "en" << "de"
                              << texts({ "Kaufen", "&Sprache:", "Für &Entwickler", "Öffnen", "nein" })
                              << qtButtonText(QStringLiteral("de"), "Schließen");
    QTest::newRow("de to jp") << "de" << "jp"
                              << texts({ "購入", "言語(&L)：", "開発者向け(&D)", "開く", "いいえ" })
                              << qtButtonText(QStringLiteral("ja"), "閉じる");
    QTest::newRow("jp to br") << "jp" << "br"
                              << texts({ "Comprar", "&Idioma:", "Para &desenvolvedores", "Abrir", "não" })
                              << qtButtonText(QStringLiteral("pt_BR"), "Fechar");
    QTest::newRow("br to cn") << "br" << "cn"
                              << texts({ "购买", "语言(&L)：", "面向开发者(&D)", "打开", "否" })
                              << qtButtonText(QStringLiteral("zh_CN"), "关闭");
    // Written out without translated(), because these rows expect English whether or not the build
    // has translations. It also serves the French row below, where only the Close button may
    // change.
    const QStringList english = latin1({ "Buy", "&Language:", "For &developers", "Open", "no" });
    QTest::newRow("cn to en, which needs none") << "cn" << "en" << english << qtButtonText(QString(), "");
    // The box has no French of its own; Qt has.
    QTest::newRow("de to fr, which the box lacks")
            << "de" << "fr" << english << qtButtonText(QStringLiteral("fr"), "Fermer");
}

void tst_AboutBox::labelsFollowLanguage()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, texts);
    QFETCH(QString, close);

    // Set before the files are touched, so the sample set comes back even when a QVERIFY below
    // returns early. Without it the extra French file would be there for the later tests, and
    // languageBox() expects exactly five languages.
    const auto restore = qScopeGuard([] { BundleFixture::install(sampleResources); });
    // Gives the product a French file, and so the box an entry to choose. It has to be written
    // before the window is made, which is when the box is expected to learn its languages.
    QVERIFY(BundleFixture::writeStrings(QStringLiteral("fr"),
                                        "\"BuyURL\" = \"https://store.example.com/fr/buy\";\n"));
    // The tab title, the Open button and the agent flag compared below belong to the developers'
    // page, so a window for end users would not do.
    AboutWindow window(okel, AboutWindow::Developers);
    QVERIFY(window.selectLanguage(from));
    // As the user picks it; the box is in the new language once the choice returns.
    QComboBox *box = child<QComboBox>(window, QStringLiteral("languageBox"));
    QVERIFY(box);
    // findData() gives -1 for a language that is not in the box, and that index clears the choice.
    // The comparison of currentData() right after catches this before the texts are read.
    box->setCurrentIndex(box->findData(to));
    QCOMPARE(box->currentData().toString(), to);

    const QLabel *buy = child<QLabel>(window, QStringLiteral("link_LinkBuy"));
    const QTabWidget *tabs = window.findChild<QTabWidget *>();
    const QPushButton *open = child<QPushButton>(window, QStringLiteral("open_LinkBuy"));
    const QPushButton *closeButton = child<QPushButton>(window, QStringLiteral("closeButton"));
    QVERIFY(buy && tabs && open && closeButton);
    // In the same order as the "texts" column. The Buy label holds an HTML link, so its markup is
    // stripped first; the other texts are compared raw, with the & that marks the shortcut key
    // still in them.
    const QStringList shownTexts = { QTextDocumentFragment::fromHtml(buy->text()).toPlainText(),
                                     labelText(window, QStringLiteral("languageLabel")),
                                     tabs->tabText(1), open->text(),
                                     labelText(window, QStringLiteral("agent")) };
    QCOMPARE(shownTexts, texts);
    QCOMPARE(closeButton->text(), close);
}

void tst_AboutBox::translationsGoWithWindow()
{
    // Two languages in turn, then the window goes: neither stays behind.
    auto *translatedWindow = new AboutWindow(okel);
    // Two choices are needed to tell whether the first language's translations are dropped when
    // the second comes, and not only the latest ones when the window goes.
    QVERIFY(translatedWindow->selectLanguage(QStringLiteral("de")));
    QVERIFY(translatedWindow->selectLanguage(QStringLiteral("jp")));
    // Deleted by hand so that the destructor has run before the lookups below. A window on the
    // stack would live until the end of the test and its translations could still be in force.
    delete translatedWindow;
    // The application's other windows are English again.
    QCOMPARE(QCoreApplication::translate("AboutWindow", "Buy"), QStringLiteral("Buy"));
    // Qt's own texts are looked up in another context than the window's, so a leftover Qt
    // translation would show here even when the window's texts are English again.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Close"), QStringLiteral("Close"));
    AboutWindow window(okel);
    QCOMPARE(labelText(window, QStringLiteral("languageLabel")), QStringLiteral("&Language:"));
}

void tst_AboutBox::languageTitles_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");

    // The codes that are not the language's ISO code, and a few that are.
    QTest::newRow("cn") << "cn" << QStringLiteral("\u7b80\u4f53\u4e2d\u6587");
    QTest::newRow("tw") << "tw" << QStringLiteral("\u7e41\u9ad4\u4e2d\u6587");
    QTest::newRow("br") << "br" << QStringLiteral("Portugu\u00eas");
    QTest::newRow("kr") << "kr" << QStringLiteral("\ud55c\uad6d\uc5b4");
    QTest::newRow("jp") << "jp" << QStringLiteral("\u65e5\u672c\u8a9e");
    QTest::newRow("se") << "se" << QStringLiteral("Svenska");
    QTest::newRow("cz") << "cz" << QStringLiteral("\u010ce\u0161tina");
    QTest::newRow("my") << "my" << QStringLiteral("Melayu");
    QTest::newRow("en, no country") << "en" << QStringLiteral("English");
    QTest::newRow("fr, a capital in a menu") << "fr" << QStringLiteral("Fran\u00e7ais");
    QTest::newRow("ru") << "ru" << QStringLiteral("\u0420\u0443\u0441\u0441\u043a\u0438\u0439");
    QTest::newRow("th, no capitals") << "th" << QStringLiteral("\u0e44\u0e17\u0e22");
}

void tst_AboutBox::languageTitles()
{
    QFETCH(QString, code);
    QFETCH(QString, title);

    QCOMPARE(AboutWindow::languageTitle(code), title);

    // No two of the product's languages read alike.
    const QStringList all = latin1({ "cn", "tw", "en", "ar", "fr", "es", "br", "kr", "it", "ru",
                                     "jp", "de", "tr", "nl", "id", "hi", "th", "my", "se", "cz",
                                     "vi" });
    // A set drops duplicates: with 21 codes, two languages that read alike would leave 20 titles
    // and fail the count. This check does not depend on the row and is repeated for each.
    QSet<QString> titles;
    for (const QString &other : all)
        titles.insert(AboutWindow::languageTitle(other));
    QCOMPARE(titles.size(), all.size());
}

void tst_AboutBox::nativeNames_data()
{
    QTest::addColumn<QStringList>("locales");
    QTest::addColumn<QStringList>("names");

    // Names that differ already stay without a country, and the result keeps the order of the
    // locales passed in.
    QTest::newRow("apart") << latin1({ "de_DE", "pt_PT" })
                           << QStringList({ QStringLiteral("Deutsch"),
                                            QStringLiteral("Portugu\u00eas europeu") });
    // Both are Simplified Chinese: only the country tells them apart.
    QTest::newRow("alike")
            << latin1({ "zh_CN", "zh_SG", "de_DE" })
            << QStringList({ QStringLiteral("\u7b80\u4f53\u4e2d\u6587 (\u4e2d\u56fd)"),
                             QStringLiteral("\u7b80\u4f53\u4e2d\u6587 (\u65b0\u52a0\u5761)"),
                             QStringLiteral("Deutsch") });
}

void tst_AboutBox::nativeNames()
{
    QFETCH(QStringList, locales);
    QFETCH(QStringList, names);

    QList<QLocale> list;
    for (const QString &name : std::as_const(locales))
        list.append(QLocale(name));
    // In the "alike" row the country is added to the two Chinese names only. German in the same
    // list stays plain, so the decision is made per name and not for the list as a whole.
    QCOMPARE(AboutWindow::nativeNames(list), names);
}

void tst_AboutBox::audience_data()
{
    QTest::addColumn<bool>("developers");

    QTest::newRow("end users") << false;
    QTest::newRow("developers") << true;
}

void tst_AboutBox::audience()
{
    QFETCH(bool, developers);

    // The last argument names the string key behind the LinkOther row. Without it that row has no
    // address, as openButtons() checks.
    AboutWindow window(okel, developers ? AboutWindow::Developers : AboutWindow::EndUsers,
                       QStringLiteral("UpgradeURL"));
    QVERIFY(window.selectLanguage(QStringLiteral("en")));

    // End users get the About page alone, without a tab bar.
    const QList<QTabWidget *> tabs = window.findChildren<QTabWidget *>();
    // Searching for all tab widgets lets the test tell "none" from "one": end users must not even
    // get a tab widget with a single page.
    QCOMPARE(tabs.size(), developers ? 1 : 0);
    if (developers) {
        QCOMPARE(tabs.first()->count(), 2);
        QCOMPARE(tabs.first()->tabText(1), QStringLiteral("For &developers"));
    }
    QCOMPARE(child<QLabel>(window, QStringLiteral("address_LinkBuy")) != nullptr, developers);
    QCOMPARE(child<QLabel>(window, QStringLiteral("pid")) != nullptr, developers);

    // The channel is for developers only.
    QStringList channelTexts;
    // Looks at every label in the window and not at one object name, so a channel shown to end
    // users under another name would be found too.
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (label->text().contains(QStringLiteral("Website"))
            || label->text().contains(QStringLiteral("Channel")))
            channelTexts.append(label->text());
    }
    const QStringList expected = developers ? latin1({ "Channel:", "Website" }) : QStringList();
    // The labels come in the order of the object tree, which is not what is tested here. Sorted,
    // "Channel:" comes before "Website", as in the expected list.
    channelTexts.sort();
    QCOMPARE(channelTexts, expected);
    if (developers) {
        const QWidget *channel = child<QLabel>(window, QStringLiteral("channel"));
        QVERIFY(channel);
        // Being somewhere in the window is not enough: the label has to sit on the second page,
        // the developers' one.
        QVERIFY(tabs.first()->widget(1)->isAncestorOf(channel));
    }
}

void tst_AboutBox::copyright()
{
    AboutWindow window(okel);
    QVERIFY(window.selectLanguage(QStringLiteral("en")));
    const QLabel *label = child<QLabel>(window, QStringLiteral("copyright"));
    QVERIFY(label);
    // isVisibleTo() tells whether the label would show if the window did, so it works here
    // although the window is not shown. isVisible() would be false throughout and prove nothing.
    QVERIFY(!label->isVisibleTo(&window));

    window.setCopyright(copyrightLine);
    QVERIFY(label->isVisibleTo(&window));
    QCOMPARE(label->text(), copyrightLine);
    // A language change leaves the application's own line.
    QVERIFY(window.selectLanguage(QStringLiteral("jp")));
    QCOMPARE(label->text(), copyrightLine);

    // An empty line takes the label away again instead of leaving a blank row, the same state as
    // before the first call.
    window.setCopyright(QString());
    QVERIFY(!label->isVisibleTo(&window));
}

void tst_AboutBox::noBandAboveTerms_data()
{
    QTest::addColumn<bool>("developers");
    QTest::addColumn<int>("extraHeight");

    // The developers' page is taller: the About page gets room to spare.
    QTest::newRow("end users") << false << 0;
    QTest::newRow("developers") << true << 0;
    QTest::newRow("end users, window made taller") << false << 200;
}

void tst_AboutBox::noBandAboveTerms()
{
    QFETCH(bool, developers);
    QFETCH(int, extraHeight);

    AboutWindow window(okel, developers ? AboutWindow::Developers : AboutWindow::EndUsers);
    QVERIFY(window.selectLanguage(QStringLiteral("en")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (extraHeight) {
        window.resize(window.width(), window.height() + extraHeight);
        // The window system may apply the new size later, so the test waits for it. The gaps below
        // must be measured at the final height, or the "made taller" row would test the usual
        // layout.
        QTRY_COMPARE(window.height(), window.sizeHint().height() + extraHeight);
    }

    // The terms row keeps to the links as the links keep to the heading.
    const QLabel *terms = child<QLabel>(window, QStringLiteral("link_LinkTermsService"));
    const QLabel *heading = child<QLabel>(window, QStringLiteral("aboutText"));
    QVERIFY(terms);
    QVERIFY(heading);
    // Starts at the terms row, the lowest place a link counted below can have, so each link above
    // it can only lower the value.
    int linksTop = terms->y();
    // Stays -1 when no link is found above the terms; the check after the loop then fails instead
    // of comparing gaps that mean nothing.
    int linksBottom = -1;
    for (const QLabel *link : window.findChildren<QLabel *>()) {
        // Takes the visible links above the terms row. Links on that row or below it are left out,
        // as they would hide the gap being measured. The y values compare only because they are
        // relative to the same parent, so the labels must stay on one page.
        if (link->objectName().startsWith(QStringLiteral("link_")) && link->isVisible()
            && link->y() < terms->y()) {
            linksTop = qMin(linksTop, link->y());
            linksBottom = qMax(linksBottom, link->geometry().bottom());
        }
    }
    QVERIFY(linksBottom >= 0);
    // Say the heading ends at 99 and the links run from 112 to 251: the gap here is 13, and the
    // terms may start at 264 at the latest. If spare height pushed them to 304, the gap would be
    // 53 and the test would fail.
    const int headingGap = linksTop - heading->geometry().bottom();
    const int termsGap = terms->y() - linksBottom;
    QVERIFY2(termsGap <= headingGap,
             qPrintable(QStringLiteral("%1 above the terms, %2 above the links")
                                .arg(termsGap)
                                .arg(headingGap)));
}

void tst_AboutBox::addressesElidedAtEnd_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("segment");
    QTest::addColumn<QString>("pid");

    // The longest rows of the sample bundle, and two that differ only in their path.
    QTest::newRow("LinkCustomerCenter, jp") << "LinkCustomerCenter" << "jp" << "ja/" << "7103";
    QTest::newRow("LinkInstalled, jp") << "LinkInstalled" << "jp" << "ja/" << "7103";
    QTest::newRow("LinkUpdated, en") << "LinkUpdated" << "en" << "" << "7101";
    QTest::newRow("LinkOther, jp") << "LinkOther" << "jp" << "ja/" << "7103";
}

void tst_AboutBox::addressesElidedAtEnd()
{
    QFETCH(QString, kind);
    QFETCH(QString, language);
    QFETCH(QString, segment);
    QFETCH(QString, pid);

    const char *pattern = nullptr;
    for (const SampleLink &link : sampleLinks) {
        if (kind == QLatin1String(link.name))
            pattern = link.address;
    }
    // Catches a row whose kind is not in the table, before the null pattern is used to build an
    // address.
    QVERIFY(pattern);
    const QString address = sampleAddress(pattern, segment, pid);
    // Cuts the pattern at the question mark and fills in the language: "%1contact?pid=%2" with
    // "ja/" becomes "ja/contact" after the host. The cut also removes %2, so one argument is
    // enough.
    const QString hostAndPath = QString::fromLatin1(pattern).section(u'?', 0, 0).arg(segment);

    AboutWindow window(okel, AboutWindow::Developers, QStringLiteral("UpgradeURL"));
    QVERIFY(window.selectLanguage(language));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *tabs = window.findChild<QTabWidget *>();
    QVERIFY(tabs);
    // The address is on the second page, which is hidden until its tab is chosen. What a label can
    // show depends on its width, so it has to be visible and laid out before shownText() is read.
    tabs->setCurrentIndex(1);

    const PlainLabel *label = child<PlainLabel>(window, QStringLiteral("address_") + kind);
    QVERIFY(label);
    QTRY_VERIFY(label->isVisible());
    // The label keeps the full address as its text and in its tool tip; only what is painted is
    // shortened. The tool tip is escaped inside a paragraph, so an & in the address is not taken
    // for markup.
    QCOMPARE(label->text(), address);
    QCOMPARE(label->toolTip(), QStringLiteral("<p>%1</p>").arg(address.toHtmlEscaped()));

    // Cut at the end: what every row shares goes, what tells them apart stays.
    const QString shown = label->shownText();
    // The ellipsis is a single QChar, so chopped(1) in the next check removes just that. What is
    // left must be the start of the address, which rules out a cut in the middle or at the front.
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(address.startsWith(shown.chopped(1)), qPrintable(shown));
    // However narrow the row, host and path must be readable in full. LinkInstalled and
    // LinkUpdated differ only there, while the query after it looks much the same in each row.
    QVERIFY2(shown.startsWith(hostAndPath), qPrintable(shown));
}

void tst_AboutBox::rowsFollowLanguage_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("segment");
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QString>("home");
    // The window's title, the version line and the agent flag, in the language.
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("en to jp") << "en" << "jp" << "ja/" << "7103" << "www.example.com/ja"
                              << QStringList({ translated("About Lumen Notes", "Lumen Notes について"),
                                               translated("Version 2.0", "バージョン 2.0"),
                                               translated("no", "いいえ") });
    QTest::newRow("jp to cn, a UTF-16 file")
            << "jp" << "cn" << "zh/" << "7102" << "www.example.com/zh"
            << QStringList({ translated("About Lumen Notes", "关于 Lumen Notes"),
                             translated("Version 2.0", "版本 2.0"), translated("no", "否") });
    QTest::newRow("cn to en") << "cn" << "en" << "" << "7101" << "www.example.com"
                              << latin1({ "About Lumen Notes", "Version 2.0", "no" });
}

void tst_AboutBox::rowsFollowLanguage()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, segment);
    QFETCH(QString, pid);
    QFETCH(QString, home);
    QFETCH(QStringList, texts);

    // The developers' page is needed for the pid, channel and address rows, and "UpgradeURL" for
    // the LinkOther row, whose Open button the loop below expects to be enabled.
    AboutWindow window(okel, AboutWindow::Developers, QStringLiteral("UpgradeURL"));
    QVERIFY(window.selectLanguage(from));
    QComboBox *box = child<QComboBox>(window, QStringLiteral("languageBox"));
    QVERIFY(box);
    // As the user picks it.
    box->setCurrentIndex(box->findData(to));

    QCOMPARE(QStringList({ window.windowTitle(), labelText(window, QStringLiteral("appVersion")),
                           labelText(window, QStringLiteral("agent")) }),
             texts);
    QCOMPARE(labelText(window, QStringLiteral("appName")), QStringLiteral("Lumen Notes"));
    QCOMPARE(labelText(window, QStringLiteral("pid")), pid);
    // The main pid stays 7100 in each row while the pid above follows the language, so mixing up
    // the two shows at once.
    QCOMPARE(labelText(window, QStringLiteral("mainPid")), QStringLiteral("7100"));
    QCOMPARE(labelText(window, QStringLiteral("channel")), QStringLiteral("Website"));
    QCOMPARE(labelText(window, QStringLiteral("pluginVersion")), QStringLiteral("1.2.1.0"));
    // The address is escaped because it stands inside an HTML attribute: each & of the decoration
    // becomes &amp;. The visible text is the language's own, such as one ending in "/ja" for
    // Japanese.
    QCOMPARE(labelText(window, QStringLiteral("aboutText")),
             QStringLiteral("<a href=\"%1\">%2</a>")
                     .arg(sampleAddress("https://www.example.com/%1?pid=%2", segment, pid)
                                  .toHtmlEscaped(),
                          home));

    // Goes through the whole table after the change of language, so a row that kept the address of
    // the previous language fails with its old segment and pid.
    for (const SampleLink &link : sampleLinks) {
        const QString name = QString::fromLatin1(link.name);
        QCOMPARE(labelText(window, QStringLiteral("address_") + name),
                 sampleAddress(link.address, segment, pid));
        const QPushButton *open = child<QPushButton>(window, QStringLiteral("open_") + name);
        QVERIFY(open);
        QVERIFY(open->isEnabled());
    }
}

void tst_AboutBox::userLinks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("address");

    for (const SampleLink &link : sampleLinks) {
        // The pattern goes in with its markers still open; userLinks() fills them for Japanese,
        // the one language this test selects.
        QTest::newRow(link.name) << QString::fromLatin1(link.name)
                                 << (link.title ? translated(link.title, link.japaneseTitle) : QString())
                                 << QString::fromLatin1(link.address);
    }
}

void tst_AboutBox::userLinks()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, address);
    // Collects the addresses that would otherwise be opened. It is made before the link is
    // activated, so that the request ends up in the list and not in a browser.
    UrlCatcher catcher;

    AboutWindow window(okel);
    QVERIFY(window.selectLanguage(QStringLiteral("jp")));
    QLabel *link = child<QLabel>(window, QStringLiteral("link_") + kind);
    if (title.isEmpty()) {
        // For a kind without a title, the label must not exist at all; a hidden one would fail
        // here. There is nothing to click, so the row ends.
        QVERIFY(!link);
        return;
    }
    QVERIFY(link);
    QVERIFY(link->isVisibleTo(&window));
    QCOMPARE(QTextDocumentFragment::fromHtml(link->text()).toPlainText(), title);
    QVERIFY(!child<QLabel>(window, QStringLiteral("noLinks"))->isVisibleTo(&window));

    // The signal is sent by hand with a text that is no address. The address caught must still be
    // the kind's own, which shows that the window does not open whatever the link hands it.
    emit link->linkActivated(QStringLiteral("ignored"));
    QCOMPARE(catcher.opened,
             QList<QUrl>({ QUrl(sampleAddress(qPrintable(address), QStringLiteral("ja/"),
                                              QStringLiteral("7103"))) }));
}

void tst_AboutBox::productTextStaysText()
{
    // Product files are outside input: markup in them is shown, not rendered.
    const auto restore = qScopeGuard([] { BundleFixture::install(sampleResources); });
    // Three places where markup could slip in: the About text, its address and the address of a
    // row. The guard above puts the sample files back, even if a check fails halfway.
    QVERIFY(BundleFixture::writeStrings(QStringLiteral("de"),
            "\"HomeString\" = \"<img src=x>Lumen & Co\";\n"
            "\"HomeURL\" = \"https://www.example.com/?a=<b>\";\n"
            "\"BuyURL\" = \"<b>buy</b>\";\n"));

    AboutWindow window(okel, AboutWindow::Developers);
    QVERIFY(window.selectLanguage(QStringLiteral("de")));

    const QLabel *about = child<QLabel>(window, QStringLiteral("aboutText"));
    QVERIFY(about);
    QCOMPARE(about->textFormat(), Qt::RichText);
    // Only the window's own anchor is markup; the <, > and & from the product file arrive escaped.
    // The address already has a query, and the decoration joins it with its leading &, which is
    // escaped as well.
    QCOMPARE(about->text(),
             QStringLiteral("<a href=\"https://www.example.com/?a=&lt;b&gt;%1\">"
                            "&lt;img src=x&gt;Lumen &amp; Co</a>")
                     .arg(decoration.toHtmlEscaped()));

    const QLabel *buy = child<QLabel>(window, QStringLiteral("address_LinkBuy"));
    QVERIFY(buy);
    QCOMPARE(buy->textFormat(), Qt::PlainText);
    // A plain text label shows the characters as they are, so here the expectation is not escaped,
    // unlike the tool tip below.
    QCOMPARE(buy->text(), QStringLiteral("<b>buy</b>") + decoration);
    // Tool tips guess rich text too.
    const QString tip = QStringLiteral("<p>&lt;b&gt;buy&lt;/b&gt;%1</p>").arg(decoration.toHtmlEscaped());
    QCOMPARE(buy->toolTip(), tip);
    const QLabel *buyLink = child<QLabel>(window, QStringLiteral("link_LinkBuy"));
    QVERIFY(buyLink);
    QCOMPARE(buyLink->toolTip(), tip);

    // No site link for the About text: it is shown as plain text.
    QVERIFY(BundleFixture::writeStrings(QStringLiteral("de"),
                                        "\"HomeString\" = \"<i>Lumen</i>\";\n"));
    // German is selected already; choosing it again has to read the new file, or the old Buy
    // address would still be shown. The labels fetched above are used again afterwards, so the
    // window must update them in place and not replace them.
    QVERIFY(window.selectLanguage(QStringLiteral("de")));
    // The format has to change together with the text: left at rich text, the <i> from the file
    // would be rendered instead of shown.
    QCOMPARE(about->textFormat(), Qt::PlainText);
    QCOMPARE(about->text(), QStringLiteral("<i>Lumen</i>"));
    QCOMPARE(labelText(window, QStringLiteral("address_LinkBuy")), translated("(none)", "(keine)"));
    const QPushButton *open = child<QPushButton>(window, QStringLiteral("open_LinkBuy"));
    QVERIFY(open);
    QVERIFY(!open->isEnabled());
    // A user sees no link that leads nowhere.
    QVERIFY(!buyLink->isVisibleTo(&window));
    // With the only link hidden the page would be empty, so the noLinks label takes its place. In
    // userLinks(), where there are links, the same label is expected to be hidden.
    QVERIFY(child<QLabel>(window, QStringLiteral("noLinks"))->isVisibleTo(&window));
}

void tst_AboutBox::widthIgnoresTexts_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("pattern");

    // Each without a space: nothing to wrap at.
    QTest::newRow("an address") << QByteArray("BuyURL") << QByteArray("https://store.example.com/%1");
    QTest::newRow("the About text") << QByteArray("HomeString") << QByteArray("www.%1.com");
    QTest::newRow("the channel") << QByteArray("ChannelString") << QByteArray("%1");
    QTest::newRow("a pid") << QByteArray("pid") << QByteArray("%1");
}

void tst_AboutBox::widthIgnoresTexts()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, pattern);
    const auto restore = qScopeGuard([] { BundleFixture::install(sampleResources); });

    // The width for a long text and for one four times as long.
    QList<int> widths;
    // Each length gets its own file and its own window, so the second width cannot be a leftover
    // of the first. Both texts are far wider than a window should be; a width that grew with the
    // text would differ clearly between 300 and 1200 characters.
    for (const int length : { 300, 1200 }) {
        QByteArray strings = "\"HomeURL\" = \"https://www.example.com/\";\n"
                             "\"HomeString\" = \"www.example.com\";\n"
                             // The dealer keeps the last channel named.
                             "\"ChannelString\" = \"Website\";\n";
        // The key under test goes last, after the defaults. For "ChannelString" with "%1" this
        // adds a second line whose value is 300 or 1200 times x, and that one has to win over
        // "Website".
        strings += '"' + key + "\" = \"" + QByteArray(pattern).replace("%1", QByteArray(length, 'x'))
                   + "\";\n";
        QVERIFY(BundleFixture::writeStrings(QStringLiteral("de"), strings));
        AboutWindow window(okel, AboutWindow::Developers);
        QVERIFY(window.selectLanguage(QStringLiteral("de")));
        widths.append(window.sizeHint().width());
    }
    // The test demands equal widths and no particular number, so it does not depend on the font or
    // style of the machine.
    QCOMPARE(widths.at(1), widths.at(0));
}

void tst_AboutBox::openButtons()
{
    // Has to exist before the first click, and lives through the test so that the addresses add
    // up: one after the Buy button, two after the About text.
    UrlCatcher catcher;

    AboutWindow window(okel, AboutWindow::Developers);
    QVERIFY(window.selectLanguage(QStringLiteral("en")));

    QPushButton *buy = child<QPushButton>(window, QStringLiteral("open_LinkBuy"));
    QVERIFY(buy);
    QTest::mouseClick(buy, Qt::LeftButton);
    // Comparing the whole list also shows that one click opens one address and not two. For
    // English the segment is empty, so the path is just "buy" with pid 7101.
    QCOMPARE(catcher.opened,
             QList<QUrl>({ QUrl(sampleAddress("https://store.example.com/%1buy?pid=%2",
                                              QString(), QStringLiteral("7101"))) }));

    // The About text opens the site's home page through the plug-in too.
    QLabel *about = child<QLabel>(window, QStringLiteral("aboutText"));
    QVERIFY(about);
    emit about->linkActivated(QStringLiteral("ignored"));
    QCOMPARE(catcher.opened.size(), 2);
    QCOMPARE(catcher.opened.last(),
             QUrl(sampleAddress("https://www.example.com/%1?pid=%2", QString(),
                                QStringLiteral("7101"))));

    // Without a key the LinkOther row has nothing to open.
    const QPushButton *other = child<QPushButton>(window, QStringLiteral("open_LinkOther"));
    QVERIFY(other);
    QVERIFY(!other->isEnabled());
    QCOMPARE(labelText(window, QStringLiteral("address_LinkOther")), QStringLiteral("(none)"));

    // Only for the last check: without showing the window first, isVisible() would be false
    // whether or not the Close button works.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPushButton *close = child<QPushButton>(window, QStringLiteral("closeButton"));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

void tst_AboutBox::missingDisplay_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("refused");

    const QStringList plain = { QStringLiteral("aboutbox"), QStringLiteral("--language"),
                                QStringLiteral("en") };
    // An environment without any display variable. HOME is there to show that an unrelated
    // variable makes no difference.
    QTest::newRow("nothing set") << QStringList({ QStringLiteral("HOME=/home/user") }) << plain
                                 << true;
    // Set but empty counts as not set, so this is refused like the row above.
    QTest::newRow("empty DISPLAY") << QStringList({ QStringLiteral("DISPLAY=") }) << plain << true;
    QTest::newRow("DISPLAY") << QStringList({ QStringLiteral("DISPLAY=:0") }) << plain << false;
    QTest::newRow("WAYLAND_DISPLAY") << QStringList({ QStringLiteral("WAYLAND_DISPLAY=wayland-0") })
                                     << plain << false;
    QTest::newRow("QT_QPA_PLATFORM") << QStringList({ QStringLiteral("QT_QPA_PLATFORM=offscreen") })
                                     << plain << false;
    // Both spellings must be accepted. No variable is set in these rows, so the option alone has
    // to be enough.
    for (const QString &option : { QStringLiteral("-platform"), QStringLiteral("--platform") }) {
        QTest::addRow("%s", qPrintable(option))
                << QStringList() << (plain + QStringList({ option, QStringLiteral("offscreen") }))
                << false;
    }
    QTest::newRow("-platform without a value")
            << QStringList() << (plain + QStringList({ QStringLiteral("-platform") })) << true;
}

void tst_AboutBox::missingDisplay()
{
    QFETCH(QStringList, variables);
    QFETCH(QStringList, arguments);
    QFETCH(bool, refused);

    // Starts out empty and not as a copy of the process's environment, so the DISPLAY of the
    // machine running the test has no influence.
    QProcessEnvironment environment;
    // Splits at the first equals sign only: "DISPLAY=" gives the name DISPLAY and an empty value,
    // and a value with an equals sign of its own would be kept whole.
    for (const QString &variable : std::as_const(variables))
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
    // The rows state what holds on Unix systems other than Apple's. Elsewhere no row may be
    // refused, not even the one with nothing set.
    refused = false; // the windowing system needs no variable
#endif
    // The leading :: is needed: inside this class the plain name means the test slot itself, which
    // hides the free function. An empty reason stands for "go ahead".
    const QString reason = ::missingDisplay(environment, arguments);
    QCOMPARE(!reason.isEmpty(), refused);
    if (refused)
        QVERIFY2(reason.contains(QStringLiteral("DISPLAY")), qPrintable(reason));
}

void tst_AboutBox::loadFailure_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no file") << QString() << QStringLiteral("could not be found");
    // The reason is left empty where the wording comes from the system or from Qt and may differ
    // between machines. For these rows the test only asks that there is some error text.
    QTest::newRow("missing file") << QStringLiteral(OKEL_TEST_DATA "/no/such/libokel.so")
                                  << QString();
    QTest::newRow("not a plug-in") << QStringLiteral(NOT_A_PLUGIN_FILE) << QString();
    // A valid plug-in with the wrong interface. Loading it works as such, so the host has to
    // notice the difference itself and name the interface it wanted.
    QTest::newRow("another plug-in") << QStringLiteral(OTHER_PLUGIN_FILE)
                                     << QStringLiteral("does not implement " OkelInterface_iid);
}

void tst_AboutBox::loadFailure()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);

    // A host of its own, so that the failed load does not disturb the shared one the other tests
    // depend on.
    OkelHost failing;
    QVERIFY(!failing.load(file));
    QVERIFY(!failing.errorString().isEmpty());
    if (!reason.isEmpty())
        QVERIFY2(failing.errorString().contains(reason), qPrintable(failing.errorString()));

    QString shown;
    // Queued before the call below because the message box is modal and holds that call until it
    // is closed. The timer fires in the box's own event loop, copies the text and closes it; set
    // afterwards, it would come too late and the test would hang. If no box is up, shown stays
    // empty and the next check fails.
    QTimer::singleShot(0, [&shown] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->close();
        }
    });
    failing.showLoadFailure();
    QVERIFY2(shown.contains(failing.errorString()), qPrintable(shown));
    // With no file there is no path to name, so only the other rows ask for it in the box.
    if (!file.isEmpty())
        QVERIFY2(shown.contains(file), qPrintable(shown));
}

void tst_AboutBox::pluginArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("left");

    const QStringList rest = { QStringLiteral("aboutbox"), QStringLiteral("--language"),
                               QStringLiteral("jp") };
    QTest::newRow("absent") << rest << false << QString() << rest;
    QTest::newRow("value apart")
            << QStringList({ QStringLiteral("aboutbox"), QStringLiteral("--plugin"),
                             QStringLiteral("/p/libokel.so"), QStringLiteral("--language"),
                             QStringLiteral("jp") })
            << true << QStringLiteral("/p/libokel.so") << rest;
    QTest::newRow("value joined")
            << QStringList({ QStringLiteral("aboutbox"), QStringLiteral("--language"),
                             QStringLiteral("jp"), QStringLiteral("--plugin=/p/libokel.so") })
            << true << QStringLiteral("/p/libokel.so") << rest;
    // Left for the command-line parser to report.
    const QStringList noValue = { QStringLiteral("aboutbox"), QStringLiteral("--plugin") };
    // An option without its value is not taken: the result is false, the path stays empty and the
    // arguments are unchanged.
    QTest::newRow("no value") << noValue << false << QString() << noValue;
    const QStringList positional = { QStringLiteral("aboutbox"), QStringLiteral("--"),
                                     QStringLiteral("--plugin"), QStringLiteral("x") };
    // After "--" the rest is positional, so a "--plugin" found there is not the option and must
    // stay where it is.
    QTest::newRow("after --") << positional << false << QString() << positional;
}

void tst_AboutBox::pluginArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, found);
    QFETCH(QString, path);
    QFETCH(QStringList, left);

    // Owns the bytes that argv points into, so it has to live as long as argv and must not be
    // changed once the pointers are taken.
    QList<QByteArray> storage;
    for (const QString &argument : std::as_const(arguments))
        storage.append(argument.toLocal8Bit());
    QList<char *> argv;
    for (QByteArray &argument : storage)
        argv.append(argument.data());
    // Ends the array as main() receives it. argc is taken from storage and not from argv, so the
    // null pointer is not counted.
    argv.append(nullptr);
    int argc = int(storage.size());

    QString taken;
    // Shortens argc and argv in place. With "aboutbox --plugin /p/libokel.so --language jp" it
    // goes from 5 arguments to 3, leaving "aboutbox --language jp"; the joined form goes from 4 to
    // 3.
    QCOMPARE(OkelHost::takePluginArgument(argc, argv.data(), &taken), found);
    QCOMPARE(taken, path);
    QStringList remaining;
    for (int i = 0; i < argc; ++i)
        remaining.append(QString::fromLocal8Bit(argv.at(i)));
    QCOMPARE(remaining, left);
    // The closing null pointer has to move up with the arguments: after the cut from 5 to 3 it is
    // expected at index 3. Code that walks argv up to the null would otherwise meet arguments
    // already taken.
    QCOMPARE(argv.at(argc), nullptr);
}

void tst_AboutBox::screenshot()
{
    // What an end user sees, as the example's main() sets it up.
    AboutWindow window(okel);
    window.setCopyright(copyrightLine);
    QVERIFY(window.selectLanguage(QStringLiteral("en")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Without a usable font the offscreen platform draws labels empty.
    QLabel *name = child<QLabel>(window, QStringLiteral("appName"));
    QVERIFY(name);
    // Only the name label is grabbed, as the whole window has frames and buttons that would differ
    // in colour even with no text drawn.
    const QImage label = name->grab().toImage();
    bool drawn = false;
    // Compares with the top left pixel, taken as the background. One pixel that differs is enough
    // and ends both loops; an image of a single colour leaves drawn false.
    for (int y = 0; y < label.height() && !drawn; ++y) {
        for (int x = 0; x < label.width() && !drawn; ++x)
            drawn = label.pixel(x, y) != label.pixel(0, 0);
    }
    QVERIFY2(drawn, "no text drawn: is a font installed?");

    const QPixmap shot = window.grab();
    // The check above comes first so that a picture without text is not written over a good one.
    QVERIFY(shot.save(QStringLiteral(OKEL_SCREENSHOT_FILE)));
}

// Makes a QApplication, which the widgets need, and runs the slots. The moc file is included after
// it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_AboutBox)
#include "tst_aboutbox.moc"
