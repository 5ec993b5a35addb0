#pragma once
#include "core/ListStore.h"

#include <QAbstractListModel>

// One list of the main window (the source list or the result list): a
// ListStore shown as one column of rows. The list operations (count, text at
// a 1-based position, append, remove at a position, remove all) go through
// here so that the view is told of every change.
//
// Bulk work may change store() directly and then call sync() (rows added at
// the end) or reset() (anything else); rowCount() reports what the view was
// last told, so the view never reads rows it has not been told of.
class ListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Entries longer than this many bytes are shown cut, with an ellipsis;
    // their text stays whole for pruning and saving.
    static constexpr qsizetype DisplayBytes = 4000;

    explicit ListModel(QObject *parent = nullptr);

    qsizetype count() const { return store_.count(); }
    QString text(qsizetype position) const { return store_.text(position); }
    void append(const QString &text);
    void removeAt(qsizetype position);
    void clear();

    void setHeading(const QString &heading);
    QString heading() const { return heading_; }

    ListStore &store() { return store_; }
    const ListStore &store() const { return store_; }
    void sync();
    void reset();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    ListStore store_;
    qsizetype shown_ = 0; // rows the view has been told of
    QString heading_;
};
