// Import and export of set text files, without their dialogs: what the
// sets list's Import, Export Set and Export All commands write and read.
#pragma once

#include "lib/os/Types.h"

class CPlugInSet;
class CPlugInSetList;
class CVantroDoc;

// Appends copies of the base sets that a set names with '+' or '-' (names
// without a base set are skipped). Always TRUE.
BOOL CollectReferencedBaseSets(const CPlugInSet& set, CPlugInSetList& list);

// Export Set To Text File. A base set is written alone as a base set; a
// regular set after the base sets it uses (when bExportBaseSets), as a
// regular set. FALSE when the file could not be created or written.
BOOL ExportSetToTextFile(const char* path, const CPlugInSet& set, BOOL bBaseSet,
                         BOOL bExportBaseSets);

// Export All Sets of the main list: the document's base sets, then its
// regular sets, then (bMasterList) a set "Installed Plug-Ins" holding every
// plug-in of the master list. FALSE when the file could not be written.
BOOL ExportAllSets(const char* path, CVantroDoc& doc, BOOL bMasterList);

// Import Set From Text File into the main list: regular sets are appended to
// the document's sets, base sets to its base sets. Returns the number of
// records read, or -1 when the file cannot be opened or not read to its end
// (nothing is added then).
int ImportSetsFromTextFile(const char* path, CVantroDoc& doc);
