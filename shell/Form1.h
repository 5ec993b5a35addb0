#pragma once
#include "shell/ListView.h"

#include <QCursor>
#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

class DialogPort;
class Splash;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMimeData;
class QPushButton;
class QRadioButton;

// The main window. It owns the two lists for the life of the program; each
// button's click handler is named after the button (PushButton2_Click for
// "Start Filtering") and lives in a Form1_*.cpp file named for what it does.
// Controls are public so that tests can drive them as a user would.
class Form1 : public QWidget {
    Q_OBJECT
public:
    // The window pointer: the ordinary arrow, the busy pointer, the hand
    // picture (the arrow while no picture is loaded).
    enum Pointer : int { PointerDefault = 0, PointerBusy = 11, PointerHand = 99 };

    explicit Form1(DialogPort &port, QWidget *parent = nullptr);
    ~Form1() override;

    DialogPort &port() { return port_; }

    Pointer mousePointer() const { return mousePointer_; }
    void setMousePointer(Pointer value);
    // The hand pointer picture (MouseIcon); without one, 99 shows the arrow.
    void setMouseIcon(const QCursor &cursor);
    bool hasMouseIcon() const { return hasMouseIcon_; }

    // Start-up and shut-down.
    void Form_Load();
    void Form_Unload();
    // The skin's looks: the window, its frame, option buttons and check box
    // take the system's button-face colour, and sheet, a Qt style sheet, is
    // applied to the window.
    void applySkin(const QString &sheet);

    // Button handlers.
    void PushButton1_Click(); // Add Text File(s)
    void PushButton2_Click(); // Start Filtering
    void PushButton3_Click(); // Add All Text File(s) In Folder
    void PushButton4_Click(); // Save Results As New Text File
    void PushButton5_Click(); // Clear List (results)
    void PushButton6_Click(); // Clear List (sources)
    void PushButton8_Click(); // Load Sample/Example Files
    void PushButton19_Click(); // Remove Results Containing X
    void PushButton20_Click(); // Remove Results Not Containing X

    // Source list events.
    void ListView1_DblClick();
    // A drag over the source list: refused (effect set to Qt::IgnoreAction)
    // unless it carries files.
    void ListView1_OLEDragOver(const QMimeData *data, Qt::DropAction &effect);
    void ListView1_OLEDragDrop(const QMimeData *data);

    // Pointer feedback: hover over a button, reset over the rest.
    void hoverPointer();
    void resetPointer();

    // Pointer-movement handlers: the hand over a button, the ordinary
    // pointer over the background, the frame's own surface and the lists.
    void PushButton1_MouseMove() { hoverPointer(); }
    void PushButton2_MouseMove() { hoverPointer(); }
    void PushButton3_MouseMove() { hoverPointer(); }
    void PushButton4_MouseMove() { hoverPointer(); }
    void PushButton5_MouseMove() { hoverPointer(); }
    void PushButton6_MouseMove() { hoverPointer(); }
    void PushButton8_MouseMove() { hoverPointer(); }
    void PushButton19_MouseMove() { hoverPointer(); }
    void PushButton20_MouseMove() { hoverPointer(); }
    void Form_MouseMove() { resetPointer(); }
    void Frame1_MouseMove() { resetPointer(); }
    void ListView1_MouseMove() { resetPointer(); }
    void ListView2_MouseMove() { resetPointer(); }

    // The splash window, once Form_Load has run it (it stays loaded, hidden).
    Splash *splashWindow() const { return splash_.get(); }

    // How Form_Unload ends the process: at once, by default, without
    // unwinding the handler that may be waiting in a nested event loop.
    // Tests put a function of their own here.
    static void setEndProgram(std::function<void()> end);

    ListView *ListView1 = nullptr;
    ListView *ListView2 = nullptr;
    QPushButton *PushButton1 = nullptr;
    QPushButton *PushButton2 = nullptr;
    QPushButton *PushButton3 = nullptr;
    QPushButton *PushButton4 = nullptr;
    QPushButton *PushButton5 = nullptr;
    QPushButton *PushButton6 = nullptr;
    QPushButton *PushButton8 = nullptr;
    QPushButton *PushButton19 = nullptr;
    QPushButton *PushButton20 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    QCheckBox *Check6 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void wireHandlers();
    void applyLooks();
    void setTabPositions();
    void trackPointer();

    DialogPort &port_;
    Pointer mousePointer_ = PointerDefault;
    QCursor mouseIcon_;
    bool hasMouseIcon_ = false;
    // The widgets whose pointer movement runs a handler, and that handler.
    QHash<QObject *, void (Form1::*)()> moveHandlers_;
    std::unique_ptr<Splash> splash_;
};
