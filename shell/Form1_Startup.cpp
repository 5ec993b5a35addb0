// Start-up and shut-down of the main window.
#include "shell/Form1.h"

#include <QApplication>

void Form1::Form_Load()
{
    setWindowTitle(QStringLiteral("Norvale"));
    ListView1->addColumn(QStringLiteral("Text File(s)"));
    ListView1->setColumnWidth(0, px(7000));
    ListView2->addColumn(QStringLiteral("Result(s)"));
    ListView2->setColumnWidth(0, px(7000));
}

void Form1::Form_Unload()
{
    QApplication::quit();
}
