#include "shell/ListModel.h"

#include "core/text/Wtf8.h"

#include <climits>

ListModel::ListModel(QObject *parent)
    : QAbstractListModel(parent), store_(std::make_shared<ListStore>())
{
}

void ListModel::detach()
{
    if (store_.use_count() == 1)
        return;
    auto own = std::make_shared<ListStore>();
    own->copyFrom(*store_);
    store_ = std::move(own);
}

void ListModel::append(const QString &text)
{
    sync();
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
    const qsizetype n = batch.count() - from;
    if (n <= 0)
        return;
    detach();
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
    endResetModel();
}

void ListModel::restore(std::shared_ptr<const ListStore> entries)
{
    beginResetModel();
    // Every change goes through detach(), which copies a store it shares.
    store_ = std::const_pointer_cast<ListStore>(std::move(entries));
    shown_ = store_->count();
    endResetModel();
}

void ListModel::setHeading(const QString &heading)
{
    heading_ = heading;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void ListModel::sync()
{
    const qsizetype now = store_->count();
    if (now == shown_)
        return;
    if (now < shown_) {
        reset();
        return;
    }
    beginInsertRows(QModelIndex(), int(qMin<qsizetype>(shown_, INT_MAX - 1)),
                    int(qMin<qsizetype>(now - 1, INT_MAX - 1)));
    shown_ = now;
    endInsertRows();
}

void ListModel::syncGrowing()
{
    const qsizetype now = store_->count();
    if (now > shown_ && shown_ >= QuietFrom && now < 2 * shown_)
        return;
    sync();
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

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != 0 || index.row() >= store_->count())
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const QByteArrayView b = store_->bytes(index.row());
    if (b.size() <= DisplayBytes)
        return Wtf8::decode(b.data(), b.size());
    qsizetype cut = DisplayBytes;
    while (cut > 0 && (uchar(b[cut]) & 0xC0) == 0x80) // not inside a character
        --cut;
    return Wtf8::decode(b.data(), cut) + QChar(0x2026);
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return heading_;
    return {};
}
