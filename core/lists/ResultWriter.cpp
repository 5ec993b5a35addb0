#include "core/lists/ResultWriter.h"

#include "core/base/FaultPoints.h"
#include "core/lists/ListStore.h"
#include "core/text/Wtf8.h"

#include <QElapsedTimer>
#include <cstring>
#include <fcntl.h>

ResultWriter::ResultWriter(const QString &path, size_t bufferBytes)
    : file_(path), bufferBytes_(bufferBytes ? bufferBytes : 1)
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
}

void ResultWriter::appendEntry(QByteArrayView entry)
{
    const char *p = entry.data();
    const char *end = p + entry.size();
    // A lone surrogate is kept as ED A0..BF xx (see Wtf8.h).
    while (p < end) {
        const char *lone = Wtf8::findSurrogate(p, end);
        buffer_.append(p, size_t(lone - p));
        if (lone == end)
            break;
        buffer_.push_back('?');
        p = lone + 3 <= end ? lone + 3 : end;
    }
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
