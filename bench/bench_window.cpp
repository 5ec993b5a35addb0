// Runs "Start Filtering" in the real window, shown and painted offscreen,
// on one file and one workload, and times it as a user sees it: from the
// click on the button to the moment "Done." is asked to show. The dialogs
// answer at once. Prints one line:
//   seconds results peak_rss_MiB
//
// usage: bench_window <file> <keep|drop> <needle> <cs|ci>
#include "QuietPort.h"
#include "core/ListStore.h"
#include "core/LocalFileName.h"
#include "shell/Form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

// Notes when "Done." is asked for; every other message goes to stderr.
class BenchPort : public QuietPort {
public:
    QElapsedTimer clock;
    double doneAt = -1;
    Answer messageBox(const QString &text, Buttons, Icon, const QString &) override
    {
        if (text == QLatin1String("Done."))
            doneAt = double(clock.nsecsElapsed()) / 1e9;
        else
            std::fprintf(stderr, "bench_window: %s\n", qPrintable(text));
        return Answer::No;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <file> <keep|drop> <needle> <cs|ci>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchPort port;
    Form1 form(port);
    ListStore pick;
    pick.append(LocalFileName::decode(argv[1]));
    form.sourceList().appendAll(pick);
    const bool keep = std::strcmp(argv[2], "keep") == 0;
    (keep ? form.keepContaining : form.keepNotContaining)->setChecked(true);
    (keep ? form.containingText : form.notContainingText)->setText(QString::fromUtf8(argv[3]));
    form.matchCaseBox->setChecked(std::strcmp(argv[4], "cs") == 0);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QTest::qWait(50); // the first paints settle

    port.clock.start();
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    if (port.doneAt < 0) {
        std::fprintf(stderr, "bench_window: the run did not end with \"Done.\"\n");
        return 1;
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%.4f %lld %.1f\n", port.doneAt, (long long)form.resultList().count(),
                double(ru.ru_maxrss) / 1024.0);
    return 0;
}
