#pragma once

class QWidget;

// Places the window in the middle of its screen (the whole screen, not only
// the part free of panels), frame included.
void CenterForm(QWidget &window);
