#pragma once
#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// Keeps the window live while a save writes: pump() lets every pending event
// run, user input included, so the window repaints and its buttons stay
// usable (another handler may run inside a save). Past one second it shows
// the save's progress in a window that does not block the main window.
class SaveFeedback {
public:
    SaveFeedback(QWidget *window, QString title, QString label);
    ~SaveFeedback();

    // `fraction` is 0..1.
    void pump(double fraction);

    // How long the save writes between two pumps, in milliseconds.
    static constexpr qint64 IntervalMs = 40;
    // How long a save runs before its progress window shows, in milliseconds.
    static constexpr qint64 ShowAfterMs = 1000;

private:
    QWidget *window_;
    QString title_, label_;
    QElapsedTimer started_;
    std::unique_ptr<QProgressDialog> dialog_;
};
