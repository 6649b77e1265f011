// The readers of the four archive formats, on archives written byte by
// byte: what they list, where they stop, and that no damage makes them
// read past the file or walk for ever.
#include <gtest/gtest.h>

#include <functional>

#include "inspect/archive_builders.h"
#include "inspect/archive_reader.h"

namespace {

// Feeds archives built in memory to ArchiveRead and checks the members, the totals, the returned
// bool and the way the walk ended. Read starts with a fresh listing at every call, so nothing
// carries over between archives. Formats pairs the kind constants with their builders, which lets
// the general tests run over all four formats; the others patch single bytes of a built archive to
// reach one particular case. The last test reads through a real file instead and checks the source
// underneath the readers.
ArchiveListing Read(const Bytes& b, int kind, bool* ok = nullptr) {
  ArchiveSource source = ArchiveSourceFromMemory(b.data(), b.size());
  ArchiveListing listing;
  bool read = ArchiveRead(source, kind, listing);
  if (ok != nullptr) *ok = read;
  return listing;
}

struct Format {
  const char* name;
  int kind;
  std::function<Bytes(const std::vector<TestMember>&)> build;
};

// The lambdas give the builders one common signature, leaving their optional arguments at the
// defaults. ZOO members are first turned into ZooEntry records.
std::vector<Format> Formats() {
  return {{"ZIP", ARCHIVE_ZIP, [](const auto& m) { return BuildZip(m); }},
          {"LZH", ARCHIVE_LZH, [](const auto& m) { return BuildLzh(m); }},
          {"ZOO", ARCHIVE_ZOO, [](const auto& m) { return BuildZoo(ZooEntries(m)); }},
          {"ARJ", ARCHIVE_ARJ, [](const auto& m) { return BuildArj(m); }}};
}

void ExpectMembers(const ArchiveListing& listing, const std::vector<TestMember>& want) {
  // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves only this
  // function; the calling test goes on.
  ASSERT_EQ(listing.members.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(listing.members[i].name, want[i].name);
    EXPECT_EQ(listing.members[i].unpacked, want[i].unpacked);
    EXPECT_EQ(listing.members[i].packed, want[i].packed);
    EXPECT_EQ(listing.members[i].fdate, want[i].fdate);
    EXPECT_EQ(listing.members[i].ftime, want[i].ftime);
  }
}

}  // namespace

TEST(ArchiveDetect, TypeFromTheFirstTwentyFourBytes) {
  // Places the given byte runs at their offsets in a zeroed buffer, 24 bytes long unless a size is
  // passed.
  auto head = [](std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> parts, size_t size = 24) {
    Bytes b(size, 0);
    for (auto& [at, bytes] : parts)
      for (size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
    return b;
  };
  const std::vector<uint8_t> zip = {'P', 'K', 3, 4}, zoo = {0xDC, 0xA7, 0xC4, 0xFD};
  // Some heads carry two signatures to fix the order of precedence. Sizes 20 and 23 are refused
  // even with a ZIP signature at the front, since the ZOO tag at 20 to 23 could not be looked at.
  struct Case {
    const char* what;
    Bytes bytes;
    int kind;
  } cases[] = {
      {"ZIP local header", head({{0, zip}}), ARCHIVE_ZIP},
      {"LZH method at 2", head({{2, {'-', 'l', 'h', '5', '-'}}}), ARCHIVE_LZH},
      {"ARJ marker", head({{0, {0x60, 0xEA}}}), ARCHIVE_ARJ},
      {"ZOO tag at 20", head({{20, zoo}}), ARCHIVE_ZOO},
      {"ZOO wins over ZIP", head({{0, zip}, {20, zoo}}), ARCHIVE_ZOO},
      {"ARJ wins over LZH", head({{0, {0x60, 0xEA, '-', 'l'}}}), ARCHIVE_ARJ},
      {"empty ZIP: the end record first", head({{0, {'P', 'K', 5, 6}}}), ARCHIVE_NONE},
      {"20-byte ZIP head", head({{0, zip}}, 20), ARCHIVE_NONE},
      {"23 bytes", head({{0, zip}}, 23), ARCHIVE_NONE},
      {"text", head({{0, {'h', 'e', 'l', 'l', 'o'}}}), ARCHIVE_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(ArchiveKindOf(c.bytes.data(), c.bytes.size()), c.kind) << c.what;
  EXPECT_EQ(ArchiveKindOf(nullptr, 24), ARCHIVE_NONE);
}

TEST(ArchiveRead, EveryFormatListsItsMembersAndTotals) {
  const std::vector<TestMember> members = SampleMembers();
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.name);
    bool ok = false;
    ArchiveListing listing = Read(f.build(members), f.kind, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(listing.end, ArchiveEnd::Clean);
    ExpectMembers(listing, members);
    EXPECT_EQ(listing.memberCount, 3u);
    // The totals are sums over the three members, 1235801 unpacked and 16 packed, and must come
    // out the same for all formats.
    EXPECT_EQ(listing.totalUnpacked, 1234u + 1234567u);
    EXPECT_EQ(listing.totalPacked, 16u);
  }
}

TEST(ArchiveRead, KeepsAtMostKeepMaxMembersButCountsThemAll) {
  Bytes zip = BuildZip(SampleMembers());
  ArchiveSource source = ArchiveSourceFromMemory(zip.data(), zip.size());
  ArchiveListing listing;
  // The limit holds only for the stored members; the count and the totals go on past it.
  listing.keepMax = 2;
  ASSERT_TRUE(ArchiveRead(source, ARCHIVE_ZIP, listing));
  EXPECT_EQ(listing.members.size(), 2u);
  EXPECT_EQ(listing.memberCount, 3u);
  EXPECT_EQ(listing.totalUnpacked, 1234u + 1234567u);
}

TEST(ArchiveRead, ZipNameOfThreeHundredCharactersIsTheLimit) {
  for (size_t length : {300u, 301u}) {
    SCOPED_TRACE(length);
    // The second member shows that the reader finds its way past a name of 300 characters. With
    // 301 the walk ends as damaged, although a sound member follows.
    std::vector<TestMember> members = {{std::string(length, 'n'), 1, 1, 0, 0}, {"NEXT", 2, 2, 0, 0}};
    bool ok = true;
    ArchiveListing listing = Read(BuildZip(members), ARCHIVE_ZIP, &ok);
    EXPECT_EQ(ok, length == 300);
    if (length == 300) EXPECT_EQ(listing.members.size(), 2u);
    else EXPECT_EQ(listing.end, ArchiveEnd::Damaged);
  }
}

TEST(ArchiveRead, ZipOfTwentyFourBytesHasNoStructure) {
  Bytes zip = BuildZip(SampleMembers());
  // This is long enough to be detected as a ZIP but shorter than the 30 fixed bytes of a local
  // header, so the end is Truncated and not Damaged.
  zip.resize(24);
  bool ok = true;
  ArchiveListing listing = Read(zip, ARCHIVE_ZIP, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(listing.end, ArchiveEnd::Truncated);
  EXPECT_TRUE(listing.members.empty());
}

// In a streamed ZIP the sizes come after the data, so a local header does not tell where the next
// member starts. The central directory has them all.
TEST(ArchiveRead, StreamedZipTakesTheCentralDirectory) {
  const std::vector<TestMember> members = SampleMembers();
  bool ok = false;
  ArchiveListing listing = Read(BuildZip(members, {true, true}), ARCHIVE_ZIP, &ok);
  EXPECT_TRUE(ok);
  ExpectMembers(listing, members);
  // Without a central directory the first member is all that can be found.
  listing = Read(BuildZip(members, {true, false}), ARCHIVE_ZIP, &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(listing.members.size(), 1u);
  EXPECT_EQ(listing.members[0].name, "README.TXT");
}

TEST(ArchiveRead, ZipNamesMarkedUtf8AreShownInTheCodePage) {
  const std::vector<TestMember> members = {{"Gr\xC3\xBC\xC3\x9F" "e.txt", 1, 1, 0, 0}};
  // Both ways of finding names are covered: streamed archives are listed from the central
  // directory, the others from the local headers. Either way C3 BC must become 0x81 and C3 9F must
  // become 0xE1.
  for (bool streamed : {false, true}) {
    SCOPED_TRACE(streamed);
    ZipOptions opt;
    opt.streamed = streamed;
    opt.utf8 = true;
    ArchiveListing listing = Read(BuildZip(members, opt), ARCHIVE_ZIP);
    ASSERT_EQ(listing.members.size(), 1u);
    EXPECT_EQ(listing.members[0].name, "Gr\x81\xE1" "e.txt");
  }
  // Without the flag the bytes are the code page's own.
  EXPECT_EQ(Read(BuildZip(members), ARCHIVE_ZIP).members[0].name, members[0].name);
}

TEST(ArchiveRead, ZipSizesOfTheZip64Field) {
  Bytes b;
  Put32(b, 0x04034B50);
  Put16(b, 45);
  Put16(b, 0);
  Put16(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  // Both 32-bit sizes are all ones, which in ZIP means that the real values stand in the Zip64
  // extra field. That field takes 20 bytes: 4 for its id and length, and two sizes of 8.
  Put32(b, 0xFFFFFFFF);
  Put32(b, 0xFFFFFFFF);
  Put16(b, 4);
  Put16(b, 20);
  PutText(b, "HUGE");
  Put16(b, 1);
  Put16(b, 16);
  Put32(b, 0x00000005);  // unpacked: 5 * 2^32 + 7
  Put32(b, 0);
  // Overwrites the eight bytes just added, low word first: 7 and then 5, which gives 21474836487.
  // This has to happen before the packed size is appended, as the offsets count back from the end.
  Set32(b, b.size() - 8, 7);
  Set32(b, b.size() - 4, 5);
  Put32(b, 3);           // packed: 3
  Put32(b, 0);
  b.insert(b.end(), 3, 'x');
  ArchiveListing listing = Read(b, ARCHIVE_ZIP);
  ASSERT_EQ(listing.members.size(), 1u);
  EXPECT_EQ(listing.members[0].unpacked, (5ull << 32) + 7);
  EXPECT_EQ(listing.members[0].packed, 3u);
  EXPECT_EQ(listing.totalUnpacked, (5ull << 32) + 7);
}

TEST(ArchiveRead, ZooListsDeletedEntriesAndShortNames) {
  // A deleted entry is listed like the others. The short name and the one too long for 8.3 must
  // both come back whole.
  std::vector<ZooEntry> entries = {{{"gone.txt", 10, 4, DosDate(1990, 5, 6), 0}, true, true},
                                   {{"SHORT.DOC", 20, 6, 0, 0}, false, false},
                                   {{"a rather long file name.text", 30, 8, 0, 0}, false, true}};
  ArchiveListing listing = Read(BuildZoo(entries), ARCHIVE_ZOO);
  ASSERT_EQ(listing.members.size(), 3u);
  EXPECT_EQ(listing.members[0].name, "gone.txt");
  EXPECT_EQ(listing.members[0].fdate, DosDate(1990, 5, 6));
  EXPECT_EQ(listing.members[1].name, "SHORT.DOC");
  EXPECT_EQ(listing.members[2].name, "a rather long file name.text");
  EXPECT_EQ(listing.end, ArchiveEnd::Clean);
}

TEST(ArchiveRead, ZooChainThatPointsBackIsDamaged) {
  Bytes zoo = BuildZoo(ZooEntries(SampleMembers()));
  // The second entry's next offset pointed back at the first entry.
  size_t second = 43 + ZOO_ENTRY_FIXED + 11 + 5;
  ASSERT_EQ(zoo[second], 0xDC);
  // Followed blindly, the chain would go from the first entry to the second and back without end.
  // The reader must therefore refuse an offset that does not lead forward.
  Set32(zoo, second + 6, 43);
  bool ok = true;
  ArchiveListing listing = Read(zoo, ARCHIVE_ZOO, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(listing.end, ArchiveEnd::Damaged);
  // An entry that names itself as the next is no better.
  Set32(zoo, second + 6, static_cast<uint32_t>(second));
  EXPECT_EQ(Read(zoo, ARCHIVE_ZOO).end, ArchiveEnd::Damaged);
  // A first entry inside the archive header too.
  Bytes first = BuildZoo(ZooEntries(SampleMembers()));
  // The offset of the first entry is at 24 in the archive header. The value 10 lies inside the 43
  // bytes of that header, where no entry can start.
  Set32(first, 24, 10);
  EXPECT_EQ(Read(first, ARCHIVE_ZOO).end, ArchiveEnd::Damaged);
}

TEST(ArchiveRead, ZooHeaderShorterThanFortyThreeBytesIsDamaged) {
  Bytes zoo = BuildZoo(ZooEntries(SampleMembers()));
  zoo.resize(42);
  bool ok = true;
  EXPECT_EQ(Read(zoo, ARCHIVE_ZOO, &ok).end, ArchiveEnd::Damaged);
  EXPECT_FALSE(ok);
}

TEST(ArchiveRead, ArjSkipsExtendedHeadersOfAnyNumber) {
  const std::vector<TestMember> members = SampleMembers();
  // One, two and three extended headers of different sizes. The reader has to step over the whole
  // chain to find the next member, so one skipped wrongly would spoil the list.
  for (const std::vector<uint16_t>& ext : std::vector<std::vector<uint16_t>>{{7}, {3, 200}, {1, 1, 1}}) {
    SCOPED_TRACE(ext.size());
    bool ok = false;
    ArchiveListing listing = Read(BuildArj(members, ext), ARCHIVE_ARJ, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(listing.end, ArchiveEnd::Clean);
    ExpectMembers(listing, members);
  }
}

TEST(ArchiveRead, ArjHeaderLargerThanTheFormatAllowsIsDamaged) {
  Bytes arj = BuildArj(SampleMembers());
  // The main header is 2 bytes of marker, 2 of size, the header itself, 4 of CRC and 2 for the
  // size of an extended header, here none. Only the low size byte is used, so this holds for
  // headers below 256 bytes.
  size_t first = 4 + arj[2] + 4 + 2;  // the first member header
  ASSERT_EQ(arj[first], 0x60);
  // The size is stored low byte first, and 2601 is one more than the largest ARJ header.
  arj[first + 2] = 0x29;  // 2601 = 0x0A29
  arj[first + 3] = 0x0A;
  EXPECT_EQ(Read(arj, ARCHIVE_ARJ).end, ArchiveEnd::Damaged);
}

TEST(ArchiveRead, LzhLevelTwoHeadersAreNotRead) {
  // From memory no library takes over (from a file it does: see the
  // library's tests).
  bool ok = true;
  EXPECT_EQ(Read(BuildLzh(SampleMembers(), 2), ARCHIVE_LZH, &ok).end, ArchiveEnd::Damaged);
  EXPECT_FALSE(ok);
  // Level 1 headers are laid out as level 0 ones.
  EXPECT_EQ(Read(BuildLzh(SampleMembers(), 1), ARCHIVE_LZH).members.size(), 3u);
}

TEST(ArchiveRead, TruncatedArchivesListWhatCameBeforeTheCut) {
  const std::vector<TestMember> members = SampleMembers();
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.name);
    Bytes full = f.build(members);
    ArchiveListing whole = Read(full, f.kind);
    // Cut inside the second member's header: the first is listed.
    Bytes cut = full;
    ArchiveListing one;
    size_t at = full.size();
    // Shortens the archive byte by byte from its full length, so the first hit is the longest
    // prefix that lists exactly one member. Reaching 0 would mean that there is no such prefix,
    // which the ASSERT below catches.
    for (; at > 0; --at) {
      cut.assign(full.begin(), full.begin() + static_cast<ptrdiff_t>(at));
      one = Read(cut, f.kind);
      if (one.members.size() == 1) break;
    }
    ASSERT_GT(at, 0u);
    EXPECT_EQ(one.members[0].name, "README.TXT");
  }
}

TEST(ArchiveRead, EveryPrefixOfEveryArchiveEndsInsideTheFile) {
  // Each prefix is a copy of its own, so a read past its end is seen by the
  // address sanitizer; every walk must end and list no more than the whole.
  std::vector<TestMember> members = SampleMembers();
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.name);
    Bytes full = f.build(members);
    // The lengths run from 0, an empty file, up to and including the complete archive.
    for (size_t n = 0; n <= full.size(); ++n) {
      Bytes prefix(full.begin(), full.begin() + static_cast<ptrdiff_t>(n));
      ArchiveListing listing = Read(prefix, f.kind);
      EXPECT_LE(listing.members.size(), members.size()) << n;
    }
  }
}

TEST(ArchiveRead, OffsetsPastTheEndEndTheWalk) {
  // A packed size far beyond the file: the member is listed, the walk ends.
  std::vector<TestMember> members = {{"BIG", 1, 0, 0, 0}, {"LOST", 1, 0, 0, 0}};
  // Built without a central directory, so the only way to the second member leads over the packed
  // size of the first, at offset 18 of its local header. The patched value stays below the
  // all-ones mark that would point to a Zip64 field.
  Bytes zip = BuildZip(members, {false, false});
  Set32(zip, 18, 0xFFFFFFF0);
  ArchiveListing listing = Read(zip, ARCHIVE_ZIP);
  ASSERT_EQ(listing.members.size(), 1u);
  EXPECT_EQ(listing.members[0].packed, 0xFFFFFFF0u);

  Bytes zoo = BuildZoo(ZooEntries(members));
  // This next offset leads forward but past the end, so the walk ends as Truncated; an offset that
  // points back counts as Damaged.
  Set32(zoo, 43 + 6, 0x7FFFFFFF);
  listing = Read(zoo, ARCHIVE_ZOO);
  EXPECT_EQ(listing.members.size(), 1u);
  EXPECT_EQ(listing.end, ArchiveEnd::Truncated);
}

TEST(ArchiveSource, FileWindowServesReadsAcrossItsEdges) {
  // The same bytes read from a file through the window and from memory.
  Bytes data(200000);
  // Multiplying by 7 gives 256 different bytes in a row before they repeat, so a read that is off
  // by 1 to 255 bytes shows up.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  std::string path = ::testing::TempDir() + "archive_window.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
  HFILE file = 0;
  uint32_t action = 0;
  ASSERT_EQ(DosOpen(path, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
            NO_ERROR);
  ArchiveSource source;
  ASSERT_EQ(ArchiveSourceOpenFile(source, file), NO_ERROR);
  EXPECT_EQ(source.size, data.size());
  // The offsets jump forwards and backwards. Reads at 65530 and 131070 cross a multiple of 65536,
  // the one at 10 goes back after a later place was read, 199990 has only 10 bytes left, and
  // 200000 is the end and gives 0. None lies beyond the size, so the subtraction below cannot
  // wrap.
  for (uint64_t at : {0ull, 65530ull, 65536ull, 10ull, 131070ull, 199990ull, 200000ull}) {
    uint8_t buf[20] = {};
    size_t want = static_cast<size_t>(std::min<uint64_t>(20, data.size() - at));
    EXPECT_EQ(ArchiveReadAt(source, at, buf, sizeof buf), want) << at;
    for (size_t i = 0; i < want; ++i) EXPECT_EQ(buf[i], data[at + i]) << at + i;
  }
  DosClose(file);
  std::remove(path.c_str());
}
