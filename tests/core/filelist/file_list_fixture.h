// A temporary directory mapped as drive D: and made the current drive, with
// a memory screen for the boxes the readers show.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/dos/dos.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

class DriveDTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/keldar-core-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    ASSERT_EQ(DosConfigureDrives({{'D', root}}), NO_ERROR);
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
    VioOpenMemory(25);
    ReadScreenGeometry();
    SetupPalette(false);
    FlushKeys();
  }
  void TearDown() override {
    FlushKeys();
    DosConfigureDrives({});
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string Host(const std::string& rel) const { return root + "/" + rel; }
  void MakeFile(const std::string& rel, const std::string& data = "x") const {
    std::ofstream(Host(rel), std::ios::binary) << data;
  }
  void MakeDir(const std::string& rel) const { mkdir(Host(rel).c_str(), 0755); }

  // A box that waits for a key takes the Enter queued here; a test that
  // expects no box finds it still waiting.
  static void QueueEnter() { PushKey(KEY_ENTER, 28); }

  std::string root;
};
