#pragma once
#include "shell/ListModel.h"

#include <QStringList>

// A list's entries in order, as a test compares them.
inline QStringList entries(const ListModel &list)
{
    QStringList out;
    for (qsizetype i = 1; i <= list.count(); ++i)
        out << list.text(i);
    return out;
}

// Appends each text to the list, in order.
inline void fill(ListModel &list, const QStringList &texts)
{
    for (const QString &t : texts)
        list.append(t);
}
