// Sets an environment variable for the length of a scope (tests only): in
// this process and in every program it starts from then on.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include "lib/os/Win32.h"
#endif

namespace scopedenv {
inline void Set(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value); // the process's environment too
    if (*value == '\0') {
        // _putenv_s removes a variable given an empty value; a started
        // program still sees it set, to nothing.
        ::SetEnvironmentVariableA(name, "");
    }
#else
    setenv(name, value, 1);
#endif
}
inline void Unset(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");
    ::SetEnvironmentVariableA(name, nullptr);
#else
    unsetenv(name);
#endif
}
} // namespace scopedenv

class ScopedEnv {
public:
    // value nullptr: unset the variable.
    ScopedEnv(const char* name, const char* value) : m_Name(name) {
        if (const char* old = std::getenv(name)) {
            m_Old = old;
        }
        if (value != nullptr) {
            scopedenv::Set(name, value);
        } else {
            scopedenv::Unset(name);
        }
    }
    ~ScopedEnv() {
        if (m_Old) {
            scopedenv::Set(m_Name.c_str(), m_Old->c_str());
        } else {
            scopedenv::Unset(m_Name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_Name;
    std::optional<std::string> m_Old;
};
