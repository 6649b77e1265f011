// Lists one archive as V in the file panel does (type test, "Reading
// Entries", the walk, the listing box drawn on a memory screen, Esc) and
// exits: timed as a whole process against `unzip -l` by
// bench/archive_list_bench.sh.
//
//   archive_list_bench FILE [--rows]     list FILE; --rows prints the rows
//   archive_list_bench --make FILE N     write a ZIP of N stored members
//
// FILE is a host path; its directory is mapped as drive D:.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/runtime/input.h"
#include "inspect/archive_list.h"
#include "platform/dos/dos.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

namespace {

void Put16(std::string& b, unsigned v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, unsigned long v) {
  Put16(b, static_cast<unsigned>(v & 0xFFFF));
  Put16(b, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

// CRC-32 of the member data, so that unzip accepts the archive.
unsigned long Crc32(const std::string& data) {
  unsigned long crc = 0xFFFFFFFFul;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320ul & (0 - (crc & 1)));
  }
  return crc ^ 0xFFFFFFFFul;
}

int MakeZip(const char* path, long count) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return 1;
  std::string central, local;
  unsigned long offset = 0;
  const unsigned date = ((2024 - 1980) << 9) | (5 << 5) | 17, time = (12 << 11) | (34 << 5) | 28;
  for (long i = 0; i < count; ++i) {
    std::string name = "dir" + std::to_string(i % 100) + "/member_" + std::to_string(i) + ".txt";
    std::string data = "content of member " + std::to_string(i) + "\n";
    unsigned long crc = Crc32(data);
    local.clear();
    Put32(local, 0x04034B50);
    Put16(local, 10);
    Put16(local, 0);
    Put16(local, 0);
    Put16(local, time);
    Put16(local, date);
    Put32(local, crc);
    Put32(local, data.size());
    Put32(local, data.size());
    Put16(local, static_cast<unsigned>(name.size()));
    Put16(local, 0);
    local += name;
    local += data;
    std::fwrite(local.data(), 1, local.size(), f);
    Put32(central, 0x02014B50);
    Put16(central, 0x031E);
    Put16(central, 10);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, time);
    Put16(central, date);
    Put32(central, crc);
    Put32(central, data.size());
    Put32(central, data.size());
    Put16(central, static_cast<unsigned>(name.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0x81A40000ul);
    Put32(central, offset);
    central += name;
    offset += local.size();
  }
  std::string end;
  if (count > 0xFFFF) {
    // More members than the end record counts: the ZIP64 end record and
    // its locator carry the count.
    unsigned long recordAt = offset + central.size();
    Put32(end, 0x06064B50);
    Put32(end, 44);
    Put32(end, 0);
    Put16(end, 45);
    Put16(end, 45);
    Put32(end, 0);
    Put32(end, 0);
    for (int k = 0; k < 2; ++k) {
      Put32(end, static_cast<unsigned long>(count));
      Put32(end, 0);
    }
    Put32(end, central.size());
    Put32(end, 0);
    Put32(end, offset);
    Put32(end, 0);
    Put32(end, 0x07064B50);
    Put32(end, 0);
    Put32(end, recordAt);
    Put32(end, 0);
    Put32(end, 1);
  }
  Put32(end, 0x06054B50);
  Put16(end, 0);
  Put16(end, 0);
  Put16(end, count > 0xFFFF ? 0xFFFF : static_cast<unsigned>(count));
  Put16(end, count > 0xFFFF ? 0xFFFF : static_cast<unsigned>(count));
  Put32(end, central.size());
  Put32(end, offset);
  Put16(end, 0);
  std::fwrite(central.data(), 1, central.size(), f);
  std::fwrite(end.data(), 1, end.size(), f);
  return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--make") == 0) return MakeZip(argv[2], std::atol(argv[3]));
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [--rows] | --make FILE N\n", argv[0]);
    return 2;
  }
  std::filesystem::path file = std::filesystem::absolute(argv[1]);
  if (DosConfigureDrives({{'D', file.parent_path().string()}}) != NO_ERROR || DosSetDefaultDisk(4) != NO_ERROR) {
    std::fprintf(stderr, "%s: cannot map the directory of %s as a drive\n", argv[0], argv[1]);
    return 1;
  }
  std::string name = "D:\\" + file.filename().string();
  if (argc > 2 && std::strcmp(argv[2], "--rows") == 0) {
    HFILE h = 0;
    uint32_t action = 0;
    if (DosOpen(name, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE,
                nullptr) != NO_ERROR)
      return 1;
    uint8_t head[ARCHIVE_HEAD_SIZE] = {};
    uint32_t got = 0;
    DosRead(h, head, sizeof head, &got);
    ArchiveSource source;
    ArchiveListing listing;
    ArchiveSourceOpenFile(source, h);
    bool ok = ArchiveRead(source, ArchiveKindToTry(head, got), listing);
    std::printf("type %s\n", listing.typeText.c_str());
    for (const ArchiveMember& m : listing.members) std::printf("%s\n", ArchiveMemberRow(m).c_str());
    std::printf("%s %llu members, %llu unpacked, %llu packed\n", ok ? "ok" : "damaged",
                static_cast<unsigned long long>(listing.memberCount),
                static_cast<unsigned long long>(listing.totalUnpacked),
                static_cast<unsigned long long>(listing.totalPacked));
    DosClose(h);
    return ok ? 0 : 1;
  }
  VioOpenMemory(25);
  ReadScreenGeometry();
  SetupPalette(false);
  PushKey(27, 1);  // Esc closes the listing once it is drawn
  const auto start = std::chrono::steady_clock::now();
  int rc = ArchiveDetectAndList(name);
  const auto end = std::chrono::steady_clock::now();
  std::fprintf(stderr, "listed (%d) in %.1f ms\n", rc,
               std::chrono::duration<double, std::milli>(end - start).count());
  return rc == 1 ? 0 : 1;
}
