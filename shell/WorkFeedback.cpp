#include "shell/WorkFeedback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QWidget>

namespace {
std::function<qint64()> &clockOverride()
{
    static std::function<qint64()> clock;
    return clock;
}
}

ScopedSetting WorkFeedback::useClock(std::function<qint64()> clock)
{
    return ScopedSetting::exchange(clockOverride(), std::move(clock));
}

qint64 WorkFeedback::now()
{
    if (const auto &clock = clockOverride())
        return clock();
    QElapsedTimer steady;
    steady.start();
    return steady.msecsSinceReference();
}

WorkFeedback::WorkFeedback(QWidget *window, QString title, Input input, Stop stop)
    : window_(window), title_(std::move(title)), input_(input), stop_(stop), startedMs_(now())
{
}

WorkFeedback::~WorkFeedback() = default;

void WorkFeedback::tick(double fraction, const QString &label, const std::function<void()> &beforePaint)
{
    tick(fraction, [&] { return label; }, beforePaint);
}

void WorkFeedback::tick(double fraction, const std::function<QString()> &makeLabel,
                        const std::function<void()> &beforePaint)
{
    const qint64 at = now();
    if (lastPumpMs_ && at - *lastPumpMs_ < IntervalMs)
        return;
    lastPumpMs_ = at;
    const QString label = makeLabel();
    if (!dialog_ && at - startedMs_ >= ShowAfterMs)
        showDialog(label);
    if (dialog_) {
        dialog_->setLabelText(label);
        if (fraction < 0) {
            dialog_->setRange(0, 0);
        } else {
            dialog_->setRange(0, 1000);
            dialog_->setValue(int(qBound(0.0, fraction, 1.0) * 1000));
        }
    }
    if (beforePaint)
        beforePaint();
    // Held input reaches only the progress window's "Cancel": the window
    // modal progress window keeps it from the main window.
    const bool onlyCancel = stop_ == Stop::OnCancel && dialog_;
    QCoreApplication::processEvents(input_ == Input::Held && !onlyCancel ? QEventLoop::ExcludeUserInputEvents
                                                                         : QEventLoop::AllEvents);
}

void WorkFeedback::showDialog(const QString &label)
{
    dialog_ = std::make_unique<QProgressDialog>(window_);
    dialog_->setWindowTitle(title_);
    if (stop_ == Stop::OnCancel) {
        dialog_->setCancelButtonText(QStringLiteral("Cancel"));
        // Escape rejects the dialog rather than pressing the button: both
        // stop the work, and the window stays up until the work has ended.
        const auto cancel = [this] {
            cancelled_ = true;
            if (dialog_)
                dialog_->show();
        };
        QObject::connect(dialog_.get(), &QProgressDialog::canceled, dialog_.get(), cancel);
        QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(), cancel);
    } else {
        dialog_->setCancelButton(nullptr);
    }
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // While input is held the progress window blocks the main one; while it
    // is let through, it must not.
    dialog_->setWindowModality(input_ == Input::Held ? Qt::WindowModal : Qt::NonModal);
    // Sized for its text and placed over the middle of the window before it
    // shows: left to itself while the work keeps the event loop busy, it came
    // up in the screen's corner, its title bar off the screen.
    dialog_->setLabelText(label);
    dialog_->setMinimumWidth(window_ ? window_->width() * 2 / 3 : 0);
    dialog_->adjustSize();
    if (window_) {
        const QRect over = window_->frameGeometry();
        dialog_->move(over.center() - QPoint(dialog_->width() / 2, dialog_->height() / 2));
    }
    dialog_->show();
}
