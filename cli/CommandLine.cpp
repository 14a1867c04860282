/*
 * Turns the program's arguments into a parsed request and prints the same command knowledge as
 * help, a manual page and a bash completion script. Static tables of commands and options drive
 * all of it, so an entry added there reaches the parser and each of the texts. Parsing first
 * collects options and words, then judges them once the command is known, and hands back either
 * something to run, a request for help or the version, or a finished error text. The tables are
 * built on first use and stay in place, so pointers to their entries remain valid and the parser
 * compares options by address.
 */
#include "cli/CommandLine.h"

#include "app/HostApp.h"
#include "tools/demohost/DemoHost.h"

#include "app/Version.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <set>
#include <sstream>
#include <string_view>

namespace vhxcli {

namespace {

// Error texts and usage lines take the name from here, but the overall help, the manual page and
// the completion script also spell it out in their literals, so a rename has to touch those too.
constexpr const char* kProgram = "vantrohx";

// Options every command takes.
constexpr const char* kCommonOptions[] = {"--help", "--version"};

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The separator goes in front of a name once something has been written, so there is none at the
// end: "a" and "b" give "a, b". The bash completion passes a single space instead to get a word
// list.
std::string Joined(const std::vector<std::string>& names, const char* between = ", ") {
    std::string out;
    for (const std::string& name : names) {
        out += (out.empty() ? "" : between) + name;
    }
    return out;
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const COMMAND_DEF& c : CommandDefs()) {
        names.push_back(c.name);
    }
    return names;
}

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes outside ASCII.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Edits (insertions, deletions, changes, two neighbours swapped) from a to b.
std::size_t Distance(const std::string& a, const std::string& b) {
    const std::size_t n = a.size(), m = b.size();
    // d[i][j] is the number of edits between the first i characters of a and the first j of b. Row
    // 0 and column 0 stand for an empty string, where the distance is simply the length of the
    // other one, and the answer ends up in the last cell.
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= m; ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two swapped neighbours count as one edit instead of two changes: "stauts" is at
            // distance 1 from "status". The test on i and j keeps the index two back inside the
            // table.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[n][m];
}

// The leading space is part of the result, so callers can append it straight to the option's name:
// "--host" becomes "--host DIR", and an option without a value stays as it is.
std::string ValueSuffix(const OPTION_DEF& o) {
    return o.value != nullptr ? std::string(" ") + o.value : std::string();
}

// "NAME", "[NAME]", "FILE...", "[FILE...]"
std::string ArgUsage(const ARG_DEF& a) {
    std::string text = a.name;
    if (a.repeated) {
        text += "...";
    }
    return a.required ? text : "[" + text + "]";
}

// Text wrapped at width, each line after the first indented by indent.
std::string Wrapped(const std::string& text, std::size_t indent, std::size_t first,
                    std::size_t width = 79) {
    // Reading by words folds every run of blanks and line breaks in the text into one space, so a
    // text cannot bring its own line breaks. The parameter first is the column where the text
    // starts, since a term may already stand on that line.
    std::istringstream words(text);
    std::string word, out;
    std::size_t column = first;
    bool lineEmpty = true;
    while (words >> word) {
        // The 1 is the space before the word. At column 70 a word of 8 characters still fits, as
        // 70 + 1 + 8 = 79, and one of 9 moves down. A word too long for a whole line is put on its
        // own line uncut, because an empty line never breaks again.
        if (!lineEmpty && column + 1 + word.size() > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    return out;
}

// A term and its text, the text from column 24 (or on the next line when the
// term is longer).
std::string TermLine(const std::string& term, const std::string& text, std::size_t indent = 2) {
    constexpr std::size_t kColumn = 24;
    std::string line = std::string(indent, ' ') + term;
    // At least two spaces must separate term and text. With the indent of 2, a term of 20
    // characters just fits (2 + 20 + 2 = 24), and one of 21 sends the text to the next line. The
    // test also keeps the subtraction in the other branch from wrapping below zero.
    if (line.size() + 2 > kColumn) {
        line += "\n" + std::string(kColumn, ' ');
    } else {
        line += std::string(kColumn - line.size(), ' ');
    }
    return line + Wrapped(text, kColumn, kColumn) + "\n";
}

// ---- roff -------------------------------------------------------------------------

// Text for a roff line: backslashes escaped, hyphens kept as hyphens (not
// turned into dashes), nothing at a line's start taken for a request.
std::string Roff(std::string_view text) {
    std::string out;
    for (char c : text) {
        // A backslash starts an escape in roff, so it is written as the escape that prints one:
        // Z:\home becomes Z:\ehome. Text that already holds roff escapes must not pass through
        // here, or they would be printed literally.
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // A line that begins with a dot or an apostrophe is a roff request and would vanish from the
    // page; the zero-width \& in front prevents that. Only the first character of the whole text
    // is tested, so the text must not contain line breaks.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

// Ends by switching back to the roman font, so whatever is appended afterwards is not bold.
std::string RoffBold(std::string_view text) {
    return "\\fB" + Roff(text) + "\\fR";
}

// ---- bash -------------------------------------------------------------------------

// The words of a bash case pattern or word list need no quoting: every
// command and option name is letters, digits and hyphens.
std::string WordsOf(const std::vector<const OPTION_DEF*>& options) {
    // Lists the long names only, separated by spaces, for use inside double quotes in the
    // completion script. Every pointer must be non-null.
    std::string out;
    for (const OPTION_DEF* o : options) {
        out += (out.empty() ? "" : " ") + std::string(o->name);
    }
    return out;
}

// These words are a contract with the script made by BashCompletion, whose last case statement
// branches on them. A kind without a branch there, such as "none", gets no candidates.
const char* KindName(VALUE_KIND kind) {
    switch (kind) {
    case VALUE_KIND::Folder:
        return "folder";
    case VALUE_KIND::File:
        return "file";
    case VALUE_KIND::SetName:
        return "set";
    case VALUE_KIND::HostKind:
        return "hostkind";
    case VALUE_KIND::Command:
        return "command";
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // here when a kind is added; until it gets a case, such a kind counts as "none".
    case VALUE_KIND::Text:
    case VALUE_KIND::None:
        break;
    }
    return "none";
}

} // namespace

// ---- The definitions -----------------------------------------------------------------

const std::vector<OPTION_DEF>& OptionDefs() {
    // Each entry gives the long name, the short name or null, the placeholder for the value or
    // null, the kind of value and the help text. A null placeholder is what makes an option a
    // plain flag: the parser then refuses "=value" and does not take the next argument.
    static const std::vector<OPTION_DEF> options = {
        {"--host", nullptr, "DIR", VALUE_KIND::Folder,
         "the host's folder (default: the folder this program lies in); on Linux a path, or "
         "its Wine form with drive Z: for / (Z:\\home\\ana\\PS7)"},
        {"--json", nullptr, nullptr, VALUE_KIND::None,
         "print the result as JSON on standard output (docs/json.md)"},
        {"--base", nullptr, nullptr, VALUE_KIND::None, "base sets instead of sets"},
        {"--dry-run", nullptr, nullptr, VALUE_KIND::None,
         "print the moves and touch nothing; says when a real switch would be refused now"},
        {"--no-base-sets", nullptr, nullptr, VALUE_KIND::None,
         "without the base sets the set uses"},
        {"--master-list", nullptr, nullptr, VALUE_KIND::None,
         "add the set \"Installed Plug-Ins\" (when exporting all sets)"},
        {"--finish", nullptr, nullptr, VALUE_KIND::None, "complete the interrupted switch"},
        {"--undo", nullptr, nullptr, VALUE_KIND::None,
         "put every file back where it was before the interrupted switch"},
        {"--discard", nullptr, nullptr, VALUE_KIND::None,
         "remove a journal that cannot be used (nothing is moved)"},
        {"--host-kind", nullptr, "KIND", VALUE_KIND::HostKind,
         "the kind of host to make (default: photoshop)"},
        {"--help", "-h", nullptr, VALUE_KIND::None, "show this help, or the command's"},
        {"--version", "-V", nullptr, VALUE_KIND::None, "print the version"},
    };
    return options;
}

// Every option named in an entry must match a long name in OptionDefs exactly, since the lookups
// that follow use the result without a null check. The parser's counting also expects required
// arguments before optional ones, and a repeated argument last and optional. The flag after the
// options says whether the command works on a host and so accepts --host.
const std::vector<COMMAND_DEF>& CommandDefs() {
    // Shared by the commands that need a set name; it is used only while the table is built on the
    // first call.
    const ARG_DEF setName{"NAME", VALUE_KIND::SetName, true, false, "the set's name"};
    static const std::vector<COMMAND_DEF> commands = {
        {"status",
         "the host, its folders and the plug-in counts",
         {},
         {"--json"},
         true,
         "The host, its executable, version and folders; how many plug-ins are enabled, "
         "disabled, in both folders or missing, and how many names in the folders Windows "
         "cannot hold; each plug-in in both folders with both copies' sizes and dates and "
         "whether they are identical; an interrupted switch."},
        {"plugins",
         "every plug-in the program knows",
         {},
         {"--json"},
         true,
         "Every plug-in of the master list: where its file is now, its category, description "
         "and version (and the pairs in both folders)."},
        {"sets",
         "the sets (or base sets) in list order",
         {},
         {"--base", "--json"},
         true,
         "The sets, or with --base the base sets, with their icons."},
        {"show",
         "a set's own data and the plug-ins it enables",
         {setName},
         {"--base", "--json"},
         true,
         "A set's plug-ins, category states and base set states, and every plug-in it enables."},
        {"switch",
         "switch the plug-in folders to a set",
         {setName},
         {"--dry-run", "--json"},
         true,
         "Moves the plug-in files so that exactly the set's plug-ins are enabled. Nothing "
         "moves while the host runs. --dry-run prints the moves, marks those that cannot "
         "succeed and why, and says when a real switch would be refused now; its exit status "
         "is the one the switch would have."},
        {"launch",
         "switch to a set, then start the host",
         {setName, {"FILE", VALUE_KIND::File, false, true, "files for the host to open"}},
         {"--json"},
         true,
         "Switches, then starts the host (through wine, or $WINE, on Linux) with the files, "
         "each its own argument, and waits (up to 10 seconds) until it is seen running."},
        {"import",
         "import the sets of a .pet file, then save",
         {{"FILE", VALUE_KIND::File, true, false, "the .pet file"}},
         {"--json"},
         true,
         "Adds the sets and base sets of a set text file and writes config.VantroHX. A file "
         "that holds no sets is refused."},
        {"export",
         "export one set, or all sets, to a .pet file",
         {{"FILE", VALUE_KIND::File, true, false, "the .pet file to write"},
          {"NAME", VALUE_KIND::SetName, false, false, "one set (all sets when absent)"}},
         {"--base", "--no-base-sets", "--master-list", "--json"},
         true,
         "Writes one set (with the base sets it uses, unless --no-base-sets), or all sets and "
         "base sets, to a set text file."},
        {"save",
         "write config.VantroHX",
         {},
         {"--json"},
         true,
         "Writes the master file config.VantroHX beside the host."},
        {"uninstall",
         "every plug-in back, configuration and disabled folder removed",
         {},
         {"--json"},
         true,
         "Moves every plug-in back into the plug-ins folder, deletes config.VantroHX and "
         "removes the disabled folder when no file is left in it. config.VantroHX is kept "
         "when a plug-in could not be moved back, and when it could not be read completely."},
        {"recover",
         "show, finish or undo an interrupted switch",
         {},
         {"--finish", "--undo", "--discard", "--json"},
         true,
         "An interrupted switch or uninstall (config.VantroHX.journal): without an option, "
         "how far it got; --finish completes it, --undo puts every file back; --discard "
         "removes a journal that cannot be used."},
        {"tidy",
         "remove the disabled copy of plug-ins in both folders with the same bytes",
         {},
         {"--json"},
         true,
         "Removes the disabled copy of every plug-in found in both folders with identical "
         "bytes (nothing else is deleted) and lists the pairs that differ."},
        {"demo",
         "make a demo host folder",
         {{"DIR", VALUE_KIND::Folder, true, false, "the folder to make (new or empty)"}},
         {"--host-kind", "--json"},
         false,
         "Makes a demo host in a new or empty folder: the host's executable and a plug-ins "
         "folder full of plug-in files."},
        {"help",
         "this help, or one command's",
         {{"COMMAND", VALUE_KIND::Command, false, false, "the command"}},
         {},
         false,
         "Prints the help, or one command's."},
    };
    return commands;
}

// Descriptive text for the help and the manual page. Nothing in the parser reads these numbers, so
// a change in an exit status has to be made here by hand as well.
const std::vector<TERM_DEF>& ExitStatusDefs() {
    static const std::vector<TERM_DEF> statuses = {
        {"0", "done"},
        {"1", "bad usage (an unknown command, option or value, a missing argument), an unknown "
              "set name, or a bad --host folder"},
        {"2", "the host is running, or another vantrohx (or the window program) is changing the "
              "same host and did not finish within five seconds"},
        {"3", "a file could not be read or written (standard output too), a file holds no sets, "
              "the launched host did not start, or an interrupted switch must be recovered "
              "first"},
    };
    return statuses;
}

const std::vector<TERM_DEF>& EnvironmentDefs() {
    static const std::vector<TERM_DEF> environment = {
        {"WINE", "the program that starts a host's .exe on Linux (default: wine)"},
        {"WINEPREFIX", "the Wine prefix whose dosdevices folder gives the drive letters other "
                       "than Z: in paths of the Windows form (default: ~/.wine)"},
        {"VANTROHX_DEBUG", "1: the reports of internal checks on standard error; a file name: "
                           "appended to that file"},
    };
    return environment;
}

// Used by the manual page only; the overall help has no section on files.
const std::vector<TERM_DEF>& FileDefs() {
    static const std::vector<TERM_DEF> files = {
        {"config.VantroHX", "beside the host: the plug-in records, the sets and the base sets"},
        {"config.VantroHX.lock", "the lock that lets one writer at a time change the host"},
        {"config.VantroHX.journal", "the plan of a switch while it moves files"},
        {"Plug-ins (disabled)", "beside the plug-ins folder: the plug-ins switched off"},
    };
    return files;
}

// These are shell lines as a user would type them. The Windows path stands in single quotes
// because the shell would otherwise remove its backslashes.
const std::vector<TERM_DEF>& ExampleDefs() {
    static const std::vector<TERM_DEF> examples = {
        {"vantrohx --host ~/PS7 status", "the host in ~/PS7 and its plug-ins"},
        {"vantrohx switch Lean --dry-run --host ~/PS7", "what a switch to the set Lean would move"},
        {"vantrohx --host 'Z:\\home\\ana\\PS7' switch Lean", "the same host in its Wine form"},
        {"vantrohx --host ~/PS7 export lean.pet Lean", "the set Lean into a set file"},
        {"vantrohx --host ~/PS7 recover --finish", "complete a switch that was interrupted"},
        {"vantrohx demo /tmp/demo --host-kind premiere5", "a demo host to try it on"},
    };
    return examples;
}

// Matches the long or the short name exactly, case included, and returns null when there is none.
// The short name is tested for null first, because comparing a std::string with a null pointer is
// undefined. The pointer leads into the static table, so the same option has the same address
// however it was spelled.
const OPTION_DEF* FindOption(const std::string& name) {
    for (const OPTION_DEF& o : OptionDefs()) {
        if (name == o.name || (o.shortName != nullptr && name == o.shortName)) {
            return &o;
        }
    }
    return nullptr;
}

// An exact, case-sensitive match: "Status" is not found here, though NearestName will then suggest
// "status".
const COMMAND_DEF* FindCommand(const std::string& name) {
    for (const COMMAND_DEF& c : CommandDefs()) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

// Collects what the command accepts: its own options, then --host if it works on a host, then the
// common ones. The completion offers them in this order. A name missing from OptionDefs would put
// a null pointer in the list.
std::vector<const OPTION_DEF*> OptionsOf(const COMMAND_DEF& command) {
    std::vector<const OPTION_DEF*> out;
    for (const char* name : command.options) {
        out.push_back(FindOption(name));
    }
    if (command.onHost) {
        out.push_back(FindOption("--host"));
    }
    for (const char* name : kCommonOptions) {
        out.push_back(FindOption(name));
    }
    return out;
}

// An empty result means the option has no fixed list, and callers then accept or describe any
// value. The kinds of host come from the demo host code, so the parser, the help and the
// completion follow that list without a second copy.
std::vector<std::string> ChoicesOf(const OPTION_DEF& option) {
    std::vector<std::string> out;
    if (option.kind == VALUE_KIND::HostKind) {
        for (const demohost::DemoKind& kind : demohost::Kinds()) {
            out.push_back(kind.name);
        }
    }
    return out;
}

// Finds the name the user probably meant, ignoring case, or returns an empty string when nothing
// is near enough or the beginning is ambiguous. Callers use the result for a suggestion only and
// never run it as the command.
std::string NearestName(const std::string& given, const std::vector<std::string>& names) {
    const std::string g = Lower(given);
    std::string best, prefixed;
    int prefixes = 0;
    std::size_t bestDistance = std::string::npos;
    for (const std::string& name : names) {
        const std::string n = Lower(name);
        const std::size_t d = Distance(g, n);
        // The strict comparison lets the earliest name win when two are equally near, so the order
        // of the tables decides a tie.
        if (d < bestDistance) {
            bestDistance = d;
            best = name;
        }
        // Counts names that begin with what was typed, for abbreviations too short to be near in
        // edits. One letter is not enough to guess from.
        if (g.size() >= 2 && n.compare(0, g.size(), g) == 0) {
            ++prefixes;
            prefixed = name;
        }
    }
    // A slip of one key in a short word, two in a longer one.
    const std::size_t allowed = g.size() <= 4 ? 1 : 2;
    // The second test rejects a match in which the whole word would have been replaced: a single
    // letter at distance 1 fails, as 1 is not less than 1. It also turns away an empty word, and
    // an empty list of names fails the first test because the distance is still npos.
    if (bestDistance <= allowed && bestDistance < g.size()) {
        return best;
    }
    // A prefix counts only when exactly one name has it. "exp" is too far from every command in
    // edits, but only "export" begins with it, so that is suggested; "--h" begins both --host and
    // --help and suggests nothing.
    return prefixes == 1 ? prefixed : std::string();
}

// The key is the long name, even if the user typed the short one. A flag that was given is stored
// with an empty value, so the fallback appears only for options that were absent, and an empty
// result does not tell that a flag is missing.
std::string PARSED_LINE::Value(const char* option, const std::string& fallback) const {
    const auto it = values.find(option);
    return it != values.end() ? it->second : fallback;
}

// ---- Parsing ---------------------------------------------------------------------------

namespace {

std::string UsageHint(const COMMAND_DEF* command) {
    if (command != nullptr) {
        return "Usage: " + UsageOf(*command) + "\n";
    }
    return "Run `vantrohx --help` for the commands and options.\n";
}

// Builds the complete text to print, with program name, message, usage hint and final line break.
// A null command gives the general hint instead of one command's usage.
PARSED_LINE Refused(const std::string& message, const COMMAND_DEF* command) {
    PARSED_LINE line;
    line.what = PARSED_LINE::WHAT::Error;
    line.command = command;
    line.error = std::string(kProgram) + ": " + message + "\n" + UsageHint(command);
    return line;
}

} // namespace

// Works in two passes, because options may stand before the command that decides whether they are
// allowed. The loop only collects, refusing at once an unknown command, a missing value or a value
// on a flag. After it the order of the checks sets the precedence: unknown option, --version,
// --help, missing command, options the command does not take, then the count of arguments.
PARSED_LINE ParseCommandLine(const std::vector<std::string>& args) {
    struct GIVEN {
        const OPTION_DEF* option;
        std::string spelled; // as the user wrote it
        std::string value;
    };
    std::vector<GIVEN> given;
    std::vector<std::string> positional;
    std::string commandWord;
    const COMMAND_DEF* command = nullptr;
    std::string unknownOption;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only the first "--" ends the options; a later one is an ordinary argument. Words after
        // it are still read as the command if none has been seen yet.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is shorter than two characters and so counts as an argument, not as an
        // option.
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            // Only long options can carry a value after "=", and the first "=" splits:
            // "--host=/a=b" gives the name --host and the value "/a=b". Without one, eq is npos
            // and substr returns the whole argument, so "-h=x" is looked up as it stands and is
            // unknown.
            const std::size_t eq = arg.compare(0, 2, "--") == 0 ? arg.find('=') : std::string::npos;
            const std::string name = arg.substr(0, eq);
            const OPTION_DEF* o = FindOption(name);
            if (o == nullptr) {
                // The first unknown option is kept and reported after the loop, since the command
                // may still follow and its own options make the better list for a suggestion.
                if (unknownOption.empty()) {
                    unknownOption = name;
                }
                continue;
            }
            GIVEN g{o, name, std::string()};
            if (o->value == nullptr) {
                if (eq != std::string::npos) {
                    return Refused(name + " takes no value", command);
                }
            } else if (eq != std::string::npos) {
                g.value = arg.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken as the value whatever it looks like, even with a
                // leading hyphen, and advancing i keeps the loop from reading it again. For the
                // last argument there is nothing to take, and the empty value is refused just
                // below.
                g.value = args[++i];
            }
            // An empty value is none (--host "" is no folder).
            if (o->value != nullptr && g.value.empty()) {
                return Refused(name + " needs a value (" + o->value + ")", command);
            }
            given.push_back(std::move(g));
            continue;
        }
        // The first word that is not an option is the command, and each later one is an argument
        // of it.
        if (commandWord.empty()) {
            commandWord = arg;
            command = FindCommand(arg);
            // Refused inside the loop, so an unknown command is reported even when --help or
            // --version stands beside it.
            if (command == nullptr) {
                const std::string near = NearestName(arg, CommandNames());
                if (!near.empty()) {
                    return Refused("unknown command " + Quoted(arg) + "; did you mean " +
                                       Quoted(near) + "?",
                                   nullptr);
                }
                PARSED_LINE line = Refused("unknown command " + Quoted(arg), nullptr);
                // Replaces the text made by Refused, whose general hint would only point to
                // --help, with one that lists the commands, as there is no near name to offer.
                line.error = std::string(kProgram) + ": unknown command " + Quoted(arg) +
                             "\nThe commands: " + Joined(CommandNames()) + "\n";
                return line;
            }
            continue;
        }
        positional.push_back(arg);
    }

    if (!unknownOption.empty()) {
        std::vector<std::string> names;
        if (command != nullptr) {
            for (const OPTION_DEF* o : OptionsOf(*command)) {
                names.push_back(o->name);
            }
        } else {
            for (const OPTION_DEF& o : OptionDefs()) {
                names.push_back(o.name);
            }
        }
        const std::string near = NearestName(unknownOption, names);
        return Refused("unknown option " + Quoted(unknownOption) +
                           (near.empty() ? std::string() : "; did you mean " + Quoted(near) + "?"),
                       command);
    }

    PARSED_LINE line;
    line.command = command;
    // --version is looked for before --help and before any check for a command or its arguments,
    // so it works alone and wins when both are given.
    for (const GIVEN& g : given) {
        // The string_view makes this compare the characters; two plain const char pointers would
        // be compared by address.
        if (g.option->name == std::string_view("--version")) {
            line.what = PARSED_LINE::WHAT::Version;
            return line;
        }
    }
    // Runs before the arguments are counted, so "switch --help" works without a set name. The
    // command stays in the result and selects its own help; it is null when none was given.
    for (const GIVEN& g : given) {
        if (g.option->name == std::string_view("--help")) {
            line.what = PARSED_LINE::WHAT::Help;
            return line;
        }
    }
    if (command == nullptr) {
        // Sets only the error text, so this branch depends on the default that PARSED_LINE gives
        // to what.
        PARSED_LINE none;
        none.error = std::string(kProgram) +
                     ": no command given\n"
                     "Usage: vantrohx [--host DIR] COMMAND [ARGUMENTS] [OPTIONS]\n"
                     "The commands: " +
                     Joined(CommandNames()) + "\nRun `vantrohx --help` for more.\n";
        return none;
    }

    const std::vector<const OPTION_DEF*> allowed = OptionsOf(*command);
    for (const GIVEN& g : given) {
        // Comparing pointers is enough, because both sides come from FindOption and lead into the
        // same static table.
        if (std::find(allowed.begin(), allowed.end(), g.option) == allowed.end()) {
            return Refused(std::string(command->name) + " takes no option " + g.spelled, command);
        }
        // emplace leaves an existing entry alone, so a repeated option is accepted if it says the
        // same thing again: "--json --json" passes, while two different --host folders are
        // refused.
        const auto [it, added] = line.values.emplace(g.option->name, g.value);
        if (!added && it->second != g.value) {
            return Refused(std::string(g.option->name) + " is given twice", command);
        }
        const std::vector<std::string> choices = ChoicesOf(*g.option);
        // The value must equal one of the choices exactly. An empty list means the option has no
        // fixed choices, so the test is skipped.
        if (!choices.empty() &&
            std::find(choices.begin(), choices.end(), g.value) == choices.end()) {
            return Refused(std::string(g.option->name) + " cannot be " + Quoted(g.value) +
                               "; it is one of: " + Joined(choices),
                           command);
        }
    }

    // Counts how many of the given words the definitions account for; nothing is assigned here.
    // For "launch Lean a.psd b.psd" NAME takes next to 1, then the repeated FILE takes it to 3,
    // and no word is left over. For "switch Lean Extra" it stops at 1, and "Extra" is reported as
    // too many.
    std::size_t next = 0;
    for (const ARG_DEF& a : command->args) {
        if (a.repeated) {
            next = positional.size();
            break;
        }
        if (next >= positional.size()) {
            if (a.required) {
                return Refused(
                    std::string(command->name) + " needs " + a.name + " (" + a.help + ")", command);
            }
            // The words have run out at an optional argument, so those after it are absent too and
            // need no look.
            break;
        }
        ++next;
    }
    if (next < positional.size()) {
        return Refused("too many arguments for " + std::string(command->name) + ": " +
                           Quoted(positional[next]),
                       command);
    }
    // The help command becomes the same result as --help, so callers have one case to handle. The
    // count above has already limited it to one word.
    if (command->name == std::string_view("help")) {
        line.what = PARSED_LINE::WHAT::Help;
        if (!positional.empty()) {
            line.command = FindCommand(positional[0]);
            if (line.command == nullptr) {
                const std::string near = NearestName(positional[0], CommandNames());
                return Refused("unknown command " + Quoted(positional[0]) +
                                   (near.empty() ? "; the commands: " + Joined(CommandNames())
                                                 : "; did you mean " + Quoted(near) + "?"),
                               nullptr);
            }
        } else {
            // Without a word, the command is cleared so that the overall help appears, not the
            // help of "help" itself, which "help --help" gives.
            line.command = nullptr;
        }
        return line;
    }
    // The arguments keep the order in which they were typed, so their meaning follows from their
    // position in the command's definition. They are filled in only for a command to run.
    line.args = std::move(positional);
    line.what = PARSED_LINE::WHAT::Run;
    return line;
}

// ---- Help ----------------------------------------------------------------------------------

std::string VersionText() {
    return std::string(kProgram) + " " + VHX_VERSION_TEXT;
}

// Makes one unwrapped line, for switch: "vantrohx switch NAME [--dry-run] [--json] [--host DIR]".
// --help and --version are left out because every command takes them.
std::string UsageOf(const COMMAND_DEF& command) {
    std::string text = std::string(kProgram) + " " + command.name;
    for (const ARG_DEF& a : command.args) {
        text += " " + ArgUsage(a);
    }
    for (const char* name : command.options) {
        const OPTION_DEF* o = FindOption(name);
        text += " [" + std::string(o->name) + ValueSuffix(*o) + "]";
    }
    if (command.onHost) {
        text += " [--host DIR]";
    }
    return text;
}

namespace {

// Whether an option is one almost every command has (the overall help and
// the manual page describe it once, not under each command).
bool IsShared(const OPTION_DEF& o) {
    return o.name == std::string_view("--json");
}

// Walks only the options in the command's own entry, so --host, --help and --version do not appear
// here. The overall help passes false for withShared, since it describes --json once for all
// commands; the help of one command passes true.
void AppendOptionLines(std::string& out, const COMMAND_DEF& command, std::size_t indent,
                       bool withShared) {
    for (const char* name : command.options) {
        const OPTION_DEF* o = FindOption(name);
        if (!withShared && IsShared(*o)) {
            continue;
        }
        std::string text = o->help;
        const std::vector<std::string> choices = ChoicesOf(*o);
        if (!choices.empty()) {
            text += "; one of: " + Joined(choices);
        }
        out += TermLine(o->name + ValueSuffix(*o), text, indent);
    }
}

void AppendTerms(std::string& out, const char* title, const std::vector<TERM_DEF>& terms) {
    out += std::string("\n") + title + ":\n";
    for (const TERM_DEF& t : terms) {
        out += TermLine(t.term, t.text);
    }
}

// The options the overall help and the manual page describe once.
constexpr const char* kGeneralOptions[] = {"--host", "--json", "--help", "--version"};

// A remark to append to the option's help, with its leading space. The exceptions are fixed text,
// not worked out from the command table: giving demo or help a host, or help the --json option,
// means changing them here.
std::string GeneralNote(const OPTION_DEF& o) {
    if (o.kind == VALUE_KIND::Folder) {
        return " (not for demo and help)";
    }
    return IsShared(o) ? " (every command but help)" : "";
}

} // namespace

std::string HelpText() {
    // The sentence on recognised hosts is wrapped at run time, because part of it comes from
    // CHostApp and its length is not known here.
    std::string out =
        VersionText() + ": plug-in sets for Adobe hosts\n\n" +
        "Usage: vantrohx [--host DIR] COMMAND [ARGUMENTS] [OPTIONS]\n" +
        "Options may stand before or after the command; `--` ends them.\n" + "\n" +
        Wrapped("Hosts recognised in the folder: " + CHostApp::DescribeRecognisedHosts() +
                    "; an Illustrator of today from its Support "
                    "Files\\Contents\\Windows folder, with the Plug-ins "
                    "folder of its install folder. Premiere Pro and After Effects of today "
                    "also manage the shared folder Common\\Plug-ins\\<version>\\MediaCore "
                    "beside their install folder (its plug-ins named <MediaCore 7.0>\\...).",
                0, 0) +
        "\n\nCommands:\n";
    for (const COMMAND_DEF& c : CommandDefs()) {
        std::string term = c.name;
        // Arguments are part of the term and decide where the summary starts. "export FILE [NAME]"
        // has 18 characters and keeps its summary on the same line, while "launch NAME [FILE...]"
        // has 21 and pushes it to the next.
        for (const ARG_DEF& a : c.args) {
            term += " " + ArgUsage(a);
        }
        out += TermLine(term, c.summary);
        AppendOptionLines(out, c, 6, false);
    }
    out += "\nOptions of every command:\n";
    for (const char* name : kGeneralOptions) {
        const OPTION_DEF* o = FindOption(name);
        std::string term = o->name + ValueSuffix(*o);
        if (o->shortName != nullptr) {
            term = std::string(o->shortName) + ", " + term;
        }
        out += TermLine(term, std::string(o->help) + GeneralNote(*o));
    }
    AppendTerms(out, "Exit status", ExitStatusDefs());
    AppendTerms(out, "Environment", EnvironmentDefs());
    out += "\nExamples:\n";
    // Example lines are mostly longer than the term column, so each gets its own line with the
    // explanation below it, and neither is wrapped.
    for (const TERM_DEF& e : ExampleDefs()) {
        out += "  " + std::string(e.term) + "\n      " + e.text + "\n";
    }
    return out;
}

std::string CommandHelpText(const COMMAND_DEF& command) {
    std::string out = "Usage: " + UsageOf(command) + "\n\n" + Wrapped(command.details, 0, 0) + "\n";
    if (!command.args.empty()) {
        out += "\nArguments:\n";
        for (const ARG_DEF& a : command.args) {
            out += TermLine(a.name, a.help);
        }
    }
    // Collected apart from the output so that the heading can be left out when nothing follows it,
    // as for the help command.
    std::string options;
    AppendOptionLines(options, command, 2, true);
    if (command.onHost) {
        // Added by hand because --host follows from the command's onHost flag and is not in its
        // option list.
        options += TermLine("--host DIR", FindOption("--host")->help);
    }
    if (!options.empty()) {
        out += "\nOptions:\n" + options;
    }
    return out;
}

// ---- The manual page -------------------------------------------------------------------

std::string ManPage() {
    // Text from the tables passes through Roff, while the literals here are written with their
    // roff escapes already in place. Keep the two apart: escaping a literal again would print its
    // font changes as text.
    std::string out;
    out += ".\\\" The manual page of vantrohx, made from its command definitions.\n";
    // The empty third field is the date, left blank so that the page does not differ from one day
    // to the next.
    out += ".TH VANTROHX 1 \"\" \"" + Roff(VersionText()) + "\" \"User Commands\"\n";
    out += ".SH NAME\nvantrohx \\- plug\\-in sets for Adobe hosts\n";
    out += ".SH SYNOPSIS\n.B vantrohx\n[\\fB\\-\\-host\\fR \\fIDIR\\fR] \\fICOMMAND\\fR "
           "[\\fIARGUMENTS\\fR] [\\fIOPTIONS\\fR]\n";
    out += ".SH DESCRIPTION\n"
           "vantrohx manages the plug-ins of a host graphics or video application (Premiere, "
           "Photoshop, After Effects, Illustrator) in named plug-in sets. Switching to a set "
           "moves the plug-in files that the set does not enable into a \" (disabled)\" folder "
           "beside the host's plug-ins folder and the enabled ones back. Everything it knows "
           "lives in config.VantroHX beside the host; sets travel as .pet text files.\n"
           ".PP\n"
           "Options may stand before or after the command; \\fB\\-\\-\\fR ends them.\n";
    out += ".SH COMMANDS\n";
    for (const COMMAND_DEF& c : CommandDefs()) {
        // After .TP the next input line is the tag and what follows is its indented body. Name,
        // arguments and options must therefore stay on one line, which the line break before the
        // details ends.
        out += ".TP\n" + RoffBold(c.name);
        for (const ARG_DEF& a : c.args) {
            const std::string arg =
                "\\fI" + Roff(std::string(a.name) + (a.repeated ? "..." : "")) + "\\fR";
            out += a.required ? " " + arg : " [" + arg + "]";
        }
        for (const char* name : c.options) {
            const OPTION_DEF* o = FindOption(name);
            out += " [" + RoffBold(o->name) +
                   (o->value != nullptr ? " \\fI" + Roff(o->value) + "\\fR" : std::string()) + "]";
        }
        out += "\n" + Roff(c.details) + "\n";
        for (const char* name : c.options) {
            const OPTION_DEF* o = FindOption(name);
            if (IsShared(*o)) {
                continue;
            }
            std::string text = o->help;
            const std::vector<std::string> choices = ChoicesOf(*o);
            if (!choices.empty()) {
                text += "; one of: " + Joined(choices);
            }
            // .RS and .RE indent the option entries under their command. Each .RE must stay with
            // its .RS, or the commands that follow would drift further to the right.
            out += ".RS\n.TP 18\n" + RoffBold(o->name) +
                   (o->value != nullptr ? " \\fI" + Roff(o->value) + "\\fR" : std::string()) +
                   "\n" + Roff(text) + "\n.RE\n";
        }
    }
    out += ".SH OPTIONS\n";
    for (const char* name : kGeneralOptions) {
        const OPTION_DEF* o = FindOption(name);
        out += ".TP\n";
        if (o->shortName != nullptr) {
            out += RoffBold(o->shortName) + ", ";
        }
        out += RoffBold(o->name) +
               (o->value != nullptr ? " \\fI" + Roff(o->value) + "\\fR" : std::string()) + "\n" +
               Roff(std::string(o->help) + GeneralNote(*o)) + "\n";
    }
    // Writes a section of tagged paragraphs from a table of terms, appending to the page through
    // the captured reference.
    const auto terms = [&out](const char* title, const std::vector<TERM_DEF>& list) {
        out += std::string(".SH ") + title + "\n";
        for (const TERM_DEF& t : list) {
            out += ".TP\n" + RoffBold(t.term) + "\n" + Roff(t.text) + "\n";
        }
    };
    terms("EXIT STATUS", ExitStatusDefs());
    terms("ENVIRONMENT", EnvironmentDefs());
    terms("FILES", FileDefs());
    out += ".SH EXAMPLES\n";
    for (const TERM_DEF& e : ExampleDefs()) {
        out += ".TP\n" + Roff(e.term) + "\n" + Roff(e.text) + "\n";
    }
    out += ".SH SEE ALSO\nThe manual VantroHX.html beside VantroHX.exe; docs/json.md for the "
           "JSON output.\n";
    return out;
}

// ---- The bash completion ----------------------------------------------------------------

std::string BashCompletion() {
    // The script is put together from fixed lines and from pieces built beforehand: word lists and
    // one case branch per command. The names go in without shell quoting, so names in the tables
    // must stay letters, digits and hyphens.
    std::string commands;
    for (const std::string& name : CommandNames()) {
        commands += (commands.empty() ? "" : " ") + name;
    }
    std::string valueOptions, hostKinds;
    for (const OPTION_DEF& o : OptionDefs()) {
        if (o.value != nullptr) {
            // Joined with "|" to serve directly as a case pattern, "--host|--host-kind". The
            // script uses it to skip the word after such an option.
            valueOptions += (valueOptions.empty() ? "" : "|") + std::string(o.name);
        }
        if (o.kind == VALUE_KIND::HostKind) {
            hostKinds = Joined(ChoicesOf(o), " ");
        }
    }
    std::string optionCases, argCases;
    std::vector<const OPTION_DEF*> beforeCommand;
    // The set only tells whether an option was met before; the vector keeps the order of first
    // appearance, which a set of pointers would not. Together they give the options to offer while
    // no command has been typed.
    std::set<const OPTION_DEF*> seen;
    for (const COMMAND_DEF& c : CommandDefs()) {
        // For status this writes the branch: status) words="--json --host --help --version" ;;
        optionCases +=
            "        " + std::string(c.name) + ") words=\"" + WordsOf(OptionsOf(c)) + "\" ;;\n";
        std::string kinds;
        for (const ARG_DEF& a : c.args) {
            // One word per argument in order, with dots on a repeated one: launch gets kinds=(set
            // file...). The script picks the word by the number of arguments already typed.
            kinds += (kinds.empty() ? "" : " ") + std::string(KindName(a.kind)) +
                     (a.repeated ? "..." : "");
        }
        argCases += "        " + std::string(c.name) + ") kinds=(" + kinds + ") ;;\n";
        for (const OPTION_DEF* o : OptionsOf(c)) {
            if (seen.insert(o).second) {
                beforeCommand.push_back(o);
            }
        }
    }
    std::string out;
    out += "# bash completion for vantrohx, made from its command definitions.\n";
    out += "_vantrohx() {\n";
    out += "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n";
    out += "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n";
    out += "    local i w command= host=() base= positional=0\n";
    // The loop reads the words before the cursor in the same way as the parser: the first plain
    // word is the command, later ones are counted, and a host folder or --base is remembered for
    // listing the sets.
    out += "    for ((i = 1; i < COMP_CWORD; i++)); do\n";
    out += "        w=${COMP_WORDS[i]}\n";
    out += "        case $w in\n";
    // This branch must come before the general pattern for options with a value, which also
    // contains --host but would skip the folder without keeping it.
    out += "        --host) host=(--host \"${COMP_WORDS[i + 1]}\"); ((i++)) ;;\n";
    out += "        --host=*) host=(--host \"${w#--host=}\") ;;\n";
    out += "        --base) base=--base ;;\n";
    out += "        " + valueOptions + ") ((i++)) ;;\n";
    out += "        -*) ;;\n";
    out += "        *) if [[ -z $command ]]; then command=$w; else ((positional++)); fi ;;\n";
    out += "        esac\n";
    out += "    done\n";
    // The completion sees the words as typed, before the shell expands a tilde, and the quoted use
    // further down would not expand it either, so a leading "~/" is replaced here.
    out += "    if [[ ${host[1]-} == \"~/\"* ]]; then host[1]=$HOME/${host[1]#\"~/\"}; fi\n";
    // If the word before the cursor is an option that takes a value, its values are offered and
    // the function returns, before the current word can be taken for an option or argument.
    out += "    case $prev in\n";
    out += "    --host) COMPREPLY=($(compgen -d -- \"$cur\")); compopt -o filenames; return ;;\n";
    out +=
        "    --host-kind) COMPREPLY=($(compgen -W \"" + hostKinds + "\" -- \"$cur\")); return ;;\n";
    out += "    esac\n";
    out += "    local words=\n";
    out += "    if [[ $cur == -* ]]; then\n";
    out += "        case $command in\n";
    out += optionCases;
    // Covers both no command yet and a word that is no command, and offers the options that at
    // least one command takes.
    out += "        *) words=\"" + WordsOf(beforeCommand) + "\" ;;\n";
    out += "        esac\n";
    out += "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n";
    out += "        return\n";
    out += "    fi\n";
    out += "    if [[ -z $command ]]; then\n";
    out += "        COMPREPLY=($(compgen -W \"" + commands + "\" -- \"$cur\"))\n";
    out += "        return\n";
    out += "    fi\n";
    out += "    local kinds=()\n";
    out += "    case $command in\n";
    out += argCases;
    out += "    esac\n";
    out += "    local kind=${kinds[positional]-}\n";
    // Past the end of the list a repeated last argument goes on applying. For "launch Lean a.psd"
    // and a further word, positional is 2 and kinds[2] is empty, but the last entry is "file...",
    // so files are offered again. The next case strips the dots.
    out += "    if [[ -z $kind && ${kinds[-1]-} == *... ]]; then kind=${kinds[-1]}; fi\n";
    out += "    case ${kind%...} in\n";
    out += "    set)\n";
    out += "        local name IFS=$'\\n'\n";
    out += "        COMPREPLY=()\n";
    // Set names may contain spaces, so they are read line by line and compared as whole lines;
    // compgen -W would split them into words.
    out += "        while IFS= read -r name; do\n";
    out += "            [[ $name == \"$cur\"* ]] && COMPREPLY+=(\"$name\")\n";
    // Asks the program itself, under the name the user typed and with the same host, so the sets
    // offered are those of that host. Errors are discarded, and a failing call just yields no
    // names. $base is unquoted so that it disappears when empty.
    out += "        done < <(\"${COMP_WORDS[0]}\" \"${host[@]}\" sets $base 2>/dev/null |\n";
    // Drops the first line of the output and keeps the first tab-separated field of the others.
    // The plain-text output of the sets command must keep one heading line and the name in front
    // for this to work.
    out += "                 tail -n +2 | cut -f 1)\n";
    // Makes bash treat the names like file names, so that spaces and other special characters in
    // them are escaped when one is inserted.
    out += "        compopt -o filenames 2>/dev/null\n";
    out += "        ;;\n";
    out += "    command) COMPREPLY=($(compgen -W \"" + commands + "\" -- \"$cur\")) ;;\n";
    out +=
        "    folder) COMPREPLY=($(compgen -d -- \"$cur\")); compopt -o filenames 2>/dev/null ;;\n";
    out += "    file) COMPREPLY=($(compgen -f -- \"$cur\")); compopt -o filenames 2>/dev/null ;;\n";
    out += "    esac\n";
    out += "}\n";
    out += "complete -F _vantrohx vantrohx vantrohx.exe\n";
    return out;
}

} // namespace vhxcli
