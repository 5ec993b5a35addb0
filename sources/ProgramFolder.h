#pragma once
#include "core/base/ScopedSetting.h"

#include <QString>

// The folder that holds the program file, without a trailing "/". The
// optional companions (skin, hand pointer, splash pictures, samples) are
// found by appending a piece that begins with "/".
QString ProgramFolder();

// Makes ProgramFolder() answer `folder` instead until the guard returned
// ends (tests point it at a temporary folder); an empty text: the program's
// own folder.
[[nodiscard]] ScopedSetting UseProgramFolder(const QString &folder);
