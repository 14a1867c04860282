// vantro_bare: the bare programs that the whole `vantrohx` process is set
// against, started the same way (see vantro_spawn).
//
//   vantro_bare startup ROOT         walk both plug-in folders (readdir),
//                                    read config.VantroHX
//   vantro_bare first ROOT RANGES    walk both folders, then read exactly the
//                                    bytes each file's resources need
//   vantro_bare whole ROOT           walk both folders, then per file open,
//                                    fstat, read it whole, close
//   vantro_bare switch ROOT LIST +|- walk both folders, then move each file
//                                    of LIST (relative paths, one a line)
//                                    into the plug-ins folder (+) or the
//                                    disabled folder (-) with
//                                    renameat2(RENAME_NOREPLACE), making its
//                                    folder when the rename says ENOENT and
//                                    removing the folders of the disabled
//                                    side that the moves back left empty
//   vantro_bare switch ROOT LIST +|- journal
//                                    the same, after writing a journal of
//                                    the moves (a line each) as a switch
//                                    must: a temporary file flushed, renamed
//                                    into place, the folder flushed; removed
//                                    after the last move
//   vantro_bare looked ROOT          walk both folders, read the catalogue
//                                    (config.VantroHX.catalogue) whole, then
//                                    one status query (stat) of each file:
//                                    what a start must do at least that
//                                    takes up plug-ins it read before and
//                                    checks each file's size and time
//   vantro_bare empty                nothing: the cost of a process
//
// RANGES is the file the benchmark writes for the tree: the byte ranges of
// each template and the template of each plug-in number.
#include "bench/Baseline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// "T" templates, then per template "K offset size ...", then "F" and the
// template index of every plug-in number.
bool ReadRanges(const char* path, bench::HostTree& tree) {
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) {
        return false;
    }
    bool ok = true;
    std::size_t templates = 0;
    ok = std::fscanf(f, "%zu", &templates) == 1;
    for (std::size_t t = 0; ok && t < templates; ++t) {
        bench::PlugInTemplate tpl;
        std::size_t k = 0;
        ok = std::fscanf(f, "%zu", &k) == 1;
        for (std::size_t r = 0; ok && r < k; ++r) {
            bench::ByteRange range;
            unsigned long long offset = 0;
            ok = std::fscanf(f, "%llu %zu", &offset, &range.size) == 2;
            range.offset = offset;
            tpl.readRanges.push_back(range);
        }
        tree.templates.push_back(std::move(tpl));
    }
    std::size_t files = 0;
    ok = ok && std::fscanf(f, "%zu", &files) == 1;
    for (std::size_t i = 0; ok && i < files; ++i) {
        int t = 0;
        ok = std::fscanf(f, "%d", &t) == 1 && t >= 0 && static_cast<std::size_t>(t) < templates;
        tree.templateOf.push_back(t);
    }
    std::fclose(f);
    return ok;
}

std::size_t WholeFiles(const std::string& root) {
    std::size_t total = 0;
    std::vector<char> buffer;
    for (const char* side : {"/Plug-ins/", "/Plug-ins (disabled)/"}) {
        const std::string folder = root + side;
        std::vector<std::string> files;
        bench::BaselineWalk(folder, files);
        for (const std::string& relative : files) {
            const int fd = ::open((folder + relative).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            struct stat st;
            if (::fstat(fd, &st) == 0) {
                buffer.resize(static_cast<std::size_t>(st.st_size));
                const ssize_t got = ::read(fd, buffer.data(), buffer.size());
                total += got > 0 ? static_cast<std::size_t>(got) : 0;
            }
            ::close(fd);
        }
    }
    return total;
}

// The plan of the moves on the disk before the first of them, as a switch
// that can be finished or undone after a kill keeps it.
bool WriteJournal(const std::string& root, const char* listPath, bool enable) {
    std::string text = "bare journal\n";
    std::ifstream list(listPath);
    for (std::string relative; std::getline(list, relative);) {
        text += (enable ? "+ " : "- ") + relative + "\n";
    }
    const std::string temp = root + "/vantro_bare.journal.tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !synced ||
        ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, (root + "/vantro_bare.journal").c_str(),
                    RENAME_NOREPLACE) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    const int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool dirSynced = dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0) {
        ::close(dir);
    }
    return dirSynced;
}

int LookAtFiles(const std::string& root) {
    std::size_t looked = 0;
    {
        std::ifstream catalogue(root + "/config.VantroHX.catalogue", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(catalogue)),
                                std::istreambuf_iterator<char>());
        looked += bytes.size() != 0 ? 1 : 0;
    }
    for (const char* side : {"/Plug-ins/", "/Plug-ins (disabled)/"}) {
        const std::string folder = root + side;
        std::vector<std::string> files;
        bench::BaselineWalk(folder, files);
        for (const std::string& relative : files) {
            struct stat st;
            looked += ::stat((folder + relative).c_str(), &st) == 0 ? 1 : 0;
        }
    }
    return looked != 0 ? 0 : 1;
}

int MoveListed(const std::string& root, const char* listPath, bool enable, bool journal) {
    std::vector<std::string> enabled;
    std::vector<std::string> disabled;
    bench::BaselineWalk(root + "/Plug-ins", enabled);
    bench::BaselineWalk(root + "/Plug-ins (disabled)", disabled);
    // The plan is known once the folders are walked.
    if (journal && !WriteJournal(root, listPath, enable)) {
        return 1;
    }
    const std::string from = root + (enable ? "/Plug-ins (disabled)/" : "/Plug-ins/");
    const std::string to = root + (enable ? "/Plug-ins/" : "/Plug-ins (disabled)/");
    std::ifstream list(listPath);
    int failed = 0;
    std::vector<std::string> left; // folders the moves back took files from
    for (std::string relative; std::getline(list, relative);) {
        const std::string a = from + relative;
        const std::string b = to + relative;
        if (enable && relative.find('/') != std::string::npos) {
            const std::string folder = a.substr(0, a.rfind('/'));
            if (left.empty() || left.back() != folder) {
                left.push_back(folder);
            }
        }
        if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) {
            continue;
        }
        if (errno == ENOENT) {
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(b).parent_path(), ec);
            if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) {
                continue;
            }
        }
        ++failed;
    }
    std::sort(left.begin(), left.end(), [](const std::string& x, const std::string& y) {
        return x.size() != y.size() ? x.size() > y.size() : x < y;
    });
    left.erase(std::unique(left.begin(), left.end()), left.end());
    for (std::string folder : left) {
        while (folder.size() > from.size() && ::rmdir(folder.c_str()) == 0) {
            folder.resize(folder.rfind('/'));
        }
    }
    if (journal) {
        ::unlink((root + "/vantro_bare.journal").c_str());
    }
    return failed == 0 && enabled.size() + disabled.size() > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "empty") == 0) {
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "whole") == 0) {
        WholeFiles(argv[2]);
        return 0;
    }
    if ((argc == 5 || (argc == 6 && std::strcmp(argv[5], "journal") == 0)) &&
        std::strcmp(argv[1], "switch") == 0) {
        return MoveListed(argv[2], argv[3], argv[4][0] == '+', argc == 6);
    }
    if (argc == 3 && std::strcmp(argv[1], "looked") == 0) {
        return LookAtFiles(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "startup") == 0) {
        bench::BaselineStartUp(argv[2]);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "first") == 0) {
        bench::HostTree tree;
        tree.root = argv[2];
        if (!ReadRanges(argv[3], tree)) {
            std::fprintf(stderr, "vantro_bare: cannot read %s\n", argv[3]);
            return 2;
        }
        bench::BaselineFirstStart(tree);
        return 0;
    }
    std::fprintf(stderr, "usage: vantro_bare startup ROOT | first ROOT RANGES | whole ROOT | "
                         "switch ROOT LIST +|- [journal] | looked ROOT | empty\n");
    return 2;
}
