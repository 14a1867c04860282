// Child processes for tests, on both platforms: a program started with its
// arguments (never through a shell), its output into files or thrown away,
// waited for with a time limit, or killed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class Child {
public:
    struct Options {
        std::string outPath; // standard output into this file (empty: thrown away)
        std::string errPath; // standard error into this file (empty: thrown away)
        // Environment variables the child does not inherit, and "NAME=value"
        // entries it gets in addition.
        std::vector<std::string> dropEnv;
        std::vector<std::string> addEnv;
    };

    Child() = default;
    ~Child(); // kills a child that still runs
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Starts argv[0] with the arguments argv[1...]. False when it could not start.
    bool Start(const std::vector<std::string>& argv, const Options& options);
    bool Started() const;
    // Why the last Start failed (the system's error code), 0 after a start.
    unsigned long StartError() const { return m_nStartError; }
    // Whether the started child has not ended yet (it is not waited for).
    bool Running() const;
    // The exit status once the child has ended: its exit code, or 128 + the
    // signal that ended it (POSIX); a child killed here ends with 137. -1
    // when it still runs after timeoutSeconds (it is then killed: 137).
    int Wait(double timeoutSeconds = 120);
    // Ends the child at once (SIGKILL; TerminateProcess with 137).
    void Kill();

private:
    unsigned long m_nStartError = 0;
#ifdef _WIN32
    void* m_hProcess = nullptr;
#else
    int m_Pid = -1;
#endif
};

struct CHILD_RESULT {
    int status = -1;
    std::string out, err;
};

// Runs a program to its end (killed after two minutes) with its standard
// output and error read back.
CHILD_RESULT RunChild(const std::vector<std::string>& argv,
                      const std::vector<std::string>& dropEnv = {},
                      const std::vector<std::string>& addEnv = {});

// The folder of the running test program (the build folder's test programs).
std::filesystem::path TestProgramFolder();
// A program of the build ("cli/vantrohx"), with the platform's ending.
std::string BuiltProgram(const std::string& relative);
