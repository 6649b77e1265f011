// Saving, restoring and printing a drive's tree: the dialogs, the files
// and the hand-over of a restored tree to its drive.
#include "tree/tree_file.h"

#include <vector>

#include "fileops/copy_engine.h"
#include "platform/dos/pending_files.h"
#include "tree/tree_layout.h"
#include "ui/ui_switches.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/list_window.h"
#include "ui/screen.h"

// Moves a drive's tree to and from a tree file and prints it as text. Both kinds of output are
// built whole in memory, then pass through MayReplaceFile and WriteFileReplacing. A restore reads
// the file into a separate TreeFileContents, asks which drive it belongs to and checks that drive;
// the drive's present tree is replaced only after all that has succeeded. The file name globals
// last for the run: one prefills the dialogs, the other lets a repeated save skip the replace
// question.
std::string TreeFileName;
std::string LastTreeFileWritten;

namespace {

constexpr size_t NAME_LENGTH = 260;
constexpr uint32_t WRITE_CHUNK = 65536;
// Upper limit on what ReadAll collects in memory; a file of exactly this size still passes.
constexpr uint64_t MAX_TREE_FILE = 256ull * 1024 * 1024;

// The name dialog of both tree-file commands; false after Esc or a blank name.
bool AskTreeFileName(std::string_view label) {
  std::string buffer = PadRight(TreeFileName.substr(0, NAME_LENGTH), NAME_LENGTH);
  if (TextDialog(buffer, 44, "@B@C@S44", label, "") != 0) return false;
  std::string name = TrimRight(buffer);
  if (name.empty()) return false;
  // Set as soon as the dialog is confirmed, so the name is offered again even when the save or
  // restore then fails.
  TreeFileName = name;
  return true;
}

APIRET WriteAll(HFILE h, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // 150,000 bytes go out as 65,536, 65,536 and 18,928.
    uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(WRITE_CHUNK, bytes.size() - done));
    uint32_t actual = 0;
    if (APIRET rc = DosWrite(h, bytes.data() + done, chunk, &actual)) return rc;
    // A full disk shows up as a short count with no error code, so it has to be turned into an
    // error here.
    if (actual < chunk) return ERROR_DISK_FULL;
    done += actual;
  }
  return NO_ERROR;
}

APIRET ReadAll(std::string_view name, std::vector<uint8_t>& data) {
  HFILE h = 0;
  uint32_t action = 0;
  APIRET rc = DosOpen(name, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_NOINHERIT, nullptr);
  if (rc != NO_ERROR) return rc;
  data.clear();
  uint8_t buffer[65536];
  for (;;) {
    uint32_t got = 0;
    rc = DosRead(h, buffer, sizeof buffer, &got);
    // Zero bytes without an error is the end of the file; a read error leaves the loop the same
    // way but keeps its code in rc for the caller.
    if (rc != NO_ERROR || got == 0) break;
    data.insert(data.end(), buffer, buffer + got);
    if (data.size() > MAX_TREE_FILE) {
      rc = ERROR_BUFFER_OVERFLOW;
      break;
    }
  }
  DosClose(h);
  return rc;
}

// "~Current Drive", "~Original Drive" (the default) or Esc.
int AskAssignDrive(const TreeFileContents& contents) {
  ScreenBuffer saved;
  SaveScreen(saved);
  std::string text = "Origin of tree data:||" + contents.origin.substr(0, 50) + "     (Date: " +
                     contents.date.substr(0, 8) + ")" + "||Assign tree to:";
  BoxRect r = MessageFrame(text, BoxColour, 70, 11);
  ButtonList buttons;
  AddButton(buttons, " ~Current Drive ", 'C', r.bottom - 2, 0, 0);
  AddButton(buttons, " ~Original Drive ", 'O', r.bottom - 2, 0, BUTTON_DEFAULT);
  AddButton(buttons, " ~Cancel~ ", 27, r.bottom - 2, 0, 0);
  DrawButtons(buttons.get(), r.left + 1, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
  int key = 0;
  while (key != 'C' && key != 'O' && key != 27) key = RunButtons(buttons.get());
  FreeButtons(buttons);
  RestoreScreen(saved);
  return key;
}

}  // namespace

bool MayReplaceFile(std::string_view name, std::string_view lastWritten) {
  FILESTATUS3 info;
  // Whatever error the query gives is taken as no such file, and the question is skipped; a real
  // problem with the path then shows up when the file is written.
  if (DosQueryPathInfo(name, FIL_STANDARD, info) != NO_ERROR) return true;
  // Both names are made absolute and upper case, so a relative and a full spelling of one file
  // match.
  if (!lastWritten.empty() && UpperStr(AbsolutePath(name)) == UpperStr(AbsolutePath(lastWritten))) return true;
  std::string text = "File exists:|" + FitPath(name, 60) + "||Replace it ?";
  return MessageBox(text, 'N', BoxColour, 1) == 'Y';
}

APIRET WriteFileReplacing(std::string_view name, std::string_view bytes) {
  // A scratch file beside the target takes its place only when complete;
  // the way out removes it if the program ends in the middle.  A printer
  // takes the text as it comes.
  ReplacingFile out;
  if (APIRET rc = out.Open(name)) return rc;
  // The write error is the one returned; Abandon gives up the unfinished output so that Commit is
  // never reached with part of the data.
  if (APIRET rc = WriteAll(out.handle(), bytes)) {
    out.Abandon();
    return rc;
  }
  return out.Commit();
}

std::string TreeDateText() {
  std::string t = ClockText().substr(0, 8);   // "DD.MM.YY", the day blank-padded
  for (char& c : t) {
    // A blank-padded day such as " 7" becomes "07".
    if (c == ' ') c = '0';
    if (c == '.') c = '/';
  }
  return t;
}

std::string TreeOriginText(uint32_t drive) {
  std::string device = std::string(1, static_cast<char>('A' + drive - 1)) + ":";
  FSQBUFFER2 attach;
  APIRET rc = DosQueryFSAttach(device, 0, FSAIL_QUERYNAME, attach);
  std::string text;
  if (rc == ERROR_NOT_READY) {
    text = "       Not Ready ?";
  } else if (rc != NO_ERROR) {
    text = "       General Failure";
  } else {
    // The file system name is cut to 4 characters and padded with its brackets to 7, so what
    // follows lines up: (FAT) gets two blanks, (HPFS) one.
    text = PadRight("(" + attach.szFSDName.substr(0, 4) + ")", 7);
    if (attach.iType == FSAT_REMOTEDRV) {
      // 7 characters plus 21 fill the 28 exactly; from 22 on the text is cut there and marked with
      // dots.
      if (attach.rgFSAData.size() > 21) text = (text + attach.rgFSAData).substr(0, 28) + " ...";
      else text += attach.rgFSAData;
    } else {
      FSINFO info;
      // Without a readable label the text simply ends after the file system name.
      if (DosQueryFSInfo(drive, FSIL_VOLSER, info) == NO_ERROR) text += info.szVolLabel;
    }
  }
  return device + "  " + text;
}

int WriteTreeFileCommand(uint32_t drive) {
  DriveTree& tree = DriveTreeOf(drive);
  // No tree means nothing to save, so this returns before a dialog appears.
  if (!tree.root) return -1;
  ScreenBuffer saved;
  SaveScreen(saved);
  if (!AskTreeFileName("Save Tree to:") || !MayReplaceFile(TreeFileName, LastTreeFileWritten)) {
    RestoreScreen(saved);
    return CANCELLED;
  }
  InfoBox("Writing Tree File ...", BusyColour, 0, 0);
  std::string image = TreeFileImage(tree.root.get(), TreeOriginText(drive), TreeDateText());
  APIRET rc = WriteFileReplacing(TreeFileName, image);
  RestoreScreen(saved);
  if (rc != NO_ERROR) {
    ReportError(rc, FitPath(TreeFileName, 60));
    return static_cast<int>(rc);
  }
  // Recorded only after a complete write, so a file this run did not produce still brings up the
  // question.
  LastTreeFileWritten = TreeFileName;
  return 0;
}

int ReadTreeFileCommand(uint32_t& drive) {
  ScreenBuffer saved;
  SaveScreen(saved);
  if (!AskTreeFileName("Restore Tree from:")) {
    RestoreScreen(saved);
    return CANCELLED;
  }
  std::vector<uint8_t> data;
  if (APIRET rc = ReadAll(TreeFileName, data)) {
    RestoreScreen(saved);
    ReportError(rc, FitPath(TreeFileName, 60));
    return static_cast<int>(rc);
  }
  TreeFileContents contents;
  InfoBox("Reading Tree File ...", BusyColour, 0, 0);
  int read = ReadTreeImage(data.data(), data.size(), contents);
  RestoreScreen(saved);
  if (read != TREE_READ_OK) {
    if (contents.problem == "Incorrect data format") OkBox(contents.problem, ErrorColour);
    else OkBox("Not a tree file:|" + FitPath(TreeFileName, 60) + "||" + contents.problem, ErrorColour);
    return -1;
  }
  int answer = AskAssignDrive(contents);
  if (answer == 27) return CANCELLED;
  DirNode* root = contents.root.get();
  // 'C' here is the button's key, not a drive letter: with drive 4 the root's name is changed to
  // start with D.
  if (answer == 'C') root->name[0] = static_cast<char>('A' + drive - 1);
  // Must come before the drive number is worked out, which counts from capital A: c becomes C,
  // then 3.
  root->name[0] = static_cast<char>(UpperChar(static_cast<uint8_t>(root->name[0])));
  uint32_t treeDrive = static_cast<uint32_t>(root->name[0] - 'A' + 1);
  uint32_t before = 0, logical = 0;
  DosQueryCurrentDisk(&before, &logical);
  FSINFO info;
  // Selecting the drive and reading its volume data tests that it can be used. On failure the
  // earlier default drive is put back; on success the tree's drive stays the default.
  APIRET rc = DosSetDefaultDisk(treeDrive);
  if (rc == NO_ERROR) rc = DosQueryFSInfo(treeDrive, FSIL_VOLSER, info);
  if (rc != NO_ERROR) {
    DosSetDefaultDisk(before);
    ReportError(rc, "Restore tree drive " + root->name.substr(0, 3));
    return static_cast<int>(rc);
  }
  // The read can succeed with only part of the tree, so this warns and goes on to install what was
  // read.
  if (!contents.problem.empty())
    OkBox("Tree file " + FitPath(TreeFileName, 50) + "|is damaged: " + contents.problem + "||" +
              std::to_string(contents.records) + " directories were read.",
          WarnColour);
  DriveTree& tree = DriveTreeOf(treeDrive);
  // A partial tree is not marked as such in contents; it is recognised by a first child of the
  // root that lies on the path to the scanned directory.
  tree.partial = root->firstChild != nullptr && root->firstChild->onPath;
  tree.root = std::move(contents.root);
  tree.dirCount = contents.records;
  tree.basePath.clear();
  tree.volumeLabel = info.szVolLabel;
  ReadDriveSpace(treeDrive, tree);
  // Tells the caller which drive to show, as the tree may have gone to another one than it passed
  // in.
  drive = treeDrive;
  return 0;
}

std::string TreePrintText(const DriveTree& tree, int sizeMode, uint64_t threshold) {
  std::string out = PadRight("Volume: " + tree.volumeLabel, 35);
  out = PadRight(out + "Directories: " + std::to_string(tree.dirCount), 60);
  out += "Date: " + TreeDateText() + "\r\n\r\n";
  if (!tree.root) return out;
  TreeLayout layout = PrintLayout(sizeMode);
  layout.threshold = threshold;
  int deepest = 0;
  // Walks all nodes, not just the rows that get printed, to find the greatest level.
  for (DirNode* n = tree.root.get(); n != nullptr; n = NextPreOrder(tree.root.get(), n)) deepest = std::max<int>(deepest, n->level);
  // Levels count from 0, hence the added one: a deepest level of 3 with columns of 10 gives 41.
  // TrimRight later drops the blanks this leaves on shorter rows.
  int width = (deepest + 1) * layout.columnWidth + 1;
  for (DirNode* row : TreeRows(tree.root.get(), layout)) out += TrimRight(FormatTreeRow(row, layout, width).text) + "\r\n";
  return out;
}

int PrintTreeCommand(const DriveTree& tree, int sizeMode, uint64_t threshold) {
  ScreenBuffer saved;
  SaveScreen(saved);
  if (PrintFileAsk() != NO_ERROR || !MayReplaceFile(Ui.printFileName, Ui.lastPrintFileWritten)) {
    RestoreScreen(saved);
    return CANCELLED;
  }
  InfoBox("Creating Printfile", BusyColour, 0, 0);
  APIRET rc = WriteFileReplacing(Ui.printFileName, TreePrintText(tree, sizeMode, threshold));
  // The screen is put back before an error is reported, so the busy box is gone by then.
  RestoreScreen(saved);
  if (rc != NO_ERROR) {
    ReportError(rc, "Print file " + FitPath(Ui.printFileName, 50));
    return static_cast<int>(rc);
  }
  Ui.lastPrintFileWritten = Ui.printFileName;
  return 0;
}
