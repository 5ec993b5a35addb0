#pragma once
#include "core/lists/ListStore.h"

#include <QAbstractListModel>

#include <memory>

// One list of the main window (the source list or the result list): a
// ListStore shown as one column of rows. The list operations (count, text at
// a 1-based position, append, remove at a position, remove all) go through
// here so that the view is told of every change.
//
// Bulk work may change store() directly and then call sync() (rows added at
// the end) or reset() (anything else); rowCount() reports what the view was
// last told, so the view never reads rows it has not been told of.
//
// snapshot() hands out the entries as they stand, unchanged for as long as
// the holder keeps it (a save that lets events run writes the list as it was
// when writing began). While a snapshot is held, every change works on a
// copy of its own: clear() starts a new empty store, the other changes
// (store() included) copy the entries first.
class ListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Entries longer than this many bytes are shown cut, with an ellipsis;
    // their text stays whole for pruning and saving.
    static constexpr qsizetype DisplayBytes = 4000;

    explicit ListModel(QObject *parent = nullptr);

    qsizetype count() const { return store_->count(); }
    QString text(qsizetype position) const { return store_->text(position); }
    void append(const QString &text);
    // Appends the entries of `batch` from the 0-based index `from` on, in
    // order, as one insertion.
    void appendAll(const ListStore &batch, qsizetype from = 0);
    void removeAt(qsizetype position);
    void clear();

    void setHeading(const QString &heading);
    QString heading() const { return heading_; }

    // The entries for changing in bulk; never shared with a snapshot.
    ListStore &store()
    {
        detach();
        return *store_;
    }
    const ListStore &store() const { return *store_; }
    std::shared_ptr<const ListStore> snapshot() const { return store_; }
    // Shows `entries` (a snapshot taken before) in place of the list's
    // entries, with their origins: how a change is taken back. The model
    // may share them with other holders, as with any snapshot: it changes
    // them only through a copy of its own.
    void restore(std::shared_ptr<const ListStore> entries);
    void sync();
    // sync() for a list that grows in bulk while the view is painted: once
    // the view has QuietFrom rows, it is told of new ones only when their
    // number has doubled (a list that shrank is shown at once). The view
    // keeps a little bookkeeping per row and goes over all of it when rows
    // come and it paints, so telling it every few hundredths of a second
    // would cost time in proportion to the list's length each time.
    void syncGrowing();
    static constexpr qsizetype QuietFrom = 4096;
    void reset();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // Gives the model a store of its own when a snapshot shares the current one.
    void detach();

    std::shared_ptr<ListStore> store_;
    qsizetype shown_ = 0; // rows the view has been told of
    QString heading_;
};
