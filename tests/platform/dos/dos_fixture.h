// A temporary directory mapped as drive D:, so tests never touch real files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"

class DosDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/keldar-dos-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    ASSERT_EQ(DosConfigureDrives({{'D', root}}), NO_ERROR);
  }
  void TearDown() override {
    DosTestClearFaults();
    DosConfigureDrives({});
    std::error_code ec;
    // Read-only directories made by a test must not stop the clean-up.
    for (auto& e : std::filesystem::recursive_directory_iterator(root, ec))
      if (!e.is_symlink()) chmod(e.path().c_str(), 0755);
    std::filesystem::remove_all(root, ec);
  }
  // Host helpers: the fixture's files are made behind the platform's back.
  std::string Host(const std::string& rel) const { return root + "/" + rel; }
  void MakeFile(const std::string& rel, const std::string& data = "x") const {
    std::ofstream(Host(rel), std::ios::binary) << data;
  }
  void MakeDir(const std::string& rel) const { mkdir(Host(rel).c_str(), 0755); }
  bool HostExists(const std::string& rel) const {
    struct stat st;
    return lstat(Host(rel).c_str(), &st) == 0;
  }
  std::string HostRead(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string root;
};
