/*
 * Wraps a libarchive reader whose read, seek and skip callbacks draw on the given input, so
 * members are pulled in archive order. next() advances to a regular-file member, and Member::read
 * takes its bytes through archive_read_data. An exception the input throws inside a callback is
 * parked in thrown_, and fail() throws it once libarchive reports failure. Otherwise fail() turns
 * libarchive's error into a SourceError naming the entry and the member chain. detect() sniffs a
 * zip, 7z or ustar header from the first bytes before any reader is made.
 */
#include "core/reading/ArchiveMembers.h"

#include "core/base/SourceError.h"
#include "core/text/LocalFileName.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstring>
#include <cerrno>
#include <new>
#include <utility>

namespace {

// What libarchive is handed at a time.
constexpr size_t BufferSize = 64 * 1024;

// Reads n bytes as a little-endian number: bytes 0x34, 0x12 give 0x1234.
unsigned field(const unsigned char *p, size_t n)
{
    unsigned v = 0;
    for (size_t i = 0; i < n; ++i)
        v |= unsigned(p[i]) << (8 * i);
    return v;
}

// A ustar header: its magic, and the checksum it holds (the sum of its
// bytes, the checksum's own eight counted as spaces) right.
bool tarHeader(const unsigned char *h, size_t have)
{
    if (have < 512 || std::memcmp(h + 257, "ustar", 5) != 0)
        return false;
    unsigned sum = 0;
    for (size_t i = 0; i < 512; ++i)
        sum += i >= 148 && i < 156 ? unsigned(' ') : unsigned(h[i]);
    unsigned stored = 0;
    size_t i = 148;
    // The stored octal value may be padded with leading spaces and must hold at least one digit.
    // It ends at the field's end, a NUL or a space.
    while (i < 156 && h[i] == ' ')
        ++i;
    const size_t first = i;
    for (; i < 156 && h[i] >= '0' && h[i] <= '7'; ++i)
        stored = stored * 8 + unsigned(h[i] - '0');
    return i > first && (i == 156 || h[i] == 0 || h[i] == ' ') && stored == sum;
}

} // namespace

ArchiveMembers::Kind ArchiveMembers::detect(const unsigned char *h, size_t have)
{
    // A local header: a version to extract of at most 9.9, a method of
    // PKWARE's table, a name.
    if (have >= 30 && std::memcmp(h, "PK\x03\x04", 4) == 0 && field(h + 4, 2) <= 99 && field(h + 8, 2) <= 99
        && field(h + 26, 2) > 0)
        return Kind::Zip;
    // An archive with no members: the end of its central folder alone.
    if (have >= 22 && std::memcmp(h, "PK\x05\x06", 4) == 0 && field(h + 4, 4) == 0 && field(h + 8, 4) == 0)
        return Kind::Zip;
    // The signature, and a major version 0.
    if (have >= 32 && std::memcmp(h, "7z\xBC\xAF\x27\x1C", 6) == 0 && h[6] == 0)
        return Kind::SevenZip;
    if (tarHeader(h, have))
        return Kind::Tar;
    return Kind::None;
}

QString ArchiveMembers::chainText(const QStringList &chain) { return chain.join(QLatin1Char('!')); }

ArchiveMembers::ArchiveMembers(Kind kind, ByteInput &input, FileInput *seekable, const QString &entry,
                               const QStringList &outer)
    : input_(input), seekable_(seekable), entry_(entry), outer_(outer), buffer_(BufferSize)
{
    // Thrown before an archive is made, so nothing needs freeing.
    if (kind == Kind::SevenZip && !seekable)
        throw SourceError(outer.isEmpty()
                              ? QStringLiteral("Cannot read %1: a compressed 7z archive is not read").arg(entry)
                              : QStringLiteral("Cannot read %1: the member %2 is a 7z archive inside another "
                                               "archive, which is not read")
                                    .arg(entry, chainText(outer)));
    a_ = archive_read_new();
    if (!a_)
        throw std::bad_alloc();
    switch (kind) {
    case Kind::Zip:
        archive_read_support_format_zip(a_);
        break;
    case Kind::SevenZip:
        archive_read_support_format_7zip(a_);
        break;
    case Kind::Tar:
        archive_read_support_format_tar(a_);
        break;
    case Kind::None:
        break;
    }
    archive_read_set_read_callback(a_, &ArchiveMembers::readCallback);
    // Without seeking, libarchive can only read forward, which is why a 7z archive without a
    // seekable input was refused above.
    if (seekable_) {
        archive_read_set_seek_callback(a_, &ArchiveMembers::seekCallback);
        archive_read_set_skip_callback(a_, &ArchiveMembers::skipCallback);
    }
    archive_read_set_callback_data(a_, this);
    // fail() always throws. The destructor does not run for a constructor that throws, so the
    // reader is freed here before rethrowing.
    if (archive_read_open1(a_) != ARCHIVE_OK) {
        try {
            fail(false);
        } catch (...) {
            archive_read_free(a_);
            throw;
        }
    }
}

ArchiveMembers::~ArchiveMembers() { archive_read_free(a_); }

// The callbacks run inside libarchive, which is C: nothing may be thrown
// through it. What the input throws is kept and thrown again once
// libarchive has returned its failure.
ssize_t ArchiveMembers::readCallback(archive *, void *self, const void **buffer)
{
    auto &me = *static_cast<ArchiveMembers *>(self);
    try {
        *buffer = me.buffer_.data();
        // A return of 0 tells libarchive the input has ended.
        return ssize_t(me.input_.read(me.buffer_.data(), me.buffer_.size()));
    } catch (...) {
        // Kept for fail() to rethrow; libarchive sees only a fatal error.
        me.thrown_ = std::current_exception();
        return ARCHIVE_FATAL;
    }
}

int64_t ArchiveMembers::seekCallback(archive *, void *self, int64_t offset, int whence)
{
    auto &me = *static_cast<ArchiveMembers *>(self);
    const qint64 size = me.seekable_->size();
    qint64 to = offset;
    if (whence == SEEK_CUR)
        to += me.seekable_->position();
    else if (whence == SEEK_END) {
        // An end-relative seek needs a known size.
        if (size == FileInput::UnknownSize)
            return ARCHIVE_FATAL;
        to += size;
    }
    // Offset -22 from the end of a 1000-byte file gives 978; a target outside 0..size is refused.
    if (to < 0 || to > size)
        return ARCHIVE_FATAL;
    me.seekable_->seek(to);
    return to;
}

int64_t ArchiveMembers::skipCallback(archive *, void *self, int64_t request)
{
    auto &me = *static_cast<ArchiveMembers *>(self);
    const qint64 at = me.seekable_->position();
    // Clamped to what is left: at 900 of 1000 bytes, a request for 500 skips 100.
    const qint64 skip = qMin<qint64>(request, me.seekable_->size() - at);
    if (skip <= 0)
        return 0;
    me.seekable_->seek(at + skip);
    return skip;
}

void ArchiveMembers::fail(bool inMember)
{
    // The input's own exception wins over libarchive's message about it, and exchange clears it so
    // it is thrown once.
    if (thrown_)
        std::rethrow_exception(std::exchange(thrown_, nullptr));
    if (archive_errno(a_) == ENOMEM)
        throw std::bad_alloc();
    const char *said = archive_error_string(a_);
    const QString detail = said ? QString::fromLocal8Bit(said) : QStringLiteral("no reason given");
    if (inMember) {
        const QString member = chainText(outer_ + QStringList{name_});
        // libarchive's message is sorted by its wording; "ncrypt" and "assphrase" match either
        // case of the first letter.
        if (detail.startsWith(QLatin1String("Unsupported")))
            throw SourceError(QStringLiteral("Cannot read %1: the member %2 is compressed in a way that cannot "
                                             "be read (%3)")
                                  .arg(entry_, member, detail));
        if (detail.contains(QLatin1String("ncrypt")) || detail.contains(QLatin1String("assphrase")))
            throw SourceError(QStringLiteral("Cannot read %1: the member %2 is encrypted").arg(entry_, member));
        throw SourceError(QStringLiteral("Cannot read %1: the member %2 is damaged or cut short (%3)")
                              .arg(entry_, member, detail));
    }
    if (outer_.isEmpty())
        throw SourceError(
            QStringLiteral("Cannot read %1: the archive is damaged or cut short (%2)").arg(entry_, detail));
    throw SourceError(QStringLiteral("Cannot read %1: the archive %2 is damaged or cut short (%3)")
                          .arg(entry_, chainText(outer_), detail));
}

bool ArchiveMembers::next()
{
    // ended_ keeps calls after the end from asking libarchive for another header.
    while (!ended_) {
        archive_entry *e = nullptr;
        const int r = archive_read_next_header(a_, &e);
        if (r == ARCHIVE_EOF) {
            ended_ = true;
            break;
        }
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) // a warning (a name not in the locale's encoding) leaves the member readable
            fail(false);
        // Folders, links, special files and hard-link entries are passed over.
        if (archive_entry_filetype(e) != AE_IFREG || archive_entry_hardlink(e))
            continue;
        const char *bytes = archive_entry_pathname(e);
        if (!bytes)
            bytes = archive_entry_pathname_utf8(e);
        name_ = LocalFileName::decode(bytes ? QByteArrayView(bytes) : QByteArrayView());
        size_ = archive_entry_size_is_set(e) ? qint64(archive_entry_size(e)) : -1;
        // An encrypted member is refused before any of its bytes are read.
        if (archive_entry_is_data_encrypted(e))
            throw SourceError(QStringLiteral("Cannot read %1: the member %2 is encrypted")
                                  .arg(entry_, chainText(outer_ + QStringList{name_})));
        return true;
    }
    return false;
}

size_t ArchiveMembers::Member::read(unsigned char *to, size_t n)
{
    const la_ssize_t r = archive_read_data(owner_.a_, to, n);
    // A negative result is a failure inside the member, reported with the member's name.
    if (r < 0)
        owner_.fail(true);
    return size_t(r);
}
