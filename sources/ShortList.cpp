/*
 * Builds a message naming at most three items, then a count of the rest.
 */
#include "sources/ShortList.h"

QString ShortList(const QString &lead, const QStringList &items)
{
    constexpr qsizetype Named = 3;
    QString text = lead;
    for (qsizetype i = 0; i < qMin(Named, items.size()); ++i)
        text += QLatin1Char('\r') + items.at(i);
    // Five items give three lines and "and 2 more."
    if (items.size() > Named)
        text += QStringLiteral("\rand %1 more.").arg(items.size() - Named);
    return text;
}
