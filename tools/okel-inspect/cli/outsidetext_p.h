#ifndef OUTSIDETEXT_P_H
#define OUTSIDETEXT_P_H

#include <QtCore/QString>
#include <QtCore/QStringView>

// How lint and check cut short what files, plug-ins and servers wrote when a
// message quotes it, so that no line of output is as long as they like: one
// limit and one cut for both, which never parts a surrogate pair.
namespace OutsideText {

constexpr qsizetype quoteLimit = 100;

inline QStringView cutShort(QStringView text, qsizetype longest = quoteLimit)
{
    if (text.size() <= longest)
        return text;
    qsizetype cut = longest;
    if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.first(cut);
}

// The text cut short, "..." marking the cut.
inline QString shortened(QStringView text, qsizetype longest = quoteLimit)
{
    const QStringView shown = cutShort(text, longest);
    return shown.size() < text.size() ? shown.toString() + QStringLiteral("...") : shown.toString();
}

} // namespace OutsideText

#endif // OUTSIDETEXT_P_H
