#pragma once
#include <QString>

#include <optional>

// The skin: "x/o.cjs" beside the program, a Qt style sheet. None when that
// is not a plain, visible file (a folder, a special file or a hidden name
// is no skin); otherwise the sheet it holds, which is empty when the file
// cannot be read (as with any skin that cannot be loaded: no message).
std::optional<QString> ReadSkinFile();
