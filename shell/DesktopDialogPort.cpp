/*
 * Qt's dialogs for the running program. The text of each message box is written to the transcript
 * first, when one is named, and then shown by QtDialogPort. openFiles runs OpenFilesDialog, Qt's
 * own dialog rather than the desktop's, starting in LastFolder's folder. It then records the
 * folder of the first file picked.
 */
#include "shell/DesktopDialogPort.h"

#include "shell/LastFolder.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// Qt's file dialog in the multi-selection mode, except that one name that
// names nothing on disk is let through rather than refused with "File not
// found": a name typed on purpose is the user's to give.
class OpenFilesDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList files = selectedFiles();
        const QLineEdit *nameBox = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // ".." typed into the name box is a move to the parent folder, which QFileDialog must
        // handle itself.
        const bool typedMove = nameBox && nameBox->text() == QLatin1String("..");
        // A single non-empty name that does not exist is accepted through QDialog::accept, which
        // skips QFileDialog's existence check. Any other case goes through the normal checks.
        if (files.size() == 1 && !typedMove && !QFileInfo(files.first()).exists()
            && !files.first().isEmpty()) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

} // namespace

DesktopDialogPort::DesktopDialogPort()
    : transcript_(qEnvironmentVariable("NORVALE_DIALOG_TRANSCRIPT"))
{
}

void DesktopDialogPort::setDialogParent(QWidget *w)
{
    parent_ = w;
    // The window is stored for the open dialog and also handed to QtDialogPort for its own boxes.
    setParentWindow(w);
}

DialogPort::Answer DesktopDialogPort::messageBox(const QString &text, Buttons buttons, Icon icon,
                                                 const QString &title)
{
    transcribe(text);
    return QtDialogPort::messageBox(text, buttons, icon, title);
}

QStringList DesktopDialogPort::openFiles(const QString &title, const QString &filter)
{
    OpenFilesDialog dialog(parent_, title, LastFolder::get(), forThisPlatform(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList picks = dialog.selectedFiles();
    LastFolder::rememberFileIn(picks.value(0));
    return picks;
}

void DesktopDialogPort::transcribe(const QString &text)
{
    if (transcript_.isEmpty())
        return;
    QFile file(transcript_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QString line = text;
        // Line breaks become the two characters "\r" and "\n", so each message stays one line of
        // the transcript. The file is opened in append mode for every message.
        line.replace(QChar(u'\r'), QStringLiteral("\\r")).replace(QChar(u'\n'), QStringLiteral("\\n"));
        file.write(line.toUtf8() + '\n');
    }
}
