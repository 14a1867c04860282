// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

class TempDir {
public:
    // Makes a fresh folder below $TMPDIR (or /tmp), or below base when given.
    explicit TempDir(const std::string& base = "");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder in the platform's form ("/tmp/vhx-test-XXXXXX").
    const std::filesystem::path& Native() const { return m_Path; }
    // The folder in the program's Windows form ("Z:\tmp\vhx-test-XXXXXX").
    std::string Win() const;
    // A path below the folder, in the program's Windows form.
    std::string Win(const std::string& relative) const;

    // Writes a file (creating its folders) below the folder.
    void WriteFile(const std::string& relative, const std::string& bytes) const;
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::filesystem::path m_Path;
};

// The source tree's root (for shared test data), from VHX_SOURCE_DIR.
std::filesystem::path SourceDir();
