#include "shell/DesktopDialogPort.h"
#include "shell/DialogPort.h"
#include "shell/Form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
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
    return app.exec();
}
