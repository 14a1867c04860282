// The diagnostic record and its reports.
#include "lib/base/DIAG.h"

#include "lib/base/PATHNAME.h"
#include "lib/base/STRINGS.h"
#include "lib/os/Debug.h"
#include "lib/os/Files.h"
#include "lib/os/Profile.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Null until DIAG_Init succeeds. Each DIAG_Init installs a fresh record, so a pointer got from
// DIAG_GetRecord must not be kept across one.
DIAGNOSTIC* s_pRecord = nullptr;
std::atomic<int> s_nSwitch{-1}; // -1 not read yet, else 0 or 1

const char kCaption[] = "Diagnostic Message";
const char kPreCondition[] = "Pre-condition determined.";
const char kAssertion[] = "Assertion determined.";

// A record counts only while its magic is intact; DIAG_Init and DIAG_ResetForTests clear it before
// they free one.
BOOL IsRecord(const DIAGNOSTIC* p) {
    return p != nullptr && p->dwMagic == DIAG_MAGIC;
}

// Either condition is enough, and the switch needs no record, so DIAG_Output can reach the
// debugger before DIAG_Init has run.
BOOL DebuggerOn() {
    return (IsRecord(s_pRecord) && (s_pRecord->wMode & DIAG_MODE_DEBUGGER) != 0) ||
           DIAG_IsSwitchOn();
}

// The program has no string table of its own: an id names no text, and the
// default stands.
void LoadText(UINT id, char* out, const char* def) {
    (void)id;
    // 255 is the array size of the caption, pre-condition and assertion fields alike, so it has to
    // change with them.
    lstrcpymax(out, def, 255);
}

// Appends the pieces to the log file: opened for writing or created, written
// at its end, closed. An unopenable file is skipped silently.
void AppendToLog(const char* path, const char* a, const char* b, const char* c) {
    if (path == nullptr || path[0] == '\0')
        return;
    // Opening is tried first so that an existing log is continued; creation is only the fallback.
    OS_HFILE h = OS_Open(path, OS_OPEN_WRITE);
    if (h == OS_HFILE_ERROR)
        h = OS_Create(path);
    if (h == OS_HFILE_ERROR)
        return;
    // Without this seek the pieces would overwrite the log from its start.
    OS_Seek(h, 0, OS_SEEK_END);
    // Null and empty pieces are skipped, so a caller with only two parts passes nullptr for the
    // third, as DIAG_Output does.
    for (const char* piece : {a, b, c}) {
        if (piece != nullptr && piece[0] != '\0')
            OS_Write(h, piece, static_cast<unsigned long>(std::strlen(piece)));
    }
    OS_Close(h);
}

// The two message boxes are never selected by the program; when a mode asks
// for one, the report goes to standard error instead.
void ShowBox(const char* title, const char* message) {
    // The title can be null: in DIAG_MODE_OKCANCEL the caller passes the expression, which is null
    // when a default heading is used.
    std::fprintf(stderr, "%s: %s\n", title != nullptr ? title : "", message);
}

} // namespace

DIAGNOSTIC* DIAG_Construct(const void* hModule, UINT idCaption, UINT idPreCondition,
                           UINT idAssertion) {
    (void)hModule; // only the program's own module has a file name here
    // The zero fill leaves the log path and the message as empty strings, and AppendToLog ignores
    // an empty path.
    auto* p = static_cast<DIAGNOSTIC*>(std::calloc(1, sizeof(DIAGNOSTIC)));
    if (p == nullptr)
        return nullptr;
    p->dwMagic = DIAG_MAGIC;
    char szModule[PATHNAME_SIZE] = "";
    // When the module name cannot be had, the title stays empty and construction still succeeds.
    if (OS_GetModuleFileName(szModule, sizeof(szModule)) != 0) {
        char szName[PATHNAME_SIZE] = "";
        PATHNAME_GetFileName(szModule, szName);
        lstrcpymax(p->szModuleTitle, szName, sizeof(p->szModuleTitle));
    }
    LoadText(idCaption, p->szCaption, kCaption);
    LoadText(idPreCondition, p->szPreCondition, kPreCondition);
    LoadText(idAssertion, p->szAssertion, kAssertion);
    p->wMode = 0;
    return p;
}

BOOL DIAG_Init(const void* hModule) {
    DIAGNOSTIC* p = DIAG_Construct(hModule, 0, 0, 0);
    if (p == nullptr)
        return 0;
    // The new record is complete before the old one goes, so a failed allocation leaves the old
    // one installed. Mode and log file are not carried over: after a second DIAG_Init both must be
    // set again.
    DIAGNOSTIC* pOld = s_pRecord;
    s_pRecord = p;
    if (pOld != nullptr) {
        pOld->dwMagic = 0;
        std::free(pOld);
    }
    return 1;
}

DIAGNOSTIC* DIAG_GetRecord() {
    return s_pRecord;
}

BOOL DIAG_SetMode(WORD mode) {
    if (!IsRecord(s_pRecord))
        return 0;
    // The mode replaces the earlier one rather than adding to it. With the switch on, a request
    // for 8 (log file) is stored as 12 (log file and debugger).
    s_pRecord->wMode = mode;
    if (DIAG_IsSwitchOn())
        s_pRecord->wMode |= DIAG_MODE_DEBUGGER;
    return 1;
}

BOOL DIAG_IsSwitchOn() {
    if (s_nSwitch < 0) {
        char szValue[32] = "";
        OS_GetProfileString("windows", "ZizidoMaster", "", szValue, sizeof(szValue));
        // The match is exact and case-sensitive. Its result is cached, so a later profile change
        // goes unseen until DIAG_ResetForTests.
        s_nSwitch = std::strcmp(szValue, "OwlPerch") == 0 ? 1 : 0;
    }
    return s_nSwitch;
}

BOOL DIAG_SetLogFile(const char* path) {
    // The length limit keeps the strcpy inside szLogFile: 260 characters and the terminator fill
    // its 261 bytes. An empty path is accepted and stops the logging.
    if (!IsRecord(s_pRecord) || path == nullptr || std::strlen(path) > PATHNAME_MAX)
        return 0;
    std::strcpy(s_pRecord->szLogFile, path);
    return 1;
}

BOOL DIAG_Report(const char* expression, const char* file, int line, int type) {
    if (!IsRecord(s_pRecord))
        return 0;
    DIAGNOSTIC* p = s_pRecord;
    const char* heading = expression;
    if (heading == nullptr)
        heading = type == DIAG_TYPE_ASSERT ? p->szAssertion : p->szPreCondition;
    // The formatter writes at most 1024 characters of the message.
    std::snprintf(p->szMessage, 1025, "%s in file: %s at line: %d (%s)", heading,
                  file != nullptr ? file : "", line, p->szModuleTitle);

    // The information box wins when both box bits are set. The debugger and log bits are tested on
    // their own below, so one report can go to several places.
    if (p->wMode & DIAG_MODE_INFOBOX)
        ShowBox(p->szCaption, p->szMessage);
    else if (p->wMode & DIAG_MODE_OKCANCEL)
        ShowBox(expression, p->szMessage);

    // The switch is asked again because a new record has mode 0 until DIAG_SetMode is called; the
    // bit alone would miss those early reports.
    if ((p->wMode & DIAG_MODE_DEBUGGER) || DIAG_IsSwitchOn()) {
        OS_OutputDebugString(p->szModuleTitle);
        OS_OutputDebugString(p->szMessage);
        OS_OutputDebugString("\n");
    }
    if (p->wMode & DIAG_MODE_LOGFILE)
        AppendToLog(p->szLogFile, p->szModuleTitle, p->szMessage, "\r\n");
    return 1;
}

BOOL DIAG_Assert(const char* expression, const char* file, int line) {
    return DIAG_Report(expression, file, line, DIAG_TYPE_ASSERT);
}

BOOL DIAG_PreCondition(const char* expression, const char* file, int line) {
    return DIAG_Report(expression, file, line, DIAG_TYPE_PRECONDITION);
}

BOOL DIAG_Output(const char* text) {
    if (text == nullptr)
        return 0;
    if (DebuggerOn())
        OS_OutputDebugString(text);
    if (IsRecord(s_pRecord) && (s_pRecord->wMode & DIAG_MODE_LOGFILE))
        AppendToLog(s_pRecord->szLogFile, text, "\r\n", nullptr);
    return 1;
}

BOOL DIAG_Trace(const char* part1, const char* part2, const char* part3) {
    // A record that only logs gets no traces, because debugger output is required first; with both
    // on, DIAG_Output also appends the trace to the log.
    if (!IsRecord(s_pRecord) || !DebuggerOn())
        return 0;
    // The message buffer is shared with DIAG_Report, so a trace overwrites the last report's text.
    // Longer traces are cut at 2047 characters.
    std::snprintf(s_pRecord->szMessage, sizeof(s_pRecord->szMessage), "%s %s : %s\n",
                  part1 != nullptr ? part1 : "", part2 != nullptr ? part2 : "",
                  part3 != nullptr ? part3 : "");
    return DIAG_Output(s_pRecord->szMessage);
}

void DIAG_ResetForTests() {
    if (s_pRecord != nullptr) {
        s_pRecord->dwMagic = 0;
        std::free(s_pRecord);
        s_pRecord = nullptr;
    }
    s_nSwitch = -1;
}
