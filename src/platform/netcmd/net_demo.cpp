// keldar-net DEMO: the sample aliases, applications, ACLs, size limits
// and print queues of a new domain.
#include "platform/lan/lan_access.h"
#include "platform/lan/lan_alias.h"
#include "platform/netcmd/net_command.h"
#include "platform/spl/spl.h"

namespace {
// Fills a domain with sample data in two independent steps. NetDemoAccess creates access lists, a
// size limit, two print queues and some jobs; NetDemoAliases creates aliases, applications that
// use them, and the logon assignments and application choices of two users. Both go on after a
// failed step and return the first error, so one object that cannot be created does not keep the
// others from being tried.
constexpr uint32_t ALL = 0xFFFFFFFFu;
}  // namespace

// Both backend parts are checked before anything is created, so ERROR_NOT_SUPPORTED means that
// nothing was changed.
APIRET NetDemoAccess(NetBackend& backend, const std::string& tmpShareDir) {
  NetAccessBackend* b = backend.Access();
  SplBackend* spl = backend.Spooler();
  if (b == nullptr || spl == nullptr) return ERROR_NOT_SUPPORTED;
  APIRET first = NO_ERROR;
  // Keeps the first error only; later ones are dropped, and no step is skipped because of them.
  auto keep = [&](APIRET rc) {
    if (rc && !first) first = rc;
  };
  keep(b->NetAccessAdd("", ACCESS_INFO_1{tmpShareDir, ACCESS_AUDIT_ALL,
                                         {{"STAFF", ACCESS_READ | ACCESS_WRITE | ACCESS_CREATE | ACCESS_DELETE},
                                          {"GUESTS", ACCESS_READ}}},
                       ALL));
  keep(b->NetAccessAdd("", ACCESS_INFO_1{"\\PRINT", 0, {{"USERS", ACCESS_CREATE}}}, ALL));
  // 10 MB more than the directory holds now, so that the share stays usable.
  DASD_INFO_0 now;
  uint32_t avail = 0;
  uint64_t limit = 10240;
  // A failed query is not kept as an error: the limit then stays at the plain 10240 KB. With 2000
  // KB in use it becomes 12240 KB.
  if (b->NetDASDGetInfo("", tmpShareDir, false, ALL, now, avail) == NO_ERROR) limit += now.d0_use;
  // The sum is built in 64 bits and capped here, as the cast below would otherwise wrap a huge
  // value to a small limit.
  if (limit > UINT32_MAX) limit = UINT32_MAX;
  // The record reads: limit, 0 KB used, enforced, threshold 90, delta 5.
  keep(b->NetDASDAdd("", DASD_INFO_0{tmpShareDir, static_cast<uint32_t>(limit), 0, 1, 90, 5}, ALL));
  PRQINFO3 laser;
  laser.pszName = "LASER";
  laser.pszComment = "Laser printer, second floor";
  laser.fsStatus = PRQ3_PAUSED;
  keep(spl->SplCreateQueue("", laser, ""));
  PRQINFO3 color;
  color.pszName = "COLOR";
  color.pszComment = "Colour printer";
  keep(spl->SplCreateQueue("", color, ""));
  const char* docs[] = {"REPORT.TXT", "BUDGET.XLS", "LETTER.DOC", "INVOICE.TXT"};
  uint32_t id = 0, firstLaser = 0;
  for (const char* d : docs) {
    std::string text = std::string("Sample print job ") + d + "\r\n";
    keep(spl->SplSubmitJob("", "LASER", d, "Sample", std::vector<uint8_t>(text.begin(), text.end()), id));
    // Remembers the first job number that is not 0, for the hold below; it stays 0 when no job got
    // a number.
    if (firstLaser == 0) firstLaser = id;
  }
  // Operation 0 is the one NET PRINT uses for /HOLD, so one sample job is held in a queue that is
  // itself paused.
  if (firstLaser) keep(spl->SplJobControl("", "LASER", firstLaser, 0));
  return first;
}

// The order follows the references: aliases first, then the applications that name them, then the
// users who are given both.
APIRET NetDemoAliases(NetBackend& backend, const std::string& computer, const std::string& dir) {
  NetOemBackend* oem = backend.Oem();
  if (oem == nullptr) return ERROR_NOT_SUPPORTED;
  APIRET first = NO_ERROR;
  auto note = [&first](APIRET rc) {
    if (first == NO_ERROR) first = rc;
  };
  ALIAS_INFO_2 files;
  files.ai2_name = "SCRATCH";
  files.ai2_remark = "Scratch files of the office";
  files.ai2_server = computer;
  files.ai2_path = dir;
  files.ai2_when_shared = ALIAS_SHARED_ADMIN;
  note(oem->NetAliasAdd("", files, ALIAS_INFO_2_SIZE));
  ALIAS_INFO_2 printer;
  printer.ai2_name = "LASER";
  printer.ai2_remark = "Laser printer on the first floor";
  printer.ai2_type = ALIAS_TYPE_PRINTER;
  printer.ai2_server = computer;
  printer.ai2_queue = "LASER";
  printer.ai2_when_shared = ALIAS_SHARED_ADMIN;
  note(oem->NetAliasAdd("", printer, ALIAS_INFO_2_SIZE));
  APP_INFO_3 wp;
  wp.app2_id = "WP";
  wp.app2_remark = "Word processing";
  wp.app2_command = "WP.EXE";
  // The program location is the SCRATCH alias added above, while EDITOR below names a drive and a
  // path. The two names must stay the same if the alias is renamed.
  wp.app2_prog_loc = "SCRATCH";
  wp.app2_prog_drive = '*';
  wp.app2_wd_drive = '*';
  wp.app2_app_type = APP_TYPE_DOS;
  wp.app3_dynamic = {{"LASER", "LPT1"}};
  note(oem->NetAppAdd("", wp, 0xFFFFFFFFu));
  APP_INFO_3 edit;
  edit.app2_id = "EDITOR";
  edit.app2_remark = "Text editor";
  edit.app2_command = "EPM.EXE";
  edit.app2_prog_loc = "C:";
  edit.app2_prog_path = "\\OS2\\APPS";
  edit.app2_wd_drive = '*';
  edit.app2_app_type = APP_TYPE_OS2;
  edit.app2_os2_type = APP_OS2_PM;
  note(oem->NetAppAdd("", edit, 0xFFFFFFFFu));
  // The first sample users get the aliases and the applications; their
  // DCDB files need a server drive C: other than the host's root.
  for (const char* user : {"ANNA1", "BERT1"}) {
    // The third value is the local device: SCRATCH becomes drive S and the LASER printer LPT1.
    std::vector<LOGON_ASN> asn = {{"SCRATCH", ALIAS_TYPE_FILE, "S"}, {"LASER", ALIAS_TYPE_PRINTER, "LPT1"}};
    note(oem->NetUserSetLogonAsn("", user, asn, 0xFFFFFFFFu, 2));
    std::vector<USER_APP> sel = {{"WP", APP_TYPE_DOS}, {"EDITOR", APP_TYPE_OS2}};
    note(oem->NetUserSetAppSel("", user, sel, 0xFFFFFFFFu, 2));
  }
  return first;
}
