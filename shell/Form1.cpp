#include "shell/Form1.h"

#include "shell/Looks.h"
#include "shell/SearchHistory.h"
#include "shell/Splash.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include <initializer_list>
#include <iterator>
#include <utility>

namespace {
void giveToolTip(QWidget *w, const QString &tip)
{
    w->setToolTip(tip);
    w->setAccessibleDescription(tip);
}
} // namespace

Form1::Form1(DialogPort &port, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      port_(port)
{
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(px(8040), px(8820));
    buildControls();
    applyLooks();
    setTabPositions();
    trackPointer();
    wireHandlers();
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    auto button = [this](const char *name, const QString &caption, QRect r) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(r);
        return b;
    };
    auto list = [this](ListModel &shown, const char *name, QRect r) {
        auto *v = new ListView(shown, this);
        v->setObjectName(QLatin1String(name));
        v->setGeometry(r);
        return v;
    };

    sourceView = list(sourceList_, "ListView1", twipsRect(120, 120, 7800, 1815));
    addFilesButton = button("PushButton1", QStringLiteral("Add Text File(s)"), twipsRect(120, 2010, 3840, 405));
    addFolderButton = button("PushButton3", QStringLiteral("Add All Text File(s) In Folder"),
                         twipsRect(4080, 2010, 3840, 405));
    clearSourcesButton = button("PushButton6", QStringLiteral("Clear List"), twipsRect(120, 2520, 3840, 405));
    samplesButton = button("PushButton8", QStringLiteral("Load Sample/Example Files"),
                         twipsRect(4080, 2520, 3840, 405));

    filterOptions = new QGroupBox(QStringLiteral("Filter Options"), this);
    filterOptions->setObjectName(QStringLiteral("Frame1"));
    filterOptions->setGeometry(twipsRect(120, 3000, 7800, 2250));
    keepContaining = new QRadioButton(
        QStringLiteral("Put lines containing this character or characters in results:"), filterOptions);
    keepContaining->setObjectName(QStringLiteral("Option1"));
    keepContaining->setGeometry(twipsRect(240, 300, 5535, 255));
    containingText = new QLineEdit(filterOptions);
    containingText->setObjectName(QStringLiteral("Text1"));
    containingText->setGeometry(twipsRect(480, 600, 6690, 375));
    keepNotContaining = new QRadioButton(
        QStringLiteral("Put lines not containing this character or characters in results:"), filterOptions);
    keepNotContaining->setObjectName(QStringLiteral("Option2"));
    keepNotContaining->setGeometry(twipsRect(240, 1080, 6030, 255));
    notContainingText = new QLineEdit(filterOptions);
    notContainingText->setObjectName(QStringLiteral("Text2"));
    notContainingText->setGeometry(twipsRect(480, 1380, 6690, 375));
    containingHistory_ = new SearchHistory(containingText, QStringLiteral("ContainingTexts"));
    notContainingHistory_ = new SearchHistory(notContainingText, QStringLiteral("NotContainingTexts"));
    matchCaseBox = new QCheckBox(QStringLiteral("Match case"), filterOptions);
    matchCaseBox->setObjectName(QStringLiteral("Check6"));
    matchCaseBox->setGeometry(twipsRect(240, 1860, 1455, 255));
    regexBox = new QCheckBox(QStringLiteral("Regular expression"), filterOptions);
    regexBox->setObjectName(QStringLiteral("Check7"));
    regexBox->setGeometry(twipsRect(1815, 1860, 2400, 255));
    keepContaining->setChecked(true);

    startButton = button("PushButton2", QStringLiteral("Start Filtering"), twipsRect(120, 5370, 7800, 405));
    resultView = list(resultList_, "ListView2", twipsRect(120, 5895, 7800, 1815));
    saveButton = button("PushButton4", QStringLiteral("Save Results As New Text File"),
                         twipsRect(120, 7800, 3840, 405));
    clearResultsButton = button("PushButton5", QStringLiteral("Clear List"), twipsRect(4080, 7800, 3840, 405));
    removeContainingButton = button("PushButton19", QStringLiteral("Remove Results Containing X"),
                          twipsRect(120, 8310, 3855, 405));
    removeNotContainingButton = button("PushButton20", QStringLiteral("Remove Results Not Containing X"),
                          twipsRect(4080, 8310, 3855, 405));

    sourceView->setAccessibleName(QStringLiteral("Text File(s)"));
    resultView->setAccessibleName(QStringLiteral("Result(s)"));
    containingText->setAccessibleName(keepContaining->text());
    notContainingText->setAccessibleName(keepNotContaining->text());
    const std::initializer_list<QAbstractButton *> captioned = {
        addFilesButton, startButton, addFolderButton, saveButton, clearResultsButton, clearSourcesButton,
        samplesButton, removeContainingButton, removeNotContainingButton, keepContaining, keepNotContaining, matchCaseBox,
        regexBox};
    for (QAbstractButton *b : captioned)
        b->setAccessibleName(b->text());
    filterOptions->setAccessibleName(filterOptions->title());

    giveToolTip(sourceView, QStringLiteral("Drag and drop files here. Double-click item to remove it. "
                                         "Move bar to right and out of window to reveal full names."));
    giveToolTip(resultView, QStringLiteral("Move bar to right and out of window to reveal full names."));

    // Files dropped from the desktop join the source list; the result list
    // takes no drops.
    sourceView->setAcceptDrops(true);
    resultView->setAcceptDrops(false);
}

// Fonts and colours: white window, frame, options and check box; Arial 9
// bold for them, the text boxes and the lists; Arial 11.25 bold on white for
// the nine buttons. Text boxes and lists keep the system's colours.
void Form1::applyLooks()
{
    setBackground(*this, Qt::white);
    setFont(arialBold(9));
    for (QWidget *w :
         std::initializer_list<QWidget *>{filterOptions, keepContaining, keepNotContaining, matchCaseBox, regexBox}) {
        setBackground(*w, Qt::white);
        w->setFont(arialBold(9));
    }
    for (QWidget *w : std::initializer_list<QWidget *>{containingText, notContainingText, sourceView, resultView})
        w->setFont(arialBold(9));
    for (QPushButton *b : {addFilesButton, startButton, addFolderButton, saveButton, clearResultsButton, clearSourcesButton,
                           samplesButton, removeContainingButton, removeNotContainingButton}) {
        b->setFont(arialBold(11.25));
        QPalette p = b->palette();
        p.setColor(QPalette::Button, Qt::white);
        b->setPalette(p);
    }
}

// Keyboard order: the source list and its two upper buttons, "Start
// Filtering", the filter options, the result list and its buttons, then
// "Match case", "Regular expression", the source list's lower buttons and
// the pruning buttons.
// The frame itself takes no focus.
void Form1::setTabPositions()
{
    QWidget *const order[] = {sourceView, addFilesButton, addFolderButton, startButton, keepContaining, containingText,
                              keepNotContaining, notContainingText, resultView, saveButton, clearResultsButton, matchCaseBox,
                              regexBox, clearSourcesButton, samplesButton, removeContainingButton, removeNotContainingButton};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

// Movement without a pressed button reaches only widgets that track the
// mouse. The buttons, the frame, the lists and the window itself run their
// handler; a movement goes no further up than the control it is over, so
// that a button's hand is not undone by the window's reset behind it, and
// movement over the option buttons, text boxes and check box (which track
// the mouse for their own hover look) does not reach the frame.
void Form1::trackPointer()
{
    for (QWidget *w : std::initializer_list<QWidget *>{keepContaining, keepNotContaining, containingText, notContainingText, matchCaseBox, regexBox})
        w->setAttribute(Qt::WA_NoMousePropagation);
    const auto hover = &Form1::hoverPointer, reset = &Form1::resetPointer;
    const std::pair<QWidget *, void (Form1::*)()> movers[] = {
        {addFilesButton, hover},         {startButton, hover},
        {addFolderButton, hover},        {saveButton, hover},
        {clearResultsButton, hover},     {clearSourcesButton, hover},
        {samplesButton, hover},          {removeContainingButton, hover},
        {removeNotContainingButton, hover}, {filterOptions, reset},
        {sourceView, reset},             {sourceView->viewport(), reset},
        {resultView, reset},             {resultView->viewport(), reset},
    };
    for (const auto &[widget, handler] : movers) {
        widget->setMouseTracking(true);
        widget->setAttribute(Qt::WA_NoMousePropagation);
        widget->installEventFilter(this);
        moveHandlers_.insert(widget, handler);
    }
    setMouseTracking(true);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        const auto handler = moveHandlers_.constFind(watched);
        if (handler != moveHandlers_.constEnd())
            (this->*handler.value())();
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::mouseMoveEvent(QMouseEvent *event)
{
    resetPointer();
    QWidget::mouseMoveEvent(event);
}

void Form1::wireHandlers()
{
    connect(addFilesButton, &QPushButton::clicked, this, &Form1::addFiles);
    connect(startButton, &QPushButton::clicked, this, &Form1::startFiltering);
    // Enter in either search text box starts the run as the button does.
    connect(containingText, &QLineEdit::returnPressed, this, &Form1::startFiltering);
    connect(notContainingText, &QLineEdit::returnPressed, this, &Form1::startFiltering);
    connect(addFolderButton, &QPushButton::clicked, this, &Form1::addFolderTree);
    connect(saveButton, &QPushButton::clicked, this, &Form1::saveResults);
    connect(clearResultsButton, &QPushButton::clicked, this, &Form1::clearResults);
    connect(clearSourcesButton, &QPushButton::clicked, this, &Form1::clearSources);
    connect(samplesButton, &QPushButton::clicked, this, &Form1::loadSamples);
    connect(removeContainingButton, &QPushButton::clicked, this, &Form1::removeResultsContaining);
    connect(removeNotContainingButton, &QPushButton::clicked, this, &Form1::removeResultsNotContaining);
    connect(sourceView, &QAbstractItemView::doubleClicked, this, &Form1::removeSelectedSource);
    // A right click on a result (or the menu key) shows where it came from.
    resultView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(resultView, &QWidget::customContextMenuRequested, this, &Form1::showResultMenu);
    // The keyboard's double-click: Delete in the source list takes off the
    // selected entry, for those who work without a mouse.
    auto *remove = new QShortcut(QKeySequence::Delete, sourceView);
    remove->setContext(Qt::WidgetWithChildrenShortcut);
    connect(remove, &QShortcut::activated, this, &Form1::removeSelectedSource);
    // Ctrl+Z in the result list takes back the last removal, as the menu's
    // Undo does.
    auto *undo = new QShortcut(QKeySequence::Undo, resultView);
    undo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QShortcut::activated, this, &Form1::undoResults);
    // Enter on a result shows it among the lines of its file.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *context = new QShortcut(QKeySequence(key), resultView);
        context->setContext(Qt::WidgetWithChildrenShortcut);
        connect(context, &QShortcut::activated, this, [this] {
            if (resultView->selectionModel()->hasSelection())
                showInContext(resultView->selectedPosition());
        });
    }
    wireColumns();
    sourceView->setDropHandlers(
        [this](const QMimeData *data, Qt::DropAction &effect) { judgeDragOverSources(data, effect); },
        [this](const QMimeData *data) { dropOnSources(data); });
}

void Form1::setMousePointer(Pointer value)
{
    mousePointer_ = value;
    switch (value) {
    case PointerBusy:
        setCursor(Qt::WaitCursor);
        break;
    case PointerHand:
        if (hasMouseIcon_)
            setCursor(mouseIcon_);
        else
            unsetCursor();
        break;
    default:
        unsetCursor();
        break;
    }
}

void Form1::setMouseIcon(const QCursor &cursor)
{
    mouseIcon_ = cursor;
    hasMouseIcon_ = true;
}

void Form1::hoverPointer()
{
    if (mousePointer_ != PointerBusy)
        setMousePointer(PointerHand);
}

void Form1::resetPointer()
{
    if (mousePointer_ != PointerBusy)
        setMousePointer(PointerDefault);
}

void Form1::closeEvent(QCloseEvent *event)
{
    event->accept();
    shutDown();
}
