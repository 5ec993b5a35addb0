/*
 * Stateless helpers: twips rectangles, a bold Arial font and a widget background fill.
 */
#include "shell/Looks.h"

#include <QPalette>
#include <QWidget>

QRect twipsRect(int left, int top, int width, int height)
{
    // Each length is truncated on its own, so 100 twips gives 6 pixels, not 7.
    return QRect(px(left), px(top), px(width), px(height));
}

QFont arialBold(double points)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

void setBackground(QWidget &widget, const QColor &colour)
{
    QPalette p = widget.palette();
    p.setColor(widget.backgroundRole(), colour);
    widget.setPalette(p);
    widget.setAutoFillBackground(true);
}
