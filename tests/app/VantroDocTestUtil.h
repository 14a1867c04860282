// Helpers shared by the document's tests: a snapshot of the two plug-in
// folders, a capture of the debugger output, a record maker, and owned path
// lists, a switch to a set of keys.
#pragma once

#include "app/PlugInAP.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/os/Debug.h"
#include "lib/os/Paths.h"
#include "tests/support/host/HostFixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace doctest {

// Every file below the plug-ins folder and the disabled folder: "E:" or "D:"
// and the relative path (with backslashes) -> the file's bytes.
inline std::map<std::string, std::string> SnapshotFolders(HostFixture& host) {
    std::map<std::string, std::string> files;
    const struct {
        const char* tag;
        std::string folder;
    } sides[] = {{"E:", host.Native(host.Host().PlugInsFolder)},
                 {"D:", host.Native(host.Host().DisabledFolder)}};
    for (const auto& side : sides) {
        std::error_code error;
        if (!std::filesystem::is_directory(side.folder, error)) {
            continue;
        }
        for (auto it = std::filesystem::recursive_directory_iterator(side.folder, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (!it->is_regular_file()) {
                continue;
            }
            std::string relative =
                std::filesystem::relative(it->path(), side.folder).generic_string();
            for (char& c : relative) {
                if (c == '/') {
                    c = '\\';
                }
            }
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[side.tag + relative] = bytes.str();
        }
    }
    return files;
}

// Every file of every plug-ins folder of a host (its own and the shared
// ones) and their disabled siblings: "E:" or "D:", the folder's key prefix
// and the path below it (with backslashes) -> the file's bytes.
inline std::map<std::string, std::string> SnapshotHostFolders(const CHostApp& host) {
    std::map<std::string, std::string> files;
    for (const HOST_FOLDERS& folders : host.GetPlugInFolders()) {
        for (const auto& [tag, path] :
             {std::pair{"E:", folders.enabled}, std::pair{"D:", folders.disabled}}) {
            const std::filesystem::path folder = OS_ToNativePath(path.c_str());
            std::error_code error;
            if (!std::filesystem::is_directory(folder, error)) {
                continue;
            }
            for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
                if (!e.is_regular_file()) {
                    continue;
                }
                std::string relative = std::filesystem::relative(e.path(), folder).generic_string();
                for (char& c : relative) {
                    c = c == '/' ? '\\' : c;
                }
                std::ifstream in(e.path(), std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                files[tag + folders.prefix + relative] = bytes.str();
            }
        }
    }
    return files;
}

// The same files, wherever they lie: relative path -> bytes of each copy.
inline std::multimap<std::string, std::string>
Contents(const std::map<std::string, std::string>& snapshot) {
    std::multimap<std::string, std::string> contents;
    for (const auto& [tagged, bytes] : snapshot) {
        contents.emplace(tagged.substr(2), bytes);
    }
    return contents;
}

// Captures the debugger output while it lives.
class DebugCapture {
public:
    DebugCapture() { OS_DebugCaptureBegin(); }
    ~DebugCapture() { OS_DebugCaptureEnd(); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;
    std::string Take() { return OS_DebugCaptureTake(); }
};

// Puts a record with these fields into the document's master list.
inline CPlugInAP* AddRecord(CVantroDoc& doc, const std::string& key,
                            const std::string& piplCategory = "") {
    auto* pRecord = new CPlugInAP(("Z:\\nowhere\\" + key).c_str(), key.c_str());
    pRecord->m_PiPLCategory = piplCategory;
    CObject*& slot = doc.m_MasterList[key];
    delete slot;
    slot = pRecord;
    return pRecord;
}

// A path list that is destroyed with its owner.
struct ListDeleter {
    void operator()(STRINGLIST* p) const { STRINGLIST_Destruct(p); }
};
using ListPtr = std::unique_ptr<STRINGLIST, ListDeleter>;

// A path list holding the texts in order.
inline ListPtr MakeList(const std::vector<std::string>& texts) {
    ListPtr list(PATHLIST_Construct());
    for (const std::string& text : texts) {
        STRINGLIST_Add(list.get(), text.c_str());
    }
    return list;
}

// A switch to the set of exactly these keys.
inline std::vector<SWITCH_MOVE> SwitchToKeys(CVantroDoc& doc, const std::vector<std::string>& keys,
                                             const SWITCH_OPTIONS& options = {}) {
    STRINGLIST_HOLDER enabled(PATHLIST_Construct());
    for (const std::string& key : keys) {
        STRINGLIST_Add(enabled.Get(), key.c_str());
    }
    return doc.SwitchPlugIns(enabled.Get(), options);
}

} // namespace doctest
