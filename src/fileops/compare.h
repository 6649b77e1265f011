// Comparing files: two files byte by byte, and the marked entries of a
// list with the files of the same names in another directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/filelist/file_list.h"

struct Window;

constexpr uint32_t COMPARE_BLOCK = 4096;
// Result lines the "Compare Results" box shows at most; beyond them the
// box says the list was cut.
constexpr size_t COMPARE_LIST_LINES = 16000;

// What the comparison tells and asks while it runs; every member may be
// empty.
struct CompareCallbacks {
  void* context = nullptr;
  void (*entry)(void* context, std::string_view path) = nullptr;    // an entry begins
  void (*partner)(void* context, std::string_view path) = nullptr;  // its partner exists, same size
  void (*bytes)(void* context, int64_t compared) = nullptr;         // after each block
  bool (*stop)(void* context) = nullptr;                            // true ends it CANCELLED
  void (*openError)(void* context, uint32_t rc, std::string_view path) = nullptr;
};

// Opens both files read-only (others may read and write) and compares them
// from start in blocks of COMPARE_BLOCK bytes.  0 with the offset of the
// first difference in offset (-1 when there is none; a file that ends
// first differs at its end), a system code (an open failure goes to
// openError with the name), or CANCELLED.
int CompareTwoFiles(std::string_view a, std::string_view b, int64_t start, int64_t& offset,
                    const CompareCallbacks& cb);

// CompareTwoFiles from the start in the "Comparing Files" window (both
// names shown, Esc or Cancel stops, an open failure shown with its name).
int CompareFilesShown(std::string_view a, std::string_view b, int64_t& offset);

struct CompareOutcome {
  std::vector<std::string> lines;  // one per marked file: result padded to 40, then the name
  int compared = 0;                // marked files looked at
  bool cancelled = false;
};
// Compares every marked file of list[1..count] (directories are passed
// by) with the file of its name in dir.
void CompareEntriesWith(const FileList& list, int count, std::string_view dir, const CompareCallbacks& cb,
                        CompareOutcome& out);

// The command: asks for the directory (proposal prefilled), compares with
// the "Comparing Files" window up and shows the "Compare Results" box.
// 0, a system code of the directory, or CANCELLED.
int CompareCommand(FileList& list, int count, std::string_view proposal);
