#pragma once
#include "shell/ListModel.h"

#include <QTableView>

#include <functional>

class QMimeData;

// A list view of a ListModel's columns under a header (the window owns both
// lists); the part of an entry that made it pass its run
// (ListModel::MatchSpanRole) is drawn on a soft yellow.
//
// Rows have one height, so where a row stands is arithmetic: the view keeps
// nothing per row and rows added cost the same whether the list holds ten
// entries or ten million. It is still a table view to the rest of the
// program and to assistive technology (cells, the column header, selection
// and focus are reported as for any table), but its row header is left
// without a model, since a header keeps and walks a record per row; the
// row geometry, painting, keyboard moves and scrolling are done here. The
// vertical scroll bar counts rows, the horizontal one pixels.
class ListView : public QTableView {
    Q_OBJECT
public:
    // Shows `list`, which must outlive the view or be replaced first.
    explicit ListView(ListModel &list, QWidget *parent = nullptr);

    // The 1-based position of the selected entry; throws ListPositionError
    // when no entry is selected.
    qsizetype selectedPosition() const;
    // Makes row `row` (0-based) current and the only one selected; a row
    // out of range changes nothing.
    void selectRow(int row);
    int rowHeight() const { return rowHeight_; }

    QModelIndex indexAt(const QPoint &point) const override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    int sizeHintForRow(int row) const override;
    int sizeHintForColumn(int column) const override;
    void reset() override;

    // Drags over the list and drops onto it go to the window's handlers
    // rather than to the view. While drops are accepted (setAcceptDrops),
    // `over` decides as a drag enters the list: it leaves the proposed action, or
    // sets Qt::IgnoreAction to refuse. `drop` receives the dropped data,
    // just after the drop returns.
    // Without handlers every drag is refused.
    using DragOverHandler = std::function<void(const QMimeData *, Qt::DropAction &)>;
    using DropHandler = std::function<void(const QMimeData *)>;
    void setDropHandlers(DragOverHandler over, DropHandler drop);

protected:
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    QSize viewportSizeHint() const override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitRowHeight(); // one row as high as a line of the view's font
    bool welcomes(QDropEvent *event) const;
    int rows() const;
    int firstRow() const; // the row at the top of the viewport
    int fullRows() const; // how many rows the viewport shows whole (at least 1)
    int lastTop() const;  // the last row that can be at the top: the scroll range's end
    // The row at `y` pixels down the viewport, which may be past either end.
    qint64 rowAtY(int y) const;
    // The viewport's y of the top of `row`, clamped to well outside it.
    int yOfRow(qint64 row) const;

    int rowHeight_ = 1;
    bool laying_ = false; // updateGeometries() is running

    DragOverHandler dragOver_;
    DropHandler drop_;
    bool dragWelcome_ = false; // what the drag-over handler said as the drag entered
};
