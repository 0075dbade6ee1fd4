#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#ifdef __unix__
#include <sys/resource.h>
#endif

// Batches of work handed from one thread to a thread of its own, which works them off in the order they were
// handed over while the first goes on: the work is done as it would be done in the calling thread, only
// later. A small ring of batches bounds what is waiting; the calling thread waits only when all of them are
// full. An error of the work ends the thread's work and is thrown in the calling thread at its next hand-over
// or at finish(), so that neither side waits for the other for ever.
//
// A batch is any type with swap and clear(): a handed batch comes back emptied, its memory kept, for the next
// one to be filled.
template <class Batch> class BatchThread
{
public:
    using Work = std::function<void(Batch &)>;

    // Null when no thread can be had, or the address space is limited: the caller then does the work itself.
    static std::unique_ptr<BatchThread> start(Work work)
    {
#ifdef __unix__
        // A thread that allocates costs some 72 MB of address space: its stack (8 MB) and the 64 MB that the
        // C library reserves for its memory arena. Under `ulimit -v 120000` a --json run of 100,000 finds
        // that fits without the thread ran out of memory with it.
        if (rlimit limit; getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            return nullptr;
#endif
        try {
            auto thread = std::make_unique<BatchThread>(std::move(work));
            thread->m_thread = std::thread([worker = thread.get()] { worker->run(); });
            return thread;
        } catch (const std::system_error &) {
            return nullptr;
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
    }

    explicit BatchThread(Work work) : m_work(std::move(work)) {}
    // Stops the thread after the batch it works on, without the rest, and waits for it: also while the caller
    // unwinds from an error.
    ~BatchThread()
    {
        if (!m_thread.joinable())
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_handed.notify_one();
        m_thread.join();
    }
    BatchThread(const BatchThread &) = delete;
    BatchThread &operator=(const BatchThread &) = delete;

    // Hands `batch` over and leaves an emptied one in its place; throws the work's error instead, once there
    // was one.
    void handOver(Batch &batch)
    {
        std::unique_lock lock(m_mutex);
        if (m_waiting == kSlots && !m_error) {
            m_callerWaits = true;
            m_workedOff.wait(lock, [this] { return m_waiting < kSlots || m_error; });
            m_callerWaits = false;
        }
        if (m_error)
            std::rethrow_exception(m_error);
        using std::swap;
        swap(batch, m_slots[(m_first + m_waiting) % kSlots]);
        ++m_waiting;
        if (m_threadWaits)
            m_handed.notify_one();
    }

    // Waits until every batch handed over is worked off and the thread has ended; throws the work's error.
    void finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finishing = true;
        }
        m_handed.notify_one();
        m_thread.join();
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    static constexpr int kSlots = 4;

    void run()
    {
        for (;;) {
            Batch *batch = nullptr;
            {
                std::unique_lock lock(m_mutex);
                if (m_waiting == 0 && !m_finishing && !m_stop) {
                    m_threadWaits = true;
                    m_handed.wait(lock, [this] { return m_waiting > 0 || m_finishing || m_stop; });
                    m_threadWaits = false;
                }
                if (m_stop || m_waiting == 0)
                    return;
                // The slot is the thread's alone until it is counted as worked off.
                batch = &m_slots[m_first];
            }
            try {
                m_work(*batch);
                batch->clear();
            } catch (...) {
                const std::lock_guard lock(m_mutex);
                m_error = std::current_exception();
                if (m_callerWaits)
                    m_workedOff.notify_one();
                return;
            }
            const std::lock_guard lock(m_mutex);
            m_first = (m_first + 1) % kSlots;
            --m_waiting;
            if (m_callerWaits)
                m_workedOff.notify_one();
        }
    }

    Work m_work;
    Batch m_slots[kSlots];
    std::mutex m_mutex;
    std::condition_variable m_handed;
    std::condition_variable m_workedOff;
    int m_first = 0;   // the slot worked on or next
    int m_waiting = 0; // slots handed over and not yet worked off, from m_first on
    bool m_callerWaits = false;
    bool m_threadWaits = false;
    bool m_finishing = false;
    bool m_stop = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};
