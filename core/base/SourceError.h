#pragma once
#include "core/base/DescribedError.h"

// A source file that exists but cannot be opened or read. The text is the
// description the error report shows.
class SourceError : public DescribedError {
public:
    using DescribedError::DescribedError;
};
