#pragma once
#include <QString>
#include <QStringList>

// What `norvale [FILE|FOLDER]...` asks for. Read before any window or
// display exists, so that --help and --version work without one.
struct CommandLine {
    enum class Action { Start, Help, Version, Refuse };
    Action action = Action::Start;
    // For Start: the files and folders to list, in the order given, as
    // typed (relative ones still relative).
    QStringList entries;
    // For Refuse: the option that is not known.
    QString unknownOption;
};

// Reads the arguments after the program's name. The first --help or
// --version decides, as does the first unknown option (anything else that
// begins with "-"); after "--" every argument is an entry.
CommandLine ReadCommandLine(const QStringList &arguments);
// The arguments after the program's name, each decoded as a file name
// (LocalFileName.h), so that any name the file system holds comes through.
QStringList ProgramArguments(int argc, char *argv[]);

// For an action other than Start: prints the usage or the version on
// standard output, or the refusal on standard error, and returns the exit
// status (0, or 2 for a refusal). Start prints nothing and returns 0.
int AnswerWithoutWindow(const CommandLine &line);
