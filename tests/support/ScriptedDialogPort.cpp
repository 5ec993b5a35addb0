/*
 * Each call is logged in shown as one entry tagged with its kind, and then answered from its own
 * queue, front first. When that queue is empty the call gets an empty string, an empty list or No.
 * The test must therefore fill each queue in the order the program will ask. messages() reads the
 * log back and keeps only the message texts.
 */
#include "support/ScriptedDialogPort.h"

QStringList ScriptedDialogPort::messages() const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == QLatin1String("message"))
            out << s.text;
    return out;
}

DialogPort::Answer ScriptedDialogPort::messageBox(const QString &text, Buttons buttons, Icon icon,
                                                  const QString &title)
{
    // extra records buttons and icon as, for example, "YesNo/Warning"; any icon other than None is
    // written as Warning.
    shown.append({QStringLiteral("message"), text, title,
                  QString::fromLatin1(buttons == Buttons::Ok ? "Ok" : "YesNo") + QLatin1Char('/')
                      + QString::fromLatin1(icon == Icon::None ? "None" : "Warning")});
    // The hook runs before the queue is read, so it can still add the answer this box will get.
    if (onMessage)
        onMessage(text);
    // Ok-only boxes never take from answers, so that queue serves only Yes/No questions.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return answers.isEmpty() ? Answer::No : answers.dequeue();
}

QString ScriptedDialogPort::inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    shown.append({QStringLiteral("input"), prompt, title, defaultText});
    return inputs.isEmpty() ? QString() : inputs.dequeue();
}

QStringList ScriptedDialogPort::openFiles(const QString &title, const QString &filter)
{
    shown.append({QStringLiteral("open"), title, filter, QString()});
    return openPicks.isEmpty() ? QStringList() : openPicks.dequeue();
}

QString ScriptedDialogPort::saveFile(const QString &title, const QString &filter, QString *chosenType)
{
    shown.append({QStringLiteral("save"), title, filter, QString()});
    // With no scripted type the first entry of the filter is reported: "Text (*.txt);;All (*)"
    // gives "Text (*.txt)". This queue and savePicks advance separately, one item each per dialog.
    const QString type = saveTypes.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : saveTypes.dequeue();
    if (chosenType)
        *chosenType = type;
    return savePicks.isEmpty() ? QString() : savePicks.dequeue();
}

QString ScriptedDialogPort::browseForFolder(const QString &title)
{
    shown.append({QStringLiteral("folder"), title, QString(), QString()});
    return folderPicks.isEmpty() ? QString() : folderPicks.dequeue();
}

void ScriptedDialogPort::openFolder(const QString &path)
{
    shown.append({QStringLiteral("openFolder"), path, QString(), QString()});
}

void ScriptedDialogPort::openFile(const QString &path)
{
    shown.append({QStringLiteral("openFile"), path, QString(), QString()});
}

void ScriptedDialogPort::openWebAddress(const QString &url)
{
    shown.append({QStringLiteral("web"), url, QString(), QString()});
}
