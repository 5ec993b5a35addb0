/*
 * Shows one file's lines around a found result in a window of its own. ContextWindow owns a
 * LineIndex opened at the found line, and a ContextModel that reads rows from it. A timer calls
 * poll every PollMs. Each poll grows the model to the lines scanned so far and selects and centres
 * the found row once it exists. When the scan ends, poll stops the timer and fills the notice.
 * MatchDelegate paints the text column, marking the span that the model gives for the found row
 * only.
 */
#include "shell/ContextWindow.h"

#include "shell/DialogPort.h"
#include "shell/ListModel.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

namespace {

// How often the window looks at the scan, in milliseconds.
constexpr int PollMs = 50;

// Paints a text cell with its match (ContextModel::MatchRole) on a marked
// background; any other cell as usual.
class MatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the background and selection with the text removed. The text is then laid
    // out by hand on one line with the span marked: QPoint(4, 3) colours code units 4 to 6.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant match = index.data(ContextModel::MatchRole);
        if (!match.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QString text = o.text;
        o.text.clear();
        const QWidget *widget = o.widget;
        QStyle *style = widget ? widget->style() : nullptr;
        // Without a widget's style, nothing at all is painted for this cell.
        if (!style)
            return;
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget); // background and selection
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &o, widget);
        QTextLayout layout(text, o.font);
        QTextLayout::FormatRange marked;
        marked.start = match.toPoint().x();
        marked.length = match.toPoint().y();
        marked.format.setBackground(QColor(255, 230, 0));
        marked.format.setForeground(Qt::black);
        layout.setFormats({marked});
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // A very wide line keeps the text from wrapping. The clip to the text area cuts whatever
        // runs past the cell, since nothing here elides it.
        line.setLineWidth(1e7);
        layout.endLayout();
        const bool selected = o.state & QStyle::State_Selected;
        painter->save();
        painter->setClipRect(area);
        painter->setPen(selected ? o.palette.highlightedText().color() : o.palette.text().color());
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        // The line is centred vertically in the text area and indented by the focus frame margin
        // plus one pixel.
        layout.draw(painter, QPointF(area.left() + margin, area.top() + (area.height() - line.height()) / 2));
        painter->restore();
    }
};

} // namespace

// When any condition fails, matcher_ stays null and no row carries MatchRole.
ContextModel::ContextModel(LineIndex &lines, quint64 found, const MatchOptions &options, QObject *parent)
    : QAbstractTableModel(parent), lines_(lines), found_(found)
{
    // Only a run that keeps lines containing its text has a match to show.
    if (options.keep == Matcher::Keep::Containing && !options.text.isEmpty()
        && Matcher::refusal(options).isEmpty())
        matcher_ = Matcher::make(options);
}

bool ContextModel::grow()
{
    // The row count is an int, so lines past INT_MAX are never shown. The cap also keeps
    // beginInsertRows within range.
    const int now = int(qMin<quint64>(lines_.lineCount(), INT_MAX));
    if (now > shown_) {
        beginInsertRows(QModelIndex(), shown_, now - 1);
        shown_ = now;
        endInsertRows();
    }
    // The scan counts as over only once it is done and every capped line is told. A file longer
    // than INT_MAX lines still ends, at INT_MAX rows.
    return lines_.scanDone() && quint64(shown_) == qMin<quint64>(lines_.lineCount(), INT_MAX);
}

int ContextModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : shown_; }

int ContextModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant ContextModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= shown_)
        return {};
    // Row r shows line r + 1, because line numbers start at 1.
    const quint64 number = quint64(index.row()) + 1;
    if (index.column() == 0) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QString::number(number);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        if (role == Qt::ForegroundRole)
            return QColor(Qt::darkGray);
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return lines_.text(number);
    // Only the found row asks for a span: found_ 120 is row 119.
    if (role == MatchRole && number == found_ && matcher_) {
        const LineIndex::Line line = lines_.line(number);
        return ListModel::matchSpanIn(*matcher_, line.bytes, line.bytes.size());
    }
    return {};
}

QVariant ContextModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Line") : QStringLiteral("Text");
}

ContextWindow *ContextWindow::open(const QString &path, const QStringList &members, quint64 line,
                                   const FileStamp &atRun, const MatchOptions &options, QWidget *parent)
{
    auto lines = std::make_unique<LineIndex>(path, members);
    if (lines->open(line) == LineIndex::Opened::Missing)
        return nullptr;
    // Only a known stamp that differs marks the file as changed. With an unknown stamp, no notice
    // is ever shown.
    const bool changed = atRun.known() && !(lines->stamp() == atRun);
    // An archive member is titled by the last name in members rather than by the archive's path.
    return new ContextWindow(std::move(lines), members.isEmpty() ? path : members.last(), line, changed, options,
                             parent);
}

ContextWindow::ContextWindow(std::unique_ptr<LineIndex> lines, const QString &path, quint64 line, bool changed,
                             const MatchOptions &options, QWidget *parent)
    : QWidget(parent, Qt::Window), lines_(std::move(lines)), line_(line), changed_(changed)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ContextWindow"));
    const QString title = QFileInfo(path).fileName() + QLatin1Char(':') + QString::number(line);
    setWindowTitle(title + QStringLiteral(" - ") + applicationTitle());
    resize(900, 520);

    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("Notice"));
    notice_->setWordWrap(true);
    notice_->setText(QString::fromLatin1(ChangedNotice));
    notice_->setVisible(changed_);

    model_ = new ContextModel(*lines_, line, options, this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("Lines"));
    view_->setAccessibleName(title);
    view_->setModel(model_);
    view_->setItemDelegateForColumn(1, new MatchDelegate(view_));
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    view_->setCornerButtonEnabled(false);
    view_->setTabKeyNavigation(false);
    view_->verticalHeader()->hide();
    // One fixed row height: millions of rows scroll freely, only those in
    // view are read.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setMinimumSectionSize(1);
    // The fixed height is the font's height plus two pixels. With a fixed height, the view needs
    // no row's text to place the scroll bar.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 2);
    view_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setTextElideMode(Qt::ElideRight);
    // The number column starts wide enough for eight digits, and poll widens it when the scan
    // ends.
    view_->setColumnWidth(0, view_->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(notice_);
    layout->addWidget(view_);

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &ContextWindow::poll);
    timer_->start(PollMs);
    // An immediate poll shows the lines already scanned, and possibly the found row, before the
    // first tick.
    poll();
}

ContextWindow::~ContextWindow() = default;

void ContextWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape reaches here from the list of lines, which has no use for it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ContextWindow::poll()
{
    const bool over = model_->grow();
    // The found row is selected once as many rows are told as its number: line_ 120 waits for 120
    // rows. The scroll then puts that row in the middle of the view.
    if (!foundShown_ && quint64(model_->rowCount()) >= line_) {
        const QModelIndex row = model_->index(int(qMin<quint64>(line_, INT_MAX) - 1), 1);
        view_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect
                                                          | QItemSelectionModel::Rows);
        view_->scrollTo(row, QAbstractItemView::PositionAtCenter);
        foundShown_ = true;
    }
    // Until the scan is over, each poll only grows and selects.
    if (!over)
        return;
    timer_->stop();
    QStringList said;
    if (changed_)
        said << QString::fromLatin1(ChangedNotice);
    // A scan failure takes the place of the missing-line message. The changed notice always comes
    // first.
    if (const QString failure = lines_->scanFailure(); !failure.isEmpty())
        said << failure;
    else if (!foundShown_)
        said << QStringLiteral("The file no longer has a line %1.").arg(line_);
    notice_->setText(said.join(QLatin1Char('\n')));
    notice_->setVisible(!said.isEmpty());
    // The numbers' column as wide as the last number.
    const QString widest = QString::number(lines_->lineCount()) + QStringLiteral("00");
    view_->setColumnWidth(0, qMax(view_->columnWidth(0), view_->fontMetrics().horizontalAdvance(widest) + 12));
}
