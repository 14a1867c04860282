// The debugger output: where verification and diagnostic lines go.
//
// Silent by default (as with no debugger attached); to standard error when
// the environment variable VANTROHX_DEBUG is "1"; appended to the file it
// names otherwise. Tests capture it.
#pragma once

#include <string>

void OS_OutputDebugString(const char* text);

// Re-reads VANTROHX_DEBUG (it is read once, on first output).
void OS_DebugReconfigure();

// Capture for tests: while capturing, every output is appended to a buffer
// (and goes nowhere else). Take returns the buffer and clears it.
void OS_DebugCaptureBegin();
std::string OS_DebugCaptureTake();
void OS_DebugCaptureEnd();
