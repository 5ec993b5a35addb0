#pragma once
#include <QCursor>
#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

class DialogPort;
class Form1;
class QWidget;

// The maker's home page, opened on about one start in a hundred.
inline constexpr char16_t HomePageAddress[] = u"https://www.kestrum.example/norvale";

// Places the window in the middle of its screen (the whole screen, not only
// the part free of panels), frame included.
void CenterForm(QWidget &window);

// Applies the skin (ReadSkinFile) to the window (Form1::applySkin) when
// "x/o.cjs" beside the program is a regular file: the window and its frame,
// option buttons and check box take the system's button-face colour, and
// the file, a Qt style sheet, is applied to the window. Without the file
// nothing changes; a file that cannot be read leaves the colours changed
// and applies no sheet.
void LoadSkin(Form1 &form);

// Opens the home page through the port when the draw gives 7 of 1..100.
void MaybeShowHomePage(DialogPort &port);

// The draw behind MaybeShowHomePage: a fraction in [0, 1). By default a
// generator seeded from the time of day; tests set their own (an empty
// function restores the default).
void SetHomePageDraw(std::function<double()> draw);

// The product's icon from "Norvale.ico" beside the program (every image it
// holds); a null icon when the file is missing.
QIcon LoadProductIcon();

// A pointer picture from a .cur file, with the hot spot the file names; none
// when the file is not a loadable picture.
std::optional<QCursor> LoadCursorFile(const QString &path);
