// Attaching a drive letter to a network share and detaching it again.
#include <algorithm>
#include <vector>

#include "core/panel/panel_state.h"
#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "system/drives.h"
#include "system/system_box.h"
#include "tree/dir_tree.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {

// Strips spaces only, at both ends; tabs stay. "  ab " gives a = 2 and b = 3, so two characters
// from index 2 remain. A string of spaces alone comes back empty.
std::string Trimmed(std::string s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// The letters no drive holds.  A: and B: stand only for floppy images, so
// network drives start at C:.
std::string FreeLetters() {
  uint32_t current = 0, map = 0;
  DosQueryCurrentDisk(&current, &map);
  std::string free;
  // Bit 0 of the map is A:, so C: is tested with bit 2. The letters are gathered in ascending
  // order, which makes the first one the lowest free drive.
  for (char c = 'C'; c <= 'Z'; ++c)
    if (!(map & (1u << (c - 'A')))) free += c;
  return free;
}

// The "Nicknames" box: the network path (after '=') of the chosen line,
// or "" when none was chosen.
std::string ChooseNickname() {
  TextBox* box = TextBoxCreate();
  box->width = 60;
  box->height = 14;
  box->title = "Nicknames";
  box->options |= LW_ENTER_SELECTS;
  // Entries are numbered from 1; the first nonzero return from ConfigGet is the only way out of
  // this loop.
  for (int n = 1;; ++n) {
    std::string line;
    if (ConfigGet(ConfigText, "Nicknames", "", line, 200, n)) break;
    TextBoxAddLine(box, line);
  }
  std::string chosen;
  TextBoxRun(box);
  if (box->resultKey == KEY_ENTER && box->resultText != nullptr) {
    // Copied while the box still exists, since the result must outlive TextBoxDestroy. The split
    // is at the first '=', so a later one stays part of the path; a line without '=' counts as
    // nothing chosen.
    std::string line = box->resultText;
    size_t eq = line.find('=');
    if (eq != std::string::npos) chosen = Trimmed(line.substr(eq + 1));
  }
  TextBoxDestroy(box);
  return chosen;
}

// F2 in any field ends the dialog for the nickname list.
int AttachKey(int key, std::string&, int) { return key == KEY_F2 ? -KEY_F2 : key; }

APIRET AttachShare(char letter, const std::string& driver, const std::string& shared) {
  // A count of 1, then the network name and its zero byte.
  std::vector<uint8_t> data(shared.size() + 3, 0);
  // The count takes two bytes, low byte first, and the zero fill supplies its high byte and the
  // final terminator. A name of 5 characters makes 8 bytes: count in 0-1, name in 2-6, zero in 7.
  data[0] = 1;
  std::copy(shared.begin(), shared.end(), data.begin() + 2);
  return DosFSAttach(std::string(1, letter) + ":", driver, data.data(), static_cast<uint32_t>(shared.size() + 3),
                     FS_ATTACH);
}

}  // namespace

// Returns 0, CANCELLED or an error code, and sets drive only on success. Only F2 starts another
// pass; the field strings live outside the loop so that they carry over to it.
int AttachRemoteDrive(uint32_t& drive) {
  const std::string free = FreeLetters();
  if (free.empty()) {
    ShowMessage(2117, "", ErrorColour);
    return ERROR_INVALID_DRIVE;
  }
  std::string driver = Attach.driverName.substr(0, 40);
  std::string letter(1, free[0]);
  std::string shared = Attach.sharedName.substr(0, 60);
  for (;;) {
    // Padded again on each pass because a chosen nickname path may be shorter than the field.
    // Trimmed removes the padding after Enter.
    driver.resize(40, ' ');
    shared.resize(60, ' ');
    ButtonList buttons;
    AddButton(buttons, " ~Execute~ ", KEY_ENTER, 0, 0, BUTTON_DEFAULT);
    AddButton(buttons, " ~F2~ List ", KEY_F2, 0, 0, 0);
    AddButton(buttons, " ~Cancel~ ", KEY_ESC, 0, 0, 0);
    WindowPtr w = OpenSystemBox("Assign Drive To Remote File System", 70, 16, std::move(buttons));
    DialogBegin(DialogFieldColour(), DialogActiveColour(), w->buttons.get(), AttachKey);
    WinWrite(w.get(), "FSD Name:", 3, 4, BoxColour);
    WinField(w.get(), driver, 3, 18, "@C@!@S8");
    WinWrite(w.get(), "Drive:", 5, 4, BoxColour);
    WinField(w.get(), letter, 5, 18, "@!$" + free);
    WinWrite(w.get(), "Shared Name:", 7, 4, BoxColour);
    WinField(w.get(), shared, 7, 18, "@C@!@S35");
    WinWrite(w.get(), "Unassigned: " + free.substr(0, 52), 10, 4, BoxColour);
    int key = DialogRun(1);
    DialogEnd();
    WinClose(w.get(), WIN_RESTORE_SCREEN);
    if (key == KEY_F2) {
      std::string path = ChooseNickname();
      // An empty choice leaves the shared name as it was.
      if (!path.empty()) shared = path.substr(0, 60);
      continue;
    }
    if (key != KEY_ENTER) return CANCELLED;
    driver = Trimmed(driver);
    shared = Trimmed(shared);
    // Remembered before the attach, so a failed attempt still fills in the next dialog.
    // NicknameFor then works on a copy, which keeps the name as entered here.
    Attach.driverName = driver;
    Attach.sharedName = shared;
    std::string target = shared;
    NicknameFor(target, 60);
    // An empty letter becomes a space, which is never in the free list and so fails the check
    // below.
    char c = letter.empty() ? ' ' : letter[0];
    if (free.find(c) == std::string::npos) return ERROR_INVALID_DRIVE;
    if (APIRET rc = AttachShare(c, driver, target)) {
      ReportError(rc, "DosFSAttach()");
      return static_cast<int>(rc);
    }
    // Drive numbers count from 1: 'C' gives 3.
    drive = static_cast<uint32_t>(c - 'A' + 1);
    DriveRecordOf(drive).lastError = 0;
    DosSetDefaultDisk(drive);
    return 0;
  }
}

// Keeps asking until Esc and returns the outcome of the last attempt, so a success clears an
// earlier failure. The caller's drive changes only when the current drive is the one detached.
int DetachDrive(uint32_t& drive) {
  int result = 0;
  for (;;) {
    int letter = DrivePopup(" Detach Drive ", 'C');
    if (letter == KEY_ESC) return result;
    const uint32_t number = static_cast<uint32_t>(letter - 'A' + 1);
    const std::string device = std::string(1, static_cast<char>(letter)) + ":";
    FSQBUFFER2 info;
    // The detach calls below need the driver name from this query. A failure here comes before the
    // default disk is touched.
    if (APIRET rc = DosQueryFSAttach(device, 0, FSAIL_QUERYNAME, info)) {
      ReportError(rc, "GetFSDName()");
      result = static_cast<int>(rc);
      continue;
    }
    uint32_t current = 0, map = 0;
    DosQueryCurrentDisk(&current, &map);
    const bool wasCurrent = number == current;
    if (wasCurrent) {
      // The default moves off the drive before it is detached; 3 (C:) stands in when no boot drive
      // is known.
      uint32_t boot = BootDrive() != 0 ? BootDrive() : 3;
      DosSetDefaultDisk(boot);
      drive = boot;
    }
    APIRET rc = DosFSAttach(device, info.szFSDName, nullptr, 0, FS_DETACH);
    bool declined = false;
    if (rc == ERROR_DEVICE_IN_USE) {
      // Forcing ends the open files: only after a Yes.
      if (MessageBox("Files are open on drive " + device + "||Detach anyway ?", 'N', WarnColour, 1) == 'Y')
        rc = DosFSAttach(device, info.szFSDName, nullptr, 0, FS_DETACH_FORCE);
      else
        declined = true;
    }
    if (rc != NO_ERROR) {
      if (wasCurrent) {
        DosSetDefaultDisk(number);
        drive = number;
      }
      if (!declined) ReportError(rc, "DosFSAttach()");
      result = declined ? CANCELLED : static_cast<int>(rc);
      continue;
    }
    // Only after a successful detach: the old tree and record must not show up under a later drive
    // with the same letter.
    DriveTreeOf(number).root.reset();
    DriveRecordOf(number) = DriveRecord{};
    result = 0;
  }
}
