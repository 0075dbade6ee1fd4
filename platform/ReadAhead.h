#pragma once

#include "MemoryBlocks.h"
#include "Utf8Check.h"

#include <QtGlobal> // for qsizetype

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class ByteSource;

// Reads a source on a thread of its own into a small ring of buffers, each checked for UTF-8 and searched
// for its first NUL as it comes in, while the calling thread takes the buffers in order for the pass: the
// system's copy into the buffers and the check overlap the pass, which sees the same bytes in the same order
// as from one thread.
class ReadAhead
{
public:
    // Which sources are read ahead: regular files, or (tests) every source, or none.
    enum class Sources { RegularFiles, Every, None };
    static void force(Sources sources);
    static bool suits(const ByteSource &source);

    struct Buffer
    {
        const char *data = nullptr;
        qsizetype size = 0; // 0 at the end
        qsizetype nul = 0;  // where its first NUL stands, or `size`; `size` when no search was asked for
        // The check as of this buffer's end, where the pass has seen just the bytes up to it.
        Utf8Check check;
    };

    // Starts reading `source` in reads of `readSize`; `check`, when given, is the check of the bytes before
    // and is carried on, and `findNul` asks for the first NUL where there is no check to find it. Null when
    // no thread or no buffers can be had: the caller then reads on its own, as it can all the same.
    static std::unique_ptr<ReadAhead> start(ByteSource &source, qsizetype readSize, const Utf8Check *check,
                                            bool findNul);
    ReadAhead(ByteSource &source, qsizetype readSize, const Utf8Check *check, bool findNul);
    // Stops the thread and waits for it, also while the pass unwinds from an error.
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;
    // The next buffer, valid until the next call; throws what the source threw where its read stands.
    const Buffer &next();

private:
    static constexpr int kBuffers = 4;

    struct Slot
    {
        Buffer buffer;
        char *bytes = nullptr;
        std::exception_ptr error;
    };

    void run();

    ByteSource &m_source;
    const qsizetype m_readSize;
    std::optional<Utf8Check> m_check;
    bool m_findNul;
    MemoryBlocks::Block m_bytes;
    Slot m_slots[kBuffers];

    std::mutex m_mutex;
    std::condition_variable m_roomMade;
    std::condition_variable m_filledOne;
    int m_filled = 0;     // slots read and not yet given back, the one the pass holds among them
    int m_readFrom = 0;   // the slot the pass takes next
    bool m_holds = false; // whether the pass holds the slot before m_readFrom
    bool m_readerWaits = false;
    bool m_passWaits = false;
    bool m_stop = false;
    std::thread m_thread;
};
