#pragma once

#include "Files.h"
#include "iAsRead.h"
#include "iMemo.h"
#include "iPageFile.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The page file's reading on a worker thread. The worker reads the file piece by piece,
// splits each piece into pages as it comes and hands the finished pages over under the
// lock; the store's thread takes them when it needs them. A thread rather than pieces
// between the window's events: the read and the split then run beside the window on a core
// of their own, start-up and the first page cost nothing of the event loop, and the whole
// read takes what the plain read takes (the split state never changes hands).
class TMemoList::TBackgroundRead {
public:
    explicit TBackgroundRead(const std::string& fileName) : m_worker([this, fileName] { Run(fileName); }) {}
    ~TBackgroundRead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_cancel = true;
        }
        m_resumed.notify_all();
        m_worker.join();
    }
    TBackgroundRead(const TBackgroundRead&) = delete;
    TBackgroundRead& operator=(const TBackgroundRead&) = delete;

    /// Moves the pages handed over so far to the end of `pages`; true when the read is over
    /// and every page has been moved.
    bool Take(std::vector<std::string>& pages)
    {
        const std::lock_guard lock(m_mutex);
        for (std::string& page : m_ready)
            pages.push_back(std::move(page));
        m_ready.clear();
        return m_over;
    }
    /// Blocks until more than `taken` pages have been handed over or the read is over.
    void WaitBeyond(size_t taken)
    {
        // Letting the read go on is the caller's choice: waiting for the first page must not
        // end the pause that keeps the rest of the read out of the start-up.
        std::unique_lock lock(m_mutex);
        m_arrived.wait(lock, [&] { return m_over || m_handed > taken; });
    }
    /// Lets the read go on past the first page.
    void GoOn()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_goOn)
                return;
            m_goOn = true;
        }
        m_resumed.notify_all();
    }
    bool Over() const
    {
        const std::lock_guard lock(m_mutex);
        return m_over;
    }
    /// The file's bytes as read, once the read is over; the read keeps none of them.
    TAsReadBytes TakeAsRead()
    {
        const std::lock_guard lock(m_mutex);
        return std::move(m_asRead);
    }
    /// The encoding of the pages handed over so far, as far as the bytes read tell it; once
    /// the read is over, the file's.
    const TEncoding& Encoding() const
    {
        const std::lock_guard lock(m_mutex);
        return *m_encoding;
    }
    /// The identity of the file as it was opened, once the read is over; none when there
    /// was no file.
    std::optional<TFileIdentity> Identity() const
    {
        const std::lock_guard lock(m_mutex);
        return m_identity;
    }
    /// The read's error, once it is over; null when it succeeded.
    std::exception_ptr Error() const
    {
        const std::lock_guard lock(m_mutex);
        return m_error;
    }

private:
    struct TCancelled {};

    void Run(const std::string& fileName) noexcept
    {
        try {
            TPageReader reader;
            const size_t size = FileSize(fileName);
            size_t done = 0;
            // No file at all reads like an empty one: one empty page.
            (void)ReadFileChunks(fileName, m_identity, [&](std::string_view piece) {
                if (m_cancel)
                    throw TCancelled{};
                m_asRead.Feed(piece, size > done ? size - done : 0);
                done += piece.size();
                reader.Feed(piece);
                m_guess.Feed(piece);
                std::vector<std::string> pages = reader.TakePages();
                if (!pages.empty()) {
                    Hand(std::move(pages));
                    PauseUntilGoOn();
                }
            });
            m_guess.Finish();
            Hand(reader.Finish(), TEnd::Over);
        } catch (const TCancelled&) {
            Hand({}, TEnd::Over);
        } catch (...) {
            Hand({}, TEnd::Over, std::current_exception());
        }
    }

    // Once the first page is in, the rest waits for GoOn: the window lets it go on once its
    // first frame is up, so the read's page faults do not compete with the start-up.
    void PauseUntilGoOn()
    {
        std::unique_lock lock(m_mutex);
        m_resumed.wait(lock, [&] { return m_goOn || m_cancel; });
    }

    enum class TEnd { More, Over };
    void Hand(std::vector<std::string> pages, TEnd end = TEnd::More, std::exception_ptr error = nullptr)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_handed += pages.size();
            if (m_ready.empty())
                m_ready = std::move(pages);
            else
                for (std::string& page : pages)
                    m_ready.push_back(std::move(page));
            m_over = end == TEnd::Over;
            m_error = std::move(error);
            m_encoding = &m_guess.Encoding();
        }
        m_arrived.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::condition_variable m_resumed;
    bool m_goOn = false;              // the read may go on past the first page
    std::vector<std::string> m_ready; // handed over, not yet taken
    size_t m_handed = 0;              // pages handed over in all
    bool m_over = false;
    std::exception_ptr m_error;
    TAsReadBytes m_asRead;                   // the worker's own until the read is over
    std::optional<TFileIdentity> m_identity; // the worker's own until the read is over
    TEncodingGuess m_guess;                  // the worker's own
    const TEncoding* m_encoding = &Utf8Encoding();
    std::atomic<bool> m_cancel{false};
    std::thread m_worker; // last: it starts once everything it uses is made
};
