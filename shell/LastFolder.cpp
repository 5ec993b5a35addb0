/*
 * Stores the last folder under one settings key, writing only a non-empty folder that differs from
 * the one already stored.
 */
#include "shell/LastFolder.h"

#include "shell/SettingsStore.h"

#include <QFileInfo>

namespace {
const QString Key = QStringLiteral("LastFolder");
} // namespace

QString LastFolder::get() { return ReadSetting(Key, QString()); }

void LastFolder::rememberFileIn(const QString &file)
{
    if (!file.isEmpty())
        rememberFolder(QFileInfo(file).absolutePath());
}

void LastFolder::rememberFolder(const QString &folder)
{
    if (!folder.isEmpty() && folder != get())
        WriteSetting(Key, folder);
}
