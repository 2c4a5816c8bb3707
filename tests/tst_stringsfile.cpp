/*
 * Tests the string file reader in three respects: which matches it finds in a text, how it turns
 * bytes into text, and which kinds of file it agrees to read. Each test has a _data method that
 * fills a table, and Qt Test runs the test once for each row. For the matches, oracle() and
 * reader() bring the results of the expression and of the scan into the same Span form, so that
 * two lists can be compared whole. For bytes and files, the tests lay out files in a temporary
 * folder they share.
 */
#include "stringsexpression.h"
#include "stringsfile_p.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringEncoder>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtTest/QTest>

#ifdef Q_OS_UNIX
#  include <sys/stat.h>
#endif

// The reader scans for the matches of the entry expression instead of running
// it. The expression stays as the oracle: wherever the engine completes, both
// must give the same matches. The decoding is held against QTextStream, which
// the bundle's files were once read with.
class tst_StringsFile : public QObject
{
    Q_OBJECT

private slots:
    void sameMatchesAsExpression_data();
    void sameMatchesAsExpression();
    void craftedLines_data();
    void craftedLines();
    void invalidUtf16_data();
    void invalidUtf16();
    void decodeAsTextStream_data();
    void decodeAsTextStream();
    void fileKinds_data();
    void fileKinds();

private:
    // One folder for the whole run, removed with the test object. The rows of fileKinds use
    // different names in it, so none depends on what another left there.
    QTemporaryDir work;
};

namespace {

struct Span
{
    // Lines count from 1 when the whole text is read; the column counts UTF-16 units from the
    // start of its line, from 0.
    int line;
    qsizetype column;
    QString text;
    bool operator==(const Span &other) const
    {
        return line == other.line && column == other.column && text == other.text;
    }
};

// The expression over one stretch of text, as line and column spans; false
// when the engine gives up (its match limit) or refuses the text.
bool oracle(QStringView view, int firstLine, QList<Span> *spans)
{
    const QString text = view.toString();
    QList<std::pair<qsizetype, qsizetype>> found;
    // On failure spans is left as it was, so a caller must look at the return value: true with an
    // empty list means that the engine completed and found nothing.
    if (!StringsExpression::spans(text, &found))
        return false;
    for (const auto &[start, end] : std::as_const(found)) {
        const QStringView before = QStringView(text).first(start);
        spans->append({ firstLine + int(before.count(u'\n')), start - (before.lastIndexOf(u'\n') + 1),
                        text.mid(start, end - start) });
    }
    return true;
}

QList<Span> reader(QStringView text)
{
    QList<Span> spans;
    for (const OkelStringsFile::Match &match : OkelStringsFile::matches(text))
        spans.append({ match.line, match.column, match.text.toString() });
    return spans;
}

// The reference for decoding: a default QTextStream goes by a byte order mark and otherwise takes
// UTF-8, and text mode turns \r\n into \n. A file that does not open gives a marker text, so that
// the comparison cannot pass with both sides empty.
QString textStreamReading(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("(cannot open)");
    QTextStream stream(&file);
    return stream.readAll();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

void tst_StringsFile::sameMatchesAsExpression_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("entry") << QStringLiteral("\"a\" = \"b\";");
    QTest::newRow("no spaces, indented, commented") << QStringLiteral("  // \"a\"=\"b\";\n/* \"c\"  =  \"d\"; */");
    QTest::newRow("two entries on a line") << QStringLiteral("\"a\" = \"1\"; \"b\" = \"2\";");
    QTest::newRow("text after the last \";") << QStringLiteral("\"a\" = \"b\"; // \"c\"");
    QTest::newRow("tab beside =") << QStringLiteral("\"a\"\t= \"b\";\n\"a\" =\t\"b\";");
    QTest::newRow("space before ;") << QStringLiteral("\"a\" = \"b\" ;");
    QTest::newRow("escaped quote") << QStringLiteral("\"a\" = \"x\\\"y\";");
    QTest::newRow("= and ; in the value") << QStringLiteral("\"a\" = \"x\" = \"y\";z\";");
    QTest::newRow("key ends at the last = before the value")
            << QStringLiteral("\"a\" = \"b\" = \"c\" = \"d\";");
    // Three quotes in all: the one that opens the value is also the one before the semicolon, so a
    // match here cannot have isEntry set.
    QTest::newRow("value may open at the last \";")
            << QStringLiteral("\"a\" = \";");
    QTest::newRow("empty key and value") << QStringLiteral("\"\"=\"\";");
    QTest::newRow("only one quote before =") << QStringLiteral("\" = \"b\";");
    QTest::newRow("entry across lines") << QStringLiteral("\"a\" =\n \"b\";\n");
    QTest::newRow("carriage return and U+2028 inside a line")
            << QStringLiteral("\"a\" = \"b\r\";\r\"c\"=\"d\";\u2028\"e\"=\"f\";\n");
    QTest::newRow("empty lines") << QStringLiteral("\n\n\"a\"=\"\";\n\n");
    // The shapes that cost the engine most, at a size it still completes.
    QTest::newRow("\" = repeated") << QString::fromLatin1(QByteArray("\" =").repeated(40) + ";\n\"a\" = \"b\";");
    QTest::newRow("\" = repeated, closed") << QString::fromLatin1(QByteArray("\" =").repeated(40) + "\";");
    QTest::newRow("quotes only") << QString(200, u'"') + QStringLiteral("\n\"a\"=\"b\";");
    QTest::newRow("entries on one line")
            << QString::fromLatin1(QByteArray("\"pid\" = \"1\";").repeated(50));

    // Random lines of the characters that decide a match.
    const QChar alphabet[] = { u'"', u'"', u'"', u' ', u' ', u'=', u'=', u';', u';', u'\t',
                               u'\n', u'a', QChar(0x2028), u'\\' };
    // The fixed seed gives the same rows on each run, so a row that fails can be run again by its
    // name. Characters listed more than once in the alphabet come up more often: a quote has 3
    // chances in 14, a newline 1.
    QRandomGenerator generator(2026);
    for (int row = 0; row < 1000; ++row) {
        QString text;
        const int length = generator.bounded(120);
        for (int i = 0; i < length; ++i)
            text += alphabet[generator.bounded(int(std::size(alphabet)))];
        QTest::addRow("random %d", row) << text;
    }
}

void tst_StringsFile::sameMatchesAsExpression()
{
    QFETCH(QString, text);
    QList<Span> expected;
    // The engine has to complete on each row here; a text that drives it into its match limit
    // fails at this line and belongs in craftedLines_data.
    QVERIFY(oracle(text, 1, &expected));
    QCOMPARE(reader(text), expected);

    for (const OkelStringsFile::Match &match : OkelStringsFile::matches(text)) {
        // An entry is a match with exactly four quotes. Splitting "a" = "b"; at its quotes gives
        // an empty piece, a, the = with its spaces, b and the semicolon, so the key is piece 1 and
        // the value piece 3. With a fifth quote these places would no longer be certain.
        QCOMPARE(match.isEntry, match.text.count(u'"') == 4);
        if (match.isEntry) {
            const QList<QStringView> pieces = match.text.split(u'"');
            QCOMPARE(match.key, pieces.at(1));
            QCOMPARE(match.value, pieces.at(3));
        }
    }
}

// Lines on which the engine runs into its limit, each followed by entries:
// those entries are read, and every line the engine completes agrees.
void tst_StringsFile::craftedLines_data()
{
    // Each lead ends in a newline, so that the entries appended in craftedLines start on lines of
    // their own instead of becoming part of the costly one.
    QTest::addColumn<QByteArray>("lead");

    QTest::newRow("\" = repeated over 1 MB") << QByteArray("\" =").repeated(350000) + ";\n";
    QTest::newRow("lines of \" = repeated 5,000 times")
            << (QByteArray("\" =").repeated(5000) + ";\n").repeated(20);
    QTest::newRow("\" = repeated, closed by \";") << QByteArray("\" =").repeated(100000) + "\";\n";
    QTest::newRow("1 MB of double quotes") << QByteArray(1 << 20, '"') + '\n';
    QTest::newRow("1 MB of entries on one line") << QByteArray("\"pid\" = \"1\";").repeated(1 << 17) + '\n';
    QTest::newRow("\"=\" repeated") << QByteArray("\"=\"").repeated(100000) + ";\n";
}

void tst_StringsFile::craftedLines()
{
    QFETCH(QByteArray, lead);
    const QString text = QString::fromLatin1(lead + "\"pid\" = \"7\";\n\"BuyURL\"=\"b\";\n");

    // The lead may give matches of its own, so the appended entries are looked up by counting from
    // the end.
    const QList<OkelStringsFile::Match> matches = OkelStringsFile::matches(text);
    QVERIFY(matches.size() >= 2);
    QCOMPARE(matches.at(matches.size() - 2).key, u"pid");
    QCOMPARE(matches.last().value, u"b");

    // Line by line, against the engine wherever it completes.
    const QList<Span> spans = reader(text);
    qsizetype start = 0;
    int lineNumber = 1;
    int compared = 0;
    // Gives the expression one line at a time, so that a line it gives up on does not cost the
    // comparison of the others. The text ends in a newline, so <= also visits the empty piece
    // after it, where start equals the size; start then becomes size + 1 and the loop ends.
    for (; start <= text.size(); ++lineNumber) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QList<Span> expected;
        if (oracle(QStringView(text).sliced(start, end - start), lineNumber, &expected)) {
            QList<Span> actual;
            for (const Span &span : spans) {
                if (span.line == lineNumber)
                    actual.append(span);
            }
            QCOMPARE(actual, expected);
            ++compared;
        }
        start = end + 1;
    }
    // Guards against a pass in which next to nothing was compared: the two appended entries are
    // short enough for the engine to complete.
    QVERIFY(compared >= 2);
}

// Decision: a line holding invalid UTF-16 is read like any other. The
// engine refuses such text outright, which lost the line's entry; the scan
// treats a lone surrogate as the ordinary character it is in a QString, and
// the key or value keeps it verbatim.
void tst_StringsFile::invalidUtf16_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    const QChar high(0xD800);
    const QChar low(0xDC00);
    QTest::newRow("lone high surrogate in the value")
            << QStringLiteral("\"a\" = \"x") + high + QStringLiteral("\";") << u"a"_qs
            << QStringLiteral("x") + high;
    QTest::newRow("lone low surrogate in the key")
            << QStringLiteral("\"") + low + QStringLiteral("\" = \"v\";") << QString(low) << u"v"_qs;
    // Low before high: in the other order the two would form a valid pair, and the engine would
    // not refuse the text.
    QTest::newRow("in a comment before the entry")
            << QStringLiteral("/* ") + low + high + QStringLiteral(" */ \"a\" = \"v\";") << u"a"_qs
            << u"v"_qs;
    QTest::newRow("on another line") << QStringLiteral("\"a\" = \"v\";\n") + high << u"a"_qs << u"v"_qs;
}

void tst_StringsFile::invalidUtf16()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, value);

    QList<Span> refused;
    QVERIFY(!oracle(text, 1, &refused));

    const QList<OkelStringsFile::Match> matches = OkelStringsFile::matches(text);
    QCOMPARE(matches.size(), 1);
    QVERIFY(matches.first().isEntry);
    QCOMPARE(matches.first().key, key);
    QCOMPARE(matches.first().value, value);

    // The same spans as the expression finds once the surrogates are valid text.
    const QString repaired = StringsExpression::withoutLoneSurrogates(text);
    QList<Span> expected;
    QVERIFY(oracle(repaired, 1, &expected));
    // The repair goes to the searched text on one side and to the found text on the other, while
    // line and column stay as reader() gave them. It must therefore keep the length, or the
    // columns after a replaced surrogate would shift.
    QList<Span> actual = reader(text);
    for (Span &span : actual)
        span.text = StringsExpression::withoutLoneSurrogates(span.text);
    QCOMPARE(actual, expected);
}

void tst_StringsFile::decodeAsTextStream_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Holds what decoding and newline handling can differ on: \r\n, a \r inside a value, a \r
    // alone between entries, and characters of two, three and four bytes in UTF-8.
    const QString sample = QStringLiteral("/* \u4e2d */\r\n\"a\" = \"\u00e9\r\";\r\"b\"=\"\U0001F600\";\n");
    auto encoded = [&sample](QStringConverter::Encoding encoding, bool bom) {
        QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                             : QStringConverter::Flag::Default);
        // encode() returns a proxy that refers to the encoder; converting it here does the work
        // while the encoder still exists.
        return QByteArray(encoder.encode(sample));
    };
    QTest::newRow("UTF-8") << encoded(QStringConverter::Utf8, false);
    QTest::newRow("UTF-8 with BOM") << encoded(QStringConverter::Utf8, true);
    QTest::newRow("UTF-16LE with BOM") << encoded(QStringConverter::Utf16LE, true);
    QTest::newRow("UTF-16BE with BOM") << encoded(QStringConverter::Utf16BE, true);
    QTest::newRow("UTF-32LE with BOM") << encoded(QStringConverter::Utf32LE, true);
    QTest::newRow("UTF-32BE with BOM") << encoded(QStringConverter::Utf32BE, true);
    QTest::newRow("UTF-16LE without BOM") << encoded(QStringConverter::Utf16LE, false);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("BOM only") << QByteArray("\xef\xbb\xbf");
    // The size is given because the bytes hold a zero, at which a plain C string would end. The
    // literal is split after \xfe because a is a hex digit and would be taken into the escape.
    QTest::newRow("two UTF-16 BOMs") << QByteArray("\xff\xfe\xff\xfe" "a\0", 6);
    QTest::newRow("odd UTF-16 tail") << QByteArray("\xff\xfe" "a\0b", 5);
    QTest::newRow("UTF-32 above U+10FFFF")
            << QByteArray("\xff\xfe\0\0" "\0\0\x11\0" "a\0\0\0", 12);
    QTest::newRow("invalid and truncated UTF-8") << QByteArray("\x80\xfd\xff\n\"a\" = \"\xc3\";\n\xe4\xb8");
    // QTextStream reads in blocks of 16 KiB; characters across their borders.
    QByteArray blocks;
    // Each pass adds 18 bytes, and 3,889 passes make 70,002. As 16,384 is not a multiple of 18,
    // the borders fall at different places: 32,768 is 1,820 passes and 8 bytes, one byte into the
    // three-byte character, and 49,152 is 2,730 passes and 12 bytes, two bytes into the four-byte
    // one.
    while (blocks.size() < 70000)
        blocks += "\"k\" = \"\xe4\xb8\xad\xf0\x9f\x98\x80\";\r\n";
    QTest::newRow("70 kB of multi-byte UTF-8") << blocks;
    QStringEncoder utf16(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    QTest::newRow("70 kB of UTF-16BE") << QByteArray(utf16.encode(QString::fromUtf8(blocks)));
}

void tst_StringsFile::decodeAsTextStream()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(work.isValid());
    const QString path = work.filePath(QStringLiteral("decode.strings"));
    QVERIFY(writeFile(path, bytes));

    QString text;
    QCOMPARE(OkelStringsFile::read(path, &text), OkelStringsFile::Status::Read);
    QCOMPARE(text, textStreamReading(path));
    QCOMPARE(OkelStringsFile::decode(bytes), text);
}

void tst_StringsFile::fileKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");

    using Status = OkelStringsFile::Status;
    QTest::newRow("regular file") << u"regular"_qs << int(Status::Read);
    QTest::newRow("exactly at the size limit") << u"at-limit"_qs << int(Status::Read);
    QTest::newRow("one byte over the size limit") << u"over-limit"_qs << int(Status::TooLarge);
    QTest::newRow("missing") << u"missing"_qs << int(Status::Missing);
    QTest::newRow("directory") << u"directory"_qs << int(Status::Missing);
#ifdef Q_OS_UNIX
    QTest::newRow("symbolic link to a regular file") << u"link-to-regular"_qs << int(Status::Read);
    QTest::newRow("dangling symbolic link") << u"dangling"_qs << int(Status::Missing);
    QTest::newRow("FIFO") << u"fifo"_qs << int(Status::NotRegularFile);
    QTest::newRow("device") << u"/dev/null"_qs << int(Status::NotRegularFile);
    QTest::newRow("symbolic link to /dev/zero") << u"link-to-zero"_qs << int(Status::NotRegularFile);
#endif
}

void tst_StringsFile::fileKinds()
{
    QFETCH(QString, name);
    QFETCH(int, status);
    QVERIFY(work.isValid());
    const QString path = name.startsWith(u'/') ? name : work.filePath(name);

    // Lays out what the row needs. The entry with its newline is 13 bytes, so sizeLimit - 13
    // spaces fill the file to exactly the limit, and sizeLimit - 12 go one byte over. The names
    // missing and /dev/null have no branch, as nothing has to be made for them.
    if (name == u"regular")
        QVERIFY(writeFile(path, "\"pid\" = \"7\";\n"));
    else if (name == u"at-limit")
        QVERIFY(writeFile(path, "\"pid\" = \"7\";\n" + QByteArray(OkelStringsFile::sizeLimit - 13, ' ')));
    else if (name == u"over-limit")
        QVERIFY(writeFile(path, "\"pid\" = \"7\";\n" + QByteArray(OkelStringsFile::sizeLimit - 12, ' ')));
    else if (name == u"directory")
        QVERIFY(QDir(work.path()).mkpath(name));
#ifdef Q_OS_UNIX
    else if (name == u"link-to-regular")
        QVERIFY(writeFile(work.filePath(u"target"_qs), "\"pid\" = \"7\";\n")
                && QFile::link(work.filePath(u"target"_qs), path));
    else if (name == u"dangling")
        QVERIFY(QFile::link(work.filePath(u"nowhere"_qs), path));
    else if (name == u"fifo")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (name == u"link-to-zero")
        QVERIFY(QFile::link(u"/dev/zero"_qs, path));
#endif

    // Neither call may block, on a FIFO without a writer above all.
    QCOMPARE(int(OkelStringsFile::probe(path)), status);
    QString text;
    QCOMPARE(int(OkelStringsFile::read(path, &text)), status);
    if (status == int(OkelStringsFile::Status::Read))
        QVERIFY(text.startsWith(u"\"pid\" = \"7\";\n"));
    else
        QVERIFY(text.isEmpty());
}

QTEST_GUILESS_MAIN(tst_StringsFile)
#include "tst_stringsfile.moc"
