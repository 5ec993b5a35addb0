#pragma once
#include "core/lists/ListSort.h"
#include "core/lists/ListStore.h"
#include "core/matching/Matcher.h"

#include <QAbstractTableModel>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

// One list of the main window (the source list or the result list): a
// ListStore shown as rows, by default in one column, the entries' text. The
// list operations (count, text at a 1-based position, append, remove at a
// position, remove all) go through here so that the view is told of every
// change.
//
// More columns may be shown (setColumns): where each entry came from (File,
// Line) and, for the source list, how many lines each entry gave in the last
// run (Results, see setRowCounts). Each is a real column with its heading.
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
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Entries longer than this many bytes are shown cut, with an ellipsis;
    // their text stays whole for pruning and saving.
    static constexpr qsizetype DisplayBytes = 4000;

    // What a column shows. Text is the column headed by heading().
    enum class Column { Text, File, Line, Results };

    // The role that tells, for the Text column, where in the text shown
    // (as data() gives it) the part lies that made the entry pass the run:
    // a QPoint of its first UTF-16 unit and its length in units, or no
    // value when nothing is to be highlighted. Worked out when asked, so
    // only the rows a view paints cost anything.
    static constexpr int MatchSpanRole = Qt::UserRole + 1;
    // Where `matcher` finds its first match in an entry's bytes, as
    // MatchSpanRole gives it: in the code units of its text, cut to the
    // first `shown` bytes; no value when there is none there.
    static QVariant matchSpanIn(const Matcher &matcher, QByteArrayView entry, qsizetype shown);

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

    // The columns shown, left to right; Text is always one of them (it is
    // added at the end when missing), and each appears once.
    void setColumns(QList<Column> columns);
    const QList<Column> &columns() const { return columns_; }
    // The model column that shows `c`, or -1.
    int columnOf(Column c) const { return int(columns_.indexOf(c)); }
    // The heading of a column other than Text: "File", "Line", "Results".
    static QString headingOf(Column c);

    // What the run that filled the list looked for: MatchSpanRole shows
    // where each entry holds it, as the run's matcher finds it first
    // (Matcher::firstMatch). Nothing is highlighted for a run that kept
    // lines not containing the text. Kept through narrowing, sorting and
    // clearing (which Undo may take back); the next run sets its own. The
    // options must be ones Matcher::make takes.
    void setMatch(const MatchOptions &options);
    // The options last set; none before the first run.
    const std::optional<MatchOptions> &match() const { return match_; }

    // The Results column's figures, one an entry from the first; entries
    // beyond them (added since), and a figure below 0 (a file whose turn
    // did not come), show nothing. removeAt() takes the entry's
    // figure with it; clear() and setRowCounts({}) drop them all.
    void setRowCounts(std::vector<qsizetype> counts);

    // Sorts the entries by what column `c` shows (Text, File or Line; see
    // SortList), stably, moving them and their origins in the store, and
    // tells the view. Throws std::bad_alloc with the list as it was.
    void sortBy(Column c, Qt::SortOrder order);
    // The column and direction of the last sort, until the list is cleared
    // or rows are added to it (removing rows keeps the order).
    struct Sorted {
        Column column;
        Qt::SortOrder order;
    };
    std::optional<Sorted> sorted() const { return sorted_; }

signals:
    // sorted() changed.
    void sortedChanged();

public:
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
    // `sorted`: how those entries were sorted then (sorted() when the
    // snapshot was taken), shown again with them.
    void restore(std::shared_ptr<const ListStore> entries, std::optional<Sorted> sorted);
    void sync();
    void reset();

    using QAbstractTableModel::index;
    // A row's index in the text's column.
    QModelIndex index(int row) const { return index(row, columnOf(Column::Text)); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // Gives the model a store of its own when a snapshot shares the current one.
    void detach();
    // Rows were added at the end: the list is no longer in a sorted order.
    void unsort();

    QVariant textData(qsizetype row, int role) const;
    // The bytes of an entry that data() shows.
    static qsizetype shownBytes(QByteArrayView entry);
    QVariant matchSpan(qsizetype row) const;

    std::shared_ptr<ListStore> store_;
    qsizetype shown_ = 0; // rows the view has been told of
    QString heading_;
    QList<Column> columns_{Column::Text};
    std::vector<qsizetype> rowCounts_;
    std::optional<Sorted> sorted_;
    std::optional<MatchOptions> match_;
    std::unique_ptr<Matcher> matcher_; // for the highlight; used on the window's thread only
};
