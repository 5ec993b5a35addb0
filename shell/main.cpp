#include "shell/CommandLine.h"
#include "shell/DesktopDialogPort.h"
#include "shell/DialogPort.h"
#include "shell/Form1.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    // Read before the application exists, so that --help needs no display.
    const CommandLine line = ReadCommandLine(ProgramArguments(argc, argv));
    if (line.action != CommandLine::Action::Start)
        return AnswerWithoutWindow(line);

    // Qt sees only the program's name: the arguments are files and folders,
    // and Qt would take one named like one of its options ("-style") for that.
    static int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrum"));
    QCoreApplication::setApplicationName(applicationTitle());
    // The desktop entry's name, by which the desktop (Wayland's above all)
    // matches the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.kestrum.Norvale"));

    DesktopDialogPort port;
    Form1 form(port);
    port.setDialogParent(&form);
    form.startUp();
    form.show();
    // Once the window runs, so that any message it shows stands over it.
    if (!line.entries.isEmpty())
        QTimer::singleShot(0, &form, [&form, &line] { form.addCommandLineEntries(line.entries); });
    return app.exec();
}
