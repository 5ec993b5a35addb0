#pragma once
#include "shell/ListModel.h"

#include <QTableView>

#include <functional>

class QMimeData;

// A list view of a ListModel's columns under a header (the window owns both
// lists); the part of an entry that made it pass its run
// (ListModel::MatchSpanRole) is drawn on a soft yellow. Rows have
// one fixed height and only the visible ones are drawn, so millions of
// entries fill and scroll freely. The view keeps no text of its own; Qt's
// table view does keep about ten bytes per row for its (hidden) row header.
class ListView : public QTableView {
    Q_OBJECT
public:
    // Shows `list`, which must outlive the view or be replaced first.
    explicit ListView(ListModel &list, QWidget *parent = nullptr);

    // The 1-based position of the selected entry; throws ListPositionError
    // when no entry is selected.
    qsizetype selectedPosition() const;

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
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitRowHeight(); // one row as high as a line of the view's font
    bool welcomes(QDropEvent *event) const;

    DragOverHandler dragOver_;
    DropHandler drop_;
    bool dragWelcome_ = false; // what the drag-over handler said as the drag entered
};
