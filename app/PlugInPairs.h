// Plug-ins found in both folders under one relative path (a host update put
// one back, or a user copied one): each pair with the sizes, times and
// whether the bytes are the same; and the tidying that removes the disabled
// copy of every pair whose bytes are the same.
#pragma once

#include <string>
#include <vector>

class CVantroDoc;

struct PLUGIN_COPY {
    std::string path;       // full path, Windows form
    long long size = -1;    // bytes; -1 when it cannot be read
    long long modified = 0; // last write, seconds since 1970 (UTC)
};

struct PLUGIN_PAIR {
    std::string relativePath;
    PLUGIN_COPY enabled;
    PLUGIN_COPY disabled;
    bool identical = false;
};

class CHostApp;

// Every record of the master list whose file is in both folders, in
// master-list order.
std::vector<PLUGIN_PAIR> PAIRS_Find(const CVantroDoc& doc);
// The pair of one relative path, when its file is in both folders.
bool PAIRS_Get(const CHostApp& host, const char* relativePath, PLUGIN_PAIR& pair);

struct TIDY_RESULT {
    std::vector<PLUGIN_PAIR> removed; // the disabled copy was deleted
    std::vector<PLUGIN_PAIR> differ;  // both copies stay, for the user to settle
    std::vector<PLUGIN_PAIR> failed;  // the disabled copy could not be deleted
};

// Deletes the disabled copy of every pair whose bytes are the same; the
// enabled copy stays, and nothing else is ever deleted. The caller holds
// the host's lock and has seen that the host is not running.
TIDY_RESULT PAIRS_Tidy(const CVantroDoc& doc);
