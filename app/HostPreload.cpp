/*
 * Reads a host on a worker thread and hands the result, or the exception that ended it, to the
 * caller of Take. Start launches Run, which publishes progress through atomics and stores its
 * outcome before raising the done flag. Take loops until it sees that flag, joins the thread and
 * moves the result out.
 */
#include "app/HostPreload.h"

#include <system_error>

CHostPreload::~CHostPreload() {
    Wait();
}

void CHostPreload::Wait() {
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
}

BOOL CHostPreload::Start(const char* folder, std::function<void()> fnNews) {
    if (m_bStarted) {
        return FALSE;
    }
    std::string root;
    if (!CHostSession::FolderRoot(folder, root)) {
        return FALSE;
    }
    m_Folder = root;
    m_fnNews = std::move(fnNews);
    try {
        m_Thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        m_Folder.clear(); // no thread: the host is read where it is opened
        return FALSE;
    }
    m_bStarted = true;
    return TRUE;
}

void CHostPreload::Run() {
    std::unique_ptr<HOST_READ> pRead;
    std::exception_ptr pError;
    try {
        pRead = CHostSession::Read(
            m_Folder,
            [this](std::size_t done, std::size_t total) {
                m_nTotal.store(total);
                m_nDone.store(done);
                News();
            },
            TRUE);
    } catch (...) {
        pError = std::current_exception();
    }
    {
        // Raising the flag under the mutex keeps Take from missing the notification between its
        // test and its sleep.
        const std::lock_guard<std::mutex> guard(m_Mutex);
        m_pRead = std::move(pRead);
        m_pError = pError;
        m_bDone.store(true);
    }
    m_Ended.notify_all();
    News();
}

void CHostPreload::News() {
    if (m_fnNews) {
        m_fnNews();
    }
}

void CHostPreload::GetProgress(std::size_t& done, std::size_t& total) const {
    total = m_nTotal.load();
    done = m_nDone.load();
}

std::unique_ptr<HOST_READ> CHostPreload::Take() {
    if (!m_bStarted) {
        return nullptr;
    }
    std::size_t shownDone = 0;
    std::size_t shownTotal = 0;
    const auto showProgress = [&] {
        std::size_t done = 0;
        std::size_t total = 0;
        GetProgress(done, total);
        // A reading that was over before it was waited for says nothing.
        const bool bNew = done != shownDone || total != shownTotal;
        // If the first look finds 40 of 40, nothing is shown; after 10 of 40 was shown, 40 of 40
        // is too.
        const bool bOverUnseen = shownTotal == 0 && done == total;
        if (m_fnProgress && total != 0 && bNew && !bOverUnseen) {
            shownDone = done;
            shownTotal = total;
            m_fnProgress(done, total);
        }
    };
    for (;;) {
        // Read before the progress, so that the round that leaves the loop has shown the final
        // counts.
        const bool bDone = m_bDone.load();
        showProgress();
        if (bDone) {
            break;
        }
        if (m_fnWait) {
            m_fnWait();
        } else {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Ended.wait(lock, [this] { return m_bDone.load(); });
        }
    }
    Wait();
    if (m_pError != nullptr) {
        // The exchange empties m_pError, so the exception is thrown once and a later Take returns
        // null.
        std::rethrow_exception(std::exchange(m_pError, nullptr));
    }
    return std::move(m_pRead);
}
