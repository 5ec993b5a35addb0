/*
 * Turns the program's arguments into a CommandLine and answers the actions that need no window.
 * ProgramArguments decodes each argument as a file name, ReadCommandLine reads them from left to
 * right into entries or one deciding option, and AnswerWithoutWindow prints the help, the version
 * or the refusal and gives the exit status. A Start result passes through AnswerWithoutWindow
 * silently with status 0, leaving the entries to the caller.
 */
#include "shell/CommandLine.h"

#include "core/text/LocalFileName.h"

#include <cstdio>
#include <cstring>

namespace {
const char Usage[] = "Usage: norvale [FILE|FOLDER]...\n"
                     "Keep or drop the lines of text files that contain a text.\n"
                     "\n"
                     "Opens the window with each FILE, and every file of each FOLDER and its\n"
                     "subfolders, in the list of source files.\n"
                     "\n"
                     "  --help     show this help and end\n"
                     "  --version  show the version and end\n"
                     "  --         take every later argument as a FILE or FOLDER\n";
} // namespace

CommandLine ReadCommandLine(const QStringList &arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    for (const QString &arg : arguments) {
        // Every argument after "--" is an entry, even "--help". Before it, only an argument not
        // beginning with "-" is an entry.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-'))) {
            line.entries << arg;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("--version")) {
            // The first --help or --version returns at once, so later arguments are never read: "a
            // --version --help" gives Version, with "a" left in entries.
            line.action = arg == QLatin1String("--help") ? CommandLine::Action::Help : CommandLine::Action::Version;
            return line;
        } else {
            // Any other argument beginning with "-" refuses, including a lone "-": "-x" gives
            // Refuse with unknownOption "-x".
            line.action = CommandLine::Action::Refuse;
            line.unknownOption = arg;
            return line;
        }
    }
    return line;
}

QStringList ProgramArguments(int argc, char *argv[])
{
    QStringList arguments;
    // Starting at 1 skips the program's name, and strlen ends each argument at its first zero
    // byte.
    for (int i = 1; i < argc; ++i)
        arguments << LocalFileName::decode(QByteArrayView(argv[i], qsizetype(std::strlen(argv[i]))));
    return arguments;
}

int AnswerWithoutWindow(const CommandLine &line)
{
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(Usage, stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs("Norvale " NORVALE_VERSION "\n", stdout);
        return 0;
    case CommandLine::Action::Refuse:
        // The option goes out as the bytes it came as.
        std::fprintf(stderr, "norvale: unknown option '%s'\nTry 'norvale --help' for more information.\n",
                     LocalFileName::encode(line.unknownOption).constData());
        return 2;
    case CommandLine::Action::Start:
        break;
    }
    // Only Start reaches here.
    return 0;
}
