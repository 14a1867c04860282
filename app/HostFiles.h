// The program's own files beside a host: the master file, the lock that lets
// one writer at a time change the host, the journal of a switch under way,
// the catalogue of the plug-in files read, and the temporary files of their
// writing ("<name>.vhxtmp...",
// FileWriter.h). Their names are defined here and nowhere else.
#pragma once

#include <string_view>

// The master file, in the host's folder.
inline constexpr const char* kMasterFileName = "config.VantroHX";
// The writers' lock beside it (HostSession.h).
inline constexpr const char* kLockFileName = "config.VantroHX.lock";
// The switch journal beside it (SwitchJournal.h).
inline constexpr const char* kJournalFileName = "config.VantroHX.journal";
// What reading each plug-in file gave, beside it (PlugInCatalogue.h).
inline constexpr const char* kCatalogueFileName = "config.VantroHX.catalogue";

// Whether a file name (no folder) is the name of one of those files in any
// letter case and with any trailing dots and blanks (which Windows drops),
// or of a temporary file of the writing of one.
bool HOSTFILES_IsOwnName(std::string_view name);

// Whether path (Windows form) names one of those files, however it is
// spelled: the file's long form (OS_GetLongPathName, through short names,
// the default stream's name and trailing dots) has one of their names, or
// it is the very file of one of them in its folder (another name of it).
bool HOSTFILES_IsOwnFile(const char* path);
