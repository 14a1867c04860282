// A real process standing in for a running host: a program (by default
// /bin/sleep, for ten minutes) started with the given first command-line
// argument, as Wine shows a running Windows program. For the few tests that
// check the running check on the system's own process table; every other
// test uses a FakeProcessTable.
#pragma once

#include <string>
#include <sys/types.h>

class StandInHost {
public:
    // Starts the program with argv = {argv0, "600"}. The start is checked:
    // Started() is true only once the process shows argv0 in /proc.
    explicit StandInHost(const std::string& argv0, const std::string& program = "/bin/sleep");
    ~StandInHost();
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;

    bool Started() const { return m_Pid > 0; }
    // Kills it but leaves it a zombie until Stop.
    void KillOnly();
    // Kills it and reaps it.
    void Stop();

private:
    pid_t m_Pid = -1;
    bool m_bKilled = false;
};
