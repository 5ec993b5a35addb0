#pragma once
#include "shell/DialogPort.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

// A dialog port for tests: answers come from queues the test fills, and
// every exchange is recorded exactly as the program asked for it. A dialog
// with no scripted answer gets the cancel answer (No for questions).
class ScriptedDialogPort : public DialogPort {
public:
    struct Shown {
        QString kind;  // "message", "input", "open", "save", "folder", "openFolder", "openFile", "web"
        QString text;  // message text, prompt, or dialog title
        QString title; // box title, or dialog filter
        QString extra; // input default; buttons and icon of a message as "Ok/None" etc.
    };

    QQueue<Answer> answers;
    QQueue<QString> inputs;
    QQueue<QStringList> openPicks;
    QQueue<QString> savePicks;
    // The type each save dialog reports as chosen; the filter's first type
    // when none is scripted.
    QQueue<QString> saveTypes;
    QQueue<QString> folderPicks;
    QList<Shown> shown;
    // Runs when a message box is shown, before it is answered (to act while
    // a handler waits on it).
    std::function<void(const QString &text)> onMessage;

    QStringList messages() const;          // texts of message boxes, in order
    void clear() { shown.clear(); }

    Answer messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText) override;
    QStringList openFiles(const QString &title, const QString &filter) override;
    QString saveFile(const QString &title, const QString &filter, QString *chosenType = nullptr) override;
    QString browseForFolder(const QString &title) override;
    void openFolder(const QString &path) override;
    void openFile(const QString &path) override;
    void openWebAddress(const QString &url) override;
};
