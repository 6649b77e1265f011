/*
 * Reads a directory through the first panel's masks, draws it once between two frame lines, then
 * waits for keys: code 257 is ignored, any other ends the program.
 */
#include "core/file_panel.h"

#include "core/file_list.h"
#include "core/input.h"
#include "core/startup.h"
#include "ui/screen.h"

namespace {

FileList PanelList[2];

void DrawEntries(const FileList& list) {
  SetAttr(ListColour);
  // On a 25-row screen rows 3 to 20 show entries 1 to 18; later ones are not drawn.
  int last = ScreenRows - 5;
  for (int row = 3, index = 1; row <= last; ++row, ++index) {
    if (index <= list.count) {
      const FileEntry& e = list[index];
      std::string line = IsDirectory(e) ? " \\" : "  ";
      line += EntryName(e);
      WriteStrPadded(line, row, 0, 58);
    } else {
      WriteStrPadded("", row, 0, 58);
    }
  }
}

}  // namespace

void RunFilePanel() {
  FileList& list = PanelList[0];
  ReadDirectory(list, FileMask[0], DirMask[0]);
  ClearRect(2, 0, ScreenRows - 3, 79, PanelColour);
  HLine(1);
  HLine(ScreenRows - 2);
  DrawEntries(list);
  for (;;) {
    int key = GetKeySimple("");
    if (key != 257) ExitProgram();
  }
}
