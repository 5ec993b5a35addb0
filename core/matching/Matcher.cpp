#include "core/matching/Matcher.h"

#include "core/matching/LiteralMatcher.h"

std::unique_ptr<Matcher> Matcher::make(const MatchOptions &options)
{
    return std::make_unique<LiteralMatcher>(options.keep, options.text, options.matchCase);
}
