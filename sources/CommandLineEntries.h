#pragma once
#include <QString>
#include <QStringList>

// How the files and folders named on the command line become entries.
namespace CommandLineEntries {

// The absolute path of an argument as typed: a relative one joined to the
// working folder. ".." is left for the kernel to resolve, since a link
// before it decides where it leads ("lnk/../x.txt" is a file beside the
// link's target, not beside the link); only "." components, doubled
// separators and a trailing one, which name nothing else, are dropped.
QString absolutePath(const QString &given, const QString &workingFolder);

// One message for the names that could not be added, each given as
// "PATH (reason)": the first few, then how many more.
QString notAddedSummary(const QStringList &named);

} // namespace CommandLineEntries
