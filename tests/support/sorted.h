#ifndef SORTED_H
#define SORTED_H

#include <QtCore/QList>
#include <QtCore/QString>

#include <algorithm>

// Language lists come in no defined order.
inline QList<QString> sorted(QList<QString> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

#endif // SORTED_H
