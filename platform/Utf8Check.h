#pragma once

#include <QtGlobal> // for qsizetype

// Whether the bytes added to it, read by read, are valid UTF-8. It checks on the reading thread, as fast as
// the reads come: with AVX2 32 bytes a step by table look-ups on each byte and the one before, which tell
// every invalid pair of bytes apart at once; without it, through Qt's validator.
//
// It also finds the first NUL of each read, where the text ends: the vector loop has every byte in hand
// already, and one more instruction a block is cheaper than a second pass over the read.
class Utf8Check
{
public:
    Utf8Check();
    // Gives where the first NUL of the bytes stands, or `size` when they hold none.
    qsizetype add(const char *data, qsizetype size);
    // The verdict on everything added; a sequence that the last bytes leave open is invalid.
    bool valid();
    // False as soon as an invalid sequence has been seen; what follows cannot make it valid again.
    bool stillValid() const { return m_valid; }

private:
    void addScalar(const unsigned char *s, qsizetype n);
    qsizetype addBlocks(const unsigned char *s, qsizetype n);

    bool m_vector = false;
    bool m_valid = true;
    // The scalar path: a sequence that the previous read cut off.
    unsigned char m_carry[4] = {};
    int m_carryLength = 0;
    // The vector path: bytes short of a whole block, the block before, and whether it left a sequence open.
    alignas(32) unsigned char m_pending[32] = {};
    int m_pendingLength = 0;
    alignas(32) unsigned char m_previous[32] = {};
    bool m_previousIncomplete = false;
};
