/*
 * Routes the dialog port's requests to Qt's standard dialogs and desktop services, each parented
 * to the window given to setParentWindow, or to none once that window is gone. Message and prompt
 * texts go through forDisplay, and filters go through forThisPlatform. Each file or folder dialog
 * starts in LastFolder's folder and hands its answer back to LastFolder, so the next dialog opens
 * where the last one ended.
 */
#include "shell/QtDialogPort.h"

#include "shell/LastFolder.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace {
// Messages break lines with bare carriage returns; Qt's labels break on line
// feeds, so each CR LF pair or lone CR is shown as one line break.
QString forDisplay(QString text)
{
    // CR LF pairs are replaced first, because replacing lone CRs first would turn each pair into
    // two line breaks: "a\r\nb\rc" becomes "a\nb\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    return text;
}

QString titleOrDefault(const QString &title) { return title.isEmpty() ? applicationTitle() : title; }
} // namespace

DialogPort::Answer QtDialogPort::messageBox(const QString &text, Buttons buttons, Icon icon,
                                            const QString &title)
{
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    titleOrDefault(title), forDisplay(text),
                    buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    parent_);
    // Plain text, so a message holding angle brackets shows them as written rather than as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    const int r = box.exec();
    // With only an OK button, the answer is Ok however the box was closed.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    // Any result but Yes counts as No.
    return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

QString QtDialogPort::inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent_, titleOrDefault(title), forDisplay(prompt),
                                                 QLineEdit::Normal, defaultText, &ok);
    // Cancel gives an empty string, just as accepting an empty entry does.
    return ok ? answer : QString();
}

QString QtDialogPort::forThisPlatform(QString filter)
{
    // Only the exact text "(*.*)" is replaced: "Pictures (*.png);;All Files (*.*)" becomes
    // "Pictures (*.png);;All Files (*)".
    filter.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    return filter;
}

QStringList QtDialogPort::openFiles(const QString &title, const QString &filter)
{
    const QStringList picks =
        QFileDialog::getOpenFileNames(parent_, title, LastFolder::get(), forThisPlatform(filter));
    // value(0) gives an empty string when the dialog was cancelled, rather than indexing an empty
    // list.
    LastFolder::rememberFileIn(picks.value(0));
    return picks;
}

QString QtDialogPort::saveFile(const QString &title, const QString &filter, QString *chosenType)
{
    QString selected;
    const QString answer = QFileDialog::getSaveFileName(parent_, title, LastFolder::get(),
                                                        forThisPlatform(filter), &selected,
                                                        QFileDialog::DontConfirmOverwrite);
    LastFolder::rememberFileIn(answer);
    if (chosenType) {
        // The type as the caller wrote it, not as it was shown here.
        const QStringList types = filter.split(QStringLiteral(";;"));
        *chosenType = types.value(0);
        // The dialog reports the selected filter in its converted form, so each type the caller
        // wrote is converted again before comparing: a selected "All Files (*)" maps back to "All
        // Files (*.*)". With no match, the first type stands.
        for (const QString &type : types)
            if (forThisPlatform(type) == selected)
                *chosenType = type;
    }
    return answer;
}

QString QtDialogPort::browseForFolder(const QString &title)
{
    const QString answer = QFileDialog::getExistingDirectory(parent_, title, LastFolder::get());
    LastFolder::rememberFolder(answer);
    return answer;
}

void QtDialogPort::openFolder(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtDialogPort::openFile(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtDialogPort::openWebAddress(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}
