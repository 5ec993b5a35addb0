#pragma once
#include <QString>
#include <QStringList>

// The example files that ship in the folder "Samples" beside the program.
// The folder, without a trailing "/".
QString SamplesFolder();
// The names of its files, hidden ones included, subfolders not, in display
// order; none when the folder is missing. Throws FolderError when it is
// there but cannot be listed.
QStringList SampleFileNames();
