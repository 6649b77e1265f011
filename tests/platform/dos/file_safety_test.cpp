// The safety the old platform gave for free, one rule after another.
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include "dos_fixture.h"

namespace {

constexpr uint32_t READ_DENY_NONE = OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE;
constexpr uint32_t CREATE_REPLACE = OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS;

// Passes size 0 and normal attributes and drops the action DosOpen reports, so it suits the tests
// that look only at the return code; the test of open actions calls DosOpen itself.
APIRET Open(const std::string& path, HFILE* h, uint32_t flags, uint32_t mode) {
  uint32_t action;
  return DosOpen(path, h, &action, 0, FILE_NORMAL, flags, mode, nullptr);
}

using Safety = DosDrive;

TEST_F(Safety, MoveNeverReplacesAnExistingTarget) {
  MakeFile("a", "first");
  MakeFile("b", "second");
  MakeDir("d");
  EXPECT_EQ(DosMove("D:\\a", "D:\\b"), ERROR_ACCESS_DENIED);
  // A directory as target is refused too, not taken as a place to move into. The two host reads
  // show that refused moves leave both files alone.
  EXPECT_EQ(DosMove("D:\\a", "D:\\d"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(HostRead("a"), "first");
  EXPECT_EQ(HostRead("b"), "second");
  ASSERT_EQ(DosMove("D:\\a", "D:\\d\\a"), NO_ERROR);
  EXPECT_EQ(HostRead("d/a"), "first");
  // Names are matched without regard to case, so the target finds the source itself; that match
  // must not count as an existing target.
  ASSERT_EQ(DosMove("D:\\d\\a", "D:\\d\\A"), NO_ERROR);   // a change of case alone
  EXPECT_TRUE(HostExists("d/A"));
  EXPECT_EQ(DosMove("D:\\d", "D:\\d\\inner"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosMove("D:\\missing", "D:\\x"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosMove("D:\\b", "C:\\tmp\\b"), ERROR_NOT_SAME_DEVICE);
}

TEST_F(Safety, WriteOpenNeverFollowsAFinalLink) {
  MakeFile("target", "keep");
  symlink(Host("target").c_str(), Host("link").c_str());
  HFILE h;
  // Two ways of harm are tried: replacing would empty the linked file at once, and a plain open
  // for writing would let later writes through the link. Both must fail before the file is
  // touched.
  EXPECT_EQ(Open("D:\\link", &h, CREATE_REPLACE, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Open("D:\\link", &h, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE), ERROR_ACCESS_DENIED);
  EXPECT_EQ(HostRead("target"), "keep");
  ASSERT_EQ(Open("D:\\link", &h, OPEN_ACTION_OPEN_IF_EXISTS, READ_DENY_NONE), NO_ERROR);   // reading may
  DosClose(h);
  ASSERT_EQ(DosDelete("D:\\link"), NO_ERROR);   // deleting takes the link itself
  EXPECT_EQ(HostRead("target"), "keep");
}

TEST_F(Safety, ReadOnlyIsEnforcedEvenForRoot) {
  MakeFile("ro", "keep");
  FILESTATUS3 fs;
  ASSERT_EQ(DosQueryPathInfo("D:\\ro", FIL_STANDARD, fs), NO_ERROR);
  fs.attrFile |= FILE_READONLY;
  ASSERT_EQ(DosSetPathInfo("D:\\ro", FIL_STANDARD, fs, 0), NO_ERROR);
  ASSERT_EQ(DosQueryPathInfo("D:\\ro", FIL_STANDARD, fs), NO_ERROR);
  EXPECT_TRUE(fs.attrFile & FILE_READONLY);
  HFILE h;
  // The host decides a deletion by the permissions of the directory, and root passes the file's
  // mode bits, so these refusals must come from the layer's own look at the attribute.
  EXPECT_EQ(DosDelete("D:\\ro"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Open("D:\\ro", &h, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Open("D:\\ro", &h, CREATE_REPLACE, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE), ERROR_ACCESS_DENIED);
  EXPECT_EQ(HostRead("ro"), "keep");
  ASSERT_EQ(Open("D:\\ro", &h, OPEN_ACTION_OPEN_IF_EXISTS, READ_DENY_NONE), NO_ERROR);
  DosClose(h);
  fs.attrFile &= ~FILE_READONLY;
  ASSERT_EQ(DosSetPathInfo("D:\\ro", FIL_STANDARD, fs, 0), NO_ERROR);
  EXPECT_EQ(DosDelete("D:\\ro"), NO_ERROR);
}

TEST_F(Safety, OnlyRegularFilesOpenForDataAndFifosNeverHang) {
  ASSERT_EQ(mkfifo(Host("fifo").c_str(), 0666), 0);
  MakeDir("dir");
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock = Host("sock");
  // sun_path is a fixed array, and a longer path would be copied past its end. Strictly less
  // leaves room for the closing zero, which addr{} has already put there.
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  std::copy(sock.begin(), sock.end(), addr.sun_path);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  symlink("/dev/null", Host("devlink").c_str());
  HFILE h;
  // A plain open of a FIFO for reading waits for a writer, and none exists here, so a missing
  // check would hang the test instead of failing it. For devlink the kind of the target counts:
  // reading through a link is allowed, but not to a device.
  for (const char* p : {"D:\\fifo", "D:\\dir", "D:\\sock", "D:\\devlink", "D:\\"}) {
    EXPECT_EQ(Open(p, &h, OPEN_ACTION_OPEN_IF_EXISTS, READ_DENY_NONE), ERROR_ACCESS_DENIED) << p;
  }
  EXPECT_EQ(Open("D:\\fifo", &h, CREATE_REPLACE, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE), ERROR_ACCESS_DENIED);
  close(s);
  // The device names are devices of their own.
  ASSERT_EQ(Open("NUL", &h, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE), NO_ERROR);
  uint32_t n;
  EXPECT_EQ(DosWrite(h, "abc", 3, &n), NO_ERROR);
  EXPECT_EQ(n, 3u);
  DosClose(h);
}

std::vector<uint8_t> printed;
uint32_t printedOn = 0;
APIRET TestSpooler(uint32_t lpt, const std::vector<uint8_t>& data) {
  printedOn = lpt;
  printed = data;
  return NO_ERROR;
}

TEST_F(Safety, PrinterNamesGoToTheSpoolerAndFailWithoutOne) {
  HFILE h;
  DosSetPrintSpooler(nullptr);
  EXPECT_EQ(Open("LPT1", &h, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE), ERROR_NOT_READY);
  DosSetPrintSpooler(TestSpooler);
  // Lower case and the closing colon are both accepted, and the digit reaches the spooler as lpt
  // 2.
  ASSERT_EQ(Open("lpt2:", &h, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE), NO_ERROR);
  uint32_t n;
  DosWrite(h, "page\r\n", 6, &n);
  EXPECT_EQ(DosClose(h), NO_ERROR);
  EXPECT_EQ(printedOn, 2u);
  EXPECT_EQ(std::string(printed.begin(), printed.end()), "page\r\n");
  DosSetPrintSpooler(nullptr);
}

TEST_F(Safety, AFullDiskIsAShortWrite) {
  HFILE h;
  ASSERT_EQ(Open("D:\\out", &h, CREATE_REPLACE, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE), NO_ERROR);
  // The limit is 10 bytes in all: the first write of 8 fits, the second gets the 2 left, the third
  // gets 0. Each still returns NO_ERROR, so a caller learns of the full disk only by comparing n
  // with what it asked for.
  DosTestFailWritesAfter(10);
  std::string chunk(8, 'z');
  uint32_t n = 0;
  EXPECT_EQ(DosWrite(h, chunk.data(), 8, &n), NO_ERROR);
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(DosWrite(h, chunk.data(), 8, &n), NO_ERROR);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(DosWrite(h, chunk.data(), 8, &n), NO_ERROR);
  EXPECT_EQ(n, 0u);
  DosClose(h);
  EXPECT_EQ(HostRead("out").size(), 10u);
}

TEST_F(Safety, ShareModesAreKeptBetweenOpens) {
  MakeFile("f", "data");
  HFILE a, b;
  ASSERT_EQ(Open("D:\\f", &a, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE), NO_ERROR);
  EXPECT_EQ(Open("D:\\f", &b, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE), ERROR_SHARING_VIOLATION);
  // Another open asks to deny writing while a writer has it open.
  EXPECT_EQ(Open("D:\\f", &b, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE), ERROR_SHARING_VIOLATION);
  ASSERT_EQ(Open("D:\\f", &b, OPEN_ACTION_OPEN_IF_EXISTS, READ_DENY_NONE), NO_ERROR);
  DosClose(b);
  EXPECT_EQ(DosDelete("D:\\f"), ERROR_SHARING_VIOLATION);
  DosClose(a);
  ASSERT_EQ(Open("D:\\f", &a, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYREADWRITE), NO_ERROR);
  // A second instance of the program is another process.
  pid_t child = fork();
  if (child == 0) {
    HFILE c;
    // Failures recorded in the child would be lost to the parent, so the verdict travels as exit
    // status 0 or 1. _exit skips the exit handlers and buffered output copied by the fork.
    _exit(Open("D:\\f", &c, OPEN_ACTION_OPEN_IF_EXISTS, READ_DENY_NONE) == ERROR_SHARING_VIOLATION ? 0 : 1);
  }
  // Should waitpid fail, -1 does not read as a normal exit, so the check below fails too.
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  DosClose(a);
  EXPECT_EQ(DosDelete("D:\\f"), NO_ERROR);
}

TEST_F(Safety, OpenActionsAndFilePointer) {
  HFILE h;
  uint32_t action;
  EXPECT_EQ(DosOpen("D:\\new", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, READ_DENY_NONE, nullptr), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(DosOpen("D:\\new", &h, &action, 0, 0, CREATE_REPLACE, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr), NO_ERROR);
  EXPECT_EQ(action, FILE_CREATED);
  uint32_t n;
  DosWrite(h, "0123456789", 10, &n);
  uint64_t pos;
  ASSERT_EQ(DosSetFilePtr(h, 4, FILE_BEGIN, &pos), NO_ERROR);
  char buf[4];
  DosRead(h, buf, 3, &n);
  EXPECT_EQ(std::string(buf, 3), "456");
  // The read of 3 bytes from 4 left the pointer at 7, so -100 would lead to -93.
  EXPECT_EQ(DosSetFilePtr(h, -100, FILE_CURRENT, &pos), ERROR_NEGATIVE_SEEK);
  ASSERT_EQ(DosSetFilePtr(h, 0, FILE_END, &pos), NO_ERROR);
  EXPECT_EQ(pos, 10u);
  ASSERT_EQ(DosSetFileSize(h, 5), NO_ERROR);
  DosClose(h);
  EXPECT_EQ(HostRead("new"), "01234");
  EXPECT_EQ(DosOpen("D:\\new", &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW, READ_DENY_NONE, nullptr), ERROR_OPEN_FAILED);
  ASSERT_EQ(DosOpen("D:\\new", &h, &action, 0, 0, CREATE_REPLACE, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr), NO_ERROR);
  EXPECT_EQ(action, FILE_TRUNCATED);
  EXPECT_EQ(DosRead(h, buf, 1, &n), ERROR_ACCESS_DENIED);
  DosClose(h);
  EXPECT_EQ(HostRead("new"), "");
  // Nothing was opened since the first close, so the number cannot belong to a newer file.
  EXPECT_EQ(DosClose(h), ERROR_INVALID_HANDLE);
}

TEST_F(Safety, DeleteAndDirectoryRules) {
  MakeDir("d");
  MakeFile("d/f");
  EXPECT_EQ(DosDelete("D:\\d"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDeleteDir("D:\\d"), ERROR_DIR_NOT_EMPTY);
  EXPECT_EQ(DosDeleteDir("D:\\d\\f"), ERROR_ACCESS_DENIED);
  ASSERT_EQ(DosDelete("D:\\d\\f"), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir("D:\\d"), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("D:\\d"), ERROR_CURRENT_DIRECTORY);
  ASSERT_EQ(DosSetCurrentDir("D:\\"), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("D:\\d"), NO_ERROR);
  // With the parent gone the error is about the path; a missing name in an existing directory
  // gives ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(DosDelete("D:\\d\\f"), ERROR_PATH_NOT_FOUND);
}

}  // namespace
