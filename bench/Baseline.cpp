/*
 * Walks folder trees through directory descriptors, reads byte ranges, probes hash sets and
 * renames files with direct POSIX calls and standard containers. One recursive walk serves both
 * start-up measurements: one adds the master file's bytes to it, the other the ranges that the
 * templates list for each file. Lookups fold ASCII letters on both sides before hashing. A folder
 * or file that cannot be opened adds nothing to a count rather than raising an error, while the
 * save reports success as a bool.
 */
#include "bench/Baseline.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace bench {

namespace {

// Takes ownership of dirFd: once fdopendir succeeds, closedir closes it, otherwise it is closed
// here. prefix is one buffer shared by the whole recursion, so each level must hand it back as it
// got it.
void WalkAt(int dirFd, std::string& prefix, std::vector<std::string>& out) {
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
        ::close(dirFd);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        unsigned char type = e->d_type;
        // Some file systems do not fill in d_type, so only then is a stat paid for. A symbolic
        // link is not followed and stays DT_UNKNOWN, so it is passed over just like an entry
        // reported as DT_LNK.
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            // Opening relative to the parent's descriptor makes the system look up one name
            // instead of the whole path again.
            const int sub = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (sub >= 0) {
                const std::size_t keep = prefix.size();
                prefix += name;
                prefix += '/';
                WalkAt(sub, prefix, out);
                // Back to this level's prefix for the next entry: "a/" grew to "a/b/" for the
                // sub-folder and is cut to "a/" again.
                prefix.resize(keep);
            }
        } else if (type == DT_REG) {
            out.push_back(prefix + name);
        }
    }
    ::closedir(dir);
}

bool IsFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The test for an existing target and the rename are one step in the kernel, so a file that
// appears in between is not overwritten. On failure errno is left for the caller, which
// BaselineSwitch relies on.
bool MoveNoReplace(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// Folds only A to Z, whatever the locale; bytes of non-ASCII characters pass unchanged.
std::string Fold(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// The plug-in's number in its file name ("PlugIn000123.8bf").
std::size_t NumberOf(const std::string& relative) {
    // The last match counts, so a folder of that name higher in the path does not mislead it. Base
    // 10 keeps leading zeros harmless: "PlugIn000123.8bf" gives 123, the parse ending at the dot.
    // A name without the word gives 0, the same as number 0.
    const std::size_t at = relative.rfind("PlugIn");
    return at == std::string::npos ? 0 : std::strtoul(relative.c_str() + at + 6, nullptr, 10);
}

} // namespace

void BaselineWalk(const std::string& folder, std::vector<std::string>& out) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    std::string prefix;
    WalkAt(fd, prefix, out);
}

std::size_t BaselineStartUp(const std::string& root) {
    std::vector<std::string> enabled;
    std::vector<std::string> disabled;
    BaselineWalk(root + "/Plug-ins", enabled);
    BaselineWalk(root + "/Plug-ins (disabled)", disabled);
    return enabled.size() + disabled.size() + BaselineLoad(root + "/config.VantroHX");
}

std::size_t BaselineFirstStart(const HostTree& tree) {
    std::size_t total = 0;
    std::string buffer;
    for (const char* side : {"/Plug-ins/", "/Plug-ins (disabled)/"}) {
        const std::string folder = tree.root + side;
        std::vector<std::string> files;
        BaselineWalk(folder, files);
        for (const std::string& relative : files) {
            const std::size_t n = NumberOf(relative);
            if (n >= tree.templateOf.size()) {
                continue;
            }
            // The template index is not checked here: every entry of templateOf must lie within
            // templates.
            const PlugInTemplate& t = tree.templates[static_cast<std::size_t>(tree.templateOf[n])];
            const int fd = ::open((folder + relative).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            for (const ByteRange& r : t.readRanges) {
                // One buffer serves all ranges, so it allocates only when a range is larger than
                // any before.
                buffer.resize(r.size);
                const ssize_t got =
                    ::pread(fd, buffer.data(), r.size, static_cast<off_t>(r.offset));
                total += got > 0 ? static_cast<std::size_t>(got) : 0;
            }
            ::close(fd);
        }
    }
    return total;
}

std::size_t BaselineResolve(const std::vector<std::string>& explicitList,
                            const std::vector<std::string>& keys) {
    std::unordered_set<std::string> set;
    set.reserve(explicitList.size());
    for (const std::string& s : explicitList) {
        set.insert(Fold(s));
    }
    std::size_t found = 0;
    for (const std::string& k : keys) {
        // Adds 0 or 1 per key, so a key that occurs twice in keys counts twice.
        found += set.count(Fold(k));
    }
    return found;
}

std::size_t BaselineTreeRows(const std::vector<std::string>& explicitList,
                             const std::vector<TreeRecord>& records) {
    struct Row {
        // Points into the caller's records or at a key of the branches map; both outlive the rows,
        // and map nodes do not move when the table grows.
        const std::string* label;
        bool checked;
    };
    std::unordered_set<std::string> set;
    set.reserve(explicitList.size());
    for (const std::string& s : explicitList) {
        set.insert(Fold(s));
    }
    std::unordered_map<std::string, std::vector<Row>> branches;
    for (const TreeRecord& r : records) {
        branches[r.category].push_back({&r.description, set.count(Fold(r.relative)) != 0});
    }
    std::vector<Row> rows;
    // Exactly one row per record plus one per category: 5 records in 2 categories make 7 rows.
    rows.reserve(records.size() + branches.size());
    for (const auto& [category, children] : branches) {
        rows.push_back({&category, false});
        rows.insert(rows.end(), children.begin(), children.end());
    }
    return rows.size();
}

std::size_t BaselineSwitch(const std::string& root, const std::vector<SwitchStep>& steps) {
    const std::string enabledFolder = root + "/Plug-ins/";
    const std::string disabledFolder = root + "/Plug-ins (disabled)/";
    std::size_t moved = 0;
    for (const SwitchStep& step : steps) {
        const std::string enabled = enabledFolder + step.relative;
        const std::string disabled = disabledFolder + step.relative;
        if (step.enable) {
            // When the file is on both sides, or on neither, nothing moves.
            if (!IsFile(enabled) && IsFile(disabled)) {
                moved += MoveNoReplace(disabled, enabled);
            }
        } else if (!IsFile(disabled) && IsFile(enabled)) {
            // The sub-folders of the disabled side are made when missing.
            bool ok = MoveNoReplace(enabled, disabled);
            // The rename is tried first, so folders cost something only when one is missing. An
            // error in creating them is not examined, because the second rename then fails and
            // decides the result.
            if (!ok && errno == ENOENT) {
                std::error_code ec;
                std::filesystem::create_directories(std::filesystem::path(disabled).parent_path(),
                                                    ec);
                ok = MoveNoReplace(enabled, disabled);
            }
            moved += ok;
        }
    }
    return moved;
}

bool BaselineSave(const std::string& root, std::size_t bytes) {
    const std::string temp = root + "/baseline.save.tmp";
    const std::string target = root + "/baseline.save";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    static const std::string chunk(1 << 20, 'x');
    bool ok = true;
    for (std::size_t left = bytes; ok && left > 0;) {
        const std::size_t n = left < chunk.size() ? left : chunk.size();
        const ssize_t w = ::write(fd, chunk.data(), n);
        ok = w > 0;
        // A write may take fewer bytes than asked, so only what was written is subtracted.
        left -= ok ? static_cast<std::size_t>(w) : 0;
    }
    // The call stands left of "&& ok" so that the flush, and the close after it, run even when a
    // write failed. Flushing before the rename keeps the target name from pointing at data not yet
    // on disk.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok && ::rename(temp.c_str(), target.c_str()) == 0;
}

std::size_t BaselineLoad(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return 0;
    }
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    // A read may return less than asked; the loop goes on until the size is reached, or ends early
    // at end of file or on an error.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done;
}

std::size_t BaselineLoadFreshPages(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat st;
    // An empty file leaves here, since mmap refuses a length of zero.
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        return 0;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        ::close(fd);
        return 0;
    }
    auto* bytes = static_cast<char*>(pages);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    ::munmap(pages, size);
    return done;
}

} // namespace bench
