#include "shell/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// Where the window goes for its outer size: the middle of its screen.
QPoint centredPlace(const QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return window.pos();
    const QRect area = screen->geometry();
    const QSize outer = window.frameGeometry().size();
    return {area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2};
}

// Under a window manager a window's frame is known only once the window is
// on the screen: before that its outer size is its own, and a window
// centred then sits off-centre by half its frame. This watcher waits for
// the window to show, then looks for the frame for a short while and
// centres the window again, frame included, unless it has been moved since
// (by the user, or by the window manager's own placement rules).
class CentreOnceFramed : public QObject {
public:
    // A child of the window, so it goes with it.
    CentreOnceFramed(QWidget &window, QPoint placed) : QObject(&window), window_(window), placed_(placed)
    {
        window.installEventFilter(this);
        timer_.setInterval(25);
        connect(&timer_, &QTimer::timeout, this, &CentreOnceFramed::look);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show && !timer_.isActive()) {
            looks_ = 0;
            timer_.start();
        }
        return false;
    }

private:
    void look()
    {
        if (!window_.isVisible()) {
            timer_.stop();
            return;
        }
        const bool framed = window_.frameGeometry().size() != window_.size();
        if (framed && window_.frameGeometry().topLeft() == placed_)
            window_.move(centredPlace(window_));
        if (framed || ++looks_ >= MaxLooks) { // no frame after 2 s: there is none
            timer_.stop();
            deleteLater();
        }
    }

    static constexpr int MaxLooks = 80;
    QWidget &window_;
    QPoint placed_;
    QTimer timer_;
    int looks_ = 0;
};

} // namespace

void CenterForm(QWidget &window)
{
    const QPoint place = centredPlace(window);
    window.move(place);
    if (!window.isVisible() && !(window.windowFlags() & Qt::FramelessWindowHint))
        new CentreOnceFramed(window, place);
}
