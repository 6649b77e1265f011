// Tree files: a DirTree saved to disk and read back, and the tree printout.
//
// Layout (all integers little-endian): a header block of 1,024 bytes (a
// reserved word, the program's title text with a zero byte, the origin
// text and the date text, each after its 16-bit length), then one record
// per directory in pre-order: 56 bytes of counts, flags and level, the
// 16-bit length of the name with its zero byte, and the name.  The reader
// trusts nothing in the file: see ReadTreeImage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "tree/dir_tree.h"

constexpr size_t TREE_HEADER_SIZE = 1024;
constexpr size_t TREE_RECORD_FIXED = 56;
constexpr size_t TREE_NAME_MAX = 256;   // name length with its zero byte

// The program's title text that opens every tree file ("KELDAR/2  5.0 ").
std::string TreeFileSignature();

// The whole file for a tree.  Counts above 32 bits are stored as
// 0xFFFFFFFF; the subtree total as millions and units.
std::string TreeFileImage(const DirNode* root, std::string_view origin, std::string_view date);

// What the reader made of a file.
constexpr int TREE_READ_OK = 0;         // the tree (perhaps only its sound part: see problem)
constexpr int TREE_NOT_A_TREE_FILE = 1; // nothing usable: problem says why
struct TreeFileContents {
  DirTreePtr root;
  uint32_t records = 0;   // directories read
  std::string origin, date;
  std::string problem;    // why the read ended before the end of the file ("" when it did not)
};
// Reads a file image.  The header's lengths must fit in the header block,
// texts and names end at their zero byte or their length, whichever comes
// first, a name of length 0 or above 256 bytes (or one that is no
// directory name) ends the read there, a record whose level does not
// follow from the records before it is attached to the nearest earlier
// ancestor with a lower level, and a second record of level 0 ends the
// read without being linked.  The root must be a drive root ("X:\").
int ReadTreeImage(const uint8_t* data, size_t size, TreeFileContents& out);

// "DD/MM/YY" of today.
std::string TreeDateText();
// The origin text of a drive: "X:  " + the drive's description.
std::string TreeOriginText(uint32_t drive);

// ---- Writing files ---------------------------------------------------------------
// Writes bytes to name through a temporary file in the same directory that
// replaces name only when it is complete; a short write is a full disk
// (112).  Nothing is left under either name on failure.
APIRET WriteFileReplacing(std::string_view name, std::string_view bytes);
// When name exists and is not lastWritten, asks whether to replace it (No
// preselected); false when the user declined.
bool MayReplaceFile(std::string_view name, std::string_view lastWritten);

// ---- The commands of the navigator -----------------------------------------------
// The last tree file name, remembered for the run (prefills both dialogs).
extern std::string TreeFileName;
extern std::string LastTreeFileWritten;
// Alt-W: 0, a system error (shown), or CANCELLED.
int WriteTreeFileCommand(uint32_t drive);
// Alt-R: 0 with drive set to the drive the tree now belongs to; a system
// error (shown), CANCELLED, or -1 for a file that is no tree file.
int ReadTreeFileCommand(uint32_t& drive);

// ---- Printout ----------------------------------------------------------------------
// The printout's text (CR LF line ends): title line, blank line, one line
// per visible node; in a size mode nodes below threshold bytes get no tag.
std::string TreePrintText(const DriveTree& tree, int sizeMode, uint64_t threshold = 0);
// P: the "Print file:" dialog and the file; 0, an error (shown) or CANCELLED.
int PrintTreeCommand(const DriveTree& tree, int sizeMode, uint64_t threshold);
