#pragma once
#include <QCursor>
#include <QIcon>
#include <QString>

#include <optional>

// The product's icon from "Norvale.ico" beside the program (every image it
// holds); a null icon when the file is missing.
QIcon LoadProductIcon();

// A pointer picture from a .cur file, with the hot spot the file names; none
// when the file is not a loadable picture.
std::optional<QCursor> LoadCursorFile(const QString &path);
