#pragma once
#include "core/reading/decompression/ByteInput.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <exception>
#include <memory>
#include <vector>

struct archive;

// The regular-file members of an archive (zip, 7z, tar), one after the
// other in archive order, each as a ByteInput of its bytes as stored in it
// (a member may itself be compressed, or an archive). Read with libarchive,
// which sees only the archive's own format: a compressed tar comes here as
// the text its decompressor gives. Folders, links and special members are
// passed over.
//
// Failures throw SourceError naming the entry (the file on disk) and the
// member: a damaged or truncated archive, an encrypted member, a member
// compressed in a way that cannot be read. What the input throws while
// libarchive reads from it is passed on as it was thrown (SourceError,
// std::bad_alloc, Decompressor::TooLarge).
class ArchiveMembers {
public:
    enum class Kind { None, Zip, SevenZip, Tar };
    // How many first bytes detect() wants: a tar header.
    static constexpr size_t SignatureLength = 512;
    // The kind whose signature the first bytes hold, with a check of what
    // follows it (a text that begins "PK" is text); None for anything else.
    static Kind detect(const unsigned char *head, size_t have);
    // How deep archives are read inside archives: a member nested deeper
    // is a failed read.
    static constexpr int DeepestNesting = 8;

    // Reads the archive from `input`, whose bytes are those of the file on
    // disk when `seekable` is that same input: a 7z archive is read only so
    // (libarchive must seek in it), a zip archive then by its central
    // folder. `entry` names the file on disk and `outer` the members this
    // archive is inside of, in the messages of failures. The input outlives
    // this.
    ArchiveMembers(Kind kind, ByteInput &input, FileInput *seekable, const QString &entry,
                   const QStringList &outer);
    ~ArchiveMembers();
    ArchiveMembers(const ArchiveMembers &) = delete;
    ArchiveMembers &operator=(const ArchiveMembers &) = delete;

    // Goes to the next regular-file member; false at the archive's end.
    bool next();
    // The current member's path in the archive (its bytes decoded as a
    // file name is, see LocalFileName), and its size when the archive says.
    const QString &name() const { return name_; }
    qint64 size() const { return size_; } // -1 when not known
    // The current member's bytes, until next().
    ByteInput &data() { return member_; }

    // The shown form of a member's chain: "logs/inner.zip!app.log".
    static QString chainText(const QStringList &chain);

private:
    class Member : public ByteInput {
    public:
        explicit Member(ArchiveMembers &owner) : owner_(owner) {}
        size_t read(unsigned char *to, size_t n) override;
        qint64 position() const override { return owner_.input_.position(); }

    private:
        ArchiveMembers &owner_;
    };
    static ssize_t readCallback(archive *, void *self, const void **buffer);
    static int64_t seekCallback(archive *, void *self, int64_t offset, int whence);
    static int64_t skipCallback(archive *, void *self, int64_t request);
    // Throws what the input threw inside libarchive, if it did; else the
    // archive's failure, as `what` (of the archive, or of the member).
    [[noreturn]] void fail(bool inMember);

    ByteInput &input_;
    FileInput *seekable_;
    QString entry_;
    QStringList outer_;
    archive *a_ = nullptr;
    std::vector<unsigned char> buffer_; // what libarchive reads from the input into
    std::exception_ptr thrown_;         // by the input, inside libarchive
    QString name_;
    qint64 size_ = -1;
    Member member_{*this};
    bool ended_ = false;
};
