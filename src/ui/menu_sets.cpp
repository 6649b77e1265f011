// The menu sets of the main screens: their key bars and menu trees.
#include <string>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "ui/key_bar.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace {

// Turns constant tables into the menu trees and key bars of the main screens. MenuSetTree is the
// way in: on the first request for a set it creates the key bar, appends the set's own bar menus,
// then the shared ones, and stores the finished tree in Trees, where later requests find it. Build
// handles one table at a time and hands each new node its predecessor, so the order of the rows is
// the order of the menus. A screen therefore gets the same nodes on every request, with whatever
// state they hold.
constexpr int AUTO = -2;  // the hot key is the letter after the '~'

// One menu row. Submenu headers carry key 0, the value RunMenu gives when nothing was chosen,
// because a header stands for no command.
struct Def {
  // Build gives a letter outside this list the flags of a submenu item, so a mistyped kind is not
  // reported.
  int kind;  // 'B' bar menu, 'I' item, 'T' toggle, 'S' submenu header, 's' submenu item
  // The text is copied into a node whose label is meant for at most 52 characters, '~' marks and
  // padding included.
  const char* label;
  int key;
  // AUTO, MENU_NO_HOT or an upper-case letter. Build ignores it for bar rows.
  int hot;
};

// One key-bar field: its marked-up label and the key code it stands for. The codes are written
// separately from those in the menu tables, so a changed key has to be changed in both.
struct KeyDef {
  const char* label;
  int key;
};

// Finds the letter that chooses an item in an open menu. Any value but AUTO is returned as it
// stands, so MENU_NO_HOT switches the letter off even if the label has a '~'. With AUTO only the
// first '~' counts: " Mar~k all Files" has it at index 4, so index 5, 'k', gives 'K'.
int HotOf(const char* label, int hot) {
  if (hot != AUTO) return hot;
  std::string_view s(label);
  size_t p = s.find('~');
  // A label without '~', or with it as the last character, has no letter to take. The second test
  // also keeps the read below inside the label.
  if (p == std::string_view::npos || p + 1 >= s.size()) return MENU_NO_HOT;
  // Upper case matches the letters written by hand in the tables.
  return UpperChar(static_cast<uint8_t>(s[p + 1]));
}

// Appends one table to a tree and may be called again for the same tree, as MenuSetTree does for
// the Net and Help menus.
void Build(MenuTree& tree, const Def* defs, size_t n) {
  // Continues behind the last node already there, so a second table joins the chain instead of
  // starting a new one. The tree owns the nodes; this pointer only refers to one and stays valid
  // while the vector grows.
  PullDownMenu* last = tree.nodes.empty() ? nullptr : tree.nodes.back().get();
  for (size_t i = 0; i < n; ++i) {
    const Def& d = defs[i];
    // Every kind but a bar menu includes MENU_ITEM: a toggle gets 2 | 4 = 6, a submenu header 2 |
    // 16 = 18, a submenu item 2 | 8 = 10. Testing for MENU_ITEM alone therefore does not single
    // out plain items.
    int flags = d.kind == 'B' ? MENU_BAR : d.kind == 'I' ? MENU_ITEM : d.kind == 'T' ? (MENU_ITEM | MENU_TOGGLE)
              : d.kind == 'S' ? (MENU_ITEM | MENU_SUBMENU) : (MENU_ITEM | MENU_SUBITEM);
    // Bar rows have 0 in the hot column, which HotOf would pass on as a real value, so they get
    // MENU_NO_HOT here.
    last = AddMenuNode(tree, last, d.label, d.key, d.kind == 'B' ? MENU_NO_HOT : HotOf(d.label, d.hot), flags);
  }
}

// Replaces the tree's key bar pointer with a new bar, so it is to be called once per tree. Fields
// are added in table order.
void BuildKeys(MenuTree& tree, const KeyDef* defs, size_t n) {
  tree.keyBar = KeyBarCreate();
  for (size_t i = 0; i < n; ++i) KeyBarAdd(tree.keyBar, defs[i].label, defs[i].key);
}

// These overloads take the row count from the array type, so a row can be added to a table without
// a count to keep in step.
template <size_t N>
void Build(MenuTree& tree, const Def (&defs)[N]) { Build(tree, defs, N); }
template <size_t N>
void BuildKeys(MenuTree& tree, const KeyDef (&defs)[N]) { BuildKeys(tree, defs, N); }

// ---- Set 1: file panel --------------------------------------------------------
const KeyDef PANEL_KEYS[] = {{"~ESC~", KEY_ESC},      {"~? Mask", '?'}, {"~. Parent", '.'}, {"~L Drive", 'L'},
                             {"~Alt-T~ree", KEY_ALT_T}, {"~Copy", 'C'},   {"~Del", 'D'},      {"~Edit", 'E'},
                             {"~Move", 'M'},       {"~View", 'V'},   {"~F5~Refresh", KEY_F5}, {"~F10~Menu", KEY_F10}};
// The submenu items stand directly below their header, and a row moved away from there would
// change its place in the menu. Hot letters are unique among the direct rows of each bar menu; a
// submenu may reuse them, as 'F' does for Select Files and for Find String. The hot letter need
// not be the key: Attach Server is chosen with 'A' but returns 'J'.
const Def PANEL_MENUS[] = {
    {'B', " ~File ", KEY_ALT_F, 0},
    {'I', " ~Copy                C", 'C', AUTO},
    {'I', " ~Move                M", 'M', AUTO},
    {'I', " ~Get                 G", 'G', AUTO},
    {'I', " ~Delete              D", 'D', AUTO},
    {'I', " ~Rename              R", 'R', AUTO},
    {'I', " ~View/HexEdit        V", 'V', AUTO},
    {'I', " ~Attributes          A", 'A', AUTO},
    {'I', " ~Print File List     P", 'P', AUTO},
    {'I', " ~Toggle File Mark    Space", KEY_SPACE, 'T'},
    {'I', " Mar~k all Files      Ctrl-T", KEY_CTRL_T, 'K'},
    {'I', " ~Seek & Scan Files   Ctrl-S", KEY_CTRL_S, 'S'},
    {'I', " ~Execute File        Return", KEY_ENTER, 'E'},
    {'I', " File ~is Exec. Arg.  ALT-Return", KEY_ALT_ENTER, 'I'},
    {'I', " ~Zoom                Z", 'Z', AUTO},
    {'I', " Show E~xt. Att.      X", 'X', AUTO},
    {'S', " ~Locate List Entry ", 0, 'L'},
    {'s', " ~Find String in Entries   F ", 'F', AUTO},
    {'s', " ~Next Occurrence          N ", 'N', AUTO},
    {'S', " Select ~Files", 0, 'F'},
    {'s', " ~Include Mask    + ", '+', 'I'},
    {'s', " ~Exclude Mask    - ", '-', 'E'},
    {'S', " Case ~of Filename ", 0, 'O'},
    {'s', " Make ~Upper Case     F7 ", KEY_F7, 'U'},
    {'s', " Make ~Lower Case     Shift-F7 ", KEY_SHIFT_F7, 'L'},
    {'I', " ~Quit Program        Alt-X ", KEY_ALT_X, 'Q'},
    {'B', " ~Disk ", KEY_ALT_D, 0},
    {'I', " ~Change Volume Label       Alt-L  ", KEY_ALT_L, 'C'},
    {'I', " Disk ~Space Summary        Ctrl-L ", KEY_CTRL_L, 'S'},
    {'I', " ~Log another Disk          L      ", 'L', AUTO},
    {'I', " ~Quick floppy formatting   Q      ", 'Q', AUTO},
    {'I', " ~Attach Server to Drive    J ", 'J', 'A'},
    {'I', " ~Detach Server from Drive  K ", 'K', 'D'},
    {'B', " ~Options ", KEY_ALT_O, 0},
    {'I', " ~Change To Root        \\ ", '\\', 'C'},
    {'I', " ~Jump to directory...  F4 ", KEY_F4, 'J'},
    {'I', " File & ~Dir Mask       ?", '?', 'D'},
    {'I', " ~Tree View             ALT-T ", KEY_ALT_T, 'T'},
    {'I', " Read Tree ~File        ALT-R ", KEY_ALT_R, 'F'},
    {'I', " Read ~Subtree          F9", KEY_F9, 'S'},
    {'I', " ~Operating System      O ", 'O', AUTO},
    {'I', " ~Refresh Entries       F5 ", KEY_F5, 'R'},
    {'I', " Read QEV.~INI again    Ctrl-F5 ", KEY_CTRL_F5, 'I'},
    {'I', " Call ~Editor           E ", 'E', AUTO},
    {'I', " ~Ascii Table           Alt-A ", KEY_ALT_A, 'A'},
    {'I', " ~Make Directory        F8", KEY_F8, 'M'},
    {'I', " Sho~w Entry Screen     F12", KEY_F12, 'W'},
    {'I', " E~xecute any Program   SHIFT-Return", KEY_SHIFT_ENTER, 'X'},
    {'I', " ~Name of Editor ", KEY_EDITOR_NAME, 'N'},
    {'B', " ~Switches ", KEY_ALT_S, 0},
    {'I', "  File Date ~Mode          F2 ", KEY_F2, 'M'},
    {'I', "  ~File Sort Mode          S ", 'S', 'F'},
    {'T', "  E~xt. Attributes         Ctrl-X ", KEY_CTRL_X, 'X'},
    {'T', "  ~Confirm                 Alt-C ", KEY_ALT_C, 'C'},
    {'T', "  Spl~it Screen            Ctrl-Return ", KEY_CTRL_RETURN, 'I'},
    {'T', "  Show HPFS386 ~Dir Sizes  Ctrl-H ", KEY_CTRL_H, 'D'},
    {'B', " ~Marked ", KEY_ALT_M, 0},
    {'I', " ~Copy                 Ctrl-C ", KEY_CTRL_C, AUTO},
    {'I', " ~Move                 Ctrl-M ", KEY_CTRL_M, AUTO},
    {'I', " ~Delete               Ctrl-D ", KEY_CTRL_D, AUTO},
    {'I', " ~View                 Ctrl-V ", KEY_CTRL_V, AUTO},
    {'I', " ~Attributes           Ctrl-A ", KEY_CTRL_A, AUTO},
    {'I', " ~Print File List      Ctrl-P ", KEY_CTRL_P, AUTO},
    {'I', " ~Find String          Ctrl-F ", KEY_CTRL_F, AUTO},
    {'I', " ~Unmark all Files     Ctrl-U ", KEY_CTRL_U, AUTO},
    {'I', " C~ompare Files        Ctrl-F6 ", KEY_CTRL_F6, 'O'},
    {'I', " ~Lower/Upper Case...  Ctrl-F7 ", KEY_CTRL_F7, 'L'},
};

// ---- Set 2: directory tree -------------------------------------------------------
const KeyDef TREE_KEYS[] = {{"~ESC~", KEY_ESC},        {"~TAB~ List Mode", KEY_TAB}, {"~\\Root", '\\'}, {"~Zoom", 'Z'},
                            {"~F2~ Size Mode", KEY_F2}, {"~L Drive", 'L'},    {"~Print", 'P'},  {"~Find", 'F'},
                            {"~Next", 'N'},        {"~Del", 'D'},           {"~F10~Menu", KEY_F10}};
// Delete and Rename mark a letter in their labels but carry MENU_NO_HOT, so HotOf stores no hot
// key for them; chosen, they still return 'D' and 'R'.
const Def TREE_MENUS[] = {
    {'B', " ~Quit ", KEY_ALT_Q, 0},
    {'I', " ~Quit Program  Alt-X ", KEY_ALT_X, AUTO},
    {'B', " ~Disk ", KEY_ALT_D, 0},
    {'I', " ~Change Volume Label  Alt-L  ", KEY_ALT_L, AUTO},
    {'I', " ~Log another Disk     L      ", 'L', AUTO},
    {'B', " ~Options ", KEY_ALT_O, 0},
    {'I', " Space ~Management   TAB", KEY_TAB, AUTO},
    {'I', " Refresh ~Tree       F5 ", KEY_F5, AUTO},
    {'I', " Refresh ~Subtree    Ctrl-F5 ", KEY_CTRL_F5, AUTO},
    {'I', " ~Read Subtree       F9", KEY_F9, AUTO},
    {'I', " Read  Tree ~File    ALT-R ", KEY_ALT_R, AUTO},
    {'I', " ~Write Tree File    ALT-W ", KEY_ALT_W, AUTO},
    {'I', " ~Change To Root     \\", '\\', AUTO},
    {'I', " ~Operating System   O", 'O', AUTO},
    {'I', " ~Print Tree         P", 'P', AUTO},
    {'I', " ~Ascii Table        Alt-A ", KEY_ALT_A, AUTO},
    {'B', " ~Switches ", KEY_ALT_S, 0},
    {'I', " ~Directory Size Mode  F2 ", KEY_F2, AUTO},
    {'B', " D~irectory ", KEY_ALT_I, 0},
    {'I', " ~Make              F8", KEY_F8, AUTO},
    {'I', " ~Delete            D ", 'D', MENU_NO_HOT},
    {'I', " ~Rename            R ", 'R', MENU_NO_HOT},
    {'I', " Show E~xt. Att.    X", 'X', AUTO},
    {'I', " ~Zoom Name         Z ", 'Z', AUTO},
    {'I', " ~Find Name         F ", 'F', AUTO},
    {'I', " ~Next Find         N ", 'N', AUTO},
    {'I', " ~Hide              - ", '-', 'H'},
    {'I', " ~Show              + ", '+', 'S'},
    {'I', " ~Tree Filter       Ctrl-F ", KEY_CTRL_F, 'T'},
    {'I', " Show ~1 Level      1 ", '1', AUTO},
    {'I', " Show ~2 Level      2 ", '2', AUTO},
    {'I', " Show ~All Levels   0 ", '0', 'A'},
    {'I', " Make ~Upper Case   F7 ", KEY_F7, AUTO},
    {'I', " Make ~Lower Case   Shift F7 ", KEY_SHIFT_F7, AUTO},
};

// ---- Sets 3 and 9: file viewer ----------------------------------------------------
const KeyDef VIEWER_KEYS[] = {{"~ESC~", KEY_ESC},      {"~F2~ Mode", KEY_F2}, {"~Edit", 'E'},     {"~Find", 'F'},
                              {"~Next Find", 'N'}, {"~ HOME ~", KEY_HOME},  {"~ END ~", KEY_END},  {"~F10~Menu", KEY_F10}};
// Sets 3 and 9 both use this table, so a row changed here changes both screens. The toggle is
// looked up by its key 'U', which must stay the same wherever its state is bound or asked for.
const Def VIEWER_MENUS[] = {
    {'B', " ~File ", KEY_ALT_F, 0},
    {'I', " ~Quit Program     Alt-X ", KEY_ALT_X, AUTO},
    {'I', " ~View Next File   TAB", KEY_TAB, 'V'},
    {'I', " ~Edit File (Hex)  E", 'E', AUTO},
    {'B', " ~Options ", KEY_ALT_O, 0},
    {'I', " ~Refresh Filesize  F5 ", KEY_F5, 'R'},
    {'I', " ~Ascii Table       Alt-A ", KEY_ALT_A, AUTO},
    {'I', " ~Find String...    F ", 'F', AUTO},
    {'I', " ~Next Occurrence   N ", 'N', AUTO},
    {'I', " Go To ~Offset      O ", 'O', AUTO},
    {'I', " ~Set Marker...     S ", 'S', AUTO},
    {'I', " ~Go To Marker...   G ", 'G', AUTO},
    {'T', "  ~UTF-8 Text        U ", 'U', 'U'},
    {'B', " ~Switches ", KEY_ALT_S, 0},
    {'I', " ~Toggle Hex/Ascii   F2 ", KEY_F2, 'T'},
    {'I', " ~Formatted/Raw      CTRL-F2", KEY_CTRL_F2, 'F'},
};

// ---- Set 6: hex editor ------------------------------------------------------------
const KeyDef HEX_KEYS[] = {{"~ESC~", KEY_ESC},
                           {"~TAB~ Hex/Ascii", KEY_TAB},
                           {"~F4~ Save", KEY_F4},
                           {"~HOME~ Begin of Line", KEY_HOME},
                           {"~END~ End of Line", KEY_END},
                           {"~F10~Menu", KEY_F10}};
// Save returns F4, the same code as the Save field in HEX_KEYS; neither table is derived from the
// other. This set gets the Help menu but no Net menu.
const Def HEX_MENUS[] = {
    {'B', " ~File ", KEY_ALT_F, 0},
    {'I', " ~Save File       F4 ", KEY_F4, 'S'},
    {'I', " ~Quit Program    Alt-X ", KEY_ALT_X, AUTO},
    {'B', " ~Options ", KEY_ALT_O, 0},
    {'I', " ~Ascii Table       Alt-A ", KEY_ALT_A, AUTO},
    {'B', " ~Switches ", KEY_ALT_S, 0},
    {'I', " ~Toggle Hex/Ascii  F2 ", KEY_F2, 'T'},
};

// ---- Net and Help --------------------------------------------------------------------
const Def NET_MENU[] = {
    {'B', " ~Net ", KEY_ALT_N, 0},
    {'I', " Local ~Connections      Alt-F1", KEY_ALT_F1, AUTO},
    {'I', " ~Users                  Alt-F2", KEY_ALT_F2, AUTO},
    {'I', " ~Groups                 Alt-F3", KEY_ALT_F3, AUTO},
    {'I', " Aliased ~Resources      Alt-F4", KEY_ALT_F4, AUTO},
    {'I', " Shared ~Netnames        Alt-F5", KEY_ALT_F5, AUTO},
    {'I', " ~Public Applications    Alt-F6", KEY_ALT_F6, AUTO},
    {'I', " ~Files                  Alt-F7", KEY_ALT_F7, AUTO},
    {'I', " ~Sessions               Alt-F8", KEY_ALT_F8, AUTO},
    {'I', " ~Access & Size Control  Alt-F9", KEY_ALT_F9, AUTO},
    {'I', " E~xecute Net Admin      Alt-F10", KEY_ALT_F10, AUTO},
    {'I', " Print ~Queues           Alt-F11", KEY_ALT_F11, AUTO},
    {'I', " ~More KELDAR/2 Options  Alt-F12", KEY_ALT_F12, AUTO},
    {'I', " ~Who am I", KEY_NET_WHO_AM_I, AUTO},
    {'I', " ~Logon", KEY_NET_LOGON, AUTO},
    {'I', " L~ogoff", KEY_NET_LOGOFF, AUTO},
};
// Appended to every tree after all other tables, which makes Help the last bar menu of each set.
const Def HELP_MENU[] = {
    {'B', " ~Help ", KEY_ALT_H, 0},
    {'I', " ~Help Screen   F1", KEY_F1, 'H'},
    {'I', " ~System Info   Ctrl-F12", KEY_CTRL_F12, 'S'},
};

// Indexed directly by set number; an empty slot means not built yet. Set 9 is served from slot 3,
// so its own slot stays empty.
MenuTree* Trees[10] = {};

}  // namespace

// The caller gets a pointer it must not delete, since the same tree is handed out again. An
// unknown set number gives nullptr and builds nothing.
MenuTree* MenuSetTree(int menuSet) {
  // Has to come before the lookup: both viewer sets then share one tree, with one key bar and one
  // set of toggle checks.
  if (menuSet == MENU_SET_LIST) menuSet = MENU_SET_VIEWER;
  // Also guards the array index: 12 or -1 returns here and never reaches Trees. A new set must be
  // added to this test and to the switch, and its number must fit the array.
  if (menuSet != MENU_SET_PANEL && menuSet != MENU_SET_TREE && menuSet != MENU_SET_VIEWER && menuSet != MENU_SET_HEX)
    return nullptr;
  if (Trees[menuSet] != nullptr) return Trees[menuSet];
  auto* tree = new MenuTree;  // kept for the run of the program
  // No default is needed, as the test above lets through only the four sets handled here.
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
      // The margin differs by set: 2 here, 1 for the hex editor, and the default 0 for the panel
      // and the tree.
      tree->keyBarMargin = 2;
      break;
    case MENU_SET_HEX:
      BuildKeys(*tree, HEX_KEYS);
      Build(*tree, HEX_MENUS);
      tree->keyBarMargin = 1;
      break;
  }
  // Must follow the switch, because Build appends: Net comes behind the set's own menus and before
  // Help.
  if (menuSet == MENU_SET_PANEL || menuSet == MENU_SET_TREE) Build(*tree, NET_MENU);
  Build(*tree, HELP_MENU);
  // Stored only once complete, so a slot never refers to a half-built tree.
  Trees[menuSet] = tree;
  return tree;
}
