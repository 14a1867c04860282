#include "bench/BenchTree.h"

#include "tools/fixture/PEBuilder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

namespace bench {

namespace {

struct KindOfFile {
    const char* extension;
    const char* kind; // PIPL 'kind'
};

// Mostly filters, as on a real machine, and some of every other kind.
const KindOfFile kKinds[] = {
    {"8bf", "8BFM"}, {"8bf", "8BFM"}, {"8bf", "8BFM"}, {"8bi", "8BIF"},
    {"8ba", "8BAM"}, {"8be", "8BEM"}, {"prm", "VFlt"}, {"aex", "eFKT"},
};
const char* const kMenuCategories[] = {"Blur", "Distort", "Brush Strokes", "Render", "Stylize"};

constexpr std::size_t kSmallTemplates = 24;
constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * 1024;
// One file in kBigEvery is a big one.
constexpr std::size_t kBigEvery = 500;

std::uint32_t Le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t Le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

PlugInTemplate MakeTemplate(std::size_t index, std::size_t minimumSize) {
    const KindOfFile& k = kKinds[index % std::size(kKinds)];
    const std::string catg = kMenuCategories[index % std::size(kMenuCategories)];
    std::vector<std::string> data;
    fixture::PEBuilder pe(index % 5 == 4 ? 64 : 32);

    data.push_back(fixture::PiPLBuilder()
                       .Kind(k.kind)
                       .Name("Plug-in NNNNNN")
                       .Category(catg)
                       .Dword("vers", 0x00040000)
                       .Build());
    pe.Add("PIPL", 16000, data.back());
    const fixture::VersionInfo vi = fixture::VersionFromText("1." + std::to_string(index % 10) +
                                                             "." + std::to_string(index) + ".0");
    data.push_back(fixture::BuildVersionResource(vi));
    pe.Version(vi);
    if (index % 3 == 0) {
        data.push_back(fixture::TextResource("Effect NNNNNN"));
        pe.Add("_8BFM", 1000, data.back());
    }
    pe.MinimumSize(minimumSize);

    PlugInTemplate t;
    fixture::PELayout layout;
    t.bytes = pe.Build(&layout);
    t.extension = k.extension;
    for (std::size_t at = t.bytes.find("NNNNNN"); at != std::string::npos;
         at = t.bytes.find("NNNNNN", at + 6)) {
        t.numberOffsets.push_back(at);
    }

    // What the reader needs: the DOS header, the PE headers and section
    // table, the resource directory (up to the first data), every resource.
    const std::size_t sections = Le16(t.bytes, layout.peHeader + 6);
    const std::size_t headersEnd = layout.sectionTable + 40 * sections;
    t.readRanges.push_back({0, 64});
    t.readRanges.push_back({Le32(t.bytes, 0x3C), headersEnd - Le32(t.bytes, 0x3C)});
    std::size_t firstData = layout.rsrcOffset + layout.rsrcSize;
    for (std::size_t off : layout.dataOffsets) {
        firstData = std::min(firstData, off);
    }
    t.readRanges.push_back({layout.rsrcOffset, firstData - layout.rsrcOffset});
    for (std::size_t i = 0; i < data.size() && i < layout.dataOffsets.size(); ++i) {
        t.readRanges.push_back({layout.dataOffsets[i], data[i].size()});
    }
    return t;
}

// Where plug-in i lies below the plug-ins folder: vendors of 400 files,
// each with files at the top, in packs and in sub-folders of packs; a few
// directly in the plug-ins folder.
std::string RelativePathOf(std::size_t i, const std::string& extension) {
    char name[64];
    std::snprintf(name, sizeof name, "PlugIn%06zu.%s", i, extension.c_str());
    if (i % 101 == 0) {
        return name;
    }
    const std::size_t vendor = i / 400;
    const std::size_t j = i % 400;
    char folder[64];
    switch (j % 3) {
    case 0:
        std::snprintf(folder, sizeof folder, "Vendor%03zu/", vendor);
        break;
    case 1:
        std::snprintf(folder, sizeof folder, "Vendor%03zu/Pack%02zu/", vendor, j / 40);
        break;
    default:
        std::snprintf(folder, sizeof folder, "Vendor%03zu/Pack%02zu/Sub%zu/", vendor, j / 40,
                      j % 2);
        break;
    }
    return std::string(folder) + name;
}

bool WriteAll(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "vantro_bench: cannot create %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) {
            std::fprintf(stderr, "vantro_bench: cannot write %s: %s\n", path.c_str(),
                         std::strerror(errno));
            ::close(fd);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0;
}

} // namespace

bool GenerateHost(const std::string& root, std::size_t count, HostTree& tree, bool small) {
    tree = HostTree();
    tree.root = root;
    std::error_code ec;
    std::filesystem::create_directories(root + "/Plug-ins", ec);
    if (ec) {
        std::fprintf(stderr, "vantro_bench: cannot make %s: %s\n", root.c_str(),
                     ec.message().c_str());
        return false;
    }
    if (!WriteAll(root + "/Photoshp.exe", fixture::BuildHost("7.0.1"))) {
        return false;
    }

    for (std::size_t t = 0; t < kSmallTemplates; ++t) {
        // 12 to 68 KiB.
        tree.templates.push_back(MakeTemplate(t, small ? 0 : 12 * kKiB + (t * 37 % 57) * kKiB));
    }
    tree.templates.push_back(MakeTemplate(kSmallTemplates, small ? 0 : 3 * kMiB));
    tree.templates.push_back(MakeTemplate(kSmallTemplates + 1, small ? 0 : 6 * kMiB + 123 * kKiB));

    std::set<std::string> folders;
    for (std::size_t i = 0; i < count; ++i) {
        int which = 0;
        if (i % kBigEvery == kBigEvery / 2) {
            which = static_cast<int>(kSmallTemplates + (i / kBigEvery) % 2);
        } else {
            which = static_cast<int>((i * 2654435761u >> 7) % kSmallTemplates);
        }
        PlugInTemplate& t = tree.templates[static_cast<std::size_t>(which)];
        const std::string relative = RelativePathOf(i, t.extension);
        const std::size_t slash = relative.rfind('/');
        if (slash != std::string::npos) {
            const std::string folder = relative.substr(0, slash);
            if (folders.insert(folder).second) {
                std::filesystem::create_directories(root + "/Plug-ins/" + folder, ec);
            }
        }
        char digits[16];
        std::snprintf(digits, sizeof digits, "%06zu", i % 1000000);
        for (std::size_t at : t.numberOffsets) {
            std::memcpy(&t.bytes[at], digits, 6);
        }
        if (!WriteAll(root + "/Plug-ins/" + relative, t.bytes)) {
            return false;
        }
        tree.relative.push_back(relative);
        tree.templateOf.push_back(which);
        tree.totalBytes += t.bytes.size();
    }
    return true;
}

void RemoveTree(const std::string& root) {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (ec) {
        std::fprintf(stderr, "vantro_bench: cannot remove %s: %s\n", root.c_str(),
                     ec.message().c_str());
    }
}

bool WriteSwitchSets(const HostTree& tree, const std::string& pet, const std::string& less,
                     const std::string& all) {
    const std::size_t n = tree.relative.size();
    const std::size_t moved = std::min<std::size_t>(1000, n);
    const std::size_t step = n / moved;
    std::vector<bool> out(n, false);
    for (std::size_t k = 0; k < moved; ++k) {
        out[k * step] = true;
    }
    std::FILE* f = std::fopen(pet.c_str(), "w");
    std::FILE* l = std::fopen(less.c_str(), "w");
    std::FILE* a = std::fopen(all.c_str(), "w");
    if (f == nullptr || l == nullptr || a == nullptr) {
        return false;
    }
    const auto windows = [](std::string path) {
        for (char& c : path) {
            c = c == '/' ? '\\' : c;
        }
        return path;
    };
    std::fprintf(f, "Benchmark sets\n\nPLUGINSET:\"All\"\n");
    for (std::size_t i = 0; i < n; ++i) {
        std::fprintf(f, "_PLUGIN:\"%s\"\n", windows(tree.relative[i]).c_str());
        std::fprintf(a, "%s\n", tree.relative[i].c_str());
    }
    std::fprintf(f, "\nPLUGINSET:\"Less\"\n");
    for (std::size_t i = 0; i < n; ++i) {
        if (out[i]) {
            std::fprintf(l, "%s\n", tree.relative[i].c_str());
        } else {
            std::fprintf(f, "_PLUGIN:\"%s\"\n", windows(tree.relative[i]).c_str());
        }
    }
    std::fprintf(f, "\nPLUGINSET:\"None\"\n");
    const bool ok = std::fclose(f) == 0;
    return std::fclose(l) == 0 && std::fclose(a) == 0 && ok;
}

} // namespace bench
