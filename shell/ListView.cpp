/*
 * Shows a ListModel as a table whose rows it lays out itself. Every row is rowHeight_ pixels high
 * and the vertical scroll bar's value is the first row in view, so rowAtY() and yOfRow() convert
 * between viewport pixels and rows without any per-row record. Hit-testing, cursor moves,
 * selection, geometry and painting all build on that mapping, while the horizontal header places
 * columns in pixels. updateGeometries() sets the scroll ranges in delayed layouts scheduled on
 * inserts, removals, resets and font changes. A delegate paints the match highlight, and drops go
 * to handlers given through setDropHandlers.
 */
#include "shell/ListView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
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
            // The span is in UTF-16 units of the display text, so its left edge is the width of
            // the text before it: span (2, 3) on "é abc" starts after the width of "é " and is as
            // wide as "abc".
            const int left = text.left() + metrics.horizontalAdvance(opt.text.left(s.x()));
            const int width = metrics.horizontalAdvance(opt.text.mid(s.x(), s.y()));
            // Clipping to the text box keeps a span that runs past the column's edge from painting
            // outside the cell's text.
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
    // The row header would keep a record per row and walk them all as rows
    // come; this view places rows itself (see the class comment).
    verticalHeader()->setModel(nullptr);
    verticalHeader()->hide();
    // Nor is there a corner between the two headers.
    for (QAbstractButton *corner : findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
        corner->hide();
    // Rows taken away change the scroll range, and the row header no longer
    // says so (rowsInserted() and reset() see to rows added and a reset).
    connect(&list, &QAbstractItemModel::rowsRemoved, this, [this] { scheduleDelayedItemsLayout(); });
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false); // Tab leaves the list, as in any other control
    // Per-item vertical scrolling keeps the scroll bar's unit a row, which scrollContentsBy()
    // turns into pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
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
    // Two pixels of room above the font's height, and never under one pixel, since every
    // pixel-to-row sum divides by rowHeight_; the delayed layout then sets the page step for the
    // new height.
    rowHeight_ = qMax(1, fontMetrics().height() + 2);
    scheduleDelayedItemsLayout();
}

void ListView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        fitRowHeight();
    QTableView::changeEvent(event);
}

int ListView::rows() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int ListView::firstRow() const
{
    // The scroll bar counts rows (single step 1, range 0 to lastTop()), so its value is the number
    // of the top row.
    return verticalScrollBar()->value();
}

int ListView::fullRows() const
{
    // Rows wholly in view, at least one so that a short viewport still pages; e.g. 100 px at 18 px
    // a row gives 5.
    return qMax(1, viewport()->height() / rowHeight_);
}

int ListView::lastTop() const
{
    // The top row that puts the last row at the bottom: 12 rows with 5 in view give 7, and a list
    // that fits gives 0.
    return qMax(0, rows() - fullRows());
}

qint64 ListView::rowAtY(int y) const
{
    // Rounds down for y above the viewport too: with 18 px rows, y = 17 gives 0 rows down, y = -1
    // gives -1 and y = -19 gives -2.
    const qint64 down = y >= 0 ? y / rowHeight_ : -((qint64(-y) + rowHeight_ - 1) / rowHeight_);
    return firstRow() + down;
}

int ListView::yOfRow(qint64 row) const
{
    const qint64 y = (row - firstRow()) * rowHeight_;
    const qint64 margin = qint64(viewport()->height()) + rowHeight_;
    // Clamped to a band a little wider than the viewport, so a row far off still lands off screen
    // without overflowing int.
    return int(qBound(-margin, y, 2 * margin));
}

QModelIndex ListView::indexAt(const QPoint &point) const
{
    const qint64 row = rowAtY(point.y());
    const int column = horizontalHeader()->logicalIndexAt(point.x());
    // A point above the viewport can still map to a row at or above 0 when the list is scrolled,
    // so it is refused by its y.
    if (point.y() < 0 || row >= rows() || column < 0)
        return QModelIndex();
    return model()->index(int(row), column, rootIndex());
}

QRect ListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || isIndexHidden(index))
        return QRect();
    const QHeaderView *header = horizontalHeader();
    return QRect(header->sectionViewportPosition(index.column()), yOfRow(index.row()),
                 header->sectionSize(index.column()), rowHeight_);
}

int ListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int ListView::verticalOffset() const
{
    // Pixels scrolled so far, held to INT_MAX for very long lists.
    return int(qMin<qint64>(qint64(firstRow()) * rowHeight_, INT_MAX));
}

bool ListView::isIndexHidden(const QModelIndex &index) const
{
    return horizontalHeader()->isSectionHidden(index.column());
}

int ListView::sizeHintForRow(int) const
{
    return rowHeight_;
}

// The widest of the rows in view: what a double click on a column's edge
// fits the column to. Measuring every row of a long list would stall.
int ListView::sizeHintForColumn(int column) const
{
    if (!model() || column < 0 || column >= model()->columnCount(rootIndex()))
        return -1;
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int widest = 0;
    // Runs from the top row through one past the last full row, so a partly shown row at the
    // bottom is measured too.
    const int last = qMin(rows() - 1, firstRow() + fullRows());
    for (int row = firstRow(); row <= last; ++row) {
        const QModelIndex index = model()->index(row, column, rootIndex());
        widest = qMax(widest, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return widest;
}

QSize ListView::viewportSizeHint() const
{
    return QSize(horizontalHeader()->length(), int(qMin<qint64>(qint64(rows()) * rowHeight_, 1 << 24)));
}

void ListView::updateGeometries()
{
    // A call that arrives while the layout is being set returns at once; the flag is cleared
    // before the base class runs.
    if (laying_)
        return;
    laying_ = true;
    QHeaderView *header = horizontalHeader();
    // The header's own height hint, held within its minimum and maximum; a hidden header takes no
    // margin.
    const int headerHeight =
        header->isHidden() ? 0 : qBound(header->minimumHeight(), header->sizeHint().height(), header->maximumHeight());
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);

    QScrollBar *down = verticalScrollBar();
    down->setSingleStep(1);
    down->setPageStep(fullRows());
    // The vertical range is in rows; the horizontal one is in pixels, the header's length less
    // what the viewport shows.
    down->setRange(0, lastTop());
    QScrollBar *across = horizontalScrollBar();
    across->setSingleStep(qMax(1, 2 * fontMetrics().averageCharWidth()));
    across->setPageStep(qMax(1, area.width()));
    across->setRange(0, qMax(0, header->length() - area.width()));
    // The header is shifted by the same pixel offset, so the headings stay over their columns.
    header->setOffset(across->value());
    laying_ = false;
    QAbstractItemView::updateGeometries();
}

void ListView::scrollContentsBy(int dx, int dy)
{
    if (dx)
        horizontalHeader()->setOffset(horizontalScrollBar()->value());
    // dy comes in rows, the scroll bar's unit, and becomes pixels; a move of a viewport or more
    // repaints everything instead of scrolling the old pixels.
    const qint64 pixels = qint64(dy) * rowHeight_;
    if (qAbs(pixels) >= viewport()->height() || qAbs(dx) >= viewport()->width())
        viewport()->update();
    else
        viewport()->scroll(dx, int(pixels));
}

void ListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return;
    // A maximum behind lastTop() means inserted rows have not been laid out yet; updating now lets
    // setValue reach the new rows.
    if (verticalScrollBar()->maximum() != lastTop())
        updateGeometries();
    const int row = index.row();
    const int page = fullRows();
    int top = firstRow();
    switch (hint) {
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - page + 1;
        break;
    case PositionAtCenter:
        top = row - page / 2;
        break;
    case EnsureVisible:
        // EnsureVisible moves only as far as needed: top 10 with 5 rows in view and row 17 give
        // top 13; the scroll bar holds any value within its range.
        if (row < top)
            top = row;
        else if (row >= top + page)
            top = row - page + 1;
        break;
    }
    verticalScrollBar()->setValue(top);

    // A column partly in view stays where it is; one out of view is brought
    // in at its left edge.
    const QHeaderView *header = horizontalHeader();
    const int left = header->sectionPosition(index.column());
    const int right = left + header->sectionSize(index.column());
    const int shown = horizontalScrollBar()->value();
    if (right <= shown || left >= shown + viewport()->width())
        horizontalScrollBar()->setValue(left);
}

QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const int count = rows();
    const QHeaderView *header = horizontalHeader();
    if (count == 0 || header->count() == 0)
        return QModelIndex();
    const QModelIndex current = currentIndex();
    // Columns go by the order they are shown in, skipping hidden ones.
    const auto shownColumn = [header](int visual, int step) {
        while (visual >= 0 && visual < header->count() && header->isSectionHidden(header->logicalIndex(visual)))
            visual += step;
        return visual >= 0 && visual < header->count() ? header->logicalIndex(visual) : -1;
    };
    const int firstColumn = shownColumn(0, 1);
    if (!current.isValid() || current.model() != model())
        return firstColumn < 0 ? QModelIndex() : model()->index(0, firstColumn, rootIndex());

    qint64 row = current.row();
    int column = current.column();
    const int visual = header->visualIndex(column);
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= fullRows();
        break;
    case MovePageDown:
        row += fullRows();
        break;
    case MoveHome:
        column = firstColumn;
        // Home and End change the column, and with Ctrl also jump to the first or last row.
        if (modifiers & Qt::ControlModifier)
            row = 0;
        break;
    case MoveEnd:
        column = shownColumn(header->count() - 1, -1);
        if (modifiers & Qt::ControlModifier)
            row = count - 1;
        break;
    case MoveLeft:
        column = shownColumn(visual - 1, -1);
        break;
    case MoveRight:
        column = shownColumn(visual + 1, 1);
        break;
    }
    if (column < 0)
        column = current.column();
    // The row is held to the list: Page Down from row 8 of 10 with 5 in view gives 13, held to 9.
    return model()->index(int(qBound<qint64>(0, row, qint64(count) - 1)), column, rootIndex());
}

void ListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags flags)
{
    const QRect r = rect.normalized();
    // Whole rows are selected, from the top-left corner's row to the bottom-right corner's row; if
    // either corner lies off the rows, nothing changes.
    const QModelIndex from = indexAt(QPoint(r.left(), r.top()));
    const QModelIndex to = indexAt(QPoint(r.right(), r.bottom()));
    if (!selectionModel() || !from.isValid() || !to.isValid())
        return;
    const int lastColumn = model()->columnCount(rootIndex()) - 1;
    selectionModel()->select(
        QItemSelection(model()->index(from.row(), 0, rootIndex()), model()->index(to.row(), lastColumn, rootIndex())),
        flags);
}

QRegion ListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.parent() != rootIndex())
            continue;
        const int top = yOfRow(range.top());
        // One band as wide as the viewport per range, from its top row to just below its bottom
        // row; yOfRow's clamping keeps a huge range within int.
        const int bottom = yOfRow(qint64(range.bottom()) + 1);
        region += QRect(shown.left(), top, shown.width(), bottom - top) & shown;
    }
    return region;
}

void ListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QTableView::rowsInserted(parent, start, end);
    // The scroll range follows at the next layout, once for any number of
    // inserts (a folder tree comes a folder at a time); scrollTo() brings it
    // up to date itself when it is asked first.
    scheduleDelayedItemsLayout();
}

void ListView::reset()
{
    QTableView::reset();
    scheduleDelayedItemsLayout();
}

void ListView::paintEvent(QPaintEvent *event)
{
    const int count = rows();
    const QHeaderView *header = horizontalHeader();
    if (count == 0 || header->count() == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QRect area = event->rect();
    // Only the rows the exposed rect touches are painted, held within the list.
    const qint64 top = qMax<qint64>(0, rowAtY(area.top()));
    const qint64 bottom = qMin<qint64>(count - 1, rowAtY(area.bottom()));
    int leftmost = header->visualIndexAt(area.left());
    int rightmost = header->visualIndexAt(area.right());
    if (leftmost < 0)
        leftmost = 0;
    // visualIndexAt gives -1 beyond the sections: the left end then starts at 0 and the right end
    // at the last section.
    if (rightmost < 0)
        rightmost = header->count() - 1;
    const QModelIndex current = currentIndex();
    // The focus frame goes on the current cell only while the view or its viewport has focus.
    const bool focused = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel *selection = selectionModel();
    for (qint64 row = top; row <= bottom; ++row) {
        for (int visual = leftmost; visual <= rightmost; ++visual) {
            const int column = header->logicalIndex(visual);
            if (header->isSectionHidden(column))
                continue;
            const QModelIndex index = model()->index(int(row), column, rootIndex());
            QStyleOptionViewItem option = base;
            option.rect = QRect(header->sectionViewportPosition(column), yOfRow(row), header->sectionSize(column),
                                rowHeight_);
            if (selection && selection->isSelected(index))
                option.state |= QStyle::State_Selected;
            if (focused && index == current)
                option.state |= QStyle::State_HasFocus;
            // The row panel is drawn first, and the delegate then draws the cell and the highlight
            // over it.
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
}

void ListView::selectRow(int row)
{
    if (!selectionModel() || row < 0 || row >= rows())
        return;
    const QModelIndex current = currentIndex();
    // Keeps the current column, else the column at the left edge, or 0 when no column lies there.
    const int column = current.isValid() ? current.column() : horizontalHeader()->logicalIndexAt(0);
    selectionModel()->setCurrentIndex(model()->index(row, qMax(0, column), rootIndex()),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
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
    // The handler may change the proposed action; setting it to IgnoreAction refuses the drag.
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
    // acceptDrops() is asked again, so turning drops off during a drag refuses the rest of it.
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
    // The copy lives on in the lambda until the handler has run; with the view as context, Qt
    // drops the queued call if the view is deleted first.
    QMetaObject::invokeMethod(
        this, [this, copy] { drop_(copy.get()); }, Qt::QueuedConnection);
}
