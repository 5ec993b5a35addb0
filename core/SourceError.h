#pragma once
#include <QString>
#include <stdexcept>

// A source file that exists but cannot be opened or read. The text is the
// description the error report shows.
class SourceError : public std::runtime_error {
public:
    explicit SourceError(const QString &description) : std::runtime_error(description.toStdString()) {}
};
