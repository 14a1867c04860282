// What the master file looked like on disk when the program read (or last
// wrote) it: its size and modification time. Compared before the program
// writes the file again, so that a file another program wrote meanwhile is
// not replaced without asking.
#pragma once

#include <cstdint>
#include <string>

struct MASTER_STAMP {
    bool exists = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // the file system's time, in its own units
    bool operator==(const MASTER_STAMP&) const = default;
};

// The stamp of a file (Windows form); exists false when there is none.
MASTER_STAMP MASTERSTAMP_Take(const std::string& path);

// Whether the file is not as it was: a file that came, went, or differs in
// size or time. A file that cannot be examined now counts as changed.
bool MASTERSTAMP_Changed(const MASTER_STAMP& taken, const std::string& path);
