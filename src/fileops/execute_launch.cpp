// The program launcher and the parameters it hands on.
#include <string>

#include "core/runtime/exit.h"
#include "core/runtime/input.h"
#include "fileops/execute.h"
#include "fileops/path_list.h"
#include "platform/ses/session.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

// Words of typed text: blanks separate, double quotes group (and go).
void SplitWords(std::string_view text, std::vector<std::string>& out) {
  std::string word;
  // inWord is kept apart from word because a quoted word may be empty: a "b c"d "" gives three
  // words, a, b cd and an empty one.
  bool inWord = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) out.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  // The last word has no blank after it to push it. A quote left open ends here too, its blanks
  // kept in the word.
  if (inWord) out.push_back(word);
}

// The word must be exactly the switch: with "/Cdir" the answer is false, and the parameters are
// then split like any program's.
bool IsRunSwitch(std::string_view word) {
  return word.size() == 2 && word[0] == '/' && (UpperChar(static_cast<uint8_t>(word[1])) == 'C' ||
                                                UpperChar(static_cast<uint8_t>(word[1])) == 'K');
}

// A colon counts as well, so "C:PROG" is used as it stands and not searched for.
bool HasDirectory(std::string_view name) { return name.find_first_of(":\\/") != std::string_view::npos; }

// Used twice: on the typed name to skip the search, and on the found name to choose how the
// arguments are built.
bool IsCommandProcessorName(std::string_view name) { return UpperStr(name) == COMMAND_PROCESSOR; }

// The program's full name: as it stands when it has a drive or directory,
// else the first hit in the current directory or along PATH.
APIRET FindProgram(std::string_view name, std::string& found) {
  // No search is made, and found becomes the very constant that StartProgram tests again.
  if (IsCommandProcessorName(name)) {
    found = std::string(COMMAND_PROCESSOR);
    return NO_ERROR;
  }
  if (HasDirectory(name)) {
    found = std::string(name);
    // The query only tells whether the file is there; info is not read, and no extension is tried
    // for such a name.
    FILESTATUS3 info;
    return DosQueryPathInfo(name, FIL_STANDARD, info);
  }
  constexpr uint32_t HOW = SEARCH_CUR_DIRECTORY | SEARCH_ENVIRONMENT | SEARCH_IGNORENETERRS;
  APIRET rc = DosSearchPath(HOW, "PATH", name, found);
  for (const char* ext : {".EXE", ".COM", ".CMD", ".BAT"}) {
    // Checked before each further try, so the first hit ends the search. Otherwise the error
    // returned is that of the ".BAT" try.
    if (rc == NO_ERROR) break;
    rc = DosSearchPath(HOW, "PATH", std::string(name) + ext, found);
  }
  return rc;
}

}  // namespace

std::string ParamsText(const Params& params) {
  std::string out;
  for (const ParamPiece& p : params) {
    if (p.text.empty()) continue;
    if (!out.empty()) out += ' ';
    bool quote = p.isName && p.text.find(' ') != std::string::npos;
    out += quote ? "\"" + p.text + "\"" : p.text;
  }
  return out;
}

std::vector<SESARG> ParamsArguments(const Params& params) {
  std::vector<SESARG> args;
  for (const ParamPiece& p : params) {
    if (p.isName) {
      args.push_back({p.text, true});
      continue;
    }
    // Split piece by piece, so a quote left open in one piece does not reach into the next.
    std::vector<std::string> words;
    SplitWords(p.text, words);
    for (std::string& w : words) args.push_back({std::move(w), false});
  }
  return args;
}

std::vector<SESARG> CommandProcessorArguments(const Params& params) {
  // The first word decides: "/C" runs a command line, made of the typed
  // text as typed and the names (which the platform quotes).
  size_t first = 0;
  while (first < params.size() && !params[first].isName && TrimLeft(params[first].text).empty()) ++first;
  // With only blank text, or a name as the first piece that counts, there is no switch to look
  // for.
  if (first == params.size() || params[first].isName) return ParamsArguments(params);
  std::string head = TrimLeft(params[first].text);
  // "/c dir *.txt" is cut at 2: word is "/c" and rest becomes "dir *.txt". Quotes in rest stay,
  // unlike in SplitWords, because the shell reads them.
  size_t cut = head.find(' ');
  std::string word = head.substr(0, cut);
  if (!IsRunSwitch(word)) return ParamsArguments(params);
  std::vector<SESARG> args{{word, false}};
  std::string rest = cut == std::string::npos ? std::string() : TrimRight(TrimLeft(head.substr(cut)));
  if (!rest.empty()) args.push_back({rest, false});
  for (size_t i = first + 1; i < params.size(); ++i) {
    const ParamPiece& p = params[i];
    // A name is not trimmed, since its blanks belong to it.
    std::string text = p.isName ? p.text : TrimRight(TrimLeft(p.text));
    if (!text.empty()) args.push_back({text, p.isName});
  }
  return args;
}

int StartProgram(std::string_view program, const Params& params, int sessionType, bool related) {
  std::string name = TrimRight(TrimLeft(program));
  std::string found;
  if (APIRET rc = FindProgram(name, found)) {
    ReportError(rc, name);
    return static_cast<int>(rc);
  }
  uint32_t appType = 0;
  if (APIRET rc = DosQueryAppType(found, &appType)) {
    ReportError(rc, found);
    return static_cast<int>(rc);
  }
  STARTDATA sd;
  sd.related = related ? 1 : 0;
  sd.pgmTitle = ProductName + "  : " + name;
  sd.pgmName = found;
  // FAPPTYP_WINDOWAPI is both the mask of the type bits and one of the values under it, hence the
  // comparison for equality. The file's type goes first: a PM program stays PM whatever
  // sessionType asks, and one that cannot run in a window gets the full screen. The default 0 ends
  // as windowed.
  const uint32_t kind = appType & FAPPTYP_WINDOWAPI;
  if (kind == FAPPTYP_WINDOWAPI) sd.sessionType = SSF_TYPE_PM;
  else if (kind == FAPPTYP_NOTWINDOWCOMPAT || sessionType == SSF_TYPE_FULLSCREEN) sd.sessionType = SSF_TYPE_FULLSCREEN;
  else sd.sessionType = SSF_TYPE_WINDOWABLEVIO;
  sd.args = IsCommandProcessorName(found) ? CommandProcessorArguments(params) : ParamsArguments(params);

  RESULTCODES result;
  HoldInput();
  APIRET rc = DosStartSession(sd, result);
  // Released before rc is looked at, so the error return below cannot leave the input held.
  ReleaseInput();
  FlushKeys();
  if (rc != NO_ERROR) {
    ReportError(rc, sd.pgmTitle);
    return static_cast<int>(rc);
  }
  // Added once the start succeeded, before the program's own result is judged; a program that
  // fails by itself is still listed, and the launcher returns 0.
  ProgramListAdd(found);
  if (result.codeTerminate != TC_EXIT || result.codeResult != 0) {
    std::string how = result.codeTerminate == TC_EXIT ? "Return code: " : "Ended by signal ";
    OkBox(FitPath(found, 60) + "||" + how + std::to_string(result.codeResult), WarnColour);
  }
  return 0;
}
