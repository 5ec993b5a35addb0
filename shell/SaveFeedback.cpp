/*
 * Unlike RunFeedback, pump has no interval check, so the save decides how often to call it. The
 * non-modal dialog appears on the first pump at least ShowAfterMs after construction.
 */
#include "shell/SaveFeedback.h"

#include <QCoreApplication>
#include <QProgressDialog>

SaveFeedback::SaveFeedback(QWidget *window, QString title, QString label)
    : window_(window), title_(std::move(title)), label_(std::move(label))
{
    started_.start();
}

SaveFeedback::~SaveFeedback() = default;

void SaveFeedback::pump(double fraction)
{
    if (!dialog_ && started_.elapsed() >= ShowAfterMs) {
        dialog_ = std::make_unique<QProgressDialog>(window_);
        dialog_->setWindowTitle(title_);
        dialog_->setLabelText(label_);
        dialog_->setCancelButton(nullptr);
        dialog_->setRange(0, 1000);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setWindowModality(Qt::NonModal);
        dialog_->show();
    }
    if (dialog_)
        dialog_->setValue(int(qBound(0.0, fraction, 1.0) * 1000));
    // Every event runs, user input included, so other handlers may run during a save.
    QCoreApplication::processEvents();
}
