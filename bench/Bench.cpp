// vantro_bench: our start-up, first start, resolve, switch, save and load on
// generated host folders of N plug-in files, each beside a bare baseline
// doing the same work in plain C++ on the same tree; medians, ratios, the
// growth from one N to the next, and the peak memory of `vantrohx status`.
// The switch is measured also without its journal (the journal's cost) and
// with its progress appended every few moves (the design not chosen).
//
//   vantro_bench [--quick] [--sizes N,N,...] [--reps R] [--tmp DIR]
//                [--vantrohx PATH] [--keep]
//
// --sizes: the N to measure (default 1000,10000,50000; --quick: 1000,10000);
// --reps: repetitions per operation (default 5; resolve makes three times as
// many); --tmp: where the host folders are made (default $TMPDIR or /tmp);
// --vantrohx: the command line whose peak memory is measured (default
// ../cli/vantrohx beside this program; an empty path: none); --keep: leave
// the host folders.
#include "app/HostApp.h"
#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/PlugInTreeModel.h"
#include "app/SwitchJournal.h"
#include "app/VantroDoc.h"
#include "bench/Baseline.h"
#include "bench/BenchTree.h"
#include "lib/base/STRINGLIST.h"
#include "lib/os/Paths.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The appended-progress design measured beside the journal: one flushed
// record every this many moves.
constexpr std::size_t kProgressEvery = 16;

struct Options {
    std::vector<std::size_t> sizes{1000, 10000, 50000};
    int reps = 0; // 0: 5
    std::string tmp;
    std::string vantrohx;
    bool keep = false;
};

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One row of the table: our operation and its baseline.
struct Row {
    std::string name;
    double ours = 0;     // median seconds
    double baseline = 0; // median seconds
};

struct SizeResult {
    std::size_t n = 0;
    std::vector<Row> rows;
    long peakKiB = 0; // of `vantrohx status`
};

// Runs ours (after its untimed setup) and the baseline alternately, reps
// times, after one untimed warm-up of each.
struct Measure {
    std::function<void()> setup;
    std::function<void()> ours;
    std::function<void()> baseline;
};

Row Run(const std::string& name, int reps, const Measure& m) {
    std::vector<double> ours;
    std::vector<double> base;
    for (int i = -1; i < reps; ++i) {
        if (m.setup) {
            m.setup();
        }
        auto t0 = Clock::now();
        m.ours();
        auto t1 = Clock::now();
        auto t2 = Clock::now();
        m.baseline();
        auto t3 = Clock::now();
        if (i >= 0) {
            ours.push_back(Seconds(t0, t1));
            base.push_back(Seconds(t2, t3));
        }
    }
    return Row{name, Median(ours), Median(base)};
}

STRINGLIST* MakeList(const std::vector<std::string>& items) {
    STRINGLIST* list = PATHLIST_Construct();
    for (const std::string& s : items) {
        STRINGLIST_Add(list, s.c_str());
    }
    return list;
}

// The peak resident memory (KiB) of `vantrohx --host root status`.
// Runs a program and returns its peak resident memory (ru_maxrss, KiB), or -1.
// Linux carries the peak of the process that forks through exec into the
// child's figure, so the measuring is done by a fresh, small copy of this
// program (see MeasurePeak), not by the benchmark itself, which holds whole
// documents by then.
long PeakMemoryOfStatus(const std::string& program, const std::string& root) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl("/proc/self/exe", "vantro_bench", "--measure-peak", program.c_str(), "--host",
                root.c_str(), "status", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[64];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) {
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "vantro_bench: %s status failed (status %d)\n", program.c_str(),
                     status);
        return -1;
    }
    return std::atol(out.c_str());
}

// `vantro_bench --measure-peak PROGRAM ARGS...`: runs the program (its output
// thrown away) and prints its ru_maxrss in KiB; exits with its status.
int MeasurePeak(char** argv) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        return 1;
    }
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) {
        return 1;
    }
    std::printf("%ld\n", usage.ru_maxrss);
    return WEXITSTATUS(status);
}

// The records of the master list in master-list order.
std::vector<const CPlugInAP*> Records(const CVantroDoc& doc) {
    std::vector<const CPlugInAP*> out;
    for (const auto& entry : doc.m_MasterList) {
        if (entry.value != nullptr) {
            out.push_back(static_cast<const CPlugInAP*>(entry.value));
        }
    }
    return out;
}

std::size_t CountFiles(const std::string& folder) {
    std::vector<std::string> files;
    bench::BaselineWalk(folder, files);
    return files.size();
}

bool Fail(const char* what) {
    std::fprintf(stderr, "vantro_bench: %s\n", what);
    return false;
}

bool MeasureSize(std::size_t n, int reps, const Options& opt, const std::string& tmp,
                 SizeResult& result) {
    result.n = n;
    const std::string root = tmp + "/host" + std::to_string(n);
    bench::HostTree tree;
    auto g0 = Clock::now();
    if (!bench::GenerateHost(root, n, tree)) {
        return false;
    }
    auto g1 = Clock::now();
    // The fresh tree goes to the disk before anything is measured: the
    // write-back of gigabytes of new files would otherwise run during the
    // measurements, and the renames of the switch wait for it.
    ::sync();
    auto g2 = Clock::now();
    std::printf("\nN = %zu: %zu files, %.1f MiB, generated in %.1f s (%.1f s to the disk); %d "
                "repetitions\n",
                n, tree.relative.size(), static_cast<double>(tree.totalBytes) / (1 << 20),
                Seconds(g0, g1), Seconds(g1, g2), reps);
    std::fflush(stdout);

    const std::string winRoot = OS_FromNativePath(root.c_str());
    const std::string master = root + "/config.VantroHX";
    CHostApp host(winRoot.c_str());
    CHostApp::Current = &host;

    // First start: no master file, every file refreshed.
    std::unique_ptr<CVantroDoc> doc;
    result.rows.push_back(Run("first start", reps,
                              {[&] {
                                   doc.reset();
                                   std::filesystem::remove(master);
                               },
                               [&] {
                                   doc = std::make_unique<CVantroDoc>(&host);
                                   doc->LoadMaster();
                               },
                               [&] { bench::BaselineFirstStart(tree); }}));
    if (doc->m_MasterList.GetCount() != static_cast<int>(n)) {
        return Fail("the first start did not take up every plug-in");
    }
    doc->SaveMaster();

    // Start-up with a current master file: nothing is refreshed.
    std::unique_ptr<CVantroDoc> again;
    result.rows.push_back(Run("start-up, nothing new", reps,
                              {[&] { again.reset(); },
                               [&] {
                                   again = std::make_unique<CVantroDoc>(&host);
                                   again->LoadMaster();
                               },
                               [&] { bench::BaselineStartUp(root); }}));
    if (again->m_MasterList.GetCount() != static_cast<int>(n)) {
        return Fail("the start-up did not read every record");
    }
    again.reset();
    CVantroDoc::Current = doc.get();

    // Resolve: a set with categories, base sets and an explicit list of half
    // the plug-ins.
    std::vector<std::string> keys;
    for (const CPlugInAP* rec : Records(*doc)) {
        keys.push_back(rec->m_RelativePath.str());
    }
    std::vector<std::string> half;
    std::vector<std::string> third;
    std::vector<std::string> seventh;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i % 2 == 0) {
            half.push_back(keys[i]);
        }
        if (i % 3 == 0) {
            third.push_back(keys[i]);
        }
        if (i % 7 == 0) {
            seventh.push_back(keys[i]);
        }
    }
    auto addBase = [&](const char* name, const std::vector<std::string>& list) {
        auto* set = new CPlugInSet(name, DefaultIconID);
        for (const std::string& s : list) {
            STRINGLIST_Add(set->m_pPlugIns, s.c_str());
        }
        doc->m_BaseSets.AddTail(set);
        return set;
    };
    addBase("Every third", third);
    addBase("Every seventh", seventh);
    addBase("Formats", {})->m_CategoryStates.SetState("Photoshop Format", '+');
    CPlugInSet regular("Half", DefaultIconID);
    for (const std::string& s : half) {
        STRINGLIST_Add(regular.m_pPlugIns, s.c_str());
    }
    regular.m_CategoryStates.SetState("Photoshop Acquire", '+');
    regular.m_CategoryStates.SetState("Photoshop Exporters", '-');
    regular.m_BaseSetStates.SetState("Every third", '+');
    regular.m_BaseSetStates.SetState("Formats", '+');
    regular.m_BaseSetStates.SetState("Every seventh", '-');
    int enabledCount = 0;
    // Resolve takes milliseconds: three times the repetitions, so that a
    // moment of the shared machine's noise does not make the median.
    result.rows.push_back(Run("resolve", 3 * reps,
                              {nullptr,
                               [&] {
                                   STRINGLIST_HOLDER list;
                                   regular.GetEnabledPlugIns(list.Out());
                                   enabledCount = STRINGLIST_GetCount(list.Get());
                               },
                               [&] { bench::BaselineResolve(half, keys); }}));
    if (enabledCount <= 0 || enabledCount >= static_cast<int>(n)) {
        return Fail("the resolved set enables none or all of the plug-ins");
    }

    // The set editor's tree for that set, with every branch opened in turn
    // (rows exist only for open branches: opening all of them makes a row
    // per plug-in).
    std::vector<bench::TreeRecord> treeRecords;
    for (const CPlugInAP* rec : Records(*doc)) {
        treeRecords.push_back(
            {rec->m_Category.str(), rec->GetDescription(), rec->m_RelativePath.str()});
    }
    int treeRows = 0;
    result.rows.push_back(Run("set editor, all open", 3 * reps,
                              {nullptr,
                               [&] {
                                   CPlugInTreeModel tree;
                                   tree.SetSet(doc.get(), &regular, FALSE);
                                   for (int i = 0; i < tree.GetCount(); i = tree.EndOfBranch(i)) {
                                       static_cast<CTreeContainerItem*>(tree.GetItem(i))->Toggle();
                                   }
                                   treeRows = tree.GetCount();
                               },
                               [&] { bench::BaselineTreeRows(half, treeRecords); }}));
    if (treeRows < static_cast<int>(n)) {
        return Fail("the set editor's tree does not show every plug-in");
    }
    doc->m_BaseSets.RemoveAll();

    // Switch: all enabled to half enabled, and back, on the real tree.
    const STRINGLIST_HOLDER halfList(MakeList(half));
    const STRINGLIST_HOLDER allList(MakeList(keys));
    const std::unordered_set<std::string> halfSet(half.begin(), half.end());
    std::vector<bench::SwitchStep> toHalf;
    std::vector<bench::SwitchStep> toAll;
    for (const std::string& k : keys) {
        std::string native = k;
        std::replace(native.begin(), native.end(), '\\', '/');
        toHalf.push_back({native, halfSet.count(k) != 0});
        toAll.push_back({native, true});
    }
    const std::string disabledFolder = root + "/Plug-ins (disabled)";
    // The switch as the program makes it (with its journal), the switch
    // without the journal, and the switch with the journal and its progress
    // appended and flushed every few moves (the design not chosen), one
    // after the other in every repetition.
    SWITCH_OPTIONS noJournal;
    noJournal.journal = false;
    const std::string progressPath = root + "/progress.bench";
    int progressFd = -1;
    std::size_t progressMoves = 0;
    SWITCH_OPTIONS appended;
    appended.onMove = [&](const SWITCH_MOVE& move) {
        if (++progressMoves % kProgressEvery == 0) {
            const std::string line =
                "done " + std::to_string(progressMoves) + " " + move.relativePath + "\n";
            if (::write(progressFd, line.data(), line.size()) < 0 || ::fdatasync(progressFd) != 0) {
                progressMoves = 0;
            }
        }
    };
    bool movedRight = true;
    std::size_t baselineMoved = 0;
    std::vector<double> oursHalf, oursAll, baseHalf, baseAll, plainHalf, plainAll, appendHalf,
        appendAll;
    // Every switch starts with the previous one's changes on the disk, as a
    // switch of a user's (minutes apart) does: the journal's flush would
    // otherwise also commit the thousands of renames of the switch measured
    // just before it. Untimed, for ours and the baseline alike.
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    const auto settle = [rootFd] {
        if (rootFd >= 0) {
            ::syncfs(rootFd);
        }
    };
    const auto timed = [&](const std::function<void()>& f) {
        settle();
        const auto t0 = Clock::now();
        f();
        return Seconds(t0, Clock::now());
    };
    for (int i = -1; i < reps; ++i) {
        // With and without the journal in turns, each first every other
        // repetition.
        double h = 0, a = 0, ph = 0, pa = 0;
        for (const bool withJournal : {i % 2 == 0, i % 2 != 0}) {
            const SWITCH_OPTIONS& options = withJournal ? SWITCH_OPTIONS() : noJournal;
            (withJournal ? h : ph) = timed([&] { doc->SwitchPlugIns(halfList.Get(), options); });
            movedRight = movedRight && CountFiles(disabledFolder) == n - half.size();
            (withJournal ? a : pa) = timed([&] { doc->SwitchPlugIns(allList.Get(), options); });
            movedRight = movedRight && CountFiles(disabledFolder) == 0;
        }
        progressFd = ::open(progressPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const double ah = timed([&] { doc->SwitchPlugIns(halfList.Get(), appended); });
        const double aa = timed([&] { doc->SwitchPlugIns(allList.Get(), appended); });
        ::close(progressFd);
        ::unlink(progressPath.c_str());
        movedRight = movedRight && CountFiles(disabledFolder) == 0 && progressMoves != 0;
        std::size_t moved = 0;
        const double bh = timed([&] { moved = bench::BaselineSwitch(root, toHalf); });
        const double ba = timed([&] { moved += bench::BaselineSwitch(root, toAll); });
        baselineMoved = moved;
        if (i >= 0) {
            oursHalf.push_back(h);
            oursAll.push_back(a);
            plainHalf.push_back(ph);
            plainAll.push_back(pa);
            appendHalf.push_back(ah);
            appendAll.push_back(aa);
            baseHalf.push_back(bh);
            baseAll.push_back(ba);
        }
    }
    if (!movedRight || baselineMoved != 2 * (n - half.size())) {
        return Fail("a switch did not move the files it should have");
    }
    result.rows.push_back({"switch, all to half", Median(oursHalf), Median(baseHalf)});
    result.rows.push_back({"switch, half to all", Median(oursAll), Median(baseAll)});
    // The journal on its own (written and flushed, then removed) for the
    // moves of the switch to half, against that switch without it: the
    // end-to-end figures above move by several per cent from one run to the
    // next, the journal's own time does not.
    JOURNAL_PLAN plan;
    plan.setName = "Half";
    plan.enabledFolder = std::string(host.AppRoot) + host.PlugInsFolder;
    plan.disabledFolder = std::string(host.AppRoot) + host.DisabledFolder;
    for (const std::string& k : keys) {
        if (halfSet.count(k) == 0) {
            plan.moves.push_back({k, false});
        }
    }
    const std::string journalPath = std::string(host.AppRoot) + kJournalFileName;
    std::vector<double> journalAlone;
    for (int i = -1; i < reps; ++i) {
        const double t = timed([&] {
            JOURNAL_Write(journalPath.c_str(), plan);
            JOURNAL_Remove(journalPath.c_str());
        });
        if (i >= 0) {
            journalAlone.push_back(t);
        }
    }
    // The journal's cost: against the same switch without it.
    if (rootFd >= 0) {
        ::close(rootFd);
    }
    result.rows.push_back({"journal, all to half", Median(oursHalf), Median(plainHalf)});
    result.rows.push_back({"journal, half to all", Median(oursAll), Median(plainAll)});
    result.rows.push_back({"journal alone, to half", Median(journalAlone), Median(plainHalf)});
    result.rows.push_back({"progress appended, to half", Median(appendHalf), Median(plainHalf)});
    result.rows.push_back({"progress appended, to all", Median(appendAll), Median(plainAll)});

    // Save and load of the master file.
    result.rows.push_back(
        Run("save", reps,
            {nullptr, [&] { doc->SaveMaster(); },
             [&] {
                 bench::BaselineSave(root,
                                     static_cast<std::size_t>(std::filesystem::file_size(master)));
             }}));
    std::unique_ptr<CVantroDoc> loaded;
    const auto unload = [&] {
        loaded.reset();
        CVantroDoc::Current = doc.get();
    };
    const auto load = [&] {
        loaded = std::make_unique<CVantroDoc>(&host);
        loaded->LoadMasterArchive(host.AppRoot);
    };
    result.rows.push_back(Run("load", reps, {unload, load, [&] { bench::BaselineLoad(master); }}));
    // The baseline above reads into pages its heap holds already; the same
    // load against a read into fresh pages shows what that is worth.
    result.rows.push_back(Run("load, baseline in fresh pages", reps,
                              {unload, load, [&] { bench::BaselineLoadFreshPages(master); }}));
    if (loaded->m_MasterList.GetCount() != static_cast<int>(n)) {
        return Fail("loading the master file did not read every record");
    }
    loaded.reset();
    doc.reset();
    CHostApp::Current = nullptr;

    // Peak memory of the command line's status on this host (median of 3).
    if (!opt.vantrohx.empty()) {
        std::vector<double> peaks;
        for (int i = 0; i < 3; ++i) {
            peaks.push_back(static_cast<double>(PeakMemoryOfStatus(opt.vantrohx, root)));
        }
        result.peakKiB = static_cast<long>(Median(peaks));
    }

    if (!opt.keep) {
        bench::RemoveTree(root);
    }
    return true;
}

// The targets, as ratios measured in one run.
const std::map<std::string, double> kRatioTargets = {
    {"start-up, nothing new", 1.5},
    {"first start", 2.0},
    {"switch, all to half", 1.25},
    {"switch, half to all", 1.25},
    {"save", 3.0},
    {"load", 3.0},
    {"journal, all to half", 1.05},
    {"journal, half to all", 1.05},
};
const char* const kLinear[] = {"resolve", "set editor, all open", "switch, all to half",
                               "switch, half to all"};

void PrintSize(const SizeResult& r) {
    const std::string head = "N = " + std::to_string(r.n);
    std::printf("\n%-24s %12s %14s %8s  %s\n", head.c_str(), "ours ms", "baseline ms", "ratio",
                "target");
    for (const Row& row : r.rows) {
        const double ratio = row.baseline > 0 ? row.ours / row.baseline : 0;
        auto t = kRatioTargets.find(row.name);
        std::string target = "-";
        if (t != kRatioTargets.end()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "<= %.2f %s", t->second,
                          ratio <= t->second ? "met" : "MISSED");
            target = buf;
        }
        std::printf("%-24s %12.3f %14.3f %8.2f  %s\n", row.name.c_str(), row.ours * 1e3,
                    row.baseline * 1e3, ratio, target.c_str());
    }
    if (r.peakKiB > 0) {
        std::printf("%-24s %12ld KiB\n", "peak memory of status", r.peakKiB);
    }
}

void PrintGrowth(const std::vector<SizeResult>& results) {
    if (results.size() < 2) {
        return;
    }
    std::printf("\ngrowth (time at the larger N / time at the smaller N)\n");
    std::printf("%-24s", "operation");
    for (std::size_t i = 1; i < results.size(); ++i) {
        const std::string head =
            std::to_string(results[i - 1].n) + " -> " + std::to_string(results[i].n);
        std::printf(" %22s", (head + " ours/base").c_str());
    }
    std::printf("\n");
    for (std::size_t row = 0; row < results[0].rows.size(); ++row) {
        const std::string& name = results[0].rows[row].name;
        std::printf("%-24s", name.c_str());
        bool linear = std::find(std::begin(kLinear), std::end(kLinear), name) != std::end(kLinear);
        for (std::size_t i = 1; i < results.size(); ++i) {
            const Row& a = results[i - 1].rows[row];
            const Row& b = results[i].rows[row];
            const double growth = a.ours > 0 ? b.ours / a.ours : 0;
            const double baseGrowth = a.baseline > 0 ? b.baseline / a.baseline : 0;
            const double nRatio = static_cast<double>(results[i].n) / results[i - 1].n;
            char cell[64];
            std::snprintf(cell, sizeof cell, "%.2f / %.2f%s", growth, baseGrowth,
                          linear && nRatio == 5.0 ? (growth <= 6.0 ? " met" : " MISSED") : "");
            std::printf(" %22s", cell);
        }
        std::printf("\n");
    }
    for (std::size_t i = 1; i < results.size(); ++i) {
        const SizeResult& a = results[i - 1];
        const SizeResult& b = results[i];
        if (a.peakKiB > 0 && b.peakKiB > 0) {
            const double perRecord =
                static_cast<double>(b.peakKiB - a.peakKiB) / static_cast<double>(b.n - a.n);
            std::printf("peak memory %zu -> %zu: %+ld KiB, %.3f KiB per plug-in record%s\n", a.n,
                        b.n, b.peakKiB - a.peakKiB, perRecord,
                        a.n == 10000 && b.n == 50000
                            ? (perRecord <= 1.0 ? " (<= 1: met)" : " (<= 1: MISSED)")
                            : "");
        }
    }
}

const char* FileSystemName(const std::string& path) {
    struct statfs fs;
    if (::statfs(path.c_str(), &fs) != 0) {
        return "unknown";
    }
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:
        return "ext4";
    case 0x01021994:
        return "tmpfs";
    case 0x794C7630:
        return "overlayfs";
    case 0x58465342:
        return "xfs";
    case 0x9123683E:
        return "btrfs";
    default:
        return "other";
    }
}

std::string DefaultVantrohx() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return std::string();
    }
    const std::filesystem::path cli = self.parent_path().parent_path() / "cli" / "vantrohx";
    return std::filesystem::exists(cli, ec) ? cli.string() : std::string();
}

bool ParseSizes(const char* text, std::vector<std::size_t>& out) {
    out.clear();
    const char* p = text;
    while (*p != '\0') {
        char* end = nullptr;
        const unsigned long v = std::strtoul(p, &end, 10);
        if (end == p || v == 0) {
            return false;
        }
        out.push_back(v);
        p = *end == ',' ? end + 1 : end;
        if (*end != ',' && *end != '\0') {
            return false;
        }
    }
    return !out.empty();
}

int Usage() {
    std::fprintf(stderr, "usage: vantro_bench [--quick] [--sizes N,N,...] [--reps R] [--tmp DIR] "
                         "[--vantrohx PATH] [--keep]\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--measure-peak") == 0) {
        return MeasurePeak(argv + 2);
    }
    Options opt;
    bool vantrohxGiven = false;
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
            vantrohxGiven = true; // an empty one: no memory measured
        } else if (a == "--keep") {
            opt.keep = true;
        } else {
            return Usage();
        }
    }
    if (!vantrohxGiven) {
        opt.vantrohx = DefaultVantrohx();
    }
    if (opt.tmp.empty()) {
        const char* t = std::getenv("TMPDIR");
        opt.tmp = t != nullptr && *t != '\0' ? t : "/tmp";
    }
    std::string pattern = opt.tmp + "/vhx-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "vantro_bench: cannot make a folder in %s\n", opt.tmp.c_str());
        return 3;
    }
    const std::string tmp = pattern;

    std::printf("vantro_bench: host folders in %s (%s); peak memory of %s\n", tmp.c_str(),
                FileSystemName(tmp),
                opt.vantrohx.empty() ? "(vantrohx not found: not measured)" : opt.vantrohx.c_str());
    std::vector<SizeResult> results;
    bool ok = true;
    for (std::size_t n : opt.sizes) {
        const int reps = opt.reps > 0 ? opt.reps : 5;
        SizeResult r;
        if (!MeasureSize(n, reps, opt, tmp, r)) {
            ok = false;
            break;
        }
        PrintSize(r);
        std::fflush(stdout);
        results.push_back(r);
    }
    PrintGrowth(results);
    if (!opt.keep) {
        bench::RemoveTree(tmp);
    }
    return ok ? 0 : 3;
}
