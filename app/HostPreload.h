// The host of the program's folder read in the background while the program
// makes its windows: the window program starts it as soon as it runs, and
// its main window takes up what it read where it would otherwise read the
// host itself (CHostSession::Open). Nothing but the reading happens on the
// other thread: the messages it has for the user are kept and shown by the
// thread that takes it, and its news (how far it is, its end) only wake
// that thread.
//
//   CHostPreload preload;
//   preload.Start(folder, [] { ...wake the thread of the windows... });
//   ...make the windows...
//   preload.SetWait([] { ...wait for news or a while, answer the windows... });
//   session.Open(folder, FALSE, CHostSession::kWriterWaitMs, &preload);
#pragma once

#include "app/HostSession.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class CHostPreload {
public:
    CHostPreload() = default;
    // Waits for a reading that was never taken to end.
    ~CHostPreload();
    CHostPreload(const CHostPreload&) = delete;
    CHostPreload& operator=(const CHostPreload&) = delete;

    // Starts reading the host in folder on a thread of its own; fnNews is
    // called on that thread after each piece of progress and at the end, and
    // must do no more than wake the thread that waits. FALSE (and nothing
    // started) when the folder is no usable host folder: opening it then
    // says why. Once only.
    BOOL Start(const char* folder, std::function<void()> fnNews = {});

    // The folder read (with its trailing separator); empty before Start.
    const std::string& Folder() const { return m_Folder; }
    BOOL IsDone() const { return m_bDone.load() ? TRUE : FALSE; }
    // How far the reading of the plug-in files is: (done, in all); (0, 0)
    // until a first start reads them.
    void GetProgress(std::size_t& done, std::size_t& total) const;

    // What Take calls on its own thread: fnWait until the reading has ended
    // (it should return after news, or after a while, and may answer the
    // windows meanwhile), and fnProgress with each new (done, in all) it
    // sees, the last one after the end (none when the reading was over
    // before Take looked). Without fnWait, Take only waits.
    void SetWait(std::function<void()> fnWait,
                 std::function<void(std::size_t, std::size_t)> fnProgress = {}) {
        m_fnWait = std::move(fnWait);
        m_fnProgress = std::move(fnProgress);
    }

    // Waits for the end and hands over what was read; null when nothing was
    // started or it was taken already. An exception the reading ended with
    // is thrown here.
    std::unique_ptr<HOST_READ> Take();
    // Waits for the reading to end, showing nothing; what it read stays to
    // be taken.
    void Wait();

private:
    void Run();
    void News();

    std::string m_Folder;
    std::function<void()> m_fnNews;
    std::function<void()> m_fnWait;
    std::function<void(std::size_t, std::size_t)> m_fnProgress;
    std::thread m_Thread;
    bool m_bStarted = false;
    std::atomic<bool> m_bDone{false};
    std::atomic<std::size_t> m_nDone{0};
    std::atomic<std::size_t> m_nTotal{0};
    mutable std::mutex m_Mutex;
    std::condition_variable m_Ended;
    std::unique_ptr<HOST_READ> m_pRead;
    std::exception_ptr m_pError;
};
