#include "shell/ListView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>

#include <memory>

namespace {

// Draws a soft yellow behind the part of an entry's text that made it pass
// (ListModel::MatchSpanRole), then the entry as usual on top, so the text
// keeps its colour. A selected row shows the selection alone.
class MatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant span = index.data(ListModel::MatchSpanRole);
        if (span.isValid() && !(option.state & QStyle::State_Selected)) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            const QWidget *w = option.widget;
            const QStyle *style = w ? w->style() : QApplication::style();
            // The text's box as the style lays it out, less the margin it
            // leaves on each side of the text.
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
            const QRect text =
                style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w).adjusted(margin, 0, -margin, 0);
            const QPoint s = span.toPoint();
            const QFontMetrics metrics(opt.font);
            const int left = text.left() + metrics.horizontalAdvance(opt.text.left(s.x()));
            const int width = metrics.horizontalAdvance(opt.text.mid(s.x(), s.y()));
            const QRect mark = QRect(left, text.top(), width, text.height()) & text;
            if (!mark.isEmpty())
                painter->fillRect(mark, QColor(255, 232, 120));
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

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
    setItemDelegate(new MatchDelegate(this));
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
