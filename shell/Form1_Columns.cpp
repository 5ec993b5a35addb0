// The lists' optional columns: the header menus that show and hide them,
// keeping the choice with the settings, and sorting the result list by a
// click on a column's header.
#include "shell/Form1.h"

#include "shell/DialogPort.h"
#include "shell/Looks.h"
#include "shell/SettingsStore.h"
#include "shell/StepTrap.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>

namespace {

using Column = ListModel::Column;

// The settings' keys, each a list of the headings of the columns shown.
const QString ResultColumnsKey = QStringLiteral("ResultColumns");
const QString SourceColumnsKey = QStringLiteral("SourceColumns");

const QString SortHandler = QStringLiteral("ListView2_ColumnClick");
// The sort handler's steps, by the numbers its error report shows.
namespace SortStep {
constexpr int ShowBusy = 100;
constexpr int SortRows = 102;
constexpr int RestorePointer = 104;
} // namespace SortStep

// Widths of the columns beside the text, in twips.
int widthOf(Column c)
{
    switch (c) {
    case Column::File:
        return 2400;
    case Column::Line:
        return 750;
    case Column::Results:
        return 1000;
    case Column::Text:
        break;
    }
    return 7000;
}

QStringList headingsOf(const QList<Column> &columns)
{
    QStringList out;
    for (Column c : columns)
        if (c != Column::Text)
            out << ListModel::headingOf(c);
    return out;
}

// The columns named in a setting, in `order`, the text last.
QList<Column> columnsNamed(const QStringList &names, std::initializer_list<Column> order)
{
    QList<Column> out;
    for (Column c : order)
        if (names.contains(ListModel::headingOf(c)))
            out << c;
    return out << Column::Text;
}

} // namespace

// The result list shows File and Line in that order, left of the text; the
// source list shows Results right of the names.
void Form1::showColumns(ListModel &list, ListView &view, const QList<Column> &columns)
{
    const QList<Column> before = list.columns();
    list.setColumns(columns);
    for (Column c : list.columns())
        if (!before.contains(c))
            view.setColumnWidth(list.columnOf(c), px(widthOf(c)));
    if (&list == &resultList_) {
        // Header clicks sort only once a column beside the text is shown.
        view.horizontalHeader()->setSortIndicatorShown(list.columns().size() > 1);
        showSortIndicator();
    }
    if (columnsKept_)
        WriteSettingList(&list == &resultList_ ? ResultColumnsKey : SourceColumnsKey, headingsOf(list.columns()));
}

void Form1::setResultColumn(Column column, bool shown)
{
    QList<Column> wanted;
    for (Column c : {Column::File, Column::Line})
        if (c == column ? shown : resultList_.columns().contains(c))
            wanted << c;
    showColumns(resultList_, *resultView, wanted << Column::Text);
}

void Form1::setSourceResultsColumn(bool shown)
{
    showColumns(sourceList_, *sourceView,
                shown ? QList<Column>{Column::Text, Column::Results} : QList<Column>{Column::Text});
}

void Form1::keepColumnsWithSettings()
{
    showColumns(resultList_, *resultView,
                columnsNamed(ReadSettingList(ResultColumnsKey), {Column::File, Column::Line}));
    QList<Column> source{Column::Text};
    if (ReadSettingList(SourceColumnsKey).contains(ListModel::headingOf(Column::Results)))
        source << Column::Results;
    showColumns(sourceList_, *sourceView, source);
    columnsKept_ = true;
}

QMenu *Form1::resultColumnsMenu()
{
    auto *menu = new QMenu(resultView);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (Column c : {Column::File, Column::Line}) {
        QAction *a = menu->addAction(ListModel::headingOf(c));
        a->setCheckable(true);
        a->setChecked(resultList_.columns().contains(c));
        connect(a, &QAction::toggled, this, [this, c](bool on) { setResultColumn(c, on); });
    }
    return menu;
}

QMenu *Form1::sourceColumnsMenu()
{
    auto *menu = new QMenu(sourceView);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *a = menu->addAction(ListModel::headingOf(Column::Results));
    a->setCheckable(true);
    a->setChecked(sourceList_.columns().contains(Column::Results));
    connect(a, &QAction::toggled, this, [this](bool on) { setSourceResultsColumn(on); });
    return menu;
}

// The arrow shows the list's last sort; none after a run refilled it.
void Form1::showSortIndicator()
{
    QHeaderView *header = resultView->horizontalHeader();
    const std::optional<ListModel::Sorted> sorted = resultList_.sorted();
    if (sorted && resultList_.columns().size() > 1)
        header->setSortIndicator(resultList_.columnOf(sorted->column), sorted->order);
    else
        header->setSortIndicator(-1, Qt::AscendingOrder);
}

void Form1::sortResults(int section, Qt::SortOrder order)
{
    if (resultList_.columns().size() < 2 || section < 0 || section >= resultList_.columns().size()) {
        showSortIndicator(); // clicks do nothing while only the text is shown
        return;
    }
    StepTrap trap(port_, SortHandler);
    trap.step(SortStep::ShowBusy, [&] { setMousePointer(PointerBusy); });
    trap.step(SortStep::SortRows, [&] { resultList_.sortBy(resultList_.columns()[section], order); });
    showSortIndicator();
    trap.step(SortStep::RestorePointer, [&] { setMousePointer(PointerDefault); });
}

void Form1::sortResultsByHeaderClick(int section)
{
    // The header has already turned its arrow: the same column again
    // reverses the order, another column sorts it ascending.
    const QHeaderView *header = resultView->horizontalHeader();
    sortResults(section, header->sortIndicatorSection() == section ? header->sortIndicatorOrder() : Qt::AscendingOrder);
}

void Form1::wireColumns()
{
    for (ListView *view : {resultView, sourceView}) {
        QHeaderView *header = view->horizontalHeader();
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(header, &QWidget::customContextMenuRequested, this, [this, view, header](const QPoint &at) {
            QMenu *menu = view == resultView ? resultColumnsMenu() : sourceColumnsMenu();
            menu->popup(header->mapToGlobal(at));
        });
    }
    connect(resultView->horizontalHeader(), &QHeaderView::sectionClicked, this, &Form1::sortResultsByHeaderClick);
    connect(&resultList_, &ListModel::sortedChanged, this, &Form1::showSortIndicator);
}
