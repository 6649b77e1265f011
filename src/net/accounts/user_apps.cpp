// The users' application lists and their DCDB files.
#include "net/accounts/user_apps.h"

#include <cctype>

#include "core/runtime/messages.h"
#include "net/accounts/account_queries.h"
#include "net/net_query.h"
#include "ui/boxes.h"

namespace {

// Reads, changes and stores a user's application list, and keeps the menu text LIST.S in step with
// it. AddUserApps and RemoveUserApps fetch the whole list, change it in memory and hand it to
// StoreUserApps only if it differs. Fetch and store both go through EnsureUserDirectory first, so
// that USER.S exists before the selector calls need it. When the selector is not available, the
// fetch rebuilds the list from USER.S, looking up each name to learn its type.
constexpr uint32_t APP_INFO_BUFFER = 8192;
constexpr uint32_t RETRY_BUFFER = 16384;
constexpr int MSG_NO_DOS_SELECTOR = 2105;
constexpr int MSG_NO_LEADING_DIGIT = 2120;

// The size of a stored list: 10 entries take 6 + 14 * 10 = 146 bytes.
uint32_t ListBytes(size_t entries) { return static_cast<uint32_t>(APP_LIST_HEADER + APP_LIST_ENTRY_SIZE * entries); }

void Report(APIRET rc, std::string_view user, bool quiet) {
  if (!quiet && rc != 0) ReportError(rc, user);
}

// The cast matters: isdigit is undefined for a negative char, which a name with a high character
// could give.
bool LeadingDigit(std::string_view name) { return !name.empty() && std::isdigit(static_cast<unsigned char>(name[0])); }

// USER.S read whole (it is at most 65535 bytes; one byte more shows a
// damaged file to the parser).
APIRET ReadUserS(const std::string& path, std::string& bytes) {
  HFILE h = 0;
  uint32_t action = 0;
  // Opens an existing file only and never creates one; other processes may keep it open meanwhile.
  APIRET rc = DosOpen(path, &h, &action, 0, 0, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
  if (rc != 0) return rc;
  FILESTATUS3 st;
  rc = DosQueryFileInfo(h, 1, st);
  if (rc == 0) {
    uint64_t size = std::min<uint64_t>(st.cbFile, USER_S_MAX + 1);
    bytes.assign(static_cast<size_t>(size), '\0');
    uint32_t got = 0;
    rc = DosRead(h, bytes.data(), static_cast<uint32_t>(size), &got);
    // Cut to the bytes really read, so that a short read leaves no zero filling for the parser to
    // take as records.
    bytes.resize(got);
  }
  DosClose(h);
  return rc;
}

// A USER.S whose last record is cut is read to its last whole record:
// true when something was cut.  A file shorter than its header or longer
// than a USER.S can be is left to the parser, which refuses it whole.
bool CutToWholeRecords(std::string& bytes) {
  if (bytes.size() < USER_S_HEADER || bytes.size() > USER_S_MAX) return false;
  // The integer division drops the broken record: three and a half records after the header give
  // 3, and the size of the header plus three whole records.
  size_t sound = USER_S_HEADER + (bytes.size() - USER_S_HEADER) / USER_S_RECORD * USER_S_RECORD;
  if (sound == bytes.size()) return false;
  bytes.resize(sound);
  return true;
}

// The list from USER.S, for a selector that cannot be read.  A file with
// a cut last record gives the applications of its whole records, with the
// damage shown unless quiet.
APIRET AppsFromUserS(std::string_view target, const std::string& dir, std::vector<USER_APP>& out, uint32_t size,
                     bool quiet) {
  out.clear();
  std::string bytes;
  const std::string file = dir + "\\USER.S";
  APIRET rc = ReadUserS(file, bytes);
  if (rc != 0) return rc;
  if (CutToWholeRecords(bytes) && !quiet) ReportError(NERR_DcdbDamaged, file);
  std::vector<std::string> names;
  if ((rc = DcdbUserSParse(bytes, names)) != 0) return rc;
  APIRET lookUp = 0;
  for (const std::string& name : names) {
    APP_INFO_3 info;
    uint32_t avail = 0;
    APIRET r = NetAppGetInfo(target, "", name, 2, APP_INFO_BUFFER, info, avail);
    // The application is gone from the domain, so it is dropped without failing the read.
    if (r == NERR_AppNotFound) continue;
    if (r != 0) {
      // The first other failure is remembered and returned at the end, while the loop goes on to
      // collect the remaining names.
      if (lookUp == 0) lookUp = r;
      continue;
    }
    // Tested before the entry is added, so out keeps what fits. With a size of 8192, 584 entries
    // take 8182 bytes and the 585th would need 8196.
    if (ListBytes(out.size() + 1) > size) return ERROR_MORE_DATA;
    out.push_back({name, info.app2_app_type});
  }
  return lookUp;
}

}  // namespace

APIRET UserDcdbDirectory(std::string_view target, std::string_view user, std::string& dir) {
  std::string computer;
  APIRET rc = QueryWkstaString(target, WKSTA_COMPUTER_NAME, computer);
  if (rc != 0) return rc;
  dir = "\\\\" + computer + "\\IBMLAN$\\DCDB\\USERS\\" + std::string(user);
  return 0;
}

APIRET EnsureUserDirectory(std::string_view target, std::string_view user, bool quiet) {
  std::string dir;
  APIRET rc = UserDcdbDirectory(target, user, dir);
  if (rc == 0) {
    FILESTATUS3 st;
    rc = DosQueryPathInfo(dir + "\\USER.S", 1, st);
    if (rc == 0) return 0;
    // Only a missing file or directory starts the initialisation; any other code is handed back,
    // so a path that merely could not be queried is not initialised.
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) rc = NetUserDCDBInit(target, user, 0);
  }
  if (rc != ERROR_BAD_NET_NAME) Report(rc, user, quiet);
  return rc;
}

APIRET FetchUserApps(std::string_view target, std::string_view user, uint32_t level, uint16_t kind,
                     std::vector<USER_APP>& out, uint32_t size, bool quiet) {
  out.clear();
  APIRET rc = EnsureUserDirectory(target, user, quiet);
  // EnsureUserDirectory does its own reporting, so returning here avoids a second box.
  if (rc != 0) return rc;
  uint32_t avail = 0;
  rc = NetUserGetAppSel(target, user, level, kind, size, out, avail);
  // From here rc is the result of the fallback: a list read from USER.S counts as a full success.
  if (rc == NERR_AppSelNotAvail) {
    std::string dir;
    rc = UserDcdbDirectory(target, user, dir);
    if (rc == 0) rc = AppsFromUserS(target, dir, out, size, quiet);
  }
  Report(rc, user, quiet);
  return rc;
}

APIRET StoreUserApps(std::string_view target, std::string_view user, uint32_t level, const std::vector<USER_APP>& list) {
  APIRET rc = EnsureUserDirectory(target, user, false);
  if (rc != 0) return rc;
  rc = NetUserSetAppSel(target, user, level, list, ListBytes(list.size()), static_cast<uint32_t>(list.size()));
  // Any refusal leads here, whatever its code. The second store's result replaces the first, so
  // only a second failure is reported.
  if (rc != 0) {
    std::vector<USER_APP> known;
    for (const USER_APP& a : list) {
      APP_INFO_3 info;
      uint32_t avail = 0;
      if (NetAppGetInfo(target, "", a.ua_id, 2, APP_INFO_BUFFER, info, avail) != NERR_AppNotFound) known.push_back(a);
    }
    rc = NetUserSetAppSel(target, user, level, known, RETRY_BUFFER, static_cast<uint32_t>(known.size()));
  }
  if (rc != 0) {
    ReportError(rc, user);
    return rc;
  }
  std::vector<DcdbMenuApp> dos;
  for (const USER_APP& a : list) {
    if (a.ua_type != APP_TYPE_DOS) continue;
    APP_INFO_3 info;
    uint32_t avail = 0;
    // An application that cannot be looked up has no remark to show and is left out of the menu
    // text, though the selector may still hold it.
    if (NetAppGetInfo(target, "", a.ua_id, 2, APP_INFO_BUFFER, info, avail) == 0) dos.push_back({a.ua_id, info.app2_remark});
  }
  std::string dir;
  APIRET w = UserDcdbDirectory(target, user, dir);
  if (w == 0) w = DcdbWriteFile(dir + "\\LIST.S", DcdbListSText(dos));
  // The selector is already stored by now, so this shows a message but the result stays 0.
  if (w != 0) ShowMessage(MSG_NO_DOS_SELECTOR, user, 0);
  return rc;
}

APIRET AddUserApps(std::string_view target, std::string_view user, const std::vector<USER_APP>& add) {
  std::vector<USER_APP> have;
  APIRET rc = FetchUserApps(target, user, USER_APPS_LEVEL, USER_APPS_KIND, have, USER_APPS_ADD_BUFFER, false);
  if (rc != 0) return rc;
  if ((rc = EnsureUserDirectory(target, user, false)) != 0) return rc;
  // A warning only, shown for the first such name; the list is still processed.
  for (const USER_APP& a : have)
    if (LeadingDigit(a.ua_id)) {
      ShowMessage(MSG_NO_LEADING_DIGIT, a.ua_id, 0);
      break;
    }
  size_t before = have.size();
  for (const USER_APP& a : add) {
    if (LeadingDigit(a.ua_id)) ShowMessage(MSG_NO_LEADING_DIGIT, a.ua_id, 0);
    bool present = false;
    // have grows as the loop runs, so a name given twice in add is taken once: B plus A, A gives
    // B, A.
    for (const USER_APP& h : have) present = present || h.ua_id == a.ua_id;
    if (!present) have.push_back(a);
  }
  if (have.size() == before) return 0;
  return StoreUserApps(target, user, USER_APPS_LEVEL, have);
}

APIRET RemoveUserApps(std::string_view target, std::string_view user, const std::vector<std::string>& remove) {
  APIRET rc = EnsureUserDirectory(target, user, false);
  if (rc != 0) return rc;
  std::vector<USER_APP> have;
  rc = FetchUserApps(target, user, USER_APPS_LEVEL, USER_APPS_KIND, have, USER_APPS_REMOVE_BUFFER, false);
  if (rc != 0) return rc;
  size_t struck = 0;
  for (const std::string& name : remove)
    for (auto it = have.begin(); it != have.end(); ++it)
      if (it->ua_id == name) {
        // Strikes one entry per given name. The loop must stop here because erase makes the
        // iterator invalid.
        have.erase(it);
        ++struck;
        break;
      }
  if (struck == 0) return 0;
  // Checked after the removal, so a name that was just struck gives no warning.
  for (const USER_APP& a : have)
    if (LeadingDigit(a.ua_id)) {
      ShowMessage(MSG_NO_LEADING_DIGIT, a.ua_id, 0);
      break;
    }
  return StoreUserApps(target, user, USER_APPS_LEVEL, have);
}

bool UserHasApp(std::string_view target, std::string_view user, std::string_view app) {
  std::vector<USER_APP> list;
  // A failed read also answers false, so false does not prove that the user lacks the application.
  if (FetchUserApps(target, user, USER_APPS_LEVEL, USER_APPS_KIND, list, USER_APPS_CHECK_BUFFER, true) != 0) return false;
  for (const USER_APP& a : list)
    if (a.ua_id == app) return true;
  return false;
}
