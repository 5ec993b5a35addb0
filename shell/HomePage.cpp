#include "shell/HomePage.h"

#include "shell/DialogPort.h"

#include <QRandomGenerator>
#include <QTime>

#include <cmath>
#include <utility>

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

} // namespace

void MaybeShowHomePage(DialogPort &port)
{
    const double fraction = homePageDraw() ? homePageDraw()() : drawFromClock();
    const int number = int(std::floor(fraction * 100.0)) + 1;
    if (number == 7)
        port.openWebAddress(QString::fromUtf16(HomePageAddress));
}

ScopedSetting UseHomePageDraw(std::function<double()> draw)
{
    return ScopedSetting::exchange(homePageDraw(), std::move(draw));
}
