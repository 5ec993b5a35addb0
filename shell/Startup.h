#pragma once
// What the windows do as they start: placement, the skin, the home page,
// the icon and pointer pictures. Each piece lives in the file named for it.
#include "shell/HomePage.h"
#include "shell/PictureFiles.h"
#include "shell/WindowPlacement.h"

class Form1;

// Applies the skin (ReadSkinFile) to the window (Form1::applySkin) when
// "x/o.cjs" beside the program is a regular file: the window and its frame,
// option buttons and check box take the system's button-face colour, and
// the file, a Qt style sheet, is applied to the window. Without the file
// nothing changes; a file that cannot be read leaves the colours changed
// and applies no sheet.
void LoadSkin(Form1 &form);
