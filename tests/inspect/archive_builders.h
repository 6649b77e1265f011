// Archives written byte by byte, so the tests need no archiver: the member
// headers as the readers expect them, with switches for the damage a test
// needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Builds ZIP, LZH, ZOO and ARJ archives in memory from lists of members. The Put helpers append to
// a growing byte vector, and the Build functions use them to lay down headers, filler data and an
// end mark in file order. Offsets come from the size of the vector at that moment, or are patched
// in later with Set32. Member data is just the letter x repeated and checksums are 0, so the
// archives suit code that lists members, not code that unpacks or verifies them.
struct TestMember {
  std::string name;
  uint32_t unpacked = 0;
  uint32_t packed = 0;        // bytes of data written after the header
  uint16_t fdate = 0;
  uint16_t ftime = 0;
};

inline void Put8(Bytes& b, uint8_t v) { b.push_back(v); }
// The low byte goes first whatever the host's byte order, as all four formats expect.
inline void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v));
  Put16(b, static_cast<uint16_t>(v >> 16));
}
inline void PutText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
inline void PutZeros(Bytes& b, size_t n) { b.insert(b.end(), n, 0); }
// Overwrites in place, so the four bytes from at on must have been written already.
inline void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// MS-DOS date and time words.
inline uint16_t DosDate(int year, int month, int day) {
  // The year has seven bits, so 1980 to 2107 fit. 7 March 1994 gives 14 << 9 | 3 << 5 | 7 = 7271.
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Seconds are stored in steps of two: 42 becomes 21, and an odd second is rounded down.
inline uint16_t DosTime(int h, int m, int s) { return static_cast<uint16_t>((h << 11) | (m << 5) | (s / 2)); }

// The packed sizes are small because that many filler bytes are really written; the unpacked sizes
// are only claimed. The last member covers size 0 and the earliest date DOS can store.
inline std::vector<TestMember> SampleMembers() {
  return {{"README.TXT", 1234, 5, DosDate(1994, 3, 7), DosTime(9, 5, 42)},
          {"SRC\\MAIN.C", 1234567, 11, DosDate(2001, 12, 24), DosTime(23, 59, 58)},
          {"EMPTY", 0, 0, DosDate(1980, 1, 1), DosTime(0, 0, 0)}};
}

// ---- ZIP ---------------------------------------------------------------------
struct ZipOptions {
  bool streamed = false;        // flag bit 3: sizes 0 in the local headers
  bool centralDirectory = true;
  bool utf8 = false;            // flag bit 11: names in UTF-8
};

inline Bytes BuildZip(const std::vector<TestMember>& members, ZipOptions opt = {}) {
  Bytes b;
  std::vector<uint32_t> offsets;
  for (const TestMember& m : members) {
    // The central directory below needs the place of each local header, so it is noted before the
    // header is written.
    offsets.push_back(static_cast<uint32_t>(b.size()));
    Put32(b, 0x04034B50);
    Put16(b, 20);
    Put16(b, static_cast<uint16_t>((opt.streamed ? 8 : 0) | (opt.utf8 ? 0x800 : 0)));
    Put16(b, 0);
    Put16(b, m.ftime);
    Put16(b, m.fdate);
    Put32(b, 0);
    // In a streamed archive the sizes follow the data in a descriptor, so a reader has to find
    // them there or in the central directory.
    Put32(b, opt.streamed ? 0 : m.packed);
    Put32(b, opt.streamed ? 0 : m.unpacked);
    Put16(b, static_cast<uint16_t>(m.name.size()));
    Put16(b, 0);
    PutText(b, m.name);
    b.insert(b.end(), m.packed, 'x');
    if (opt.streamed) {
      Put32(b, 0x08074B50);
      Put32(b, 0);
      Put32(b, m.packed);
      Put32(b, m.unpacked);
    }
  }
  // Without the directory the archive ends after the last member, and only the local headers
  // describe it.
  if (!opt.centralDirectory) return b;
  uint32_t cdAt = static_cast<uint32_t>(b.size());
  for (size_t i = 0; i < members.size(); ++i) {
    const TestMember& m = members[i];
    Put32(b, 0x02014B50);
    Put16(b, 20);
    Put16(b, 20);
    Put16(b, static_cast<uint16_t>((opt.streamed ? 8 : 0) | (opt.utf8 ? 0x800 : 0)));
    Put16(b, 0);
    Put16(b, m.ftime);
    Put16(b, m.fdate);
    Put32(b, 0);
    Put32(b, m.packed);
    Put32(b, m.unpacked);
    Put16(b, static_cast<uint16_t>(m.name.size()));
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    Put32(b, 0);
    Put32(b, offsets[i]);
    PutText(b, m.name);
  }
  // Taken before the end record is appended, which must not count as part of the directory.
  uint32_t cdSize = static_cast<uint32_t>(b.size()) - cdAt;
  Put32(b, 0x06054B50);
  Put16(b, 0);
  Put16(b, 0);
  // The count appears twice, for this disk and for the whole archive, which are the same here.
  Put16(b, static_cast<uint16_t>(members.size()));
  Put16(b, static_cast<uint16_t>(members.size()));
  Put32(b, cdSize);
  Put32(b, cdAt);
  Put16(b, 0);
  return b;
}

// ---- LZH (level 0 headers) -------------------------------------------------
inline Bytes BuildLzh(const std::vector<TestMember>& members, uint8_t level = 0) {
  Bytes b;
  for (const TestMember& m : members) {
    // Counts the bytes after the size and checksum: 20 fixed ones, the name and 2 for the CRC, so
    // README.TXT gives 32. One byte holds it, so a name may have at most 233 characters.
    Put8(b, static_cast<uint8_t>(22 + m.name.size()));
    Put8(b, 0);  // checksum
    PutText(b, "-lh5-");
    Put32(b, m.packed);
    Put32(b, m.unpacked);
    Put16(b, m.ftime);
    Put16(b, m.fdate);
    Put8(b, 0x20);
    Put8(b, level);
    Put8(b, static_cast<uint8_t>(m.name.size()));
    PutText(b, m.name);
    Put16(b, 0);  // CRC
    b.insert(b.end(), m.packed, 'x');
  }
  // A header size of 0 ends the archive.
  Put8(b, 0);
  return b;
}

// ---- ZOO -------------------------------------------------------------------
constexpr size_t ZOO_ENTRY_FIXED = 58;

struct ZooEntry {
  TestMember member;
  bool deleted = false;
  bool longName = true;
};

inline void PutZooEntry(Bytes& b, const TestMember& m, uint32_t next, bool deleted, bool longName) {
  size_t at = b.size();
  Put32(b, 0xFDC4A7DC);
  Put8(b, 2);   // entry type
  Put8(b, 2);   // method
  Put32(b, next);
  Put32(b, 0);  // data offset
  Put16(b, m.fdate);
  Put16(b, m.ftime);
  Put16(b, 0);  // CRC
  Put32(b, m.unpacked);
  Put32(b, m.packed);
  Put8(b, 2);
  Put8(b, 1);
  Put8(b, deleted ? 1 : 0);
  Put8(b, 0);
  Put32(b, 0);
  Put16(b, 0);
  // The short name field has 13 bytes including its closing zero, so longer names are cut to 12
  // characters.
  std::string shortName = m.name.substr(0, 12);
  PutText(b, shortName);
  PutZeros(b, 13 - shortName.size());
  // The variable part counts the two length bytes below, the name and its zero: 13 for README.TXT.
  // The first length byte counts just the name and its zero.
  Put16(b, longName ? static_cast<uint16_t>(m.name.size() + 3) : 0);
  Put8(b, 0x7F);
  Put16(b, 0);
  Put8(b, longName ? static_cast<uint8_t>(m.name.size() + 1) : 0);
  Put8(b, 0);
  if (b.size() - at != ZOO_ENTRY_FIXED) b.clear();  // a builder fault shows as an empty archive
  if (longName) {
    PutText(b, m.name);
    Put8(b, 0);
  }
}

// Entries in order, then the closing entry; the data of each entry follows it.
inline Bytes BuildZoo(const std::vector<ZooEntry>& entries) {
  Bytes b;
  PutText(b, "ZOO 2.10 Archive.\x1a");
  // The text takes 18 bytes and is filled up to 20.
  PutZeros(b, 20 - b.size());
  Put32(b, 0xFDC4A7DC);
  // The archive header is 43 bytes long, so the first entry follows directly. The next value is
  // -43 in two's complement, which lets a reader check the offset.
  Put32(b, 43);         // first entry
  Put32(b, 0xFFFFFFD5);
  Put8(b, 2);
  Put8(b, 0);
  Put8(b, 1);
  Put32(b, 0);
  Put16(b, 0);
  Put16(b, 0);
  for (const ZooEntry& e : entries) {
    size_t at = b.size();
    PutZooEntry(b, e.member, 0, e.deleted, e.longName);
    b.insert(b.end(), e.member.packed, 'x');
    // The next entry starts after this one's data, a place known only now. The field lies 6 bytes
    // into the entry, behind the tag, type and method.
    Set32(b, at + 6, static_cast<uint32_t>(b.size()));
  }
  // A next offset of 0 marks the closing entry, which has no name or data.
  PutZooEntry(b, TestMember{}, 0, false, false);
  return b;
}

inline std::vector<ZooEntry> ZooEntries(const std::vector<TestMember>& members) {
  std::vector<ZooEntry> entries;
  for (const TestMember& m : members) entries.push_back({m, false, true});
  return entries;
}

// ---- ARJ -------------------------------------------------------------------
// Extended headers after a header: their sizes (0 = none).
inline void PutArjExtended(Bytes& b, const std::vector<uint16_t>& sizes) {
  // Each size must be above 0, since a size of 0 ends the chain. One header of 4 bytes takes 12 in
  // all: 2 + 4 + 4 for it and 2 for the end.
  for (uint16_t n : sizes) {
    Put16(b, n);
    b.insert(b.end(), n, 'e');
    Put32(b, 0);  // CRC
  }
  Put16(b, 0);
}

inline void PutArjHeader(Bytes& b, const TestMember& m, const std::vector<uint16_t>& extended) {
  // Collected apart because its size has to be written in front of it.
  Bytes basic;
  Put8(basic, 30);  // first header size
  Put8(basic, 11);
  Put8(basic, 1);
  Put8(basic, 0);
  Put8(basic, 0);
  Put8(basic, 1);
  Put8(basic, 0);
  Put8(basic, 0);
  Put16(basic, m.ftime);
  Put16(basic, m.fdate);
  Put32(basic, m.packed);
  Put32(basic, m.unpacked);
  // Fills the first header to the 30 bytes it declares; the name starts right behind it. With
  // README.TXT and the empty comment the basic header has 42 bytes.
  PutZeros(basic, 30 - basic.size());
  PutText(basic, m.name);
  Put8(basic, 0);
  Put8(basic, 0);  // comment
  Put8(b, 0x60);
  Put8(b, 0xEA);
  Put16(b, static_cast<uint16_t>(basic.size()));
  b.insert(b.end(), basic.begin(), basic.end());
  Put32(b, 0);  // CRC
  PutArjExtended(b, extended);
}

inline Bytes BuildArj(const std::vector<TestMember>& members, const std::vector<uint16_t>& extended = {}) {
  Bytes b;
  // The first header describes the archive itself and has no data after it.
  PutArjHeader(b, TestMember{"ARCHIVE.ARJ", 0, 0, 0, 0}, extended);
  for (const TestMember& m : members) {
    PutArjHeader(b, m, extended);
    b.insert(b.end(), m.packed, 'x');
  }
  // A header mark with a basic size of 0 ends the archive.
  Put8(b, 0x60);
  Put8(b, 0xEA);
  Put16(b, 0);
  return b;
}
