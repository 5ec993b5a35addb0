/*
 * Wraps a shared ListStore as a Qt table model whose rows are the store's entries and whose
 * columns are chosen by setColumns. A change first calls sync(), so that rows added straight to
 * the store are announced. It then calls detach(), so that a snapshot holder keeps its entries,
 * and brackets the store change in Qt's begin and end calls. shown_ is the row count the view was
 * last told, and rowCount() reports it. The matcher set by setMatch is asked for a highlight only
 * as a row's data is fetched.
 */
#include "shell/ListModel.h"

#include "core/text/Wtf8.h"

#include <QPoint>

#include <climits>

ListModel::ListModel(QObject *parent)
    : QAbstractTableModel(parent), store_(std::make_shared<ListStore>())
{
}

void ListModel::detach()
{
    // A use count of one means no snapshot holds the store, so it may change in place; after
    // snapshot() the count is two, and the first change copies into a fresh store.
    if (store_.use_count() == 1)
        return;
    auto own = std::make_shared<ListStore>();
    own->copyFrom(*store_);
    store_ = std::move(own);
}

void ListModel::unsort()
{
    if (!sorted_)
        return;
    sorted_.reset();
    emit sortedChanged();
}

void ListModel::append(const QString &text)
{
    sync();
    unsort();
    const int row = int(qMin<qsizetype>(shown_, INT_MAX));
    detach();
    beginInsertRows(QModelIndex(), row, row);
    store_->append(text);
    shown_ = store_->count();
    endInsertRows();
}

void ListModel::appendAll(const ListStore &batch, qsizetype from)
{
    sync();
    // A `from` at or past the batch's end leaves n at zero or below and nothing happens; a batch
    // of 5 from index 2 inserts 3 rows, shown_ to shown_ + 2.
    const qsizetype n = batch.count() - from;
    if (n <= 0)
        return;
    unsort();
    detach();
    // Both ends are held to INT_MAX - 1, so the range stays in int and its first row never passes
    // its last.
    beginInsertRows(QModelIndex(), int(qMin<qsizetype>(shown_, INT_MAX - 1)),
                    int(qMin<qsizetype>(shown_ + n - 1, INT_MAX - 1)));
    for (qsizetype i = from; i < batch.count(); ++i) {
        const QByteArrayView b = batch.bytes(i);
        store_->appendBytes(b.data(), size_t(b.size()));
    }
    shown_ = store_->count();
    endInsertRows();
}

void ListModel::removeAt(qsizetype position)
{
    sync();
    if (position < 1 || position > store_->count()) {
        store_->removeAt(position); // throws the position error
        return;
    }
    detach();
    beginRemoveRows(QModelIndex(), int(position - 1), int(position - 1));
    store_->removeAt(position);
    // Figures exist only for the first rowCounts_.size() entries; erasing the removed one keeps
    // later figures on their entries, e.g. removing position 3 from {4, 1, 9, 2} leaves {4, 1, 2}.
    if (size_t(position - 1) < rowCounts_.size())
        rowCounts_.erase(rowCounts_.begin() + (position - 1));
    shown_ = store_->count();
    endRemoveRows();
}

void ListModel::clear()
{
    beginResetModel();
    if (store_.use_count() == 1)
        store_->clear();
    else
        store_ = std::make_shared<ListStore>(); // the snapshot keeps the old entries
    shown_ = 0;
    rowCounts_.clear();
    endResetModel();
    unsort();
}

void ListModel::restore(std::shared_ptr<const ListStore> entries, std::optional<Sorted> sorted)
{
    beginResetModel();
    // Every change goes through detach(), which copies a store it shares.
    store_ = std::const_pointer_cast<ListStore>(std::move(entries));
    shown_ = store_->count();
    rowCounts_.clear();
    endResetModel();
    sorted_ = sorted;
    emit sortedChanged();
}

void ListModel::setHeading(const QString &heading)
{
    heading_ = heading;
    const int text = columnOf(Column::Text);
    emit headerDataChanged(Qt::Horizontal, text, text);
}

QString ListModel::headingOf(Column c)
{
    switch (c) {
    case Column::File:
        return QStringLiteral("File");
    case Column::Line:
        return QStringLiteral("Line");
    case Column::Results:
        return QStringLiteral("Results");
    case Column::Text:
        break;
    }
    return {};
}

void ListModel::setColumns(QList<Column> columns)
{
    // Duplicates are dropped, keeping the first place each column appears in, and a missing Text
    // goes last.
    QList<Column> wanted;
    for (Column c : columns)
        if (!wanted.contains(c))
            wanted << c;
    if (!wanted.contains(Column::Text))
        wanted << Column::Text;
    // Columns go and come one by one, so that the view keeps its rows, its
    // current row and the widths of the columns that stay.
    for (int i = int(columns_.size()) - 1; i >= 0; --i) {
        // Walking from the right keeps the indices of the columns not yet looked at valid as later
        // ones are removed.
        if (wanted.contains(columns_[i]))
            continue;
        beginRemoveColumns(QModelIndex(), i, i);
        columns_.removeAt(i);
        endRemoveColumns();
    }
    // What stays is in the same relative order in both lists when Text
    // keeps its place among them; otherwise the columns are laid out anew.
    QList<Column> kept;
    for (Column c : wanted)
        if (columns_.contains(c))
            kept << c;
    // E.g. going from {File, Text} to {Text, File} gives kept {Text, File}, which differs from
    // columns_, so the model resets.
    if (kept != columns_) {
        beginResetModel();
        columns_ = wanted;
        endResetModel();
        return;
    }
    // Each place where wanted differs holds a new column: going from {Text} to {File, Line, Text}
    // inserts File at 0 and Line at 1, and Text then matches at 2.
    for (int i = 0; i < int(wanted.size()); ++i) {
        if (i < int(columns_.size()) && columns_[i] == wanted[i])
            continue;
        beginInsertColumns(QModelIndex(), i, i);
        columns_.insert(i, wanted[i]);
        endInsertColumns();
    }
}

void ListModel::setMatch(const MatchOptions &options)
{
    match_ = options;
    matcher_.reset();
    // Only a run that kept containing lines gets a matcher; otherwise matchSpan() gives no value
    // and no row is highlighted.
    if (options.keep == Matcher::Keep::Containing)
        matcher_ = Matcher::make(options);
    const int text = columnOf(Column::Text);
    // Only the highlight role of the Text column is reported as changed; with no rows there is no
    // valid range to report.
    if (rowCount() > 0)
        emit dataChanged(index(0, text), index(rowCount() - 1, text), {MatchSpanRole});
}

void ListModel::setRowCounts(std::vector<qsizetype> counts)
{
    rowCounts_ = std::move(counts);
    const int column = columnOf(Column::Results);
    if (column >= 0 && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void ListModel::sortBy(Column c, Qt::SortOrder order)
{
    // Any column other than File and Line, Results included, sorts by text.
    const SortKey key = c == Column::File ? SortKey::File : c == Column::Line ? SortKey::Line : SortKey::Text;
    sync();
    detach();
    beginResetModel(); // every row may move: the view forgets its rows and selection
    try {
        SortList(*store_, key, order == Qt::DescendingOrder);
    } catch (...) {
        endResetModel();
        throw;
    }
    rowCounts_.clear(); // figures by entry no longer fit their entries
    endResetModel();
    sorted_ = Sorted{c, order};
    emit sortedChanged();
}

void ListModel::sync()
{
    const qsizetype now = store_->count();
    if (now == shown_)
        return;
    // Fewer entries than announced means rows went from the store directly, and only a reset can
    // tell the view of that.
    if (now < shown_) {
        reset();
        return;
    }
    unsort();
    beginInsertRows(QModelIndex(), int(qMin<qsizetype>(shown_, INT_MAX - 1)),
                    int(qMin<qsizetype>(now - 1, INT_MAX - 1)));
    shown_ = now;
    endInsertRows();
}

void ListModel::reset()
{
    beginResetModel();
    shown_ = store_->count();
    endResetModel();
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(qMin<qsizetype>(shown_, INT_MAX));
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= columns_.size() || index.row() >= store_->count())
        return {};
    const Column column = columns_[index.column()];
    if (column == Column::Text)
        return textData(index.row(), role);
    if (role == Qt::TextAlignmentRole && column != Column::File)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (column == Column::Results) {
        if (size_t(index.row()) >= rowCounts_.size() || rowCounts_[size_t(index.row())] < 0)
            return {};
        return QString::number(rowCounts_[size_t(index.row())]);
    }
    const Origins::Origin origin = store_->originAt(index.row());
    // An entry without a source or a line number shows empty File and Line cells.
    if (origin.source.isEmpty() || !origin.line)
        return {};
    return column == Column::File ? origin.shownSource() : QString::number(origin.line->value);
}

qsizetype ListModel::shownBytes(QByteArrayView b)
{
    if (b.size() <= DisplayBytes)
        return b.size();
    qsizetype cut = DisplayBytes;
    // The byte at `cut` is the first one left out; stepping back past continuation bytes
    // (10xxxxxx) ends the shown part before a character split by the limit, e.g. a 3-byte
    // character in bytes 3999 to 4001 gives 3999.
    while (cut > 0 && (uchar(b[cut]) & 0xC0) == 0x80) // not inside a character
        --cut;
    return cut;
}

QVariant ListModel::textData(qsizetype row, int role) const
{
    if (role == MatchSpanRole)
        return matchSpan(row);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const QByteArrayView b = store_->bytes(row);
    const qsizetype shown = shownBytes(b);
    if (shown == b.size())
        return Wtf8::decode(b.data(), b.size());
    return Wtf8::decode(b.data(), shown) + QChar(0x2026);
}

QVariant ListModel::matchSpan(qsizetype row) const
{
    if (!matcher_)
        return {};
    // The whole entry is matched, so that an expression sees what the run
    // saw; the span is then cut to what is shown.
    const QByteArrayView b = store_->bytes(row);
    return matchSpanIn(*matcher_, b, shownBytes(b));
}

QVariant ListModel::matchSpanIn(const Matcher &matcher, QByteArrayView b, qsizetype shown)
{
    const std::optional<Matcher::Span> span = matcher.firstMatch(b.data(), size_t(b.size()));
    // An empty match, or one starting in the cut-off part, gives no highlight; a match running
    // past the cut is trimmed at it.
    if (!span || span->length == 0 || qsizetype(span->at) >= shown)
        return {};
    const auto at = qsizetype(span->at);
    const qsizetype end = qMin(shown, qsizetype(span->at + span->length));
    // Byte offsets become UTF-16 units by decoding the bytes before and within the span: in "é
    // abc" a match of abc at byte 3, length 3, gives QPoint(2, 3), as é takes two bytes but one
    // unit.
    const qsizetype before = Wtf8::decode(b.data(), at).size();
    return QPoint(int(before), int(Wtf8::decode(b.data() + at, end - at).size()));
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.size())
        return {};
    const Column column = columns_[section];
    return column == Column::Text ? heading_ : headingOf(column);
}
