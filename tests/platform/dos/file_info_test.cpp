/*
 * Checks how file attributes, dates and extended attributes (EAs) set through the Dos calls are
 * kept on the host and read back. Most tests make a file on the temporary drive D:, set something
 * by path or at open, then query it by path, handle or directory listing. Some also look at the
 * host's own attributes, where EAs lie beside a private record of attribute bits and creation
 * date. That record must stay out of EA sizes and lists. Ea and Record build the expected bytes
 * for the two kinds of value, and the Fea2List test covers the packed list without a drive.
 */
#include <fcntl.h>
#include <sys/xattr.h>

#include <ctime>
#include <map>
#include <set>

#include "dos_fixture.h"
#include "host_xattr.h"

namespace {

using FileInfo = DosDrive;

// Puts a four-byte header before the text: FD FF, then the length with its high byte fixed at 0,
// so text must stay below 256 bytes. "hello" becomes FD FF 05 00 and five letters, nine bytes in
// all.
FEA2 Ea(const std::string& name, const std::string& text) {
  // Built in one piece: gcc 12 warns falsely about inserting behind a
  // four-byte vector at -O2.
  std::vector<uint8_t> value = {0xFD, 0xFF, static_cast<uint8_t>(text.size()), 0};
  // The room must exist before the copy, which writes through begin() + 4 and does not grow the
  // vector.
  value.resize(4 + text.size());
  std::copy(text.begin(), text.end(), value.begin() + 4);
  return FEA2{0, name, std::move(value)};
}

TEST_F(FileInfo, EaListSizeCountsEveryEaAndFourMeansNone) {
  MakeFile("f");
  FILESTATUS4 fs;
  ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_QUERYEASIZE, fs), NO_ERROR);
  EXPECT_EQ(fs.cbList, 4u);
  FEA2LIST list = Fea2ListBuild({Ea(".SUBJECT", "hello"), Ea(".TYPE", "Plain Text")});
  EAOP2 op{nullptr, &list, 0};
  ASSERT_EQ(DosSetPathInfo("D:\\f", FIL_QUERYEASIZE, op, DSPI_WRTTHRU), NO_ERROR);
  ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_QUERYEASIZE, fs), NO_ERROR);
  // An EA counts 5 bytes plus its name and value: flags, name length, two bytes of value length
  // and the name's closing zero. .SUBJECT gives 5 + 8 + 9 = 22 and .TYPE 5 + 5 + 14 = 24, so with
  // the 4-byte total the list is 50.
  EXPECT_EQ(fs.cbList, 4u + (5 + 8 + 9) + (5 + 5 + 14));
  // Stored attribute bits never count and never show.
  fs.attrFile = FILE_SYSTEM;
  ASSERT_EQ(DosSetPathInfo("D:\\f", FIL_STANDARD, fs, 0), NO_ERROR);
  ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_QUERYEASIZE, fs), NO_ERROR);
  EXPECT_EQ(fs.cbList, 4u + 22 + 24);
  EXPECT_EQ(fs.attrFile, FILE_SYSTEM);

  FEA2LIST all;
  EAOP2 get{nullptr, &all, 0};
  ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_QUERYALLEAS, get), NO_ERROR);
  std::vector<FEA2> eas;
  ASSERT_TRUE(Fea2ListParse(all, eas));
  ASSERT_EQ(eas.size(), 2u);
  // A set is compared because the host promises no order for the names it lists.
  std::set<std::string> names{eas[0].name, eas[1].name};
  EXPECT_EQ(names, (std::set<std::string>{".SUBJECT", ".TYPE"}));
  // The host holds EA N as user.N with the value as stored.
  char value[64];
  // The double dot is right: the prefix "user." meets a name that itself begins with a dot.
  ssize_t n = getxattr(Host("f").c_str(), "user..SUBJECT", value, sizeof value);
  ASSERT_EQ(n, 9);
  EXPECT_EQ(std::string(value + 4, 5), "hello");

  // An empty value removes the EA.
  FEA2LIST remove = Fea2ListBuild({FEA2{0, ".SUBJECT", {}}});
  EAOP2 rm{nullptr, &remove, 0};
  ASSERT_EQ(DosSetPathInfo("D:\\f", FIL_QUERYEASIZE, rm, DSPI_WRTTHRU), NO_ERROR);
  ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_QUERYEASIZE, fs), NO_ERROR);
  // 28 is left, so .TYPE survived: setting a list changes the EAs it names and does not replace
  // the whole set.
  EXPECT_EQ(fs.cbList, 4u + 24);
}

TEST_F(FileInfo, WithoutExtendedAttributesThereAreNoEasAndSettingOneGives282) {
  MakeFile("f");
  DosTestDisableXattrs(true);
  FILESTATUS4 fs;
  ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_QUERYEASIZE, fs), NO_ERROR);
  EXPECT_EQ(fs.cbList, 4u);
  FEA2LIST list = Fea2ListBuild({Ea("X", "y")});
  EAOP2 op{nullptr, &list, 0};
  EXPECT_EQ(DosSetPathInfo("D:\\f", FIL_QUERYEASIZE, op, 0), ERROR_EAS_NOT_SUPPORTED);
  HFILE h;
  uint32_t action;
  // The same EA is now passed to a create, where the failure comes with a new file involved.
  EXPECT_EQ(DosOpen("D:\\g", &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, &op),
            ERROR_EAS_NOT_SUPPORTED);
  EXPECT_FALSE(HostExists("g"));   // no half-made file is left
}

TEST_F(FileInfo, AnEaTheFileSystemCannotHoldGives275) {
  MakeFile("f");
  FEA2 big{0, "BIG", std::vector<uint8_t>(65000, 'b')};
  FEA2LIST list = Fea2ListBuild({big});
  EAOP2 op{nullptr, &list, 0};
  APIRET rc = DosSetPathInfo("D:\\f", FIL_QUERYEASIZE, op, 0);
  // tmpfs-like file systems may take it; disk file systems cannot.
  EXPECT_TRUE(rc == ERROR_EAS_DIDNT_FIT || rc == NO_ERROR) << rc;
  // With "user." in front the name has 257 bytes, over the 255 Linux allows for an attribute name,
  // so this fails on any file system.
  FEA2LIST longName = Fea2ListBuild({FEA2{0, std::string(252, 'N'), {1, 0}}});
  EAOP2 op2{nullptr, &longName, 0};
  EXPECT_EQ(DosSetPathInfo("D:\\f", FIL_QUERYEASIZE, op2, 0), ERROR_EAS_DIDNT_FIT);
  // This would land on the host name of a private record, so it is refused as a bad name, not as
  // one that does not fit.
  FEA2LIST priv = Fea2ListBuild({FEA2{0, "keldar.attr", {1, 0}}});
  EAOP2 op3{nullptr, &priv, 0};
  EXPECT_EQ(DosSetPathInfo("D:\\f", FIL_QUERYEASIZE, op3, 0), ERROR_INVALID_EA_NAME);
}

TEST(Fea2List, BuildAndParseAgreeAndRejectBrokenLists) {
  std::vector<FEA2> eas = {FEA2{0x80, "A", {1, 2, 3}}, FEA2{0, "LONGER.NAME", {}}, FEA2{0, "Z", {9}}};
  FEA2LIST list = Fea2ListBuild(eas);
  std::vector<FEA2> back;
  ASSERT_TRUE(Fea2ListParse(list, back));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].fEA, 0x80);
  EXPECT_EQ(back[0].value, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(back[1].name, "LONGER.NAME");
  EXPECT_EQ(back[2].value, std::vector<uint8_t>{9});
  // Bytes 4 to 7 hold the distance to the next entry. This entry needs 4 + 4 + 1 + 1 + 3 = 13
  // bytes: distance, fixed fields, name, closing zero and value. Rounding up to a multiple of four
  // gives 16.
  EXPECT_EQ(list[4] | (list[5] << 8), 16);   // the first entry padded to 16 bytes
  FEA2LIST cut(list.begin(), list.end() - 1);
  EXPECT_FALSE(Fea2ListParse(cut, back));
  FEA2LIST lying = list;
  // The first entry starts at 4, its flags are at 8, its name length at 9 and the low byte of its
  // value length at 10.
  lying[10] = 200;   // a value length running past the end
  EXPECT_FALSE(Fea2ListParse(lying, back));
  EXPECT_TRUE(Fea2ListParse(Fea2ListBuild({}), back));
  EXPECT_TRUE(back.empty());
}

TEST_F(FileInfo, DatesAndAttributesRoundTripAndClamp) {
  MakeFile("f");
  FILESTATUS3 fs;
  ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_STANDARD, fs), NO_ERROR);
  // The host made this file without a record, and such a file shows as archived.
  EXPECT_EQ(fs.attrFile, FILE_ARCHIVED);
  EXPECT_EQ(fs.cbFile, 1u);
  // Dates are given as day, month and years since 1980; times as two-second units, minutes and
  // hours. The 10 below therefore means 20 seconds.
  fs.fdateLastWrite = FDATE{15, 6, 2001 - 1980};
  fs.ftimeLastWrite = FTIME{10, 30, 14};      // 14:30:20
  fs.fdateCreation = FDATE{1, 2, 1990 - 1980};
  fs.ftimeCreation = FTIME{0, 0, 8};
  fs.fdateLastAccess = FDATE{};
  fs.ftimeLastAccess = FTIME{};               // zeros keep the date
  fs.attrFile = FILE_HIDDEN;                  // archive cleared, hidden set
  ASSERT_EQ(DosSetPathInfo("D:\\f", FIL_STANDARD, fs, 0), NO_ERROR);
  FILESTATUS3 back;
  ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_STANDARD, back), NO_ERROR);
  EXPECT_EQ(back.fdateLastWrite.year, 21);
  EXPECT_EQ(back.fdateLastWrite.month, 6);
  EXPECT_EQ(back.fdateLastWrite.day, 15);
  EXPECT_EQ(back.ftimeLastWrite.hours, 14);
  EXPECT_EQ(back.ftimeLastWrite.minutes, 30);
  EXPECT_EQ(back.ftimeLastWrite.twosecs, 10);
  EXPECT_EQ(back.fdateCreation.year, 10);
  EXPECT_EQ(back.fdateCreation.month, 2);
  EXPECT_EQ(back.ftimeCreation.hours, 8);
  EXPECT_EQ(back.attrFile, FILE_HIDDEN);
  // Writing marks the file archived again.
  HFILE h;
  uint32_t action;
  // Nothing is written through this handle: opening for writing is enough to bring the archived
  // bit back, and the hidden bit stays.
  ASSERT_EQ(DosOpen("D:\\f", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr), NO_ERROR);
  ASSERT_EQ(DosQueryFileInfo(h, FIL_STANDARD, back), NO_ERROR);
  EXPECT_EQ(back.attrFile, FILE_HIDDEN | FILE_ARCHIVED);
  DosClose(h);
  // Host dates before 1980 show as 1980-01-01.
  struct timespec old[2] = {{86400 * 365, 0}, {86400 * 365, 0}};
  // Sets both host times to the start of 1971 behind the platform's back, a date that years
  // counted from 1980 cannot express.
  utimensat(AT_FDCWD, Host("f").c_str(), old, 0);
  ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_STANDARD, back), NO_ERROR);
  EXPECT_EQ(back.fdateLastWrite.year, 0);
  EXPECT_EQ(back.fdateLastWrite.month, 1);
  EXPECT_EQ(back.fdateLastWrite.day, 1);
  // The other fields still hold values accepted above, so the 31st of February is what gets the
  // call refused.
  fs.fdateLastWrite = FDATE{31, 2, 30};   // no such day
  EXPECT_EQ(DosSetPathInfo("D:\\f", FIL_STANDARD, fs, 0), ERROR_INVALID_PARAMETER);
}

TEST_F(FileInfo, FilesCreatedWithEasAndAttributesInOneOpen) {
  FEA2LIST list = Fea2ListBuild({Ea(".LONGNAME", "A long name")});
  EAOP2 op{nullptr, &list, 0};
  HFILE h;
  uint32_t action;
  ASSERT_EQ(DosOpen("D:\\made", &h, &action, 0, FILE_SYSTEM, OPEN_ACTION_CREATE_IF_NEW, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE, &op), NO_ERROR);
  FILESTATUS4 fs;
  ASSERT_EQ(DosQueryFileInfo(h, FIL_QUERYEASIZE, fs), NO_ERROR);
  // The name has 9 bytes and the value 4 + 11 = 15, so the total is 33. The query uses the handle,
  // as the open denies sharing.
  EXPECT_EQ(fs.cbList, 4u + 5 + 9 + 15);
  EXPECT_EQ(fs.attrFile, FILE_SYSTEM | FILE_ARCHIVED);
  DosClose(h);
  FEA2LIST dirEas = Fea2ListBuild({Ea(".TYPE", "dir")});
  EAOP2 dop{nullptr, &dirEas, 0};
  ASSERT_EQ(DosCreateDir("D:\\newdir", &dop), NO_ERROR);
  ASSERT_EQ(DosQueryPathInfo("D:\\newdir", FIL_QUERYEASIZE, fs), NO_ERROR);
  EXPECT_EQ(fs.cbList, 4u + 5 + 5 + 7);
  // Unlike a new file, a new directory does not get the archived bit.
  EXPECT_EQ(fs.attrFile, FILE_DIRECTORY);
}

}  // namespace

namespace {

// Builds the host's record: a 1, the attribute bits, then the creation time in seconds, lowest
// byte first. dateBytes is 0 for no date, 4 or 8; above 8 the shift would be undefined. 803217600
// is 0x2FE020C0, so four bytes give C0 20 E0 2F.
std::vector<uint8_t> Record(uint8_t bits, int64_t creation, int dateBytes) {
  std::vector<uint8_t> v = {1, bits};
  for (int i = 0; i < dateBytes; ++i) v.push_back(static_cast<uint8_t>(static_cast<uint64_t>(creation) >> (8 * i)));
  return v;
}

// Goes through local time because that is how the queries show dates. A tm counts months from 0
// and years from 1900, so 1995 arrives as 95 and leaves as 15.
FDATE LocalDate(int64_t t) {
  auto tt = static_cast<time_t>(t);
  struct tm lt {};
  localtime_r(&tt, &lt);
  return FDATE{static_cast<uint16_t>(lt.tm_mday), static_cast<uint16_t>(lt.tm_mon + 1),
               static_cast<uint16_t>(lt.tm_year + 1900 - 1980)};
}

}  // namespace

// Records under the long name of earlier versions: read by the path and
// handle queries and by the listing, never shown as EAs, and replaced by
// the short form when the record is written again.  Where both exist the
// short one counts.
TEST_F(FileInfo, OldFormAttributeRecordsAreReadAndReplacedWhenWritten) {
  const int64_t created = 803217600;   // mid-1995
  const char* OLD = "user.keldar.attr";
  const char* NEW = "user.k2";
  MakeFile("old");
  // The length passed to setxattr must match the record: 2 + 8 = 10 here, and 2 for the dateless
  // ones below.
  ASSERT_EQ(setxattr(Host("old").c_str(), OLD, Record(FILE_HIDDEN | FILE_SYSTEM, created, 8).data(), 10, 0), 0);
  MakeFile("both");
  ASSERT_EQ(setxattr(Host("both").c_str(), OLD, Record(FILE_HIDDEN, 0, 0).data(), 2, 0), 0);
  // The two records carry different bits, so the result shows which one was used.
  ASSERT_EQ(setxattr(Host("both").c_str(), NEW, Record(FILE_SYSTEM | FILE_ARCHIVED, 0, 0).data(), 2, 0), 0);

  FILESTATUS4 st;
  ASSERT_EQ(DosQueryPathInfo("D:\\old", FIL_QUERYEASIZE, st), NO_ERROR);
  EXPECT_EQ(st.attrFile, FILE_HIDDEN | FILE_SYSTEM);
  EXPECT_EQ(st.cbList, 4u);
  FDATE want = LocalDate(created);
  EXPECT_EQ(st.fdateCreation.year, want.year);
  EXPECT_EQ(st.fdateCreation.month, want.month);
  EXPECT_EQ(st.fdateCreation.day, want.day);
  ASSERT_EQ(DosQueryPathInfo("D:\\both", FIL_QUERYEASIZE, st), NO_ERROR);
  EXPECT_EQ(st.attrFile, FILE_SYSTEM | FILE_ARCHIVED);

  std::map<std::string, uint32_t> listed;
  HDIR hdir = HDIR_CREATE;
  FILEFINDBUF4 fb;
  // Asks for one entry per call, since fb has room for one.
  uint32_t found = 1;
  // Hidden and system files are left out of a search unless the mask asks for them, and both test
  // files have such bits.
  for (APIRET rc = DosFindFirst("D:\\*", &hdir, FILE_HIDDEN | FILE_SYSTEM, fb, &found); rc == NO_ERROR;
       rc = DosFindNext(hdir, fb, &found)) {
    listed[fb.achName] = fb.attrFile;
    EXPECT_EQ(fb.cbList, 4u) << fb.achName;
  }
  DosFindClose(hdir);
  // A name that was not listed reads as 0 from the map and fails the comparison.
  EXPECT_EQ(listed["old"], FILE_HIDDEN | FILE_SYSTEM);
  EXPECT_EQ(listed["both"], FILE_SYSTEM | FILE_ARCHIVED);

  // Written again: the short form alone, the date in four bytes.
  FILESTATUS3 fs;
  // Reading first means the dates go back unchanged and the attribute is the one thing altered.
  ASSERT_EQ(DosQueryPathInfo("D:\\old", FIL_STANDARD, fs), NO_ERROR);
  fs.attrFile = FILE_SYSTEM;
  ASSERT_EQ(DosSetPathInfo("D:\\old", FIL_STANDARD, fs, 0), NO_ERROR);
  EXPECT_TRUE(HostXattr(Host("old"), OLD).empty());
  // Six bytes: the 1, the bits and four of date. The time is an even second, so two-second units
  // lose nothing of it.
  EXPECT_EQ(HostXattr(Host("old"), NEW), Record(FILE_SYSTEM, created, 4));
  ASSERT_EQ(DosQueryPathInfo("D:\\old", FIL_STANDARD, fs), NO_ERROR);
  EXPECT_EQ(fs.attrFile, FILE_SYSTEM);
  EXPECT_EQ(fs.fdateCreation.day, want.day);
  // Neither name is an EA a caller may set.
  for (const char* name : {"k2", "keldar.attr"}) {
    FEA2LIST priv = Fea2ListBuild({FEA2{0, name, {1, 0}}});
    EAOP2 op{nullptr, &priv, 0};
    EXPECT_EQ(DosSetPathInfo("D:\\old", FIL_QUERYEASIZE, op, 0), ERROR_INVALID_EA_NAME) << name;
  }
}

// A creation date the four bytes cannot hold (after 2106) takes eight and
// comes back the same.
TEST_F(FileInfo, CreationDatesBeyondFourBytesTakeEight) {
  struct Case {
    uint16_t year;   // since 1980
    size_t bytes;
  };
  // Sizes are the two leading bytes plus the date: 2 + 4 and 2 + 8. An unsigned 32-bit count of
  // seconds from 1970 runs out early in 2106, so 2107 needs the long form.
  for (Case c : {Case{1995 - 1980, 6}, Case{2107 - 1980, 10}}) {
    MakeFile("f");
    FILESTATUS3 fs;
    ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_STANDARD, fs), NO_ERROR);
    fs.fdateCreation = FDATE{20, 7, c.year};
    fs.ftimeCreation = FTIME{0, 15, 9};
    ASSERT_EQ(DosSetPathInfo("D:\\f", FIL_STANDARD, fs, 0), NO_ERROR);
    EXPECT_EQ(HostXattr(Host("f"), "user.k2").size(), c.bytes) << c.year;
    FILESTATUS3 back;
    ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_STANDARD, back), NO_ERROR);
    EXPECT_EQ(back.fdateCreation.year, c.year);
    EXPECT_EQ(back.fdateCreation.day, 20);
    EXPECT_EQ(back.ftimeCreation.minutes, 15);
    // The file goes, and its record with it, so the next year starts from a file without one.
    unlink(Host("f").c_str());
  }
}
