// What the files of the copy engine share among themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fileops/copy_engine.h"

constexpr uint32_t CHUNK_FIRST = 4096;

// Why a directory of a tree was left alone: the user may not list it.
inline constexpr const char* UNREADABLE_DIR_TEXT = "Directory cannot be read (no permission)";
constexpr uint32_t CHUNK_LARGEST = 64512;
// Transfers made by the system grow beyond the largest chunk up to this.
constexpr uint32_t CHUNK_BULK_LARGEST = 1u << 20;
// Transfers beyond the largest chunk end on a multiple of this in the file.
constexpr uint32_t BULK_ALIGN = 64u << 10;

// CopyFile into a directory this operation has just created (newDir): the
// name is taken exactly, and an entry found there under it is not
// overwritten but reported, since nobody was asked about it.
OpStatus CopyFileInto(CopyJob& job, std::string_view source, std::string_view target, bool newDir);

// After one read/write cycle: the rates of the file and of the operation,
// and the chunk size for the next cycle.
uint32_t CopyRateCycle(FileProgress& p, uint64_t cycleStart, uint64_t cycleBytes, uint32_t chunk,
                       CycleRates& rates);
// A number in 10 columns with '.' between groups of three digits.
std::string Grouped10(uint64_t value);
