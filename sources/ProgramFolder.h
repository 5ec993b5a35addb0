#pragma once
#include <QString>

// The folder that holds the program file, without a trailing "/". The
// optional companions (skin, hand pointer, splash pictures, samples) are
// found by appending a piece that begins with "/".
QString ProgramFolder();

// Makes ProgramFolder() answer `folder` instead (tests point it at a
// temporary folder); an empty text goes back to the program's own folder.
void SetProgramFolder(const QString &folder);
