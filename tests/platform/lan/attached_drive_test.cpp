// Drive letters attached to shares, and files open through them, seen
// from both ends: the workstation WKS1 uses the file service; the server
// SRV1 (the fixture's domain handle) looks at its sessions, connections
// and open files.
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/embedded/domain_fixture.h"
#include "platform/dos/dos_testing.h"
#include "platform/lan/lan_access.h"

namespace {

// Attaches shares of SRV1 to drive letters at WKS1 and checks what both ends then report. The
// small helpers build the attach data and wrap the DOS calls; the fixture starts the LAN layer as
// WKS1 on the database that the server handle also uses, which is why an open made here appears in
// the server's lists of sessions, connections and files. A drive with open files cannot be
// detached, so handles have to be closed before TearDown detaches the letters and shuts the LAN
// layer down.
std::vector<uint8_t> AttachData(const std::string& remote, uint16_t count = 1) {
  // Sized once and filled: gcc 12 warns falsely (-Warray-bounds at -O2)
  // about inserting behind a two-byte vector.
  std::vector<uint8_t> d(2 + remote.size() + 1, 0);
  // The data is a 16-bit count, low byte first, then the remote name and a zero byte. For
  // \\SRV1\DATA that makes 2 + 11 + 1 = 14 bytes starting with 1 and 0. The zero byte is there
  // already from the fill.
  d[0] = static_cast<uint8_t>(count & 0xFF);
  d[1] = static_cast<uint8_t>(count >> 8);
  std::copy(remote.begin(), remote.end(), d.begin() + 2);
  return d;
}

APIRET Attach(const std::string& device, const std::string& remote, const std::string& fsd = "LAN") {
  std::vector<uint8_t> d = AttachData(remote);
  return DosFSAttach(device, fsd, d.data(), static_cast<uint32_t>(d.size()), FS_ATTACH);
}

// Detaching passes no data; the letter and the file system name are enough.
APIRET Detach(const std::string& device) { return DosFSAttach(device, "LAN", nullptr, 0, FS_DETACH); }

// Closes what a test left open when it stopped early, so that the drive
// can be detached for the next test.
struct HandleGuard {
  HFILE h = 0;
  // Zero means that there is nothing to close. A test that closes the handle itself must set it
  // back to zero, or it would be closed twice.
  ~HandleGuard() {
    if (h) DosClose(h);
  }
};

// Opens existing files only; a missing one is an error and is not created. Denying nothing lets
// other handles open the same file meanwhile.
APIRET Open(const std::string& path, HFILE& h, uint32_t access = OPEN_ACCESS_READONLY) {
  uint32_t action = 0;
  return DosOpen(path, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS, access | OPEN_SHARE_DENYNONE, nullptr);
}

// Makes an empty file and fails if the name is taken. The handle is closed at once, so a
// successful call leaves no open file on the server.
APIRET Create(const std::string& path) {
  HFILE h = 0;
  uint32_t action = 0;
  APIRET rc = DosOpen(path, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
  if (rc == 0) DosClose(h);
  return rc;
}

ACCESS_INFO_1 Acl(const std::string& resource, std::vector<ACCESS_LIST> entries) {
  ACCESS_INFO_1 r;
  r.acc1_resource_name = resource;
  r.acc1_list = std::move(entries);
  return r;
}

class AttachedDriveTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    AddShare("DATA", "C:\\DATA");
    AddUser("JOE", "PW1");
    std::ofstream(dir + "/c/data/a.txt") << "hello";
    std::ofstream(dir + "/c/data/sub/b.txt") << "sub";
    // Uses the fixture's database under another workstation name, so the file service acts as WKS1
    // while the handle a stays SRV1.
    LanConfig cfg{db, "WKS1", {}};
    std::string msg;
    ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
    ASSERT_EQ(LogonHere("ADMIN", ADMIN_PW), 0u);
    // The tests expect a handle closed by the server to fail at the very next read, so no time may
    // pass between two checks of it.
    DosTestSetNetFileCheckInterval(0);
  }
  void TearDown() override {
    // The results are ignored because a test may have attached neither letter. It has to happen
    // before LanShutdown, while the uses can still be ended.
    for (const char* d : {"X:", "Y:"}) Detach(d);
    DosTestClearFaults();
    LanShutdown();
    DomainTest::TearDown();
  }
  // Logs on at the workstation (the file service's caller).
  static APIRET LogonHere(const std::string& user, const std::string& pw) {
    USER_LOGON_INFO_1 info;
    uint32_t avail = 0;
    // Forced, so that a test can put JOE in place of the ADMIN whom SetUp logged on.
    return NetWkstaSetUID2("", "", user, pw, "", WKSTA_FORCE, 1, 4096, info, avail);
  }
  // The server's open files, as the administrator on SRV1 sees them.
  std::vector<FILE_INFO_3> ServerFiles() {
    std::vector<FILE_INFO_2> ids;
    uint32_t read = 0, total = 0;
    FRK resume;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns a list.
    EXPECT_EQ(a->NetFileEnum2("", "", "", 65000, ids, read, total, resume), 0u);
    std::vector<FILE_INFO_3> out;
    // The enumeration is used for the file IDs alone; path, user and permissions come from a
    // second call for each file.
    for (const FILE_INFO_2& f : ids) {
      FILE_INFO_3 info;
      uint32_t avail = 0;
      EXPECT_EQ(a->NetFileGetInfo2("", f.fi2_id, 4096, info, avail), 0u);
      out.push_back(info);
    }
    return out;
  }
  std::vector<SESSION_INFO_2> Sessions() {
    std::vector<SESSION_INFO_2> out;
    uint32_t read = 0, total = 0;
    EXPECT_EQ(a->NetSessionEnum("", 65000, out, read, total), 0u);
    return out;
  }
  std::vector<CONNECTION_INFO_1> Connections() {
    std::vector<CONNECTION_INFO_1> out;
    uint32_t read = 0, total = 0;
    EXPECT_EQ(a->NetConnectionEnum("", "DATA", 65000, out, read, total), 0u);
    return out;
  }
};

TEST_F(AttachedDriveTest, AnAttachedDriveIsAUseWhoseFilesTheServerSeesWhileOpen) {
  // Attached in lower case; the drive, the share and the use all read back in upper case.
  ASSERT_EQ(Attach("x:", "\\\\srv1\\data"), 0u);
  FSQBUFFER2 q;
  ASSERT_EQ(DosQueryFSAttach("X:", 0, FSAIL_QUERYNAME, q), 0u);
  EXPECT_EQ(q.iType, FSAT_REMOTEDRV);
  EXPECT_EQ(q.szName, "X:");
  EXPECT_EQ(q.szFSDName, "LAN");
  EXPECT_EQ(q.rgFSAData, "\\\\SRV1\\DATA");
  uint32_t cur = 0, map = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&cur, &map), 0u);
  // Bit 0 of the map stands for A:, so X: is bit 23.
  EXPECT_TRUE(map & (1u << ('X' - 'A')));
  USE_INFO_1 use;
  uint32_t avail = 0;
  ASSERT_EQ(NetUseGetInfo("", "X:", 4096, use, avail), 0u);
  EXPECT_EQ(use.ui1_remote, "\\\\SRV1\\DATA");

  // Listing through the drive.
  HDIR hd = HDIR_CREATE;
  FILEFINDBUF3 fb;
  uint32_t n = 1;
  std::set<std::string> names;
  // Asks for one entry at a time and stops at the first code other than zero. The exact set
  // expected below means that no "." or ".." entry is listed.
  for (APIRET rc = DosFindFirst("X:\\*", &hd, FILE_DIRECTORY, fb, &n); rc == 0; rc = DosFindNext(hd, fb, &n))
    names.insert(fb.achName);
  DosFindClose(hd);
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "sub"}));

  // One session of WKS1 with one connection to DATA, and the open file.
  HandleGuard g1, g2;
  HFILE& h = g1.h;
  ASSERT_EQ(Open("X:\\A.TXT", h), 0u);
  char buf[8] = {};
  uint32_t got = 0;
  ASSERT_EQ(DosRead(h, buf, sizeof buf, &got), 0u);
  EXPECT_EQ(std::string(buf, got), "hello");
  std::vector<SESSION_INFO_2> sessions = Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].sesi2_cname, "WKS1");
  EXPECT_EQ(sessions[0].sesi2_username, "ADMIN");
  EXPECT_EQ(sessions[0].sesi2_num_opens, 1u);
  std::vector<CONNECTION_INFO_1> conns = Connections();
  ASSERT_EQ(conns.size(), 1u);
  EXPECT_EQ(conns[0].coni1_netname, "WKS1");
  EXPECT_EQ(conns[0].coni1_num_opens, 1u);
  std::vector<FILE_INFO_3> files = ServerFiles();
  ASSERT_EQ(files.size(), 1u);
  // The server shows its own local path with the name as spelled on the host, although the client
  // opened A.TXT through X:.
  EXPECT_EQ(files[0].fi3_pathname, "C:\\DATA\\a.txt");
  EXPECT_EQ(files[0].fi3_username, "ADMIN");
  EXPECT_EQ(files[0].fi3_permissions, PERM_FILE_READ);

  // A file made through the drive is open for reading, writing and creation.
  HFILE& hn = g2.h;
  uint32_t action = 0;
  ASSERT_EQ(DosOpen("X:\\NEW.TXT", &hn, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW, OPEN_ACCESS_READWRITE,
                    nullptr), 0u);
  files = ServerFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].fi3_permissions, PERM_FILE_READ | PERM_FILE_WRITE | PERM_FILE_CREATE);
  // Refused while the two files are open. The drive stays usable, and the same request succeeds at
  // the end once they are closed.
  EXPECT_EQ(Detach("X:"), ERROR_DEVICE_IN_USE);
  ASSERT_EQ(DosClose(hn), 0u);
  ASSERT_EQ(DosClose(h), 0u);
  // Both guards would otherwise close these handles again at the end of the test.
  hn = h = 0;
  EXPECT_TRUE(ServerFiles().empty());

  // The drive has a current directory of its own.
  ASSERT_EQ(DosSetDefaultDisk('X' - 'A' + 1), 0u);
  ASSERT_EQ(DosSetCurrentDir("X:\\SUB"), 0u);
  std::string cwd;
  // Drive 0 means the default drive, which is X: by now. The answer has no leading backslash and
  // uses the host's spelling.
  ASSERT_EQ(DosQueryCurrentDir(0, cwd), 0u);
  EXPECT_EQ(cwd, "sub");
  FILESTATUS3 st;
  // A bare name is looked up in the current directory of X:, so this finds sub/b.txt with its 3
  // bytes.
  ASSERT_EQ(DosQueryPathInfo("b.txt", FIL_STANDARD, st), 0u);
  EXPECT_EQ(st.cbFile, 3u);

  // Detaching ends the use, its connection and session, and the letter.
  ASSERT_EQ(Detach("X:"), 0u);
  EXPECT_EQ(NetUseGetInfo("", "X:", 4096, use, avail), NERR_UseNotFound);
  EXPECT_EQ(DosQueryFSAttach("X:", 0, FSAIL_QUERYNAME, q), ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosQueryPathInfo("X:\\A.TXT", FIL_STANDARD, st), ERROR_INVALID_DRIVE);
  ASSERT_EQ(DosQueryCurrentDisk(&cur, &map), 0u);
  EXPECT_EQ(cur, 3u);   // the boot drive stands in for the detached default drive
  EXPECT_TRUE(Connections().empty());
  EXPECT_TRUE(Sessions().empty());
}

TEST_F(AttachedDriveTest, BadAttachAndDetachRequestsAreRefusedAndLeaveTheLetterFree) {
  struct Case {
    const char* device;
    const char* fsd;
    std::vector<uint8_t> data;
    APIRET rc;
  };
  std::vector<uint8_t> noZero = AttachData("\\\\SRV1\\DATA");
  noZero.pop_back();
  // 85 is the answer for a letter that is taken, be it the local drive C: here or the attached X:
  // further down. The other rows break the letter, the file system name, the count, the ending
  // zero or the remote name in turn.
  const Case cases[] = {
      {"C:", "LAN", AttachData("\\\\SRV1\\DATA"), 85},
      {"X", "LAN", AttachData("\\\\SRV1\\DATA"), ERROR_INVALID_DRIVE},
      {"X:", "FAT", AttachData("\\\\SRV1\\DATA"), ERROR_INVALID_FSD_NAME},
      {"X:", "LAN", AttachData("\\\\SRV1\\DATA", 2), ERROR_INVALID_PARAMETER},
      {"X:", "LAN", noZero, ERROR_INVALID_PARAMETER},
      {"X:", "LAN", AttachData("\\\\SRV1"), ERROR_BAD_NETPATH},
      {"X:", "LAN", AttachData("SRV1\\DATA"), ERROR_BAD_NETPATH},
      {"X:", "LAN", AttachData("\\\\SRV1\\DATA\\..\\C$"), ERROR_BAD_NETPATH},
      {"X:", "LAN", AttachData("\\\\NOSRV\\DATA"), ERROR_BAD_NETPATH},
      {"X:", "LAN", AttachData("\\\\SRV1\\NOPE"), ERROR_BAD_NET_NAME},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosFSAttach(c.device, c.fsd, c.data.data(), static_cast<uint32_t>(c.data.size()), FS_ATTACH), c.rc)
        << c.device << " " << c.fsd << " " << std::string(c.data.begin() + 2, c.data.end());
    FSQBUFFER2 q;
    // Checked after each row, so that a refused request which still claimed the letter shows up at
    // the row that caused it.
    EXPECT_EQ(DosQueryFSAttach("X:", 0, FSAIL_QUERYNAME, q), ERROR_INVALID_DRIVE);
  }
  std::vector<USE_INFO_1> uses;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(NetUseEnum("", 65000, uses, read, total), 0u);
  EXPECT_TRUE(uses.empty());

  // A local drive and a letter that was not attached give the same code.
  EXPECT_EQ(Detach("C:"), ERROR_INVALID_DRIVE);
  EXPECT_EQ(Detach("Y:"), ERROR_INVALID_DRIVE);
  ASSERT_EQ(Attach("X:", "\\\\SRV1\\DATA"), 0u);
  EXPECT_EQ(Attach("X:", "\\\\SRV1\\DATA"), 85u);
  EXPECT_EQ(DosFSAttach("X:", "HPFS", nullptr, 0, FS_DETACH), ERROR_INVALID_FSD_NAME);
  // The drive table of the configuration keeps the attached letter.
  EXPECT_EQ(DosConfigureDrives({{'X', dir}}), 85u);
  FSQBUFFER2 q;
  ASSERT_EQ(DosQueryFSAttach("X:", 0, FSAIL_QUERYNAME, q), 0u);
  EXPECT_EQ(q.iType, FSAT_REMOTEDRV);
  // An empty table is accepted while X: is attached, and it does not remove the drive: the detach
  // that follows still succeeds.
  EXPECT_EQ(DosConfigureDrives({}), 0u);
  EXPECT_EQ(Detach("X:"), 0u);
}

TEST_F(AttachedDriveTest, RightsThroughTheDriveFollowTheAclsAndTheParentsAclWhenOneGoes) {
  NetAccessBackend* acc = a->Access();
  ASSERT_NE(acc, nullptr);
  ASSERT_EQ(acc->NetAccessAdd("", Acl("C:\\DATA", {{"JOE", ACCESS_READ | ACCESS_WRITE}}), 4096), 0u);
  ASSERT_EQ(acc->NetAccessAdd("", Acl("C:\\DATA\\SUB", {{"JOE", ACCESS_READ}}), 4096), 0u);
  // Logs on before attaching, so that the connection is made for JOE and his rights apply.
  ASSERT_EQ(LogonHere("JOE", "PW1"), 0u);
  ASSERT_EQ(Attach("X:", "\\\\SRV1\\DATA"), 0u);
  // The ACL of SUB itself decides and gives JOE read only; the write right on DATA is not added to
  // it.
  EXPECT_EQ(Create("X:\\SUB\\NEW.TXT"), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(std::filesystem::exists(dir + "/c/data/sub/NEW.TXT"));
  EXPECT_EQ(Create("X:\\TOP.TXT"), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir + "/c/data/TOP.TXT"));
  // Read and write are enough to create a file in DATA but not to delete it.
  EXPECT_EQ(DosDelete("X:\\TOP.TXT"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(std::filesystem::exists(dir + "/c/data/TOP.TXT"));
  // Without the ACL of SUB, the one of DATA decides.
  ASSERT_EQ(acc->NetAccessDel("", "C:\\DATA\\SUB"), 0u);
  EXPECT_EQ(Create("X:\\SUB\\NEW.TXT"), 0u);
  // A refused open leaves no open file on the server.
  ASSERT_EQ(acc->NetAccessSetInfo("", "C:\\DATA", Acl("C:\\DATA", {{"JOE", ACCESS_WRITE}}), 4096, 0), 0u);
  HFILE h = 0;
  EXPECT_EQ(Open("X:\\A.TXT", h), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(ServerFiles().empty());
}

TEST_F(AttachedDriveTest, AFileTheServerClosedFailsTheNextReadOrWriteOfItsHandle) {
  ASSERT_EQ(Attach("X:", "\\\\SRV1\\DATA"), 0u);
  // The same steps run for a path through the drive and for the UNC path, which must behave alike.
  for (const char* path : {"X:\\A.TXT", "\\\\SRV1\\DATA\\A.TXT"}) {
    SCOPED_TRACE(path);
    HandleGuard g;
    // A reference, so that the guard sees the handle as soon as it is opened.
    HFILE& h = g.h;
    ASSERT_EQ(Open(path, h, OPEN_ACCESS_READWRITE), 0u);
    char c = 0;
    uint32_t got = 0;
    ASSERT_EQ(DosRead(h, &c, 1, &got), 0u);
    std::vector<FILE_INFO_3> files = ServerFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].fi3_permissions, PERM_FILE_READ | PERM_FILE_WRITE);
    // Ends the open at the server only. The handle at the workstation still exists and has to be
    // closed below, which succeeds.
    ASSERT_EQ(a->NetFileClose2("", files[0].fi3_id), 0u);
    EXPECT_EQ(DosRead(h, &c, 1, &got), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosWrite(h, "zz", 2, &got), ERROR_INVALID_HANDLE);
    EXPECT_EQ(got, 0u);
    // The open is over: another may hold the file exclusively now.
    HFILE other = 0;
    uint32_t action = 0;
    // Denying both reading and writing works only if no other open of the file is left, so success
    // shows that the server's close released the first one.
    ASSERT_EQ(DosOpen(path, &other, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYREADWRITE, nullptr), 0u);
    EXPECT_EQ(DosClose(other), 0u);
    EXPECT_EQ(DosClose(h), 0u);
    h = 0;
    EXPECT_TRUE(ServerFiles().empty());
  }
  std::ifstream in(dir + "/c/data/a.txt");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "hello");
}

TEST_F(AttachedDriveTest, ADriveWhoseSessionTheServerEndedFailsUntilDetached) {
  ASSERT_EQ(Attach("X:", "\\\\SRV1\\DATA"), 0u);
  FILESTATUS3 st;
  ASSERT_EQ(DosQueryPathInfo("X:\\A.TXT", FIL_STANDARD, st), 0u);
  ASSERT_EQ(a->NetSessionDel("", "\\\\WKS1", 0), 0u);
  // The drive does not quietly connect again. Path queries and opens keep failing until it has
  // been detached and attached anew.
  EXPECT_EQ(DosQueryPathInfo("X:\\A.TXT", FIL_STANDARD, st), ERROR_NETNAME_DELETED);
  HFILE h = 0;
  EXPECT_EQ(Open("X:\\A.TXT", h), ERROR_NETNAME_DELETED);
  USE_INFO_1 use;
  uint32_t avail = 0;
  // The use is still listed, with its status showing the lost session, so there is something left
  // to detach.
  ASSERT_EQ(NetUseGetInfo("", "X:", 4096, use, avail), 0u);
  EXPECT_EQ(use.ui1_status, USE_SESSLOST);
  // The drive still says where it points, without asking the server.
  FSQBUFFER2 q;
  ASSERT_EQ(DosQueryFSAttach("X:", 0, FSAIL_QUERYNAME, q), 0u);
  EXPECT_EQ(q.rgFSAData, "\\\\SRV1\\DATA");
  ASSERT_EQ(Detach("X:"), 0u);
  EXPECT_EQ(NetUseGetInfo("", "X:", 4096, use, avail), NERR_UseNotFound);
  // Attached again, it works again.
  ASSERT_EQ(Attach("X:", "\\\\SRV1\\DATA"), 0u);
  EXPECT_EQ(DosQueryPathInfo("X:\\A.TXT", FIL_STANDARD, st), 0u);
}

}  // namespace
