/*
 * Formats counts for messages with English digit grouping, choosing singular or plural labels and
 * spelled or suffixed ordinals.
 */
#include "core/base/CountText.h"

#include <QLocale>

namespace CountText {

QString number(qint64 n) { return QLocale(QLocale::English).toString(n); }

QString of(qint64 n, const char *one, const char *many)
{
    return number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

QString ordinal(qint64 n)
{
    static const char *const words[] = {"first", "second", "third", "fourth", "fifth",
                                        "sixth", "seventh", "eighth", "ninth", "tenth"};
    if (n >= 1 && n <= 10)
        return QLatin1String(words[n - 1]);
    // Last two digits of 11 to 13 take "th": 112 gives 112th, 22 gives 22nd and 1003 gives
    // 1,003rd.
    const qint64 lastTwo = n % 100, last = n % 10;
    const char *suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th"
                         : last == 1                      ? "st"
                         : last == 2                      ? "nd"
                         : last == 3                      ? "rd"
                                                          : "th";
    return number(n) + QLatin1String(suffix);
}

} // namespace CountText
