#pragma once
#include <QColor>
#include <QFont>
#include <QRect>

class QWidget;

// Lengths, fonts and colours shared by both windows.

// Twips (1/1440 inch) to device-independent pixels: 15 twips a pixel at
// 96 dpi; Qt's high-DPI scaling does the rest.
constexpr int TwipsPerPixel = 15;
constexpr int px(int twips) { return twips / TwipsPerPixel; }
// A rectangle given in twips.
QRect twipsRect(int left, int top, int width, int height);

// Arial at `points`, bold.
QFont arialBold(double points);

// Fills the widget's own background with `colour`: the window's, or the
// button's for option buttons and check boxes.
void setBackground(QWidget &widget, const QColor &colour);
