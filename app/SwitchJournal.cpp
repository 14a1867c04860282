#include "app/SwitchJournal.h"

#include "app/HostApp.h"
#include "app/VantroDoc.h"
#include "lib/base/PATHNAME.h"
#include "lib/os/FileWriter.h"
#include "lib/os/Files.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::string_view kMagic = "VantroHX switch journal 1\n";
// The second form: the plan moves files of shared folders too, which it
// names after the host's own. An older version refuses it (its first line).
constexpr std::string_view kMagicShared = "VantroHX switch journal 2\n";
// More shared folders than a host ever has are not a journal of ours.
constexpr std::size_t kMaxShared = 64;

// A shared folder's key prefix as the host model makes it: "<name>\", the
// name without '<', '>', separators or control characters.
bool IsSharedPrefix(std::string_view prefix) {
    if (prefix.size() < 4 || prefix.front() != '<' || prefix.substr(prefix.size() - 2) != ">\\") {
        return false;
    }
    for (const char c : prefix.substr(1, prefix.size() - 3)) {
        if (c == '<' || c == '>' || c == '\\' || c == '/' || static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return true;
}

// Whether a move's key is one the plan may hold: below the host's own
// folders, or below a shared folder the plan names, a path that cannot lead
// out of them.
bool IsPlannedKey(const JOURNAL_PLAN& plan, const std::string& key) {
    if (!key.empty() && key[0] == '<') {
        for (const JOURNAL_SHARED& shared : plan.shared) {
            if (key.size() > shared.prefix.size() &&
                key.compare(0, shared.prefix.size(), shared.prefix) == 0) {
                return CVantroDoc::IsSafeRelativePath(key.c_str() + shared.prefix.size()) != FALSE;
            }
        }
        return false;
    }
    return CVantroDoc::IsSafeRelativePath(key.c_str()) != FALSE;
}

// FNV-1a, 64 bits: catches a damaged byte anywhere before the last line.
std::uint64_t Checksum(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Texts are written with every control character, DEL and '%' as %XX, so
// that each value is one line whatever a file name holds.
void AppendEscaped(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || c == '%') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The reverse; false for a text JOURNAL_Format cannot have written.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
        if (c != '%') {
            out += static_cast<char>(c);
            continue;
        }
        if (i + 2 >= text.size()) {
            return false;
        }
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        const unsigned char v = static_cast<unsigned char>(hi * 16 + lo);
        if (!(v < 0x20 || v == 0x7F || v == '%')) {
            return false; // one spelling only
        }
        out += static_cast<char>(v);
        i += 2;
    }
    return true;
}

// Reads lines one at a time from the bytes.
class CLines {
public:
    explicit CLines(std::string_view bytes) : m_Bytes(bytes) {}
    // The next line without its "\n"; false when no whole line is left.
    bool Next(std::string_view& line) {
        const std::size_t end = m_Bytes.find('\n', m_nPos);
        if (end == std::string_view::npos) {
            return false;
        }
        line = m_Bytes.substr(m_nPos, end - m_nPos);
        m_nPos = end + 1;
        return true;
    }
    std::size_t Position() const { return m_nPos; }
    bool AtEnd() const { return m_nPos == m_Bytes.size(); }

private:
    std::string_view m_Bytes;
    std::size_t m_nPos = 0;
};

// "key value" with the exact key; value is the rest of the line.
bool Field(std::string_view line, std::string_view key, std::string_view& value) {
    if (line.size() < key.size() + 1 || line.compare(0, key.size(), key) != 0 ||
        line[key.size()] != ' ') {
        return false;
    }
    value = line.substr(key.size() + 1);
    return true;
}

// A count written by JOURNAL_Format: decimal digits, no leading zero.
bool Count(std::string_view text, std::size_t& n) {
    if (text.empty() || text.size() > 12 || (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

bool Folder(std::string_view line, std::string_view key, std::string& out) {
    std::string_view value;
    if (!Field(line, key, value) || !Unescape(value, out) || out.empty() ||
        out.size() > static_cast<std::size_t>(OS_MAX_PATH)) {
        return false;
    }
    return true;
}

} // namespace

std::string JOURNAL_Format(const JOURNAL_PLAN& plan) {
    std::string out(plan.shared.empty() ? kMagic : kMagicShared);
    out.reserve(out.size() + 256 + plan.moves.size() * 48);
    out += plan.uninstall ? "target uninstall\n" : "target switch\n";
    out += "set ";
    AppendEscaped(out, plan.setName);
    // A pair of folders: its "enabled" and "disabled" lines.
    const auto appendFolders = [&out](const std::string& enabled, const std::string& disabled) {
        out += "\nenabled ";
        AppendEscaped(out, enabled);
        out += "\ndisabled ";
        AppendEscaped(out, disabled);
    };
    appendFolders(plan.enabledFolder, plan.disabledFolder);
    if (!plan.shared.empty()) {
        out += "\nshared " + std::to_string(plan.shared.size());
        for (const JOURNAL_SHARED& shared : plan.shared) {
            out += "\nprefix ";
            AppendEscaped(out, shared.prefix);
            appendFolders(shared.enabledFolder, shared.disabledFolder);
        }
    }
    out += "\nmoves " + std::to_string(plan.moves.size()) + "\n";
    for (const JOURNAL_MOVE& move : plan.moves) {
        out += move.enable ? "+ " : "- ";
        AppendEscaped(out, move.relativePath);
        out += '\n';
    }
    char end[64];
    std::snprintf(end, sizeof end, "end %016llx\n", static_cast<unsigned long long>(Checksum(out)));
    out += end;
    return out;
}

BOOL JOURNAL_Parse(std::string_view bytes, JOURNAL_PLAN& plan, std::string& why) {
    plan = JOURNAL_PLAN();
    // A journal refused gives no plan at all, not the part read before.
    const auto refuse = [&why, &plan](const char* text) {
        why = text;
        plan = JOURNAL_PLAN();
        return FALSE;
    };
    if (bytes.size() > kJournalMaxBytes) {
        return refuse("it is far larger than any journal this program writes");
    }
    const bool bShared = bytes.compare(0, kMagicShared.size(), kMagicShared) == 0;
    if (!bShared && bytes.compare(0, kMagic.size(), kMagic) != 0) {
        return refuse("it does not begin as a switch journal of this program");
    }
    // The last line holds the checksum of everything before it: a journal
    // that was cut short, or changed anywhere, is known before any of it is
    // believed.
    if (bytes.empty() || bytes.back() != '\n') {
        return refuse("it is cut short");
    }
    const std::size_t lastStart = bytes.rfind('\n', bytes.size() - 2);
    if (lastStart == std::string_view::npos) {
        return refuse("it is cut short");
    }
    const std::string_view body = bytes.substr(0, lastStart + 1);
    const std::string_view last = bytes.substr(lastStart + 1, bytes.size() - lastStart - 2);
    std::string_view sum;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%016llx",
                  static_cast<unsigned long long>(Checksum(body)));
    if (!Field(last, "end", sum)) {
        return refuse("it is cut short");
    }
    if (sum != expected) {
        return refuse("it is damaged (its checksum does not match)");
    }

    CLines lines(body);
    std::string_view line;
    lines.Next(line); // the first line, compared above
    if (!lines.Next(line) || (line != "target switch" && line != "target uninstall")) {
        return refuse("its target line is damaged");
    }
    plan.uninstall = line == "target uninstall";
    std::string_view value;
    if (!lines.Next(line) || !Field(line, "set", value) || !Unescape(value, plan.setName)) {
        return refuse("its set line is damaged");
    }
    if (!lines.Next(line) || !Folder(line, "enabled", plan.enabledFolder) || !lines.Next(line) ||
        !Folder(line, "disabled", plan.disabledFolder)) {
        return refuse("its folder lines are damaged");
    }
    if (bShared) {
        std::size_t shared = 0;
        if (!lines.Next(line) || !Field(line, "shared", value) || !Count(value, shared) ||
            shared == 0 || shared > kMaxShared) {
            return refuse("its count of shared folders is damaged");
        }
        for (std::size_t i = 0; i < shared; ++i) {
            JOURNAL_SHARED folders;
            if (!lines.Next(line) || !Field(line, "prefix", value) ||
                !Unescape(value, folders.prefix) || !IsSharedPrefix(folders.prefix) ||
                !lines.Next(line) || !Folder(line, "enabled", folders.enabledFolder) ||
                !lines.Next(line) || !Folder(line, "disabled", folders.disabledFolder)) {
                return refuse("its shared folder lines are damaged");
            }
            for (const JOURNAL_SHARED& before : plan.shared) {
                if (before.prefix == folders.prefix) {
                    return refuse("its shared folder lines are damaged");
                }
            }
            plan.shared.push_back(std::move(folders));
        }
    }
    std::size_t count = 0;
    if (!lines.Next(line) || !Field(line, "moves", value) || !Count(value, count)) {
        return refuse("its count of moves is damaged");
    }
    // Every move line is at least "+ x\n": a count beyond what the bytes can
    // hold is refused before anything is reserved for it.
    if (count > body.size() / 4) {
        return refuse("its count of moves is damaged");
    }
    plan.moves.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!lines.Next(line) || line.size() < 3 || (line[0] != '+' && line[0] != '-') ||
            line[1] != ' ') {
            return refuse("a move line is damaged");
        }
        JOURNAL_MOVE move;
        move.enable = line[0] == '+';
        if (!Unescape(line.substr(2), move.relativePath) ||
            move.relativePath.size() > static_cast<std::size_t>(OS_MAX_PATH) ||
            std::memchr(move.relativePath.data(), '\0', move.relativePath.size()) != nullptr ||
            !IsPlannedKey(plan, move.relativePath)) {
            return refuse("a move names a path that could lead out of the plug-in folders, or a "
                          "name Windows cannot hold");
        }
        plan.moves.push_back(std::move(move));
    }
    if (!lines.AtEnd()) {
        return refuse("it holds more moves than it counts");
    }
    why.clear();
    return TRUE;
}

std::string JOURNAL_Path(const CHostApp& host) {
    PATHNAME path;
    return PATHNAME_Join(path, host.AppRoot, kJournalFileName) ? std::string(path) : std::string();
}

BOOL JOURNAL_Write(const char* path, const JOURNAL_PLAN& plan) {
    if (path == nullptr || *path == '\0' || OS_GetEntryKind(path) != OS_ENTRY_NONE) {
        return FALSE;
    }
    const std::string bytes = JOURNAL_Format(plan);
    // Written beside its name and put there whole, without replacing
    // anything: a journal is never seen half written. The fixed temporary
    // name is this program's own (the caller holds the host's lock).
    OS_NEW_FILE file;
    if (!OS_BeginNewFile(path, OS_NEWFILE_FIXED_TEMP | OS_NEWFILE_NO_REPLACE, &file)) {
        return FALSE;
    }
    if (OS_Write(file.h, bytes.data(), static_cast<unsigned long>(bytes.size())) !=
        static_cast<long>(bytes.size())) {
        OS_AbandonNewFile(&file);
        return FALSE;
    }
    if (!OS_CommitNewFile(&file)) {
        return FALSE;
    }
    // Its name on the disk too, before the first move.
    PATHNAME folder;
    if (PATHNAME_GetParentFolder(path, folder)) {
        OS_FlushFolder(folder);
    }
    return TRUE;
}

BOOL JOURNAL_Remove(const char* path) {
    if (path == nullptr || *path == '\0') {
        return FALSE;
    }
    // The temporary file of a write that was itself interrupted.
    const std::string temp = std::string(path) + OS_TEMP_SUFFIX;
    if (OS_GetEntryKind(temp.c_str()) == OS_ENTRY_OTHER) {
        OS_DeleteFile(temp.c_str());
    }
    return OS_DeleteFile(path) || OS_GetEntryKind(path) == OS_ENTRY_NONE;
}
