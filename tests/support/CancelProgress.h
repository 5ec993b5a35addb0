#pragma once
#include "shell/WorkFeedback.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Presses "Cancel" (or Escape) in the progress window of long work as soon
// as it shows. The work's clock moves on 100 ms at each look, so the
// progress window shows after a few steps of the work, however fast the
// machine; the real clock is back when it goes.
class CancelProgress {
public:
    enum class By { Button, Escape };

    explicit CancelProgress(By by) : by_(by), clock_(WorkFeedback::useClock([this] { return nowMs_ += 100; }))
    {
        QObject::connect(&look_, &QTimer::timeout, [this] { pressOnce(); });
        look_.start(0);
    }

    bool pressed() const { return pressed_; }

private:
    void pressOnce()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(w);
            if (!progress || !progress->isVisible())
                continue;
            for (auto *button : progress->findChildren<QPushButton *>()) {
                if (button->text() != QLatin1String("Cancel"))
                    continue;
                look_.stop();
                pressed_ = true;
                if (by_ == By::Button)
                    QTest::mouseClick(button, Qt::LeftButton);
                else
                    QTest::keyClick(progress, Qt::Key_Escape);
                return;
            }
        }
    }

    By by_;
    qint64 nowMs_ = 0;
    bool pressed_ = false;
    QTimer look_;
    ScopedSetting clock_; // ends first: the clock it set counts on nowMs_
};
