// The main window as it stands before anything is done with it: where every
// control is, what it says, its font and keyboard position, and how the
// pointer follows the mouse.
#include "shell/Form1.h"
#include "support/NamedChild.h"
#include "support/ScriptedDialogPort.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <memory>
#include <optional>

class TestForm1Layout : public QObject {
    Q_OBJECT

private:
    // Shared by every test function, since only the window is rebuilt per test; a test that makes
    // the window show dialogs clears it before it returns, so later tests start with no recorded
    // messages or dialogs.
    ScriptedDialogPort port_;
    std::unique_ptr<Form1> form_;
    // Holds the ScopedSetting returned by Form1::useEndProgram for a do-nothing callable; keeping
    // it in a member makes it outlive initTestCase and last for every test function.
    std::optional<ScopedSetting> endProgram_;

    // Maps an object name to a widget, or null when no such child exists.
    QWidget *control(const QString &name) const
    {
        // findChild searches only the window's descendants, never the window itself, so the name
        // "Form1" is answered directly; data rows use it for the background and as a parent.
        if (name == QLatin1String("Form1"))
            return form_.get();
        return form_->findChild<QWidget *>(name);
    }

    // Moves the mouse, no button held, to `at` inside `w`, as a user would.
    static void moveOver(QWidget *w, QPoint at) { QTest::mouseMove(w, at); }

private slots:
    // Installed once, before the first window is built.
    void initTestCase() { endProgram_.emplace(Form1::useEndProgram([] {})); }

    // Every test function gets a new window, so checks such as the initial states never see what
    // an earlier test clicked or typed.
    void init()
    {
        form_ = std::make_unique<Form1>(port_);
        form_->show();
        // Geometry, focus and synthetic mouse moves are only meaningful once the window is really
        // on screen.
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    void cleanup() { form_.reset(); }

    void window()
    {
        // Sizes are given in twips at 15 per pixel, so the window must be 536 by 588 pixels.
        QCOMPARE(form_->size(), QSize(8040 / 15, 8820 / 15));
        QCOMPARE(form_->minimumSize(), form_->maximumSize()); // the user cannot resize it
        const Qt::WindowFlags flags = form_->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(form_->palette().color(form_->backgroundRole()), QColor(Qt::white));
        QVERIFY(form_->autoFillBackground());
        // Pointer 0 is what the pointer rows call ordinary.
        QCOMPARE(form_->mousePointer(), 0);
    }

    // One row per control: its parent, geometry in twips, caption, font size in points, tab
    // position and tool tip; an empty caption or tip means the control must have none.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("twips"); // left, top, width, height
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("toolTip");

        const QString lv1Tip = QStringLiteral("Drag and drop files here. Double-click item to remove it. "
                                              "Move bar to right and out of window to reveal full names.");
        const QString lv2Tip = QStringLiteral("Move bar to right and out of window to reveal full names.");
        // The tip defaults to empty, so rows without one demand an empty tool tip and accessible
        // description.
        const auto row = [](const char *name, const char *parent, QRect twips, const QString &caption,
                            double points, int tab, const QString &tip = QString()) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << twips << caption
                                << points << tab << tip;
        };
        row("ListView1", "Form1", {120, 120, 7800, 1815}, QString(), 9, 0, lv1Tip);
        row("PushButton1", "Form1", {120, 2010, 3840, 405}, QStringLiteral("Add Text File(s)"), 11.25, 1);
        row("PushButton3", "Form1", {4080, 2010, 3840, 405}, QStringLiteral("Add All Text File(s) In Folder"), 11.25, 2);
        row("PushButton6", "Form1", {120, 2520, 3840, 405}, QStringLiteral("Clear List"), 11.25, 14);
        row("PushButton8", "Form1", {4080, 2520, 3840, 405}, QStringLiteral("Load Sample/Example Files"), 11.25, 15);
        row("Frame1", "Form1", {120, 3000, 7800, 2250}, QStringLiteral("Filter Options"), 9, 4);
        row("Option1", "Frame1", {240, 300, 5535, 255},
            QStringLiteral("Put lines containing this character or characters in results:"), 9, 5);
        row("Text1", "Frame1", {480, 600, 6690, 375}, QString(), 9, 6);
        row("Option2", "Frame1", {240, 1080, 6030, 255},
            QStringLiteral("Put lines not containing this character or characters in results:"), 9, 7);
        row("Text2", "Frame1", {480, 1380, 6690, 375}, QString(), 9, 8);
        row("Check6", "Frame1", {240, 1860, 1455, 255}, QStringLiteral("Match case"), 9, 12);
        row("Check7", "Frame1", {1815, 1860, 2400, 255}, QStringLiteral("Regular expression"), 9, 13);
        row("PushButton2", "Form1", {120, 5370, 7800, 405}, QStringLiteral("Start Filtering"), 11.25, 3);
        row("ListView2", "Form1", {120, 5895, 7800, 1815}, QString(), 9, 9, lv2Tip);
        row("PushButton4", "Form1", {120, 7800, 3840, 405}, QStringLiteral("Save Results As New Text File"), 11.25, 10);
        row("PushButton5", "Form1", {4080, 7800, 3840, 405}, QStringLiteral("Clear List"), 11.25, 11);
        row("PushButton19", "Form1", {120, 8310, 3855, 405}, QStringLiteral("Remove Results Containing X"), 11.25, 16);
        row("PushButton20", "Form1", {4080, 8310, 3855, 405}, QStringLiteral("Remove Results Not Containing X"), 11.25, 17);
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, twips);
        QFETCH(QString, caption);
        QFETCH(double, points);
        QFETCH(int, tab);
        QFETCH(QString, toolTip);

        QWidget *w = control(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->parentWidget(), control(parent));
        const QRect g = w->geometry();
        // Pixels are scaled back to twips rather than twips divided down, so a size that is not a
        // multiple of 15 twips can never match; e.g. ListView1 must sit at 8,8 with size 520 by
        // 121 pixels.
        QCOMPARE(QRect(g.x() * 15, g.y() * 15, g.width() * 15, g.height() * 15), twips);

        // Buttons carry the caption as text and the frame as title; text boxes and lists have
        // empty captions, so for them only the font, tip and tab checks apply.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            QCOMPARE(b->text(), caption);
        if (auto *f = qobject_cast<QGroupBox *>(w))
            QCOMPARE(f->title(), caption);
        if (!caption.isEmpty())
            QCOMPARE(w->accessibleName(), caption);

        QCOMPARE(w->font().family(), QStringLiteral("Arial"));
        QCOMPARE(w->font().pointSizeF(), points);
        QVERIFY(w->font().bold());

        QCOMPARE(w->toolTip(), toolTip);
        QCOMPARE(w->accessibleDescription(), toolTip);

        // Keyboard order: among the controls that take the focus, this one
        // comes after every control of a lower tab position.
        if (w->focusPolicy() & Qt::TabFocus) {
            // Only widgets whose parent is the window or the frame are collected, which drops
            // internal children such as a list's viewport or scroll bars that also appear in the
            // focus chain.
            QStringList chain;
            QWidget *const first = namedChild<ListView>(*form_, "ListView1");
            QWidget *const frame = namedChild<QGroupBox>(*form_, "Frame1");
            QWidget *at = first;
            do {
                if ((at->focusPolicy() & Qt::TabFocus) && at->parentWidget()
                    && (at->parentWidget() == form_.get() || at->parentWidget() == frame))
                    chain << at->objectName();
                at = at->nextInFocusChain();
            } while (at != first);
            const QStringList expected = {"ListView1", "PushButton1", "PushButton3", "PushButton2",
                                          "Option1", "Text1", "Option2", "Text2", "ListView2",
                                          "PushButton4", "PushButton5", "Check6", "Check7", "PushButton6",
                                          "PushButton8", "PushButton19", "PushButton20"};
            QCOMPARE(chain, expected);
            // The list omits the frame, which holds tab position 4, so controls after it sit one
            // index lower than their tab position; e.g. Option1 is at index 4 with tab 5,
            // PushButton20 at index 16 with tab 17.
            QCOMPARE(expected.indexOf(name) + (tab > 4 ? 1 : 0), tab); // the frame holds position 4
        } else {
            QCOMPARE(name, QStringLiteral("Frame1")); // the frame alone takes no focus
        }
    }

    // Tab and Shift+Tab leave a list for the next control, whatever it holds.
    void tabLeavesTheLists()
    {
        // Key clicks go to the focus widget only in the active window, so the test waits for
        // activation first.
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        // Three entries and a current index give the list something to move through, so a Tab that
        // only changed the selection would leave the focus inside it.
        for (int i = 0; i < 3; ++i)
            form_->sourceList().append(QStringLiteral("entry %1").arg(i));
        ListView *const sources = namedChild<ListView>(*form_, "ListView1");
        ListView *const results = namedChild<ListView>(*form_, "ListView2");
        sources->setFocus();
        sources->setCurrentIndex(sources->model()->index(0, 0));
        QTest::keyClick(sources, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), namedChild<QPushButton>(*form_, "PushButton1"));
        results->setFocus();
        QTest::keyClick(results, Qt::Key_Backtab);
        // Text2 comes just before ListView2 in the expected keyboard order.
        QCOMPARE(QApplication::focusWidget(), namedChild<QLineEdit>(*form_, "Text2"));
    }

    void looks()
    {
        // These controls sit on the white window, so they fill their own background white instead
        // of showing the style's colour.
        for (const char *name : {"Frame1", "Option1", "Option2", "Check6"}) {
            QWidget *w = namedChild<QWidget>(*form_, name);
            QVERIFY(w->autoFillBackground());
            QCOMPARE(w->palette().color(w->backgroundRole()), QColor(Qt::white));
        }
        // Every push button, found at any depth, gets a white face but keeps the application's
        // text colour.
        for (QPushButton *b : form_->findChildren<QPushButton *>()) {
            QCOMPARE(b->palette().color(QPalette::Button), QColor(Qt::white));
            QCOMPARE(b->palette().color(QPalette::ButtonText), QApplication::palette().color(QPalette::ButtonText));
        }
        // Text boxes and lists keep the system's colours.
        for (const char *name : {"Text1", "Text2", "ListView1", "ListView2"}) {
            QWidget *w = namedChild<QWidget>(*form_, name);
            QCOMPARE(w->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
            QCOMPARE(w->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
        }
    }

    void initialStates()
    {
        QVERIFY(namedChild<QRadioButton>(*form_, "Option1")->isChecked());
        QVERIFY(!namedChild<QRadioButton>(*form_, "Option2")->isChecked());
        QVERIFY(namedChild<QLineEdit>(*form_, "Text1")->text().isEmpty());
        QVERIFY(namedChild<QLineEdit>(*form_, "Text2")->text().isEmpty());
        QVERIFY(!namedChild<QCheckBox>(*form_, "Check6")->isChecked());
        // Both lists start empty.
        QCOMPARE(form_->sourceList().count(), 0);
        QCOMPARE(form_->resultList().count(), 0);
        // One group: choosing the second option clears the first.
        namedChild<QRadioButton>(*form_, "Option2")->click();
        QVERIFY(!namedChild<QRadioButton>(*form_, "Option1")->isChecked());
    }

    void onlyTheSourceListTakesDrops_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("source list") << QStringLiteral("ListView1") << true;
        QTest::newRow("result list") << QStringLiteral("ListView2") << false;
    }

    void onlyTheSourceListTakesDrops()
    {
        QFETCH(QString, list);
        QFETCH(bool, accepted);
        // The row names one of the two lists, so the cast cannot give null here.
        auto *view = qobject_cast<ListView *>(control(list));
        QCOMPARE(view->acceptDrops(), accepted);
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        // An event starts out accepted, so it is cleared first; otherwise an ignored drag on the
        // result list would still read as accepted.
        enter.setAccepted(false);
        // Item views receive drag events on their viewport, not on the view widget.
        QApplication::sendEvent(view->viewport(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
    }

    void buttonsRunTheirHandlers()
    {
        // "Start Filtering" with an empty source list says so.
        QTest::mouseClick(namedChild<QPushButton>(*form_, "PushButton2"), Qt::LeftButton);
        // The scripted port records the message instead of showing a box, so the test can read its
        // text.
        QCOMPARE(port_.messages(), QStringList{QStringLiteral("No files added.")});
        // "Add Text File(s)" opens the open-file dialog.
        port_.clear();
        QTest::mouseClick(namedChild<QPushButton>(*form_, "PushButton1"), Qt::LeftButton);
        // One dialog is recorded, of kind "open"; the port is cleared again afterwards because it
        // outlives this test.
        QCOMPARE(port_.shown.size(), 1);
        QCOMPARE(port_.shown.first().kind, QStringLiteral("open"));
        port_.clear();
    }

    // Each row sets a starting pointer, moves over one control's own surface and expects the
    // resulting pointer: 0 is ordinary, 99 the hand, 11 busy.
    void pointerFollowsTheMouse_data()
    {
        QTest::addColumn<QString>("over");
        QTest::addColumn<QPoint>("at"); // inside that control
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");

        const char *buttons[] = {"PushButton1", "PushButton2", "PushButton3", "PushButton4", "PushButton5",
                                 "PushButton6", "PushButton8", "PushButton19", "PushButton20"};
        for (const char *b : buttons) {
            // Over any button an ordinary pointer turns into the hand, while a busy pointer is
            // left alone.
            QTest::addRow("%s, ordinary", b) << QString::fromLatin1(b) << QPoint(20, 10) << 0 << 99;
            QTest::addRow("%s, busy", b) << QString::fromLatin1(b) << QPoint(20, 10) << 11 << 11;
        }
        // The resets: the window's background, the frame's own surface, the lists.
        const QPoint background(2, 2), frameSurface(450, 130), inList(100, 60);
        QTest::newRow("background, hand") << QStringLiteral("Form1") << background << 99 << 0;
        QTest::newRow("background, busy") << QStringLiteral("Form1") << background << 11 << 11;
        QTest::newRow("frame, hand") << QStringLiteral("Frame1") << frameSurface << 99 << 0;
        QTest::newRow("frame, busy") << QStringLiteral("Frame1") << frameSurface << 11 << 11;
        QTest::newRow("source list, hand") << QStringLiteral("ListView1") << inList << 99 << 0;
        QTest::newRow("source list, busy") << QStringLiteral("ListView1") << inList << 11 << 11;
        QTest::newRow("result list, hand") << QStringLiteral("ListView2") << inList << 99 << 0;
        QTest::newRow("result list, busy") << QStringLiteral("ListView2") << inList << 11 << 11;
        // Nothing is done over the controls inside the frame.
        QTest::newRow("option button") << QStringLiteral("Option1") << QPoint(40, 8) << 99 << 99;
        QTest::newRow("text box") << QStringLiteral("Text2") << QPoint(40, 10) << 99 << 99;
        QTest::newRow("check box") << QStringLiteral("Check6") << QPoint(30, 8) << 99 << 99;
        QTest::newRow("option button, ordinary") << QStringLiteral("Option2") << QPoint(40, 8) << 0 << 0;
    }

    void pointerFollowsTheMouse()
    {
        QFETCH(QString, over);
        QFETCH(QPoint, at);
        QFETCH(int, before);
        QFETCH(int, after);
        QWidget *w = control(over);
        // The list's mouse events arrive on its viewport, so the point is checked and the mouse
        // moved there.
        if (auto *list = qobject_cast<ListView *>(w))
            w = list->viewport();
        QVERIFY(w->rect().contains(at));
        // Guards the data: if the point hit a child, the move would test that child's handler
        // instead.
        QCOMPARE(w->childAt(at), nullptr); // the control's own surface
        // The row's integer is cast straight to the Pointer enumeration, so each tested value must
        // be one Form1 accepts.
        form_->setMousePointer(Form1::Pointer(before));
        moveOver(w, at);
        QCOMPARE(form_->mousePointer(), after);
    }

    void pointerAcrossTheWindow()
    {
        // Starts from ordinary over a list, then the hand over a button, then back to ordinary on
        // the window's background.
        moveOver(namedChild<ListView>(*form_, "ListView1")->viewport(), QPoint(100, 60));
        QCOMPARE(form_->mousePointer(), 0);
        moveOver(namedChild<QPushButton>(*form_, "PushButton1"), QPoint(30, 10));
        QCOMPARE(form_->mousePointer(), 99);
        // Without a hand picture, the hand shows the ordinary arrow.
        QVERIFY(!form_->hasMouseIcon());
        // The pointer number says hand, yet with no icon set the window's cursor shape stays the
        // arrow.
        QCOMPARE(form_->cursor().shape(), Qt::ArrowCursor);
        moveOver(form_.get(), QPoint(2, 2));
        QCOMPARE(form_->mousePointer(), 0);

        // With a picture, the hand is that picture.
        QPixmap picture(32, 32);
        picture.fill(Qt::red);
        // A custom icon carries its own hot spot, (12, 1) here, which must survive into the
        // window's cursor.
        form_->setMouseIcon(QCursor(picture, 12, 1));
        // A different button is used, so the change comes from entering it and not from staying
        // over the previous one.
        moveOver(namedChild<QPushButton>(*form_, "PushButton4"), QPoint(30, 10));
        QCOMPARE(form_->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(form_->cursor().hotSpot(), QPoint(12, 1));

        // The busy pointer stays whatever the mouse crosses.
        form_->setMousePointer(Form1::PointerBusy);
        moveOver(namedChild<QPushButton>(*form_, "PushButton20"), QPoint(30, 10));
        moveOver(namedChild<ListView>(*form_, "ListView2")->viewport(), QPoint(100, 60));
        QCOMPARE(form_->mousePointer(), 11);
        QCOMPARE(form_->cursor().shape(), Qt::WaitCursor);
    }
};

// Creates the application object and runs each private slot as a test, calling init and cleanup
// around every one; the moc include is needed because the Q_OBJECT class lives in this source
// file.
QTEST_MAIN(TestForm1Layout)
#include "tst_form1_layout.moc"
