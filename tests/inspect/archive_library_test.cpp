// Archives of the library's formats (tar, compressed tar, cpio) written
// byte by byte: their listing, their names, and files the library does not
// take for archives.
#include "inspect/archive_list.h"

#include <cstdio>

#include "inspect/archive_builders.h"
#include "inspect/ea_archive_fixture.h"
#include "platform/dos/archive_library.h"

namespace {

// Builds tar, gzip, cpio and level 2 LZH archives in memory, puts them on drive D: and checks what
// the listing makes of them. The same member records feed the tar, cpio and LZH builders, while
// Gzip wraps bytes that are already complete. A checksum is taken only once the bytes it covers
// are in place, so the order of the steps inside a builder matters. The screen tests prepare a
// script of expected text and keys, run ArchiveDetectAndList, and look at the recorded screen
// after Finish. The last test calls DosArchiveList directly on an open handle.
struct TarMember {
  std::string name;
  std::string data;
  long mtime = 0;  // seconds since 1970
  char type = '0';
};

// Fills the field with width - 1 octal digits, zero-padded, and a closing NUL: 0644 in a field of
// 8 becomes "0000644" and a zero byte. A value with more digits would lose its low ones, so
// callers must keep it within the field.
void PutOctal(Bytes& b, size_t at, size_t width, unsigned long long v) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llo", static_cast<int>(width - 1), v);
  for (size_t i = 0; i + 1 < width; ++i) b[at + i] = static_cast<uint8_t>(text[i]);
  b[at + width - 1] = 0;
}

Bytes BuildTar(const std::vector<TarMember>& members) {
  Bytes out;
  for (const TarMember& m : members) {
    Bytes h(512, 0);
    for (size_t i = 0; i < m.name.size() && i < 100; ++i) h[i] = static_cast<uint8_t>(m.name[i]);
    PutOctal(h, 100, 8, 0644);
    PutOctal(h, 108, 8, 0);
    PutOctal(h, 116, 8, 0);
    PutOctal(h, 124, 12, m.data.size());
    PutOctal(h, 136, 12, static_cast<unsigned long long>(m.mtime));
    h[156] = static_cast<uint8_t>(m.type);
    // The literal is split because "\000" would be read as one octal escape. As written, the eight
    // bytes copied are "ustar", a NUL and the two digits "00".
    const char magic[] = "ustar\0" "00";
    for (size_t i = 0; i < 8; ++i) h[257 + i] = static_cast<uint8_t>(magic[i]);
    // The tar checksum counts its own field as eight blanks, so they must be there before the sum
    // is taken. The sum then goes in as six digits and a NUL, with the eighth byte a blank; 512
    // bytes add up to at most 130560, which fits six octal digits.
    for (size_t i = 148; i < 156; ++i) h[i] = ' ';
    unsigned sum = 0;
    for (uint8_t c : h) sum += c;
    PutOctal(h, 148, 7, sum);
    h[155] = ' ';
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), m.data.begin(), m.data.end());
    // Data is padded to whole 512-byte blocks: a first member of 6 bytes ends at 518 and is filled
    // up to 1024. A member without data adds nothing after its header.
    out.resize((out.size() + 511) / 512 * 512, 0);
  }
  // Two blocks of zeros mark the end of a tar archive.
  out.resize(out.size() + 1024, 0);
  return out;
}

uint32_t Crc32(const Bytes& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t c : data) {
    crc ^= c;
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// gzip with stored deflate blocks: a valid stream without a compressor.
Bytes Gzip(const Bytes& data) {
  Bytes out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
  size_t at = 0;
  // The loop body runs at least once, so empty input still gets the final block that deflate
  // requires. A stored block has a 16-bit length, hence the pieces of at most 65535 bytes, and the
  // length is followed by its complement.
  do {
    size_t n = std::min<size_t>(65535, data.size() - at);
    Put8(out, at + n == data.size() ? 1 : 0);
    Put16(out, static_cast<uint16_t>(n));
    Put16(out, static_cast<uint16_t>(~n));
    out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(at), data.begin() + static_cast<ptrdiff_t>(at + n));
    at += n;
  } while (at < data.size());
  Put32(out, Crc32(data));
  Put32(out, static_cast<uint32_t>(data.size()));
  return out;
}

Bytes BuildCpio(const std::vector<TarMember>& members) {
  Bytes out;
  auto entry = [&](const std::string& name, const std::string& data, long mtime, unsigned mode) {
    // Six characters of magic and thirteen fields of eight hex digits make 110; the extra byte
    // takes the NUL that snprintf writes and that is left out of the archive.
    char head[111];
    std::snprintf(head, sizeof head, "070701%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X", 1u, mode, 0u, 0u,
                  1u, static_cast<unsigned>(mtime), static_cast<unsigned>(data.size()), 0u, 0u, 0u, 0u,
                  static_cast<unsigned>(name.size() + 1), 0u);
    PutText(out, std::string(head, 110));
    PutText(out, name);
    Put8(out, 0);
    // Header and name together are padded to a multiple of four, and so is the data below.
    // "sub/data.bin" takes 110 + 13 = 123 bytes and gets one byte of padding. Entries start on
    // such a boundary, so rounding the whole output is enough.
    out.resize((out.size() + 3) / 4 * 4, 0);
    PutText(out, data);
    out.resize((out.size() + 3) / 4 * 4, 0);
  };
  // The member type is not used here: "sub/" is written with the mode of a regular file, and is
  // still one of the three files counted.
  for (const TarMember& m : members) entry(m.name, m.data, m.mtime, 0100644);
  entry("TRAILER!!!", "", 0, 0);
  return out;
}

uint16_t Crc16(const Bytes& data) {
  uint16_t crc = 0;
  for (uint8_t c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = static_cast<uint16_t>((crc >> 1) ^ ((crc & 1) ? 0xA001 : 0));
  }
  return crc;
}

// LZH with level 2 headers (stored data): a two-byte header size, Unix
// time, the header's CRC and the name in extended headers.
Bytes BuildLzhLevel2(const std::vector<TarMember>& members) {
  Bytes out;
  for (const TarMember& m : members) {
    Bytes h;
    Put16(h, 0);  // header size, set below
    PutText(h, "-lh0-");
    Put32(h, static_cast<uint32_t>(m.data.size()));
    Put32(h, static_cast<uint32_t>(m.data.size()));
    Put32(h, static_cast<uint32_t>(m.mtime));
    Put8(h, 0x20);
    Put8(h, 2);
    Put16(h, 0);  // CRC of the data (not checked for a listing)
    Put8(h, 'U');
    // The CRC field lies three bytes on, behind the two-byte size of this extended header and its
    // type byte. With 24 bytes written so far, it is at 27.
    const size_t crcAt = h.size() + 3;
    Put16(h, 5);  // the common header: the CRC of the whole header
    Put8(h, 0x00);
    Put16(h, 0);
    // An extended header's size counts its type byte, its contents and the two-byte size of the
    // next one, hence 3 more than the name. A next size of 0 ends the chain.
    Put16(h, static_cast<uint16_t>(3 + m.name.size()));
    Put8(h, 0x01);
    PutText(h, m.name);
    Put16(h, 0);
    // The total size has to be set before the CRC is taken, because the CRC covers it. The CRC's
    // own bytes are still zero at that moment. For "notes.txt" the header comes to 43 bytes.
    h[0] = static_cast<uint8_t>(h.size());
    h[1] = static_cast<uint8_t>(h.size() >> 8);
    uint16_t crc = Crc16(h);
    h[crcAt] = static_cast<uint8_t>(crc);
    h[crcAt + 1] = static_cast<uint8_t>(crc >> 8);
    out.insert(out.end(), h.begin(), h.end());
    PutText(out, m.data);
  }
  Put8(out, 0);
  return out;
}

// The time is 1 June 2019, 10:20:30 UTC. The sizes add up to 6 + 0 + 5000 = 5006, the total the
// listing is expected to show.
std::vector<TarMember> TarSample() {
  return {{"notes.txt", "hello\n", 1559384430}, {"sub/", "", 1559384430, '5'},
          {"sub/data.bin", std::string(5000, 'd'), 1559384430}};
}

class ArchiveLibraryTest : public InspectTest {
 protected:
  void MakeArchive(const std::string& name, const Bytes& b) { MakeFile(name, std::string(b.begin(), b.end())); }
};

}  // namespace

TEST_F(ArchiveLibraryTest, TarAndCompressedTarAndCpioAreListed) {
  Bytes tar = BuildTar(TarSample());
  const std::vector<std::tuple<std::string, Bytes, std::string>> archives = {
      {"PLAIN.TAR", tar, "TAR"}, {"PACKED.TGZ", Gzip(tar), "TAR.GZ"}, {"FILES.CPI", BuildCpio(TarSample()), "CPIO"}};
  for (const auto& [name, bytes, type] : archives) {
    SCOPED_TRACE(name);
    MakeArchive(name, bytes);
    // The blank after the type matters: without it, "TAR" would also match a screen that says
    // "TAR.GZ".
    ScreenScript script({{"Type      : " + type + " ", {KEY_ESC}}});
    EXPECT_EQ(ArchiveDetectAndList("D:\\" + name), 1);
    ASSERT_TRUE(script.Finish());
    const std::string& screen = script.step(0).screen;
    for (std::string text : {std::string("Files     :     3"), std::string("Org. Size :    5006"),
                             "Arc. Size :" + FormatNumber(static_cast<int64_t>(bytes.size()), 8, 0),
                             std::string("       6                  1.06.19  "), std::string("notes.txt"),
                             std::string("   5.000                  1.06.19  "), std::string("sub/data.bin")})
      EXPECT_NE(screen.find(text), std::string::npos) << text;
  }
}

TEST_F(ArchiveLibraryTest, LzhOfLevelTwoHeadersIsListedByTheLibrary) {
  MakeArchive("LEVEL2.LZH", BuildLzhLevel2({{"notes.txt", "hello\n", 1559384430}, {"data.bin", "12345", 1559384430}}));
  ScreenScript script({{"Type      : LZH ", {KEY_ESC}}});
  EXPECT_EQ(ArchiveDetectAndList("D:\\LEVEL2.LZH"), 1);
  ASSERT_TRUE(script.Finish());
  const std::string& screen = script.step(0).screen;
  EXPECT_NE(screen.find("Files     :     2"), std::string::npos);
  EXPECT_NE(screen.find("       6                  1.06.19  10.20.30    notes.txt"), std::string::npos);
}

TEST_F(ArchiveLibraryTest, TarDamagedAfterItsFirstMemberListsThatMember) {
  Bytes tar = BuildTar(TarSample());
  // The first member takes a header block and one data block, so the second header starts at 1024.
  // The change turns the leading checksum digit from '0' into '7'.
  tar[512 + 512 + 148] ^= 0x07;  // the second header's checksum
  MakeArchive("CUT.TAR", tar);
  ScreenScript script({{"Type      : TAR ", {KEY_ESC}}});
  EXPECT_EQ(ArchiveDetectAndList("D:\\CUT.TAR"), 1);
  ASSERT_TRUE(script.Finish());
  EXPECT_NE(script.step(0).screen.find("Files     :     1"), std::string::npos);
}

TEST_F(ArchiveLibraryTest, NamesAreShownInTheCodePage) {
  // The UTF-8 letters C3 BC and C3 9F have places in the code page, 0x81 and 0xE1. The euro sign
  // has none and the escape byte is a control character, so both are expected as question marks.
  MakeArchive("NAMES.TAR", BuildTar({{"Gr\xC3\xBC\xC3\x9F" "e/\xE2\x82\xAC\x1B.txt", "x", 0}}));
  ScreenScript script({{"Type      : TAR ", {KEY_ESC}}});
  EXPECT_EQ(ArchiveDetectAndList("D:\\NAMES.TAR"), 1);
  ASSERT_TRUE(script.Finish());
  EXPECT_NE(script.step(0).screen.find("Gr\x81\xE1" "e/??.txt"), std::string::npos);
}

// A gzip stream that holds plain text is not an archive, although its compression can be read.
// Both entry points have to agree on that.
TEST_F(ArchiveLibraryTest, FilesTheLibraryDoesNotReadAreNoArchives) {
  std::string text(3000, 't');
  Bytes packedText = Gzip(Bytes(text.begin(), text.end()));
  MakeArchive("TEXT.GZ", packedText);
  Bytes cut = BuildTar(TarSample());
  cut.resize(300);  // not even the first header
  MakeArchive("CUT.TAR", cut);
  for (const char* name : {"D:\\TEXT.GZ", "D:\\CUT.TAR"}) {
    EXPECT_EQ(ArchiveDetectAndList(name), 0) << name;
    EXPECT_FALSE(ArchiveListIfArchive(name)) << name;
  }
}

TEST_F(ArchiveLibraryTest, StopTestEndsTheWalkAfterAMember) {
  MakeArchive("PLAIN.TAR", BuildTar(TarSample()));
  HFILE file = 0;
  uint32_t action = 0;
  ASSERT_EQ(DosOpen("D:\\PLAIN.TAR", &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
            NO_ERROR);
  DosArchiveListing listing;
  // The stop test is already true at the first member, yet that member is kept and the call still
  // returns NO_ERROR; only the stopped flag tells that the walk was cut short.
  ASSERT_EQ(DosArchiveList(file, 10, listing, [] { return true; }), NO_ERROR);
  EXPECT_TRUE(listing.stopped);
  ASSERT_EQ(listing.members.size(), 1u);
  EXPECT_EQ(listing.members[0].name, "notes.txt");
  // The same handle and listing are used again, so the second walk must start from the beginning
  // and clear the earlier result. Two members are kept, but all three are counted.
  ASSERT_EQ(DosArchiveList(file, 2, listing), NO_ERROR);
  EXPECT_FALSE(listing.stopped);
  EXPECT_EQ(listing.members.size(), 2u);
  EXPECT_EQ(listing.memberCount, 3u);
  EXPECT_EQ(listing.format, "TAR");
  DosClose(file);
  // A file of no such format.
  MakeFile("TEXT.TXT", std::string(2000, 'x'));
  ASSERT_EQ(DosOpen("D:\\TEXT.TXT", &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
            NO_ERROR);
  EXPECT_EQ(DosArchiveList(file, 10, listing), ERROR_BAD_FORMAT);
  DosClose(file);
}
