// Retrieval of the program's own messages and of the system's texts for
// return codes.
#include "core/runtime/messages.h"

#include <mutex>

#include "platform/msg/msg.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

constexpr size_t SHOW_MESSAGE_SIZE = 4096;
constexpr size_t ERROR_TEXT_SIZE = 3000;
constexpr uint32_t GET_MESSAGE_FAIL_WAIT_MS = 3500;

// Cuts the final line end (CR LF, or a lone LF or CR) of a retrieved text.
void CutFinalLineEnd(std::string& text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
}

}  // namespace

APIRET GetOwnMessage(int number, std::string& text, size_t size, int file) {
  BindProgramMessages();
  std::string_view name = OwnMessageFileName(file);
  APIRET rc = DosGetMessage({std::string()}, text, size, static_cast<uint32_t>(number < 0 ? 0 : number),
                            name.empty() ? std::string_view("?") : name);
  if (rc == NO_ERROR) {
    CutFinalLineEnd(text);
    return NO_ERROR;
  }
  text.clear();
  // The failure is shown briefly over the screen and then taken away, so
  // the caller's own box follows on an undisturbed screen.
  ScreenBuffer saved;
  SaveScreen(saved);
  InfoBox("DosGetMessage(" + std::string(name) + ")||" + ErrorText(rc), ErrorColour, 0, 0);
  SetCursor(0, 0);
  DosSleep(GET_MESSAGE_FAIL_WAIT_MS);
  RestoreScreen(saved);
  return rc;
}

int ShowMessage(int number, std::string_view extraText, uint8_t attr) {
  std::string text;
  if (!extraText.empty()) {
    text.assign(extraText);
    text += "||";
  }
  std::string message;
  size_t room = text.size() < SHOW_MESSAGE_SIZE ? SHOW_MESSAGE_SIZE - text.size() : 1;
  APIRET rc = GetOwnMessage(number, message, room, MSG_FILE_PROGRAM);
  if (rc != NO_ERROR) {
    message = "Undetermined Error";
    attr = 0;
  }
  text += message;
  if (text.size() > SHOW_MESSAGE_SIZE - 1) text.resize(SHOW_MESSAGE_SIZE - 1);
  return OkBox(text, attr == 0 ? ErrorColour : attr);
}

std::string ErrorText(APIRET rc) {
  // One shared text, as callers of the old interface expect; the lock keeps
  // two threads from mixing their texts.
  static std::mutex textLock;
  static std::string shared;
  std::lock_guard<std::mutex> hold(textLock);
  std::string raw;
  APIRET got = DosGetMessage({}, raw, ERROR_TEXT_SIZE, rc, "OSO001.MSG");
  if (got != NO_ERROR && got != ERROR_MR_MSG_TOO_LONG) got = DosGetMessage({}, raw, ERROR_TEXT_SIZE, rc, "NET.MSG");
  if (got != NO_ERROR && got != ERROR_MR_MSG_TOO_LONG) {
    shared = "Error: " + std::to_string(rc);
    return shared;
  }
  CutFinalLineEnd(raw);
  shared.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      shared += "| ";
      continue;
    }
    shared += c;
  }
  if (shared.size() > ERROR_TEXT_SIZE - 1) shared.resize(ERROR_TEXT_SIZE - 1);
  return shared;
}
