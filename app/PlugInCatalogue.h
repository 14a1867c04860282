// The catalogue: what reading each plug-in file gave (its category,
// description, version, PIPL texts and file time), kept beside the master
// file with the file's size and time, so that a start does not read again
// a file that an earlier start read and that has not changed since, whether
// or not the user saved. It holds only facts of files, nothing the user
// made or changed (docs/catalogue.md).
//
// The file is only ever a help: one that is missing, cut short, damaged,
// foreign or hostile is passed over whole (and written anew by the next
// start that reads plug-ins), and an entry is taken only for a file whose
// size and time are the ones it was read with.
#pragma once

#include "app/HostFiles.h"
#include "lib/os/Types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

class CPlugInAP;
struct OS_FILE_INFO;

class CPlugInCatalogue {
public:
    // Which folder the file was read in.
    static constexpr std::uint8_t kEnabled = 1;
    static constexpr std::uint8_t kDisabled = 2;
    // Added to either for a host of today (its categories are others).
    static constexpr std::uint8_t kToday = 4;

    // The largest catalogue that is read: a bigger one is passed over.
    static constexpr unsigned long long kMaxFileSize = 512ull << 20;
    // The longest text of an entry that is taken.
    static constexpr std::uint32_t kMaxText = 1u << 20;

    // An empty catalogue (nothing is found in it).
    CPlugInCatalogue();
    ~CPlugInCatalogue();
    CPlugInCatalogue(const CPlugInCatalogue&) = delete;
    CPlugInCatalogue& operator=(const CPlugInCatalogue&) = delete;

    // Reads the catalogue at path (Windows form). FALSE, and the catalogue
    // empty, when there is none or it is not whole and sound.
    BOOL Load(const char* path);
    // Starts reading the catalogue at path on a thread of its own, while
    // the caller goes on (a start without a master file walks the folders
    // meanwhile); the Load of the same path that follows waits for it and
    // gives its answer. Without a thread it reads nothing until then.
    void StartLoad(const char* path);
    // The same over bytes (tests, fuzzers).
    BOOL LoadBytes(std::string bytes);
    std::size_t Count() const { return m_Index.size(); }

    // When the catalogue holds the file of relative in folder side as it is
    // now (size and stamp of info), fills the record from it (the full path
    // path, the category counted) and returns TRUE; else FALSE, the record
    // untouched.
    BOOL Fill(std::string_view relative, std::uint8_t side, const OS_FILE_INFO& info,
              const char* path, CPlugInAP& record) const;
    // Whether it holds an entry for that file at all (whatever its size and
    // time): only then is the file's status asked before it is read.
    bool Holds(std::string_view relative, std::uint8_t side) const;

    // ---- Writing --------------------------------------------------------

    // Adds what the record holds now as the facts of its file (relative in
    // folder side, as info says it was read).
    void Add(std::string_view relative, std::uint8_t side, const OS_FILE_INFO& info,
             const CPlugInAP& record);
    std::size_t AddedCount() const { return m_nAdded; }
    // Room for about this many bytes of entries, so that a large catalogue
    // is not copied while it grows.
    void Reserve(std::size_t bytes) { m_Out.reserve(bytes); }
    // The catalogue of the entries added, as its file holds it.
    std::string TakeBytes();
    // Writes the entries added to path, through a temporary file of this
    // process renamed over it: two starts writing at once leave one whole
    // catalogue or the other. It is not flushed to the disk: a catalogue cut
    // short by a crash fails its checksum and is passed over. FALSE when it
    // could not be written (nothing is lost: the next start reads the
    // plug-ins again).
    BOOL Write(const char* path);
    // The size of the file written last by Write or read by Load (bytes).
    std::size_t FileSize() const { return m_nFileSize; }

    // The checksum that ends the file, over bytes.
    static std::uint64_t Checksum(std::string_view bytes);

private:
    BOOL LoadNow(const char* path);
    // The entry of relative in side, nullptr when there is none.
    const char* Entry(std::string_view relative, std::uint8_t side) const;

    std::string m_Bytes; // the file read, whole
    // side byte and relative path (a view into m_Bytes) -> the entry's facts.
    std::unordered_map<std::string_view, std::uint32_t> m_Index;

    std::string m_Out; // the entries added, as the file holds them
    std::size_t m_nAdded = 0;
    std::size_t m_nFileSize = 0;

    // The reading StartLoad began, and what it was of.
    std::thread m_Loader;
    std::string m_LoadingPath;
    BOOL m_bLoaded = FALSE;
};

// The sizes and times of many files, asked on a few threads at once while
// the caller goes through the files in order: on Linux each status query is
// a system call of its own, and at 20,000 files one after the other they
// take longer than a whole start with a saved master file.
class CFileLooks {
public:
    // lookAt(i, path) names the i-th file in path (a PATHNAME, Windows form)
    // and says whether it is to be looked at; it is called on the threads,
    // for different i at once, until the looks are destroyed.
    CFileLooks(std::size_t count, std::function<bool(std::size_t, char*)> lookAt);
    ~CFileLooks();
    CFileLooks(const CFileLooks&) = delete;
    CFileLooks& operator=(const CFileLooks&) = delete;

    // The i-th file's size and time (stamp 0: not looked at, or not
    // there), once it has been asked (the caller asks it itself when no
    // thread has yet).
    const OS_FILE_INFO& Get(std::size_t i);

private:
    // Asks the next files no one has taken yet; false when none are left.
    bool LookAtNext();

    std::size_t m_nCount;
    std::function<bool(std::size_t, char*)> m_fnLookAt;
    std::vector<OS_FILE_INFO> m_Infos;
    std::unique_ptr<std::atomic<bool>[]> m_pDone; // a flag a run of files
    std::atomic<std::size_t> m_nNext{0};
    std::vector<std::thread> m_Threads;
};
