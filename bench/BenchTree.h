// The host folders the benchmark measures: a host executable and N plug-in
// files (real PE files with PIPL and version resources) spread over nested
// sub-folders of the plug-ins folder, most a few tens of KiB, a few of
// several MiB, with their resources at the end of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// A byte range of a file: where the reader finds what it needs.
struct ByteRange {
    std::uint64_t offset = 0;
    std::size_t size = 0;
};

// One kind of plug-in file: its bytes, where the per-file number goes, and
// the ranges that the catalogue reads from it (DOS header, PE headers with
// the section table, resource directory, every resource's data).
struct PlugInTemplate {
    std::string bytes;
    std::vector<std::size_t> numberOffsets; // six digits each
    std::vector<ByteRange> readRanges;
    std::string extension;
};

// What GenerateHost made.
struct HostTree {
    std::string root;                  // native path of the host folder
    std::vector<std::string> relative; // every plug-in, native form ("V001/P02/x.8bf")
    std::vector<int> templateOf;       // its template, by index
    std::vector<PlugInTemplate> templates;
    std::uint64_t totalBytes = 0;
};

// Makes root (which must not exist) with the host executable "Photoshp.exe",
// its "Plug-ins" folder and count plug-in files in it. False (and a message
// on standard error) when a file cannot be written. With small, every file
// is as small as its resources make it (about 1.5 KiB) and none is big: the
// plug-ins of the first read's floor under Wine, and hosts of 200,000.
bool GenerateHost(const std::string& root, std::size_t count, HostTree& tree, bool small = false);

// Removes a folder and everything below it.
void RemoveTree(const std::string& root);

// The sets the switches go between, as a set file to import (pet): "All"
// (every plug-in), "Less" (all but 1,000, spread over the folders) and
// "None"; and the lists of the files each switch moves, for the floors (less:
// the 1,000, all: every plug-in; relative paths, native form, one a line).
bool WriteSwitchSets(const HostTree& tree, const std::string& pet, const std::string& less,
                     const std::string& all);

} // namespace bench
