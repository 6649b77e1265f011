// The replacing rename, the directory handles, file identities, entry
// kinds, links copied as links and data moved between two open files.
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dos_fixture.h"

namespace {

// Both helpers check with EXPECT, so a failed call is recorded against the test and the test runs
// on. A test that needs the result to be right must assert on it itself.
class Gaps : public DosDrive {
 protected:
  // On failure the path is printed and h is returned as DosOpen left it, starting from 0. The
  // caller owns the handle and must close it.
  HFILE Open(const std::string& path, uint32_t flags, uint32_t mode) {
    HFILE h = 0;
    uint32_t action = 0;
    EXPECT_EQ(DosOpen(path, &h, &action, 0, FILE_NORMAL, flags, mode, nullptr), NO_ERROR) << path;
    return h;
  }
  // Sorts the names, because a directory read promises no order. Callers therefore compare against
  // a list that is itself sorted.
  std::vector<std::string> Names(HDIRH h) {
    std::vector<DIRENTRYH> entries;
    EXPECT_EQ(DosReadDir(h, entries), NO_ERROR);
    std::vector<std::string> names;
    for (const DIRENTRYH& e : entries) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Gaps, MoveReplaceSwapsInOneStepAndKeepsTheChecks) {
  MakeFile("new", "new data");
  MakeFile("old", "old data");
  ASSERT_EQ(DosMoveReplace("D:\\new", "D:\\old"), NO_ERROR);
  EXPECT_EQ(HostRead("old"), "new data");
  EXPECT_FALSE(HostExists("new"));

  // A missing target is simply a rename.
  ASSERT_EQ(DosMoveReplace("D:\\old", "D:\\fresh"), NO_ERROR);
  EXPECT_EQ(HostRead("fresh"), "new data");

  // Refused: a read-only target, a directory target, another drive, a
  // target another open holds; each leaves both files as they were.
  MakeFile("src", "s");
  MakeFile("ro", "r");
  // A POSIX rename needs write access to the directory, not to the target, so the host would let
  // this replacement through. The refusal has to come from the mode check in DosMoveReplace.
  chmod(Host("ro").c_str(), 0444);
  EXPECT_EQ(DosMoveReplace("D:\\src", "D:\\ro"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(HostRead("ro"), "r");
  MakeDir("dir");
  EXPECT_EQ(DosMoveReplace("D:\\src", "D:\\dir"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosMoveReplace("D:\\src", "Q:\\x"), ERROR_INVALID_DRIVE);
  // The holder denies nothing to others, yet the replacement is still refused. The host's rename
  // ignores open files, so this too depends on a check of our own. The handle is closed before the
  // contents are compared.
  HFILE held = Open("D:\\fresh", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE);
  EXPECT_EQ(DosMoveReplace("D:\\src", "D:\\fresh"), ERROR_SHARING_VIOLATION);
  DosClose(held);
  EXPECT_EQ(HostRead("src"), "s");
  EXPECT_EQ(HostRead("fresh"), "new data");

  // A link as target is replaced itself; what it points to stays.
  MakeFile("pointed", "keep");
  symlink(Host("pointed").c_str(), Host("link").c_str());
  // This is the first move of "src" that succeeds, so it has to follow all the refusals above,
  // which need the file in place. Had the move followed the link, "pointed" would now read "s".
  ASSERT_EQ(DosMoveReplace("D:\\src", "D:\\link"), NO_ERROR);
  EXPECT_EQ(HostRead("pointed"), "keep");
  EXPECT_EQ(HostRead("link"), "s");

  // The test switch fails the rename after the checks.
  MakeFile("a", "a");
  // The fault stays set until DosTestClearFaults, so it is cleared before anything else is
  // checked. Both files must then still hold their old bytes.
  DosTestFailMoveReplace(ERROR_WRITE_FAULT);
  EXPECT_EQ(DosMoveReplace("D:\\a", "D:\\pointed"), ERROR_WRITE_FAULT);
  DosTestClearFaults();
  EXPECT_EQ(HostRead("pointed"), "keep");
  EXPECT_EQ(HostRead("a"), "a");
}

TEST_F(Gaps, DirectoryHandlesListOpenAndDeleteRelativeToTheirDirectory) {
  MakeDir("t");
  MakeDir("t/sub");
  MakeFile("t/sub/f", "f");
  MakeFile("t/ro", "r");
  chmod(Host("t/ro").c_str(), 0444);
  MakeDir("outside");
  MakeFile("outside/keep", "k");
  symlink(Host("outside").c_str(), Host("t/link").c_str());
  mkfifo(Host("t/pipe").c_str(), 0644);

  HDIRH h = 0;
  // Set to a value of the test's own, so that the check for WALK_ENTER shows that the call wrote
  // the result.
  uint32_t walk = 99;
  ASSERT_EQ(DosOpenDir("D:\\t", &h, &walk), NO_ERROR);
  EXPECT_EQ(walk, WALK_ENTER);
  std::vector<DIRENTRYH> entries;
  ASSERT_EQ(DosReadDir(h, entries), NO_ERROR);
  // The four are sub, ro, link and pipe. "f" lies one level deeper, and "." and ".." are not
  // reported.
  ASSERT_EQ(entries.size(), 4u);
  for (const DIRENTRYH& e : entries) {
    uint32_t want = e.name == "sub" ? PATH_TYPE_DIRECTORY : e.name == "link" ? PATH_TYPE_LINK
                    : e.name == "pipe" ? PATH_TYPE_FIFO : PATH_TYPE_FILE;
    EXPECT_EQ(e.type, want) << e.name;
    // The link points to a directory but must not carry FILE_DIRECTORY. A walk that went by the
    // attribute would otherwise descend through it and out of the tree.
    EXPECT_EQ((e.attrFile & FILE_DIRECTORY) != 0, e.name == "sub") << e.name;
    EXPECT_EQ((e.attrFile & FILE_READONLY) != 0, e.name == "ro") << e.name;
  }

  // A link is never entered, a file is not a directory.
  HDIRH sub = 0;
  EXPECT_EQ(DosOpenDirAt(h, "link", &sub, &walk), ERROR_ACCESS_DENIED);
  EXPECT_EQ(walk, WALK_IS_LINK);
  EXPECT_EQ(sub, 0u);
  EXPECT_EQ(DosOpenDirAt(h, "ro", &sub, &walk), ERROR_ACCESS_DENIED);
  EXPECT_EQ(walk, WALK_NOT_DIRECTORY);
  EXPECT_NE(DosOpenDirAt(h, "..", &sub, &walk), NO_ERROR);

  // The walk goes on where the directory is, whatever the current
  // directory or a rename of the start does meanwhile.
  ASSERT_EQ(DosOpenDirAt(h, "sub", &sub, &walk), NO_ERROR);
  // From here on the path D:\t no longer exists, while h and sub stay open. Every later call
  // through them works only if it goes by the open directory and not by a remembered path.
  ASSERT_EQ(rename(Host("t").c_str(), Host("moved").c_str()), 0);
  ASSERT_EQ(DosSetCurrentDir("D:\\outside"), NO_ERROR);
  EXPECT_EQ(Names(sub), std::vector<std::string>{"f"});
  // The flag has to fit the kind of entry: a file is refused with DELETE_AT_DIRECTORY, and below a
  // directory is refused without it. "f" goes first so that "sub" is empty when its turn comes.
  EXPECT_EQ(DosDeleteAt(sub, "f", DELETE_AT_DIRECTORY), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDeleteAt(sub, "f", 0), NO_ERROR);
  EXPECT_EQ(DosCloseDir(sub), NO_ERROR);
  EXPECT_EQ(DosDeleteAt(h, "sub", 0), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDeleteAt(h, "sub", DELETE_AT_DIRECTORY), NO_ERROR);

  // Read-only needs the caller's consent; a link goes by itself.
  EXPECT_EQ(DosDeleteAt(h, "ro", 0), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDeleteAt(h, "ro", DELETE_AT_READONLY), NO_ERROR);
  EXPECT_EQ(DosDeleteAt(h, "link", 0), NO_ERROR);
  EXPECT_EQ(HostRead("outside/keep"), "k");
  EXPECT_EQ(DosDeleteAt(h, "pipe", 0), NO_ERROR);
  EXPECT_EQ(DosDeleteAt(h, "gone", 0), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(Names(h).empty());
  EXPECT_EQ(DosCloseDir(h), NO_ERROR);
  EXPECT_EQ(DosCloseDir(h), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(HostExists("moved"));

  // The current directory of a drive is not removed; a start that is a
  // link is not opened.
  ASSERT_EQ(DosOpenDir("D:\\", &h, &walk), NO_ERROR);
  // "outside" became the current directory of D: further up. It also still holds "keep", but the
  // code expected is the one for the current directory.
  EXPECT_EQ(DosDeleteAt(h, "outside", DELETE_AT_DIRECTORY), ERROR_CURRENT_DIRECTORY);
  DosCloseDir(h);
  symlink(Host("outside").c_str(), Host("startlink").c_str());
  EXPECT_EQ(DosOpenDir("D:\\startlink", &h, &walk), ERROR_ACCESS_DENIED);
  EXPECT_EQ(walk, WALK_IS_LINK);
}

TEST_F(Gaps, DirectoryReadByTypeAndEntryInformationMatchThePathCalls) {
  MakeDir("d");
  MakeFile("d/plain", "12345");
  MakeFile("d/.dot", "x");
  MakeFile("d/tagged", "abc");
  MakeDir("d/sub");
  symlink("plain", Host("d/link").c_str());
  symlink("missing", Host("d/dangling").c_str());
  FEA2LIST eas = Fea2ListBuild({FEA2{0, "NOTE", {'h', 'i'}}});
  EAOP2 op;
  op.fpFEA2List = &eas;
  // Doubles as a probe: where the host file system cannot store the extended attribute, setting
  // the system and archive bits is skipped and the comparisons below still run with what is there.
  const bool xattrs = DosSetPathInfo("D:\\d\\tagged", FIL_QUERYEASIZE, op, 0) == NO_ERROR;
  FILESTATUS3 st;
  ASSERT_EQ(DosQueryPathInfo("D:\\d\\tagged", FIL_STANDARD, st), NO_ERROR);
  st.attrFile = FILE_SYSTEM | FILE_ARCHIVED;
  if (xattrs) {
    ASSERT_EQ(DosSetPathInfo("D:\\d\\tagged", FIL_STANDARD, st, 0), NO_ERROR);
  }

  HDIRH h = 0;
  ASSERT_EQ(DosOpenDir("D:\\d", &h, nullptr), NO_ERROR);
  std::vector<DIRENTRYH> full, typed;
  ASSERT_EQ(DosReadDir(h, full), NO_ERROR);
  // The second read on the same handle must start again at the first entry. The loop below also
  // pairs the two results by index, so both reads have to give the same order.
  ASSERT_EQ(DosReadDir(h, typed, READDIR_TYPES_ONLY), NO_ERROR);
  ASSERT_EQ(full.size(), typed.size());
  for (size_t i = 0; i < full.size(); ++i) {
    EXPECT_EQ(typed[i].name, full[i].name);
    EXPECT_EQ(typed[i].type, full[i].type) << full[i].name;
    // The quick read leaves out only the read-only bit. The other bits, such as the system and
    // archive bits stored on "tagged", must be the same as in the full read.
    EXPECT_EQ(typed[i].attrFile, full[i].attrFile & ~FILE_READONLY) << full[i].name;
  }
  // "dangling" is in the list because both calls must describe a link whose target does not exist
  // instead of failing on it.
  for (const char* name : {"plain", ".dot", "tagged", "sub", "link", "dangling"}) {
    FILESTATUS4 byPath, byEntry;
    ASSERT_EQ(DosQueryPathInfo(std::string("D:\\d\\") + name, FIL_QUERYEASIZE, byPath), NO_ERROR) << name;
    ASSERT_EQ(DosQueryPathInfoAt(h, name, byEntry), NO_ERROR) << name;
    EXPECT_EQ(byEntry.cbFile, byPath.cbFile) << name;
    EXPECT_EQ(byEntry.attrFile, byPath.attrFile) << name;
    EXPECT_EQ(byEntry.cbList, byPath.cbList) << name;
    // Compares the two raw bytes of the packed date. The times of day are not compared.
    EXPECT_EQ(std::memcmp(&byEntry.fdateLastWrite, &byPath.fdateLastWrite, 2), 0) << name;
    EXPECT_EQ(std::memcmp(&byEntry.fdateCreation, &byPath.fdateCreation, 2), 0) << name;
  }
  FILESTATUS4 none;
  EXPECT_EQ(DosQueryPathInfoAt(h, "absent", none), ERROR_FILE_NOT_FOUND);
  // ".." is rejected as a name and not looked up, so an entry query cannot leave the directory of
  // its handle. A plain name that does not exist gives the file error above.
  EXPECT_EQ(DosQueryPathInfoAt(h, "..", none), ERROR_INVALID_NAME);
  DosCloseDir(h);
}

TEST_F(Gaps, WalksStayOnTheirFileSystemAndOutOfSystemTrees) {
  // Only looks: the host root is opened, never changed.
  struct stat rootSt {}, procSt {};
  // The test needs /proc on a device of its own. With equal device numbers there would be no file
  // system border to stop at.
  if (stat("/", &rootSt) != 0 || stat("/proc", &procSt) != 0 || procSt.st_dev == rootSt.st_dev)
    GTEST_SKIP() << "no separate /proc";
  ASSERT_EQ(DosConfigureDrives({{'D', root}, {'Y', "/"}}), NO_ERROR);
  HDIRH h = 0, sub = 0;
  uint32_t walk = 0;
  ASSERT_EQ(DosOpenDir("Y:\\", &h, &walk), NO_ERROR);
  EXPECT_EQ(DosOpenDirAt(h, "proc", &sub, &walk), ERROR_ACCESS_DENIED);
  EXPECT_EQ(walk, WALK_OTHER_FILE_SYSTEM);
  EXPECT_EQ(sub, 0u);
  DosCloseDir(h);
  // The same directory gives a different reason here: reached from its parent it is another file
  // system, opened as the start of a walk it is a system tree.
  EXPECT_EQ(DosOpenDir("Y:\\proc", &h, &walk), ERROR_ACCESS_DENIED);
  EXPECT_EQ(walk, WALK_SYSTEM_TREE);
}

TEST_F(Gaps, IdentitiesAndKindsOfEntries) {
  ASSERT_EQ(DosConfigureDrives({{'D', root}, {'E', root}}), NO_ERROR);
  MakeFile("a", "a");
  MakeFile("b", "b");
  link(Host("a").c_str(), Host("hard").c_str());
  symlink(Host("a").c_str(), Host("soft").c_str());
  symlink(Host("nowhere").c_str(), Host("dangling").c_str());
  FILEID a, other;
  ASSERT_EQ(DosQueryPathId("D:\\a", a), NO_ERROR);
  // Four ways to the same file: a second drive letter on the same root, a path with "." and
  // another case, a hard link, and a symbolic link, which is followed.
  for (const char* alias : {"E:\\a", "D:\\.\\A", "D:\\hard", "D:\\soft"}) {
    ASSERT_EQ(DosQueryPathId(alias, other), NO_ERROR) << alias;
    EXPECT_EQ(other, a) << alias;
  }
  ASSERT_EQ(DosQueryPathId("D:\\b", other), NO_ERROR);
  EXPECT_FALSE(other == a);
  // A link to nothing still has an identity, unlike a name that does not exist.
  EXPECT_EQ(DosQueryPathId("D:\\dangling", other), NO_ERROR);
  EXPECT_EQ(DosQueryPathId("D:\\missing", other), ERROR_FILE_NOT_FOUND);
  HFILE h = Open("E:\\hard", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY);
  ASSERT_EQ(DosQueryFileId(h, other), NO_ERROR);
  EXPECT_EQ(other, a);
  DosClose(h);

  mkfifo(Host("pipe").c_str(), 0644);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sockPath = Host("sock");
  // sun_path is a short fixed array, and the test root may be too long for it. The strict
  // comparison leaves room for the terminating zero; if the path does not fit, the socket case is
  // left out.
  bool haveSocket = s >= 0 && sockPath.size() < sizeof addr.sun_path;
  if (haveSocket) {
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sockPath.c_str());
    haveSocket = bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  MakeDir("dir");
  struct Case {
    const char* path;
    uint32_t type;
  };
  std::vector<Case> cases = {{"D:\\a", PATH_TYPE_FILE}, {"D:\\dir", PATH_TYPE_DIRECTORY},
                             {"D:\\soft", PATH_TYPE_LINK}, {"D:\\dangling", PATH_TYPE_LINK},
                             {"D:\\pipe", PATH_TYPE_FIFO}};
  if (haveSocket) cases.push_back({"D:\\sock", PATH_TYPE_SOCKET});
  for (const Case& c : cases) {
    uint32_t type = 99;
    ASSERT_EQ(DosQueryPathType(c.path, &type), NO_ERROR) << c.path;
    EXPECT_EQ(type, c.type) << c.path;
    // Relies on the numeric order of the PATH_TYPE values: file, directory and link must stay
    // below PATH_TYPE_FIFO, and the socket above it.
    EXPECT_EQ(PathTypeIsSpecial(type), c.type >= PATH_TYPE_FIFO) << c.path;
  }
  if (s >= 0) close(s);
  uint32_t type = 0;
  EXPECT_EQ(DosQueryPathType("D:\\missing", &type), ERROR_FILE_NOT_FOUND);
}

TEST_F(Gaps, LinksAreCopiedAsLinks) {
  MakeDir("outside");
  MakeFile("outside/f", "f");
  symlink("outside/f", Host("rel").c_str());
  MakeDir("copy");
  ASSERT_EQ(DosCopyLink("D:\\rel", "D:\\copy\\rel"), NO_ERROR);
  char text[64] = {};
  // readlink adds no terminating zero. The array starts zeroed and one byte is held back, so the
  // text is always terminated.
  ASSERT_GT(readlink(Host("copy/rel").c_str(), text, sizeof text - 1), 0);
  EXPECT_STREQ(text, "outside/f");   // the link's own text, not a resolved path
  // From inside "copy" the text "outside/f" leads nowhere, so the existing entry is a dangling
  // link. It must still count as existing.
  EXPECT_EQ(DosCopyLink("D:\\rel", "D:\\copy\\rel"), ERROR_ACCESS_DENIED);   // never replaces
  EXPECT_EQ(DosCopyLink("D:\\outside\\f", "D:\\copy\\x"), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(HostExists("copy/x"));
}

TEST_F(Gaps, CopyFileDataMovesEverythingAndReportsAFullDisk) {
  std::string data(3 * 1024 * 1024 + 17, '\0');
  // The pattern repeats every 251 bytes, which does not divide the 1 MiB step, so a block written
  // at the wrong offset shows up in the comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 % 251);
  MakeFile("src", data);
  for (bool limited : {false, true}) {
    HFILE hs = Open("D:\\src", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_FLAGS_SEQUENTIAL);
    HFILE hd = Open("D:\\dst", OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW, OPEN_ACCESS_WRITEONLY);
    // The limit is below the 1,048,576 bytes asked for per call, so the disk fills within the
    // first megabyte. That is reported through r.full with NO_ERROR, and cbCopied still counts
    // what was written: 1,000,000 in total.
    if (limited) DosTestFailWritesAfter(1000000);
    uint64_t total = 0;
    FILECOPYDATA r;
    for (;;) {
      ASSERT_EQ(DosCopyFileData(hs, hd, 1u << 20, r), NO_ERROR);
      total += r.cbCopied;
      // A call may copy less than asked, so only zero bytes mean the end of the source.
      if (r.full || r.cbCopied == 0) break;
    }
    DosTestClearFaults();
    DosClose(hs);
    DosClose(hd);
    if (limited) {
      EXPECT_TRUE(r.full);
      EXPECT_EQ(total, 1000000u);
    } else {
      EXPECT_FALSE(r.full);
      EXPECT_EQ(total, data.size());
      EXPECT_EQ(HostRead("dst"), data);
    }
  }
  // Access is checked on both sides.
  HFILE hs = Open("D:\\src", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY);
  FILECOPYDATA r;
  // The read-only handle serves as source and target. The source side is fine, so writeSide must
  // name the target as the cause.
  EXPECT_EQ(DosCopyFileData(hs, hs, 10, r), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(r.writeSide);
  EXPECT_EQ(DosCopyFileData(hs, 12345, 10, r), ERROR_INVALID_HANDLE);
  DosClose(hs);
}

TEST_F(Gaps, FileEasByHandleAndExactPathsResolveAsBefore) {
  MakeFile("f", "x");
  FEA2 ea;
  ea.name = "NOTE";
  ea.value = {'v'};
  FEA2LIST list = Fea2ListBuild({ea});
  EAOP2 set;
  set.fpFEA2List = &list;
  ASSERT_EQ(DosSetPathInfo("D:\\f", FIL_QUERYEASIZE, set, 0), NO_ERROR);
  HFILE h = Open("D:\\F", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY);
  FEA2LIST got;
  EAOP2 get;
  get.fpFEA2List = &got;
  ASSERT_EQ(DosQueryFileInfo(h, FIL_QUERYALLEAS, get), NO_ERROR);
  std::vector<FEA2> eas;
  ASSERT_TRUE(Fea2ListParse(got, eas));
  ASSERT_EQ(eas.size(), 1u);
  EXPECT_EQ(eas[0].name, "NOTE");
  DosClose(h);

  // The quick way through exact names and the long way agree.
  MakeDir("Dir");
  MakeFile("Dir/Name", "n");
  FILESTATUS3 st;
  EXPECT_EQ(DosQueryPathInfo("D:\\Dir\\Name", FIL_STANDARD, st), NO_ERROR);
  EXPECT_EQ(DosQueryPathInfo("D:\\dir\\name", FIL_STANDARD, st), NO_ERROR);
  EXPECT_EQ(DosQueryPathInfo("D:\\Dir\\name", FIL_STANDARD, st), NO_ERROR);
  EXPECT_EQ(DosQueryPathInfo("D:\\Dir\\Name\\x", FIL_STANDARD, st), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosQueryPathInfo("D:\\Nope\\Name", FIL_STANDARD, st), ERROR_PATH_NOT_FOUND);
  MakeFile("Dir/name", "other");   // now ambiguous without case, exact still works
  // "NAME" matches neither spelling exactly and fits both "Name" and "name", so the lookup refuses
  // to choose. The exact spelling below is not affected.
  EXPECT_EQ(DosQueryPathInfo("D:\\Dir\\NAME", FIL_STANDARD, st), ERROR_INVALID_NAME);
  EXPECT_EQ(DosQueryPathInfo("D:\\Dir\\Name", FIL_STANDARD, st), NO_ERROR);
  // A new file next to an existing one of other case opens that one.
  HFILE hc = 0;
  uint32_t action = 0;
  ASSERT_EQ(DosOpen("D:\\DIR\\X.TXT", &hc, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
                    OPEN_ACCESS_WRITEONLY, nullptr),
            NO_ERROR);
  DosClose(hc);
  EXPECT_TRUE(HostExists("Dir/X.TXT"));
  // "x.txt" fits the "X.TXT" just made, so the file counts as existing and
  // OPEN_ACTION_FAIL_IF_EXISTS applies. Without that match a second file differing only in case
  // would appear.
  EXPECT_EQ(DosOpen("D:\\dir\\x.txt", &hc, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
                    OPEN_ACCESS_WRITEONLY, nullptr),
            ERROR_OPEN_FAILED);
}

}  // namespace
