#include "core/lists/Pruning.h"

#include "core/lists/ListStore.h"
#include "core/matching/RegexMatcher.h"
#include "core/text/AsciiFold.h"
#include "core/text/Wtf8.h"

#include <QList>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The UTF-8 forms of the characters beyond ASCII whose lower case holds an
// ASCII character. Characters outside the BMP lower-case to characters
// outside it.
const QList<QByteArray> &lowersToAscii()
{
    static const QList<QByteArray> found = [] {
        QList<QByteArray> t;
        for (char16_t c = 0x80; c != 0; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            const QString one(QChar{c});
            const QString lower = one.toLower();
            for (QChar u : lower)
                if (u.unicode() < 0x80) {
                    t.append(one.toUtf8());
                    break;
                }
        }
        return t;
    }();
    return found;
}

bool holdsAny(const char *p, size_t n, const QList<QByteArray> &texts)
{
    for (const QByteArray &t : texts)
        if (memmem(p, n, t.constData(), size_t(t.size())))
            return true;
    return false;
}

} // namespace

PruneMatcher::PruneMatcher(const QString &searchText) : lowered_(searchText.toLower())
{
    asciiNeedle_ = true;
    for (QChar c : std::as_const(lowered_))
        if (c.unicode() >= 0x80)
            asciiNeedle_ = false;
    plan_.matchCase = false;
    if (asciiNeedle_) {
        asciiLowered_ = lowered_.toLatin1();
        plan_.needle = asciiLowered_.constData();
        plan_.length = size_t(asciiLowered_.size());
        chooseLeads(plan_, lowersToAscii());
        chooseProbes(plan_);
    } else {
        plan_.leads = ScanPlan::Leads::AnyHigh; // only such an entry can match
    }
}

const char *PruneMatcher::nextCandidate(const char *p, const char *e) const { return findCandidate(plan_, p, e); }

bool PruneMatcher::matchesAscii(const char *p, size_t n)
{
    scratch_.resize(n);
    char *out = scratch_.data();
    for (size_t i = 0; i < n; ++i)
        out[i] = char(asciiLower(static_cast<unsigned char>(p[i])));
    return memmem(out, n, asciiLowered_.constData(), size_t(asciiLowered_.size())) != nullptr;
}

bool PruneMatcher::matches(QByteArrayView entry)
{
    const char *p = entry.data();
    const size_t n = size_t(entry.size());
    bool high = false;
    for (size_t i = 0; i < n && !high; ++i)
        high = static_cast<unsigned char>(p[i]) >= 0x80;
    if (!high)
        return asciiNeedle_ && matchesAscii(p, n);
    if (asciiNeedle_ && !holdsAny(p, n, lowersToAscii()))
        return matchesAscii(p, n);
    // Lower-cased from a named string, not a temporary: Qt lower-cases a
    // temporary in place, and the two ways may treat a lone surrogate
    // differently.
    const QString text = Wtf8::decode(p, entry.size());
    return text.toLower().indexOf(lowered_) >= 0;
}

namespace {

// Which entries match, found in one scan of the store's bytes: only the
// entries that hold a candidate get the full test. The scan goes in windows,
// so that progress comes often however rare the candidates are; each window
// starts early enough that no search text is cut by a window's end.
template<class Test>
std::vector<bool> matching(const ListStore &list, Test &matcher, const PruneProgress &progress)
{
    const qsizetype n = list.count();
    std::vector<bool> hit(size_t(n), false);
    if (n == 0)
        return hit;
    if (matcher.testsEvery()) {
        for (qsizetype i = 0; i < n; ++i) {
            hit[size_t(i)] = matcher.matches(list.bytes(i));
            if (progress && (i + 1) % 0x4000 == 0)
                progress(i + 1, n);
        }
        return hit;
    }
    // A search text longer than a window still leaves each window a step
    // past the one before.
    const size_t window = std::max(PruneWindowBytes, 2 * matcher.overlap() + 1);
    const char *base = list.bytes(0).data();
    const char *end = base + list.byteSize();
    const char *from = base;
    qsizetype i = 0;
    qsizetype report = 0x4000;
    // The first entry that ends after offset, from i on.
    auto entryAt = [&](size_t offset) {
        while (i < n && list.endOffset(i) <= offset)
            ++i;
    };
    while (i < n) {
        const char *stop = size_t(end - from) > window ? from + window : end;
        const char *c = matcher.nextCandidate(from, stop);
        if (c == stop) {
            if (stop == end)
                break;
            from = stop - matcher.overlap();
            entryAt(size_t(from - base));
        } else {
            entryAt(size_t(c - base));
            hit[size_t(i)] = matcher.matches(list.bytes(i));
            from = base + list.endOffset(i);
            ++i;
        }
        if (progress && i >= report) {
            progress(i, n);
            report = i + 0x4000;
        }
    }
    return hit;
}

// The test of a pruning pass by a regular expression: an entry matches
// when the expression matches somewhere in its text, letters compared by
// Unicode simple case folding.
class PruneExpression {
public:
    explicit PruneExpression(const QString &expression) : matcher_(Matcher::Keep::Containing, expression, false)
    {
        for (const QString &literal : matcher_.scanLiterals())
            overlap_ = std::max(overlap_, size_t(literal.size()) - 1);
    }
    bool matches(QByteArrayView entry) { return matcher_.contains(entry.data(), size_t(entry.size())); }
    const char *nextCandidate(const char *p, const char *e) const { return matcher_.nextCandidate(p, e); }
    size_t overlap() const { return overlap_; }
    // An expression without literals to scan for may match an empty entry,
    // which the scan of the bytes cannot point at: every entry is tested.
    bool testsEvery() const { return matcher_.scanLiterals().empty(); }

private:
    RegexMatcher matcher_;
    size_t overlap_ = 0;
};

template<class Test>
void prune(ListStore &list, Test &&test, bool removeWhenFound, const PruneProgress &progress)
{
    const std::vector<bool> hit = matching(list, test, progress);
    size_t next = 0;
    bool any = false;
    for (bool h : hit)
        any |= h == removeWhenFound;
    if (!any)
        return;
    // removeWhere visits the entries once each, in order.
    list.removeWhere([&](QByteArrayView) { return hit[next++] == removeWhenFound; });
}

} // namespace

void RemoveItemsContaining(ListStore &list, const QString &searchText, const PruneProgress &progress)
{
    prune(list, PruneMatcher(searchText), true, progress);
}

void RemoveItemsNotContaining(ListStore &list, const QString &searchText, const PruneProgress &progress)
{
    prune(list, PruneMatcher(searchText), false, progress);
}

void RemoveItemsMatching(ListStore &list, const QString &expression, const PruneProgress &progress)
{
    prune(list, PruneExpression(expression), true, progress);
}

void RemoveItemsNotMatching(ListStore &list, const QString &expression, const PruneProgress &progress)
{
    prune(list, PruneExpression(expression), false, progress);
}
