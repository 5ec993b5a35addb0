#pragma once
#include "shell/ListModel.h"

#include <QTableView>

// A list view of one column under a header, over its own ListModel. Rows have
// one fixed height and only the visible ones are drawn, and the view keeps
// no item of its own per row, so millions of entries fill and scroll freely.
class ListView : public QTableView {
    Q_OBJECT
public:
    explicit ListView(QWidget *parent = nullptr);

    ListModel &items() { return model_; }
    const ListModel &items() const { return model_; }

    // The 1-based position of the selected entry; throws ListPositionError
    // when no entry is selected.
    qsizetype selectedPosition() const;

    // Adds the one column heading (the list has no heading before).
    void addColumn(const QString &heading) { model_.setHeading(heading); }

protected:
    // With drops accepted (setAcceptDrops), files dragged from the desktop
    // are welcome; anything else, or any drag while drops are off, is not.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitRowHeight(); // one row as high as a line of the view's font

    ListModel model_;
};
