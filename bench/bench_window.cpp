// Runs "Start Filtering" in the real window, shown and painted offscreen,
// on one file and one workload, and times it as a user sees it: from the
// click on the button to the moment "Done." is asked to show. The dialogs
// answer at once. Prints one line:
//   seconds results peak_rss_MiB
//
// usage: bench_window <file> <keep|drop> <needle> <cs|ci>
//
// With --folder, the sources are a folder tree, added as a user adds one:
// a click on "Add All Text File(s) In Folder", the extension typed ("c"
// for "*.c", "*" for all) and the folder chosen in its dialogs, answered
// by the bench. Then the same click on "Start Filtering". Prints:
//   seconds results peak_rss_MiB add_seconds files
// where seconds is the click on "Start Filtering" to "Done." and
// add_seconds the click on the folder button to its return.
// usage: bench_window --folder <folder> <extension> <keep|drop> <needle> <cs|ci>
#include "QuietPort.h"
#include "core/lists/ListStore.h"
#include "core/text/LocalFileName.h"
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
    QString extension, folder;
    QString inputBox(const QString &, const QString &, const QString &) override { return extension; }
    QString browseForFolder(const QString &) override { return folder; }
};

} // namespace

int main(int argc, char **argv)
{
    const bool tree = argc > 1 && std::strcmp(argv[1], "--folder") == 0;
    if (argc < (tree ? 7 : 5)) {
        std::fprintf(stderr,
                     "usage: %s <file> <keep|drop> <needle> <cs|ci>\n"
                     "       %s --folder <folder> <extension> <keep|drop> <needle> <cs|ci>\n",
                     argv[0], argv[0]);
        return 2;
    }
    char **job = argv + (tree ? 3 : 1); // <keep|drop> is job[1]
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchPort port;
    Form1 form(port);
    const bool keep = std::strcmp(job[1], "keep") == 0;
    // The controls as a user's tools find them, by their object names.
    form.findChild<QRadioButton *>(keep ? "Option1" : "Option2")->setChecked(true);
    form.findChild<QLineEdit *>(keep ? "Text1" : "Text2")->setText(QString::fromUtf8(job[2]));
    form.findChild<QCheckBox *>("Check6")->setChecked(std::strcmp(job[3], "cs") == 0);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QTest::qWait(50); // the first paints settle

    double addSecs = 0;
    if (tree) {
        port.folder = LocalFileName::decode(argv[2]);
        port.extension = QString::fromUtf8(argv[3]);
        port.clock.start();
        QTest::mouseClick(form.findChild<QPushButton *>("PushButton3"), Qt::LeftButton);
        addSecs = double(port.clock.nsecsElapsed()) / 1e9;
        if (form.sourceList().store().count() == 0) {
            std::fprintf(stderr, "bench_window: the folder gave no file\n");
            return 1;
        }
    } else {
        ListStore pick;
        pick.append(LocalFileName::decode(argv[1]));
        form.sourceList().appendAll(pick);
    }

    port.clock.start();
    QTest::mouseClick(form.findChild<QPushButton *>("PushButton2"), Qt::LeftButton);
    if (port.doneAt < 0) {
        std::fprintf(stderr, "bench_window: the run did not end with \"Done.\"\n");
        return 1;
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%.4f %lld %.1f", port.doneAt, (long long)form.resultList().count(), double(ru.ru_maxrss) / 1024.0);
    if (tree)
        std::printf(" %.4f %lld", addSecs, (long long)form.sourceList().store().count());
    std::printf("\n");
    return 0;
}
