#pragma once
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// Keeps the window painted during work that accepts no input (the filtering
// run, pruning): every few tens of milliseconds it lets pending events run,
// except user input, which waits until the work is over. Past one second it
// shows a progress window.
class RunFeedback {
public:
    RunFeedback(QWidget *window, QString title);
    ~RunFeedback();

    // Called from inside the work, as often as is cheap. `fraction` is 0..1.
    // `beforePaint` runs before events are let through (e.g. to tell a list
    // model of the rows added meanwhile).
    void tick(double fraction, const QString &label, const std::function<void()> &beforePaint = {});

    // How often events run, in milliseconds.
    static constexpr qint64 IntervalMs = 40;
    // How long work runs before the progress window shows, in milliseconds.
    static constexpr qint64 ShowAfterMs = 1000;

private:
    QWidget *window_;
    QString title_;
    QElapsedTimer started_, lastPump_;
    std::unique_ptr<QProgressDialog> dialog_;
};
