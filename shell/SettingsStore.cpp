#include "shell/SettingsStore.h"

#include <QSettings>

// The organisation and application are named here rather than taken from
// the running application, so that the store is the same whoever calls it.
#define NORVALE_SETTINGS                                                                          \
    QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestrum"), QStringLiteral("Norvale")

QString ReadSetting(const QString &key, const QString &defaultText)
{
    const QSettings s(NORVALE_SETTINGS);
    return s.value(key, defaultText).toString();
}

void WriteSetting(const QString &key, const QString &text)
{
    QSettings s(NORVALE_SETTINGS);
    s.setValue(key, text);
    s.sync();
}

QStringList ReadSettingList(const QString &key)
{
    const QSettings s(NORVALE_SETTINGS);
    return s.value(key).toStringList();
}

void WriteSettingList(const QString &key, const QStringList &texts)
{
    QSettings s(NORVALE_SETTINGS);
    s.setValue(key, texts);
    s.sync();
}
