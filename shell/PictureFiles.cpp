#include "shell/PictureFiles.h"

#include "sources/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

QIcon LoadProductIcon()
{
    QIcon icon;
    QImageReader reader(ProgramFolder() + QStringLiteral("/Norvale.ico"));
    QImage image;
    while (reader.read(&image)) {
        icon.addPixmap(QPixmap::fromImage(image));
        if (!reader.jumpToNextImage())
            break;
    }
    return icon;
}

std::optional<QCursor> LoadCursorFile(const QString &path)
{
    if (!QFileInfo(path).isFile()) // a pipe or device would block the start
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QImage image;
    if (!image.loadFromData(bytes, "CUR") && !image.loadFromData(bytes))
        return std::nullopt;
    // A .cur file's first directory entry names the hot spot where an .ico
    // keeps its planes and bit count: bytes 10..13 of the file.
    int hotX = -1, hotY = -1;
    const auto u16 = [&](int at) { return int(uchar(bytes[at])) | (int(uchar(bytes[at + 1])) << 8); };
    if (bytes.size() >= 22 && u16(0) == 0 && u16(2) == 2) {
        hotX = qBound(0, u16(10), image.width() - 1);
        hotY = qBound(0, u16(12), image.height() - 1);
    }
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}
