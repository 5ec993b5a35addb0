#pragma once
#include <QStringView>

// True when a file name matches a listing pattern: "*" stands for any run of
// characters, "?" for one, every other character for itself without regard
// to letter case. A pattern that ends in ".*" also matches the name without
// that part, so "*.*" matches every name, one without a dot too.
bool MatchesFileNamePattern(QStringView name, QStringView pattern);
