#pragma once
// What the corpus and tree generators share: one seeded generator, so the
// same data comes out on every machine, and the words of their log lines.
#include <cstdint>

namespace BenchText {

struct Rng { // xorshift64*
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    uint64_t next()
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ull;
    }
    unsigned below(unsigned n) { return unsigned(next() % n); }
};

inline const char *const Words[] = {"request", "served", "cache", "miss", "hit", "user", "session", "opened",
                                    "closed", "queue", "worker", "started", "stopped", "latency", "bytes", "retry",
                                    "timeout", "connection", "pool", "handler", "route", "payload", "checksum",
                                    "flush", "disk", "thread", "lock", "acquired", "released", "config", "reload",
                                    "upstream", "token"};
inline const char *const Components[] = {"http", "db", "auth", "scheduler", "storage", "api", "net", "billing"};

} // namespace BenchText
