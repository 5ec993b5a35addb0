// "Load Sample/Example Files": the example files beside the program.
#include "shell/Form1.h"

#include "core/ListStore.h"
#include "shell/DialogPort.h"
#include "shell/StepTrap.h"
#include "sources/Samples.h"
#include "sources/TreeIntake.h"

void Form1::loadSamples()
{
    StepTrap trap(port_, QStringLiteral("PushButton8_Click"));
    const QString folder = SamplesFolder();
    QStringList names;
    trap.step(100, [&] { names = SampleFileNames(); });
    ListStore batch;
    for (const QString &name : std::as_const(names))
        trap.step({104, "sample path"}, [&] { batch.append(TreeIntake::join(folder, name)); }); // a failed one is skipped
    trap.step({104, "add the samples"}, [&] { sourceList().appendAll(batch); });
    bool open = true; // a question that failed opens the folder as Yes would
    trap.step(106, [&] {
        open = askYesNo(port_, QStringLiteral("Would you like this software to open the folder where these "
                                              "sample files are stored (so that you can view them before "
                                              "working with them)?"));
    });
    trap.step(108, [&] {
        if (open)
            port_.openFolder(folder + QLatin1Char('/'));
    });
}
