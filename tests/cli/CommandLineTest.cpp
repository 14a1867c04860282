// The command line as a user meets it: the mistakes one makes typing it and
// what vantrohx says to each, the help, the version, the manual page and the
// bash completion made from the same definitions, and output that cannot be
// written.
#include "lib/os/Paths.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TempDir.h"
#include "tools/demohost/DemoHost.h"

#include "app/Version.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace clitest;

class CommandLineTest : public DemoHostTest {};

// Every "@HOST@" in text replaced by the host folder's path.
std::string WithHost(std::string text, const std::string& host) {
    for (std::size_t at = text.find("@HOST@"); at != std::string::npos;
         at = text.find("@HOST@", at + host.size())) {
        text.replace(at, 6, host);
    }
    return text;
}

std::string Kinds() {
    std::string out;
    for (const demohost::DemoKind& kind : demohost::Kinds()) {
        out += (out.empty() ? "" : ", ") + std::string(kind.name);
    }
    return out;
}

const char* const kCommands = "status, plugins, sets, show, switch, launch, import, export, save, "
                              "uninstall, recover, tidy, demo, help";

TEST_F(CommandLineTest, EachMistakeGetsItsMessageAndStatus) {
    MakeDemo("photoshop");
    struct Case {
        const char* what;
        std::vector<std::string> args; // "@HOST@" is the demo host
        int status;
        std::string err;       // exactly
        std::string outStarts; // what standard output begins with
    } cases[] = {
        {"a typo in the command",
         {"swtich", "Full"},
         1,
         "vantrohx: unknown command \"swtich\"; did you mean \"switch\"?\n"
         "Run `vantrohx --help` for the commands and options.\n",
         ""},
        {"a command there is not",
         {"frobnicate"},
         1,
         std::string("vantrohx: unknown command \"frobnicate\"\nThe commands: ") + kCommands + "\n",
         ""},
        {"no command",
         {},
         1,
         std::string("vantrohx: no command given\n"
                     "Usage: vantrohx [--host DIR] COMMAND [ARGUMENTS] [OPTIONS]\n"
                     "The commands: ") +
             kCommands + "\nRun `vantrohx --help` for more.\n",
         ""},
        {"help as a command", {"help"}, 0, "", "vantrohx " VHX_VERSION_TEXT ": plug-in sets"},
        {"help on one command",
         {"help", "switch"},
         0,
         "",
         "Usage: vantrohx switch NAME [--dry-run] [--json] [--host DIR]\n"},
        {"help on a typo",
         {"help", "swich"},
         1,
         "vantrohx: unknown command \"swich\"; did you mean \"switch\"?\n"
         "Run `vantrohx --help` for the commands and options.\n",
         ""},
        {"-V", {"-V"}, 0, "", "vantrohx " VHX_VERSION_TEXT "\n"},
        {"--host after the command", {"status", "--host", "@HOST@"}, 0, "", "Host: "},
        {"--host=DIR after the command", {"sets", "--host=@HOST@"}, 0, "", "NAME\tICON\n"},
        {"an option with a typo",
         {"status", "--jsn", "--host", "@HOST@"},
         1,
         "vantrohx: unknown option \"--jsn\"; did you mean \"--json\"?\n"
         "Usage: vantrohx status [--json] [--host DIR]\n",
         ""},
        {"an option of another command",
         {"status", "--dry-run"},
         1,
         "vantrohx: status takes no option --dry-run\n"
         "Usage: vantrohx status [--json] [--host DIR]\n",
         ""},
        {"an option before any command",
         {"-x"},
         1,
         "vantrohx: unknown option \"-x\"\nRun `vantrohx --help` for the commands and options.\n",
         ""},
        {"a flag with a value",
         {"status", "--json=yes"},
         1,
         "vantrohx: --json takes no value\nUsage: vantrohx status [--json] [--host DIR]\n",
         ""},
        {"a wrong host kind",
         {"demo", "@HOST@/../new", "--host-kind", "gimp"},
         1,
         "vantrohx: --host-kind cannot be \"gimp\"; it is one of: " + Kinds() +
             "\nUsage: vantrohx demo DIR [--host-kind KIND] [--json]\n",
         ""},
        {"a missing argument",
         {"show", "--host", "@HOST@"},
         1,
         "vantrohx: show needs NAME (the set's name)\n"
         "Usage: vantrohx show NAME [--base] [--json] [--host DIR]\n",
         ""},
        {"a missing option value",
         {"--host"},
         1,
         "vantrohx: --host needs a value (DIR)\n"
         "Run `vantrohx --help` for the commands and options.\n",
         ""},
        {"an empty option value",
         {"status", "--host", ""},
         1,
         "vantrohx: --host needs a value (DIR)\n"
         "Usage: vantrohx status [--json] [--host DIR]\n",
         ""},
        {"an argument too many",
         {"status", "extra"},
         1,
         "vantrohx: too many arguments for status: \"extra\"\n"
         "Usage: vantrohx status [--json] [--host DIR]\n",
         ""},
        {"an unknown set",
         {"--host", "@HOST@", "switch", "Ful"},
         1,
         "vantrohx: there is no set named \"Ful\". The sets are:\n  Full\n",
         ""},
        {"a host folder that is not there",
         {"--host", "@HOST@/none", "status"},
         1,
         "vantrohx: " + (fs::path("@HOST@") / "none").string() + " is not a folder\n",
         ""},
        {"a set name that looks like an option, after --",
         {"--host", "@HOST@", "show", "--", "-x"},
         1,
         "vantrohx: there is no set named \"-x\". The sets are:\n  Full\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            args.push_back(WithHost(a, Host()));
        }
        const Result r = RunVhx(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, WithHost(c.err, Host()));
        EXPECT_EQ(r.out.substr(0, c.outStarts.size()), c.outStarts) << r.out;
        if (c.outStarts.empty()) {
            EXPECT_EQ(r.out, "");
        }
    }
}

TEST_F(CommandLineTest, VersionAndHelp) {
    const Result v = RunVhx({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "vantrohx 0.0.92\n"); // the project version, as CMake has it
    EXPECT_EQ(v.out, "vantrohx " VHX_VERSION_TEXT "\n");

    const Result h = RunVhx({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.err, "");
    for (const char* want : {"status",
                             "plugins",
                             "sets",
                             "show NAME",
                             "switch NAME",
                             "launch NAME [FILE...]",
                             "import FILE",
                             "export FILE [NAME]",
                             "save",
                             "uninstall",
                             "recover",
                             "tidy",
                             "demo DIR",
                             "--host-kind KIND",
                             "--dry-run",
                             "--finish",
                             "Exit status:\n  0",
                             "\n  3 ",
                             "Environment:\n  WINE ",
                             "\n  WINEPREFIX ",
                             "\n  VANTROHX_DEBUG ",
                             "Examples:\n",
                             "vantrohx --host ~/PS7 recover --finish"}) {
        EXPECT_NE(h.out.find(want), std::string::npos) << want;
    }
    // Each host kind the demo maker knows is offered.
    for (const demohost::DemoKind& kind : demohost::Kinds()) {
        EXPECT_NE(h.out.find(kind.name), std::string::npos) << kind.name;
    }
    // The help of the command after the command itself.
    const Result one = RunVhx({"recover", "--help"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out.rfind("Usage: vantrohx recover [--finish] [--undo] [--discard] [--json] "
                            "[--host DIR]\n",
                            0),
              0u)
        << one.out;
}

// A host folder named in the Windows form, the Wine mapping of / as Z:, is
// the same folder as its Linux path.
#ifndef _WIN32
TEST_F(CommandLineTest, HostInItsWineForm) {
    MakeDemo("photoshop");
    const std::string wine = OS_FromNativePath(Host().c_str());
    ASSERT_EQ(wine.rfind("Z:\\", 0), 0u) << wine;
    const Result linux = Vhx({"status", "--json"});
    for (const std::string& form : {wine, "Z:" + Host()}) {
        SCOPED_TRACE(form);
        const Result r = RunVhx({"--host", form, "status", "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, linux.out);
    }
}
#endif

// Nothing that could not be written is taken for done.
#ifndef _WIN32
TEST_F(CommandLineTest, OutputThatCannotBeWrittenIsAnError) {
    MakeDemo("photoshop");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"status"}, {"status", "--json"}, {"plugins"}, {"sets", "--json"}, {"--help"}}) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        std::vector<std::string> command{Program(), "--host", Host()};
        command.insert(command.end(), args.begin(), args.end());
        const Result r = VhxChild(command, "", "/dev/full").Wait();
        EXPECT_EQ(r.status, 3);
        // With the reason when the system gave it at the end.
        EXPECT_EQ(r.err.rfind("vantrohx: standard output could not be written", 0), 0u) << r.err;
    }
}
#endif

TEST_F(CommandLineTest, ImportOfAFileWithoutSetsIsRefused) {
    MakeDemo("photoshop");
    for (const char* text : {"", "hello\r\n", "_ICON:\"x.ico\"\r\n"}) {
        SCOPED_TRACE(text);
        const fs::path pet = m_Dir.Native() / "nothing.pet";
        std::ofstream(pet, std::ios::binary) << text;
        const Result r = Vhx({"import", pet.string()});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "vantrohx: " + pet.string() +
                             " holds no sets that Vantro HX can read. Nothing was imported.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(HostPath() / "config.VantroHX")) << "nothing to save";
    }
}

// ---- The manual page and the completion ---------------------------------------------

#ifndef _WIN32
// The file the build made beside vantrohx.
fs::path BuiltFile(const std::string& name) {
    return fs::path(BuiltProgram("cli/vantrohx")).parent_path() / name;
}

// A shell command's standard output (and its exit status).
std::string Shell(const std::string& command, int* pStatus = nullptr) {
    const std::string line = command + " 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    std::string out;
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    const int status = pclose(pipe);
    if (pStatus != nullptr) {
        *pStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return out;
}

std::string ShellQuoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

TEST(ManualPage, RendersWithEveryCommandAndTheExitStatuses) {
    const fs::path page = BuiltFile("vantrohx.1");
    ASSERT_TRUE(fs::exists(page)) << page;
    int status = -1;
    // man -l renders the file as it would an installed page (as plain text,
    // into a pipe); its warnings would show a roff mistake.
    const std::string text =
        Shell("MANWIDTH=200 man --warnings=w -l " + ShellQuoted(page.string()), &status);
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(text.find("warning"), std::string::npos) << text;
    for (const char* want :
         {"VANTROHX(1)", "NAME", "vantrohx - plug-in sets for Adobe hosts", "SYNOPSIS", "COMMANDS",
          "switch NAME [--dry-run] [--json]", "recover [--finish] [--undo]", "--host-kind KIND",
          "EXIT STATUS", "ENVIRONMENT", "WINEPREFIX", "VANTROHX_DEBUG", "EXAMPLES",
          "vantrohx --host 'Z:\\home\\ana\\PS7' switch Lean", "FILES", "config.VantroHX.journal",
          "vantrohx " VHX_VERSION_TEXT}) {
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    }
}

class Completion : public DemoHostTest {
protected:
    // What the completion offers for the words (the last one is the one
    // being completed), one per line, sorted.
    std::string Complete(const std::vector<std::string>& words) {
        std::string array = ShellQuoted(Program());
        for (const std::string& w : words) {
            array += " " + ShellQuoted(w);
        }
        const std::string script = "source " + ShellQuoted(BuiltFile("vantrohx.bash").string()) +
                                   "; COMP_WORDS=(" + array +
                                   "); COMP_CWORD=" + std::to_string(words.size()) +
                                   "; _vantrohx; printf '%s\\n' \"${COMPREPLY[@]}\" | sort";
        int status = -1;
        std::string out = Shell("bash -c " + ShellQuoted(script), &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
};

TEST_F(Completion, CompletesCommandsOptionsKindsAndSetNames) {
    MakeDemo("premiere5");
    ASSERT_TRUE(fs::exists(BuiltFile("vantrohx.bash")));
    struct Case {
        std::vector<std::string> words;
        std::string offered;
    } cases[] = {
        {{"sw"}, "switch\n"},
        {{"s"}, "save\nsets\nshow\nstatus\nswitch\n"},
        {{"--host", Host(), "u"}, "uninstall\n"},
        {{"switch", "--d"}, "--dry-run\n"},
        {{"status", "--"}, "--help\n--host\n--json\n--version\n"},
        {{"demo", "x", "--host-kind", "premiere"}, "premiere42\npremiere5\npremierepro2025\n"},
        {{"--host", Host(), "switch", "Lea"}, "Lean\nLean+DPS\n"},
        {{"switch", "--host", Host(), "Lea"}, "Lean\nLean+DPS\n"},
        {{"show", "--host", Host(), "--base", "Fat I"}, "Fat Importers\n"},
        {{"--host", Host(), "switch", "AVI"}, "AVI (no MOV)\n"},
        {{"help", "rec"}, "recover\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.back());
        EXPECT_EQ(Complete(c.words), c.offered);
    }
}
#endif

} // namespace
