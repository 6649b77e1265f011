/*
 * Sends a typed command line to a server and lists the text that comes back. NetAdminCommand pads
 * the server and the last command to field width, has RunAdminBox edit them in place, trims them
 * and makes the call; the output is then split into lines and handed to a NetScreen list. The key
 * hook AdminFieldKey recognises its fields by two file-level numbers, which RunAdminBox must set
 * before the dialog runs. The last command is kept in a function-local static and so outlives each
 * call.
 */
#include "net/accounts/net_admin.h"

#include <cctype>

#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "net/net_context.h"
#include "net/net_query.h"
#include "net/net_screen.h"
#include "net/server_chooser.h"
#include "platform/lan/lan.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"
#include "net/accounts/logon_text.h"
#include "ui/text_box.h"

namespace {

constexpr size_t COMMAND_MAX = 255;
constexpr uint32_t OUTPUT_BUFFER = 64999;
constexpr int PREPARED_MAX = 15999;
constexpr size_t TITLE_MAX = 79;
constexpr int BOX_WIDTH = 70, BOX_HEIGHT = 14;

// Field numbers as DialogField returned them, renewed each time the box is built.
int serverFieldNo = 0, commandFieldNo = 0;

// The prepared commands of [NetAdmin] in a "Commands" box; Enter puts the
// chosen one into the field.
void ChooseCommand(std::string& text) {
  TextBox* box = TextBoxCreate();
  box->width = 70;
  box->height = static_cast<uint16_t>(ScreenRows - 8);
  box->options = LW_SINGLE_BOX | LW_SHADOW | LW_HBAR | LW_VBAR | LW_ENTER_SELECTS | LW_FIND_KEYS;
  box->title = "Commands";
  // Entries are read by index from 1 until ConfigGet returns nonzero, so PREPARED_MAX is only an
  // upper bound. If a line cannot be added, the box opens with those already in it.
  for (int i = 1; i <= PREPARED_MAX; ++i) {
    std::string line;
    if (ConfigGet(ConfigText, "NetAdmin", "", line, static_cast<int>(COMMAND_MAX) + 1, i)) break;
    if (TextBoxAddLine(box, line) == nullptr) break;
  }
  TextBoxRun(box);
  if (box->resultKey == KEY_ENTER && box->resultText != nullptr) {
    // The text is copied while the box still exists, then padded or cut to the field's length so
    // that the field keeps its width.
    std::string pick = box->resultText;
    pick.resize(text.size(), ' ');
    text = pick.substr(0, text.size());
  }
  TextBoxDestroy(box);
}

// The chooser keys are replaced by KEY_END, whether or not something was picked. F2 and F4 differ
// only in the server list they open; F4 in the command field passes through like other keys.
int AdminFieldKey(int key, std::string& text, int field) {
  if (field == serverFieldNo && (key == KEY_F2 || key == KEY_F4)) {
    std::string pick = text;
    if (ServerChooser(pick, key == KEY_F2 ? SERVERS_KNOWN : SERVERS_OF_DOMAINS) == 0) {
      pick.resize(text.size(), ' ');
      text = pick;
    }
    return KEY_END;
  }
  if (field == commandFieldNo && key == KEY_F2) {
    ChooseCommand(text);
    return KEY_END;
  }
  return key;
}

int RunAdminBox(std::string& server, std::string& command) {
  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame("NET ADMIN", BoxColour, BOX_WIDTH, BOX_HEIGHT);
  ButtonList buttons = ButtonsListServers(r.bottom - 2, r.left + 1);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), AdminFieldKey);
  const int c = r.left + 4;
  LogonLabel("Server  :", r.top + 4, c);
  serverFieldNo = DialogField(server, r.top + 4, c + 10, "@!@C@B");
  LogonLabel("(F2,F4)", r.top + 4, c + 27);
  LogonLabel("Command :", r.top + 6, c);
  commandFieldNo = DialogField(command, r.top + 6, c + 10, "@C@S40");
  LogonLabel("(F2)", r.top + 6, c + 52);
  int key = DialogRun(serverFieldNo);
  DialogEnd();
  FreeButtons(buttons);
  RestoreScreen(saved);
  return key;
}

struct AdminLine {
  std::string text;
};
using AdminScreen = NetScreen<AdminLine>;

void ShowOutputLines(const std::string& target, const std::string& command, std::vector<std::string> lines) {
  AdminScreen s;
  s.look.server = target;
  s.look.title = "NET ADMIN";
  s.look.keys = {{"~Unmark All", 'U'}, {"~Print", 'P'}, {"~Find", 'F'}, {"~Next Find", 'N'}};
  s.look.positionLabel = "Line:";
  s.look.options = LW_HBAR | LW_VBAR | LW_MARKABLE | LW_CLICK_MARKS;
  s.columns.Text(&AdminLine::text, AdminColumnTitle(command), 256);
  std::vector<AdminLine> rows;
  rows.reserve(lines.size());
  for (std::string& l : lines) rows.push_back(AdminLine{std::move(l)});
  // build copies the rows instead of moving them, so it can run again and give the same list.
  // Capturing rows by reference works because NetScreenRun returns before rows goes out of scope.
  s.build = [&rows](std::vector<AdminLine>& out) {
    out = rows;
    return APIRET{0};
  };
  s.onKey = [](AdminScreen& screen, int key, const AdminLine*) {
    if (key == KEY_CTRL_T) {
      ListWindowSetAllMarks(screen.window, 1);
    } else if (key == KEY_CTRL_U || key == 'U' || key == 'u') {
      ListWindowSetAllMarks(screen.window, 0);
    } else {
      return NetKey::Ignored;
    }
    // The flag is added with OR to keep redraw requests that are already pending. It is needed
    // because changing the marks alone does not set it here.
    screen.window->redraw = static_cast<uint16_t>(screen.window->redraw | LW_DRAW_LIST);
    return NetKey::Done;
  };
  NetScreenRun(s);
}

}  // namespace

std::vector<std::string> SplitAdminOutput(std::string_view output) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < output.size(); ++i) {
    // "a\r\n\r\nb" gives "a", an empty line and "b": each CR closes a line even if it is empty,
    // and the index is checked before looking for the LF.
    if (output[i] == '\r') {
      lines.push_back(std::move(line));
      line.clear();
      if (i + 1 < output.size() && output[i + 1] == '\n') ++i;
    } else {
      line += output[i];
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string AdminColumnTitle(std::string_view command) {
  if (command.size() <= TITLE_MAX) return std::string(command);
  constexpr std::string_view MIDDLE = " ... ";
  // 79 less the 5 characters of " ... " leaves 74, so 37 from each end. A command of 100
  // characters shows its characters 0 to 36 and 63 to 99; the two parts cannot overlap, as only
  // commands of 80 or more get here.
  const size_t keep = TITLE_MAX - MIDDLE.size();
  const size_t head = keep / 2, tail = keep - head;
  return std::string(command.substr(0, head)) + std::string(MIDDLE) + std::string(command.substr(command.size() - tail));
}

void NetAdminShowOutput(const std::string& target, const std::string& command, std::string_view output) {
  ShowOutputLines(target, command, SplitAdminOutput(output));
}

std::string& NetAdminLastCommand() {
  static std::string command;
  return command;
}

void NetAdminCommand(std::string& server) {
  std::string& last = NetAdminLastCommand();
  for (;;) {
    std::string serverField = server.substr(0, SERVER_NAME_MAX);
    serverField.resize(SERVER_NAME_MAX, ' ');
    std::string commandField = last.substr(0, COMMAND_MAX);
    commandField.resize(COMMAND_MAX, ' ');
    int key = RunAdminBox(serverField, commandField);
    // Both texts are taken over before the test for Esc, so edits made in a cancelled dialog are
    // still offered next time.
    server = FieldText(serverField);
    last = FieldText(commandField);
    if (key == KEY_ESC) return;
    if (last.empty()) continue;
    if (ApplyServerNickname(server, true) != NO_ERROR) continue;
    const std::string target = TargetName(server);
    PleaseWait("", BoxColour);
    uint16_t result = 0;
    std::string output;
    uint32_t outLen = 0, totalLen = 0;
    APIRET rc = NetServerAdminCommand(target, last, result, OUTPUT_BUFFER, output, outLen, totalLen);
    // Too much data is reported but does not end the round: the part that arrived is still listed.
    // Other errors go back to the dialog.
    if (rc == NERR_TooMuchData) {
      ReportError(rc, "");
    } else if (rc != NO_ERROR) {
      ReportError(rc, target);
      continue;
    }
    // Cuts the buffer to the length the call reported; the minimum prevents resize from
    // lengthening it with NUL characters.
    output.resize(std::min<size_t>(output.size(), outLen));
    NetAdminShowOutput(target, last, output);
  }
}
