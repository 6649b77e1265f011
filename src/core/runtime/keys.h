// Every key code of the program, defined once.
//
// A plain character is its character code; an extended key is 256 plus the
// scan code of the old keyboard.  Menus, key bars and mouse clicks deliver the
// same codes, so code that compares keys uses these names, never numbers.
// Codes from 1000 up are the program's own: menu items and keys that no
// keyboard sends as one code.
#pragma once

// ---- Control characters --------------------------------------------------------
constexpr int KEY_CTRL_A = 1, KEY_CTRL_B = 2, KEY_CTRL_C = 3, KEY_CTRL_D = 4, KEY_CTRL_E = 5,
              KEY_CTRL_F = 6, KEY_CTRL_G = 7, KEY_CTRL_H = 8, KEY_CTRL_I = 9, KEY_CTRL_J = 10,
              KEY_CTRL_K = 11, KEY_CTRL_L = 12, KEY_CTRL_N = 14, KEY_CTRL_O = 15, KEY_CTRL_P = 16,
              KEY_CTRL_Q = 17, KEY_CTRL_R = 18, KEY_CTRL_S = 19, KEY_CTRL_T = 20, KEY_CTRL_U = 21,
              KEY_CTRL_V = 22, KEY_CTRL_W = 23, KEY_CTRL_X = 24, KEY_CTRL_Y = 25, KEY_CTRL_Z = 26;
constexpr int KEY_BACKSPACE = 8;
// Backspace and Ctrl-H both give 8; Backspace carries this scan code
// (TakenScanCode in input.h), Ctrl-H that of the H key.
constexpr int SCAN_BACKSPACE = 0x0E;
constexpr int KEY_TAB = 9;
constexpr int KEY_CTRL_RETURN = 10;   // Ctrl-Enter keeps the line-feed code
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_CTRL_BACKSPACE = 127;

// ---- Extended keys: 256 + scan code --------------------------------------------
constexpr int KEY_EXTENDED = 256;
constexpr int KEY_ALT_ESC = 257;
constexpr int KEY_ALT_BACKSPACE = 270;
constexpr int KEY_SHIFT_TAB = 271;

// Alt with a letter: 256 + the letter key's scan code.
constexpr int KEY_ALT_Q = 272, KEY_ALT_W = 273, KEY_ALT_E = 274, KEY_ALT_R = 275, KEY_ALT_T = 276,
              KEY_ALT_Y = 277, KEY_ALT_U = 278, KEY_ALT_I = 279, KEY_ALT_O = 280, KEY_ALT_P = 281;
constexpr int KEY_ALT_LBRACKET = 282, KEY_ALT_RBRACKET = 283, KEY_ALT_ENTER = 284;
constexpr int KEY_ALT_A = 286, KEY_ALT_S = 287, KEY_ALT_D = 288, KEY_ALT_F = 289, KEY_ALT_G = 290,
              KEY_ALT_H = 291, KEY_ALT_J = 292, KEY_ALT_K = 293, KEY_ALT_L = 294;
constexpr int KEY_ALT_SEMICOLON = 295, KEY_ALT_QUOTE = 296, KEY_ALT_BACKQUOTE = 297,
              KEY_ALT_BACKSLASH = 299;
constexpr int KEY_ALT_Z = 300, KEY_ALT_X = 301, KEY_ALT_C = 302, KEY_ALT_V = 303, KEY_ALT_B = 304,
              KEY_ALT_N = 305, KEY_ALT_M = 306;
constexpr int KEY_ALT_COMMA = 307, KEY_ALT_PERIOD = 308, KEY_ALT_SLASH = 309;

// Function keys.
constexpr int KEY_F1 = 315, KEY_F2 = 316, KEY_F3 = 317, KEY_F4 = 318, KEY_F5 = 319,
              KEY_F6 = 320, KEY_F7 = 321, KEY_F8 = 322, KEY_F9 = 323, KEY_F10 = 324,
              KEY_F11 = 389, KEY_F12 = 390;
constexpr int KEY_SHIFT_F1 = 340, KEY_SHIFT_F2 = 341, KEY_SHIFT_F3 = 342, KEY_SHIFT_F4 = 343,
              KEY_SHIFT_F5 = 344, KEY_SHIFT_F6 = 345, KEY_SHIFT_F7 = 346, KEY_SHIFT_F8 = 347,
              KEY_SHIFT_F9 = 348, KEY_SHIFT_F10 = 349, KEY_SHIFT_F11 = 391, KEY_SHIFT_F12 = 392;
constexpr int KEY_CTRL_F1 = 350, KEY_CTRL_F2 = 351, KEY_CTRL_F3 = 352, KEY_CTRL_F4 = 353,
              KEY_CTRL_F5 = 354, KEY_CTRL_F6 = 355, KEY_CTRL_F7 = 356, KEY_CTRL_F8 = 357,
              KEY_CTRL_F9 = 358, KEY_CTRL_F10 = 359, KEY_CTRL_F11 = 393, KEY_CTRL_F12 = 394;
constexpr int KEY_ALT_F1 = 360, KEY_ALT_F2 = 361, KEY_ALT_F3 = 362, KEY_ALT_F4 = 363,
              KEY_ALT_F5 = 364, KEY_ALT_F6 = 365, KEY_ALT_F7 = 366, KEY_ALT_F8 = 367,
              KEY_ALT_F9 = 368, KEY_ALT_F10 = 369, KEY_ALT_F11 = 395, KEY_ALT_F12 = 396;

// Cursor block.
constexpr int KEY_HOME = 327, KEY_UP = 328, KEY_PGUP = 329, KEY_LEFT = 331, KEY_CENTRE = 332,
              KEY_RIGHT = 333, KEY_END = 335, KEY_DOWN = 336, KEY_PGDN = 337, KEY_INS = 338,
              KEY_DEL = 339;
constexpr int KEY_CTRL_LEFT = 371, KEY_CTRL_RIGHT = 372, KEY_CTRL_END = 373, KEY_CTRL_PGDN = 374,
              KEY_CTRL_HOME = 375, KEY_CTRL_PGUP = 388, KEY_CTRL_UP = 397, KEY_CTRL_DOWN = 401,
              KEY_CTRL_INS = 402, KEY_CTRL_DEL = 403, KEY_CTRL_TAB = 404;
constexpr int KEY_ALT_HOME = 407, KEY_ALT_UP = 408, KEY_ALT_PGUP = 409, KEY_ALT_LEFT = 411,
              KEY_ALT_RIGHT = 413, KEY_ALT_END = 415, KEY_ALT_DOWN = 416, KEY_ALT_PGDN = 417,
              KEY_ALT_INS = 418, KEY_ALT_DEL = 419;

// Alt with a digit row key.
constexpr int KEY_ALT_1 = 376, KEY_ALT_2 = 377, KEY_ALT_3 = 378, KEY_ALT_4 = 379, KEY_ALT_5 = 380,
              KEY_ALT_6 = 381, KEY_ALT_7 = 382, KEY_ALT_8 = 383, KEY_ALT_9 = 384, KEY_ALT_0 = 385,
              KEY_ALT_MINUS = 386, KEY_ALT_EQUALS = 387;

// Ctrl-M: Enter and Ctrl-M are one byte on a terminal; the keyboard layer
// tells them apart where the terminal can and gives Ctrl-M this code.
constexpr int KEY_CTRL_M = 511;

// ---- Keys with a role of their own ---------------------------------------------
// Alt-Esc is never delivered by the keyboard layer: start-up and the tests
// queue it so that a pass of the file panel finishes without waiting.
constexpr int KEY_DUMMY = KEY_ALT_ESC;
// The speed keys of the mouse: Alt-] and Alt-/.
constexpr int KEY_MOUSE_FASTER = KEY_ALT_RBRACKET;
constexpr int KEY_MOUSE_SLOWER = KEY_ALT_SLASH;

// ---- The program's own codes -----------------------------------------------------
constexpr int KEY_EDITOR_NAME = 1001;   // menu "Name of Editor"
constexpr int KEY_MARK_BY_MASK = 1002;  // '+' and '-' after the file panel's normalisation
// The Net menu's "Who am I", "Logon" and "Logoff".
constexpr int KEY_NET_WHO_AM_I = 1110, KEY_NET_LOGON = 1111, KEY_NET_LOGOFF = 1112;
// Shift-Enter, "Execute any Program": a terminal that sends Shift-Enter as
// a key of its own (and cannot say when Shift is held) delivers this code,
// and the menu item gives the same.
constexpr int KEY_SHIFT_ENTER = 2001;
