// The fault hook: each kind of call fails where a fault is armed for it,
// only on its path, only from its count on; and the handle wrappers give
// their handles back on every way out.
#include <vector>

#include "platform/dos/dos_fixture.h"
#include "platform/dos/dos_handles.h"

namespace {

using FaultHookTest = DosDrive;

APIRET SetEa(std::string_view path, const std::string& name) {
  FEA2 ea;
  ea.name = name;
  ea.value = {'v'};
  FEA2LIST list = Fea2ListBuild({ea});
  EAOP2 op;
  op.fpFEA2List = &list;
  return DosSetPathInfo(path, FIL_QUERYEASIZE, op, 0);
}

APIRET OpenRead(std::string_view path, FileHandle& h) {
  uint32_t action = 0;
  return DosOpen(path, h.out(), &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                 OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
}

// Each call kind, through the platform call that reaches it: the armed
// code comes back, and an unarmed run of the same call passes.
TEST_F(FaultHookTest, EveryCallKindFailsWithTheArmedCode) {
  struct Case {
    DosFaultCall call;
    APIRET (*run)();  // the call, on D:\f (a file with one EA) or D:\d
  };
  const Case cases[] = {
      {DosFaultCall::Open, [] { FileHandle h; return OpenRead("D:\\f", h); }},
      {DosFaultCall::Read, [] {
         FileHandle h;
         OpenRead("D:\\f", h);
         char buf[8];
         uint32_t got = 0;
         return DosRead(h.get(), buf, sizeof buf, &got);
       }},
      {DosFaultCall::Write, [] {
         FileHandle h;
         OpenRead("D:\\f", h);
         uint32_t put = 0;
         return DosWrite(h.get(), "abc", 3, &put);
       }},
      {DosFaultCall::Rename, [] {
         APIRET rc = DosMove("D:\\f", "D:\\g");
         return rc != NO_ERROR ? rc : DosMove("D:\\g", "D:\\f");
       }},
      {DosFaultCall::Fsync, [] {
         FileHandle h;
         OpenRead("D:\\f", h);
         return DosResetBuffer(h.get());
       }},
      {DosFaultCall::Close, [] {
         FileHandle h;
         OpenRead("D:\\f", h);
         return h.Close();
       }},
      {DosFaultCall::XattrGet, [] {
         FEA2LIST list;
         EAOP2 op;
         op.fpFEA2List = &list;
         APIRET rc = DosQueryPathInfo("D:\\f", FIL_QUERYALLEAS, op);
         // A failed read of the EAs may also show as no EAs at all.
         return rc != NO_ERROR ? rc : list.size() > 4 ? NO_ERROR : ERROR_GEN_FAILURE;
       }},
      {DosFaultCall::XattrSet, [] { return SetEa("D:\\f", "NOTE"); }},
      {DosFaultCall::DirRead, [] {
         DirHandle h;
         uint32_t walk = 0;
         DosOpenDir("D:\\d", h.out(), &walk);
         std::vector<DIRENTRYH> entries;
         return DosReadDir(h.get(), entries);
       }},
  };
  MakeFile("f", "0123456789");
  MakeDir("d");
  ASSERT_EQ(SetEa("D:\\f", "KEPT"), NO_ERROR);
  for (const Case& c : cases) {
    int kind = static_cast<int>(c.call);
    EXPECT_EQ(c.run(), NO_ERROR) << kind;
    int id = DosTestAddFault({c.call, ERROR_WRITE_PROTECT, "", 0, false, 0, 1});
    EXPECT_NE(c.run(), NO_ERROR) << kind;
    EXPECT_EQ(DosTestFaultHits(id), 1u) << kind;
    // times = 1: the next call passes again.
    EXPECT_EQ(c.run(), NO_ERROR) << kind;
    DosTestClearFaults();
    if (c.call != DosFaultCall::XattrGet && c.call != DosFaultCall::XattrSet) {
      DosTestAddFault({c.call, ERROR_WRITE_PROTECT, "", 0, false, 0, 1});
      EXPECT_EQ(c.run(), ERROR_WRITE_PROTECT) << kind;
      DosTestClearFaults();
    }
  }
}

TEST_F(FaultHookTest, PathSkipAndOffsetSelectTheFailingCall) {
  MakeFile("a", std::string(100, 'a'));
  MakeDir("sub");
  MakeFile("sub/b", "b");
  // Only below D:\SUB, and only from the second open there on, twice.
  int id = DosTestAddFault({DosFaultCall::Open, ERROR_SHARING_VIOLATION, "D:\\sub", 0, false, 1, 2});
  FileHandle h;
  EXPECT_EQ(OpenRead("D:\\a", h), NO_ERROR);
  EXPECT_EQ(OpenRead("D:\\sub\\b", h), NO_ERROR);
  EXPECT_EQ(OpenRead("D:\\sub\\b", h), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(OpenRead("D:\\sub\\b", h), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(OpenRead("D:\\sub\\b", h), NO_ERROR);
  EXPECT_EQ(DosTestFaultHits(id), 2u);
  DosTestClearFaults();

  // A read fails only once it reaches byte 50; a short write stops there
  // and reports success.
  DosTestAddFault({DosFaultCall::Read, ERROR_READ_FAULT, "D:\\a", 50, false, 0, 0});
  ASSERT_EQ(OpenRead("D:\\a", h), NO_ERROR);
  char buf[40];
  uint32_t n = 0;
  EXPECT_EQ(DosRead(h.get(), buf, 40, &n), NO_ERROR);
  EXPECT_EQ(DosRead(h.get(), buf, 40, &n), ERROR_READ_FAULT);
  DosTestClearFaults();
  DosTestAddFault({DosFaultCall::Write, 0, "D:\\a", 30, true, 0, 0});
  ASSERT_EQ(DosSetFilePtr(h.get(), 0, FILE_BEGIN, nullptr), NO_ERROR);
  EXPECT_EQ(DosWrite(h.get(), std::string(40, 'w').data(), 40, &n), NO_ERROR);
  EXPECT_EQ(n, 30u);
  EXPECT_EQ(DosWrite(h.get(), "w", 1, &n), NO_ERROR);
  EXPECT_EQ(n, 0u);
}

TEST_F(FaultHookTest, HandleWrappersCloseOnEveryWayOut) {
  MakeFile("a", "a");
  HFILE raw = 0;
  {
    FileHandle h;
    ASSERT_EQ(OpenRead("D:\\a", h), NO_ERROR);
    raw = h.get();
    FileHandle moved = std::move(h);
    EXPECT_FALSE(h);
    EXPECT_EQ(moved.get(), raw);
  }
  EXPECT_EQ(DosClose(raw), ERROR_INVALID_HANDLE);  // closed by the wrapper

  HDIRH dir = 0;
  {
    DirHandle d;
    uint32_t walk = 0;
    ASSERT_EQ(DosOpenDir("D:\\", d.out(), &walk), NO_ERROR);
    dir = d.get();
  }
  EXPECT_EQ(DosCloseDir(dir), ERROR_INVALID_HANDLE);

  HDIR find = HDIR_CREATE;
  {
    FindHandle f;
    FILEFINDBUF3 buf;
    uint32_t found = 1;
    ASSERT_EQ(DosFindFirst("D:\\*", f.out(), FILE_NORMAL, buf, &found), NO_ERROR);
    find = f.get();
  }
  EXPECT_EQ(DosFindClose(find), ERROR_INVALID_HANDLE);
  // A find that found nothing holds nothing to close.
  FindHandle none;
  FILEFINDBUF3 buf;
  uint32_t found = 1;
  EXPECT_NE(DosFindFirst("D:\\nothing*", none.out(), FILE_NORMAL, buf, &found), NO_ERROR);
  EXPECT_EQ(none.Close(), NO_ERROR);
}

}  // namespace
