// Fixture trees on drive D: (a temporary directory), the memory screen,
// and helpers that run the tree's screens with scripted keys.
#pragma once

#include <string>
#include <vector>

#include "fileops/fileops_fixture.h"
#include "tree/dir_scan.h"
#include "tree/tree_commands.h"
#include "tree/tree_file.h"
#include "tree/tree_layout.h"

constexpr uint32_t DRIVE_D = 4;

class TreeTest : public FileopsTest {
 protected:
  void SetUp() override {
    FileopsTest::SetUp();
    ResetTreeState();
    SpaceSettings = SpaceFilter{};
    ScanThreads = 0;
    TreeFileName.clear();
    LastTreeFileWritten.clear();
  }
  void TearDown() override {
    ResetTreeState();
    ScanThreads = 0;
    FileopsTest::TearDown();
  }

  static void Keys(const std::vector<int>& keys) {
    for (int k : keys) PushCode(k);
  }
  DriveTree& TreeD() { return DriveTreeOf(DRIVE_D); }
  DirNode* RootD() { return TreeD().root.get(); }
  // The node of a path below D:'s root ("\A\B"), nullptr when none.
  DirNode* Node(const std::string& path) {
    DirNode* n = FindByPath(RootD(), path);
    return PathOfNode(n) == path || (path == "\\" && n == RootD()) ? n : nullptr;
  }
  int Scan(const std::string& start = "\\") { return ScanDrive(DRIVE_D, start); }
  // Runs the navigator on D: with the keys typed first (Esc ends it unless
  // the keys do).
  int Navigate(const std::vector<int>& keys) {
    Keys(keys);
    uint32_t drive = DRIVE_D;
    return TreeNavigator(drive);
  }
  // A tree built in memory: paths below the root, each with its own bytes.
  static DirTreePtr MemoryTree(const std::vector<std::pair<std::string, uint64_t>>& dirs) {
    DirTreePtr root(NewDirNode("D:\\"));
    for (const auto& [path, bytes] : dirs) {
      DirNode* at = root.get();
      size_t pos = 1;
      while (pos <= path.size()) {
        size_t end = path.find('\\', pos);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(pos, end - pos);
        DirNode* c = at->firstChild;
        while (c != nullptr && c->name != part) c = c->nextSibling;
        if (c == nullptr) {
          c = NewDirNode(part);
          AppendChild(at, c);
        }
        at = c;
        pos = end + 1;
      }
      at->bytesInDir = bytes;
      at->fileCount = bytes > 0 ? 1 : 0;
    }
    SumSubtreeSizes(root.get());
    return root;
  }
  void InstallD(DirTreePtr root) {
    TreeD().dirCount = SumSubtreeSizes(root.get());
    TreeD().root = std::move(root);
  }
};
