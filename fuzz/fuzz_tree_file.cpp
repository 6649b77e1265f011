// libFuzzer entry: the tree-file reader on any bytes.  Whatever the file
// holds, the reader either refuses it or gives a tree that the writer
// turns into a file the reader takes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tree/tree_file.h"

namespace {

std::string Shape(const DirNode* root) {
  std::string s;
  for (const DirNode* n = root; n != nullptr; n = NextPreOrder(root, n)) {
    s += n->name;
    s += '|' + std::to_string(n->level) + '|' + std::to_string(n->fileCount) + '|' + std::to_string(n->bytesInDir) +
         '|' + std::to_string(n->subtreeBytes) + '|' + (n->collapsed ? 'c' : '-') + (n->onPath ? 'p' : '-') + '\n';
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TreeFileContents first;
  if (ReadTreeImage(data, size, first) != TREE_READ_OK) {
    if (first.root != nullptr || first.problem.empty()) __builtin_trap();
    return 0;
  }
  if (first.root == nullptr || first.records == 0) __builtin_trap();
  std::string image = TreeFileImage(first.root.get(), first.origin, first.date);
  TreeFileContents again;
  if (ReadTreeImage(reinterpret_cast<const uint8_t*>(image.data()), image.size(), again) != TREE_READ_OK ||
      !again.problem.empty() || again.records != first.records || Shape(again.root.get()) != Shape(first.root.get()))
    __builtin_trap();
  return 0;
}
