#pragma once
#include "core/base/DescribedError.h"
#include "core/base/GrowBuffer.h"
#include "core/lists/Origins.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

// Raised for a position outside 1..count; its text is the user-facing description.
class ListPositionError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

// The entries of one list (the source list or the result list), stored
// compactly: all texts back to back in one byte arena (UTF-8, see Wtf8.h) and
// one end offset per entry. Millions of entries cost their bytes plus eight
// bytes each (twelve with their origins); no string object is kept per entry.
//
// Positions in the public text()/removeAt() calls are 1-based, as the window's
// lists number them; the raw accessors take 0-based indexes.
class ListStore {
public:
    // A list is filled from end to end, often by the million: its pages are
    // prepared ahead of the writer (GrowBuffer::prepareAhead).
    ListStore()
    {
        arena_.prepareAhead();
        ends_.prepareAhead();
        origins_.prepareAhead();
    }
    qsizetype count() const { return qsizetype(ends_.size() / sizeof(uint64_t)); }
    bool isEmpty() const { return count() == 0; }

    // Text at a 1-based position; throws ListPositionError outside 1..count().
    QString text(qsizetype position) const;
    // Raw bytes of the entry at a 0-based index (no range check).
    QByteArrayView bytes(qsizetype index) const
    {
        const uint64_t b = begin(index);
        return QByteArrayView(arena_.data() + b, qsizetype(end(index) - b));
    }
    size_t byteSize() const { return arena_.size(); }
    // The offset just past the entry at a 0-based index in the bytes of all
    // entries back to back, which start at bytes(0).data().
    size_t endOffset(qsizetype index) const { return size_t(end(index)); }

    void append(const QString &text);
    // Appends an entry whose bytes are already in the store's encoding.
    // An append that fails (out of memory) leaves the store as it was.
    void appendBytes(const char *p, size_t n)
    {
        if (!tryAppendBytes(p, n))
            throw std::bad_alloc();
    }
    // The same, answering false when memory is refused.
    bool tryAppendBytes(const char *p, size_t n)
    {
        const qsizetype row = count();
        if (!tryAppendEntry(p, n))
            return false;
        if (!origins_.tryRecordUnknown(row)) {
            truncate(row);
            return false;
        }
        return true;
    }
    // The same for a line of the source named by the last beginSource(), at
    // line number `line` there.
    bool tryAppendLine(const char *p, size_t n, LineNumber line)
    {
        const qsizetype row = count();
        if (!tryAppendEntry(p, n))
            return false;
        if (!origins_.tryRecord(row, line)) {
            truncate(row);
            return false;
        }
        return true;
    }
    // The source of the lines appended from now on with tryAppendLine(): a
    // file, or a member of the archive at `path` (see Origins).
    void beginSource(const QString &path, const QStringList &members = {}) { origins_.beginSource(path, members); }
    // What the file begun last was when it was read (see Origins).
    void stampSource(const FileStamp &stamp) { origins_.stampSource(stamp); }
    // Where the entry at a 1-based position came from (nothing known for
    // entries appended without an origin); throws ListPositionError outside
    // 1..count().
    Origins::Origin origin(qsizetype position) const;
    // The same at a 0-based index (no range check).
    Origins::Origin originAt(qsizetype index) const { return origins_.at(index); }

    // Makes this store, which must be empty, a copy of `other`.
    void copyFrom(const ListStore &other);

    // Removes the entry at a 1-based position; throws ListPositionError outside 1..count().
    void removeAt(qsizetype position);
    void clear();
    // Keeps the first n entries.
    void truncate(qsizetype n);
    // Removes, in one pass, every entry for which drop(bytes) is true; the
    // others keep their order. Same result as removing them one by one from
    // the highest position down.
    void removeWhere(const std::function<bool(QByteArrayView)> &drop);
    // Puts the entries in a new order: entry order[k] (0-based) becomes
    // the k-th, with its origin. order must be a permutation of 0..count()-1.
    // Built beside the old entries and put in their place at the end, so a
    // failure (std::bad_alloc) leaves the store as it was.
    void reorder(const std::vector<qsizetype> &order);
    // The origins of all entries, for work over the whole list.
    const Origins &origins() const { return origins_; }

private:
    bool tryAppendEntry(const char *p, size_t n)
    {
        const size_t at = arena_.size();
        if (!arena_.tryAppend(p, n))
            return false;
        const uint64_t e = arena_.size();
        if (!ends_.tryAppend(&e, sizeof e)) {
            arena_.truncate(at); // no stray bytes for the next entry to take in
            return false;
        }
        return true;
    }
    uint64_t end(qsizetype i) const { return reinterpret_cast<const uint64_t *>(ends_.data())[i]; }
    uint64_t begin(qsizetype i) const { return i ? end(i - 1) : 0; }
    void pushEnd()
    {
        const uint64_t e = arena_.size();
        ends_.append(&e, sizeof e);
    }
    void checkPosition(qsizetype position) const;

    GrowBuffer arena_;
    GrowBuffer ends_; // uint64_t per entry: offset just past its text
    Origins origins_;
};
