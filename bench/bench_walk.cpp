// Runs, in the real window drawn offscreen, what a user runs: "Add All Text
// File(s) In Folder" with the extension typed and the folder chosen, and
// with --filter then "Start Filtering" over that list, keeping the lines
// that contain the needle, match case ticked. The dialogs answer at once.
//
// usage: bench_walk [--list <file>] <folder> [extension]
//          prints: seconds files
//        bench_walk --walk-only [--list <file>] <folder> [extension]
//          the same walk and the same entries without the window: the
//          folder walk and the intake rules into a list store, no list
//          model, no progress window; the difference to the first form is
//          what the window adds
//        bench_walk --filter [--list <file>] <folder> <needle>
//          prints: seconds results add_seconds files
// <folder> is the chosen folder, without a trailing "/"; the extension is
// what the user types ("*" by default, every file). In --filter mode the
// walk takes every file, `seconds` is the filtering run alone and
// add_seconds the adding of the folder before it.
// --list writes the source list to <file>, one path per line, after the
// timing, so other tools can be given the same files.
#include "QuietPort.h"
#include "core/lists/ListStore.h"
#include "core/text/LocalFileName.h"
#include "shell/Form1.h"
#include "sources/FolderWalk.h"
#include "sources/TreeIntake.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>
#include <cstring>

namespace {

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// Answers the folder walk's two questions; every message goes to stderr
// unless it is the run's "Done.".
class BenchPort : public QuietPort {
public:
    QString extension, folder;
    Answer messageBox(const QString &text, Buttons, Icon, const QString &) override
    {
        if (text != QLatin1String("Done."))
            std::fprintf(stderr, "bench_walk: %s\n", qPrintable(text));
        return Answer::No;
    }
    QString inputBox(const QString &, const QString &, const QString &) override { return extension; }
    QString browseForFolder(const QString &) override { return folder; }
};

bool writeList(const char *file, const ListStore &sources)
{
    FILE *out = std::fopen(file, "wb");
    if (!out) {
        std::perror(file);
        return false;
    }
    for (qsizetype i = 1; i <= sources.count(); ++i) {
        const QByteArray bytes = LocalFileName::encode(sources.text(i));
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
        std::fputc('\n', out);
    }
    if (std::fclose(out) != 0) {
        std::perror(file);
        return false;
    }
    return true;
}

// The walk and the source entries as the button forms them, below the window.
void walkOnly(const QString &folder, const QString &extension, ListStore &entries)
{
    const QString pattern = TreeIntake::patternFor(extension);
    FolderWalk walk(folder + QLatin1Char('/'));
    walk.run([&](const FolderWalk::Folder &f) {
        const QString path = f.path.chopped(1);
        for (const QString &name : TreeIntake::matching(f.files, pattern))
            if (!TreeIntake::isLeftOut(name))
                entries.append(TreeIntake::repaired(TreeIntake::join(path, name)));
    });
}

int usage(const char *self)
{
    std::fprintf(stderr,
                 "usage: %s [--walk-only] [--list <file>] <folder> [extension]\n"
                 "       %s --filter [--list <file>] <folder> <needle>\n",
                 self, self);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool filter = false, onlyWalk = false;
    const char *listFile = nullptr;
    int a = 1;
    for (; a < argc && argv[a][0] == '-' && argv[a][1] == '-'; ++a) {
        if (std::strcmp(argv[a], "--filter") == 0)
            filter = true;
        else if (std::strcmp(argv[a], "--walk-only") == 0)
            onlyWalk = true;
        else if (std::strcmp(argv[a], "--list") == 0 && a + 1 < argc)
            listFile = argv[++a];
        else
            return usage(argv[0]);
    }
    if (a >= argc || (filter && a + 1 >= argc) || (filter && onlyWalk))
        return usage(argv[0]);

    BenchPort port;
    port.folder = LocalFileName::decode(argv[a]);
    port.extension = !filter && a + 1 < argc ? QString::fromUtf8(argv[a + 1]) : QStringLiteral("*");
    QElapsedTimer t;
    if (onlyWalk) {
        ListStore entries;
        t.start();
        walkOnly(port.folder, port.extension, entries);
        std::printf("%.4f %lld\n", seconds(t), (long long)entries.count());
        return listFile && !writeList(listFile, entries) ? 1 : 0;
    }
    Form1 form(port);
    t.start();
    form.addFolderTree();
    const double addSecs = seconds(t);
    const ListStore &sources = form.sourceList().store();
    if (!filter) {
        std::printf("%.4f %lld\n", addSecs, (long long)sources.count());
        return listFile && !writeList(listFile, sources) ? 1 : 0;
    }

    form.findChild<QRadioButton *>("Option1")->setChecked(true);
    form.findChild<QLineEdit *>("Text1")->setText(QString::fromUtf8(argv[a + 1]));
    form.findChild<QCheckBox *>("Check6")->setChecked(true);
    t.restart();
    form.startFiltering();
    const double secs = seconds(t);
    std::printf("%.4f %lld %.4f %lld\n", secs, (long long)form.resultList().count(), addSecs,
                (long long)sources.count());
    return listFile && !writeList(listFile, sources) ? 1 : 0;
}
