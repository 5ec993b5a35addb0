#include "sources/ProgramFolder.h"

#include "core/base/FaultPoints.h"

#include <QCoreApplication>

namespace {
QString &overridden()
{
    static QString folder;
    return folder;
}

QString withoutTrailingSlash(QString folder)
{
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

void SetProgramFolder(const QString &folder)
{
    if (!folder.isEmpty())
        FaultPoints::whenReset([] { SetProgramFolder(QString()); });
    overridden() = withoutTrailingSlash(folder);
}
