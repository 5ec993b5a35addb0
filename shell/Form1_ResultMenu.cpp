// The result list's context menu: where a result came from, and what can
// be done with it.
#include "shell/Form1.h"

#include "shell/DialogPort.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>

QMenu *Form1::resultMenu(qsizetype position)
{
    auto *menu = new QMenu(resultView);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString line = resultList().text(position);
    const Origins::Origin origin = resultList().store().origin(position);
    const bool known = !origin.source.isEmpty() && origin.line;
    // A line of an archive's member shows "ARCHIVE!MEMBER:LINE"; the file
    // opened and shown is the archive on disk.
    QAction *where =
        menu->addAction(known ? origin.shown() : QStringLiteral("Where this line came from is not known"));
    where->setEnabled(false);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Copy Line")), &QAction::triggered, menu,
            [line] { QGuiApplication::clipboard()->setText(line); });
    QAction *open = menu->addAction(QStringLiteral("Open File"));
    QAction *show = menu->addAction(QStringLiteral("Show in Folder"));
    open->setEnabled(known);
    show->setEnabled(known);
    connect(open, &QAction::triggered, menu, [this, path = origin.source] { port_.openFile(path); });
    connect(show, &QAction::triggered, menu,
            [this, path = origin.source] { port_.openFolder(QFileInfo(path).path() + QLatin1Char('/')); });
    return menu;
}

void Form1::showResultMenu(const QPoint &at)
{
    const QModelIndex row = resultView->indexAt(at);
    if (!row.isValid())
        return;
    resultView->selectRow(row.row());
    resultMenu(row.row() + 1)->popup(resultView->viewport()->mapToGlobal(at));
}
