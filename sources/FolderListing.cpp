#include "sources/FolderListing.h"

#include "core/LocalFileName.h"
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

// Closes the listing on every way out.
struct OpenFolder {
    DIR *dir = nullptr;
    ~OpenFolder()
    {
        if (dir)
            ::closedir(dir);
    }
};

enum class Kind { File, Folder, Other };

Kind kindOf(int folderFd, const dirent *e)
{
    switch (e->d_type) {
    case DT_REG:
        return Kind::File;
    case DT_DIR:
        return Kind::Folder;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat st; // follows a link to what it names
        if (::fstatat(folderFd, e->d_name, &st, 0) != 0)
            return Kind::Other;
        return S_ISREG(st.st_mode) ? Kind::File : S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
    }
    default: // pipes, sockets, devices
        return Kind::Other;
    }
}

constexpr int EntriesPerTick = 256;

} // namespace

FolderEntries ListFolder(const QString &path, const std::function<void()> &tick)
{
    const QByteArray bytes = LocalFileName::encode(path);
    const int fd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        fail(path, errno);
    OpenFolder folder;
    folder.dir = ::fdopendir(fd);
    if (!folder.dir) {
        const int error = errno;
        ::close(fd);
        fail(path, error);
    }
    FolderEntries out;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        fail(path, errno);
    out.device = st.st_dev;
    out.inode = st.st_ino;

    int sinceTick = 0;
    for (;;) {
        errno = 0;
        const dirent *e = ::readdir(folder.dir);
        if (!e) {
            if (errno != 0)
                fail(path, errno);
            break;
        }
        const char *name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        switch (kindOf(fd, e)) {
        case Kind::File:
            out.files.append(LocalFileName::decode(name));
            break;
        case Kind::Folder:
            if (name[0] != '.') // hidden folders are not walked
                out.folders.append(LocalFileName::decode(name));
            break;
        case Kind::Other:
            break;
        }
        if (tick && ++sinceTick == EntriesPerTick) {
            sinceTick = 0;
            tick();
        }
    }
    SortForDisplay(out.files);
    SortForDisplay(out.folders);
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
