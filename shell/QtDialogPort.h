#pragma once
#include "shell/DialogPort.h"

#include <QPointer>
#include <QWidget>

// The dialog port as the running program shows it: Qt's own dialogs, modal
// to the main window.
class QtDialogPort : public DialogPort {
public:
    void setParentWindow(QWidget *w) { parent_ = w; }

    Answer messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText) override;
    QStringList openFiles(const QString &title, const QString &filter) override;
    QString saveFile(const QString &title, const QString &filter) override;
    QString browseForFolder(const QString &title) override;
    void openFolder(const QString &path) override;
    void openWebAddress(const QString &url) override;

private:
    QPointer<QWidget> parent_;
};
