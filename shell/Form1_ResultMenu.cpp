// The result list's context menu: where a result came from, and what can
// be done with it.
#include "shell/Form1.h"

#include "core/base/SourceError.h"
#include "shell/ContextWindow.h"
#include "shell/DialogPort.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>

// Builds the menu for the result at 1-based position; 0 means the click hit no row and gives a
// menu holding only the undo entry. The menu deletes itself when closed.
QMenu *Form1::resultMenu(qsizetype position)
{
    auto *menu = new QMenu(resultView);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Undo is added both on its own and at the end of a row's menu. It is greyed while nothing can
    // be undone, and it calls undoResults.
    const auto addUndo = [&] {
        QAction *undo = menu->addAction(resultUndo_.actionText());
        undo->setShortcut(QKeySequence::Undo); // shown; the list's own shortcut acts
        undo->setShortcutContext(Qt::WidgetShortcut);
        undo->setEnabled(!resultUndo_.isEmpty());
        connect(undo, &QAction::triggered, this, &Form1::undoResults);
    };
    if (position == 0) {
        addUndo();
        return menu;
    }
    const QString line = resultList().text(position);
    const Origins::Origin origin = resultList().store().origin(position);
    // An origin counts as known only when it has both a source path and a line. Without them, Show
    // in Context, Open File and Show in Folder are greyed.
    const bool known = !origin.source.isEmpty() && origin.line;
    // A line of an archive's member shows "ARCHIVE!MEMBER:LINE"; the file
    // opened and shown is the archive on disk.
    QAction *where =
        menu->addAction(known ? origin.shown() : QStringLiteral("Where this line came from is not known"));
    where->setEnabled(false);
    menu->addSeparator();
    QAction *context = menu->addAction(QStringLiteral("Show in Context"));
    context->setShortcut(QKeySequence(Qt::Key_Return)); // shown; the list's own shortcut acts
    context->setShortcutContext(Qt::WidgetShortcut);
    context->setEnabled(known);
    connect(context, &QAction::triggered, this, [this, position] { showInContext(position); });
    // The line is captured by value, so the copy is the text as it was when the menu opened, even
    // if the list changes before the click.
    connect(menu->addAction(QStringLiteral("Copy Line")), &QAction::triggered, menu,
            [line] { QGuiApplication::clipboard()->setText(line); });
    QAction *open = menu->addAction(QStringLiteral("Open File"));
    QAction *show = menu->addAction(QStringLiteral("Show in Folder"));
    open->setEnabled(known);
    show->setEnabled(known);
    connect(open, &QAction::triggered, menu, [this, path = origin.source] { port_.openFile(path); });
    // The folder is given a trailing slash before it goes to the port: "C:/logs/app.log" gives
    // "C:/logs/".
    connect(show, &QAction::triggered, menu,
            [this, path = origin.source] { port_.openFolder(QFileInfo(path).path() + QLatin1Char('/')); });
    menu->addSeparator();
    addUndo();
    return menu;
}

void Form1::showResultMenu(const QPoint &at)
{
    // indexAt gives an invalid index below the last row. A hit row is selected and passed as
    // row()+1, so view row 0 is position 1.
    const QModelIndex row = resultView->indexAt(at);
    if (row.isValid())
        resultView->selectRow(row.row());
    resultMenu(row.isValid() ? row.row() + 1 : 0)->popup(resultView->viewport()->mapToGlobal(at));
}

ContextWindow *Form1::showInContext(qsizetype position)
{
    // Positions run from 1 to count. Out of range, or an origin without a source or line, gives
    // nullptr and no message.
    if (position < 1 || position > resultList().count())
        return nullptr;
    const Origins::Origin origin = resultList().store().origin(position);
    if (origin.source.isEmpty() || !origin.line)
        return nullptr;
    ContextWindow *window = nullptr;
    try {
        // When the list holds no match, the window is given options that keep nothing. A
        // SourceError is shown as its own text, and a null window means the file is gone.
        window = ContextWindow::open(origin.source, origin.members, origin.line->value, origin.stamp,
                                     resultList().match().value_or(MatchOptions{Matcher::Keep::Nothing, {}, false, false}),
                                     this);
    } catch (const SourceError &e) {
        showMessage(port_, QString::fromUtf8(e.what()));
        return nullptr;
    }
    if (!window) {
        showMessage(port_, QStringLiteral("Cannot show %1: the file is no longer there.").arg(origin.shownSource()));
        return nullptr;
    }
    window->show();
    return window;
}
