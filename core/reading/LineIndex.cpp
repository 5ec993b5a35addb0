#include "core/reading/LineIndex.h"

#include "core/base/GrowBuffer.h"
#include "core/text/LocalFileName.h"
#include "core/text/TextDecoders.h"
#include "core/text/Wtf8.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Thrown from a sink to end a reading early: the text wanted is in.
struct Enough {};

constexpr quint64 G = LineIndex::GroupLines;

// Drops a character cut short at the end of UTF-8 (or Wtf8) bytes.
void dropCutCharacter(QByteArray &b)
{
    qsizetype i = b.size();
    int continuation = 0;
    while (i > 0 && continuation < 3 && (uchar(b[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++continuation;
    }
    if (i == 0)
        return;
    const uchar lead = uchar(b[i - 1]);
    const int needs = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (needs > continuation)
        b.truncate(i - 1);
}

// Cuts text into lines numbered from `line` on, keeping the text of those
// in [keepFrom, keepTo] in `kept`. The text is the file's bytes as read
// (raw: decoded here, as the run decodes a line) or already in the lists'
// byte form.
class Cutter {
public:
    Cutter(quint64 first, quint64 keepFrom, quint64 keepTo)
        : line(first), keepFrom_(keepFrom), keepTo_(keepTo)
    {
    }

    quint64 line;            // the line the next byte belongs to
    quint64 offset = 0;      // bytes fed
    quint64 lineStart = 0;   // offset of the line's first byte
    bool raw = false;
    std::vector<LineIndex::Line> kept;
    // Called as each group but the first begins, with its first line's offset.
    std::function<void(quint64 offset)> groupBegins;

    bool past() const { return line > keepTo_; }

    void feed(const char *p, size_t n)
    {
        const char *e = p + n;
        while (p < e) {
            const auto *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(e - p)));
            const char *end = lf ? lf : e;
            if (line >= keepFrom_ && line <= keepTo_)
                take(p, size_t(end - p));
            offset += quint64(end - p);
            pending_ = pending_ || end > p;
            if (!lf)
                return;
            ++offset;
            endLine();
            p = lf + 1;
        }
    }

    // The text ends: its last line, when it has bytes after the last line feed.
    void finish()
    {
        if (pending_)
            endLine();
    }

private:
    void take(const char *p, size_t n)
    {
        // A few bytes past the bound tell whether the line is cut, and where.
        const size_t room = LineIndex::LineBytes + 4;
        const size_t have = size_t(current_.size());
        if (have + n > room) {
            cut_ = true;
            n = room > have ? room - have : 0;
        }
        current_.append(p, qsizetype(n));
    }

    void endLine()
    {
        if (line >= keepFrom_ && line <= keepTo_)
            kept.push_back(decoded());
        current_.clear();
        cut_ = false;
        pending_ = false;
        ++line;
        lineStart = offset;
        if ((line - 1) % G == 0 && groupBegins)
            groupBegins(offset);
    }

    // The line as the run has it: decoded, carriage returns deleted; then
    // cut to LineBytes at a character's start.
    LineIndex::Line decoded()
    {
        LineIndex::Line out;
        out.cut = cut_;
        if (cut_) {
            if (raw)
                current_.chop(qsizetype(TextDecoders::unfinishedUtf8Tail(
                    reinterpret_cast<const unsigned char *>(current_.constData()), size_t(current_.size()))));
            else
                dropCutCharacter(current_);
        }
        QByteArray text;
        if (raw) {
            GrowBuffer b;
            TextDecoders::appendUtf8Or1252(reinterpret_cast<const unsigned char *>(current_.constData()),
                                           size_t(current_.size()), b);
            text = QByteArray(b.data(), qsizetype(b.size()));
        } else {
            text = current_;
        }
        text.removeIf([](char c) { return c == '\r'; });
        if (text.size() > qsizetype(LineIndex::LineBytes)) {
            qsizetype at = qsizetype(LineIndex::LineBytes);
            while (at > 0 && (uchar(text[at]) & 0xC0) == 0x80) // not inside a character
                --at;
            text.truncate(at);
            out.cut = true;
        }
        out.bytes = std::move(text);
        return out;
    }

    quint64 keepFrom_, keepTo_;
    QByteArray current_;
    bool cut_ = false;
    bool pending_ = false; // bytes of a line not yet ended
};

// Feeds what a reading delivers to a cutter; ends the reading once the
// cutter is past what it keeps, or when asked to stop.
class CutterSink : public ChunkSink {
public:
    CutterSink(Cutter &cutter, const std::atomic<bool> *stop, bool endEarly)
        : cutter_(cutter), stop_(stop), endEarly_(endEarly)
    {
    }
    bool takesRawUtf8() override
    {
        cutter_.raw = true;
        return true;
    }
    void chunk(const char *p, size_t n) override
    {
        if (stop_ && stop_->load())
            throw Enough{};
        cutter_.feed(p, n);
        if (endEarly_ && cutter_.past())
            throw Enough{};
    }

private:
    Cutter &cutter_;
    const std::atomic<bool> *stop_;
    bool endEarly_;
};

// Ends a reading at its first chunk: the file opens and gives text.
class Probe : public ChunkSink {
public:
    void chunk(const char *, size_t) override { throw Enough{}; }
};

} // namespace

LineIndex::LineIndex(QString path, QStringList members) : path_(std::move(path)), members_(std::move(members)) {}

LineIndex::~LineIndex()
{
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
}

SourceReader::Status LineIndex::readText(const QString &path, const QStringList &members, SourceReader &reader,
                                         ChunkSink &sink)
{
    return members.isEmpty() ? reader.read(path, sink) : reader.readMember(path, members, sink);
}

LineIndex::Opened LineIndex::open(quint64 first)
{
    SourceReader reader;
    Probe probe;
    SourceReader::Status status = SourceReader::Status::Read;
    try {
        status = readText(path_, members_, reader, probe);
    } catch (const Enough &) {
    }
    if (status == SourceReader::Status::Missing)
        return Opened::Missing;
    stamp_ = reader.stamp();
    encoding_ = reader.encoding();
    compressed_ = reader.compressed() || !members_.isEmpty(); // a member is not re-read in the middle
    if (status == SourceReader::Status::Empty) {
        emptyFile_ = true;
        total_ = 1;
        known_.store(1);
        done_.store(true);
        return Opened::Ready;
    }
    starts_.push_back(0);
    thread_ = std::thread([this, first] { scan(first); });
    return Opened::Ready;
}

void LineIndex::scan(quint64 first)
{
    // The groups around the first line asked for are kept as the scan
    // passes them, so that they show without a second reading.
    const quint64 g = (qMax<quint64>(first, 1) - 1) / G;
    const quint64 from = g > 2 ? g - 2 : 0;
    Cutter cutter(1, from * G + 1, (g + 3) * G);
    quint64 keptGroup = from;
    const auto takeKept = [&](bool all) {
        while (cutter.kept.size() >= G || (all && !cutter.kept.empty())) {
            const size_t n = qMin<size_t>(G, cutter.kept.size());
            std::vector<Line> lines(std::make_move_iterator(cutter.kept.begin()),
                                    std::make_move_iterator(cutter.kept.begin() + qsizetype(n)));
            cutter.kept.erase(cutter.kept.begin(), cutter.kept.begin() + qsizetype(n));
            cacheGroup(keptGroup++, std::move(lines));
        }
    };
    cutter.groupBegins = [&](quint64 offset) {
        const std::lock_guard hold(lock_);
        takeKept(false);
        starts_.push_back(offset);
        known_.store((starts_.size() - 1) * G);
    };
    CutterSink sink(cutter, &stop_, false);
    SourceReader reader;
    QString failure;
    bool whole = false;
    try {
        switch (readText(path_, members_, reader, sink)) {
        case SourceReader::Status::Missing:
            failure = QStringLiteral("Cannot read %1: it is no longer there")
                          .arg(members_.isEmpty() ? path_ : path_ + QLatin1Char('!') + members_.join(QLatin1Char('!')));
            break;
        case SourceReader::Status::Empty:
            break;
        case SourceReader::Status::Read:
            cutter.finish();
            whole = true;
            break;
        }
    } catch (const Enough &) {
        return; // stopped: no one asks any more
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    const std::lock_guard hold(lock_);
    takeKept(true);
    failure_ = failure;
    end_ = whole ? cutter.offset : cutter.lineStart;
    total_ = cutter.line - 1;
    known_.store(total_);
    done_.store(true);
}

QString LineIndex::scanFailure() const
{
    const std::lock_guard hold(lock_);
    return failure_;
}

void LineIndex::cacheGroup(quint64 g, std::vector<Line> lines)
{
    // lock_ is held.
    if (const auto old = cache_.find(g); old != cache_.end()) {
        cached_ -= old->second.bytes;
        lru_.erase(old->second.used);
        cache_.erase(old);
    }
    Group group;
    for (const Line &l : lines)
        group.bytes += size_t(l.bytes.size()) + sizeof(Line);
    group.lines = std::move(lines);
    lru_.push_front(g);
    group.used = lru_.begin();
    cached_ += group.bytes;
    cache_.emplace(g, std::move(group));
    while (cached_ > CacheBytes && lru_.size() > 1) {
        const auto victim = cache_.find(lru_.back());
        cached_ -= victim->second.bytes;
        cache_.erase(victim);
        lru_.pop_back();
    }
}

void LineIndex::fetch(quint64 g)
{
    if (!compressed_ && (encoding_ == SourceEncoding::Utf8 || encoding_ == SourceEncoding::Utf8Bom))
        fetchPlain(g);
    else
        fetchDecoding(g);
}

// A plain UTF-8 file's text is its bytes after the mark: the group is read
// from its checkpoint to the next.
void LineIndex::fetchPlain(quint64 g)
{
    quint64 from = 0, to = 0;
    bool last = false;
    {
        const std::lock_guard hold(lock_);
        if (g >= starts_.size())
            return;
        from = starts_[g];
        last = g + 1 >= starts_.size();
        if (last && !done_.load())
            return;
        to = last ? end_ : starts_[g + 1];
    }
    const quint64 mark = encoding_ == SourceEncoding::Utf8Bom ? 3 : 0;
    Cutter cutter(g * G + 1, g * G + 1, (g + 1) * G);
    cutter.raw = true;
    const int fd = ::open(LocalFileName::encode(path_).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        std::vector<char> buffer(size_t(1) << 20);
        quint64 at = from;
        while (at < to) {
            const ssize_t r = ::pread(fd, buffer.data(), size_t(qMin<quint64>(buffer.size(), to - at)),
                                      off_t(at + mark));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break; // the file became shorter: the lines left are empty
            cutter.feed(buffer.data(), size_t(r));
            at += quint64(r);
        }
        ::close(fd);
        if (last && at == to)
            cutter.finish();
    }
    const std::lock_guard hold(lock_);
    cacheGroup(g, std::move(cutter.kept));
}

// Any other file is decoded again from its start, which is how a compressed
// text can be entered; the groups around are kept too.
void LineIndex::fetchDecoding(quint64 g)
{
    const quint64 from = g > GroupsAround ? g - GroupsAround : 0;
    const quint64 to = g + GroupsAround;
    Cutter cutter(1, from * G + 1, (to + 1) * G);
    CutterSink sink(cutter, nullptr, true);
    SourceReader reader;
    bool whole = false;
    try {
        whole = readText(path_, members_, reader, sink) == SourceReader::Status::Read;
    } catch (const Enough &) {
    } catch (const std::exception &) {
        // Read what could be read; the lines not reached are empty.
    }
    if (whole)
        cutter.finish();
    std::vector<Line> &lines = cutter.kept;
    const std::lock_guard hold(lock_);
    std::vector<Line> asked;
    for (quint64 k = from; k <= to; ++k) {
        const size_t at = size_t((k - from) * G);
        if (at >= lines.size())
            break;
        const size_t n = qMin<size_t>(G, lines.size() - at);
        if (n < G && !whole)
            break; // a group cut short by a failure is not cached
        std::vector<Line> group(std::make_move_iterator(lines.begin() + qsizetype(at)),
                                std::make_move_iterator(lines.begin() + qsizetype(at + n)));
        if (k == g)
            asked = std::move(group);
        else
            cacheGroup(k, std::move(group));
    }
    cacheGroup(g, std::move(asked)); // last, so that it is the one kept longest
}

LineIndex::Line LineIndex::line(quint64 n)
{
    if (n < 1 || n > known_.load())
        return {};
    if (emptyFile_)
        return {QByteArray(SourceReader::EmptyFileText), false};
    const quint64 g = (n - 1) / G;
    const size_t i = size_t((n - 1) % G);
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            const std::lock_guard hold(lock_);
            if (const auto hit = cache_.find(g); hit != cache_.end()) {
                lru_.splice(lru_.begin(), lru_, hit->second.used);
                return i < hit->second.lines.size() ? hit->second.lines[i] : Line{};
            }
        }
        if (attempt == 0)
            fetch(g);
    }
    return {};
}

QString LineIndex::text(quint64 n)
{
    const Line l = line(n);
    QString s = Wtf8::decode(l.bytes.constData(), l.bytes.size());
    if (l.cut)
        s += QChar(0x2026);
    return s;
}
