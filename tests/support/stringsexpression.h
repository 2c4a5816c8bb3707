#ifndef STRINGSEXPRESSION_H
#define STRINGSEXPRESSION_H

#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <utility>

// The expression that defines an entry of a string file, kept as the oracle
// of the reader, which finds the same matches without it.
namespace StringsExpression {

inline const QRegularExpression &expression()
{
    static const QRegularExpression re(QStringLiteral("\".*\" *= *\".*\";"),
                                       QRegularExpression::MultilineOption);
    return re;
}

// Start and end of every match over the whole text, or false when the engine
// gives up (its match limit) or refuses the text. By hand, since the iterator
// ends silently on a match error; matches are never empty, so each search
// starts where the last ended.
inline bool spans(const QString &text, QList<std::pair<qsizetype, qsizetype>> *found)
{
    qsizetype offset = 0;
    for (;;) {
        const QRegularExpressionMatch match = expression().match(text, offset);
        if (!match.isValid())
            return false;
        if (!match.hasMatch())
            return true;
        found->append({ match.capturedStart(0), match.capturedEnd(0) });
        offset = match.capturedEnd(0);
    }
}

// A lone surrogate makes the engine refuse the whole text, though the reader
// reads its line like any other; U+FFFD in its place changes nothing the
// expression looks at.
inline QString withoutLoneSurrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace StringsExpression

#endif // STRINGSEXPRESSION_H
