#include "bundlefixture.h"

#include <okel/okelmacdealer.h>

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

// String files no bundle should ship: the host must keep working and every
// sound line must still be read. How long such files take is measured by
// bench_stringsfile, not here.
class tst_PathologicalStrings : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { BundleFixture::clear(); }

    void restOfFileIsRead_data();
    void restOfFileIsRead();
};

namespace {

const QByteArray entries("\"pid\" = \"7103\";\n\"BuyURL\" = \"https://store.example.com/buy\";\n");

// The entry expression over the whole text at once, as a reader without the
// line-by-line split would run it.
int wholeTextMatchCount(const QString &text)
{
    QRegularExpression expression(QStringLiteral("\".*\" *= *\".*\";"));
    expression.setPatternOptions(QRegularExpression::MultilineOption);
    int count = 0;
    for (QRegularExpressionMatchIterator it = expression.globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count;
}

} // namespace

void tst_PathologicalStrings::restOfFileIsRead_data()
{
    QTest::addColumn<QByteArray>("lead");
    QTest::addColumn<bool>("engineGivesUp");

    // Backtracking at every double quote exhausts the engine's match limit.
    QTest::newRow("line the engine gives up on") << QByteArray("\" =").repeated(5000) + ";\n" << true;
    QTest::newRow("100,000 double quotes") << QByteArray(100000, '"') + '\n' << false;
    QTest::newRow("1 MB of entries on one line")
            << QByteArray("\"pid\" = \"1\";").repeated(1 << 17) + '\n' << false;
}

void tst_PathologicalStrings::restOfFileIsRead()
{
    QFETCH(QByteArray, lead);
    QFETCH(bool, engineGivesUp);

    // With the pathological line placed first and last.
    for (const QByteArray &content : { lead + entries, entries + lead }) {
        QVERIFY(BundleFixture::writeStrings(QStringLiteral("en"), content));
        if (engineGivesUp) {
            // Shows the line really stops the engine: run over the whole
            // text, the expression loses every entry after it.
            QCOMPARE(wholeTextMatchCount(QString::fromUtf8(content)), content.startsWith(lead) ? 0 : 2);
        }
        OkelMacDealer dealer;
        QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
        QCOMPARE(dealer.getPID(), u"7103");
        QCOMPARE(dealer.getLinkAddress(4, QString()), u"https://store.example.com/buy");
    }
}

QTEST_GUILESS_MAIN(tst_PathologicalStrings)
#include "tst_pathologicalstrings.moc"
