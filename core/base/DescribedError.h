#pragma once
#include <QString>
#include <stdexcept>
#include <string>

// The base of the errors that carry a description for the user: what()
// is that description, in UTF-8, as the error report and messages show it.
// Each kind of failure keeps its own class (handlers and tests catch them
// by type); this base only says how the description is kept.
class DescribedError : public std::runtime_error {
public:
    explicit DescribedError(const QString &description) : std::runtime_error(description.toStdString()) {}
    explicit DescribedError(const std::string &description) : std::runtime_error(description) {}
    explicit DescribedError(const char *description) : std::runtime_error(description) {}
};
