/*
 * Points settings and the program folder at temporary folders, and shortens the splash, for one
 * test start.
 */
#include "support/IsolatedStart.h"

#include "shell/Splash.h"
#include "sources/ProgramFolder.h"

#include <QSettings>

IsolatedStart::IsolatedStart()
    : programFolder_(UseProgramFolder(program_.path())), showSeconds_(Splash::useShowSeconds(0.05))
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
}
