#pragma once

#include <cstddef>
#include <cstdint>

// The fuzz entry points, shared by the libFuzzer programs and the plain replay driver.

// Sets the German locale the date order depends on, as the tests do.
void FuzzSetUp();

// One analysis run over the bytes as a file's content, in a fresh state.
void FuzzOneRun(const std::uint8_t *data, std::size_t size);

// The bytes split in two files, run one after the other through one state, as two opens in one window.
void FuzzTwoRuns(const std::uint8_t *data, std::size_t size);

// The bytes (after the first, which picks deflated or stored, with or without zip64) as the one member of a
// ZIP archive, so that every input reaches the archive's reading; the result must be the member's.
void FuzzArchivedRun(const std::uint8_t *data, std::size_t size);
