#include "support/IsolatedStart.h"

#include "shell/Splash.h"
#include "sources/ProgramFolder.h"

#include <QSettings>

IsolatedStart::IsolatedStart()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
    SetProgramFolder(program_.path());
    Splash::setShowSeconds(0.05);
}

IsolatedStart::~IsolatedStart() { SetProgramFolder(QString()); }
