// The skin's looks on the main window.
#include "shell/Form1.h"

#include "shell/Looks.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPalette>
#include <QRadioButton>

#include <initializer_list>

void Form1::applySkin(const QString &sheet)
{
    const QColor buttonFace = QGuiApplication::palette().color(QPalette::Button);
    setBackground(*this, buttonFace);
    for (QWidget *w : std::initializer_list<QWidget *>{filterOptions, keepContaining, keepNotContaining, matchCaseBox, regexBox})
        setBackground(*w, buttonFace);
    // An empty sheet (an empty skin file, or one that cannot be read) leaves
    // the window without a sheet, as it was.
    setStyleSheet(sheet);
}
