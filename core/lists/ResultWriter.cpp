#include "core/lists/ResultWriter.h"

#include "core/base/FaultPoints.h"
#include "core/lists/ListStore.h"
#include "core/text/Wtf8.h"

#include <QElapsedTimer>
#include <cstring>
#include <fcntl.h>

ResultWriter::ResultWriter(const QString &path, Format format, size_t bufferBytes)
    : file_(path), bufferBytes_(bufferBytes ? bufferBytes : 1), format_(format)
{
    // Without a temporary file there is no way to keep the old file whole.
    file_.setDirectWriteFallback(false);
}

ResultWriter::~ResultWriter()
{
    if (file_.isOpen())
        file_.cancelWriting(); // the temporary file is removed, the target untouched
}

void ResultWriter::open()
{
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw ResultWriteError(file_.errorString());
    buffer_.reserve(bufferBytes_ + 256);
    if (format_ == Format::CsvWithOrigins)
        buffer_.append("\xEF\xBB\xBF" "File,Line,Text\r\n");
}

namespace {

// Appends bytes of the list's form to out with each lone surrogate as "?".
void appendText(std::string &out, const char *p, const char *end)
{
    // A lone surrogate is kept as ED A0..BF xx (see Wtf8.h).
    while (p < end) {
        const char *lone = Wtf8::findSurrogate(p, end);
        out.append(p, size_t(lone - p));
        if (lone == end)
            break;
        out.push_back('?');
        p = lone + 3 <= end ? lone + 3 : end;
    }
}

// The same as one CSV field, quoted when it must be.
void appendField(std::string &out, QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    bool quoted = false;
    for (const char *c = p; c < end && !quoted; ++c)
        quoted = *c == ',' || *c == '"' || *c == '\r' || *c == '\n';
    if (!quoted) {
        appendText(out, p, end);
        return;
    }
    out.push_back('"');
    while (p < end) {
        const auto *q = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
        const char *upTo = q ? q + 1 : end;
        appendText(out, p, upTo);
        if (q)
            out.push_back('"'); // the quote doubled
        p = upTo;
    }
    out.push_back('"');
}

} // namespace

void ResultWriter::appendEntry(QByteArrayView entry)
{
    appendText(buffer_, entry.data(), entry.data() + entry.size());
    buffer_.append("\r\n", 2);
}

void ResultWriter::appendCsvRow(const ListStore &list, qsizetype index)
{
    const Origins::Origin origin = list.originAt(index);
    if (origin.source.isEmpty() || !origin.line) {
        buffer_.append(",,", 2);
    } else {
        // Rows come in runs from one source: its field is made once a run.
        const QString shown = origin.shownSource(); // ARCHIVE!MEMBER for a member
        if (sourceField_.empty() || shown != lastSource_) {
            lastSource_ = shown;
            sourceField_.clear();
            appendField(sourceField_, Wtf8::encode(shown));
            sourceField_.push_back(',');
        }
        buffer_.append(sourceField_);
        buffer_.append(std::to_string(origin.line->value));
        buffer_.push_back(',');
    }
    appendField(buffer_, list.bytes(index));
    buffer_.append("\r\n", 2);
}

void ResultWriter::flush()
{
    if (buffer_.empty())
        return;
    if (FaultPoints::fails(FaultPoints::WriteBlock)) {
        buffer_.clear();
        throw ResultWriteError(QStringLiteral("No space left on device"));
    }
    // A write may take only part of the bytes (a disk that just filled up);
    // the next attempt then fails and names the cause.
    const char *p = buffer_.data();
    qint64 left = qint64(buffer_.size());
    const qint64 from = written_;
    while (left > 0) {
        const qint64 done = file_.write(p, left);
        if (done <= 0) {
            buffer_.clear();
            throw ResultWriteError(file_.errorString());
        }
        p += done;
        left -= done;
        written_ += done;
    }
    buffer_.clear();
    // The disk starts on these bytes now, while the next ones are made, so
    // that the sync that ends the save has little left to wait for. Only a
    // hint: where it is not supported the sync does it all.
    if (file_.handle() >= 0)
        ::sync_file_range(file_.handle(), from, written_ - from, SYNC_FILE_RANGE_WRITE);
}

qsizetype ResultWriter::writeSome(const ListStore &list, qsizetype from, qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    const qsizetype n = list.count();
    qsizetype i = from;
    while (i < n) {
        if (format_ == Format::CsvWithOrigins)
            appendCsvRow(list, i);
        else
            appendEntry(list.bytes(i));
        ++i;
        bool look = (i & 0x3FF) == 0; // reading the clock costs more than copying a short entry
        if (buffer_.size() >= bufferBytes_) {
            flush();
            look = true;
        }
        if (look && clock.elapsed() >= budgetMs)
            break;
    }
    flush();
    return i;
}

void ResultWriter::commit()
{
    flush();
    if (FaultPoints::fails(FaultPoints::CommitSave)) {
        file_.cancelWriting();
        throw ResultWriteError(QStringLiteral("No space left on device"));
    }
    if (!file_.commit())
        throw ResultWriteError(file_.errorString());
}
