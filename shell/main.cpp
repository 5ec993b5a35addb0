#include "shell/Form1.h"
#include "shell/QtDialogPort.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrum"));
    QCoreApplication::setApplicationName(QStringLiteral("Norvale"));

    QtDialogPort port;
    Form1 form(port);
    port.setParentWindow(&form);
    form.Form_Load();
    form.show();
    return app.exec();
}
