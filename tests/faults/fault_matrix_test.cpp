// Every file operation and every write of the domain store, run through
// every fault the platform can make, at every position where that fault
// can strike: the run either ends with the complete result, or it reports
// the failure and nothing is lost or altered (source bytes and EAs, the
// old target, the database content).  A summary line per cell goes to
// standard output (docs/fault-matrix.md records it).
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "fileops/copy_engine.h"
#include "fileops/fileops_fixture.h"
#include "platform/dos/pending_files.h"
#include "platform/embedded/domain_fixture.h"

namespace {

namespace fs = std::filesystem;

// ---- File operations ---------------------------------------------------------------

struct Fault {
  const char* name;
  DosFaultCall call;
  APIRET rc;
  // Set for the one fault that returns NO_ERROR: the write claims success but stores fewer bytes
  // than asked, so a caller notices it by the count alone.
  bool shortWrite;
};
// The columns of the matrix. Each of these 11 faults is run against each operation of Ops::All,
// and a fault that an operation never meets yields a row with 0 positions.
const Fault FAULTS[] = {
    {"open", DosFaultCall::Open, ERROR_ACCESS_DENIED, false},
    {"read", DosFaultCall::Read, ERROR_READ_FAULT, false},
    {"write", DosFaultCall::Write, ERROR_WRITE_FAULT, false},
    {"short write", DosFaultCall::Write, NO_ERROR, true},
    {"rename", DosFaultCall::Rename, ERROR_ACCESS_DENIED, false},
    {"fsync", DosFaultCall::Fsync, ERROR_WRITE_FAULT, false},
    {"close", DosFaultCall::Close, ERROR_WRITE_FAULT, false},
    {"xattr get", DosFaultCall::XattrGet, ERROR_GEN_FAILURE, false},
    {"xattr set", DosFaultCall::XattrSet, ERROR_GEN_FAILURE, false},
    {"dir read", DosFaultCall::DirRead, ERROR_GEN_FAILURE, false},
    {"delete", DosFaultCall::Delete, ERROR_ACCESS_DENIED, false},
};

class FaultMatrixTest : public FileopsTest {
 public:
  // The operations below use the fixture's helpers.
  using FileopsTest::Deletion;
  using FileopsTest::Ea;
  using FileopsTest::SetEas;
  using FileopsTest::Exists;
  using FileopsTest::FillList;
  using FileopsTest::Job;
  using FileopsTest::MakeDir;
  using FileopsTest::MakeFile;
  using FileopsTest::Read;

  // Bytes that differ at every position, so a shifted or partial copy shows.
  static std::string Pattern(size_t n, int seed) {
    std::string s(n, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: with seed 1, byte 0 is 13
    // and byte 256 is 14, so data shifted by 256 bytes still differs.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed * 13 + i / 251) & 0xFF);
    return s;
  }
  void Clean() {
    // Empties the root but keeps the directory itself, so the next round starts without leftovers
    // from the last one.
    for (auto& e : fs::directory_iterator(root)) fs::remove_all(e.path());
  }
  // A file with one EA and, unless it is an old target, the system bit
  // (a bit kept in the file's private xattr).
  void FileWithEa(const std::string& rel, const std::string& data, const std::string& ea, bool system = true) {
    MakeFile(rel, data);
    SetEas("D:\\" + rel, {Ea("NOTE", ea)});
    FILESTATUS3 st;
    // A failed ASSERT leaves just this helper, not the test that called it, and it compiles here
    // because the helper returns void.
    ASSERT_EQ(DosQueryPathInfo("D:\\" + rel, FIL_STANDARD, st), NO_ERROR);
    // The status read above is written back with one bit added, so the dates and the other
    // attributes keep their values.
    if (system) st.attrFile |= FILE_SYSTEM;
    ASSERT_EQ(DosSetPathInfo("D:\\" + rel, FIL_STANDARD, st, 0), NO_ERROR);
  }
  bool SystemBit(const std::string& rel) {
    FILESTATUS3 st;
    // A file whose status cannot be read counts as having no system bit.
    return DosQueryPathInfo("D:\\" + rel, FIL_STANDARD, st) == NO_ERROR && (st.attrFile & FILE_SYSTEM);
  }
  std::string EaOf(const std::string& rel) {
    for (const FEA2& e : GetEas("D:\\" + rel))
      if (e.name == "NOTE") return std::string(e.value.begin(), e.value.end());
    // A missing NOTE reads like an empty one, which is why the setups give each EA a text that is
    // not empty.
    return "";
  }
  // Counts entries at any depth whose name starts with the scratch prefix. A failed copy or
  // replacement must leave none behind, even in a subdirectory.
  int ScratchAnywhere() {
    int n = 0;
    for (auto& e : fs::recursive_directory_iterator(root))
      if (e.path().filename().string().starts_with(".~KQ")) ++n;
    return n;
  }
  // True when rel holds data with the EA (the complete copy or the kept original).
  bool Holds(const std::string& rel, const std::string& data, const std::string& ea, bool system = true) {
    // The system bit must match exactly: passing false demands that it is clear, not that it is
    // ignored.
    return Exists(rel) && Read(rel) == data && EaOf(rel) == ea && SystemBit(rel) == system;
  }
};

// What the caller of an operation gets to know. The matrix compares it with what is really on the
// disk: done needs the complete result, and anything else needs a report and intact data.
struct Outcome {
  bool done = false;      // the operation said it did everything
  bool reported = false;  // the user was told of a failure
};

// One row of the matrix. For each fault position setup builds the files with no fault set, run
// does the work with the fault armed, and complete or intact judges the disk after the faults are
// cleared.
struct FileOp {
  const char* name;
  // These are plain function pointers, so the lambdas given for them cannot capture; they get the
  // fixture as an argument and the file contents from the static functions of Ops.
  void (*setup)(FaultMatrixTest&);
  Outcome (*run)(FaultMatrixTest&);
  // The complete result is there.
  bool (*complete)(FaultMatrixTest&);
  // Nothing of the user's was lost or altered by a failed run.
  bool (*intact)(FaultMatrixTest&);
};

// Told through the error box or a message, and not claimed done.
Outcome EngineOutcome(const OpStatus& st, const Script& s) {
  // A run that ends done counts as not reported, even if a notice was shown on the way.
  return {st.Done(), !st.Done() && (s.Count("error") + s.Count("notice")) > 0};
}

}  // namespace

namespace {

struct Ops {
  static const std::string& Src() {
    // Built once and shared by all rounds, since the matrix asks for the contents again at each
    // fault position.
    static const std::string s = FaultMatrixTest::Pattern(300000, 1);
    return s;
  }
  static const std::string& Old() {
    static const std::string s = FaultMatrixTest::Pattern(3000, 2);
    return s;
  }
  static const std::string& Small() {
    static const std::string s = FaultMatrixTest::Pattern(70000, 3);
    return s;
  }

  static std::vector<FileOp> All() {
    return {
        {"copy onto an existing file",
         [](FaultMatrixTest& t) {
           // Source and old target differ in content, EA and system bit, so a target that mixes
           // the two matches neither complete nor intact.
           t.FileWithEa("src.bin", Src(), "source");
           t.FileWithEa("dst.bin", Old(), "old", false);
         },
         [](FaultMatrixTest& t) {
           Script s;
           CopyJob job = t.Job(s);
           return EngineOutcome(CopyFile(job, "D:\\src.bin", "D:\\dst.bin"), s);
         },
         [](FaultMatrixTest& t) { return t.Holds("dst.bin", Src(), "source"); },
         [](FaultMatrixTest& t) {
           // The old target must survive whole, with its own EA and with the system bit still
           // clear.
           return t.Holds("src.bin", Src(), "source") && t.Holds("dst.bin", Old(), "old", false) &&
                  t.ScratchAnywhere() == 0;
         }},
        {"copy to a new file",
         [](FaultMatrixTest& t) { t.FileWithEa("src.bin", Src(), "source"); },
         [](FaultMatrixTest& t) {
           Script s;
           CopyJob job = t.Job(s);
           return EngineOutcome(CopyFile(job, "D:\\src.bin", "D:\\new.bin"), s);
         },
         [](FaultMatrixTest& t) { return t.Holds("new.bin", Src(), "source"); },
         [](FaultMatrixTest& t) {
           // There was no target before, so a failed copy must not leave one, not even a partial
           // one.
           return t.Holds("src.bin", Src(), "source") && !t.Exists("new.bin") && t.ScratchAnywhere() == 0;
         }},
        {"copy a tree",
         [](FaultMatrixTest& t) {
           t.MakeDir("tree/sub");
           // The subdirectory gets an EA of its own, so the copy of directory EAs is tested along
           // with that of the files.
           FaultMatrixTest::SetEas("D:\\tree\\sub", {FaultMatrixTest::Ea("NOTE", "sub")});
           t.FileWithEa("tree/a.bin", Src(), "a");
           t.FileWithEa("tree/sub/b.bin", Small(), "b");
         },
         [](FaultMatrixTest& t) {
           Script s;
           CopyJob job = t.Job(s);
           return EngineOutcome(CopyTree(job, "D:\\", "tree", "D:\\copy"), s);
         },
         [](FaultMatrixTest& t) {
           return t.Holds("copy/tree/a.bin", Src(), "a") && t.Holds("copy/tree/sub/b.bin", Small(), "b") &&
                  t.EaOf("copy/tree/sub") == "sub";
         },
         [](FaultMatrixTest& t) {
           // Every file under the target is complete; none is half-written.
           return t.Holds("tree/a.bin", Src(), "a") && t.Holds("tree/sub/b.bin", Small(), "b") &&
                  (!t.Exists("copy/tree/a.bin") || t.Holds("copy/tree/a.bin", Src(), "a")) &&
                  (!t.Exists("copy/tree/sub/b.bin") || t.Holds("copy/tree/sub/b.bin", Small(), "b")) &&
                  t.ScratchAnywhere() == 0;
         }},
        {"move",
         [](FaultMatrixTest& t) {
           t.FileWithEa("f.bin", Small(), "f");
           t.MakeDir("dir");
         },
         [](FaultMatrixTest& t) {
           // The move has no CopyJob helper in the fixture, so the callbacks of the script are
           // attached by hand.
           Script s;
           MoveJob job;
           job.cb = s.Callbacks();
           FileList list;
           t.FillList(list, {{"f.bin", 0}}, false);
           return EngineOutcome(MoveEntries(job, list, 1, 1, "D:\\dir", "D:\\", MODE_SINGLE), s);
         },
         [](FaultMatrixTest& t) { return t.Holds("dir/f.bin", Small(), "f") && !t.Exists("f.bin"); },
         [](FaultMatrixTest& t) { return t.Holds("f.bin", Small(), "f") && !t.Exists("dir/f.bin"); }},
        {"delete a file",
         [](FaultMatrixTest& t) { t.FileWithEa("f.bin", Small(), "f"); },
         [](FaultMatrixTest& t) {
           Script s;
           DeleteJob job = t.Deletion(s);
           job.confirm = false;
           return EngineOutcome(DeleteEntry(job, "f.bin", 0, "D:\\"), s);
         },
         [](FaultMatrixTest& t) { return !t.Exists("f.bin"); },
         [](FaultMatrixTest& t) { return t.Holds("f.bin", Small(), "f"); }},
        {"delete a tree",
         [](FaultMatrixTest& t) {
           t.MakeDir("tree/sub");
           t.FileWithEa("tree/a.bin", Small(), "a");
           t.FileWithEa("tree/sub/b.bin", Small(), "b");
         },
         [](FaultMatrixTest& t) {
           Script s;
           DeleteJob job = t.Deletion(s);
           job.confirm = false;
           job.confirming = false;
           return EngineOutcome(DeleteEntry(job, "tree", FILE_DIRECTORY, "D:\\"), s);
         },
         [](FaultMatrixTest& t) { return !t.Exists("tree"); },
         [](FaultMatrixTest& t) {
           // What the failure kept is whole.
           return (!t.Exists("tree/a.bin") || t.Holds("tree/a.bin", Small(), "a")) &&
                  (!t.Exists("tree/sub/b.bin") || t.Holds("tree/sub/b.bin", Small(), "b"));
         }},
        {"attributes and date",
         [](FaultMatrixTest& t) { t.FileWithEa("f.bin", Small(), "f", false); },
         [](FaultMatrixTest&) {
           // A failure shows the error box, which the Esc answers.
           PushCode(KEY_ESC);
           StampEdits stamps;
           EXPECT_TRUE(ParseStampEdit("03.04.05", "  .  .  ", stamps.lastWrite));
           bool changed = false;
           APIRET rc = ChangeEntryAttributes("D:\\f.bin", stamps, "RS", changed);
           // The Esc pushed above is gone if a box has read it. If it still waits in the queue, no
           // box was shown and the failure does not count as reported.
           bool boxShown = !KeyAvailable();
           return Outcome{rc == NO_ERROR, rc != NO_ERROR && boxShown};
         },
         [](FaultMatrixTest& t) {
           // The setup left the system bit clear, so finding it set together with the read-only
           // bit shows that "RS" took effect. Day 3 and month 4 come from "03.04.05".
           FILESTATUS3 st;
           return DosQueryPathInfo("D:\\f.bin", FIL_STANDARD, st) == NO_ERROR && (st.attrFile & FILE_READONLY) &&
                  (st.attrFile & FILE_SYSTEM) &&
                  st.fdateLastWrite.day == 3 && st.fdateLastWrite.month == 4 && t.Holds("f.bin", Small(), "f");
         },
         [](FaultMatrixTest& t) { return t.Read("f.bin") == Small() && t.EaOf("f.bin") == "f"; }},
        {"whole-file write (print file)",
         [](FaultMatrixTest& t) { t.MakeFile("print.txt", Old()); },
         [](FaultMatrixTest&) {
           // f goes out of scope when this lambda returns, so both checks see the disk after its
           // destructor has run. Without a Commit the old text must still be there and no scratch
           // file may remain.
           ReplacingFile f;
           APIRET rc = f.Open("D:\\print.txt");
           // The 300000 bytes go out in 74 writes, 73 of 4096 bytes and a last one of 992, so a
           // write fault has many places to strike.
           for (size_t at = 0; rc == NO_ERROR && at < Src().size(); at += 4096) {
             uint32_t n = static_cast<uint32_t>(std::min<size_t>(4096, Src().size() - at)), done = 0;
             rc = DosWrite(f.handle(), Src().data() + at, n, &done);
             // A short write returns NO_ERROR, so the count has to be checked here; otherwise the
             // loop would go on and commit a file with a gap in it.
             if (rc == NO_ERROR && done < n) rc = ERROR_DISK_FULL;
           }
           if (rc == NO_ERROR) rc = f.Commit();
           // No box is involved here: the return code itself is the report to the caller.
           return Outcome{rc == NO_ERROR, rc != NO_ERROR};
         },
         [](FaultMatrixTest& t) { return t.Read("print.txt") == Src() && t.ScratchAnywhere() == 0; },
         [](FaultMatrixTest& t) { return t.Read("print.txt") == Old() && t.ScratchAnywhere() == 0; }},
    };
  }
};

}  // namespace

// Tries each operation with each fault, moving the fault one matching call further per round until
// a round ends without a hit. Each round starts from freshly built files, so a failure at one
// position cannot affect the next.
TEST_F(FaultMatrixTest, FileOperationsLoseNothingAndReportEveryFailure) {
  // Xattrs must be in use, since the EAs and the system bit that the checks compare depend on
  // them.
  DosTestDisableXattrs(false);
  for (const FileOp& op : Ops::All()) {
    for (const Fault& fault : FAULTS) {
      SCOPED_TRACE(std::string(op.name) + " / " + fault.name);
      int positions = 0, absorbed = 0, reported = 0;
      // An operation that makes three matching calls is struck with skip at 0, 1 and 2; at 3 the
      // fault is not reached and the loop ends with positions at 3.
      for (uint32_t skip = 0; skip < 400; ++skip) {
        Clean();
        op.setup(*this);
        // Armed after setup, so that the calls made to build the files are neither struck nor
        // counted as positions.
        int id = DosTestAddFault({fault.call, fault.rc, "", 0, fault.shortWrite, skip, 1});
        Outcome out = op.run(*this);
        bool hit = DosTestFaultHits(id) > 0;
        // The hits are read first, by id. The faults must go before the checks: in the last round
        // the fault is still unspent, and the checks read files through calls it could strike.
        DosTestClearFaults();
        // The attribute change pushes an Esc that stays unread when no box comes up. Left in the
        // queue, it would answer a box of the next round.
        FlushKeys();
        // The fault lies beyond the last matching call, so this was an undisturbed run and must be
        // complete. It proves that the operation works at all in this setup.
        if (!hit) {
          EXPECT_TRUE(out.done && op.complete(*this)) << "without the fault at position " << skip;
          break;
        }
        ++positions;
        // A fault may be overcome, but then the result has to be as complete as without it.
        if (out.done) {
          EXPECT_TRUE(op.complete(*this)) << "claimed done with the fault at position " << skip;
          ++absorbed;
        } else {
          EXPECT_TRUE(out.reported) << "failure not reported at position " << skip;
          EXPECT_TRUE(op.intact(*this)) << "data lost or altered at position " << skip;
          ++reported;
        }
      }
      // Positions is the sum of the reported and the absorbed ones; the final round without a hit
      // is not counted.
      std::cout << "| " << op.name << " | " << fault.name << " | " << positions << " | " << reported << " | "
                << absorbed << " |\n";
    }
  }
}

// ---- The domain store ----------------------------------------------------------------

namespace {

// Every row of every table, in a stable order.
std::string DatabaseContent(const std::string& path) {
  // A connection of its own sees what is committed to the file, not what another connection still
  // holds in an open transaction.
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when the open fails, and it has to be closed all the
    // same.
    sqlite3_close(h);
    return "(cannot open)";
  }
  std::vector<std::string> tables;
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &q, nullptr);
  while (sqlite3_step(q) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
  sqlite3_finalize(q);
  std::string all;
  for (const std::string& t : tables) {
    std::vector<std::string> rows;
    std::string sql = "SELECT * FROM \"" + t + "\"";
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &q, nullptr) != SQLITE_OK) continue;
    while (sqlite3_step(q) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(q); ++c) {
        const unsigned char* v = sqlite3_column_text(q, c);
        // The text is fetched before its byte count, because the count then refers to the
        // converted text. Taking the length explicitly keeps values with zero bytes whole.
        row += v ? std::string(reinterpret_cast<const char*>(v), static_cast<size_t>(sqlite3_column_bytes(q, c)))
                 : std::string("NULL");
        row += '|';
      }
      rows.push_back(row);
    }
    sqlite3_finalize(q);
    // The SELECT has no ORDER BY, so SQLite promises no row order; sorting makes two snapshots
    // comparable as strings.
    std::sort(rows.begin(), rows.end());
    all += "[" + t + "]\n";
    for (const std::string& r : rows) all += r + "\n";
  }
  sqlite3_close(h);
  return all;
}

}  // namespace

class DomainFaultTest : public DomainTest {};

// Does for the domain store what the file matrix does for files: each write is repeated with the
// fault one step later until it runs through. A failed write must leave the database content
// exactly as it was.
TEST_F(DomainFaultTest, DomainWritesLoseNothingAndReportEveryFailure) {
  GROUP_INFO_1 g;
  g.grpi1_name = "STAFF";
  // The group that the member operation adds to; made once, before any fault is set.
  ASSERT_EQ(a->NetGroupAdd("", g, 4096), 0u);
  struct DbOp {
    const char* name;
    // Makes what the write needs (unfaulted) and runs it (faulted): the
    // write's code.  n makes each attempt's names its own.
    std::function<void(int n)> prepare;
    std::function<APIRET(int n)> write;
    // Asks through the public calls whether the entry of attempt n exists, independently of what
    // write returned.
    std::function<bool(int n)> present;
  };
  auto user = [](int n) { return "U" + std::to_string(n); };
  auto share = [](int n) { return "S" + std::to_string(n); };
  const DbOp ops[] = {
      {"user add", [](int) {},
       [&](int n) {
         USER_INFO_2 u;
         u.usri2_name = user(n);
         u.usri2_password = "PW" + std::to_string(n);
         u.usri2_priv = USER_PRIV_USER;
         return a->NetUserAdd("", u, 4096);
       },
       [&](int n) {
         USER_INFO_10 info;
         uint32_t avail = 0;
         return a->NetUserGetInfo("", user(n), 4096, info, avail) == NO_ERROR;
       }},
      {"group member add", [&](int n) { AddUser(user(n), "PW1"); },
       [&](int n) { return a->NetGroupAddUser("", "STAFF", user(n)); },
       [&](int n) {
         std::vector<USER_INFO_0> members;
         uint32_t read = 0, total = 0;
         a->NetGroupGetUsers("", "STAFF", 65535, members, read, total);
         for (const USER_INFO_0& m : members)
           if (m.usri0_name == user(n)) return true;
         // If the member list cannot be read, it stays empty and the user counts as absent.
         return false;
       }},
      {"share add", [](int) {},
       [&](int n) {
         SHARE_INFO_2 s;
         s.shi2_netname = share(n);
         s.shi2_path = "C:\\data";
         return a->NetShareAdd("", s, 4096);
       },
       [&](int n) {
         SHARE_INFO_0 info;
         uint32_t avail = 0;
         return a->NetShareGetInfo("", share(n), 4096, info, avail) == NO_ERROR;
       }},
  };
  const std::pair<const char*, DomainDbFault> faults[] = {{"busy", DomainDbFault::Busy}, {"full", DomainDbFault::Full}};
  // Runs on across all operations and faults and is not reset. Absorbed and undisturbed writes
  // leave their entries behind, and a reused name would then fail as a duplicate instead of
  // through the fault.
  int n = 0;
  for (const DbOp& op : ops) {
    for (const auto& [faultName, fault] : faults) {
      SCOPED_TRACE(std::string(op.name) + " / " + faultName);
      int positions = 0, reported = 0, absorbed = 0;
      for (int skip = 0; skip < 200; ++skip) {
        ++n;
        op.prepare(n);
        // Taken after prepare, so the user it adds for the member operation belongs to the
        // expected content.
        const std::string before = DatabaseContent(db);
        DomainDbSetFault(fault, skip, 1);
        APIRET rc = op.write(n);
        const bool hit = EmbeddedTestSwitches().dbFaultHits.load() > 0;
        // Switched off before the checks and the next prepare, which use the same database.
        DomainDbSetFault(DomainDbFault::None, 0, 0);
        if (!hit) {
          EXPECT_EQ(rc, 0u) << "without the fault at position " << skip;
          EXPECT_TRUE(op.present(n));
          break;
        }
        ++positions;
        if (rc == NO_ERROR) {
          EXPECT_TRUE(op.present(n)) << "claimed done with the fault at position " << skip;
          ++absorbed;
        } else {
          EXPECT_FALSE(op.present(n)) << "failed but made at position " << skip;
          // Comparing the whole content also catches a write that was undone in part, which
          // present alone could miss.
          EXPECT_EQ(DatabaseContent(db), before) << "content changed by a failed write at position " << skip;
          ++reported;
        }
      }
      std::cout << "| " << op.name << " | " << faultName << " | " << positions << " | " << reported << " | "
                << absorbed << " |\n";
    }
  }
}
