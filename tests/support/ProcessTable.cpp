#include "tests/support/ProcessTable.h"

#include "lib/os/Process.h"

#include <cstdio>
#include <cstdlib>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace fs = std::filesystem;

namespace {

void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

void UnsetVariable(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");
#else
    ::unsetenv(name);
#endif
}

} // namespace

ProcessTableScope::ProcessTableScope(const char* folder) : m_SavedTable(OS_GetProcessTable()) {
    if (const char* old = std::getenv(kProcessTableVariable)) {
        m_SavedVariable = old;
    }
    OS_SetProcessTable(folder);
    if (folder != nullptr) {
        SetVariable(kProcessTableVariable, folder);
    } else {
        UnsetVariable(kProcessTableVariable);
    }
}

ProcessTableScope::~ProcessTableScope() {
    OS_SetProcessTable(m_SavedTable.c_str());
    if (m_SavedVariable) {
        SetVariable(kProcessTableVariable, m_SavedVariable->c_str());
    } else {
        UnsetVariable(kProcessTableVariable);
    }
}

FakeProcessTable::FakeProcessTable() : m_Scope(m_Dir.Native().string().c_str()) {}

FakeProcessTable::~FakeProcessTable() = default;

int FakeProcessTable::Add(const Process& process) {
    const int id = m_NextId++;
    const std::string dir = std::to_string(id);
    std::string cmdline;
    for (const std::string& a : process.argv) {
        cmdline += a;
        cmdline += '\0';
    }
    m_Dir.WriteFile(dir + "/cmdline", cmdline);
    m_Dir.WriteFile(dir + "/stat", dir + " (fake) " + process.state + " 1 1 1\n");
    m_Dir.WriteFile(dir + "/maps", process.maps);
    if (!process.exe.empty()) {
        fs::create_symlink(process.exe, m_Dir.Native() / dir / "exe");
    }
    return id;
}

void FakeProcessTable::Remove(int id) {
    fs::remove_all(m_Dir.Native() / std::to_string(id));
}

void FakeProcessTable::SetCommandLine(int id, const std::string& bytes) {
    m_Dir.WriteFile(std::to_string(id) + "/cmdline", bytes);
}

std::string FakeProcessTable::MapsLine(const fs::path& file) {
#ifdef _WIN32
    (void)file;
    return ""; // device and inode numbers are POSIX's
#else
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        return "";
    }
    char line[512];
    std::snprintf(line, sizeof line,
                  "7f0000000000-7f0000001000 r--p 00000000 %02x:%02x %llu    %s\n",
                  ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino), file.c_str());
    return line;
#endif
}
