// "Load Sample/Example Files": the example files beside the program.
#include "shell/Form1.h"

#include "core/lists/ListStore.h"
#include "shell/DialogPort.h"
#include "shell/StepTrap.h"
#include "sources/Samples.h"
#include "sources/TreeIntake.h"

namespace {
const QString Handler = QStringLiteral("PushButton8_Click");
// The handler's steps, by the numbers its error report shows. Two share a
// number and are told apart by their part names.
constexpr int ListNames = 100;
constexpr int SamplePath = 104; // part "sample path"
constexpr int AddSamples = 104; // part "add the samples"
constexpr int AskOpenFolder = 106;
constexpr int OpenFolder = 108;
} // namespace

void Form1::loadSamples()
{
    StepTrap trap(port_, Handler);
    const QString folder = SamplesFolder();
    QStringList names;
    trap.step(ListNames, [&] { names = SampleFileNames(); });
    ListStore batch;
    for (const QString &name : std::as_const(names)) // a failed one is skipped
        trap.step({SamplePath, "sample path"}, [&] { batch.append(TreeIntake::join(folder, name)); });
    trap.step({AddSamples, "add the samples"}, [&] { sourceList().appendAll(batch); });
    bool open = true; // a question that failed opens the folder as Yes would
    trap.step(AskOpenFolder, [&] {
        open = askYesNo(port_, QStringLiteral("Would you like this software to open the folder where these "
                                              "sample files are stored (so that you can view them before "
                                              "working with them)?"));
    });
    trap.step(OpenFolder, [&] {
        if (open)
            port_.openFolder(folder + QLatin1Char('/'));
    });
}
