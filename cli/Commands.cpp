#include "cli/Commands.h"

#include "app/HostApp.h"
#include "app/HostSession.h"
#include "app/LineIO.h"
#include "app/Membership.h"
#include "app/PlugInAP.h"
#include "app/PlugInLocation.h"
#include "app/PlugInPairs.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "app/SetTransfer.h"
#include "app/SwitchRecovery.h"
#include "app/Uninstall.h"
#include "app/VantroDoc.h"
#include "lib/base/DIAG.h"
#include "lib/base/PATHNAME.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Files.h"
#include "lib/os/Paths.h"
#include "lib/os/Text.h"
#include "lib/zkl/ZKLDBG.h"
#include "tools/demohost/DemoHost.h"

#include "app/Version.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// A record's texts go into JSON as the strings they are (what is not UTF-8
// in them is replaced when the JSON is written).
void to_json(json& j, const CPooledText& text) {
    j = text.str();
}

namespace vhxcli {

namespace {

// Whether the session is taken apart before the process ends. Under the
// address sanitizer it is, so that a leak still shows.
#if defined(__SANITIZE_ADDRESS__)
#define VHX_TAKE_APART_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VHX_TAKE_APART_AT_EXIT 1
#endif
#endif
#ifndef VHX_TAKE_APART_AT_EXIT
#define VHX_TAKE_APART_AT_EXIT 0
#endif
constexpr bool kTakeApartAtExit = VHX_TAKE_APART_AT_EXIT != 0;

// How long launch waits for the started host to show in the running check
// (Wine, starting cold, takes a second or two).
constexpr int kLaunchWaitMs = 10000;

// ---- Messages ----------------------------------------------------------------

// Every user message of the program goes to standard error.
int PrintMessage(const std::string& text, UINT) {
    std::cerr << "vantrohx: " << text << "\n";
    return IDOK;
}

// ---- Paths and texts -----------------------------------------------------------

std::string Native(const std::string& winPath) {
    return OS_ToNativePath(winPath.c_str());
}
std::string Native(const char* winPath) {
    return OS_ToNativePath(winPath);
}

// JSON as it is printed: bytes that are no UTF-8 become U+FFFD instead of
// ending the program.
std::string Dump(const json& j) {
    return j.dump(2, ' ', false, json::error_handler_t::replace);
}

// A text as a line of table or list output shows it: control characters
// (C0, DEL and C1) and bytes that are no UTF-8 are escaped (\n, \t, \r,
// \xNN, \uNNNN), so that a name can neither forge rows nor reach the terminal
// as an escape sequence. Everything else is kept.
std::string Shown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto hex = [&out](const char* form, unsigned value) {
        char buf[8];
        std::snprintf(buf, sizeof buf, form, value);
        out += buf;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '\n') {
                out += "\\n";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c < 0x20 || c == 0x7F) {
                hex("\\x%02x", c);
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // The length of a well-formed UTF-8 sequence starting here, or 0.
        const std::size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                              : c >= 0xE0 && c <= 0xEF ? 3
                              : c >= 0xF0 && c <= 0xF4 ? 4
                                                       : 0;
        unsigned code = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        bool ok = n != 0 && i + n <= text.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + k]);
            ok = (cont & 0xC0) == 0x80;
            code = (code << 6) | (cont & 0x3F);
        }
        ok = ok && !(n == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) &&
             !(n == 4 && (code < 0x10000 || code > 0x10FFFF));
        if (!ok) {
            hex("\\x%02x", c);
            ++i;
        } else if (code >= 0x80 && code <= 0x9F) {
            hex("\\u%04x", code);
            i += n;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

// A path or name holds something no Windows name can hold: in the Windows
// form the program works in, it cannot be expressed.
bool RefuseForeignPath(const std::string& given, const fs::path& absolute) {
    if (OS_NativePathHasWindowsForm(absolute.lexically_normal().string().c_str())) {
        return false;
    }
    std::cerr << "vantrohx: " << Shown(given)
              << ": the path holds a name that Windows cannot hold (\\ : * ? \" < > | or a "
                 "control character)\n";
    return true;
}

std::string JoinPath(const char* a, const char* b) {
    char out[OS_MAX_PATH + 1];
    return PATHNAME_Join(out, a, b) ? std::string(out) : std::string();
}

// ---- Records ------------------------------------------------------------------------

const char* LocationName(PLUGIN_LOCATION where) {
    switch (where) {
    case PLUGIN_LOCATION::Enabled:
        return "enabled";
    case PLUGIN_LOCATION::Disabled:
        return "disabled";
    case PLUGIN_LOCATION::Both:
        return "both";
    case PLUGIN_LOCATION::Missing:
        break;
    }
    return "missing";
}

template <class F> void ForEachRecord(const CVantroDoc& doc, F f) {
    for (const auto& entry : doc.m_MasterList) {
        if (entry.value != nullptr) {
            f(*static_cast<const CPlugInAP*>(entry.value));
        }
    }
}

json RecordJson(const CHostApp& host, const CPlugInAP& rec, bool withPiPL) {
    json j;
    j["relativePath"] = rec.m_RelativePath;
    j["location"] = LocationName(GetPlugInLocation(host, rec));
    j["category"] = rec.m_Category;
    j["description"] = rec.GetDescription();
    j["version"] = rec.m_Version;
    if (withPiPL) {
        j["piplName"] = rec.m_PiPLName;
        j["piplCategory"] = rec.m_PiPLCategory;
    }
    j["fullPath"] = Native(rec.GetFullPath());
    return j;
}

void PrintTable(const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows) {
    auto printRow = [](const std::vector<std::string>& row) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            std::cout << (i ? "\t" : "") << Shown(row[i]);
        }
        std::cout << "\n";
    };
    printRow(header);
    for (const auto& row : rows) {
        printRow(row);
    }
}

const CPlugInSetList& ListFor(const CVantroDoc& doc, bool base) {
    return base ? doc.m_BaseSets : doc.m_Sets;
}

// The set of that name, or a message listing the names there are.
const CPlugInSet* FindSet(const CVantroDoc& doc, const std::string& name, bool base) {
    const CPlugInSetList& list = ListFor(doc, base);
    if (const CPlugInSet* set = list.FindSetByName(name)) {
        return set;
    }
    std::cerr << "vantrohx: there is no " << (base ? "base set" : "set") << " named \""
              << Shown(name) << "\". The " << (base ? "base sets" : "sets") << " are:\n";
    for (int i = 0; i < list.GetCount(); ++i) {
        std::cerr << "  " << Shown(list.GetAt(i)->m_Name) << "\n";
    }
    return nullptr;
}

json StatesJson(const CMapStringToState& map) {
    json j = json::object();
    POSITION pos = map.GetStartPosition();
    while (pos != nullptr) {
        std::string name;
        char state = ' ';
        map.GetNextState(pos, name, state);
        j[name] = std::string(1, state);
    }
    return j;
}

// ---- An interrupted switch ---------------------------------------------------------

// What the user can do about an interrupted switch.
std::string RecoveryHint(const RECOVERY_EXAMINATION& exam) {
    if (!exam.readable) {
        return "Run `vantrohx recover --discard` to remove it";
    }
    return "Run `vantrohx recover --finish` to complete it, or `vantrohx recover --undo` to put "
           "every file back where it was";
}

// Read-only commands say so and go on.
void WarnInterrupted(const RECOVERY_EXAMINATION& exam) {
    if (exam.present) {
        std::cerr << "vantrohx: " << Shown(exam.Summary()) << ". " << RecoveryHint(exam) << "\n";
    }
}

// Commands that move files or write the master file wait until it is
// resolved.
bool RefuseWhileInterrupted(const RECOVERY_EXAMINATION& exam, const char* command) {
    if (!exam.present) {
        return false;
    }
    std::cerr << "vantrohx: " << command << " refused: " << Shown(exam.Summary()) << ". "
              << RecoveryHint(exam) << ", first\n";
    return true;
}

json RecoveryJson(const RECOVERY_EXAMINATION& exam) {
    if (!exam.present) {
        return nullptr;
    }
    json j;
    j["readable"] = exam.readable;
    if (!exam.readable) {
        j["why"] = exam.why;
        return j;
    }
    j["target"] = exam.plan.uninstall ? "uninstall" : "switch";
    j["set"] = exam.plan.setName;
    j["moves"] = exam.moves.size();
    j["done"] = exam.done;
    j["notDone"] = exam.notDone;
    j["interrupted"] = exam.interrupted;
    j["differ"] = exam.differ;
    j["missing"] = exam.missing;
    j["refused"] = exam.refused;
    j["leftovers"] = exam.leftovers.size();
    return j;
}

// ---- Plug-ins in both folders --------------------------------------------------------

std::string TimeText(long long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    char text[32] = "?";
    if (const std::tm* tm = std::gmtime(&t)) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", tm);
    }
    return text;
}

json CopyJson(const PLUGIN_COPY& copy) {
    return {
        {"path", Native(copy.path)}, {"size", copy.size}, {"modified", TimeText(copy.modified)}};
}

json PairJson(const PLUGIN_PAIR& pair) {
    return {{"relativePath", pair.relativePath},
            {"enabled", CopyJson(pair.enabled)},
            {"disabled", CopyJson(pair.disabled)},
            {"identical", pair.identical}};
}

std::string CopyText(const PLUGIN_COPY& copy) {
    return std::to_string(copy.size) + " bytes, " + TimeText(copy.modified);
}

// One line per pair: both copies' sizes and times, and whether they are the same.
void PrintPairs(const std::vector<PLUGIN_PAIR>& pairs) {
    if (pairs.empty()) {
        return;
    }
    std::cout << "In both folders:\n";
    for (const PLUGIN_PAIR& pair : pairs) {
        std::cout << "  " << Shown(pair.relativePath) << "  enabled " << CopyText(pair.enabled)
                  << "; disabled " << CopyText(pair.disabled) << "; "
                  << (pair.identical ? "identical" : "different") << "\n";
    }
}

// ---- Commands ------------------------------------------------------------------------

int CmdStatus(CHostSession& s, bool asJson) {
    const CHostApp& host = s.Host();
    int enabled = 0, disabled = 0, both = 0, missing = 0;
    ForEachRecord(s.Doc(), [&](const CPlugInAP& rec) {
        const PLUGIN_LOCATION where = GetPlugInLocation(host, rec);
        enabled += where == PLUGIN_LOCATION::Enabled;
        disabled += where == PLUGIN_LOCATION::Disabled;
        both += where == PLUGIN_LOCATION::Both;
        missing += where == PLUGIN_LOCATION::Missing;
    });
    const char* builtIn = host.GetBuiltInSetsName();
    json j;
    j["host"] = host.GetDisplayName();
    j["hostIndex"] = host.HostIndex;
    j["executable"] = host.m_PathName.empty() ? "" : Native(host.m_PathName);
    j["version"] = host.m_sVersion;
    j["versionNumber"] = host.m_Version;
    j["pluginsFolder"] = Native(JoinPath(host.AppRoot, host.PlugInsFolder));
    j["disabledFolder"] = Native(JoinPath(host.AppRoot, host.DisabledFolder));
    j["builtInSets"] = builtIn != nullptr ? builtIn : "";
    j["records"] = s.Doc().m_MasterList.GetCount();
    j["sets"] = s.Doc().m_Sets.GetCount();
    j["baseSets"] = s.Doc().m_BaseSets.GetCount();
    j["enabled"] = enabled;
    j["disabled"] = disabled;
    j["both"] = both;
    j["missing"] = missing;
    j["namesWindowsCannotHold"] = s.Doc().m_nNamesPassedOver;
    const std::vector<PLUGIN_PAIR> pairs =
        both != 0 ? PAIRS_Find(s.Doc()) : std::vector<PLUGIN_PAIR>();
    json jp = json::array();
    for (const PLUGIN_PAIR& pair : pairs) {
        jp.push_back(PairJson(pair));
    }
    j["inBothFolders"] = jp;
    j["interruptedSwitch"] = RecoveryJson(s.Recovery());
    if (asJson) {
        std::cout << Dump(j) << "\n";
        return kExitOk;
    }
    auto text = [](const json& v) {
        return Shown(v.is_string() ? v.get<std::string>() : v.dump());
    };
    std::string version = text(j["version"]);
    char number[32];
    std::snprintf(number, sizeof number, "%u.%u", static_cast<unsigned>(host.m_Version >> 16),
                  static_cast<unsigned>(host.m_Version & 0xFFFF));
    std::cout << "Host:            " << (text(j["host"]).empty() ? "(none found)" : text(j["host"]))
              << "\n"
              << "Executable:      " << text(j["executable"]) << "\n"
              << "Version:         " << version << " (" << number << ")\n"
              << "Plug-ins folder: " << text(j["pluginsFolder"]) << "\n"
              << "Disabled folder: " << text(j["disabledFolder"]) << "\n"
              << "Built-in sets:   " << (builtIn != nullptr ? builtIn : "(none)") << "\n"
              << "Records:         " << j["records"] << "\n"
              << "Sets:            " << j["sets"] << "\n"
              << "Base sets:       " << j["baseSets"] << "\n"
              << "Plug-ins:        " << enabled << " enabled, " << disabled << " disabled, " << both
              << " in both folders, " << missing << " missing\n"
              << "Names Windows cannot hold: " << s.Doc().m_nNamesPassedOver
              << (s.Doc().m_nNamesPassedOver != 0 ? " (not taken up; rename them to manage them)"
                                                  : "")
              << "\n";
    if (s.Recovery().present) {
        std::cout << "Interrupted:     " << Shown(s.Recovery().Summary()) << "\n";
    }
    PrintPairs(pairs);
    return kExitOk;
}

int CmdPlugins(CHostSession& s, bool asJson) {
    json arr = json::array();
    std::vector<PLUGIN_PAIR> pairs;
    std::vector<std::vector<std::string>> rows;
    ForEachRecord(s.Doc(), [&](const CPlugInAP& rec) {
        json j = RecordJson(s.Host(), rec, true);
        rows.push_back({rec.m_RelativePath.str(), j["location"].get<std::string>(),
                        rec.m_Category.str(), rec.GetDescription(), rec.m_Version.str(),
                        rec.m_PiPLName.str(), rec.m_PiPLCategory.str(),
                        j["fullPath"].get<std::string>()});
        PLUGIN_PAIR pair;
        if (j["location"] == "both" && PAIRS_Get(s.Host(), rec.m_RelativePath.c_str(), pair)) {
            const json both = PairJson(pair);
            j["both"] = {{"enabled", both["enabled"]},
                         {"disabled", both["disabled"]},
                         {"identical", both["identical"]}};
            pairs.push_back(std::move(pair));
        }
        arr.push_back(std::move(j));
    });
    if (asJson) {
        std::cout << Dump(arr) << "\n";
    } else {
        PrintTable({"RELATIVE PATH", "WHERE", "CATEGORY", "DESCRIPTION", "VERSION", "PIPL NAME",
                    "PIPL CATEGORY", "FULL PATH"},
                   rows);
        PrintPairs(pairs);
    }
    return kExitOk;
}

int CmdSets(CHostSession& s, bool base, bool asJson) {
    const CPlugInSetList& list = ListFor(s.Doc(), base);
    json arr = json::array();
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CPlugInSet* set = list.GetAt(i);
        arr.push_back({{"name", set->m_Name}, {"icon", set->m_IconPath}});
        rows.push_back({set->m_Name, set->m_IconPath});
    }
    if (asJson) {
        std::cout << Dump(arr) << "\n";
    } else {
        PrintTable({"NAME", "ICON"}, rows);
    }
    return kExitOk;
}

int CmdShow(CHostSession& s, const std::string& name, bool base, bool asJson) {
    const CPlugInSet* set = FindSet(s.Doc(), name, base);
    if (set == nullptr) {
        return kExitUsage;
    }
    STRINGLIST_HOLDER enabledList;
    set->GetEnabledPlugIns(enabledList.Out());
    std::unordered_set<std::string> enabled;
    for (const std::string& rel : MEMBERSHIP_ToVector(enabledList.Get())) {
        enabled.insert(OS_FoldAsciiText(rel));
    }

    json rows = json::array();
    std::vector<std::vector<std::string>> table;
    ForEachRecord(s.Doc(), [&](const CPlugInAP& rec) {
        if (enabled.count(OS_FoldAsciiText(rec.m_RelativePath)) == 0) {
            return;
        }
        json j = RecordJson(s.Host(), rec, false);
        j.erase("location");
        table.push_back({rec.m_RelativePath.str(), rec.m_Category.str(), rec.GetDescription(),
                         rec.m_Version.str(), j["fullPath"].get<std::string>()});
        rows.push_back(std::move(j));
    });
    json j;
    j["name"] = set->m_Name;
    j["icon"] = set->m_IconPath;
    j["plugins"] = MEMBERSHIP_ToVector(set->m_pPlugIns);
    j["categoryStates"] = StatesJson(set->m_CategoryStates);
    j["baseSetStates"] = StatesJson(set->m_BaseSetStates);
    j["enabled"] = rows;
    if (asJson) {
        std::cout << Dump(j) << "\n";
        return kExitOk;
    }
    std::cout << (base ? "Base set: " : "Set: ") << Shown(set->m_Name) << "\n"
              << "Icon: " << Shown(set->m_IconPath) << "\n";
    std::cout << "Plug-ins listed: " << j["plugins"].size() << "\n";
    for (const auto& p : j["plugins"]) {
        std::cout << "  " << Shown(p.get<std::string>()) << "\n";
    }
    std::cout << "Category states:\n";
    for (const auto& [k, v] : j["categoryStates"].items()) {
        std::cout << "  " << Shown(v.get<std::string>()) << " " << Shown(k) << "\n";
    }
    if (!base) {
        std::cout << "Base set states:\n";
        for (const auto& [k, v] : j["baseSetStates"].items()) {
            std::cout << "  " << Shown(v.get<std::string>()) << " " << Shown(k) << "\n";
        }
    }
    std::cout << "Enabled plug-ins: " << table.size() << "\n";
    PrintTable({"RELATIVE PATH", "CATEGORY", "DESCRIPTION", "VERSION", "FULL PATH"}, table);
    return kExitOk;
}

// Progress of a long switch on standard error, when that is a terminal.
SWITCH_OPTIONS SwitchOptions(bool dryRun, std::vector<SWITCH_MOVE>* pMoves, bool asJson) {
    SWITCH_OPTIONS options;
    options.dryRun = dryRun;
    options.onMove = [pMoves, asJson, dryRun](const SWITCH_MOVE& m) {
        if (!asJson) {
            std::cout << (dryRun ? "would " : "") << (m.enable ? "enable  " : "disable ")
                      << Shown(m.relativePath);
            if (!m.ok) {
                std::cout << (dryRun ? "  (cannot succeed" : "  (FAILED")
                          << (m.problem != nullptr ? std::string(": ") + m.problem : "") << ")";
            }
            std::cout << "\n";
        }
        if (pMoves != nullptr) {
            pMoves->push_back(m);
        }
    };
    if (OS_StandardErrorIsTerminal()) {
        options.onProgress = [](std::size_t done, std::size_t all) {
            if (all >= 200) {
                std::cerr << "\rswitching: " << done << " of " << all << (done == all ? "\n" : "")
                          << std::flush;
            }
        };
    }
    return options;
}

int Summarize(const std::string& name, bool dryRun, const std::vector<SWITCH_MOVE>& moves,
              bool asJson) {
    int enabled = 0, disabled = 0, failed = 0;
    json arr = json::array();
    for (const SWITCH_MOVE& m : moves) {
        if (!m.ok) {
            ++failed;
        } else if (m.enable) {
            ++enabled;
        } else {
            ++disabled;
        }
        json move = {{"relativePath", m.relativePath},
                     {"from", Native(m.from)},
                     {"to", Native(m.to)},
                     {"ok", m.ok}};
        if (m.problem != nullptr) {
            move["problem"] = m.problem;
        }
        arr.push_back(std::move(move));
    }
    if (asJson) {
        json j;
        j["set"] = name;
        j["dryRun"] = dryRun;
        j["moves"] = arr;
        j["enabled"] = enabled;
        j["disabled"] = disabled;
        j["failed"] = failed;
        std::cout << Dump(j) << "\n";
    } else {
        std::cout << (dryRun ? "Would switch to \"" : "Switched to \"") << Shown(name)
                  << "\": " << enabled << " enabled, " << disabled << " disabled";
        if (failed != 0) {
            std::cout << ", " << failed
                      << (dryRun ? " cannot succeed"
                                 : " failed (those files stay where they were)");
        }
        if (moves.empty()) {
            std::cout << " (nothing to move)";
        }
        std::cout << "\n";
    }
    return failed != 0 ? kExitFile : kExitOk;
}

int CmdSwitch(CHostSession& s, const std::string& name, bool dryRun, bool asJson) {
    const CPlugInSet* set = FindSet(s.Doc(), name, false);
    if (set == nullptr) {
        return kExitUsage;
    }
    if (!s.Host().CanSwitchSets()) {
        return kExitRunning;
    }
    STRINGLIST_HOLDER enabled;
    set->GetEnabledPlugIns(enabled.Out());
    std::vector<SWITCH_MOVE> moves;
    SWITCH_OPTIONS options = SwitchOptions(dryRun, &moves, asJson);
    options.setName = set->m_Name;
    options.useLoadWalk = s.IsLocked() != FALSE; // loaded under the lock, nothing moved since
    s.Doc().SwitchPlugIns(enabled.Get(), options);
    return Summarize(set->m_Name, dryRun, moves, asJson);
}

int CmdLaunch(CHostSession& s, const std::string& name, const std::vector<std::string>& files) {
    CPlugInSet* set = s.Doc().m_Sets.FindSetByName(name);
    if (set == nullptr) {
        FindSet(s.Doc(), name, false);
        return kExitUsage;
    }
    if (s.Host().IsHostRunning()) {
        std::string display;
        s.Host().GetHostWindowClass(display);
        AfxMessageBox(display + " is already running.", MB_OK | MB_ICONERROR);
        return kExitRunning;
    }
    STRINGLIST_HOLDER list(PATHLIST_Construct());
    for (const std::string& f : files) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(f, ec);
        if (RefuseForeignPath(f, absolute)) {
            return kExitUsage;
        }
        std::string win = OS_FromNativePath(absolute.string().c_str());
        if (!STRINGLIST_Add(list.Get(), win.c_str())) {
            std::cerr << "vantrohx: " << f << ": path too long\n";
            return kExitUsage;
        }
    }
    // The running check above read the process table; the switch follows it
    // without reading it again.
    STRINGLIST_HOLDER enabled;
    set->GetEnabledPlugIns(enabled.Out());
    std::vector<SWITCH_MOVE> moves;
    SWITCH_OPTIONS options = SwitchOptions(false, &moves, false);
    options.setName = set->m_Name;
    options.useLoadWalk = s.IsLocked() != FALSE;
    s.Doc().SwitchPlugIns(enabled.Get(), options);
    int rc = Summarize(set->m_Name, false, moves, false);
    OS_STARTED_PROGRAM child;
    BOOL started = s.Host().LaunchHost(list.Get(), &child);
    if (!started) {
        std::cerr << "vantrohx: the host could not be started\n";
        return kExitFile;
    }
    // "Started" only once the host is seen running: a host that Wine cannot
    // start ends its process instead.
    if (!s.Host().WaitForHostStart(child, kLaunchWaitMs)) {
        std::cerr << "vantrohx: the plug-ins were switched, but " << s.Host().GetDisplayName()
                  << " did not start\n";
        return kExitFile;
    }
    std::cout << "Started " << s.Host().GetDisplayName() << "\n";
    return rc;
}

// Saves the master file; the file status when it was not written (the
// document has said why).
int Save(CHostSession& s) {
    return s.Doc().SaveMaster() ? kExitOk : kExitFile;
}

int CmdImport(CHostSession& s, const std::string& file) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    if (RefuseForeignPath(file, absolute)) {
        return kExitUsage;
    }
    std::string win = OS_FromNativePath(absolute.string().c_str());
    int sets = s.Doc().m_Sets.GetCount(), bases = s.Doc().m_BaseSets.GetCount();
    int n = ImportSetsFromTextFile(win.c_str(), s.Doc());
    if (n < 0) {
        std::cerr << "vantrohx: cannot read " << file << "\n";
        return kExitFile;
    }
    const int rc = Save(s);
    if (rc == kExitOk) {
        std::cout << "Imported " << s.Doc().m_Sets.GetCount() - sets << " sets and "
                  << s.Doc().m_BaseSets.GetCount() - bases << " base sets from " << file << "\n";
    }
    return rc;
}

int CmdExport(CHostSession& s, const std::string& file, const std::string& name, bool base,
              bool noBaseSets, bool masterList) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    if (RefuseForeignPath(file, absolute)) {
        return kExitUsage;
    }
    std::string win = OS_FromNativePath(absolute.string().c_str());
    BOOL ok = FALSE;
    if (!name.empty()) {
        const CPlugInSet* set = FindSet(s.Doc(), name, base);
        if (set == nullptr) {
            return kExitUsage;
        }
        ok = ExportSetToTextFile(win.c_str(), *set, base, !noBaseSets);
    } else {
        ok = ExportAllSets(win.c_str(), s.Doc(), masterList);
    }
    if (!ok) {
        std::cerr << "vantrohx: cannot write " << file << "\n";
        return kExitFile;
    }
    std::cout << "Exported to " << file << "\n";
    return kExitOk;
}

int CmdUninstall(CHostSession& s) {
    std::vector<SWITCH_MOVE> moves;
    SWITCH_OPTIONS options = SwitchOptions(false, &moves, false);
    options.useLoadWalk = s.IsLocked() != FALSE;
    UNINSTALL_RESULT r = RunUninstall(s.Doc(), options);
    if (r.hostRunning) {
        return kExitRunning;
    }
    std::cout << "Uninstalled: " << r.enabled << " plug-ins moved back";
    if (r.failed != 0) {
        std::cout << ", " << r.failed << " could not be moved";
    }
    std::cout << "\n";
    bool bDeleteFailed = false;
    if (r.failed != 0) {
        std::cout << (r.configExisted ? "config.VantroHX kept, with your sets: run" : "Run")
                  << " uninstall again once those files can be moved\n";
    } else if (r.configIncomplete) {
        std::cout << "config.VantroHX kept: it could not be read completely\n";
    } else if (r.configRemoved) {
        std::cout << "config.VantroHX deleted\n";
    } else if (!r.configExisted) {
        std::cout << "no config.VantroHX to delete\n";
    } else {
        bDeleteFailed = true;
        std::cout << "config.VantroHX could not be deleted: " << std::strerror(r.configError)
                  << "\n";
    }
    // Nothing of the program stays beside the host when all went back.
    if (r.failed == 0 && !r.configIncomplete) {
        s.UnlockAndRemoveLockFile();
    }
    if (r.disabledRemoved) {
        std::cout << "disabled folder removed\n";
    } else if (r.filesLeft != 0) {
        std::cout << "disabled folder kept: " << r.filesLeft << " files are still in it\n";
    } else {
        std::cout << "disabled folder kept (it is missing, or could not be removed)\n";
    }
    return r.failed != 0 || r.configIncomplete || bDeleteFailed ? kExitFile : kExitOk;
}

void PrintList(const char* title, const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return;
    }
    std::cout << title << "\n";
    for (const std::string& path : paths) {
        std::cout << "  " << Shown(path) << "\n";
    }
}

// recover: shows an interrupted switch; --finish completes it, --undo puts
// every file back, --discard removes a journal that cannot be used.
int CmdRecover(CHostSession& s, bool finish, bool undo, bool discard) {
    const RECOVERY_EXAMINATION& exam = s.Recovery();
    if (int(finish) + int(undo) + int(discard) > 1) {
        std::cerr << "vantrohx: recover takes one of --finish, --undo and --discard\n";
        return kExitUsage;
    }
    if (!exam.present) {
        std::cout << "Nothing to recover: no switch was interrupted\n";
        return kExitOk;
    }
    if (!finish && !undo && !discard) {
        std::cout << Shown(exam.Summary()) << "\n";
        if (exam.readable) {
            for (const RECOVERY_MOVE& move : exam.moves) {
                if (move.state != RECOVERY_STATE::Done && move.state != RECOVERY_STATE::NotDone) {
                    std::cout << "  " << RECOVERY_StateName(move.state) << ": "
                              << Shown(move.relativePath) << "\n";
                }
            }
        }
        std::cout << RecoveryHint(exam) << "\n";
        return kExitOk;
    }
    if (discard) {
        if (exam.readable) {
            std::cerr << "vantrohx: recover --discard refused: the journal can be used; "
                      << RecoveryHint(exam) << "\n";
            return kExitUsage;
        }
        if (!RECOVERY_Discard(s.Host())) {
            std::cerr << "vantrohx: " << kJournalFileName << " could not be removed\n";
            return kExitFile;
        }
        std::cout << "Removed " << kJournalFileName << "; nothing was moved\n";
        return kExitOk;
    }
    if (!exam.readable) {
        std::cerr << "vantrohx: recover refused: " << Shown(exam.Summary()) << ". "
                  << RecoveryHint(exam) << "\n";
        return kExitFile;
    }
    if (!s.Host().CanSwitchSets()) {
        return kExitRunning;
    }
    const RECOVERY_RESULT r =
        finish ? RECOVERY_Finish(s.Host(), exam) : RECOVERY_Undo(s.Host(), exam);
    std::cout << (finish ? "Finished " : "Undone: ") << Shown(exam.Target()) << ": " << r.moved
              << " moved";
    if (r.copiesRemoved != 0) {
        std::cout << ", " << r.copiesRemoved << " second copies of interrupted moves removed";
    }
    if (r.leftoversRemoved != 0) {
        std::cout << ", " << r.leftoversRemoved << " temporary copies removed";
    }
    std::cout << "\n";
    PrintList("In both folders with different bytes (both kept; `vantrohx status` shows them):",
              r.differ);
    PrintList("In neither folder:", r.missing);
    PrintList("Could not be moved (they stay where they are):", r.failed);
    if (!r.done) {
        std::cerr << "vantrohx: " << kJournalFileName << " could not be removed\n";
        return kExitFile;
    }
    int rc = r.failed.empty() ? kExitOk : kExitFile;
    if (finish && exam.plan.uninstall) {
        // The uninstall's own last steps follow its moves.
        UNINSTALL_RESULT u =
            EndFinishedUninstall(s.Doc(), static_cast<int>(r.failed.size() + r.differ.size()));
        if (u.failed != 0) {
            rc = kExitFile; // a plug-in is still disabled
        }
        if (u.configIncomplete) {
            std::cout << "config.VantroHX kept: it could not be read completely\n";
            rc = kExitFile;
        } else {
            std::cout << (u.configRemoved ? "config.VantroHX deleted\n"
                                          : "config.VantroHX kept, with your sets\n");
        }
        std::cout << (u.disabledRemoved ? "disabled folder removed\n" : "disabled folder kept\n");
        // Nothing of the program stays beside the host when all went back.
        if (u.failed == 0 && !u.configIncomplete) {
            s.UnlockAndRemoveLockFile();
        }
    }
    return rc;
}

// tidy: the disabled copy of every plug-in in both folders with the same
// bytes goes; the pairs that differ are listed.
int CmdTidy(CHostSession& s) {
    if (!s.Host().CanSwitchSets()) {
        return kExitRunning;
    }
    const TIDY_RESULT r = PAIRS_Tidy(s.Doc());
    std::cout << "Tidied: " << r.removed.size()
              << " disabled copies removed (their enabled copies are the same bytes)\n";
    for (const PLUGIN_PAIR& pair : r.removed) {
        std::cout << "  removed " << Shown(Native(pair.disabled.path)) << "\n";
    }
    if (!r.differ.empty()) {
        std::cout << "Left for you to settle (the copies differ):\n";
        PrintPairs(r.differ);
    }
    for (const PLUGIN_PAIR& pair : r.failed) {
        std::cerr << "vantrohx: could not remove " << Shown(Native(pair.disabled.path)) << "\n";
    }
    return r.failed.empty() ? kExitOk : kExitFile;
}

int CmdDemo(const std::string& dir, const std::string& kindName) {
    const demohost::DemoKind* kind = demohost::FindKind(kindName);
    if (kind == nullptr) {
        std::cerr << "vantrohx: unknown host kind \"" << kindName << "\"\n";
        return kExitUsage;
    }
    demohost::DemoResult r = demohost::MakeDemoHost(dir, *kind);
    if (!r.ok) {
        std::cerr << "vantrohx: " << r.error << "\n";
        return r.notEmpty ? kExitUsage : kExitFile;
    }
    std::cout << "Made a demo " << kind->name << " host in " << dir << ": " << kind->executable
              << " " << kind->version << " and " << r.plugIns << " plug-in files\n";
    return kExitOk;
}

std::string DefaultHostFolder() {
    char module[OS_MAX_PATH + 1];
    if (OS_GetModuleFileName(module, sizeof module) == 0) {
        return ".";
    }
    return fs::path(Native(module)).parent_path().string();
}

// The host folder as the user named it, absolute, in the Windows form (empty
// when even that cannot be formed).
std::string HostFolder(const std::string& given) {
    std::error_code ec;
    const fs::path dir = fs::absolute(given, ec);
    if (ec) {
        return std::string();
    }
    return OS_FromNativePath(dir.lexically_normal().string().c_str());
}

} // namespace

int Run(int argc, char** argv) {
    AfxSetMessageBoxHandler(PrintMessage);
    DIAG_Init(nullptr);
    DIAG_SetMode(0);
    ZKL_SetPrefixFromModule();

    CLI::App app{"Vantro HX: plug-in sets for Adobe hosts", "vantrohx"};
    app.set_version_flag("--version", VHX_VERSION_TEXT);
    app.require_subcommand(1);
    std::string hostDir;
    app.add_option("--host", hostDir, "the host's folder (default: the folder of this program)");

    bool asJson = false, base = false, dryRun = false, noBaseSets = false, masterList = false;
    std::string name, file, dir, kind = "photoshop";
    std::vector<std::string> files;

    auto* status = app.add_subcommand("status", "the host, its folders and the plug-in counts");
    status->add_flag("--json", asJson, "print JSON");
    auto* plugins = app.add_subcommand("plugins", "every record of the master list");
    plugins->add_flag("--json", asJson, "print JSON");
    auto* sets = app.add_subcommand("sets", "the sets (or base sets) in list order");
    sets->add_flag("--base", base, "the base sets");
    sets->add_flag("--json", asJson, "print JSON");
    auto* show = app.add_subcommand("show", "a set's own data and the plug-ins it enables");
    show->add_option("NAME", name, "the set's name")->required();
    show->add_flag("--base", base, "a base set");
    show->add_flag("--json", asJson, "print JSON");
    auto* sw = app.add_subcommand("switch", "switch the plug-in folders to a set");
    sw->add_option("NAME", name, "the set's name")->required();
    sw->add_flag("--dry-run", dryRun, "print the moves, touch nothing");
    sw->add_flag("--json", asJson, "print JSON");
    auto* launch = app.add_subcommand("launch", "switch to a set, then start the host");
    launch->add_option("NAME", name, "the set's name")->required();
    launch->add_option("FILE", files, "files for the host to open");
    auto* import = app.add_subcommand("import", "import sets from a set text file, then save");
    import->add_option("FILE", file, "a .pet file")->required();
    auto* exportCmd = app.add_subcommand("export", "export one set, or all sets, to a text file");
    exportCmd->add_option("FILE", file, "the .pet file to write")->required();
    exportCmd->add_option("NAME", name, "one set (all sets when absent)");
    exportCmd->add_flag("--base", base, "NAME is a base set");
    exportCmd->add_flag("--no-base-sets", noBaseSets, "without the base sets the set uses");
    exportCmd->add_flag("--master-list", masterList, "add \"Installed Plug-Ins\" (all sets)");
    auto* save = app.add_subcommand("save", "write config.VantroHX");
    auto* uninstall =
        app.add_subcommand("uninstall", "every plug-in back, configuration and folder removed");
    bool finish = false, undo = false, discard = false;
    auto* recover = app.add_subcommand("recover", "finish or undo an interrupted switch");
    recover->add_flag("--finish", finish, "complete the interrupted switch");
    recover->add_flag("--undo", undo, "put every file back where it was before it");
    recover->add_flag("--discard", discard, "remove a journal that cannot be used");
    auto* tidy = app.add_subcommand(
        "tidy", "remove the disabled copy of every plug-in in both folders with the same bytes");
    auto* demo = app.add_subcommand("demo", "make a demo host folder");
    demo->add_option("DIR", dir, "the folder to make")->required();
    std::string kinds;
    for (const auto& k : demohost::Kinds()) {
        kinds += (kinds.empty() ? "" : "|") + std::string(k.name);
    }
    demo->add_option("--host-kind", kind, kinds)->capture_default_str();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? kExitOk : kExitUsage;
    }

    if (demo->parsed()) {
        return CmdDemo(dir, kind);
    }
    // Commands that move plug-in files or write the master file are writers:
    // one at a time per host, from loading to the end.
    const bool writer = (sw->parsed() && !dryRun) || launch->parsed() || import->parsed() ||
                        save->parsed() || uninstall->parsed() || tidy->parsed() ||
                        (recover->parsed() && (finish || undo || discard));
    auto pSession = std::make_unique<CHostSession>();
    CHostSession& session = *pSession;
    CHostSession* s = pSession.get();
    const std::string given = hostDir.empty() ? DefaultHostFolder() : hostDir;
    {
        std::error_code ec;
        if (RefuseForeignPath(given, fs::absolute(given, ec))) {
            return kExitUsage;
        }
    }
    const std::string folder = HostFolder(given);
    if (folder.empty()) {
        std::cerr << "vantrohx: " << given << " is not a folder\n";
        return kExitUsage;
    }
    switch (session.Open(folder.c_str(), writer ? TRUE : FALSE)) {
    case HOST_OPEN::Opened:
        break;
    case HOST_OPEN::BadFolder:
        return kExitUsage;
    case HOST_OPEN::Busy:
        return kExitRunning;
    case HOST_OPEN::LockFailed:
        return kExitFile;
    }
    const int rc = [&]() -> int {
        // The journal of an interrupted switch was examined as the host loaded
        // (under the lock, for a writer).
        const RECOVERY_EXAMINATION& interrupted = session.Recovery();
        if (recover->parsed()) {
            return CmdRecover(*s, finish, undo, discard);
        }
        // Until an interrupted switch is resolved, nothing moves files or writes
        // the master file; the other commands say so and go on.
        const struct {
            CLI::App* command;
            bool writes;
        } writers[] = {{sw, !dryRun}, {launch, true},    {import, true},
                       {save, true},  {uninstall, true}, {tidy, true}};
        for (const auto& w : writers) {
            if (w.command->parsed() && w.writes &&
                RefuseWhileInterrupted(interrupted, w.command->get_name().c_str())) {
                return kExitFile;
            }
        }
        WarnInterrupted(interrupted);
        if (tidy->parsed()) {
            return CmdTidy(*s);
        }
        if (status->parsed()) {
            return CmdStatus(*s, asJson);
        }
        if (plugins->parsed()) {
            return CmdPlugins(*s, asJson);
        }
        if (sets->parsed()) {
            return CmdSets(*s, base, asJson);
        }
        if (show->parsed()) {
            return CmdShow(*s, name, base, asJson);
        }
        if (sw->parsed()) {
            return CmdSwitch(*s, name, dryRun, asJson);
        }
        if (launch->parsed()) {
            return CmdLaunch(*s, name, files);
        }
        if (import->parsed()) {
            return CmdImport(*s, file);
        }
        if (exportCmd->parsed()) {
            return CmdExport(*s, file, name, base, noBaseSets, masterList);
        }
        if (save->parsed()) {
            int rc = Save(*s);
            if (rc == kExitOk) {
                std::cout << "Saved " << Native(s->Doc().GetMasterPath()) << "\n";
            }
            return rc;
        }
        if (uninstall->parsed()) {
            return CmdUninstall(*s);
        }
        return kExitUsage;
    }();
    std::cout.flush();
    std::cerr.flush();
    if (!kTakeApartAtExit) {
        // The process ends now, and the system takes its memory back (and
        // its lock) at once, while taking a document of tens of thousands
        // of records apart piece by piece costs a tenth of its loading.
        static_cast<void>(pSession.release());
    }
    return rc;
}

} // namespace vhxcli
