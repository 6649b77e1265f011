// NET FILE: the files open on a server.
#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

// Lists the open files of a server, shows one by its id, or closes it. The listing takes two
// steps, an enumeration for the ids and then a query for the details of each, and is written
// either as text rows or as a table for scripts.
constexpr const char* FILE_USAGE = "NET FILE [id [/CLOSE]]";

APIRET CmdFile(Ctx& c, const Args& a) {
  // The switch count may be 1 only if that switch is /CLOSE, so any other switch ends in the usage
  // text.
  if (a.pos.size() > 1 || a.sw.size() > (a.Has("/CLOSE") ? 1u : 0u)) return Usage(c, FILE_USAGE);
  if (a.pos.empty()) {
    if (!a.sw.empty()) return Usage(c, FILE_USAGE);
    std::vector<FILE_INFO_2> ids;
    uint32_t read = 0, total = 0;
    FRK key;
    if (APIRET rc = c.b.NetFileEnum2(c.server, "", "", ALL, ids, read, total, key)) return Fail(c, rc);
    Table t{{"id", "path", "user", "locks", "permissions"}, {}};
    // Headings are for text output only; Emit writes the column names itself, and a script must
    // get nothing else.
    if (!Scripted(c)) {
      Line(c, Pad("ID", 8) + Pad("Path", 44) + Pad("User name", 22) + "Locks");
      Line(c, std::string(79, '-'));
    }
    for (auto& f : ids) {
      FILE_INFO_3 fi;
      uint32_t avail = 0;
      // A file may be closed between the enumeration and this query. Its row is left out and the
      // listing goes on.
      if (c.b.NetFileGetInfo2(c.server, f.fi2_id, ALL, fi, avail) != NO_ERROR) continue;
      if (Scripted(c)) {
        t.rows.push_back({std::to_string(fi.fi3_id), fi.fi3_pathname, fi.fi3_username, std::to_string(fi.fi3_num_locks),
                          std::to_string(fi.fi3_permissions)});
        continue;
      }
      Row(c, {{std::to_string(fi.fi3_id), 8}, {fi.fi3_pathname, 44}, {fi.fi3_username, 22},
              {std::to_string(fi.fi3_num_locks), 0}});
    }
    if (Scripted(c)) return Emit(c, t);
    return Done(c);
  }
  char* end = nullptr;
  unsigned long id = std::strtoul(a.pos[0].c_str(), &end, 10);
  // The empty word needs its own test: strtoul reads nothing from it, yet end points at the
  // terminating zero as after a good number. The range test keeps the casts to 32 bits below from
  // cutting off digits.
  if (a.pos[0].empty() || *end != 0 || id > 0xFFFFFFFFul) return Usage(c, FILE_USAGE);
  if (a.Has("/CLOSE")) {
    if (APIRET rc = c.b.NetFileClose2(c.server, static_cast<uint32_t>(id))) return Fail(c, rc);
    return Done(c);
  }
  FILE_INFO_3 fi;
  uint32_t avail = 0;
  if (APIRET rc = c.b.NetFileGetInfo2(c.server, static_cast<uint32_t>(id), ALL, fi, avail)) return Fail(c, rc);
  Line(c, Pad("File ID", 20) + std::to_string(fi.fi3_id));
  Line(c, Pad("User name", 20) + fi.fi3_username);
  Line(c, Pad("Locks", 20) + std::to_string(fi.fi3_num_locks));
  Line(c, Pad("Path", 20) + fi.fi3_pathname);
  // Only these three rights are spelled out; the table for scripts gives the whole value as a
  // number.
  std::string perms;
  if (fi.fi3_permissions & PERM_FILE_READ) perms += "Read ";
  if (fi.fi3_permissions & PERM_FILE_WRITE) perms += "Write ";
  if (fi.fi3_permissions & PERM_FILE_CREATE) perms += "Create ";
  Line(c, Pad("Permissions", 20) + perms);
  return Done(c);
}

// An id alone still only reads; /CLOSE makes the command one that may write.
bool FileReads(const Args& a) { return OnlyThese(a, 1, ""); }

}  // namespace

extern const Verb FILE_VERB = {"FILE", {"FILES"}, FILE_USAGE, &CmdFile, false, "/CLOSE", &FileReads};

}  // namespace netcmd
