#pragma once
// The dialogs of the benches that drive the real window: each answers at
// once, with nothing chosen; a bench overrides the ones it needs.
#include "shell/DialogPort.h"

class QuietPort : public DialogPort {
public:
    Answer messageBox(const QString &, Buttons, Icon, const QString &) override { return Answer::No; }
    QString inputBox(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFiles(const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, QString * = nullptr) override { return {}; }
    QString browseForFolder(const QString &) override { return {}; }
    void openFolder(const QString &) override {}
    void openFile(const QString &) override {}
    void openWebAddress(const QString &) override {}
};
