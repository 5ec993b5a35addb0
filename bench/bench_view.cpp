// Scrolling a long result list in the real window, shown and painted
// offscreen: fills the result list with 10 million log-like entries, as a
// run for "WARN" would (so every row shown is matched again for its
// highlight), then times keys a user presses in it, each with the repaint
// it causes.
//
// usage: bench_view [entries]
// BENCH_REPS=n in the environment: key presses per row (default 20).
// Prints one row per key, with the median milliseconds and their range:
//   fill            <s>   the list filled and shown
//   page-down       <median ms> (<min>-<max>)
//   end             (Ctrl+End: to the last entry, then Ctrl+Home back)
//   home
#include "BenchStats.h"
#include "QuietPort.h"
#include "core/lists/ListStore.h"
#include "core/matching/Matcher.h"
#include "shell/Form1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The key's events and the repaint of the view they cause, in milliseconds.
double timeKey(QAbstractItemView *view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QElapsedTimer t;
    t.start();
    QTest::keyClick(view, key, modifiers);
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

void row(const char *name, const std::vector<double> &ms)
{
    const BenchStats::Spread s = BenchStats::spreadOf(ms);
    std::printf("%-12s %8.2f (%.2f-%.2f) ms\n", name, s.median, s.low, s.high);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qsizetype n = argc > 1 ? qsizetype(std::atoll(argv[1])) : 10'000'000;
    const int reps = BenchStats::reps(20);

    QuietPort port;
    Form1 form(port);
    QElapsedTimer t;
    t.start();
    ListModel &results = form.resultList();
    char line[160];
    for (qsizetype i = 0; i < n; ++i) {
        const int len = std::snprintf(line, sizeof line, "2024-03-%02d %02d:%02d:%02d WARN worker-%03d id=%08llx",
                                      int(i % 28) + 1, int(i / 3600 % 24), int(i / 60 % 60), int(i % 60),
                                      int(i % 997), static_cast<unsigned long long>(i * 2654435761ULL));
        results.store().appendBytes(line, size_t(len));
    }
    results.sync();
    results.setMatch({Matcher::Keep::Containing, QStringLiteral("warn"), false, false});
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    auto *const view = form.findChild<QAbstractItemView *>("ListView2");
    view->setFocus();
    view->setCurrentIndex(results.index(0, 0));
    QCoreApplication::processEvents();
    std::printf("%-12s %8.3f s (%lld entries)\n", "fill", double(t.nsecsElapsed()) / 1e9,
                static_cast<long long>(results.rowCount()));

    std::vector<double> down, end, home;
    for (int i = 0; i < reps; ++i)
        down.push_back(timeKey(view, Qt::Key_PageDown));
    for (int i = 0; i < reps; ++i) {
        end.push_back(timeKey(view, Qt::Key_End, Qt::ControlModifier));
        home.push_back(timeKey(view, Qt::Key_Home, Qt::ControlModifier));
    }
    row("page-down", down);
    row("end", end);
    row("home", home);
    const int last = view->currentIndex().row();
    return last == 0 ? 0 : 1;
}
