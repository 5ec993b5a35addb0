/*
 * Reads the style sheet beside the program, telling no skin file apart from one that exists but
 * cannot be opened.
 */
#include "sources/SkinFile.h"

#include "sources/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

std::optional<QString> ReadSkinFile()
{
    const QString skinPath = ProgramFolder() + QStringLiteral("/x/o.cjs");
    const QFileInfo skin(skinPath);
    if (!skin.isFile() || skin.isHidden())
        return std::nullopt;
    QFile file(skinPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
