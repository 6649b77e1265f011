// The search as the screens run it: the "Text Search" window with the
// file's name and how far the search got, and Esc or Cancel to stop.
#include "core/runtime/input.h"
#include "fileops/copy_engine.h"
#include "inspect/file_search.h"
#include "inspect/viewer.h"
#include "inspect/viewer_internal.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

// Runs a pattern search over an open file while showing its progress and watching for a cancel.
// SearchFileText turns the typed text into patterns and hands them to SearchPatternsShown, which
// passes the two callbacks to SearchOpenFile. The progress callback opens the window when first
// needed, and later calls reuse it. That one window is shared state, so it can stay open over
// several files when the caller opened it beforehand.
constexpr int WINDOW_WIDTH = 74;
constexpr int WINDOW_HEIGHT = 8;

WindowPtr searchWindow;

struct Progress {
  std::string name;
  bool quiet = false;
};

void ShowProgress(void* context, uint64_t reached, uint64_t size) {
  auto* p = static_cast<Progress*>(context);
  // Returning before SearchWindowOpen is what keeps a quiet search from opening a window.
  if (p->quiet) return;
  Window* w = SearchWindowOpen();
  WinClear(w, 2, 1, 2, WINDOW_WIDTH - 1, BusyColour);
  WinWriteCentred(w, Shortened(p->name, 60), 2, BusyColour);
  WinWritePadded(w, "Processed: " + FormatNumber(PercentOf(reached, size), 3, 0) + " %", 6, 5, 20, BusyColour);
}

bool Cancelled(void*) {
  if (EscPending()) return true;
  // The Cancel button can only be clicked while the window is open; Esc above works in a quiet
  // search too.
  return searchWindow && searchWindow->open && MouseEscape(searchWindow->buttons.get());
}

}  // namespace

Window* SearchWindowOpen() {
  if (searchWindow && searchWindow->open && WinTop() == searchWindow.get()) return searchWindow.get();
  // A window that is open but covered by another is closed and built anew, so that the progress
  // appears on top.
  if (searchWindow && searchWindow->open) SearchWindowClose();
  searchWindow = OpenBusyWindow("Text Search", WINDOW_WIDTH, WINDOW_HEIGHT, true);
  return searchWindow.get();
}

WindowPtr OpenBusyWindow(std::string_view title, int width, int height, bool cancel) {
  WindowPtr w = WinAlloc();
  w->title = std::string(title);
  w->width = width;
  w->height = height;
  w->flags = WIN_DOUBLE | WIN_SHADOW | WIN_CENTRE;
  w->attr = BusyColour;
  if (cancel) w->buttons = CancelButton();
  w->buttonColourSet = 4;
  WinOpen(w.get());
  WinDraw(w.get());
  return w;
}

void SearchWindowClose() {
  if (!searchWindow) return;
  if (searchWindow->open) WinClose(searchWindow.get(), WIN_RESTORE_SCREEN);
  WinFree(searchWindow);
}

SearchOutcome SearchPatternsShown(HFILE file, std::string_view name, const std::vector<SearchPattern>& patterns,
                                  int64_t& position, uint64_t size, bool quiet) {
  Progress progress{std::string(name), quiet};
  SearchCallbacks callbacks{ShowProgress, Cancelled, &progress};
  // A window this search opened closes with it; one the caller opened
  // stays for the caller's next file.
  const bool hadWindow = searchWindow && searchWindow->open;
  SearchOutcome out = SearchOpenFile(file, patterns, position, size, &callbacks);
  // This comes before the error report, so that a window opened by this search is gone when the
  // error is shown.
  if (!hadWindow) SearchWindowClose();
  if (out.status == SearchStatus::FAILED) ReportError(out.rc, "DosRead()||" + Shortened(name, 60));
  return out;
}

SearchOutcome SearchFileText(HFILE file, std::string_view name, std::string_view text, int64_t& position, int flags) {
  uint64_t size = 0;
  // The size is found by moving the file pointer to the end, and the saved position is then put
  // back. Without the flag the search gets a size of 0.
  if (flags & SEARCH_TAKE_SIZE) {
    uint64_t saved = 0, at = 0;
    DosSetFilePtr(file, 0, FILE_CURRENT, &saved);
    DosSetFilePtr(file, 0, FILE_END, &size);
    DosSetFilePtr(file, static_cast<int64_t>(saved), FILE_BEGIN, &at);
  }
  std::vector<SearchPattern> patterns;
  if (flags & SEARCH_HEX) {
    std::vector<uint8_t> bytes = HexFieldBytes(text);
    if (!bytes.empty()) patterns.push_back(BytePattern(bytes));
  } else {
    patterns = TextPatterns(text);
  }
  if (patterns.empty()) return {};
  return SearchPatternsShown(file, name, patterns, position, size, (flags & SEARCH_QUIET) != 0);
}
