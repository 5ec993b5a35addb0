#include "shell/Form1.h"

#include "shell/Looks.h"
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
    auto list = [this](const char *name, QRect r) {
        auto *v = new ListView(this);
        v->setObjectName(QLatin1String(name));
        v->setGeometry(r);
        return v;
    };

    ListView1 = list("ListView1", twipsRect(120, 120, 7800, 1815));
    PushButton1 = button("PushButton1", QStringLiteral("Add Text File(s)"), twipsRect(120, 2010, 3840, 405));
    PushButton3 = button("PushButton3", QStringLiteral("Add All Text File(s) In Folder"),
                         twipsRect(4080, 2010, 3840, 405));
    PushButton6 = button("PushButton6", QStringLiteral("Clear List"), twipsRect(120, 2520, 3840, 405));
    PushButton8 = button("PushButton8", QStringLiteral("Load Sample/Example Files"),
                         twipsRect(4080, 2520, 3840, 405));

    Frame1 = new QGroupBox(QStringLiteral("Filter Options"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 3000, 7800, 2250));
    Option1 = new QRadioButton(
        QStringLiteral("Put lines containing this character or characters in results:"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setGeometry(twipsRect(240, 300, 5535, 255));
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(480, 600, 6690, 375));
    Option2 = new QRadioButton(
        QStringLiteral("Put lines not containing this character or characters in results:"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setGeometry(twipsRect(240, 1080, 6030, 255));
    Text2 = new QLineEdit(Frame1);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(twipsRect(480, 1380, 6690, 375));
    Check6 = new QCheckBox(QStringLiteral("Match case"), Frame1);
    Check6->setObjectName(QStringLiteral("Check6"));
    Check6->setGeometry(twipsRect(240, 1860, 1455, 255));
    Option1->setChecked(true);

    PushButton2 = button("PushButton2", QStringLiteral("Start Filtering"), twipsRect(120, 5370, 7800, 405));
    ListView2 = list("ListView2", twipsRect(120, 5895, 7800, 1815));
    PushButton4 = button("PushButton4", QStringLiteral("Save Results As New Text File"),
                         twipsRect(120, 7800, 3840, 405));
    PushButton5 = button("PushButton5", QStringLiteral("Clear List"), twipsRect(4080, 7800, 3840, 405));
    PushButton19 = button("PushButton19", QStringLiteral("Remove Results Containing X"),
                          twipsRect(120, 8310, 3855, 405));
    PushButton20 = button("PushButton20", QStringLiteral("Remove Results Not Containing X"),
                          twipsRect(4080, 8310, 3855, 405));

    ListView1->setAccessibleName(QStringLiteral("Text File(s)"));
    ListView2->setAccessibleName(QStringLiteral("Result(s)"));
    Text1->setAccessibleName(Option1->text());
    Text2->setAccessibleName(Option2->text());
    const std::initializer_list<QAbstractButton *> captioned = {
        PushButton1, PushButton2, PushButton3, PushButton4, PushButton5, PushButton6,
        PushButton8, PushButton19, PushButton20, Option1, Option2, Check6};
    for (QAbstractButton *b : captioned)
        b->setAccessibleName(b->text());
    Frame1->setAccessibleName(Frame1->title());

    giveToolTip(ListView1, QStringLiteral("Drag and drop files here. Double-click item to remove it. "
                                         "Move bar to right and out of window to reveal full names."));
    giveToolTip(ListView2, QStringLiteral("Move bar to right and out of window to reveal full names."));

    // Files dropped from the desktop join the source list; the result list
    // takes no drops.
    ListView1->setAcceptDrops(true);
    ListView2->setAcceptDrops(false);
}

// Fonts and colours: white window, frame, options and check box; Arial 9
// bold for them, the text boxes and the lists; Arial 11.25 bold on white for
// the nine buttons. Text boxes and lists keep the system's colours.
void Form1::applyLooks()
{
    setBackground(*this, Qt::white);
    setFont(arialBold(9));
    for (QWidget *w : std::initializer_list<QWidget *>{Frame1, Option1, Option2, Check6}) {
        setBackground(*w, Qt::white);
        w->setFont(arialBold(9));
    }
    for (QWidget *w : std::initializer_list<QWidget *>{Text1, Text2, ListView1, ListView2})
        w->setFont(arialBold(9));
    for (QPushButton *b : {PushButton1, PushButton2, PushButton3, PushButton4, PushButton5, PushButton6,
                           PushButton8, PushButton19, PushButton20}) {
        b->setFont(arialBold(11.25));
        QPalette p = b->palette();
        p.setColor(QPalette::Button, Qt::white);
        b->setPalette(p);
    }
}

// Keyboard order: the source list and its two upper buttons, "Start
// Filtering", the filter options, the result list and its buttons, then
// "Match case", the source list's lower buttons and the pruning buttons.
// The frame itself takes no focus.
void Form1::setTabPositions()
{
    QWidget *const order[] = {ListView1, PushButton1, PushButton3, PushButton2, Option1, Text1,
                              Option2, Text2, ListView2, PushButton4, PushButton5, Check6,
                              PushButton6, PushButton8, PushButton19, PushButton20};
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
    for (QWidget *w : std::initializer_list<QWidget *>{Option1, Option2, Text1, Text2, Check6})
        w->setAttribute(Qt::WA_NoMousePropagation);
    const std::pair<QWidget *, void (Form1::*)()> movers[] = {
        {PushButton1, &Form1::PushButton1_MouseMove},   {PushButton2, &Form1::PushButton2_MouseMove},
        {PushButton3, &Form1::PushButton3_MouseMove},   {PushButton4, &Form1::PushButton4_MouseMove},
        {PushButton5, &Form1::PushButton5_MouseMove},   {PushButton6, &Form1::PushButton6_MouseMove},
        {PushButton8, &Form1::PushButton8_MouseMove},   {PushButton19, &Form1::PushButton19_MouseMove},
        {PushButton20, &Form1::PushButton20_MouseMove}, {Frame1, &Form1::Frame1_MouseMove},
        {ListView1, &Form1::ListView1_MouseMove},       {ListView1->viewport(), &Form1::ListView1_MouseMove},
        {ListView2, &Form1::ListView2_MouseMove},       {ListView2->viewport(), &Form1::ListView2_MouseMove},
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
    Form_MouseMove();
    QWidget::mouseMoveEvent(event);
}

void Form1::wireHandlers()
{
    connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(PushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(PushButton6, &QPushButton::clicked, this, &Form1::PushButton6_Click);
    connect(PushButton8, &QPushButton::clicked, this, &Form1::PushButton8_Click);
    connect(PushButton19, &QPushButton::clicked, this, &Form1::PushButton19_Click);
    connect(PushButton20, &QPushButton::clicked, this, &Form1::PushButton20_Click);
    connect(ListView1, &QAbstractItemView::doubleClicked, this, &Form1::ListView1_DblClick);
    // The keyboard's double-click: Delete in the source list takes off the
    // selected entry, for those who work without a mouse.
    auto *remove = new QShortcut(QKeySequence::Delete, ListView1);
    remove->setContext(Qt::WidgetWithChildrenShortcut);
    connect(remove, &QShortcut::activated, this, &Form1::ListView1_DblClick);
    ListView1->setDropHandlers(
        [this](const QMimeData *data, Qt::DropAction &effect) { ListView1_OLEDragOver(data, effect); },
        [this](const QMimeData *data) { ListView1_OLEDragDrop(data); });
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
    Form_Unload();
}
