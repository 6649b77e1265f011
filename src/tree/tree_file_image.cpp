// The byte image of a tree file: building it and reading it back.
#include <algorithm>
#include <vector>

#include "core/runtime/exit.h"
#include "tree/tree_file.h"

namespace {

void Put16(std::string& out, size_t at, uint32_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t Clamp32(uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, 0xFFFFFFFFu)); }

// A length-prefixed text of the header: its text (up to its zero byte),
// false when it runs out of the block.
bool HeaderText(const uint8_t* data, size_t size, size_t& at, std::string& text) {
  if (at + 2 > size) return false;
  size_t length = Get16(data + at);
  at += 2;
  if (length == 0 || at + length > size) return false;
  const uint8_t* begin = data + at;
  const uint8_t* end = std::find(begin, begin + length, 0);
  text.assign(reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin));
  at += length;
  return true;
}

// A name a directory can have: not empty, not "." or "..", no separators
// or control characters.  A name that could climb out of the tree or name
// two levels at once is never taken from a file.
bool UsableName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 32 || c == '\\' || c == '/' || c == ':') return false;
  return true;
}

bool DriveRootName(std::string_view name) {
  return name.size() == 3 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) &&
         name[1] == ':' && name[2] == '\\';
}

struct Record {
  DirNode* node = nullptr;
  uint32_t storedLevel = 0;
};

// One record at `at`: false with why when it is incomplete or unusable.
bool ReadRecord(const uint8_t* data, size_t size, size_t& at, Record& out, std::string& name, std::string& why) {
  if (size - at < TREE_RECORD_FIXED + 2) {
    why = "cut short in a record";
    return false;
  }
  const uint8_t* r = data + at;
  size_t length = Get16(r + TREE_RECORD_FIXED);
  if (length == 0 || length > TREE_NAME_MAX) {
    why = "a name length of " + std::to_string(length);
    return false;
  }
  if (size - at - TREE_RECORD_FIXED - 2 < length) {
    why = "cut short in a name";
    return false;
  }
  const uint8_t* begin = r + TREE_RECORD_FIXED + 2;
  const uint8_t* end = std::find(begin, begin + length, 0);
  name.assign(reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin));
  DirNode* n = NewDirNode(name);
  n->fileCount = Get32(r + 24);
  n->bytesInDir = Get32(r + 28);
  n->eaSize = Get32(r + 32);
  // Units of a million or more (a file the program did not write) add up
  // to at most what the two fields can hold when written again.
  constexpr uint64_t MOST = uint64_t{0xFFFFFFFFu} * MILLION + (MILLION - 1);
  n->subtreeBytes = std::min(uint64_t{Get32(r + 40)} * MILLION + Get32(r + 36), MOST);
  n->onPath = Get32(r + 44) != 0;
  n->collapsed = Get32(r + 48) != 0;
  out.node = n;
  out.storedLevel = Get16(r + 52);
  at += TREE_RECORD_FIXED + 2 + length;
  return true;
}

}  // namespace

std::string TreeFileSignature() { return ProductTitle; }

std::string TreeFileImage(const DirNode* root, std::string_view origin, std::string_view date) {
  std::string out(TREE_HEADER_SIZE, '\0');
  std::string sig = TreeFileSignature();
  // The texts are cut where the block would overflow; both keep their zero byte.
  size_t room = TREE_HEADER_SIZE - (4 + sig.size() + 1) - 4;
  std::string o(origin.substr(0, std::min(origin.size(), room / 2 - 1)));
  std::string d(date.substr(0, std::min(date.size(), room / 2 - 1)));
  size_t at = 4;
  out.replace(at, sig.size(), sig);
  at += sig.size() + 1;
  Put16(out, at, static_cast<uint32_t>(o.size() + 1));
  at += 2;
  out.replace(at, o.size(), o);
  at += o.size() + 1;
  Put16(out, at, static_cast<uint32_t>(d.size() + 1));
  at += 2;
  out.replace(at, d.size(), d);
  // Pre-order: a directory, then its subtrees in child order.
  std::vector<std::pair<const DirNode*, uint32_t>> stack;
  if (root != nullptr) stack.push_back({root, 0});
  while (!stack.empty()) {
    auto [n, level] = stack.back();
    stack.pop_back();
    std::string name = n->name.substr(0, TREE_NAME_MAX - 1);
    size_t base = out.size();
    out.resize(base + TREE_RECORD_FIXED + 2 + name.size() + 1, '\0');
    Put32(out, base + 24, n->fileCount);
    Put32(out, base + 28, Clamp32(n->bytesInDir));
    Put32(out, base + 32, n->eaSize);
    Put32(out, base + 36, static_cast<uint32_t>(SubtreeUnits(*n)));
    Put32(out, base + 40, Clamp32(SubtreeMillions(*n)));
    Put32(out, base + 44, n->onPath ? 1 : 0);
    Put32(out, base + 48, n->collapsed ? 1 : 0);
    Put16(out, base + 52, std::min<uint32_t>(level, 0xFFFF));
    Put16(out, base + TREE_RECORD_FIXED, static_cast<uint32_t>(name.size() + 1));
    out.replace(base + TREE_RECORD_FIXED + 2, name.size(), name);
    std::vector<const DirNode*> children;
    for (const DirNode* c = n->firstChild; c != nullptr; c = c->nextSibling) children.push_back(c);
    for (size_t i = children.size(); i-- > 0;) stack.push_back({children[i], level + 1});
  }
  return out;
}

int ReadTreeImage(const uint8_t* data, size_t size, TreeFileContents& out) {
  out = TreeFileContents{};
  std::string sig = TreeFileSignature();
  const size_t header = std::min(size, TREE_HEADER_SIZE);
  if (header < 4 + sig.size() + 1 || std::string_view(reinterpret_cast<const char*>(data + 4), sig.size()) != sig ||
      data[4 + sig.size()] != 0) {
    out.problem = "Incorrect data format";
    return TREE_NOT_A_TREE_FILE;
  }
  size_t at = 4 + sig.size() + 1;
  if (!HeaderText(data, header, at, out.origin) || !HeaderText(data, header, at, out.date)) {
    out.problem = "the header's texts do not fit in its block";
    return TREE_NOT_A_TREE_FILE;
  }
  if (size <= TREE_HEADER_SIZE) {
    out.problem = "no directory records";
    return TREE_NOT_A_TREE_FILE;
  }
  at = TREE_HEADER_SIZE;
  Record first;
  std::string name, why;
  if (!ReadRecord(data, size, at, first, name, why) || !DriveRootName(name)) {
    out.problem = first.node != nullptr ? "the first record is no drive root" : "the root record is " + why;
    delete first.node;
    return TREE_NOT_A_TREE_FILE;
  }
  out.root.reset(first.node);
  out.records = 1;
  // The chain from the root to the last record read, with the levels the
  // file gave them; the stored levels along it always rise.
  std::vector<Record> chain{{first.node, 0}};
  while (at < size) {
    Record rec;
    if (!ReadRecord(data, size, at, rec, name, why)) {
      out.problem = "record " + std::to_string(out.records + 1) + ": " + why;
      break;
    }
    if (rec.storedLevel == 0) {
      delete rec.node;
      out.problem = "record " + std::to_string(out.records + 1) + ": a second root";
      break;
    }
    if (!UsableName(name)) {
      delete rec.node;
      out.problem = "record " + std::to_string(out.records + 1) + ": no directory name";
      break;
    }
    uint32_t level = rec.storedLevel;
    if (level > chain.back().storedLevel) {
      AppendChild(chain.back().node, rec.node);          // deeper (by any step): a child of the last
    } else {
      while (chain.back().storedLevel > level) chain.pop_back();
      if (chain.back().storedLevel == level) {
        AppendChild(chain.back().node->parent, rec.node);  // a sibling of that node
        chain.pop_back();
      } else {
        AppendChild(chain.back().node, rec.node);        // no node of that level: a child of the nearest lower
      }
    }
    rec.node->level = static_cast<uint16_t>(rec.node->parent->level + 1);
    chain.push_back(rec);
    ++out.records;
  }
  return TREE_READ_OK;
}
