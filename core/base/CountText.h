#pragma once
#include <QString>

// Counts as messages spell them, with thousands separated by commas.
namespace CountText {

// "12,345".
QString number(qint64 n);
// "1 line", "12,345 lines".
QString of(qint64 n, const char *one, const char *many);
// "first" to "tenth", then "11th", "22nd", "1,003rd".
QString ordinal(qint64 n);

} // namespace CountText
