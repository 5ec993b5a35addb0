/*
 * Throttles event processing during work that accepts no input. tick returns at once unless
 * IntervalMs has passed since the last pump. The window-modal progress dialog is created on the
 * first pump at least ShowAfterMs after construction. Each pump then updates the dialog, runs
 * beforePaint, and lets through pending events other than user input.
 */
#include "shell/RunFeedback.h"

#include <QCoreApplication>
#include <QProgressDialog>

RunFeedback::RunFeedback(QWidget *window, QString title) : window_(window), title_(std::move(title))
{
    started_.start();
    lastPump_.start();
}

RunFeedback::~RunFeedback() = default;

void RunFeedback::tick(double fraction, const QString &label, const std::function<void()> &beforePaint)
{
    if (lastPump_.elapsed() < IntervalMs)
        return;
    lastPump_.restart();
    if (!dialog_ && started_.elapsed() >= ShowAfterMs) {
        dialog_ = std::make_unique<QProgressDialog>(window_);
        dialog_->setWindowTitle(title_);
        dialog_->setCancelButton(nullptr);
        dialog_->setRange(0, 1000);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->show();
    }
    if (dialog_) {
        dialog_->setLabelText(label);
        // The fraction is clamped and scaled to 0..1000: 0.4567 shows as 456.
        dialog_->setValue(int(qBound(0.0, fraction, 1.0) * 1000));
    }
    if (beforePaint)
        beforePaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
