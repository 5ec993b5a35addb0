#include "shell/ListView.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMimeData>

ListView::ListView(QWidget *parent) : QTreeView(parent)
{
    setModel(&model_);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
}

qsizetype ListView::selectedPosition() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (rows.isEmpty())
        throw ListPositionError("No entry is selected");
    return rows.first().row() + 1;
}

namespace {
bool carriesFiles(const QDropEvent *event)
{
    return event->mimeData() && event->mimeData()->hasUrls();
}
} // namespace

void ListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptDrops() && carriesFiles(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptDrops() && carriesFiles(event))
        event->acceptProposedAction();
    else
        event->ignore();
}
