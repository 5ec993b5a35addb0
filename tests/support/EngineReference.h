#pragma once
#include "core/LineTest.h"

#include <QString>
#include <QStringList>

// The lines the filtering engine must keep, worked out the plain way: the
// whole text as ReadWholeFile gives it, carriage returns deleted, split at
// line feeds, empty pieces dropped, each piece tested with QString::indexOf.
QStringList referenceLines(const QString &path, LineTest::Keep keep, const QString &needle, bool matchCase);
