// The command line of vantrohx as data: its commands, their arguments and
// options, the exit statuses, the environment and the examples. The parser,
// the help text, the manual page and the bash completion are all made from
// these definitions, so that they cannot say different things.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vhxcli {

// What an argument or an option's value names: the completion offers that.
enum class VALUE_KIND { None, Text, Folder, File, SetName, HostKind, Command };

struct OPTION_DEF {
    const char* name;      // "--host"
    const char* shortName; // "-h", or nullptr
    const char* value;     // the value's name ("DIR"), nullptr for a flag
    VALUE_KIND kind;
    const char* help;
};

struct ARG_DEF {
    const char* name; // "NAME"
    VALUE_KIND kind;
    bool required;
    bool repeated; // takes any number (FILE...)
    const char* help;
};

struct COMMAND_DEF {
    const char* name;
    const char* summary;
    std::vector<ARG_DEF> args;
    // The options of this command beyond the common ones (kCommonOptions).
    std::vector<const char*> options;
    // Whether the command works on a host (takes --host).
    bool onHost;
    const char* details; // more about it, for `help COMMAND` and the manual page
};

struct TERM_DEF {
    const char* term;
    const char* text;
};

const std::vector<OPTION_DEF>& OptionDefs();
const std::vector<COMMAND_DEF>& CommandDefs();
const std::vector<TERM_DEF>& ExitStatusDefs();
const std::vector<TERM_DEF>& EnvironmentDefs();
const std::vector<TERM_DEF>& FileDefs();
const std::vector<TERM_DEF>& ExampleDefs();

const OPTION_DEF* FindOption(const std::string& name); // by long or short name
const COMMAND_DEF* FindCommand(const std::string& name);
// Every option a command takes: its own, --host when it works on a host,
// and the common ones.
std::vector<const OPTION_DEF*> OptionsOf(const COMMAND_DEF& command);
// The values an option accepts when they are a fixed list (--host-kind).
std::vector<std::string> ChoicesOf(const OPTION_DEF& option);

// The name among names nearest to given (a typing slip, a prefix), or empty
// when none is near enough to be what was meant.
std::string NearestName(const std::string& given, const std::vector<std::string>& names);

struct PARSED_LINE {
    enum class WHAT { Run, Help, Version, Error };
    WHAT what = WHAT::Error;
    const COMMAND_DEF* command = nullptr;      // Run; or Help for one command
    std::vector<std::string> args;             // the arguments, in order
    std::map<std::string, std::string> values; // options given, by long name ("" for a flag)
    std::string error;                         // Error: what to tell the user, whole lines

    bool Has(const char* option) const { return values.count(option) != 0; }
    std::string Value(const char* option, const std::string& fallback = {}) const;
    std::string Arg(std::size_t i) const { return i < args.size() ? args[i] : std::string(); }
};

// Parses the arguments (without the program's name). Options may stand
// before or after the command; "--" ends the options.
PARSED_LINE ParseCommandLine(const std::vector<std::string>& args);

// "vantrohx 0.0.92"
std::string VersionText();
// The usage line of a command: "vantrohx show NAME [--base] [--json] [--host DIR]".
std::string UsageOf(const COMMAND_DEF& command);
std::string HelpText();
std::string CommandHelpText(const COMMAND_DEF& command);
// The manual page (roff, section 1) and the bash completion script.
std::string ManPage();
std::string BashCompletion();

} // namespace vhxcli
