#pragma once
#include "core/base/ScopedSetting.h"

#include <QtGlobal>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QProgressDialog;
class QWidget;

// Keeps the window painted during long work: every few tens of milliseconds
// it lets pending events run, and past one second it shows a progress
// window. Work that accepts no input (the filtering run, pruning) holds user
// input back until it is over; a save lets it through, so the window stays
// usable and another handler may run inside the save.
//
// Work that can stop shows a "Cancel" button in its progress window (Escape
// presses it); it is then the one control that takes input while input is
// held, the progress window blocking the main one. The work asks
// cancelled() and ends itself.
class WorkFeedback {
public:
    enum class Input { Held, Accepted };
    enum class Stop { No, OnCancel };

    WorkFeedback(QWidget *window, QString title, Input input, Stop stop = Stop::No);
    ~WorkFeedback();

    // Called from inside the work, as often as is cheap; the first call and
    // then one every IntervalMs let events run. `fraction` is 0..1, or
    // below 0 for work whose end cannot be told (the window shows it busy).
    // `beforePaint` runs before events are let through (e.g. to tell a list
    // model of the rows added meanwhile).
    void tick(double fraction, const QString &label, const std::function<void()> &beforePaint = {});
    // The same, the label made only when the window is due to paint.
    void tick(double fraction, const std::function<QString()> &label, const std::function<void()> &beforePaint = {});

    // True once the user has pressed "Cancel" (or Escape).
    bool cancelled() const { return cancelled_; }

    // How often events run, in milliseconds.
    static constexpr qint64 IntervalMs = 40;
    // How long work runs before the progress window shows, in milliseconds.
    static constexpr qint64 ShowAfterMs = 1000;

    // The clock both times are measured on: milliseconds from any fixed
    // point, never going back. Unset (or set empty), the system's steady
    // clock; a test sets one it moves on itself, until the guard ends.
    [[nodiscard]] static ScopedSetting useClock(std::function<qint64()> clock);

private:
    static qint64 now();
    void showDialog(const QString &label);

    QWidget *window_;
    QString title_;
    Input input_;
    Stop stop_;
    bool cancelled_ = false;
    qint64 startedMs_;
    std::optional<qint64> lastPumpMs_; // none before the first pump
    std::unique_ptr<QProgressDialog> dialog_;
};
