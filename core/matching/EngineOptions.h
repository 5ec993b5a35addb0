#pragma once
#include <re2/re2.h>

// How the program gives every expression to RE2: UTF-8 text, case folded
// unless `matchCase`, errors kept for the caller rather than logged, and a
// bound on what RE2 may take for its automata (past it, it falls back to
// slower, still linear, matching rather than fail).
inline RE2::Options engineOptions(bool matchCase)
{
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingUTF8);
    options.set_case_sensitive(matchCase);
    options.set_log_errors(false);
    options.set_max_mem(int64_t(64) << 20);
    return options;
}
