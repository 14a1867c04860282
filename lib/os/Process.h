// Processes: the host-running check and starting the host.
#pragma once

#include "lib/os/Types.h"

#include <string>
#include <vector>

// True when a live process's first command-line argument has this file name
// (the part after the last '\' or '/' of both, compared without regard to
// case). On POSIX the processes are found through /proc.
BOOL OS_IsProgramRunning(const char* exeFileName);

// Starts a program with each argument passed as its own argument (never
// through a shell). Paths are in Windows form; a Windows program (.exe) is
// started through wine ($WINE when set), its file arguments left in Windows
// form. Returns 1 when the program was started.
BOOL OS_StartProgram(const char* exePath, const std::vector<std::string>& args);
