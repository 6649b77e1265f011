// The viewer's read buffer: BufferSize bytes, or more when one screen needs
// more (a page of long formatted lines), with an eighth of it kept behind
// the requested place so that paging back often needs no read.
#include <algorithm>

#include "core/runtime/config.h"
#include "inspect/viewer.h"
#include "inspect/viewer_internal.h"
#include "platform/dos/cp437.h"

uint32_t ViewBufferSize() {
  std::string value;
  if (ConfigGet(ConfigText, "FileView", "BufferSize", value, 32, 0)) return VIEW_BUFFER_DEFAULT;
  size_t first = value.find_first_not_of(' ');
  size_t last = value.find_last_not_of(' ');
  if (first == std::string::npos) return VIEW_BUFFER_DEFAULT;
  uint64_t n = 0;
  for (size_t i = first; i <= last; ++i) {
    if (value[i] < '0' || value[i] > '9' || n > VIEW_BUFFER_DEFAULT) return VIEW_BUFFER_DEFAULT;
    n = n * 10 + static_cast<uint64_t>(value[i] - '0');
  }
  if (n < VIEW_BUFFER_MIN || n > VIEW_BUFFER_DEFAULT) return VIEW_BUFFER_DEFAULT;
  return static_cast<uint32_t>(n);
}

int MaxLineLength(const Viewer& v) { return v.textMode == TEXT_RAW ? MAX_LINE_RAW : MAX_LINE_FORMATTED; }

void ViewTakeSize(Viewer& v) {
  uint64_t saved = 0, end = 0;
  DosSetFilePtr(v.file, 0, FILE_CURRENT, &saved);
  if (APIRET rc = DosSetFilePtr(v.file, 0, FILE_END, &end)) {
    v.readError = rc;
  } else {
    v.shrank = end < v.size || (v.shrank && end == v.size);
    v.size = end;
  }
  DosSetFilePtr(v.file, static_cast<int64_t>(saved), FILE_BEGIN, &end);
  // What the buffer holds past the end is gone; what lies before may have
  // changed too, so the next look reads again.
  v.buf.start = v.buf.end = 0;
  v.buf.data.clear();
}

size_t ViewLoad(Viewer& v, int64_t p, size_t n) {
  if (p < 0) p = 0;
  const auto size = static_cast<int64_t>(v.size);
  if (p >= size) return 0;
  const int64_t want = std::min<int64_t>(p + static_cast<int64_t>(n), size);
  const bool covers = v.buf.start <= p && v.buf.end > p && (v.buf.end >= want || v.buf.end >= size);
  if (!covers) {
    const int64_t behind = std::max<int64_t>(v.bufferSize / 8, MaxLineLength(v) + 1);
    const int64_t start = std::max<int64_t>(0, p - behind);
    const int64_t length = std::max<int64_t>(v.bufferSize, want - start);
    v.buf.data.resize(static_cast<size_t>(length));
    uint64_t at = 0;
    uint32_t got = 0;
    APIRET rc = DosSetFilePtr(v.file, start, FILE_BEGIN, &at);
    if (rc == NO_ERROR) rc = DosRead(v.file, v.buf.data.data(), static_cast<uint32_t>(length), &got);
    if (rc != NO_ERROR) {
      v.readError = rc;
      got = 0;
    }
    v.buf.start = start;
    v.buf.end = start + got;
    if (rc == NO_ERROR && v.buf.end < std::min<int64_t>(start + length, size)) {
      // The file ends before the size taken: show what is there.
      uint64_t end = 0;
      if (DosSetFilePtr(v.file, 0, FILE_END, &end) == NO_ERROR && end < v.size) {
        v.size = end;
        v.shrank = true;
      }
    }
  }
  if (p >= v.buf.end) return 0;
  return static_cast<size_t>(std::min<int64_t>(v.buf.end, want) - p);
}

void ViewChooseMode(Viewer& v) {
  size_t have = ViewLoad(v, 0, v.bufferSize);
  int count = 0;
  for (size_t i = 0; i < have && count < 10; ++i) {
    uint8_t b = ViewByte(v, static_cast<int64_t>(i));
    if (b < 9) ++count;
    else if (b == '\n' && count > 0) --count;
  }
  v.textMode = count > 9 ? TEXT_RAW : TEXT_FORMATTED;

  // UTF-8 text: every sequence valid (one cut by the buffer's end aside)
  // and at least one character beyond ASCII.
  std::string_view text(reinterpret_cast<const char*>(v.buf.data.data()), have);
  bool wide = false, valid = true;
  for (size_t pos = 0; pos < text.size();) {
    if (static_cast<uint8_t>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    size_t before = pos;
    if (!DecodeUtf8(text, pos)) {
      // A sequence cut by the end of what was read still counts as valid.
      valid = text.size() - before < 4 && static_cast<int64_t>(text.size()) < static_cast<int64_t>(v.size);
      break;
    }
    wide = true;
  }
  v.utf8 = valid && wide;
}
