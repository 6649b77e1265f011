/*
 * Connects the file panel's command hooks to the drive and system functions.
 * RegisterSystemCommands fills the table behind PanelHooks, so it has to run before a command is
 * started through a hook. Functions whose arguments differ from the hook's get a small adapter,
 * which supplies the drive; the others are stored directly.
 */
#include "system/system_register.h"

#include "core/panel/panel_commands_hooks.h"
#include "system/drives.h"
#include "system/system_tools.h"

namespace {

uint32_t CurrentDiskNumber() {
  uint32_t drive = 0, map = 0;
  DosQueryCurrentDisk(&drive, &map);
  return drive;
}

int SelectDriveHook() {
  const uint32_t before = CurrentDiskNumber();
  uint32_t drive = before;
  if (SetCurrentDrive(drive) != 0) return 0;
  return 1;
}

int VolumeLabelHook() { return RenameVolumeLabel(0); }
int QuickFormatHook() { return QuickFormat(0); }
int AttachHook() {
  uint32_t drive = 0;
  return AttachRemoteDrive(drive);
}
int DetachHook() {
  uint32_t drive = CurrentDiskNumber();
  // The number is kept before the call because DetachDrive can change drive, and the comparison
  // afterwards decides the result.
  const uint32_t before = drive;
  DetachDrive(drive);
  // The panel reads the new drive when the current one went.
  return drive != before ? 0 : 1;
}

}  // namespace

void RegisterSystemCommands() {
  PanelCommandHooks& hooks = PanelHooks();
  hooks.selectDrive = SelectDriveHook;
  hooks.volumeLabel = VolumeLabelHook;
  hooks.attachDrive = AttachHook;
  hooks.detachDrive = DetachHook;
  hooks.quickFormat = QuickFormatHook;
  hooks.diskSpace = DiskSpaceMonitor;
  hooks.commandSession = CommandProcessor;
  hooks.help = HelpViewer;
  hooks.systemInfo = SystemInfo;
  hooks.editorName = SpecifyEditor;
  hooks.editFile = EditFile;
  hooks.extendedInfo = ExtendedFileInfo;
  hooks.directoryInfo = DirectoryInfo;
  hooks.forgetEditor = ForgetEditor;
}
