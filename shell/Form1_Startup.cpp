// Start-up and shut-down of the main window.
#include "shell/Form1.h"

#include "core/reading/FileExists.h"
#include "shell/DialogPort.h"
#include "shell/Looks.h"
#include "shell/SearchHistory.h"
#include "shell/Splash.h"
#include "shell/Startup.h"
#include "sources/ProgramFolder.h"

#include <cstdio>
#include <unistd.h>

#ifdef NORVALE_SANITIZED
#include <sanitizer/lsan_interface.h>
#endif

namespace {
std::function<void()> &endProgram()
{
    static std::function<void()> end;
    return end;
}
} // namespace

// Runs once, while the window is still hidden. No step reports a failure: a
// missing or unloadable skin, icon, pointer or splash picture is left out.
void Form1::startUp()
{
    CenterForm(*this);
    LoadSkin(*this);
    setWindowTitle(applicationTitle());
    const QIcon icon = LoadProductIcon();
    if (!icon.isNull())
        setWindowIcon(icon);
    // Only the picture is set here; the hover feedback shows it.
    const QString handPath = ProgramFolder() + QStringLiteral("/HAND-M.CUR");
    if (FileExists(handPath))
        if (const std::optional<QCursor> hand = LoadCursorFile(handPath))
            setMouseIcon(*hand);
    containingHistory_->keepWithSettings();
    notContainingHistory_->keepWithSettings();
    MaybeShowHomePage(port_);
    splash_ = std::make_unique<Splash>();
    splash_->SplashShow();
    sourceList_.setHeading(QStringLiteral("Text File(s)"));
    sourceView->setColumnWidth(0, px(7000));
    resultList_.setHeading(QStringLiteral("Result(s)"));
    resultView->setColumnWidth(0, px(7000));
    keepColumnsWithSettings();
}

// Ends the process at once: no question, nothing saved, and no further
// event of any window runs, even when a handler is waiting inside a nested
// event loop (a message box, the save's event pump) further down the stack.
// Quitting the event loop would return into that handler and let it go on.
void Form1::shutDown()
{
    if (endProgram()) {
        endProgram()();
        return;
    }
    std::fflush(nullptr);
#ifdef NORVALE_SANITIZED
    // The fast exit skips the leak check that a normal exit runs.
    if (__lsan_do_recoverable_leak_check() != 0)
        ::_exit(23);
#endif
    ::_exit(0);
}

ScopedSetting Form1::useEndProgram(std::function<void()> end)
{
    return ScopedSetting::exchange(endProgram(), std::move(end));
}
