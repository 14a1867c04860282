#include "cli/Commands.h"

#include "cli/CommandLine.h"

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
#include "lib/os/FsPath.h"
#include "lib/os/Paths.h"
#include "lib/os/Text.h"
#include "lib/zkl/ZKLDBG.h"
#include "tools/demohost/DemoHost.h"

#include "app/Version.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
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
    // The JSON library finds this overload by argument-dependent lookup on CPooledText, so it has
    // to stay outside the vhxcli namespace. With it, pooled texts can be assigned straight to JSON
    // values, as RecordJson does.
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
// The test is nested instead of joined with && because a preprocessor that lacks __has_feature
// could not parse the call, even behind a defined() check.
#define VHX_TAKE_APART_AT_EXIT 1
#endif
#endif
#ifndef VHX_TAKE_APART_AT_EXIT
#define VHX_TAKE_APART_AT_EXIT 0
#endif
// Run tests this with a plain `if`, so both ways of ending are compiled in every build and neither
// can rot unnoticed.
constexpr bool kTakeApartAtExit = VHX_TAKE_APART_AT_EXIT != 0;

// How long launch waits for the started host to show in the running check
// (Wine, starting cold, takes a second or two).
constexpr int kLaunchWaitMs = 10000;

// ---- Messages ----------------------------------------------------------------

// Every user message of the program goes to standard error.
int PrintMessage(const std::string& text, UINT) {
    // Standard error keeps messages out of the JSON that a script may be reading from standard
    // output.
    std::cerr << "vantrohx: " << text << "\n";
    // Nobody can press a button here, so the answer is IDOK at once, whatever buttons the flags
    // asked for. Code that puts a question through a message box goes on as if the user had
    // agreed.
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

// The version of the JSON output's form (docs/json.md): raised whenever a
// field changes its meaning or goes.
constexpr int kJsonFormatVersion = 1;

// A JSON result as it begins: its form's version first.
json JsonResult() {
    json j;
    j["formatVersion"] = kJsonFormatVersion;
    return j;
}

void PrintJson(const json& j) {
    std::cout << Dump(j) << "\n";
}

// A text as a line of table or list output shows it: control characters
// (C0, DEL and C1) and bytes that are no UTF-8 are escaped (\n, \t, \r,
// \xNN, \uNNNN), so that a name can neither forge rows nor reach the terminal
// as an escape sequence. Everything else is kept.
std::string Shown(std::string_view text) {
    // Walks the text one character at a time: ASCII is handled directly, longer sequences are
    // decoded to a code point first and then kept, escaped as a control character, or rejected
    // byte by byte.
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
        // The lead byte gives the top bits and each continuation byte adds six. For C3 A9: 0xC3 &
        // 0x1F is 3, then (3 << 6) | 0x29 is 0xE9. With n of 0 the value is meaningless, but ok is
        // false then and it is not used.
        unsigned code = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        // The length test comes before the loop so that a sequence cut off by the end of the text
        // is rejected without reading past it.
        bool ok = n != 0 && i + n <= text.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + k]);
            ok = (cont & 0xC0) == 0x80;
            code = (code << 6) | (cont & 0x3F);
        }
        // The right bit pattern is not enough. E0 80 8A decodes to 0x0A, a newline in an overlong
        // form, and is refused because three bytes must encode at least 0x800. Surrogates (D800 to
        // DFFF) and values above 10FFFF are refused as well. Overlong two-byte forms never get
        // here, as C0 and C1 are not accepted as lead bytes.
        ok = ok && !(n == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) &&
             !(n == 4 && (code < 0x10000 || code > 0x10FFFF));
        if (!ok) {
            // Only the first byte is used up, so the next one is looked at afresh. For E2 followed
            // by a newline this yields \xe2 and then \n; skipping the supposed length would
            // swallow the bytes after it unexamined.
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
    if (OS_NativePathHasWindowsForm(OS_FsText(absolute.lexically_normal()).c_str())) {
        return false;
    }
    std::cerr << "vantrohx: " << Shown(given)
              << ": the path holds a name that Windows cannot hold (\\ : * ? \" < > | or a "
                 "control character)\n";
    return true;
}

std::string JoinPath(const char* a, const char* b) {
    // Joins in the Windows form into a fixed buffer. A result that PATHNAME_Join cannot produce
    // becomes an empty string, not a shortened path.
    char out[OS_MAX_PATH + 1];
    return PATHNAME_Join(out, a, b) ? std::string(out) : std::string();
}

// ---- Records ------------------------------------------------------------------------

const char* LocationName(PLUGIN_LOCATION where) {
    // The names are part of the JSON output, and CmdPlugins compares against "both", so changing
    // one changes what scripts see. There is no default label, which lets a compiler warn when a
    // new location is not handled; Missing leaves the switch for the shared return.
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
    // Entries without a value are skipped, so callbacks can take a reference and need no null
    // check. It also means that the number of calls can be lower than the list's GetCount, which
    // CmdStatus prints as the record count.
    for (const auto& entry : doc.m_MasterList) {
        if (entry.value != nullptr) {
            f(*static_cast<const CPlugInAP*>(entry.value));
        }
    }
}

json RecordJson(const CHostApp& host, const CPlugInAP& rec, bool withPiPL) {
    // The JSON type keeps its keys in the order they are added, so the order of these assignments
    // is the order in the output. CmdShow leaves the PiPL fields out; CmdPlugins asks for them.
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
    // Records keep Windows paths; what the user sees is the native form, which can be used
    // directly in a shell.
    j["fullPath"] = Native(rec.GetFullPath());
    return j;
}

void PrintTable(const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows) {
    // Cells are separated by one tab and not padded. Shown turns a tab or newline inside a cell
    // into an escape, so a row is always one line with as many fields as it was given, and simple
    // tools can split it.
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
    // A null result means that the message has been printed, so callers only return their usage
    // status. The pointer refers to an entry of the document's list and is borrowed, not to be
    // freed.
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
    // Starting from an explicit object makes an empty map print as {} and not as null.
    json j = json::object();
    POSITION pos = map.GetStartPosition();
    while (pos != nullptr) {
        std::string name;
        char state = ' ';
        // GetNextState also advances pos, and it becomes null after the last entry, which ends the
        // loop. Leaving out the call would loop for ever.
        map.GetNextState(pos, name, state);
        j[name] = std::string(1, state);
    }
    return j;
}

// ---- An interrupted switch ---------------------------------------------------------

// The --host the user gave (empty when none), for the commands a message
// tells them to run.
std::string g_HostGiven;

// A word as a shell takes it back: quoted when it holds anything but
// letters, digits and the punctuation of paths.
#ifdef _WIN32
constexpr const char* kPlainPunctuation = "\\/._-+:,@%=";
#else
constexpr const char* kPlainPunctuation = "/._-+:,@%=";
#endif
std::string ShellWord(const std::string& word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(kPlainPunctuation, c);
    });
    if (plain) {
        return word;
    }
#ifdef _WIN32
    return "\"" + word + "\"";
#else
    std::string out = "'";
    for (char c : word) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
#endif
}

// A vantrohx command as the user would run it next on the same host.
std::string CommandFor(const char* command) {
    std::string text = "vantrohx ";
    if (!g_HostGiven.empty()) {
        text += "--host " + ShellWord(g_HostGiven) + " ";
    }
    return text + command;
}

// What the user can do about an interrupted switch.
std::string RecoveryHint(const RECOVERY_EXAMINATION& exam) {
    if (!exam.readable) {
        return "Run `" + CommandFor("recover --discard") + "` to remove it";
    }
    return "Run `" + CommandFor("recover --finish") + "` to complete it, or `" +
           CommandFor("recover --undo") + "` to put every file back where it was";
}

// Read-only commands say so and go on.
void WarnInterrupted(const RECOVERY_EXAMINATION& exam) {
    // The warning goes to standard error, so a command run with --json still writes nothing but
    // JSON to standard output.
    if (exam.present) {
        std::cerr << "vantrohx: " << Shown(exam.Summary()) << ". " << RecoveryHint(exam) << "\n";
    }
}

// Commands that move files or write the master file wait until it is
// resolved.
bool RefuseWhileInterrupted(const RECOVERY_EXAMINATION& exam, const char* command) {
    // True means refused and already explained; Run then ends with the file status without calling
    // the command.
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
    j["oneFile"] = exam.oneFile;
    j["missing"] = exam.missing;
    j["refused"] = exam.refused;
    j["leftovers"] = exam.leftovers.size();
    return j;
}

// ---- Plug-ins in both folders --------------------------------------------------------

// A file time in UTC, as ISO 8601 has it: 2027-01-04T14:17:03Z.
std::string TimeText(long long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    char text[32] = "?";
    if (const std::tm* tm = std::gmtime(&t)) {
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", tm);
    }
    return text;
}

json CopyJson(const PLUGIN_COPY& copy) {
    // A braced list whose elements are all pairs starting with a string becomes a JSON object, not
    // an array. PairJson relies on the same rule.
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

// How many plug-ins are where, as status shows them.
struct PLACES {
    int enabled = 0, disabled = 0, both = 0, missing = 0;
};

// Where each record's file lies, from one walk of both folders (a switch
// of 1,000 moves at 200,000 records must not look at every record after
// it): the one given (the load's), or one made now; a record the walk saw
// in neither folder is looked for by name.
PLACES CountPlaces(const CHostSession& s, const std::vector<std::uint8_t>* pWalk = nullptr) {
    PLACES n;
    const CVantroDoc& doc = s.Doc();
    const std::vector<std::uint8_t> found = pWalk != nullptr ? *pWalk : doc.FindRecordsOnDisk();
    for (std::uint32_t e = 0; e < doc.m_MasterList.GetEntryLimit(); ++e) {
        if (!doc.m_MasterList.HasEntry(e) || doc.m_MasterList.GetEntry(e).value == nullptr) {
            continue;
        }
        const std::uint8_t at = e < found.size() ? found[e] : 0;
        PLUGIN_LOCATION where = PLUGIN_LOCATION::Missing;
        if (at == (CVantroDoc::kFoundEnabled | CVantroDoc::kFoundDisabled)) {
            where = PLUGIN_LOCATION::Both;
        } else if (at == CVantroDoc::kFoundEnabled) {
            where = PLUGIN_LOCATION::Enabled;
        } else if (at == CVantroDoc::kFoundDisabled) {
            where = PLUGIN_LOCATION::Disabled;
        } else {
            where = GetPlugInLocation(
                s.Host(), *static_cast<const CPlugInAP*>(doc.m_MasterList.GetEntry(e).value));
        }
        n.enabled += where == PLUGIN_LOCATION::Enabled;
        n.disabled += where == PLUGIN_LOCATION::Disabled;
        n.both += where == PLUGIN_LOCATION::Both;
        n.missing += where == PLUGIN_LOCATION::Missing;
    }
    return n;
}

json PlacesJson(const PLACES& n) {
    return {
        {"enabled", n.enabled}, {"disabled", n.disabled}, {"both", n.both}, {"missing", n.missing}};
}

// "18 enabled, 116 disabled", with those in both folders and the missing
// ones when there are any.
std::string PlacesText(const PLACES& n) {
    std::string text =
        std::to_string(n.enabled) + " enabled, " + std::to_string(n.disabled) + " disabled";
    if (n.both != 0) {
        text += ", " + std::to_string(n.both) + " in both folders";
    }
    if (n.missing != 0) {
        text += ", " + std::to_string(n.missing) + " missing";
    }
    return text;
}

int CmdStatus(CHostSession& s, bool asJson) {
    const CHostApp& host = s.Host();
    const PLACES places = CountPlaces(s);
    const int enabled = places.enabled, disabled = places.disabled, both = places.both,
              missing = places.missing;
    const char* builtIn = host.GetBuiltInSetsName();
    json j = JsonResult();
    j["host"] = host.GetDisplayName();
    j["hostIndex"] = host.HostIndex;
    j["executable"] = host.m_PathName.empty() ? "" : Native(host.m_PathName);
    j["version"] = host.m_sVersion;
    j["versionNumber"] = host.m_Version;
    j["pluginsFolder"] = Native(JoinPath(host.PlugInsRoot, host.PlugInsFolder));
    j["disabledFolder"] = Native(JoinPath(host.PlugInsRoot, host.DisabledFolder));
    j["builtInSets"] = builtIn != nullptr ? builtIn : "";
    // The shared folders the host loads besides its own (MediaCore).
    json jShared = json::array();
    for (const HOST_FOLDERS& folders : host.GetPlugInFolders()) {
        if (!folders.prefix.empty()) {
            jShared.push_back({{"name", folders.name},
                               {"prefix", folders.prefix},
                               {"pluginsFolder", Native(folders.enabled)},
                               {"disabledFolder", Native(folders.disabled)}});
        }
    }
    j["sharedFolders"] = jShared;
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
        PrintJson(j);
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
              << "Disabled folder: " << text(j["disabledFolder"]) << "\n";
    for (const json& shared : jShared) {
        std::cout << "Shared folder:   " << text(shared["pluginsFolder"]) << " (its records "
                  << text(shared["prefix"]) << "...)\n"
                  << "  its disabled:  " << text(shared["disabledFolder"]) << "\n";
    }
    std::cout << "Built-in sets:   " << (builtIn != nullptr ? builtIn : "(none)") << "\n"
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
        json j = JsonResult();
        j["plugins"] = std::move(arr);
        PrintJson(j);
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
        json j = JsonResult();
        j["base"] = base;
        j["sets"] = std::move(arr);
        PrintJson(j);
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
    json j = JsonResult();
    j["base"] = base;
    j["name"] = set->m_Name;
    j["icon"] = set->m_IconPath;
    j["plugins"] = MEMBERSHIP_ToVector(set->m_pPlugIns);
    j["categoryStates"] = StatesJson(set->m_CategoryStates);
    j["baseSetStates"] = StatesJson(set->m_BaseSetStates);
    j["enabled"] = rows;
    if (asJson) {
        PrintJson(j);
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
    // The callback keeps pMoves as a plain pointer, so the caller's vector must live as long as
    // the options are used. With asJson it prints nothing, because Summarize writes the moves as
    // part of a single JSON document; it still collects them.
    options.onMove = [pMoves, asJson, dryRun](const SWITCH_MOVE& m) {
        if (!asJson) {
            std::cout << (dryRun ? "would " : "") << (m.enable ? "enable  " : "disable ")
                      << Shown(m.relativePath);
            // In a dry run ok tells whether the move could succeed, which is why the wording
            // changes and not just the tense. The problem text is optional and may be null.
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
            // Below 200 moves nothing is shown. From there on each call returns to the start of
            // the line with \r and overwrites the last count, and the newline comes only when done
            // reaches all, so that later output starts on a line of its own.
            if (all >= 200) {
                std::cerr << "\rswitching: " << done << " of " << all << (done == all ? "\n" : "")
                          << std::flush;
            }
        };
    }
    return options;
}

json MoveJson(const SWITCH_MOVE& m) {
    json move = {{"relativePath", m.relativePath},
                 {"from", Native(m.from)},
                 {"to", Native(m.to)},
                 {"enable", m.enable},
                 {"ok", m.ok}};
    move["problem"] = m.problem != nullptr ? json(m.problem) : json(nullptr);
    return move;
}

// Where the plug-ins lie before a switch, from the walk that loading made
// when the switch will use it too (loaded under the lock, nothing moved
// since): the switch's moves then say where they lie after it, with no
// walk of the whole host again. Null when there is no such walk.
std::unique_ptr<PLACES> PlacesBeforeSwitch(const CHostSession& s, const SWITCH_OPTIONS& options) {
    const std::vector<std::uint8_t>& walk = s.Doc().LoadWalk();
    if (!options.useLoadWalk || options.dryRun || walk.empty()) {
        return nullptr;
    }
    return std::make_unique<PLACES>(CountPlaces(s, &walk));
}

// What a switch did (or a dry run would do), and how many plug-ins are where
// after it: from pBefore (where they lay before the switch) and its moves,
// or else from a walk now. hostRunning: a dry run while the host runs.
int Summarize(const CHostSession& s, const std::string& name, bool dryRun,
              const std::vector<SWITCH_MOVE>& moves, bool hostRunning, json* pJson,
              const PLACES* pBefore = nullptr) {
    int toPlugIns = 0, toDisabled = 0, failed = 0;
    json arr = json::array();
    PLACES after = pBefore != nullptr ? *pBefore : CountPlaces(s);
    for (const SWITCH_MOVE& m : moves) {
        if (!m.ok) {
            ++failed;
        } else if (m.enable) {
            ++toPlugIns;
        } else {
            ++toDisabled;
        }
        // A dry run moved nothing: the places it would leave; a switch
        // counted from before: the places it left.
        if ((dryRun || pBefore != nullptr) && m.ok) {
            after.enabled += m.enable ? 1 : -1;
            after.disabled += m.enable ? -1 : 1;
        }
        arr.push_back(MoveJson(m));
    }
    if (pJson != nullptr) {
        json& j = *pJson;
        j["set"] = name;
        j["dryRun"] = dryRun;
        j["hostRunning"] = hostRunning;
        j["moves"] = arr;
        j["movedToPlugIns"] = toPlugIns;
        j["movedToDisabled"] = toDisabled;
        j["failed"] = failed;
        j["after"] = PlacesJson(after);
    } else {
        std::cout << (dryRun ? "Would switch to \"" : "Switched to \"") << Shown(name)
                  << "\": " << PlacesText(after);
        if (moves.empty()) {
            std::cout << " (nothing to move)";
        } else {
            std::cout << (dryRun ? " (would move " : " (moved ") << toDisabled
                      << " into the disabled folder, " << toPlugIns << " into the plug-ins folder)";
        }
        if (failed != 0) {
            std::cout << "; " << failed
                      << (dryRun ? " cannot succeed"
                                 : " failed (those files stay where they were)");
        }
        std::cout << "\n";
    }
    return failed != 0 ? kExitFile : kExitOk;
}

// The display name of the host that runs and refuses a command now: the
// host itself, or the other host of a shared folder it loads; empty when
// neither runs.
std::string RunningHost(const CHostSession& s) {
    return s.Host().IsHostRunning() ? s.Host().GetDisplayName() : s.Host().RunningSharingHost();
}

bool HostRuns(const CHostSession& s) {
    return !RunningHost(s).empty();
}

// A command that changes files refused because the host runs: what was
// refused and that nothing happened.
int RefuseWhileRunning(const CHostSession& s, const std::string& what, const char* nothing) {
    std::cerr << "vantrohx: " << what << " refused: " << RunningHost(s) << " is running; "
              << nothing << "\n";
    return kExitRunning;
}

int CmdSwitch(CHostSession& s, const std::string& name, bool dryRun, bool asJson) {
    const CPlugInSet* set = FindSet(s.Doc(), name, false);
    if (set == nullptr) {
        return kExitUsage;
    }
    // A dry run runs while the host runs, and says that the switch itself
    // would be refused now.
    bool running = false;
    if (dryRun) {
        running = HostRuns(s);
    } else if (!s.Host().CanSwitchSets()) {
        return kExitRunning;
    }
    STRINGLIST_HOLDER enabled;
    set->GetEnabledPlugIns(enabled.Out());
    std::vector<SWITCH_MOVE> moves;
    SWITCH_OPTIONS options = SwitchOptions(dryRun, &moves, asJson);
    options.setName = set->m_Name;
    options.useLoadWalk = s.IsLocked() != FALSE; // loaded under the lock, nothing moved since
    const std::unique_ptr<PLACES> before = PlacesBeforeSwitch(s, options);
    s.Doc().SwitchPlugIns(enabled.Get(), options);
    json j = JsonResult();
    int rc = Summarize(s, set->m_Name, dryRun, moves, running, asJson ? &j : nullptr, before.get());
    if (asJson) {
        PrintJson(j);
    }
    if (running) {
        std::cerr << "vantrohx: " << RunningHost(s)
                  << " is running: a real switch would be refused now\n";
        rc = kExitRunning;
    }
    return rc;
}

int CmdLaunch(CHostSession& s, const std::string& name, const std::vector<std::string>& files,
              bool asJson) {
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
    // The other host of a shared folder keeps its files open: no switch now.
    if (s.Host().HasSharedFolders() && !s.Host().CanSwitchSets()) {
        return kExitRunning;
    }
    STRINGLIST_HOLDER list(PATHLIST_Construct());
    json jFiles = json::array();
    for (const std::string& f : files) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(OS_FsPath(f), ec);
        if (RefuseForeignPath(f, absolute)) {
            return kExitUsage;
        }
        std::string win = OS_FromNativePath(OS_FsText(absolute).c_str());
        if (!STRINGLIST_Add(list.Get(), win.c_str())) {
            std::cerr << "vantrohx: " << f << ": path too long\n";
            return kExitUsage;
        }
        jFiles.push_back(OS_FsText(absolute));
    }
    // The running check above read the process table; the switch follows it
    // without reading it again.
    STRINGLIST_HOLDER enabled;
    set->GetEnabledPlugIns(enabled.Out());
    std::vector<SWITCH_MOVE> moves;
    SWITCH_OPTIONS options = SwitchOptions(false, &moves, asJson);
    options.setName = set->m_Name;
    options.useLoadWalk = s.IsLocked() != FALSE;
    const std::unique_ptr<PLACES> before = PlacesBeforeSwitch(s, options);
    s.Doc().SwitchPlugIns(enabled.Get(), options);
    json j = JsonResult();
    json jSwitch;
    int rc =
        Summarize(s, set->m_Name, false, moves, false, asJson ? &jSwitch : nullptr, before.get());
    j["switch"] = jSwitch;
    j["host"] = s.Host().GetDisplayName();
    j["files"] = jFiles;
    j["started"] = false;
    OS_STARTED_PROGRAM child;
    BOOL started = s.Host().LaunchHost(list.Get(), &child);
    if (!started) {
        std::cerr << "vantrohx: the host could not be started\n";
        rc = kExitFile;
    } else if (!s.Host().WaitForHostStart(child, kLaunchWaitMs)) {
        // "Started" only once the host is seen running: a host that Wine
        // cannot start ends its process instead.
        std::cerr << "vantrohx: the plug-ins were switched, but " << s.Host().GetDisplayName()
                  << " did not start\n";
        rc = kExitFile;
    } else {
        j["started"] = true;
        if (!asJson) {
            std::cout << "Started " << s.Host().GetDisplayName() << "\n";
        }
    }
    if (asJson) {
        PrintJson(j);
    }
    return rc;
}

// Saves the master file; the file status when it was not written (the
// document has said why).
int Save(CHostSession& s) {
    return s.Doc().SaveMaster() ? kExitOk : kExitFile;
}

int CmdSave(CHostSession& s, bool asJson) {
    const int rc = Save(s);
    if (rc != kExitOk) {
        return rc;
    }
    const std::string path = Native(s.Doc().GetMasterPath());
    if (asJson) {
        json j = JsonResult();
        j["saved"] = path;
        PrintJson(j);
    } else {
        std::cout << "Saved " << path << "\n";
    }
    return kExitOk;
}

int CmdImport(CHostSession& s, const std::string& file, bool asJson) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(OS_FsPath(file), ec);
    if (RefuseForeignPath(file, absolute)) {
        return kExitUsage;
    }
    std::string win = OS_FromNativePath(OS_FsText(absolute).c_str());
    int sets = s.Doc().m_Sets.GetCount(), bases = s.Doc().m_BaseSets.GetCount();
    int n = ImportSetsFromTextFile(win.c_str(), s.Doc());
    if (n < 0) {
        std::cerr << "vantrohx: cannot read " << file << "\n";
        return kExitFile;
    }
    if (n == 0) {
        std::cerr << "vantrohx: " << Shown(file)
                  << " holds no sets that Vantro HX can read. Nothing was imported.\n";
        return kExitFile;
    }
    const int rc = Save(s);
    if (rc != kExitOk) {
        return rc;
    }
    const int newSets = s.Doc().m_Sets.GetCount() - sets;
    const int newBases = s.Doc().m_BaseSets.GetCount() - bases;
    if (asJson) {
        json j = JsonResult();
        j["file"] = OS_FsText(absolute);
        j["sets"] = newSets;
        j["baseSets"] = newBases;
        j["saved"] = Native(s.Doc().GetMasterPath());
        PrintJson(j);
    } else {
        std::cout << "Imported " << newSets << " sets and " << newBases << " base sets from "
                  << file << "\n";
    }
    return kExitOk;
}

int CmdExport(CHostSession& s, const std::string& file, const std::string& name, bool base,
              bool noBaseSets, bool masterList, bool asJson) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(OS_FsPath(file), ec);
    if (RefuseForeignPath(file, absolute)) {
        return kExitUsage;
    }
    // The file the system writes for that name, which is also the one named
    // when it was written: "x.pet." is x.pet, a short name its long name.
    std::string win;
    switch (ResolveExportFile(OS_FromNativePath(OS_FsText(absolute).c_str()).c_str(), win)) {
    case EXPORT_FILE::Ok:
        break;
    case EXPORT_FILE::ProgramFile:
        std::cerr << "vantrohx: " << Shown(file)
                  << " is a file of Vantro HX's own beside the host; a set file never replaces "
                     "it\n";
        return kExitUsage;
    case EXPORT_FILE::NoFile:
        std::cerr << "vantrohx: cannot write " << Shown(file) << "\n";
        return kExitFile;
    }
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
        std::cerr << "vantrohx: cannot write " << Shown(Native(win)) << "\n";
        return kExitFile;
    }
    if (asJson) {
        json j = JsonResult();
        j["file"] = Native(win);
        j["set"] = name.empty() ? json(nullptr) : json(name);
        j["base"] = base;
        PrintJson(j);
    } else {
        std::cout << "Exported to " << Shown(Native(win)) << "\n";
    }
    return kExitOk;
}

// The plug-ins an uninstall cannot take up and so leaves disabled.
void PrintLeftDisabled(const UNINSTALL_RESULT& r) {
    if (r.leftDisabled.empty() && r.leftDisabledForeign.empty()) {
        return;
    }
    std::cout << "Still in the disabled folder, and never brought back by vantrohx (move them "
                 "into the plug-ins folder yourself):\n";
    for (const std::string& path : r.leftDisabled) {
        std::cout << "  " << Shown(path) << " (the path is too long)\n";
    }
    for (const std::string& path : r.leftDisabledForeign) {
        std::cout << "  " << Shown(path) << " (a name that Windows cannot hold)\n";
    }
}

// "1 file", "2 files"
std::string Files(int n) {
    return std::to_string(n) + (n == 1 ? " file" : " files");
}

int CmdUninstall(CHostSession& s, bool asJson) {
    if (HostRuns(s)) {
        return RefuseWhileRunning(s, "uninstall", "nothing was moved, and config.VantroHX is kept");
    }
    std::vector<SWITCH_MOVE> moves;
    SWITCH_OPTIONS options = SwitchOptions(false, &moves, asJson);
    options.useLoadWalk = s.IsLocked() != FALSE; // loaded under the lock, nothing moved since
    UNINSTALL_RESULT r = RunUninstall(s.Doc(), options);
    if (r.hostRunning) {
        return kExitRunning;
    }
    bool bDeleteFailed = false;
    const bool removed = r.failed == 0 && !r.configIncomplete && r.configRemoved;
    if (r.failed == 0 && !r.configIncomplete && !r.configRemoved && r.configExisted) {
        bDeleteFailed = true;
    }
    // Nothing of the program stays beside the host when all went back.
    if (r.failed == 0 && !r.configIncomplete) {
        s.UnlockAndRemoveLockFile();
    }
    const int rc = r.failed != 0 || r.configIncomplete || bDeleteFailed ? kExitFile : kExitOk;
    if (asJson) {
        json j = JsonResult();
        json arr = json::array();
        for (const SWITCH_MOVE& m : moves) {
            arr.push_back(MoveJson(m));
        }
        j["moves"] = arr;
        j["movedBack"] = r.enabled;
        j["failed"] = r.failed;
        j["configExisted"] = r.configExisted;
        j["configRemoved"] = removed;
        j["configIncomplete"] = r.configIncomplete;
        j["configError"] = bDeleteFailed ? json(std::strerror(r.configError)) : json(nullptr);
        j["disabledRemoved"] = r.disabledRemoved;
        json jShared = json::array();
        for (const std::string& folder : r.sharedDisabledRemoved) {
            jShared.push_back(Native(folder));
        }
        j["sharedDisabledRemoved"] = jShared;
        j["filesLeft"] = r.filesLeft;
        j["leftDisabled"] = r.leftDisabled;
        j["leftDisabledForeign"] = r.leftDisabledForeign;
        PrintJson(j);
        return rc;
    }
    std::cout << "Uninstalled: " << r.enabled << " plug-ins moved back";
    if (r.failed != 0) {
        std::cout << ", " << r.failed << " could not be moved";
    }
    std::cout << "\n";
    PrintLeftDisabled(r);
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
        std::cout << "config.VantroHX could not be deleted: " << std::strerror(r.configError)
                  << "\n";
    }
    for (const std::string& folder : r.sharedDisabledRemoved) {
        std::cout << "shared disabled folder removed: " << Native(folder) << "\n";
    }
    if (r.disabledRemoved) {
        std::cout << "disabled folder removed\n";
    } else if (r.filesLeft != 0) {
        std::cout << "disabled folder kept: " << Files(r.filesLeft)
                  << (r.filesLeft == 1 ? " is" : " are") << " still in it\n";
    } else {
        std::cout << "disabled folder kept (it is missing, or could not be removed)\n";
    }
    return rc;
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
int CmdRecover(CHostSession& s, bool finish, bool undo, bool discard, bool asJson) {
    const RECOVERY_EXAMINATION& exam = s.Recovery();
    if (int(finish) + int(undo) + int(discard) > 1) {
        std::cerr << "vantrohx: recover takes one of --finish, --undo and --discard\n";
        return kExitUsage;
    }
    const char* action = finish ? "finish" : undo ? "undo" : discard ? "discard" : "show";
    json j = JsonResult();
    j["action"] = action;
    j["interruptedSwitch"] = RecoveryJson(exam);
    if (!exam.present) {
        if (asJson) {
            PrintJson(j);
        } else {
            std::cout << "Nothing to recover: no switch was interrupted\n";
        }
        return kExitOk;
    }
    if (!finish && !undo && !discard) {
        json states = json::array();
        if (exam.readable) {
            for (const RECOVERY_MOVE& move : exam.moves) {
                if (move.state != RECOVERY_STATE::Done && move.state != RECOVERY_STATE::NotDone) {
                    states.push_back({{"relativePath", move.relativePath},
                                      {"state", RECOVERY_StateName(move.state)}});
                }
            }
        }
        if (asJson) {
            j["unsettled"] = states;
            PrintJson(j);
            return kExitOk;
        }
        std::cout << Shown(exam.Summary()) << "\n";
        for (const json& state : states) {
            std::cout << "  " << state["state"].get<std::string>() << ": "
                      << Shown(state["relativePath"].get<std::string>()) << "\n";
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
        if (asJson) {
            j["journalRemoved"] = true;
            PrintJson(j);
        } else {
            std::cout << "Removed " << kJournalFileName << "; nothing was moved\n";
        }
        return kExitOk;
    }
    if (!exam.readable) {
        std::cerr << "vantrohx: recover refused: " << Shown(exam.Summary()) << ". "
                  << RecoveryHint(exam) << "\n";
        return kExitFile;
    }
    if (HostRuns(s)) {
        return RefuseWhileRunning(s, std::string("recover --") + action, "nothing was moved");
    }
    const RECOVERY_RESULT r =
        finish ? RECOVERY_Finish(s.Host(), exam) : RECOVERY_Undo(s.Host(), exam);
    j["target"] = exam.Target();
    j["moved"] = r.moved;
    j["copiesRemoved"] = r.copiesRemoved;
    j["leftoversRemoved"] = r.leftoversRemoved;
    j["differ"] = r.differ;
    j["oneFile"] = r.oneFile;
    j["missing"] = r.missing;
    j["failed"] = r.failed;
    j["journalRemoved"] = r.done;
    j["uninstall"] = nullptr;
    if (!asJson) {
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
        PrintList("In both folders as two names of one file, a link (neither removed: settle them "
                  "yourself):",
                  r.oneFile);
        PrintList("In neither folder:", r.missing);
        PrintList("Could not be moved (they stay where they are):", r.failed);
    }
    if (!r.done) {
        if (asJson) {
            PrintJson(j);
        }
        std::cerr << "vantrohx: " << kJournalFileName << " could not be removed\n";
        return kExitFile;
    }
    int rc = r.failed.empty() && r.oneFile.empty() ? kExitOk : kExitFile;
    if (finish && exam.plan.uninstall) {
        // The uninstall's own last steps follow its moves.
        UNINSTALL_RESULT u = EndFinishedUninstall(
            s.Doc(), static_cast<int>(r.failed.size() + r.differ.size() + r.oneFile.size()));
        if (!asJson) {
            PrintLeftDisabled(u);
        }
        if (u.failed != 0 || u.configIncomplete) {
            rc = kExitFile; // a plug-in is still disabled, or the file was not read whole
        }
        j["uninstall"] = {{"configRemoved", u.configRemoved && !u.configIncomplete},
                          {"configIncomplete", u.configIncomplete},
                          {"disabledRemoved", u.disabledRemoved}};
        if (!asJson) {
            if (u.configIncomplete) {
                std::cout << "config.VantroHX kept: it could not be read completely\n";
            } else {
                std::cout << (u.configRemoved ? "config.VantroHX deleted\n"
                                              : "config.VantroHX kept, with your sets\n");
            }
            std::cout << (u.disabledRemoved ? "disabled folder removed\n"
                                            : "disabled folder kept\n");
        }
        // Nothing of the program stays beside the host when all went back.
        if (u.failed == 0 && !u.configIncomplete) {
            s.UnlockAndRemoveLockFile();
        }
    }
    if (asJson) {
        PrintJson(j);
    }
    return rc;
}

json PairsJson(const std::vector<PLUGIN_PAIR>& pairs) {
    json arr = json::array();
    for (const PLUGIN_PAIR& pair : pairs) {
        arr.push_back(PairJson(pair));
    }
    return arr;
}

// tidy: the disabled copy of every plug-in in both folders with the same
// bytes goes; the pairs that differ are listed.
int CmdTidy(CHostSession& s, bool asJson) {
    if (HostRuns(s)) {
        return RefuseWhileRunning(s, "tidy", "nothing was removed");
    }
    const TIDY_RESULT r = PAIRS_Tidy(s.Doc());
    const int rc = r.failed.empty() ? kExitOk : kExitFile;
    for (const PLUGIN_PAIR& pair : r.failed) {
        std::cerr << "vantrohx: could not remove " << Shown(Native(pair.disabled.path)) << "\n";
    }
    if (asJson) {
        json j = JsonResult();
        j["removed"] = PairsJson(r.removed);
        j["differ"] = PairsJson(r.differ);
        j["failed"] = PairsJson(r.failed);
        PrintJson(j);
        return rc;
    }
    std::cout << "Tidied: " << r.removed.size()
              << " disabled copies removed (their enabled copies are the same bytes)\n";
    for (const PLUGIN_PAIR& pair : r.removed) {
        std::cout << "  removed " << Shown(Native(pair.disabled.path)) << "\n";
    }
    if (!r.differ.empty()) {
        std::cout << "Left for you to settle (the copies differ):\n";
        PrintPairs(r.differ);
    }
    return rc;
}

int CmdDemo(const std::string& dir, const std::string& kindName, bool asJson) {
    // The parser let only the kinds there are through.
    const demohost::DemoKind* kind = demohost::FindKind(kindName);
    if (kind == nullptr) {
        return kExitUsage;
    }
    demohost::DemoResult r = demohost::MakeDemoHost(dir, *kind);
    if (!r.ok) {
        std::cerr << "vantrohx: " << r.error << "\n";
        return r.notEmpty ? kExitUsage : kExitFile;
    }
    if (asJson) {
        json j = JsonResult();
        std::error_code ec;
        j["folder"] = OS_FsText(fs::absolute(OS_FsPath(dir), ec).lexically_normal());
        j["kind"] = kind->name;
        j["executable"] = kind->executable;
        j["version"] = kind->version;
        j["plugins"] = r.plugIns;
        PrintJson(j);
    } else {
        std::cout << "Made a demo " << kind->name << " host in " << dir << ": " << kind->executable
                  << " " << kind->version << " and " << r.plugIns << " plug-in files\n";
        if (*kind->programFolder != '\0') {
            std::cout << "Its program folder (for --host): " << r.hostFolder << "\n";
        }
        if (!r.sharedFolder.empty()) {
            std::cout << "The shared MediaCore folder it loads too: " << r.sharedFolder << " ("
                      << r.sharedPlugIns << " plug-in files)\n";
        }
    }
    return kExitOk;
}

std::string DefaultHostFolder() {
    char module[OS_MAX_PATH + 1];
    if (OS_GetModuleFileName(module, sizeof module) == 0) {
        return ".";
    }
    return OS_FsText(OS_FsPath(Native(module)).parent_path());
}

// --host as the program takes it: on POSIX a path in the Windows form
// ("Z:\home\ana\PS7", the Wine mapping of /; other drives through the Wine
// prefix) names the same folder as its platform form.
std::string HostArgument(const std::string& given) {
#ifdef _WIN32
    return given;
#else
    const bool windowsForm =
        given.size() >= 2 && std::isalpha(static_cast<unsigned char>(given[0])) &&
        given[1] == ':' && (given.size() == 2 || given[2] == '\\' || given[2] == '/');
    return windowsForm ? Native(given) : given;
#endif
}

// The host folder as the user named it, absolute, in the Windows form (empty
// when even that cannot be formed).
std::string HostFolder(const std::string& given) {
    std::error_code ec;
    const fs::path dir = fs::absolute(OS_FsPath(given), ec);
    if (ec) {
        return std::string();
    }
    return OS_FromNativePath(OS_FsText(dir.lexically_normal()).c_str());
}

// Runs the command the line names; the exit status.
int RunLine(const PARSED_LINE& line) {
    const std::string command = line.command->name;
    const bool asJson = line.Has("--json");
    const bool dryRun = line.Has("--dry-run");
    const bool base = line.Has("--base");
    const bool finish = line.Has("--finish"), undo = line.Has("--undo"),
               discard = line.Has("--discard");
    if (command == "demo") {
        return CmdDemo(line.Arg(0), line.Value("--host-kind", "photoshop"), asJson);
    }
    // Commands that move plug-in files or write the master file are writers:
    // one at a time per host, from loading to the end.
    const bool writes = (command == "switch" && !dryRun) || command == "launch" ||
                        command == "import" || command == "save" || command == "uninstall" ||
                        command == "tidy";
    const bool writer = writes || (command == "recover" && (finish || undo || discard));
    g_HostGiven = line.Value("--host");
    auto pSession = std::make_unique<CHostSession>();
    CHostSession& session = *pSession;
    const std::string given = g_HostGiven.empty() ? DefaultHostFolder() : HostArgument(g_HostGiven);
    {
        std::error_code ec;
        if (RefuseForeignPath(given, fs::absolute(OS_FsPath(given), ec))) {
            return kExitUsage;
        }
    }
    const std::string folder = HostFolder(given);
    if (folder.empty()) {
        std::cerr << "vantrohx: " << given << " is not a folder\n";
        return kExitUsage;
    }
    // A folder with no host executable and no plug-ins folder is no host's:
    // nothing is read from it, and nothing written into it. The install
    // folder of an Illustrator or After Effects of today, whose program lies
    // below it, is refused too (as a host it would have no running check):
    // the program folder to name instead is said.
    if (OS_FolderExists(folder.c_str())) {
        const CHostApp probe(folder.c_str());
        std::string display;
        std::string program;
        if (probe.FindProgramFolderBelow(display, program)) {
            std::cerr << "vantrohx: " << Shown(Native(folder))
                      << " looks like the install folder of " << display << "; pass --host \""
                      << Shown(Native(program)) << "\"\n";
            return kExitUsage;
        }
        if (!probe.IsHostFolder()) {
            std::cerr << "vantrohx: no host found in " << Shown(Native(folder)) << "\n";
            return kExitUsage;
        }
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
        if (command == "recover") {
            return CmdRecover(session, finish, undo, discard, asJson);
        }
        // Until an interrupted switch is resolved, nothing moves files or writes
        // the master file; the other commands say so and go on.
        if (writes && RefuseWhileInterrupted(interrupted, command.c_str())) {
            return kExitFile;
        }
        WarnInterrupted(interrupted);
        if (command == "status") {
            return CmdStatus(session, asJson);
        }
        if (command == "plugins") {
            return CmdPlugins(session, asJson);
        }
        if (command == "sets") {
            return CmdSets(session, base, asJson);
        }
        if (command == "show") {
            return CmdShow(session, line.Arg(0), base, asJson);
        }
        if (command == "switch") {
            return CmdSwitch(session, line.Arg(0), dryRun, asJson);
        }
        if (command == "launch") {
            return CmdLaunch(session, line.Arg(0),
                             std::vector<std::string>(line.args.begin() + 1, line.args.end()),
                             asJson);
        }
        if (command == "import") {
            return CmdImport(session, line.Arg(0), asJson);
        }
        if (command == "export") {
            return CmdExport(session, line.Arg(0), line.Arg(1), base, line.Has("--no-base-sets"),
                             line.Has("--master-list"), asJson);
        }
        if (command == "save") {
            return CmdSave(session, asJson);
        }
        if (command == "uninstall") {
            return CmdUninstall(session, asJson);
        }
        if (command == "tidy") {
            return CmdTidy(session, asJson);
        }
        std::cerr << "vantrohx: " << command << " is not built into this program\n";
        return kExitUsage;
    }();
    if (!kTakeApartAtExit) {
        // The process ends now, and the system takes its memory back (and
        // its lock) at once, while taking a document of tens of thousands
        // of records apart piece by piece costs a tenth of its loading.
        static_cast<void>(pSession.release());
    }
    return rc;
}

// Everything written to standard output reached it: a full disk or a closed
// pipe is an error, not a success.
bool OutputWritten() {
    errno = 0;
    std::cout.flush();
    const bool ok = std::cout.good() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!ok) {
        const int error = errno;
        std::cerr << "vantrohx: standard output could not be written"
                  << (error != 0 ? std::string(": ") + std::strerror(error) : std::string())
                  << "\n";
    }
    return ok;
}

} // namespace

int Run(int argc, char** argv) {
    AfxSetMessageBoxHandler(PrintMessage);
    DIAG_Init(nullptr);
    DIAG_SetMode(0);
    ZKL_SetPrefixFromModule();

    const PARSED_LINE line =
        ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    int rc = kExitOk;
    switch (line.what) {
    case PARSED_LINE::WHAT::Error:
        std::cerr << line.error;
        rc = kExitUsage;
        break;
    case PARSED_LINE::WHAT::Version:
        std::cout << VersionText() << "\n";
        break;
    case PARSED_LINE::WHAT::Help:
        std::cout << (line.command != nullptr ? CommandHelpText(*line.command) : HelpText());
        break;
    case PARSED_LINE::WHAT::Run:
        rc = RunLine(line);
        break;
    }
    if (!OutputWritten() && rc == kExitOk) {
        rc = kExitFile;
    }
    std::cerr.flush();
    return rc;
}

} // namespace vhxcli
