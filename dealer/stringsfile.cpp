/*
 * Turns a strings file into key and value pairs in two steps: read() loads the text, and the
 * caller hands it to matches(). Matches that are not entries are returned too, with key and value
 * empty, so isEntry must be tested first.
 */
#include "stringsfile_p.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

namespace OkelStringsFile {

bool read(const QString &path, QString *text)
{
    QFile file(path);
    // On failure *text keeps its old content.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    *text = stream.readAll();
    return true;
}

bool canOpen(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Text);
}

QList<Match> matches(const QString &text)
{
    // Greedy: `"a" = "b"; "c" = "d";` on one line is a single match with eight quotes, hence no
    // entry.
    QRegularExpression expression(QStringLiteral("\".*\" *= *\".*\";"));
    expression.setPatternOptions(QRegularExpression::MultilineOption);

    QList<Match> result;
    const QStringView whole(text);
    qsizetype start = 0;
    int lineNumber = 0;
    while (start <= whole.size()) {
        ++lineNumber;
        qsizetype end = whole.indexOf(u'\n', start);
        if (end < 0)
            end = whole.size();
        const QStringView line = whole.mid(start, end - start);
        // A line without a double quote cannot match; most lines of a real
        // file are blank or comments.
        if (line.contains(u'"')) {
            QRegularExpressionMatchIterator it = expression.globalMatch(line);
            while (it.hasNext()) {
                const QRegularExpressionMatch found = it.next();
                Match match;
                match.line = lineNumber;
                match.text = found.captured(0);
                const QList<QStringView> pieces = QStringView(match.text).split(u'"');
                // Four quotes give five pieces: `"A" = "b";` splits into nothing, A, ` = `, b and
                // `;`.
                if (pieces.size() == 5) {
                    match.isEntry = true;
                    match.key = pieces.at(1).toString();
                    match.value = pieces.at(3).toString();
                }
                result.append(match);
            }
        }
        // On the last line end is whole.size(), so start passes it and the loop ends.
        start = end + 1;
    }
    return result;
}

} // namespace OkelStringsFile
