#pragma once
#include "core/matching/LiteralMatcher.h"

#include <QString>
#include <QStringList>

// The lines the filtering engine must keep, worked out the plain way: the
// whole text as ReadWholeFile gives it, carriage returns deleted, split at
// line feeds, empty pieces dropped, each piece tested with QString::indexOf.
// Numbered, each line is "N:text", N its piece's position plus one (the
// line feeds before it, plus one, as grep -n counts).
QStringList referenceLines(const QString &path, Matcher::Keep keep, const QString &needle, bool matchCase,
                           bool numbered = false);
