// The drive popup, the drive description, changing drives and volume
// labels.
#include "system/drives.h"

#include <algorithm>
#include <vector>

#include "core/panel/panel_state.h"
#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/dos/dos.h"
#include "system/system_box.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

// Lists the drives for choosing, describes them, changes the current drive and renames volume
// labels. The functions share the drive records: a stored error makes the popup skip the query for
// that drive, and a successful change to the drive clears it. Drive numbers count from 1 for A:,
// while the bits of the drive map count from 0.
AttachSettings Attach;

namespace {

std::string Device(char letter) { return std::string(1, letter) + ":"; }

uint32_t DriveMap() {
  uint32_t current = 0, map = 0;
  // With an empty map DrivePopup finds no letters and returns KEY_ESC without opening a window.
  if (DosQueryCurrentDisk(&current, &map) != NO_ERROR) return 0;
  return map;
}

// The popup's line of one drive; a drive whose record holds an error is
// not asked again.
std::string PopupLine(char letter) {
  std::string line = " " + Device(letter) + " ";
  // The floppy letters are listed without a description, so opening the popup does not access
  // those drives.
  if (letter == 'A' || letter == 'B') return line;
  APIRET stored = DriveRecordOf(static_cast<uint32_t>(letter - 'A' + 1)).lastError;
  if (stored != 0) {
    line += "???    ";
    // Only codes below 200 are shown by number; for larger ones the question marks stand alone.
    if (stored < 200) line += "SYS " + std::to_string(stored);
    return line;
  }
  return line + DriveDescription(letter);
}

}  // namespace

std::string DriverName(char letter) {
  FSQBUFFER2 info;
  if (DosQueryFSAttach(Device(letter), 0, FSAIL_QUERYNAME, info) != NO_ERROR) return "";
  return info.szFSDName;
}

std::string ServerOfDrive(char letter) {
  FSQBUFFER2 info;
  if (DosQueryFSAttach(Device(letter), 0, FSAIL_QUERYNAME, info) != NO_ERROR) return "";
  const std::string& data = info.rgFSAData;
  if (!data.starts_with("\\\\")) return "";
  // The search starts behind the two leading backslashes, so "\\SRV\DATA" gives "\\SRV". A path
  // without a further backslash is returned whole.
  return data.substr(0, data.find('\\', 2));
}

std::string DriveDescription(char letter) {
  DriveRecord& record = DriveRecordOf(static_cast<uint32_t>(letter - 'A' + 1));
  // Sorts the errors of both queries below. The two stored codes keep PopupLine from asking the
  // drive again until SetCurrentDrive succeeds on it; the others are shown and not stored, so the
  // next popup asks again. The 7 leading blanks keep the texts in line with the labels of other
  // drives.
  auto failed = [&](APIRET rc) -> std::string {
    if (rc == ERROR_NOT_READY || rc == ERROR_GEN_FAILURE) {
      record.lastError = rc;
      return rc == ERROR_NOT_READY ? "       Not Ready ?" : "       General Failure";
    }
    ReportError(rc, Device(letter));
    return "";
  };
  FSQBUFFER2 info;
  if (APIRET rc = DosQueryFSAttach(Device(letter), 0, FSAIL_QUERYNAME, info)) return failed(rc);
  // Four characters and the parentheses make 6 at most, so padding to 7 leaves at least one blank
  // before the path or label.
  std::string text = "(" + info.szFSDName.substr(0, 4) + ")";
  text.resize(7, ' ');
  if (!info.rgFSAData.empty()) {
    // 28 characters in all: a longer network path keeps 21 and " ...".
    std::string path = info.rgFSAData;
    if (path.size() > 21) path = path.substr(0, 21) + " ...";
    return text + path;
  }
  FSINFO label;
  APIRET rc = DosQueryFSInfo(static_cast<uint32_t>(letter - 'A' + 1), FSIL_VOLSER, label);
  // A volume without a label is no failure here; the description then ends after the driver name.
  if (rc != NO_ERROR && rc != ERROR_NO_VOLUME_LABEL) return failed(rc);
  return text + label.szVolLabel;
}

int DrivePopup(std::string_view title, char first) {
  const uint32_t map = DriveMap();
  std::vector<char> letters;
  for (char c = first; c <= 'Z'; ++c)
    if (map & (1u << (c - 'A'))) letters.push_back(c);
  if (letters.empty()) return KEY_ESC;
  std::vector<std::string> lines;
  for (char c : letters) lines.push_back(PopupLine(c));

  const int count = static_cast<int>(letters.size());
  // Up to 13 drives fit in one column. With 15 drives the window has two, and index 14 goes to row
  // 3 of the right one.
  const bool two = count > 13;
  WindowPtr w = OpenSystemBox(title, two ? 70 : 40, two ? 21 : count + 8, CancelButton());
  auto rowOf = [&](int i) { return 2 + (two ? i % 13 : i); };
  auto colOf = [&](int i) { return two && i >= 13 ? 36 : 2; };
  for (int i = 0; i < count; ++i) WinWritePadded(w.get(), lines[i], rowOf(i), colOf(i), 30, BoxColour);
  WinWriteCentred(w.get(), "Press a letter for selecting a drive", w->height, BoxColour);

  int chosen = KEY_ESC;
  for (;;) {
    MOUEVENTINFO event;
    int key = GetKey("@!", &event, 0);
    if (key == KEY_ESC || !ProgramRunning.load()) break;
    // Key 0 means a mouse event: the Cancel button is tried first, then the drive rows. A click
    // elsewhere keeps the popup open.
    if (key == 0) {
      if (ButtonHitTest(w->buttons.get(), event) == KEY_ESC) break;
      if (!(event.fs & MOUSE_BN1_DOWN)) continue;
      int hit = -1;
      for (int i = 0; i < count; ++i) {
        // Rows and columns inside the window become screen positions by adding its top and left;
        // the 30 columns match the padded width of a line.
        int col = w->left + colOf(i);
        if (event.row == w->top + rowOf(i) && event.col >= col && event.col < col + 30) hit = i;
      }
      if (hit >= 0) {
        chosen = letters[hit];
        break;
      }
      continue;
    }
    // Keys that are not the letter of a listed drive are ignored.
    if (std::find(letters.begin(), letters.end(), key) != letters.end()) {
      chosen = key;
      break;
    }
  }
  WinClose(w.get(), WIN_RESTORE_SCREEN);
  return chosen;
}

// Repeats the popup until a drive works or the user cancels, so only 0 or CANCELLED comes back.
// After a failure the popup shows the drive by its stored error.
int SetCurrentDrive(uint32_t& drive) {
  for (;;) {
    int letter = DrivePopup(" Set Current Drive ", 'A');
    if (letter == KEY_ESC) return CANCELLED;
    uint32_t previous = 0, map = 0;
    DosQueryCurrentDisk(&previous, &map);
    const uint32_t number = static_cast<uint32_t>(letter - 'A' + 1);
    DriveRecord& record = DriveRecordOf(number);
    ScreenBuffer saved;
    SaveScreen(saved);
    if (letter == 'A' || letter == 'B') PleaseWait("Reading Data...", BusyColour);
    APIRET rc = DosSetDefaultDisk(number);
    FSINFO info;
    // Changing the default drive is not enough: the volume query shows whether the drive can be
    // read. A missing label still counts as success.
    if (rc == NO_ERROR) rc = DosQueryFSInfo(number, FSIL_VOLSER, info);
    RestoreScreen(saved);
    if (rc == NO_ERROR || rc == ERROR_NO_VOLUME_LABEL) {
      record.lastError = 0;
      record.volumeLabel = info.szVolLabel;
      drive = number;
      return 0;
    }
    ReportError(rc, "  Drive " + std::string(1, static_cast<char>(letter)) + ":  ");
    record.lastError = rc;
    // The change itself may have worked before the volume query failed, so the earlier drive is
    // made current again before the next popup.
    DosSetDefaultDisk(previous);
  }
}

int RenameVolumeLabel(uint32_t drive) {
  if (drive == 0) {
    uint32_t map = 0;
    DosQueryCurrentDisk(&drive, &map);
  }
  DriveRecord& record = DriveRecordOf(drive);
  FSINFO now;
  // If the query fails, the label kept in the record is offered for editing instead.
  if (DosQueryFSInfo(drive, FSIL_VOLSER, now) == NO_ERROR) record.volumeLabel = now.szVolLabel;
  std::string label = record.volumeLabel.substr(0, 11);
  // The dialog field is 11 characters wide, so the label is padded to fill it.
  label.resize(11, ' ');
  int key = TextDialog(label, 11, "@!", "New Label:", "Rename Volume Label");
  if (key != 0 && key != -1) return KEY_ESC;
  FSINFO info;
  info.szVolLabel = label;
  if (APIRET rc = DosSetFSInfo(drive, FSIL_VOLSER, info)) {
    ReportError(rc, "DosSetFSInfo()");
    return static_cast<int>(rc);
  }
  // The record follows only after the volume has accepted the label, so a failed write leaves the
  // old one in place.
  record.volumeLabel = label;
  return 0;
}
