/*
 * A second thread fills a ring of four slots from a source, and next() hands them to the caller in
 * the order they were read, with the first NUL and the UTF-8 state worked out beside the bytes.
 * Counters and flags are shared under m_mutex; the bytes are touched outside it, since a slot
 * belongs to one side at a time. An empty buffer or a stored exception ends the stream: the thread
 * is then gone, and a further next() would wait forever.
 */
#include "ReadAhead.h"

#include "ByteSearch.h"
#include "ByteSource.h"

#include <atomic>
#include <new>
#include <system_error>

namespace {

std::atomic<ReadAhead::Sources> forcedSources{ReadAhead::Sources::RegularFiles};

} // namespace

void ReadAhead::force(Sources sources)
{
    forcedSources.store(sources, std::memory_order_relaxed);
}

bool ReadAhead::suits(const ByteSource &source)
{
    switch (forcedSources.load(std::memory_order_relaxed)) {
    case Sources::Every:
        return true;
    case Sources::None:
        return false;
    case Sources::RegularFiles:
        break;
    }
    return source.isRegularFile();
}

ReadAhead::ReadAhead(ByteSource &source, qsizetype readSize, const Utf8Check *check, bool findNul)
    : m_source(source), m_readSize(readSize), m_findNul(findNul && !check),
      // The ring in huge pages where the system has them: a few faults for it instead of one every 4 KiB, and
      // fewer misses in the address translation while the system copies into it.
      m_bytes(MemoryBlocks::allocate(readSize * kBuffers, true))
{
    if (check)
        m_check = *check;
    for (int k = 0; k < kBuffers; ++k)
        m_slots[k].buffer.data = m_slots[k].bytes = m_bytes.get() + k * m_readSize;
}

ReadAhead::~ReadAhead()
{
    if (!m_thread.joinable())
        return;
    {
        // Set under the lock: otherwise the reader could test m_stop, miss the change and sleep
        // through the notification. join() then waits for a read still under way.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_roomMade.notify_one();
    m_thread.join();
}

std::unique_ptr<ReadAhead> ReadAhead::start(ByteSource &source, qsizetype readSize, const Utf8Check *check,
                                            bool findNul)
{
    try {
        auto ahead = std::make_unique<ReadAhead>(source, readSize, check, findNul);
        ahead->m_thread = std::thread([reader = ahead.get()] { reader->run(); });
        return ahead;
    } catch (const std::system_error &) {
        return nullptr;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void ReadAhead::run()
{
    for (int at = 0;; at = (at + 1) % kBuffers) {
        {
            std::unique_lock lock(m_mutex);
            // Woken only once half the ring is free again: a wake-up costs more than a read.
            if (m_filled == kBuffers) {
                m_readerWaits = true;
                // Full at 4, the reader sleeps until 2 are left, counting the one the pass still
                // holds.
                m_roomMade.wait(lock, [this] { return m_stop || m_filled <= kBuffers / 2; });
                m_readerWaits = false;
            }
            if (m_stop)
                return;
        }
        // The slot is the thread's alone until it is counted as filled.
        Slot &slot = m_slots[at];
        Buffer &b = slot.buffer;
        bool last = false;
        try {
            b.size = m_source.read(slot.bytes, m_readSize);
            last = b.size == 0;
            b.nul = b.size;
            if (m_check) {
                b.nul = m_check->add(b.data, b.size);
                // A copy per buffer, because m_check runs ahead with the reader while the pass
                // needs the state at its own position.
                b.check = *m_check;
            } else if (m_findNul) {
                b.nul = TextSearch::firstNul(b.data, b.size);
                // After the first NUL the search is off, and later buffers report `size`.
                m_findNul = b.nul == b.size;
            }
        } catch (...) {
            // Kept in the slot, so that the buffers read before the failure still reach the pass
            // first.
            slot.error = std::current_exception();
            last = true;
        }
        {
            const std::lock_guard lock(m_mutex);
            ++m_filled;
            if (m_passWaits)
                m_filledOne.notify_one();
        }
        if (last)
            return;
    }
}

const ReadAhead::Buffer &ReadAhead::next()
{
    Slot *slot = nullptr;
    {
        std::unique_lock lock(m_mutex);
        // The buffer of the last call is given back here, so its reference ends now. From a full
        // ring the count goes 4, 3, 2, and at 2 the reader is woken.
        if (m_holds) {
            --m_filled;
            m_holds = false;
            if (m_readerWaits && m_filled <= kBuffers / 2)
                m_roomMade.notify_one();
        }
        if (m_filled == 0) {
            m_passWaits = true;
            m_filledOne.wait(lock, [this] { return m_filled > 0; });
            m_passWaits = false;
        }
        slot = &m_slots[m_readFrom];
        m_readFrom = (m_readFrom + 1) % kBuffers;
        m_holds = true;
    }
    if (slot->error)
        std::rethrow_exception(slot->error);
    return slot->buffer;
}
