// The help file beside the executable: its path ("VantroHX.exe" gives
// "VantroHX.HLP" in the same folder), one registered path per process, and
// the "path>window" form of a secondary help window. Opening the help lives
// in the window half (lib/base/WINDOW.h: HLPFILE_SetWindow,
// HLPFILE_ShowContents).
#pragma once

#include "lib/os/Types.h"

// A process handle as the registration table keeps it.
using HLPFILE_PROCESS = const void*;

// The handle of the current process: the same value on every call.
HLPFILE_PROCESS HLPFILE_CurrentProcess();

// Makes the help path from the module's file name with the extension
// ".HLP" and registers it for the current process. A null instance, or a
// module without a name: pre-condition report, 0. The program's own module
// is the only one there is.
BOOL HLPFILE_Construct(const void* hInstance);
// The same from a module's path (Windows form).
BOOL HLPFILE_ConstructFromPath(const char* modulePath);
// Stores the path in the first slot that is empty or already holds the
// process; 0 when all 20 slots hold other processes or the path is too long.
BOOL HLPFILE_Register(HLPFILE_PROCESS hProcess, const char* path);
// The path registered for the current process, else the help path.
const char* HLPFILE_GetPath();
// path, ">" and the window name in out (272 characters with the
// terminator); 0 and out empty when it does not fit.
BOOL HLPFILE_MakeWindowTarget(const char* path, const char* windowName, char* out);
constexpr int HLPFILE_TARGET_SIZE = 272;
// The manual that the program ships beside the executable, in the help
// path's folder ("VantroHX.html"); 0 when that does not fit.
BOOL HLPFILE_GetManualPath(const char* helpPath, char* out);
constexpr const char* HLPFILE_MANUAL_NAME = "VantroHX.html";

// For tests: every slot and the help path emptied.
void HLPFILE_ResetForTests();
