// Processes: the host-running check and starting the host.
#pragma once

#include "lib/os/Types.h"

#include <memory>
#include <string>
#include <vector>

// True when a live process is the program at exePath (its full path, in
// Windows or platform form; a bare file name checks the names only). On
// POSIX, from the process table (/proc), a process is that program when
//  - its first command-line argument has the program's file name (the part
//    after the last '\' or '/', compared without regard to case): Wine puts
//    the program's Windows path there once it runs;
//  - or that argument is a Wine loader ("wine", "wine64", "wine-preloader",
//    "wine64-preloader") and the second one has the program's file name:
//    Wine is still starting it;
//  - or its executable is a Wine loader and it maps the program's file (same
//    device and inode): a launcher gave it another first word, or Wine names
//    it by its short (8.3) name.
// Each process's command line is read only as far as these rules need; one
// call reads the table once.
BOOL OS_IsProgramRunning(const char* exePath);

// Where the running check reads the process table: a folder laid out as
// /proc (a folder per process id, holding "cmdline", "stat", "exe" and
// "maps"), or nullptr for the system's own /proc. Tests put a fake table in
// its place; the program itself never calls this.
void OS_SetProcessTable(const char* nativeFolder);
// The folder the running check reads ("/proc" unless a test set another).
std::string OS_GetProcessTable();

// A program started by OS_StartProgram, for OS_HasProgramEnded.
struct OS_STARTED_PROGRAM {
    struct State;
    std::shared_ptr<State> state;
};

// Starts a program with each argument passed as its own argument (never
// through a shell). Paths are in Windows form; a Windows program (.exe) is
// started through wine ($WINE when set), its file arguments left in Windows
// form. The program gets a UTF-8 character type locale when the user's is
// not, so that names beyond ASCII reach it whole. Returns 1 when the program
// was started; pStarted (when not null) then lets the caller see it end.
BOOL OS_StartProgram(const char* exePath, const std::vector<std::string>& args,
                     OS_STARTED_PROGRAM* pStarted = nullptr);

// True once a program started by OS_StartProgram has ended (or when it was
// never started).
BOOL OS_HasProgramEnded(const OS_STARTED_PROGRAM& program);
