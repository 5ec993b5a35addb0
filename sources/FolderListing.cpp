#include "sources/FolderListing.h"

#include "core/text/LocalFileName.h"
#include "sources/DisplayOrder.h"
#include "sources/FileNamePattern.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool FolderError::missing() const { return error_ == ENOENT || error_ == ENOTDIR; }

namespace {

[[noreturn]] void fail(const QString &path, int error)
{
    // The system's "File name too long" would blame a name that is fine:
    // it is the whole path, a tree deeper than the system can name.
    throw FolderError(path,
                      error == ENAMETOOLONG ? QStringLiteral("the path is too long")
                                            : QString::fromLocal8Bit(std::strerror(error)),
                      error);
}

// Closes the folder on every way out.
struct OpenFolder {
    int fd = -1;
    ~OpenFolder()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

FolderId idOf(const struct stat &st) { return FolderId{st.st_dev, st.st_ino, true}; }

enum class Kind { File, Folder, Other };

// What an entry is, from the type its listing gives; a link, or an entry of
// a file system that gives no type, is looked up, links followed. A folder
// is always looked up, for the real folder it leads to.
Kind kindOf(int folderFd, const char *name, unsigned char type, FolderId &id)
{
    switch (type) {
    case DT_REG:
        return Kind::File;
    case DT_DIR:
    case DT_LNK:
    case DT_UNKNOWN: {
        if (type == DT_DIR && name[0] == '.')
            return Kind::Folder; // hidden: not walked, so not looked up
        struct stat st;
        if (::fstatat(folderFd, name, &st, 0) != 0) // a folder that cannot be looked up stays one
            return type == DT_DIR ? Kind::Folder : Kind::Other;
        id = idOf(st);
        return S_ISREG(st.st_mode) ? Kind::File : S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
    }
    default: // pipes, sockets, devices
        return Kind::Other;
    }
}

// The text of a name from the listing: plain ASCII as it is, anything else
// by the rules for names that may not be UTF-8.
QString nameText(const char *name)
{
    unsigned char any = 0;
    size_t n = 0;
    for (; name[n]; ++n)
        any |= static_cast<unsigned char>(name[n]);
    if (any < 0x80)
        return QString::fromLatin1(name, qsizetype(n));
    return LocalFileName::decode(QByteArrayView(name, qsizetype(n)));
}

// Puts `list` in the order of `positions` (DisplayOrderOf).
template <class T>
QList<T> reordered(const QList<T> &list, const std::vector<qsizetype> &positions)
{
    QList<T> out;
    out.reserve(list.size());
    for (qsizetype i : positions)
        out.append(list.at(i));
    return out;
}

constexpr int EntriesPerTick = 256;
// Bytes of entries taken from the system at a time; on the stack, so that
// a listing started inside another one's tick has its own.
constexpr size_t ListingBlock = 32 * 1024;

} // namespace

FolderId IdentifyFolder(const QString &path)
{
    struct stat st;
    if (::stat(LocalFileName::encode(path).constData(), &st) != 0)
        return {};
    return idOf(st);
}

FolderEntries ListFolder(const QString &path, const std::function<void()> &tick)
{
    OpenFolder folder;
    folder.fd = ::open(LocalFileName::encode(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (folder.fd < 0)
        fail(path, errno);

    FolderEntries out;
    alignas(struct dirent64) char block[ListingBlock];
    int sinceTick = 0;
    for (;;) {
        const ssize_t got = ::getdents64(folder.fd, block, sizeof block);
        if (got < 0)
            fail(path, errno);
        if (got == 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *e = reinterpret_cast<const struct dirent64 *>(block + at);
            at += e->d_reclen;
            const char *name = e->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            FolderId id;
            switch (kindOf(folder.fd, name, e->d_type, id)) {
            case Kind::File:
                out.files.append(nameText(name));
                break;
            case Kind::Folder:
                if (name[0] != '.') { // hidden folders are not walked
                    out.folders.append(nameText(name));
                    out.folderIds.append(id);
                }
                break;
            case Kind::Other:
                break;
            }
            if (tick && ++sinceTick == EntriesPerTick) {
                sinceTick = 0;
                tick();
            }
        }
    }
    SortForDisplay(out.files);
    if (out.folders.size() > 1) {
        const std::vector<qsizetype> positions = DisplayOrderOf(out.folders);
        out.folders = reordered(out.folders, positions);
        out.folderIds = reordered(out.folderIds, positions);
    }
    return out;
}

QStringList ListFiles(const QString &folder, const QString &pattern)
{
    FolderEntries entries;
    try {
        entries = ListFolder(folder);
    } catch (const FolderError &e) {
        if (e.missing())
            return {};
        throw;
    }
    QStringList names;
    for (const QString &name : std::as_const(entries.files))
        if (MatchesFileNamePattern(name, pattern))
            names.append(name);
    return names;
}
