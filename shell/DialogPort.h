#pragma once
#include <QString>
#include <QStringList>

// Every modal exchange with the user and every hand-off to the desktop goes
// through this interface. The window uses QtDialogPort; tests script answers
// with a ScriptedDialogPort and read back exactly what was shown.
class DialogPort {
public:
    enum class Buttons { Ok, YesNo };
    enum class Icon { None, Warning };
    enum class Answer { Ok, Yes, No };

    virtual ~DialogPort() = default;

    // Shows a modal message box; an empty title stands for the application title.
    virtual Answer messageBox(const QString &text, Buttons buttons, Icon icon,
                              const QString &title) = 0;
    // Asks for a line of text; Cancel answers the empty string.
    virtual QString inputBox(const QString &prompt, const QString &title,
                             const QString &defaultText) = 0;
    // Multi-selection open dialog; an empty list means cancel.
    virtual QStringList openFiles(const QString &title, const QString &filter) = 0;
    // Save dialog that does not confirm overwriting itself; empty means cancel.
    // With chosenType, it is set to the type of the filter (one of its
    // ";;"-separated parts, as written there) that was selected when the
    // user confirmed.
    virtual QString saveFile(const QString &title, const QString &filter, QString *chosenType = nullptr) = 0;
    // Folder browser; empty means cancel.
    virtual QString browseForFolder(const QString &title) = 0;
    // Opens a folder in the desktop's file browser, without waiting.
    virtual void openFolder(const QString &path) = 0;
    // Opens a file with the desktop's own program for it, without waiting.
    virtual void openFile(const QString &path) = 0;
    // Opens a web address in the desktop's web browser, without waiting.
    virtual void openWebAddress(const QString &url) = 0;
};

// The application title shown by message and input boxes that name none.
inline const QString &applicationTitle()
{
    static const QString title = QStringLiteral("Norvale");
    return title;
}

// A message that only informs: OK, no icon, the application title.
inline void showMessage(DialogPort &port, const QString &text)
{
    port.messageBox(text, DialogPort::Buttons::Ok, DialogPort::Icon::None, applicationTitle());
}

// A question: Yes and No, no icon, the application title. True for Yes.
inline bool askYesNo(DialogPort &port, const QString &text)
{
    return port.messageBox(text, DialogPort::Buttons::YesNo, DialogPort::Icon::None, applicationTitle())
        == DialogPort::Answer::Yes;
}
