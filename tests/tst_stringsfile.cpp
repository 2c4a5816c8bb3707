#include "stringsfile_p.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

// The reader matches the entry expression line by line instead of over the
// whole text at once. That is only sound while no match can span a line
// break; this test holds the two readings against each other.
class tst_StringsFile : public QObject
{
    Q_OBJECT

private slots:
    void sameMatchesAsWholeText_data();
    void sameMatchesAsWholeText();
    void lineNumbers();
};

namespace {

QStringList wholeTextMatches(const QString &text)
{
    QRegularExpression expression(QStringLiteral("\".*\" *= *\".*\";"));
    expression.setPatternOptions(QRegularExpression::MultilineOption);
    QStringList result;
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext())
        result.append(it.next().captured(0));
    return result;
}

} // namespace

void tst_StringsFile::sameMatchesAsWholeText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("two lines") << QStringLiteral("\"a\" = \"b\";\n\"c\" = \"d\";");
    QTest::newRow("carriage return inside a line") << QStringLiteral("\"a\" = \"b\r\";\r\"c\"=\"d\";\n");
    QTest::newRow("line separator inside a line") << QStringLiteral("\"a\" = \"b\u2028\"; \"c\" = \"d\";");
    QTest::newRow("entry across lines") << QStringLiteral("\"a\" =\n \"b\";\n");
    QTest::newRow("empty lines") << QStringLiteral("\n\n\"a\"=\"\";\n\n");

    // Random lines of the characters that decide a match.
    const QChar alphabet[] = { u'"', u'"', u'"', u' ', u'=', u';', u'\t', u'\r', u'\n', u'a',
                               QChar(0x2028), QChar(0x85), u'\\' };
    QRandomGenerator generator(2026);
    for (int row = 0; row < 300; ++row) {
        QString text;
        const int length = generator.bounded(80);
        for (int i = 0; i < length; ++i)
            text += alphabet[generator.bounded(int(std::size(alphabet)))];
        QTest::addRow("random %d", row) << text;
    }
}

void tst_StringsFile::sameMatchesAsWholeText()
{
    QFETCH(QString, text);
    QStringList lineByLine;
    for (const OkelStringsFile::Match &match : OkelStringsFile::matches(text))
        lineByLine.append(match.text);
    QCOMPARE(lineByLine, wholeTextMatches(text));
}

void tst_StringsFile::lineNumbers()
{
    const QList<OkelStringsFile::Match> matches =
            OkelStringsFile::matches(QStringLiteral("/* x */\n\"a\" = \"1\";\n\n\"b\"=\"2\"; \"c\"=\"3\";\n"));
    QCOMPARE(matches.size(), 2);
    QCOMPARE(matches.at(0).line, 2);
    QVERIFY(matches.at(0).isEntry);
    QCOMPARE(matches.at(0).key, u"a");
    QCOMPARE(matches.at(0).value, u"1");
    QCOMPARE(matches.at(1).line, 4);
    QVERIFY(!matches.at(1).isEntry);
}

QTEST_GUILESS_MAIN(tst_StringsFile)
#include "tst_stringsfile.moc"
