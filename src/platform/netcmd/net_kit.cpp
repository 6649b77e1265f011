// The shared kit of the NET command language: output lines, errors and
// the common switch values.
#include "platform/netcmd/net_kit.h"

#include <algorithm>
#include <cstdio>

#include "platform/msg/msg.h"

namespace netcmd {

// Builds the output of the verbs and reads their common values. All text is appended to the output
// string of the context, mostly through Line; nothing is printed directly. Handlers end in Done,
// Fail, Usage or Emit, which write the closing text and give the return code, so a handler simply
// returns their result. The password helpers write their own line on failure, and their callers
// must not report it again.
void Line(Ctx& c, const std::string& text) { c.out += text + "\n"; }

// An empty server name means this machine, whose name is then asked for; if that fails, a general
// phrase takes its place.
std::string ServerLabel(Ctx& c) {
  if (!c.server.empty()) return "\\\\" + c.server;
  WKSTA_INFO_10 w;
  uint32_t avail = 0;
  if (c.b.NetWkstaGetInfo("", 0xFFFFFFFFu, w, avail) == NO_ERROR) return "\\\\" + w.wki10_computername;
  return "this workstation";
}

std::string Pad(std::string s, size_t w) {
  if (s.size() < w) s.append(w - s.size(), ' ');
  return s;
}

void Row(Ctx& c, const std::vector<std::pair<std::string, size_t>>& cells) {
  std::string line;
  size_t col = 0;
  for (const auto& [text, width] : cells) {
    // With widths 8 and 44 the third column starts at 52. A path of 44 characters or more fills
    // the line up to there, so the line is written and the next text starts a new one after 52
    // blanks.
    if (col > 0 && line.size() >= col) {   // the text before ran into this column
      Line(c, line);
      line.assign(col, ' ');
    } else {
      line.resize(col, ' ');
    }
    line += text;
    col += width;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  Line(c, line);
}

bool Scripted(const Ctx& c) { return c.io.format != NetFormat::Text; }

namespace {
bool AllDigits(const std::string& s) {
  // At most 18 digits pass, so stoull in Emit cannot overflow.
  return !s.empty() && s.size() < 19 && s.find_first_not_of("0123456789") == std::string::npos;
}
// Tabs and line ends would split a field or a row, so they are written as escapes; the backslash
// is doubled to keep them distinguishable.
std::string TsvField(const std::string& v) {
  std::string o;
  for (char ch : v) {
    switch (ch) {
      case '\\': o += "\\\\"; break;
      case '\t': o += "\\t"; break;
      case '\n': o += "\\n"; break;
      case '\r': o += "\\r"; break;
      default: o += ch;
    }
  }
  return o;
}
std::string JsonString(const std::string& v) {
  std::string o = "\"";
  for (char ch : v) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters.
    // As unsigned they pass through unchanged.
    unsigned char u = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      o += '\\';
      o += ch;
    } else if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      o += buf;
    } else {
      o += ch;
    }
  }
  return o + "\"";
}
}  // namespace

APIRET Emit(Ctx& c, Table t) {
  std::stable_sort(t.rows.begin(), t.rows.end(), [](const std::vector<std::string>& x, const std::vector<std::string>& y) {
    const std::string& a = x.empty() ? std::string() : x[0];
    const std::string& b = y.empty() ? std::string() : y[0];
    // As text "10" would come before "9"; as numbers 9 comes first.
    if (AllDigits(a) && AllDigits(b)) return std::stoull(a) < std::stoull(b);
    return a < b;
  });
  if (c.io.format == NetFormat::Tsv) {
    std::string head;
    for (size_t i = 0; i < t.columns.size(); ++i) head += (i ? "\t" : "") + std::string(t.columns[i]);
    Line(c, head);
    for (const auto& r : t.rows) {
      std::string line;
      // The columns set the number of fields: a short row is filled with empty ones, and cells
      // beyond the last column are not written.
      for (size_t i = 0; i < t.columns.size(); ++i) line += (i ? "\t" : "") + TsvField(i < r.size() ? r[i] : "");
      Line(c, line);
    }
    return NO_ERROR;
  }
  // Each value is written as a JSON string, numbers included. A table without rows gives "[]".
  std::string out = "[";
  for (size_t n = 0; n < t.rows.size(); ++n) {
    out += n ? ",\n {" : "\n {";
    for (size_t i = 0; i < t.columns.size(); ++i)
      out += (i ? ", " : "") + JsonString(t.columns[i]) + ": " + JsonString(i < t.rows[n].size() ? t.rows[n][i] : "");
    out += "}";
  }
  out += t.rows.empty() ? "]" : "\n]";
  Line(c, out);
  return NO_ERROR;
}

APIRET Fail(Ctx& c, APIRET rc) {
  const char* t = NetMessageText(rc);
  if (t == nullptr) t = SystemMessageText(rc);
  if (t == nullptr && rc == NERR_AccountLockedOut)
    t = "The account is locked after too many failed logons; it can log on again when the lockout time is over.";
  // Codes in this range are shown relative to UPM_BASE, so UPM_BASE + 5 reads as UPM error 5, and
  // a text found above is not used.
  if (rc >= UPM_BASE && rc <= UPM_BASE + 0xFF) {
    Line(c, "UPM error " + std::to_string(rc - UPM_BASE) + " has occurred.");
  } else {
    Line(c, "Error " + std::to_string(rc) + (t ? std::string(": ") + t : std::string(" has occurred.")));
  }
  return rc;
}

APIRET Usage(Ctx& c, const char* text) {
  c.io.usageError = true;
  Line(c, std::string("The syntax of this command is:\n\n") + text);
  return ERROR_INVALID_PARAMETER;
}

APIRET Done(Ctx& c) {
  Line(c, "The command completed successfully.");
  return NO_ERROR;
}

APIRET NotAvailable(Ctx& c) {
  c.out += "NET " + std::string(c.verb) + " is not available on this server.\n";
  return ERROR_NOT_SUPPORTED;
}

bool PasswordArg(Ctx& c, const std::string& arg, const std::string& prompt, std::string& pw) {
  // Anything but "*" is the password itself, taken without a prompt; an empty argument is an empty
  // password.
  if (arg != "*") {
    pw = arg;
    return true;
  }
  if (!c.io.readPassword) {
    Line(c, "A password cannot be asked for here; give it on the command line.");
    return false;
  }
  if (!c.io.readPassword(prompt, pw)) {
    Line(c, "No password was given: the input ended.");
    return false;
  }
  return true;
}

bool AskNewPassword(Ctx& c, const std::string& user, std::string& pw) {
  if (!c.io.readPassword) {
    Line(c, "A password cannot be asked for here.");
    return false;
  }
  std::string again;
  // If the first input ends, the second prompt is not shown. On each failure pw is wiped, so the
  // caller never goes on with half an entry.
  if (!c.io.readPassword("Type a new password for " + NetUpper(user) + ": ", pw) ||
      !c.io.readPassword("Retype the new password: ", again)) {
    NetWipe(pw);
    Line(c, "No new password was given: the input ended.");
    return false;
  }
  bool same = pw == again;
  NetWipe(again);
  if (!same) {
    NetWipe(pw);
    Line(c, "The two passwords typed do not match; the password was not changed.");
    return false;
  }
  return true;
}

// oldPw is a copy owned by this function and is wiped on both ways out.
APIRET ChangePassword(Ctx& c, const std::string& server, const std::string& user, std::string oldPw, std::string* newPw) {
  std::string n;
  if (!AskNewPassword(c, user, n)) {
    NetWipe(oldPw);
    return ERROR_INVALID_PASSWORD;
  }
  APIRET rc = c.b.NetUserPasswordSet(server, user, oldPw, n);
  NetWipe(oldPw);
  // The new password is handed out only after the server took it, and before the local copy is
  // wiped. Wiping the one handed out is up to the caller.
  if (rc == NO_ERROR && newPw != nullptr) *newPw = n;
  NetWipe(n);
  return rc ? Fail(c, rc) : NO_ERROR;
}

bool OnlyThese(const Args& a, size_t maxPos, const char* switches) {
  if (a.pos.size() > maxPos) return false;
  // The blanks around list and name make whole words match: "/ADD" is not found in a list that
  // only has "/ADDRESS".
  std::string known = std::string(" ") + switches + " ";
  for (const auto& [name, value] : a.sw)
    if (known.find(" " + name + " ") == std::string::npos) return false;
  return true;
}

// The letter's place is its bit number: 0x03 gives "RW", 0x09 gives "RX". Bits above the seventh
// are not shown.
std::string RightsText(uint16_t p) {
  static const char letters[] = "RWCXDAP";
  std::string s;
  for (int i = 0; i < 7; ++i)
    if (p & (1 << i)) s += letters[i];
  return s.empty() ? "N" : s;
}
// "RWX" gives 1 + 2 + 8 = 11, in either case of letters, and an empty text gives 0. On an unknown
// letter the result is false and out may hold the bits read so far.
bool RightsBits(const std::string& v, uint16_t& out) {
  static const std::string letters = "RWCXDAP";
  out = 0;
  for (char ch : NetUpper(v)) {
    if (ch == 'N') { out = 0; return true; }
    size_t i = letters.find(ch);
    if (i == std::string::npos) return false;
    out = static_cast<uint16_t>(out | (1 << i));
  }
  return true;
}

// Signs and blanks are refused, and leading zeros count as digits. Up to 19 digits fit into 64
// bits, so maxDigits must not be larger. After a false result v may hold a part of the number.
bool Number(const std::string& s, size_t maxDigits, uint64_t& v) {
  if (s.empty() || s.size() > maxDigits) return false;
  v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + static_cast<uint64_t>(ch - '0');
  }
  return true;
}

}  // namespace netcmd
