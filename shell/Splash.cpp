#include "shell/Splash.h"

#include "core/reading/FileExists.h"
#include "shell/DialogPort.h"
#include "shell/Looks.h"
#include "shell/SettingsStore.h"
#include "shell/Startup.h"
#include "sources/ProgramFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cmath>

namespace {

constexpr int StripTwips = 300;       // white strip under the picture
constexpr int Check1LeftTwips = 120;
constexpr int Check1WidthTwips = 4215;
constexpr int Check1HeightTwips = 375;
constexpr int FarEndTwips = 10000;    // the lines' far ends, cut at the window's edges

const QString ShowAgainKey = QStringLiteral("ShowAgain");

double &configuredSeconds()
{
    static double seconds = 4.0;
    return seconds;
}


void drawFrameLines(QPainter &painter, const Splash &splash)
{
    painter.setPen(QPen(splash.palette().color(QPalette::WindowText), 0)); // cosmetic: one pixel
    for (const Splash::Line &l : {splash.Line1, splash.Line2, splash.Line3, splash.Line4})
        painter.drawLine(px(l.x1), px(l.y1), px(l.x2), px(l.y2));
}

// Image1: the picture at its natural size, with the window's frame lines
// drawn over it. It covers the whole window, strip included, so the lines
// stand over the picture as well as over the white strip.
class FramedPicture : public QLabel {
public:
    explicit FramedPicture(Splash *splash) : QLabel(splash), splash_(splash) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        QPainter painter(this);
        drawFrameLines(painter, *splash_);
    }

private:
    const Splash *splash_;
};

} // namespace

Splash::Splash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Splash"));
    setBackground(*this, Qt::white);

    Image1 = new FramedPicture(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setFocusPolicy(Qt::NoFocus);

    Check1 = new QCheckBox(QStringLiteral("Hide this at next startup"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setFont(arialBold(9));
    setBackground(*Check1, Qt::white);
    Check1->setAccessibleName(Check1->text());
    Check1->setGeometry(px(Check1LeftTwips), 0, px(Check1WidthTwips), px(Check1HeightTwips));
    connect(Check1, &QCheckBox::clicked, this, &Splash::Check1_Click);
}

Splash::~Splash() = default;

double Splash::showSeconds() { return configuredSeconds(); }

ScopedSetting Splash::useShowSeconds(double seconds)
{
    return ScopedSetting::exchange(configuredSeconds(), seconds);
}

bool Splash::splashWanted()
{
    // Only the number 0 shows the splash; nothing stored reads as 0. A text
    // that is not a number (a hand-edited settings file) shows it as well,
    // so that the user can tick the box again and repair the setting.
    bool isNumber = false;
    const double value = ReadSetting(ShowAgainKey, QStringLiteral("0")).trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(value))
        return true;
    return value == 0.0;
}

// The picture drawn for a screen of `ratio` device pixels per pixel: on a
// dense screen, "name@2x.ext" beside it when that is the same picture at
// twice the size; otherwise the picture itself, scaled up by the screen.
QPixmap Splash::atScreenDensity(const QString &path, qreal ratio)
{
    if (ratio > 1.0) {
        const QFileInfo base(path);
        const QString densePath = base.path() + QLatin1Char('/') + base.completeBaseName() + QStringLiteral("@2x")
                                  + (base.suffix().isEmpty() ? QString() : QLatin1Char('.') + base.suffix());
        if (FileExists(densePath)) {
            // The picture's size is read from its header, without decoding it.
            QPixmap dense(densePath);
            const QSize size = QImageReader(path).size();
            if (!dense.isNull() && size.isValid() && dense.size() == size * 2) {
                dense.setDevicePixelRatio(2.0);
                return dense;
            }
        }
    }
    return QPixmap(path);
}

QString Splash::firstSplashPicture()
{
    // Regular, visible files only: no folders, hidden names or special
    // files. Listed in name order, as the shipped folder is, so which
    // picture shows does not depend on the file system's own order.
    const QDir folder(ProgramFolder() + QStringLiteral("/Splash"));
    const QStringList names =
        folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    return names.isEmpty() ? QString() : names.first();
}

void Splash::SplashShow()
{
    if (!splashWanted())
        return;
    const QString name = firstSplashPicture();
    const QString path = ProgramFolder() + QStringLiteral("/Splash/") + name;
    if (name.isEmpty() || !FileExists(path))
        return;
    const QPixmap picture = atScreenDensity(path, devicePixelRatioF());
    if (picture.isNull())
        return; // not a picture this platform can load: no splash

    setWindowTitle(applicationTitle());
    Image1->setPixmap(picture);
    const QSize natural = picture.deviceIndependentSize().toSize();
    layOut(natural.width() * TwipsPerPixel, natural.height() * TwipsPerPixel);

    show();
    CenterForm(*this);
    wasShown_ = true;
    Pause(showSeconds());
    hide();
}

void Splash::layOut(int pictureWidthTwips, int pictureHeightTwips)
{
    const int w = pictureWidthTwips;
    const int h = pictureHeightTwips + StripTwips;
    widthTwips_ = w;
    heightTwips_ = h;
    // Image1 grows by the strip; the strip shows the window's white.
    Image1->setGeometry(0, 0, px(w), px(h));
    setFixedSize(px(w), px(h));
    check1TopTwips_ = h - Check1HeightTwips - 20;
    Check1->setGeometry(px(Check1LeftTwips), px(check1TopTwips_), px(Check1WidthTwips),
                        px(Check1HeightTwips));
    Line1 = {0, 0, 0, FarEndTwips};
    Line2 = {0, 0, FarEndTwips, 0};
    Line3 = {w - 10, 0, w - 10, FarEndTwips};
    Line4 = {0, h - 10, FarEndTwips, h - 10};
}

void Splash::Check1_Click()
{
    WriteSetting(ShowAgainKey, Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void Splash::Pause(double seconds)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 wanted = qint64(std::ceil(seconds * 1e9));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (;;) {
        const qint64 left = wanted - clock.nsecsElapsed();
        if (left <= 0)
            return;
        timer.start(int(qMin<qint64>((left + 999'999) / 1'000'000, 60'000)));
        // exec() answers at once with -1 once the application is quitting;
        // the wait ends then rather than spin.
        if (loop.exec() != 0)
            return;
    }
}
