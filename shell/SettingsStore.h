#pragma once
#include <QString>
#include <QStringList>

// The per-user settings store of organisation "Kestrum", application
// "Norvale" (on Linux: $XDG_CONFIG_HOME/Kestrum/Norvale.conf). Values are
// texts; a write reaches the disk before the call returns.
QString ReadSetting(const QString &key, const QString &defaultText);
void WriteSetting(const QString &key, const QString &text);
// A list of texts under one key; an empty list when there is none.
QStringList ReadSettingList(const QString &key);
void WriteSettingList(const QString &key, const QStringList &texts);
