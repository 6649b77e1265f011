// The menu sets of the main screens: their key bars and menu trees.
#include <string>

#include "ui/key_bar.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace {

constexpr int AUTO = -2;  // the hot key is the letter after the '~'

struct Def {
  int kind;  // 'B' bar menu, 'I' item, 'T' toggle, 'S' submenu header, 's' submenu item
  const char* label;
  int key;
  int hot;
};

struct KeyDef {
  const char* label;
  int key;
};

int HotOf(const char* label, int hot) {
  if (hot != AUTO) return hot;
  std::string_view s(label);
  size_t p = s.find('~');
  if (p == std::string_view::npos || p + 1 >= s.size()) return MENU_NO_HOT;
  return UpperChar(static_cast<uint8_t>(s[p + 1]));
}

void Build(MenuTree& tree, const Def* defs, size_t n) {
  PullDownMenu* last = tree.nodes.empty() ? nullptr : tree.nodes.back().get();
  for (size_t i = 0; i < n; ++i) {
    const Def& d = defs[i];
    int flags = d.kind == 'B' ? MENU_BAR : d.kind == 'I' ? MENU_ITEM : d.kind == 'T' ? (MENU_ITEM | MENU_TOGGLE)
              : d.kind == 'S' ? (MENU_ITEM | MENU_SUBMENU) : (MENU_ITEM | MENU_SUBITEM);
    last = AddMenuNode(tree, last, d.label, d.key, d.kind == 'B' ? MENU_NO_HOT : HotOf(d.label, d.hot), flags);
  }
}

void BuildKeys(MenuTree& tree, const KeyDef* defs, size_t n) {
  tree.keyBar = KeyBarCreate();
  for (size_t i = 0; i < n; ++i) KeyBarAdd(tree.keyBar, defs[i].label, defs[i].key);
}

template <size_t N>
void Build(MenuTree& tree, const Def (&defs)[N]) { Build(tree, defs, N); }
template <size_t N>
void BuildKeys(MenuTree& tree, const KeyDef (&defs)[N]) { BuildKeys(tree, defs, N); }

// ---- Set 1: file panel --------------------------------------------------------
const KeyDef PANEL_KEYS[] = {{"~ESC~", 27},      {"~? Mask", 63}, {"~. Parent", 46}, {"~L Drive", 76},
                             {"~Alt-T~ree", 276}, {"~Copy", 67},   {"~Del", 68},      {"~Edit", 69},
                             {"~Move", 77},       {"~View", 86},   {"~F5~Refresh", 319}, {"~F10~Menu", 324}};
const Def PANEL_MENUS[] = {
    {'B', " ~File ", 289, 0},
    {'I', " ~Copy                C", 67, AUTO},
    {'I', " ~Move                M", 77, AUTO},
    {'I', " ~Get                 G", 71, AUTO},
    {'I', " ~Delete              D", 68, AUTO},
    {'I', " ~Rename              R", 82, AUTO},
    {'I', " ~View/HexEdit        V", 86, AUTO},
    {'I', " ~Attributes          A", 65, AUTO},
    {'I', " ~Print File List     P", 80, AUTO},
    {'I', " ~Toggle File Mark    Space", 32, 'T'},
    {'I', " Mar~k all Files      Ctrl-T", 20, 'K'},
    {'I', " ~Seek & Scan Files   Ctrl-S", 19, 'S'},
    {'I', " ~Execute File        Return", 13, 'E'},
    {'I', " File ~is Exec. Arg.  ALT-Return", 284, 'I'},
    {'I', " ~Zoom                Z", 90, AUTO},
    {'I', " Show E~xt. Att.      X", 88, AUTO},
    {'S', " ~Locate List Entry ", 0, 'L'},
    {'s', " ~Find String in Entries   F ", 70, AUTO},
    {'s', " ~Next Occurrence          N ", 78, AUTO},
    {'S', " Select ~Files", 0, 'F'},
    {'s', " ~Include Mask    + ", 43, 'I'},
    {'s', " ~Exclude Mask    - ", 45, 'E'},
    {'S', " Case ~of Filename ", 0, 'O'},
    {'s', " Make ~Upper Case     F7 ", 321, 'U'},
    {'s', " Make ~Lower Case     Shift-F7 ", 346, 'L'},
    {'I', " ~Quit Program        Alt-X ", 301, 'Q'},
    {'B', " ~Disk ", 288, 0},
    {'I', " ~Change Volume Label       Alt-L  ", 294, 'C'},
    {'I', " Disk ~Space Summary        Ctrl-L ", 12, 'S'},
    {'I', " ~Log another Disk          L      ", 76, AUTO},
    {'I', " ~Quick floppy formatting   Q      ", 81, AUTO},
    {'I', " ~Attach Server to Drive    J ", 74, 'A'},
    {'I', " ~Detach Server from Drive  K ", 75, 'D'},
    {'B', " ~Options ", 280, 0},
    {'I', " ~Change To Root        \\ ", 92, 'C'},
    {'I', " ~Jump to directory...  F4 ", 318, 'J'},
    {'I', " File & ~Dir Mask       ?", 63, 'D'},
    {'I', " ~Tree View             ALT-T ", 276, 'T'},
    {'I', " Read Tree ~File        ALT-R ", 275, 'F'},
    {'I', " Read ~Subtree          F9", 323, 'S'},
    {'I', " ~Operating System      O ", 79, AUTO},
    {'I', " ~Refresh Entries       F5 ", 319, 'R'},
    {'I', " Read QEV.~INI again    Ctrl-F5 ", 354, 'I'},
    {'I', " Call ~Editor           E ", 69, AUTO},
    {'I', " ~Ascii Table           Alt-A ", 286, 'A'},
    {'I', " ~Make Directory        F8", 322, 'M'},
    {'I', " Sho~w Entry Screen     F12", 390, 'W'},
    {'I', " E~xecute any Program   SHIFT-Return", 2001, 'X'},
    {'I', " ~Name of Editor ", 1001, 'N'},
    {'B', " ~Switches ", 287, 0},
    {'I', "  File Date ~Mode          F2 ", 316, 'M'},
    {'I', "  ~File Sort Mode          S ", 83, 'F'},
    {'T', "  E~xt. Attributes         Ctrl-X ", 24, 'X'},
    {'T', "  ~Confirm                 Alt-C ", 302, 'C'},
    {'T', "  Spl~it Screen            Ctrl-Return ", 10, 'I'},
    {'T', "  Show HPFS386 ~Dir Sizes  Ctrl-H ", 8, 'D'},
    {'B', " ~Marked ", 306, 0},
    {'I', " ~Copy                 Ctrl-C ", 3, AUTO},
    {'I', " ~Move                 Ctrl-M ", 511, AUTO},
    {'I', " ~Delete               Ctrl-D ", 4, AUTO},
    {'I', " ~View                 Ctrl-V ", 22, AUTO},
    {'I', " ~Attributes           Ctrl-A ", 1, AUTO},
    {'I', " ~Print File List      Ctrl-P ", 16, AUTO},
    {'I', " ~Find String          Ctrl-F ", 6, AUTO},
    {'I', " ~Unmark all Files     Ctrl-U ", 21, AUTO},
    {'I', " C~ompare Files        Ctrl-F6 ", 355, 'O'},
    {'I', " ~Lower/Upper Case...  Ctrl-F7 ", 356, 'L'},
};

// ---- Set 2: directory tree -------------------------------------------------------
const KeyDef TREE_KEYS[] = {{"~ESC~", 27},        {"~TAB~ List Mode", 9}, {"~\\Root", 92}, {"~Zoom", 90},
                            {"~F2~ Size Mode", 316}, {"~L Drive", 76},    {"~Print", 80},  {"~Find", 70},
                            {"~Next", 78},        {"~Del", 68},           {"~F10~Menu", 324}};
const Def TREE_MENUS[] = {
    {'B', " ~Quit ", 272, 0},
    {'I', " ~Quit Program  Alt-X ", 301, AUTO},
    {'B', " ~Disk ", 288, 0},
    {'I', " ~Change Volume Label  Alt-L  ", 294, AUTO},
    {'I', " ~Log another Disk     L      ", 76, AUTO},
    {'B', " ~Options ", 280, 0},
    {'I', " Space ~Management   TAB", 9, AUTO},
    {'I', " Refresh ~Tree       F5 ", 319, AUTO},
    {'I', " Refresh ~Subtree    Ctrl-F5 ", 354, AUTO},
    {'I', " ~Read Subtree       F9", 323, AUTO},
    {'I', " Read  Tree ~File    ALT-R ", 275, AUTO},
    {'I', " ~Write Tree File    ALT-W ", 273, AUTO},
    {'I', " ~Change To Root     \\", 92, AUTO},
    {'I', " ~Operating System   O", 79, AUTO},
    {'I', " ~Print Tree         P", 80, AUTO},
    {'I', " ~Ascii Table        Alt-A ", 286, AUTO},
    {'B', " ~Switches ", 287, 0},
    {'I', " ~Directory Size Mode  F2 ", 316, AUTO},
    {'B', " D~irectory ", 279, 0},
    {'I', " ~Make              F8", 322, AUTO},
    {'I', " ~Delete            D ", 68, MENU_NO_HOT},
    {'I', " ~Rename            R ", 82, MENU_NO_HOT},
    {'I', " Show E~xt. Att.    X", 88, AUTO},
    {'I', " ~Zoom Name         Z ", 90, AUTO},
    {'I', " ~Find Name         F ", 70, AUTO},
    {'I', " ~Next Find         N ", 78, AUTO},
    {'I', " ~Hide              - ", 45, 'H'},
    {'I', " ~Show              + ", 43, 'S'},
    {'I', " ~Tree Filter       Ctrl-F ", 6, 'T'},
    {'I', " Show ~1 Level      1 ", 49, AUTO},
    {'I', " Show ~2 Level      2 ", 50, AUTO},
    {'I', " Show ~All Levels   0 ", 48, 'A'},
    {'I', " Make ~Upper Case   F7 ", 321, AUTO},
    {'I', " Make ~Lower Case   Shift F7 ", 346, AUTO},
};

// ---- Sets 3 and 9: file viewer ----------------------------------------------------
const KeyDef VIEWER_KEYS[] = {{"~ESC~", 27},      {"~F2~ Mode", 316}, {"~Edit", 69},     {"~Find", 70},
                              {"~Next Find", 78}, {"~ HOME ~", 327},  {"~ END ~", 335},  {"~F10~Menu", 324}};
const Def VIEWER_MENUS[] = {
    {'B', " ~File ", 289, 0},
    {'I', " ~Quit Program     Alt-X ", 301, AUTO},
    {'I', " ~View Next File   TAB", 9, 'V'},
    {'I', " ~Edit File (Hex)  E", 69, AUTO},
    {'B', " ~Options ", 280, 0},
    {'I', " ~Refresh Filesize  F5 ", 319, 'R'},
    {'I', " ~Ascii Table       Alt-A ", 286, AUTO},
    {'I', " ~Find String...    F ", 70, AUTO},
    {'I', " ~Next Occurrence   N ", 78, AUTO},
    {'I', " Go To ~Offset      O ", 79, AUTO},
    {'I', " ~Set Marker...     S ", 83, AUTO},
    {'I', " ~Go To Marker...   G ", 71, AUTO},
    {'T', "  ~UTF-8 Text        U ", 85, 'U'},
    {'B', " ~Switches ", 287, 0},
    {'I', " ~Toggle Hex/Ascii   F2 ", 316, 'T'},
    {'I', " ~Formatted/Raw      CTRL-F2", 351, 'F'},
};

// ---- Set 6: hex editor ------------------------------------------------------------
const KeyDef HEX_KEYS[] = {{"~ESC~", 27},
                           {"~TAB~ Hex/Ascii", 9},
                           {"~F4~ Save", 318},
                           {"~HOME~ Begin of Line", 327},
                           {"~END~ End of Line", 335},
                           {"~F10~Menu", 324}};
const Def HEX_MENUS[] = {
    {'B', " ~File ", 289, 0},
    {'I', " ~Save File       F4 ", 318, 'S'},
    {'I', " ~Quit Program    Alt-X ", 301, AUTO},
    {'B', " ~Options ", 280, 0},
    {'I', " ~Ascii Table       Alt-A ", 286, AUTO},
    {'B', " ~Switches ", 287, 0},
    {'I', " ~Toggle Hex/Ascii  F2 ", 316, 'T'},
};

// ---- Net and Help --------------------------------------------------------------------
const Def NET_MENU[] = {
    {'B', " ~Net ", 305, 0},
    {'I', " Local ~Connections      Alt-F1", 360, AUTO},
    {'I', " ~Users                  Alt-F2", 361, AUTO},
    {'I', " ~Groups                 Alt-F3", 362, AUTO},
    {'I', " Aliased ~Resources      Alt-F4", 363, AUTO},
    {'I', " Shared ~Netnames        Alt-F5", 364, AUTO},
    {'I', " ~Public Applications    Alt-F6", 365, AUTO},
    {'I', " ~Files                  Alt-F7", 366, AUTO},
    {'I', " ~Sessions               Alt-F8", 367, AUTO},
    {'I', " ~Access & Size Control  Alt-F9", 368, AUTO},
    {'I', " E~xecute Net Admin      Alt-F10", 369, AUTO},
    {'I', " Print ~Queues           Alt-F11", 395, AUTO},
    {'I', " ~More KELDAR/2 Options  Alt-F12", 396, AUTO},
    {'I', " ~Who am I", 1110, AUTO},
    {'I', " ~Logon", 1111, AUTO},
    {'I', " L~ogoff", 1112, AUTO},
};
const Def HELP_MENU[] = {
    {'B', " ~Help ", 291, 0},
    {'I', " ~Help Screen   F1", 315, 'H'},
    {'I', " ~System Info   Ctrl-F12", 394, 'S'},
};

MenuTree* Trees[10] = {};

}  // namespace

MenuTree* MenuSetTree(int menuSet) {
  if (menuSet == MENU_SET_LIST) menuSet = MENU_SET_VIEWER;
  if (menuSet != MENU_SET_PANEL && menuSet != MENU_SET_TREE && menuSet != MENU_SET_VIEWER && menuSet != MENU_SET_HEX)
    return nullptr;
  if (Trees[menuSet] != nullptr) return Trees[menuSet];
  auto* tree = new MenuTree;  // kept for the run of the program
  switch (menuSet) {
    case MENU_SET_PANEL:
      BuildKeys(*tree, PANEL_KEYS);
      Build(*tree, PANEL_MENUS);
      break;
    case MENU_SET_TREE:
      BuildKeys(*tree, TREE_KEYS);
      Build(*tree, TREE_MENUS);
      break;
    case MENU_SET_VIEWER:
      BuildKeys(*tree, VIEWER_KEYS);
      Build(*tree, VIEWER_MENUS);
      tree->keyBarMargin = 2;
      break;
    case MENU_SET_HEX:
      BuildKeys(*tree, HEX_KEYS);
      Build(*tree, HEX_MENUS);
      tree->keyBarMargin = 1;
      break;
  }
  if (menuSet == MENU_SET_PANEL || menuSet == MENU_SET_TREE) Build(*tree, NET_MENU);
  Build(*tree, HELP_MENU);
  Trees[menuSet] = tree;
  return tree;
}
