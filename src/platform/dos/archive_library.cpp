// DosArchiveList on libarchive, reading through the program's open file.
#include "platform/dos/archive_library.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "platform/dos/dos_internal.h"

namespace {

constexpr uint32_t READ_BLOCK = 65536;

// State the three callbacks share. rc keeps the code of the last DosRead, because the library
// passes back only its own status; DosArchiveList returns rc when the walk fails before the first
// member.
struct FileReader {
  HFILE file = 0;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(READ_BLOCK);
  APIRET rc = NO_ERROR;
};

la_ssize_t ReadBlock(struct archive* a, void* data, const void** out) {
  auto* r = static_cast<FileReader*>(data);
  uint32_t got = 0;
  // The buffer is reused for each block, so its size must not fall below READ_BLOCK. A read of 0
  // bytes tells the library that the file has ended.
  r->rc = DosRead(r->file, r->buffer.data(), READ_BLOCK, &got);
  if (r->rc != NO_ERROR) {
    archive_set_error(a, EIO, "read error %u", static_cast<unsigned>(r->rc));
    return -1;
  }
  *out = r->buffer.data();
  return static_cast<la_ssize_t>(got);
}

la_int64_t Seek(struct archive*, void* data, la_int64_t offset, int whence) {
  auto* r = static_cast<FileReader*>(data);
  uint32_t method = whence == SEEK_SET ? FILE_BEGIN : whence == SEEK_CUR ? FILE_CURRENT : FILE_END;
  uint64_t pos = 0;
  if (DosSetFilePtr(r->file, offset, method, &pos) != NO_ERROR) return ARCHIVE_FATAL;
  return static_cast<la_int64_t>(pos);
}

// Skips forward, never beyond the end of the file.
la_int64_t Skip(struct archive*, void* data, la_int64_t request) {
  auto* r = static_cast<FileReader*>(data);
  uint64_t here = 0, end = 0;
  // An answer of 0 means nothing was skipped; the library then reads through the data instead.
  if (request <= 0 || DosSetFilePtr(r->file, 0, FILE_CURRENT, &here) != NO_ERROR ||
      DosSetFilePtr(r->file, 0, FILE_END, &end) != NO_ERROR)
    return 0;
  // The inner min keeps the subtraction from wrapping when the position is already past the end.
  // At 1000 in a file of 1500 bytes, a request of 800 gives 1500, and 500 is returned.
  uint64_t to = here + std::min<uint64_t>(static_cast<uint64_t>(request), end - std::min(end, here));
  uint64_t pos = 0;
  // Finding the size left the pointer at the end of the file, so this move is needed even when the
  // distance is 0.
  if (DosSetFilePtr(r->file, static_cast<int64_t>(to), FILE_BEGIN, &pos) != NO_ERROR) return 0;
  return static_cast<la_int64_t>(to - here);
}

std::string FormatName(struct archive* a) {
  std::string name;
  // The mask drops the variant bits, so ustar and GNU tar both give "TAR". A gzip filter then
  // makes it "TAR.GZ"; without a known filter no suffix is added.
  switch (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_TAR: name = "TAR"; break;
    case ARCHIVE_FORMAT_CPIO: name = "CPIO"; break;
    case ARCHIVE_FORMAT_ISO9660: name = "ISO"; break;
    case ARCHIVE_FORMAT_7ZIP: name = "7Z"; break;
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5: name = "RAR"; break;
    case ARCHIVE_FORMAT_LHA: name = "LZH"; break;
    default: name = "ARCHIVE"; break;
  }
  switch (archive_filter_code(a, 0)) {
    case ARCHIVE_FILTER_GZIP: name += ".GZ"; break;
    case ARCHIVE_FILTER_BZIP2: name += ".BZ2"; break;
    case ARCHIVE_FILTER_XZ: name += ".XZ"; break;
    case ARCHIVE_FILTER_ZSTD: name += ".ZST"; break;
    case ARCHIVE_FILTER_LZMA: name += ".LZMA"; break;
    case ARCHIVE_FILTER_LZIP: name += ".LZ"; break;
    case ARCHIVE_FILTER_COMPRESS: name += ".Z"; break;
    default: break;
  }
  return name;
}

// The member's name as shown; "/" keeps separating its parts.
std::string EntryName(struct archive_entry* e) {
  const char* utf8 = archive_entry_pathname_utf8(e);
  // The UTF-8 form is null when the name cannot be converted. The raw bytes are taken then, and
  // DosTextFromUtf8 turns the invalid ones into '?'.
  const char* raw = utf8 != nullptr ? utf8 : archive_entry_pathname(e);
  return DosTextFromUtf8(raw != nullptr ? raw : "");
}

struct ArchiveCloser {
  void operator()(struct archive* a) const { archive_read_free(a); }
};

}  // namespace

std::string DosTextFromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    // Length of the sequence from its lead byte: 0xC3 gives 2, 0xE2 gives 3. A stray continuation
    // byte such as 0x80 gives 0 and counts as invalid.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    bool whole = n > 0 && i + n <= text.size();
    for (size_t k = 1; whole && k < n; ++k) whole = (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80;
    if (!whole) {
      out += '?';
      // Only the lead byte is passed over, so a good character after a broken sequence survives:
      // E2 41 becomes "?A".
      ++i;
      continue;
    }
    std::string_view unit = text.substr(i, n);
    i += n;
    if (n == 1) {
      out += (b < 0x20 || b == 0x7F) ? '?' : static_cast<char>(b);
      continue;
    }
    // One character: its code page byte when it has one; the codec makes
    // a stand-in (of more than one byte) for anything else.
    std::string shown = dosimpl::NeedsStandIn(unit) ? std::string() : dosimpl::HostToProgramName(unit);
    out += shown.size() == 1 ? shown : std::string("?");
  }
  return out;
}

APIRET DosArchiveList(HFILE file, size_t keepMax, DosArchiveListing& listing, bool (*stop)()) {
  listing = DosArchiveListing{};
  uint64_t pos = 0;
  // The handle may stand anywhere, and the library starts reading at the current position.
  if (APIRET rc = DosSetFilePtr(file, 0, FILE_BEGIN, &pos)) return rc;
  std::unique_ptr<struct archive, ArchiveCloser> a(archive_read_new());
  if (!a) return ERROR_NOT_ENOUGH_MEMORY;
  // The compressions built into the library, never one that would start a
  // program; the formats the program does not read itself.
  archive_read_support_filter_gzip(a.get());
  archive_read_support_filter_bzip2(a.get());
  archive_read_support_filter_xz(a.get());
  archive_read_support_filter_zstd(a.get());
  archive_read_support_filter_lzma(a.get());
  archive_read_support_filter_lzip(a.get());
  archive_read_support_filter_compress(a.get());
  archive_read_support_format_tar(a.get());
  archive_read_support_format_gnutar(a.get());
  archive_read_support_format_cpio(a.get());
  archive_read_support_format_iso9660(a.get());
  archive_read_support_format_7zip(a.get());
  archive_read_support_format_rar(a.get());
  archive_read_support_format_rar5(a.get());
  // LZH headers of level 2 and 3, which the program's own reader leaves.
  archive_read_support_format_lha(a.get());
  FileReader reader;
  reader.file = file;
  // The library keeps this pointer and hands it to each callback, so reader must stay in place
  // while the archive is read.
  archive_read_set_callback_data(a.get(), &reader);
  archive_read_set_read_callback(a.get(), ReadBlock);
  // 7z keeps its header at the end of the file, so reading it depends on seeking.
  archive_read_set_seek_callback(a.get(), Seek);
  archive_read_set_skip_callback(a.get(), Skip);
  if (archive_read_open1(a.get()) != ARCHIVE_OK) return reader.rc != NO_ERROR ? reader.rc : ERROR_BAD_FORMAT;
  for (;;) {
    struct archive_entry* e = nullptr;
    int r = archive_read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
      // Without a single member the walk is an error; after the first, the members so far are
      // returned with NO_ERROR and damaged set.
      if (listing.memberCount == 0) return reader.rc != NO_ERROR ? reader.rc : ERROR_BAD_FORMAT;
      listing.damaged = true;
      break;
    }
    // The format is asked for only once a header has been read. An archive that ends before its
    // first member leaves it empty.
    if (listing.memberCount == 0) listing.format = FormatName(a.get());
    DosArchiveMember m;
    m.name = EntryName(e);
    // A negative size becomes 0 rather than a huge unsigned number.
    m.size = archive_entry_size_is_set(e) && archive_entry_size(e) > 0 ? static_cast<uint64_t>(archive_entry_size(e)) : 0;
    if (archive_entry_mtime_is_set(e)) dosimpl::ToPacked(archive_entry_mtime(e), m.fdate, m.ftime);
    ++listing.memberCount;
    listing.totalSize += m.size;
    // Only the list is limited: with keepMax 100 and 250 members, memberCount and totalSize still
    // cover all 250.
    if (listing.members.size() < keepMax) listing.members.push_back(std::move(m));
    // The member is already counted here, so one whose data is cut short still appears in the
    // listing.
    if (archive_read_data_skip(a.get()) != ARCHIVE_OK) {
      listing.damaged = true;
      break;
    }
    if (stop != nullptr && stop()) {
      listing.stopped = true;
      break;
    }
  }
  return NO_ERROR;
}
