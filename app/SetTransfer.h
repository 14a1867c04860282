// Import and export of set text files, without their dialogs: what the
// sets list's Import, Export Set and Export All commands write and read.
#pragma once

#include "lib/os/Types.h"

#include <functional>
#include <string>

class CPETWriter;
class CPlugInSet;
class CPlugInSetList;
class CVantroDoc;

// Appends copies of the base sets that a set names with '+' or '-' (names
// without a base set are skipped). Always TRUE.
BOOL CollectReferencedBaseSets(const CPlugInSet& set, CPlugInSetList& list);

// What an export makes of the path it is given.
enum class EXPORT_FILE : int {
    Ok,          // the file to write
    ProgramFile, // one of the program's own files (HostFiles.h), which a set text never replaces
    NoFile,      // no file can be written there (an empty path, a stream of a file)
};

// The file an export writes for path (Windows form): the file the system
// would write for it, in its long form (OS_GetLongPathName: "x.pet." and
// "x.pet::$DATA" are x.pet, a short name is its long name), which is also
// the name to tell the user.
EXPORT_FILE ResolveExportFile(const char* path, std::string& file);

// Writes the records that write gives its writer into the file an export
// writes for path. FALSE when ResolveExportFile refuses the path, the file
// cannot be created, or not every line reached it (the close included).
BOOL WriteExportFile(const char* path, const std::function<BOOL(CPETWriter&)>& write);

// Export Set To Text File. A base set is written alone as a base set; a
// regular set after the base sets it uses (when bExportBaseSets), as a
// regular set. FALSE when the file could not be created or written, and for
// a path that ResolveExportFile refuses.
BOOL ExportSetToTextFile(const char* path, const CPlugInSet& set, BOOL bBaseSet,
                         BOOL bExportBaseSets);

// Export All Sets of the main list: the document's base sets, then its
// regular sets, then (bMasterList) a set "Installed Plug-Ins" holding every
// plug-in of the master list. FALSE when the file could not be written, and
// for a path that ResolveExportFile refuses.
BOOL ExportAllSets(const char* path, CVantroDoc& doc, BOOL bMasterList);

// Import Set From Text File into the main list: regular sets are appended to
// the document's sets, base sets to its base sets. Returns the number of
// records read, or -1 when the file cannot be opened or not read to its end
// (nothing is added then).
int ImportSetsFromTextFile(const char* path, CVantroDoc& doc);
