// vantro_bench_process: the waits as the user meets them, whole processes
// started as children and timed from outside (vantro_spawn), each beside
// its floor started the same way (vantro_bare), in alternation:
//   first start   `vantrohx sets` with neither master file nor catalogue;
//                 floor: the readdir walk of both folders and exactly the
//                 bytes each file's resources need (small files: per file
//                 open, fstat, read whole, close)
//   second start  `vantrohx sets` after a first start left without saving
//                 (the catalogue there, no master file); floor: the same
//                 command with the master file saved
//   start-up      `vantrohx sets` with the master file, nothing new; floor:
//                 the walk and the read of the master file
//   switch        `vantrohx switch` of 1,000 plug-ins, and of all, there and
//                 back; floor: the walk of both folders and the same renames
// Host folders of N plug-ins as vantro_bench makes them (above 50,000, and
// with --small, of small files).
//
//   vantro_bench_process [--quick|--full] [--sizes N,N,...] [--reps R]
//                        [--tmp DIR] [--vantrohx PATH] [--keep] [--small]
//
// Defaults: N = 1000,10000,50000 (--quick: 1000,10000; --full: and
// 200000), 5 repetitions; the programs beside this one (../cli/vantrohx,
// vantro_bare, vantro_spawn).
#include "bench/BenchTree.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Options {
    std::vector<std::size_t> sizes{1000, 10000, 50000};
    int reps = 5;
    std::string tmp;
    std::string vantrohx;
    bool keep = false;
    bool small = false;
};

// Takes a copy because it sorts. An even count gives the mean of the middle two: {4, 1, 3, 2}
// sorts to 1, 2, 3, 4 and yields 2.5. An empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs a program to its end and returns what it wrote to standard output;
// ok is false when it could not run or did not end with 0.
std::string RunProgram(const std::vector<std::string>& args, bool& ok) {
    // Set first, so that the early returns below report failure.
    ok = false;
    int fds[2];
    if (::pipe(fds) != 0) {
        return std::string();
    }
    // The pointers refer to the strings inside args, which outlives the call. The array is built
    // before the fork, so the child needs no allocation before its exec.
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        return std::string();
    }
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        // Only standard output is the result; the child's error messages are dropped. If /dev/null
        // cannot be opened, the child keeps the inherited stderr.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    // Reads to the end before waiting: a child that filled the pipe would otherwise block on its
    // write while we block in waitpid. The end comes only once every write end is closed, which is
    // why the parent has closed its own.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) {
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    // A failed exec ends the child with 127, so a missing program counts as not ok, like death by
    // a signal.
    ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

struct Programs {
    std::string spawn;
    std::string bare;
    std::string vantrohx;
};

// Runs commands (each a list of vantro_spawn steps and a program with its
// arguments) through vantro_spawn; the times (ms) and peaks (KiB) of each
// command's timed runs, in round order.
bool MeasureCommands(const Programs& p, int reps,
                     const std::vector<std::vector<std::string>>& commands,
                     std::vector<std::vector<double>>& ms, std::vector<std::vector<double>>& kib) {
    std::vector<std::string> args{p.spawn, std::to_string(reps)};
    for (const std::vector<std::string>& c : commands) {
        args.push_back("--");
        args.insert(args.end(), c.begin(), c.end());
    }
    bool ok = false;
    const std::string text = RunProgram(args, ok);
    if (!ok) {
        std::fprintf(stderr, "vantro_bench_process: %s failed\n", p.spawn.c_str());
        return false;
    }
    ms.assign(commands.size(), {});
    kib.assign(commands.size(), {});
    const char* line = text.c_str();
    while (*line != '\0') {
        int index = -1, status = -1;
        long long ns = 0;
        long peak = 0;
        if (std::sscanf(line, "%d %lld %ld %d", &index, &ns, &peak, &status) != 4 || index < 0 ||
            static_cast<std::size_t>(index) >= commands.size()) {
            return false;
        }
        if (status != 0) {
            std::string shown;
            for (const std::string& a : commands[static_cast<std::size_t>(index)]) {
                shown += a + " ";
            }
            std::fprintf(stderr, "vantro_bench_process: %sended with %d\n", shown.c_str(), status);
            return false;
        }
        ms[static_cast<std::size_t>(index)].push_back(static_cast<double>(ns) / 1e6);
        kib[static_cast<std::size_t>(index)].push_back(static_cast<double>(peak));
        const char* next = std::strchr(line, '\n');
        line = next != nullptr ? next + 1 : line + std::strlen(line);
    }
    for (const std::vector<double>& v : ms) {
        if (v.empty()) {
            return false;
        }
    }
    return true;
}

// One figure: ours against its floor, both medians, the median of the
// rounds' ratios and their smallest and largest.
struct Figure {
    std::string what;
    std::size_t n = 0;
    double ours = 0;
    double floor = 0;
    double ratio = 0;
    double low = 0;
    double high = 0;
    double target = 0;
    double oursKiB = 0;
};

// Ours is the mean of the commands in oursAt, the floor that of floorAt,
// per round.
Figure MakeFigure(const std::string& what, std::size_t n, double target,
                  const std::vector<std::vector<double>>& ms,
                  const std::vector<std::vector<double>>& kib, std::vector<std::size_t> oursAt,
                  std::vector<std::size_t> floorAt) {
    Figure f;
    f.what = what;
    f.n = n;
    f.target = target;
    std::vector<double> ours, floor, ratios;
    const std::size_t rounds = ms[oursAt[0]].size();
    for (std::size_t r = 0; r < rounds; ++r) {
        double o = 0, b = 0;
        for (std::size_t c : oursAt) {
            o += ms[c][r] / static_cast<double>(oursAt.size());
        }
        for (std::size_t c : floorAt) {
            b += ms[c][r] / static_cast<double>(floorAt.size());
        }
        ours.push_back(o);
        floor.push_back(b);
        ratios.push_back(b > 0 ? o / b : 0);
    }
    f.ours = Median(ours);
    f.floor = Median(floor);
    f.ratio = Median(ratios);
    f.low = *std::min_element(ratios.begin(), ratios.end());
    f.high = *std::max_element(ratios.begin(), ratios.end());
    f.oursKiB = Median(kib[oursAt[0]]);
    return f;
}

void PrintFigure(const Figure& f) {
    std::printf("%-44s %7zu %10.2f %10.2f %6.2f  %5.2f-%-5.2f  <= %.2f %s\n", f.what.c_str(), f.n,
                f.ours, f.floor, f.ratio, f.low, f.high, f.target,
                f.ratio <= f.target ? "met" : "MISSED");
    std::fflush(stdout);
}

// The ranges file vantro_bare reads for the first start.
bool WriteRanges(const bench::HostTree& tree, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        return false;
    }
    // The number of templates comes first, then a line for each with its range count and
    // offset-size pairs: ranges (0, 64) and (512, 128) give "2 0 64 512 128".
    std::fprintf(f, "%zu\n", tree.templates.size());
    for (const bench::PlugInTemplate& t : tree.templates) {
        std::fprintf(f, "%zu", t.readRanges.size());
        for (const bench::ByteRange& r : t.readRanges) {
            std::fprintf(f, " %llu %zu", static_cast<unsigned long long>(r.offset), r.size);
        }
        std::fprintf(f, "\n");
    }
    // Then the entry count and one template index per line, so that files made from the same
    // template share its ranges.
    std::fprintf(f, "%zu\n", tree.templateOf.size());
    for (int t : tree.templateOf) {
        std::fprintf(f, "%d\n", t);
    }
    // Output is buffered, so a full disk may show only when fclose flushes it.
    return std::fclose(f) == 0;
}

struct SizeResult {
    std::size_t n = 0;
    std::vector<Figure> figures;
    double startUpKiB = 0;
    double firstKiB = 0;
};

bool MeasureSize(const Programs& p, std::size_t n, int reps, const std::string& tmp, bool keep,
                 bool small, SizeResult& result) {
    result.n = n;
    const std::string root = tmp + "/host" + std::to_string(n);
    const std::string ranges = tmp + "/ranges" + std::to_string(n) + ".txt";
    bench::HostTree tree;
    if (!bench::GenerateHost(root, n, tree, small) || !WriteRanges(tree, ranges)) {
        return false;
    }
    // An Illustrator host: a switch refuses while a process of the host's
    // name runs, and other programs on a shared machine may run one called
    // Photoshp.exe (test stand-ins).
    std::error_code renamed;
    std::filesystem::rename(root + "/Photoshp.exe", root + "/Illustrator.exe", renamed);
    ::sync();
    const std::string master = root + "/config.VantroHX";
    const std::string catalogue = root + "/config.VantroHX.catalogue";
    const std::string saved = tmp + "/saved" + std::to_string(n);
    const std::vector<std::string> sets{p.vantrohx, "--host", root, "sets"};
    std::vector<std::vector<double>> ms, kib;
    const auto with = [](std::vector<std::string> steps, const std::vector<std::string>& cmd) {
        steps.insert(steps.end(), cmd.begin(), cmd.end());
        return steps;
    };
    // First start: neither master file nor catalogue before each run of ours.
    const std::vector<std::string> floorFirst{p.bare, "whole", root};
    if (!MeasureCommands(p, reps,
                         {with({"--unlink", master, "--unlink", catalogue}, sets), floorFirst}, ms,
                         kib)) {
        return false;
    }
    result.figures.push_back(MakeFigure(small ? "first start, small files (floor: walk; open, "
                                                "fstat, read whole, close)"
                                              : "first start (floor: walk; open, fstat, read "
                                                "whole, close)",
                                        n, small ? 1.5 : 1.0, ms, kib, {0}, {1}));
    result.firstKiB = Median(kib[0]);
    // The start after a first start left without saving (the catalogue
    // there, no master file) against a start with the master file saved.
    bool ok = false;
    RunProgram(sets, ok);
    RunProgram({p.vantrohx, "--host", root, "save"}, ok);
    if (!ok) {
        std::fprintf(stderr, "vantro_bench_process: vantrohx save failed\n");
        return false;
    }
    std::filesystem::copy_file(master, saved, std::filesystem::copy_options::overwrite_existing);
    if (!MeasureCommands(p, reps,
                         {with({"--unlink", master}, sets), with({"--copy", saved, master}, sets)},
                         ms, kib)) {
        return false;
    }
    result.figures.push_back(MakeFigure("second start, first left unsaved (floor: saved start)", n,
                                        1.3, ms, kib, {0}, {1}));
    // Start-up with the master file, nothing new.
    if (!MeasureCommands(p, reps, {sets, {p.bare, "startup", root}}, ms, kib)) {
        return false;
    }
    result.figures.push_back(
        MakeFigure("start-up, nothing new (floor: walk + master read)", n, 1.3, ms, kib, {0}, {1}));
    result.startUpKiB = Median(kib[0]);
    // Switches: ours there and back, the floor's there and back.
    const std::string pet = tmp + "/sets" + std::to_string(n) + ".pet";
    const std::string less = tmp + "/less" + std::to_string(n) + ".txt";
    const std::string all = tmp + "/all" + std::to_string(n) + ".txt";
    if (!bench::WriteSwitchSets(tree, pet, less, all)) {
        return false;
    }
    RunProgram({p.vantrohx, "--host", root, "import", pet}, ok);
    if (!ok) {
        std::fprintf(stderr, "vantro_bench_process: vantrohx import failed\n");
        return false;
    }
    RunProgram({p.vantrohx, "--host", root, "switch", "All"}, ok);
    ::sync();
    const auto sw = [&](const char* set) {
        return std::vector<std::string>{p.vantrohx, "--host", root, "switch", set};
    };
    struct Switch {
        const char* what;
        const char* set;
        const std::string& list;
        double target;
    } switches[] = {
        {"switch, 1,000 moves (floor: walk + renames)", "Less", less, 2.0},
        {"switch, all moves (floor: walk + renames)", "None", all, 1.5},
        // (The floor makes and removes the disabled side's folders as the
        // switch must: on ENOENT, and when its moves back empty them.)
    };
    for (const Switch& s : switches) {
        if (!MeasureCommands(p, reps,
                             {with({"--sync"}, sw(s.set)),
                              with({"--sync"}, sw("All")),
                              {"--sync", p.bare, "switch", root, s.list, "-"},
                              {"--sync", p.bare, "switch", root, s.list, "+"}},
                             ms, kib)) {
            return false;
        }
        result.figures.push_back(MakeFigure(s.what, n, s.target, ms, kib, {0, 1}, {2, 3}));
    }
    if (!keep) {
        bench::RemoveTree(root);
        for (const std::string& f : {ranges, saved, pet, less, all}) {
            std::error_code ec;
            std::filesystem::remove(f, ec);
        }
    }
    return true;
}

// Bytes per record of ours above the empty process.
double PerRecord(double peakKiB, double emptyKiB, std::size_t n) {
    // The peaks are in KiB, hence the 1024: 18000 KiB against 8000 KiB for the empty process at
    // 50000 records is 204.8 bytes each.
    return n > 0 ? (peakKiB - emptyKiB) * 1024.0 / static_cast<double>(n) : 0;
}

bool ParseSizes(const char* text, std::vector<std::size_t>& out) {
    out.clear();
    for (const char* p = text; *p != '\0';) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(p, &end, 10);
        // Refuses text without a number, a zero and any separator but a comma. The host of none is
        // measured by main on its own.
        if (end == p || v == 0 || (*end != ',' && *end != '\0')) {
            return false;
        }
        out.push_back(v);
        p = *end == ',' ? end + 1 : end;
    }
    return !out.empty();
}

// Resolves against the folder of the running executable, not the current directory: /b/bench with
// ../cli/vantrohx becomes /b/cli/vantrohx. If the link cannot be read, the relative path is
// returned as it is.
std::string Beside(const char* self, const std::string& relative) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    (void)self;
    return ec ? relative : (exe.parent_path() / relative).lexically_normal().string();
}

int Usage() {
    std::fprintf(stderr, "usage: vantro_bench_process [--quick] [--sizes N,N,...] [--reps R] "
                         "[--tmp DIR] [--vantrohx PATH] [--keep] [--small] [--full]\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--quick") {
            opt.sizes = {1000, 10000};
        } else if (a == "--sizes" && hasValue) {
            if (!ParseSizes(argv[++i], opt.sizes)) {
                return Usage();
            }
        } else if (a == "--reps" && hasValue) {
            opt.reps = std::atoi(argv[++i]);
            if (opt.reps <= 0) {
                return Usage();
            }
        } else if (a == "--tmp" && hasValue) {
            opt.tmp = argv[++i];
        } else if (a == "--vantrohx" && hasValue) {
            opt.vantrohx = argv[++i];
        } else if (a == "--keep") {
            opt.keep = true;
        } else if (a == "--small") {
            opt.small = true;
        } else if (a == "--full") {
            opt.sizes = {1000, 10000, 50000, 200000};
        } else {
            return Usage();
        }
    }
    Programs p;
    p.spawn = Beside(argv[0], "vantro_spawn");
    p.bare = Beside(argv[0], "vantro_bare");
    p.vantrohx = opt.vantrohx.empty() ? Beside(argv[0], "../cli/vantrohx") : opt.vantrohx;
    if (opt.tmp.empty()) {
        const char* t = std::getenv("TMPDIR");
        opt.tmp = t != nullptr && *t != '\0' ? t : "/tmp";
    }
    std::string pattern = opt.tmp + "/vhx-benchp-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "vantro_bench_process: cannot make a folder in %s\n", opt.tmp.c_str());
        return 3;
    }
    const std::string tmp = std::filesystem::absolute(pattern).string();
    std::printf("vantro_bench_process: %s sets, whole process (posix_spawn, wait4), host folders "
                "in %s; median of %d\n",
                p.vantrohx.c_str(), tmp.c_str(), opt.reps);

    bool ok = true;
    SizeResult empty;
    ok = MeasureSize(p, 0 + 1, 1, tmp, opt.keep, true, empty);
    std::printf("\n%-44s %7s %10s %10s %6s  %-11s  %s\n", "figure", "N", "ours ms", "floor ms",
                "ratio", "spread", "target");
    for (std::size_t i = 0; ok && i < opt.sizes.size(); ++i) {
        const std::size_t n = opt.sizes[i];
        SizeResult r;
        // The largest hosts are made of small files: 200,000 real-sized
        // plug-ins would take 10 GB of disk.
        const bool small = opt.small || n > 50000;
        if (!MeasureSize(p, n, opt.reps, tmp, opt.keep, small, r)) {
            ok = false;
            break;
        }
        for (const Figure& f : r.figures) {
            PrintFigure(f);
        }
        std::printf("%-44s %7zu peak %.0f KiB at start-up (%.0f bytes a record above a host of "
                    "one), %.0f KiB at the first start\n",
                    "memory", n, r.startUpKiB, PerRecord(r.startUpKiB, empty.startUpKiB, n - 1),
                    r.firstKiB);
        std::fflush(stdout);
    }
    if (!opt.keep) {
        bench::RemoveTree(tmp);
    }
    return ok ? 0 : 3;
}
