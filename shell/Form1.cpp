#include "shell/Form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(Form1::px(left), Form1::px(top), Form1::px(width), Form1::px(height));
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
}

void Form1::setMousePointer(int value)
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
