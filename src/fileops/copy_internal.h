// What the files of the copy engine share among themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fileops/copy_engine.h"

constexpr uint32_t CHUNK_FIRST = 4096;
constexpr uint32_t CHUNK_LARGEST = 64512;
// Transfers made by the system grow beyond the largest chunk up to this.
constexpr uint32_t CHUNK_BULK_LARGEST = 1u << 20;

// Per file: its start time, its bytes and the current rate last computed
// and shown (bytes per millisecond, or per second after a slow cycle).
struct FileProgress {
  uint64_t startMs = 0;
  uint64_t bytes = 0;
  uint64_t currentRate = 0;
  uint64_t currentShown = 0;
  bool currentInBytes = false;
};

// CopyFile into a directory this operation has just created (newDir): the
// name is taken exactly, and an entry found there under it is not
// overwritten but reported, since nobody was asked about it.
int CopyFileInto(std::string_view source, std::string_view target, CopyOptions options, bool newDir);
// CreateDirPath that also tells whether the last directory was created.
APIRET MakeDirPath(std::string_view sourceDir, std::string_view target, CopyOptions options, bool& created);

void CopyShowFileStart(std::string_view source, std::string_view target);
void CopyShowTreeDir(std::string_view dir);
// After one read/write cycle: redraws what changed and returns the chunk
// size for the next cycle.
uint32_t CopyProgressCycle(FileProgress& p, uint64_t cycleStart, uint64_t cycleBytes, uint32_t chunk);
// A number in 10 columns with '.' between groups of three digits.
std::string Grouped10(uint64_t value);
