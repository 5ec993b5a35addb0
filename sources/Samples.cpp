/*
 * Lists the samples folder; "*.*" admits every name, dotless ones too.
 */
#include "sources/Samples.h"

#include "sources/FolderListing.h"
#include "sources/ProgramFolder.h"

QString SamplesFolder() { return ProgramFolder() + QStringLiteral("/Samples"); }

QStringList SampleFileNames() { return ListFiles(SamplesFolder(), QStringLiteral("*.*")); }
