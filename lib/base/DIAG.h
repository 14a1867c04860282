// The diagnostic record: pre-condition and assertion reports of the function
// library, and the traces of its modules.
//
// A report reaches the debugger output as the module title, then the message
// "<heading> in file: <source> at line: <n> (<module title>)", then "\n".
// Whether the debugger sees it is governed by the output mode of the one
// process-wide record and by the profile switch (key "ZizidoMaster" of the
// section "windows" equal to "OwlPerch"). Nothing here ever stops the program.
#pragma once

#include "lib/os/Types.h"

constexpr WORD DIAG_MODE_INFOBOX = 1;  // an information box per report (not used here)
constexpr WORD DIAG_MODE_OKCANCEL = 2; // an OK/Cancel box, Cancel ends the process
constexpr WORD DIAG_MODE_DEBUGGER = 4; // the debugger output
constexpr WORD DIAG_MODE_LOGFILE = 8;  // appended to the record's log file

constexpr int DIAG_TYPE_ASSERT = 1;
constexpr int DIAG_TYPE_PRECONDITION = 2;

constexpr DWORD DIAG_MAGIC = 0x47414944; // "DIAG"

// The record. Allocated zero-filled once and never freed (until a test
// resets it).
struct DIAGNOSTIC {
    DWORD dwMagic;
    char szMessage[2048];
    WORD wMode;
    char szLogFile[261];
    char szCaption[255];
    char szPreCondition[255];
    char szAssertion[255];
    char szModuleTitle[262];
};

// Allocates a record. hModule null means the program's own executable; the
// module title is the file name of that executable. Each text comes from the
// string resource with that id when the id is not 0 and the program has such
// a string, otherwise from its default ("Diagnostic Message",
// "Pre-condition determined.", "Assertion determined."). Mode 0.
// Null when the record cannot be allocated.
DIAGNOSTIC* DIAG_Construct(const void* hModule, UINT idCaption, UINT idPreCondition,
                           UINT idAssertion);
// DIAG_Construct with all ids 0, installed as the process's record. A record
// installed before is replaced (and freed). 0 when allocation fails.
BOOL DIAG_Init(const void* hModule);
// The installed record, or null.
DIAGNOSTIC* DIAG_GetRecord();

// Sets the mode of the installed record, adding DIAG_MODE_DEBUGGER when the
// profile switch is on. 0 with no record.
BOOL DIAG_SetMode(WORD mode);
// The profile switch, read on first use and remembered.
BOOL DIAG_IsSwitchOn();
// Sets the log file path of the installed record (for DIAG_MODE_LOGFILE).
// 0 with no record, a null path or one longer than 260 characters.
BOOL DIAG_SetLogFile(const char* path);

// Formats and routes one report (type 1 assertion, 2 pre-condition); the
// expression text, when given, is the heading. Returns 1 when a record is
// installed, else 0.
BOOL DIAG_Report(const char* expression, const char* file, int line, int type);
BOOL DIAG_Assert(const char* expression, const char* file, int line);
BOOL DIAG_PreCondition(const char* expression, const char* file, int line);

// Sends a text to the debugger (when the record's mode has DIAG_MODE_DEBUGGER
// or the switch is on) and appends it with "\r\n" to the log file in
// DIAG_MODE_LOGFILE. Returns 1.
BOOL DIAG_Output(const char* text);
// With a record installed and debugger output on: formats "%s %s : %s\n"
// into the record's message and passes it to DIAG_Output. 1 when it did.
BOOL DIAG_Trace(const char* part1, const char* part2, const char* part3);

// For tests: uninstalls and frees the record, and forgets the remembered
// profile switch so that the next use reads the profile again.
void DIAG_ResetForTests();
