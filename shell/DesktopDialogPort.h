#pragma once
#include "shell/QtDialogPort.h"

#include <QFile>
#include <QPointer>

// The dialog port of the running program: Qt's dialogs, with an open dialog
// that behaves as "Add Text File(s)" needs it, and an optional transcript.
//
// The open dialog selects several files, and a single name typed into its
// name box is returned even when no such file exists. It is always Qt's own
// dialog, so that it behaves the same on every desktop. "All Files (*.*)"
// lists every file, also those without a dot in their name.
//
// When the environment names a file in NORVALE_DIALOG_TRANSCRIPT, the text
// of every message box is appended to it as one line (line breaks shown as
// "\r"), for whoever drives the program from outside, as the end-to-end
// test does.
class DesktopDialogPort : public QtDialogPort {
public:
    DesktopDialogPort();

    void setDialogParent(QWidget *w);

    Answer messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title) override;
    QStringList openFiles(const QString &title, const QString &filter) override;

private:
    void transcribe(const QString &text);

    QPointer<QWidget> parent_;
    QString transcript_;
};
