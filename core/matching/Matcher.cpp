/*
 * Chooses the matcher for one run's options: a RegexMatcher when the text is a regular expression,
 * else a LiteralMatcher. Also gives the user's message when an expression would be refused.
 */
#include "core/matching/Matcher.h"

#include "core/matching/LiteralMatcher.h"
#include "core/matching/RegexMatcher.h"

std::unique_ptr<Matcher> Matcher::make(const MatchOptions &options)
{
    if (options.regex)
        return std::make_unique<RegexMatcher>(options.keep, options.text, options.matchCase);
    return std::make_unique<LiteralMatcher>(options.keep, options.text, options.matchCase);
}

QString Matcher::refusal(const MatchOptions &options)
{
    // A literal text is never refused, and with Keep::Nothing the expression goes unchecked, so
    // both cases give the empty message.
    if (!options.regex || options.keep == Keep::Nothing)
        return {};
    return RegexMatcher::refusal(options.text, options.matchCase);
}
