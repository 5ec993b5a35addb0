#pragma once
// What the fuzz targets share: a real file in a folder of their own, and a
// stop that libFuzzer reports with the input that caused it.
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

// Writes bytes to the target's one scratch file and returns its path.
QString writeScratch(const char *data, size_t size);
// A path beside the scratch file, for output.
QString scratchPath(const char *name);

[[noreturn]] inline void mismatch(const char *what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

} // namespace Fuzz
