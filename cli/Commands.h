// The commands of vantrohx.
#pragma once

namespace vhxcli {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;   // bad usage, or an unknown set name
constexpr int kExitRunning = 2; // the host is running
constexpr int kExitFile = 3;    // a file could not be read or written

int Run(int argc, char** argv);

} // namespace vhxcli
