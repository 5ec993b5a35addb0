#pragma once
#include <QString>

// The per-user settings store of organisation "Kestrum", application
// "Norvale" (on Linux: $XDG_CONFIG_HOME/Kestrum/Norvale.conf). Values are
// texts; a write reaches the disk before the call returns.
QString ReadSetting(const QString &key, const QString &defaultText);
void WriteSetting(const QString &key, const QString &text);
