/*
 * Answers the program's folder, or a folder set in its place while a guard holds it, both without
 * a trailing slash.
 */
#include "sources/ProgramFolder.h"

#include <QCoreApplication>

namespace {
QString &overridden()
{
    static QString folder;
    return folder;
}

QString withoutTrailingSlash(QString folder)
{
    // A lone "/" stays whole.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}
} // namespace

QString ProgramFolder()
{
    if (!overridden().isEmpty())
        return overridden();
    return withoutTrailingSlash(QCoreApplication::applicationDirPath());
}

ScopedSetting UseProgramFolder(const QString &folder)
{
    return ScopedSetting::exchange(overridden(), withoutTrailingSlash(folder));
}
