// "Start Filtering": the filtering run.
#include "shell/Form1.h"

#include "core/FilterEngine.h"
#include "core/ListStore.h"
#include "core/SourceError.h"
#include "shell/DialogPort.h"
#include "shell/WorkFeedback.h"
#include "shell/StepTrap.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>

namespace {

const QString Handler = QStringLiteral("PushButton2_Click");

struct RunOptions {
    bool option1;
    QString text1;
    bool option2;
    QString text2;
};

// The steps from 108 to 138 one by one, each through the trap. The engine
// gives the same results; this form is what runs when a test has armed one
// of these steps to fail, so that the run's continuation rules can be seen.
void filterStepwise(StepTrap &trap, ListModel &sources, ListModel &results, const RunOptions &o,
                    Qt::CaseSensitivity cs)
{
    QString path, text;
    QStringList pieces;
    auto pieceAt = [&](qsizetype j) -> const QString & {
        if (j < 0 || j >= pieces.size())
            throw StepError(QStringLiteral("Subscript out of range"));
        return pieces.at(j);
    };
    auto pieceBody = [&](qsizetype j) {
        const bool empty = trap.value(122, false, [&] { return pieceAt(j).isEmpty(); });
        if (!empty) {
            if (trap.value(124, true, [&] { return o.option1; })) {
                if (trap.value(126, true, [&] { return pieceAt(j).indexOf(o.text1, 0, cs) >= 0; }))
                    trap.step(128, [&] { results.append(pieceAt(j)); });
            } else if (trap.value(130, true, [&] { return o.option2; })) {
                if (trap.value(132, true, [&] { return pieceAt(j).indexOf(o.text2, 0, cs) < 0; }))
                    trap.step(134, [&] { results.append(pieceAt(j)); });
            }
        }
        return trap.step(136, [] {});
    };
    auto fileBody = [&](qsizetype i) {
        trap.step(110, [&] { path = sources.text(i); });
        text = trap.value(112, QString(), [&] { return ReadWholeFile(path); });
        if (!trap.value(114, false, [&] { return text.isEmpty(); })) {
            trap.step(116, [&] { text.remove(QChar(u'\r')); });
            trap.step(118, [&] { pieces = text.split(QChar(u'\n')); });
            qsizetype count = 0;
            if (trap.step(120, [&] { count = pieces.size(); })) {
                for (qsizetype j = 0; j < count; ++j)
                    if (!pieceBody(j))
                        break;
            } else {
                pieceBody(0);
            }
        }
        return trap.step(138, [] {});
    };

    qsizetype n = 0;
    if (trap.step(108, [&] { n = sources.count(); })) {
        for (qsizetype i = 1; i <= n; ++i)
            if (!fileBody(i))
                break;
    } else {
        fileBody(0);
    }
}

// The steps from 108 to 138 through the engine: each file read once, in
// blocks, its accepted lines appended straight to the result store.
void filterFiles(StepTrap &trap, Form1 &form, const RunOptions &o, bool matchCase)
{
    ListModel &sources = form.ListView1->items();
    ListModel &results = form.ListView2->items();
    const LineTest test = o.option1   ? LineTest(LineTest::Keep::Containing, o.text1, matchCase)
                          : o.option2 ? LineTest(LineTest::Keep::NotContaining, o.text2, matchCase)
                                      : LineTest(LineTest::Keep::Nothing, QString(), matchCase);
    FilterEngine engine(test, results.store());
    SourceReader reader;
    WorkFeedback feedback(&form, applicationTitle(), WorkFeedback::Input::Held);
    const qsizetype n = sources.count();
    QString path;
    for (qsizetype i = 1; i <= n; ++i) {
        trap.step(110, [&] { path = sources.text(i); });
        const QString label = QStringLiteral("Filtering %1 (%2 of %3)")
                                  .arg(QFileInfo(path).fileName()).arg(i).arg(n);
        auto progress = [&](qint64 done, qint64 size) {
            const double inFile = size > 0 ? qMin(1.0, double(done) / double(size)) : 0.0;
            feedback.tick((double(i - 1) + inFile) / double(n), label, [&] { results.sync(); });
        };
        trap.step(112, [&] {
            struct Publish { // the view learns of this file's lines, kept or taken back
                ListModel &m;
                ~Publish() { m.sync(); }
            } publish{results};
            engine.filterFile(path, reader, progress);
        });
        feedback.tick(double(i) / double(n), label, [&] { results.sync(); });
    }
    results.sync();
}

} // namespace

void Form1::PushButton2_Click()
{
    StepTrap trap(port_, Handler);
    if (trap.value(100, true, [&] { return ListView1->items().count() >= 1; })) {
        trap.step(102, [&] { setMousePointer(PointerBusy); });
        int compareMode = 1;
        trap.step(104, [&] { compareMode = Check6->checkState() == Qt::Checked ? 0 : 1; });
        trap.step(106, [&] { ListView2->items().clear(); });
        // The window takes no input during the run, so the options read now
        // hold for every line.
        const RunOptions options{Option1->isChecked(), Text1->text(), Option2->isChecked(), Text2->text()};
        if (FaultHook::armedWithin(Handler, 108, 138))
            filterStepwise(trap, ListView1->items(), ListView2->items(), options,
                           compareMode == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive);
        else
            filterFiles(trap, *this, options, compareMode == 0);
        trap.step(140, [&] { showMessage(port_, QStringLiteral("Done.")); });
    } else {
        trap.step(142, [&] { showMessage(port_, QStringLiteral("No files added.")); });
    }
    trap.step(144, [&] { setMousePointer(PointerDefault); });
}
