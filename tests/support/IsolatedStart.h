#pragma once
#include "core/base/ScopedSetting.h"

#include <QString>
#include <QTemporaryDir>

// A start of the program that touches nothing of the user's: settings go to
// an empty temporary folder, the program folder is another one, and the
// splash shows only briefly. Everything is put back when it goes.
class IsolatedStart {
public:
    IsolatedStart();
    QString programDir() const { return program_.path(); }

private:
    QTemporaryDir settings_;
    QTemporaryDir program_;
    ScopedSetting programFolder_, showSeconds_;
};
