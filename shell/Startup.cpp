#include "shell/Startup.h"

#include "shell/DialogPort.h"
#include "shell/Form1.h"
#include "sources/ProgramFolder.h"
#include "sources/SkinFile.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace {

std::function<double()> &homePageDraw()
{
    static std::function<double()> draw;
    return draw;
}

// The default draw: a generator seeded from the time of day, as each start
// happens at another moment.
double drawFromClock()
{
    QRandomGenerator generator(quint32(QTime::currentTime().msecsSinceStartOfDay()));
    return generator.generateDouble();
}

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

void LoadSkin(Form1 &form)
{
    if (const std::optional<QString> sheet = ReadSkinFile())
        form.applySkin(*sheet);
}

void MaybeShowHomePage(DialogPort &port)
{
    const double fraction = homePageDraw() ? homePageDraw()() : drawFromClock();
    const int number = int(std::floor(fraction * 100.0)) + 1;
    if (number == 7)
        port.openWebAddress(QString::fromUtf16(HomePageAddress));
}

void SetHomePageDraw(std::function<double()> draw) { homePageDraw() = std::move(draw); }

QIcon LoadProductIcon()
{
    QIcon icon;
    QImageReader reader(ProgramFolder() + QStringLiteral("/Norvale.ico"));
    QImage image;
    while (reader.read(&image)) {
        icon.addPixmap(QPixmap::fromImage(image));
        if (!reader.jumpToNextImage())
            break;
    }
    return icon;
}

std::optional<QCursor> LoadCursorFile(const QString &path)
{
    if (!QFileInfo(path).isFile()) // a pipe or device would block the start
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QImage image;
    if (!image.loadFromData(bytes, "CUR") && !image.loadFromData(bytes))
        return std::nullopt;
    // A .cur file's first directory entry names the hot spot where an .ico
    // keeps its planes and bit count: bytes 10..13 of the file.
    int hotX = -1, hotY = -1;
    const auto u16 = [&](int at) { return int(uchar(bytes[at])) | (int(uchar(bytes[at + 1])) << 8); };
    if (bytes.size() >= 22 && u16(0) == 0 && u16(2) == 2) {
        hotX = qBound(0, u16(10), image.width() - 1);
        hotY = qBound(0, u16(12), image.height() - 1);
    }
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}
