#pragma once
#include "shell/DialogPort.h"

#include <QPointer>
#include <QWidget>

// The dialog port as the running program shows it: Qt's own dialogs, modal
// to the main window. In the file dialogs, "All Files (*.*)" lists every
// file, those without a dot in their name too. The file dialogs and the
// folder browser open in the folder of the last answer given to any of
// them (LastFolder.h).
class QtDialogPort : public DialogPort {
public:
    void setParentWindow(QWidget *w) { parent_ = w; }

    Answer messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText) override;
    QStringList openFiles(const QString &title, const QString &filter) override;
    QString saveFile(const QString &title, const QString &filter, QString *chosenType = nullptr) override;
    QString browseForFolder(const QString &title) override;
    void openFolder(const QString &path) override;
    void openFile(const QString &path) override;
    void openWebAddress(const QString &url) override;

protected:
    // A dialog's file filter as this platform needs it: "*.*" would only
    // match names with a dot, so "All Files (*.*)" lists every file.
    static QString forThisPlatform(QString filter);

private:
    QPointer<QWidget> parent_;
};
