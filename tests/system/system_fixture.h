// Drive D: on a temporary directory (the fileops fixture), floppy images
// mapped as A: next to it, and the hooks of the system commands.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "fileops/fileops_fixture.h"
#include "system/drives.h"
#include "system/system_register.h"
#include "system/system_tools.h"

// A 1.44 MB FAT12 floppy as a formatting program lays it out, with
// `reserved` reserved sectors; sector 1 of a two-sector reserved area is
// filled with 0xAB so that writing over it shows.  FAT: cluster 2 a file
// of one cluster, 3 -> 4 a chain, 5 a bad cluster, 6 a file; the root holds
// a label and a file entry; cluster 2's data is "DATA".
struct FloppyImage {
  static constexpr uint32_t BPS = 512, SPF = 9, ROOT_ENTRIES = 224, TOTAL = 2880;
  uint32_t reserved = 2;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(TOTAL * BPS, 0);

  explicit FloppyImage(uint32_t reservedSectors = 2) : reserved(reservedSectors) {
    uint8_t* b = bytes.data();
    b[0] = 0xEB; b[1] = 0x3C; b[2] = 0x90;
    std::memcpy(b + 3, "MSWIN4.1", 8);
    Put16(11, BPS);
    b[13] = 1;
    Put16(14, reserved);
    b[16] = 2;
    Put16(17, ROOT_ENTRIES);
    Put16(19, TOTAL);
    b[21] = 0xF0;
    Put16(22, SPF);
    Put16(24, 18);
    Put16(26, 2);
    b[38] = 0x29;
    b[39] = 0x78; b[40] = 0x56; b[41] = 0x34; b[42] = 0x12;
    std::memcpy(b + 43, "TESTDISK   ", 11);
    std::memcpy(b + 54, "FAT12   ", 8);
    b[510] = 0x55; b[511] = 0xAA;
    if (reserved >= 2) std::memset(b + BPS, 0xAB, BPS);
    for (uint32_t copy = 0; copy < 2; ++copy) {
      SetFat(copy, 0, 0xFF0);
      SetFat(copy, 1, 0xFFF);
      SetFat(copy, 2, 0xFFF);
      SetFat(copy, 3, 4);
      SetFat(copy, 4, 0xFFF);
      SetFat(copy, 5, 0xFF7);
      SetFat(copy, 6, 0xFFF);
    }
    uint8_t* root = b + RootStart();
    std::memcpy(root, "TESTDISK   ", 11);
    root[11] = 0x08;
    std::memcpy(root + 32, "FILE    TXT", 11);
    root[32 + 11] = 0x20;
    root[32 + 26] = 2;
    root[32 + 28] = 4;
    std::memcpy(b + DataStart(), "DATA", 4);
  }
  uint32_t FatStart(uint32_t copy) const { return (reserved + copy * SPF) * BPS; }
  uint32_t RootStart() const { return (reserved + 2 * SPF) * BPS; }
  uint32_t DataStart() const { return RootStart() + ROOT_ENTRIES * 32; }
  void Put16(size_t at, uint32_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  static uint32_t FatEntry(const std::vector<uint8_t>& img, uint32_t fatStart, uint32_t n) {
    size_t at = fatStart + n + n / 2;
    uint32_t v = img[at] | (img[at + 1] << 8);
    return (n & 1) ? v >> 4 : v & 0xFFF;
  }
  void SetFat(uint32_t copy, uint32_t n, uint32_t value) {
    size_t at = FatStart(copy) + n + n / 2;
    if (n & 1) {
      bytes[at] = static_cast<uint8_t>((bytes[at] & 0x0F) | (value << 4));
      bytes[at + 1] = static_cast<uint8_t>(value >> 4);
    } else {
      bytes[at] = static_cast<uint8_t>(value);
      bytes[at + 1] = static_cast<uint8_t>((bytes[at + 1] & 0xF0) | (value >> 8));
    }
  }
};

// A test that hangs in a box gets an Esc every 100 ms after 30 s, so it
// fails instead of hanging (for fixtures that are no FileopsTest).
class EscWatchdog {
 public:
  EscWatchdog()
      : thread_([this] {
          std::unique_lock<std::mutex> lock(lock_);
          if (wake_.wait_for(lock, std::chrono::seconds(30), [this] { return stop_; })) return;
          while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; })) PushCode(KEY_ESC);
        }) {}
  ~EscWatchdog() {
    {
      std::lock_guard<std::mutex> g(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

inline bool HaveTool(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

class SystemTest : public FileopsTest {
 protected:
  void SetUp() override {
    FileopsTest::SetUp();
    PanelHooks() = PanelCommandHooks{};
    RegisterSystemCommands();
    ConfigText.clear();
    ForgetEditor();
    Attach = AttachSettings{};
    for (DriveRecord& d : Drives) d = DriveRecord{};
  }
  void TearDown() override {
    ConfigText.clear();
    for (DriveRecord& d : Drives) d = DriveRecord{};
    FileopsTest::TearDown();
  }
  // Writes the image beside the drive's directory and maps it as A:
  // (with D:, E: and F: as the fixture has them).
  std::string MapImage(const std::vector<uint8_t>& image) {
    std::string path = other + "/floppy.img";
    WriteBytes(path, image);
    EXPECT_EQ(DosConfigureDrives({{'A', path}, {'D', root}, {'E', root}, {'F', other}}), NO_ERROR);
    DosSetDefaultDisk(4);
    return path;
  }
  static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
};
