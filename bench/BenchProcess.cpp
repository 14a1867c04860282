// vantro_bench_process: start-up as the user meets it. The whole
// `vantrohx --host H sets` process, started as a child, timed from outside
// with its peak resident memory, beside a bare program started the same way
// (vantro_bare: the readdir walk of both folders and the read of the master
// file; for the first start, the walk and exactly the bytes each file's
// resources need). Host folders of N plug-ins as vantro_bench makes them,
// and one of none for the empty process.
//
//   vantro_bench_process [--quick] [--sizes N,N,...] [--reps R] [--tmp DIR]
//                        [--vantrohx PATH] [--keep]
//
// Defaults: N = 1000,10000,50000 (--quick: 1000,10000), 5 repetitions; the
// programs beside this one (../cli/vantrohx, vantro_bare, vantro_spawn).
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

// An empty tmp or vantrohx means not given: main then takes $TMPDIR or /tmp, and the vantrohx of
// the build folder beside this program.
struct Options {
    std::vector<std::size_t> sizes{1000, 10000, 50000};
    int reps = 5;
    std::string tmp;
    std::string vantrohx;
    bool keep = false;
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

// The medians of one command of a vantro_spawn run.
struct Figures {
    double ms = 0;
    double peakKiB = 0;
};

struct Pair {
    Figures ours;
    Figures bare;
};

struct Programs {
    std::string spawn;
    std::string bare;
    std::string vantrohx;
};

// Ours and the bare program, alternately, reps times after a warm-up each.
bool MeasurePair(const Programs& p, int reps, const std::string& unlinkPath,
                 const std::vector<std::string>& ours, const std::vector<std::string>& bare,
                 Pair& out) {
    // The command line built here is, for a first start with 5 repetitions: vantro_spawn 5
    // --unlink MASTER -- vantrohx --host ROOT sets -- vantro_bare first ROOT RANGES. Without an
    // unlink path that option is left out.
    std::vector<std::string> args{p.spawn, std::to_string(reps)};
    if (!unlinkPath.empty()) {
        args.insert(args.end(), {"--unlink", unlinkPath});
    }
    args.push_back("--");
    args.insert(args.end(), ours.begin(), ours.end());
    args.push_back("--");
    args.insert(args.end(), bare.begin(), bare.end());
    bool ok = false;
    const std::string text = RunProgram(args, ok);
    if (!ok) {
        std::fprintf(stderr, "vantro_bench_process: %s failed\n", p.spawn.c_str());
        return false;
    }
    // Index 0 is ours and 1 the bare program, the order in which the two commands were passed.
    std::vector<double> ms[2], kib[2];
    const char* line = text.c_str();
    while (*line != '\0') {
        int index = -1, status = -1;
        long long ns = 0;
        long peak = 0;
        // One line per run: command index, nanoseconds, peak KiB, exit status. "0 12500000 8192 0"
        // adds 12.5 ms and 8192 KiB to ours. A line of another form fails the whole measurement,
        // and the index check keeps the array access below in range.
        if (std::sscanf(line, "%d %lld %ld %d", &index, &ns, &peak, &status) != 4 || index < 0 ||
            index > 1) {
            return false;
        }
        // A single failed run discards the pair; a program that gave up early would otherwise pull
        // the median down.
        if (status != 0) {
            std::fprintf(stderr, "vantro_bench_process: %s ended with %d\n",
                         (index == 0 ? ours : bare)[0].c_str(), status);
            return false;
        }
        ms[index].push_back(static_cast<double>(ns) / 1e6);
        kib[index].push_back(static_cast<double>(peak));
        const char* next = std::strchr(line, '\n');
        // A last line without a newline moves to the terminator, which ends the loop.
        line = next != nullptr ? next + 1 : line + std::strlen(line);
    }
    out.ours = {Median(ms[0]), Median(kib[0])};
    out.bare = {Median(ms[1]), Median(kib[1])};
    // Median returns 0 for no samples, so a side without runs must be reported as failure here.
    return !ms[0].empty() && !ms[1].empty();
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
    Pair first;
    Pair startUp;
};

bool MeasureSize(const Programs& p, std::size_t n, int reps, const std::string& tmp, bool keep,
                 SizeResult& result) {
    result.n = n;
    const std::string root = tmp + "/host" + std::to_string(n);
    const std::string ranges = tmp + "/ranges" + std::to_string(n) + ".txt";
    bench::HostTree tree;
    // The order matters: GenerateHost fills the tree that WriteRanges then writes out.
    if (!bench::GenerateHost(root, n, tree) || !WriteRanges(tree, ranges)) {
        return false;
    }
    ::sync();
    const std::string master = root + "/config.VantroHX";
    // First start: no master file before each run of ours.
    if (!MeasurePair(p, reps, master, {p.vantrohx, "--host", root, "sets"},
                     {p.bare, "first", root, ranges}, result.first)) {
        return false;
    }
    // The start-up pair needs a master file, which the first-start runs had removed before each
    // run of ours. This untimed save provides it, and the empty unlink path below leaves it in
    // place for all repetitions.
    bool ok = false;
    RunProgram({p.vantrohx, "--host", root, "save"}, ok);
    if (!ok) {
        std::fprintf(stderr, "vantro_bench_process: vantrohx save failed\n");
        return false;
    }
    if (!MeasurePair(p, reps, std::string(), {p.vantrohx, "--host", root, "sets"},
                     {p.bare, "startup", root}, result.startUp)) {
        return false;
    }
    // Removing each host before the next is made keeps the disk use to one host at a time. The
    // early returns above leave theirs to main, which removes the whole temporary folder.
    if (!keep) {
        bench::RemoveTree(root);
        std::filesystem::remove(ranges);
    }
    return true;
}

// The target is inclusive: 12 ms against 8 ms is a ratio of 1.50 and meets a target of 1.5.
void PrintRow(const char* name, const Pair& pair, double target) {
    const double ratio = pair.bare.ms > 0 ? pair.ours.ms / pair.bare.ms : 0;
    std::printf("%-26s %10.2f %10.2f %7.2f  <= %.2f %-7s %9.0f %9.0f\n", name, pair.ours.ms,
                pair.bare.ms, ratio, target, ratio <= target ? "met" : "MISSED", pair.ours.peakKiB,
                pair.bare.peakKiB);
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
                         "[--tmp DIR] [--vantrohx PATH] [--keep]\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that lacks its value matches no branch below and ends in Usage.
        const bool hasValue = i + 1 < argc;
        if (a == "--quick") {
            opt.sizes = {1000, 10000};
        } else if (a == "--sizes" && hasValue) {
            if (!ParseSizes(argv[++i], opt.sizes)) {
                return Usage();
            }
        } else if (a == "--reps" && hasValue) {
            opt.reps = std::atoi(argv[++i]);
            // atoi gives 0 for text that is no number, so that is refused too.
            if (opt.reps <= 0) {
                return Usage();
            }
        } else if (a == "--tmp" && hasValue) {
            opt.tmp = argv[++i];
        } else if (a == "--vantrohx" && hasValue) {
            opt.vantrohx = argv[++i];
        } else if (a == "--keep") {
            opt.keep = true;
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
    // mkdtemp writes the chosen name over the X characters, so pattern must be a writable string;
    // afterwards it holds the real path.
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
    // The empty host comes first: its peaks are what PerRecord subtracts for every later size, so
    // its failure skips them all.
    SizeResult empty;
    ok = MeasureSize(p, 0, opt.reps, tmp, opt.keep, empty);
    if (ok) {
        std::printf("\nempty host: sets %.2f ms, peak %.0f KiB (first start %.0f KiB); bare "
                    "program %.2f ms, peak %.0f KiB\n",
                    empty.startUp.ours.ms, empty.startUp.ours.peakKiB, empty.first.ours.peakKiB,
                    empty.startUp.bare.ms, empty.startUp.bare.peakKiB);
    }
    for (std::size_t i = 0; ok && i < opt.sizes.size(); ++i) {
        const std::size_t n = opt.sizes[i];
        SizeResult r;
        if (!MeasureSize(p, n, opt.reps, tmp, opt.keep, r)) {
            ok = false;
            break;
        }
        std::printf("\nN = %-22zu %10s %10s %7s  %-14s %9s %9s\n", n, "ours ms", "bare ms", "ratio",
                    "target", "ours KiB", "bare KiB");
        PrintRow("start-up, nothing new", r.startUp, 1.5);
        PrintRow("first start", r.first, 1.6);
        // Start-up is compared with the empty start-up and first start with the empty first start,
        // so each difference leaves out the process's own fixed cost.
        const double perRecord = PerRecord(r.startUp.ours.peakKiB, empty.startUp.ours.peakKiB, n);
        const double perRecordFirst = PerRecord(r.first.ours.peakKiB, empty.first.ours.peakKiB, n);
        std::printf("peak above the empty process: %.0f bytes per record (start-up), %.0f "
                    "(first start)%s\n",
                    perRecord, perRecordFirst,
                    n == 50000 ? (perRecord <= 300 ? "; <= 300 at 50,000: met"
                                                   : "; <= 300 at 50,000: MISSED")
                               : "");
        // Shows a finished size while the next one runs, even when the output goes to a file or
        // pipe.
        std::fflush(stdout);
    }
    if (!opt.keep) {
        bench::RemoveTree(tmp);
    }
    // 3 means a measurement failed or no folder could be made; 1 is kept for wrong arguments. A
    // missed target does not change the exit status.
    return ok ? 0 : 3;
}
