// vantro_bare: the bare programs that the whole `vantrohx` process is set
// against, started the same way (see vantro_spawn).
//
//   vantro_bare startup ROOT         walk both plug-in folders (readdir),
//                                    read config.VantroHX
//   vantro_bare first ROOT RANGES    walk both folders, then read exactly the
//                                    bytes each file's resources need
//   vantro_bare empty                nothing: the cost of a process
//
// RANGES is the file the benchmark writes for the tree: the byte ranges of
// each template and the template of each plug-in number.
#include "bench/Baseline.h"

#include <cstdio>
#include <cstring>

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

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "empty") == 0) {
        return 0;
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
    std::fprintf(stderr, "usage: vantro_bare startup ROOT | first ROOT RANGES | empty\n");
    return 2;
}
