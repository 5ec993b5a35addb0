#include "shell/WorkFeedback.h"

#include <QCoreApplication>
#include <QProgressDialog>

WorkFeedback::WorkFeedback(QWidget *window, QString title, Input input)
    : window_(window), title_(std::move(title)), input_(input)
{
    started_.start();
}

WorkFeedback::~WorkFeedback() = default;

void WorkFeedback::tick(double fraction, const QString &label, const std::function<void()> &beforePaint)
{
    if (lastPump_.isValid() && lastPump_.elapsed() < IntervalMs)
        return;
    lastPump_.start();
    if (!dialog_ && started_.elapsed() >= ShowAfterMs) {
        dialog_ = std::make_unique<QProgressDialog>(window_);
        dialog_->setWindowTitle(title_);
        dialog_->setCancelButton(nullptr);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        // While input is held the progress window may block the main one;
        // while it is let through, it must not.
        dialog_->setWindowModality(input_ == Input::Held ? Qt::WindowModal : Qt::NonModal);
        dialog_->show();
    }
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
    QCoreApplication::processEvents(input_ == Input::Held ? QEventLoop::ExcludeUserInputEvents
                                                          : QEventLoop::AllEvents);
}
