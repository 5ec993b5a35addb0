#include "shell/ListView.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMimeData>

#include <memory>

ListView::ListView(ListModel &list, QWidget *parent) : QTableView(parent)
{
    setModel(&list);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false); // Tab leaves the list, as in any other control
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fitRowHeight();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalHeader()->setStretchLastSection(false);
}

void ListView::fitRowHeight()
{
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
}

void ListView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        fitRowHeight();
    QTableView::changeEvent(event);
}

qsizetype ListView::selectedPosition() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (rows.isEmpty())
        throw ListPositionError("No entry is selected");
    return rows.first().row() + 1;
}

void ListView::setDropHandlers(DragOverHandler over, DropHandler drop)
{
    dragOver_ = std::move(over);
    drop_ = std::move(drop);
}

bool ListView::welcomes(QDropEvent *event) const
{
    if (!acceptDrops() || !dragOver_ || !drop_)
        return false;
    Qt::DropAction effect = event->proposedAction();
    dragOver_(event->mimeData(), effect);
    return effect != Qt::IgnoreAction;
}

// The drag is judged once, as it enters: asking again on every movement
// would fetch the dragged addresses from their source each time.
void ListView::dragEnterEvent(QDragEnterEvent *event)
{
    dragWelcome_ = welcomes(event);
    if (dragWelcome_)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (dragWelcome_ && acceptDrops())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ListView::dropEvent(QDropEvent *event)
{
    if (!dragWelcome_ || !acceptDrops()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drag source waits until the drop returns; a dropped folder tree
    // may take long to walk, so the handler runs once it has, on a copy of
    // the addresses it carries (nothing else of it is read).
    auto copy = std::make_shared<QMimeData>();
    copy->setUrls(event->mimeData()->urls());
    QMetaObject::invokeMethod(
        this, [this, copy] { drop_(copy.get()); }, Qt::QueuedConnection);
}
