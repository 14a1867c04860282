// The bare baselines the benchmark sets our operations against: the same
// work on the same tree written in plain C++ and POSIX, doing only what the
// operation cannot avoid (the limit).
#pragma once

#include "bench/BenchTree.h"

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// Every regular file below folder (native), at any depth, appended to out
// as its path relative to folder ("a/b.8bf"). A folder that does not exist
// adds nothing.
void BaselineWalk(const std::string& folder, std::vector<std::string>& out);

// Start-up with nothing new: the walk of both folders and the master file's
// bytes. Returns the number of files found plus the bytes read.
std::size_t BaselineStartUp(const std::string& root);

// First start: the walk, then for every file exactly the bytes the catalogue
// needs (headers, resource directory, resources) by one open and one read
// per range. Returns the bytes read.
std::size_t BaselineFirstStart(const HostTree& tree);

// Resolve: one hash set of the explicit list (letters folded, as the lists
// compare without regard to case) probed with every master-list key.
// Returns the number of keys found.
std::size_t BaselineResolve(const std::vector<std::string>& explicitList,
                            const std::vector<std::string>& keys);

// One record as the set editor shows it: its category and its label.
struct TreeRecord {
    std::string category;
    std::string description;
    std::string relative;
};

// The set editor's tree with every branch open: per record, one row (its
// label, whether the explicit list holds it) under its category, found in
// a hash map; the explicit list in one hash set (letters folded). Returns
// the number of rows.
std::size_t BaselineTreeRows(const std::vector<std::string>& explicitList,
                             const std::vector<TreeRecord>& records);

// One move of the switch: the record's relative path (native form) and
// whether the set enables it.
struct SwitchStep {
    std::string relative;
    bool enable = false;
};

// The switch's moves on the tree: per record, in order, the same existence
// tests and the same renames (never replacing) as the switching engine.
// Returns the number of files moved.
std::size_t BaselineSwitch(const std::string& root, const std::vector<SwitchStep>& steps);

// Save: bytes written to a new file beside the master file, flushed to disk
// and renamed into place, as a safe save must. Load: the same number of bytes
// read from the master file.
bool BaselineSave(const std::string& root, std::size_t bytes);
std::size_t BaselineLoad(const std::string& path);
// The same read into pages the process has never touched (mapped for it and
// given back after), as a loaded document's memory is: each page is faulted
// in and cleared by the system.
std::size_t BaselineLoadFreshPages(const std::string& path);

} // namespace bench
