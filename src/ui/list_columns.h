// Typed columns: a list window's column table bound to the screen's row
// record.  Each column names the row member it shows, and the member's C++
// type must be the one its column type formats (a 32-bit number column takes
// an int32_t member, a short number a uint16_t, ...), so a member of another
// width does not compile.  Under it stays the engine's own descriptor: the
// table adds ordinary ListColumns and pushes ordinary entries.
//
//   ListColumns<UserRow> cols;
//   cols.Text(&UserRow::name, "UserId", 20).Text(&UserRow::comment, "Comment", 48).Gap(1);
//   cols.AddTo(w);  ListWindowAllocate(w);  for (const UserRow& r : rows) cols.Push(w, r);
//
// An entry refers into its row (texts too: a std::string member shows its
// c_str()), so the rows must stay where they are while the window shows
// them.  The table ends every entry with one hidden reference to the row
// itself: RowAt gives the record behind an entry back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ui/list_window.h"

template <class Row>
class ListColumns {
 public:
  // ---- Columns, in display order ----------------------------------------------------
  ListColumns& Char(char Row::*member, std::string_view title) { return Add(LC_CHAR, 0, 0, title, Scalar(member)); }
  // Text members: std::string, const char* (zero-terminated) or a character array.
  ListColumns& Text(std::string Row::*member, std::string_view title, uint16_t width) {
    return Add(LC_TEXT, width, 0, title, TextRef(member));
  }
  ListColumns& Text(const char* Row::*member, std::string_view title, uint16_t width) {
    return Add(LC_TEXT, width, 0, title, TextRef(member));
  }
  template <size_t N>
  ListColumns& Text(char (Row::*member)[N], std::string_view title, uint16_t width) {
    return Add(LC_TEXT, width, 0, title, TextRef(member));
  }
  // Text with '~' hot-key marks, of the same members.
  template <class Member>
    requires requires(ListColumns& c, Member m) { c.Text(m, std::string_view{}, uint16_t{}); }
  ListColumns& HotText(Member member, std::string_view title, uint16_t width) {
    Text(member, title, width);
    Last().type = LC_HOTTEXT;
    return *this;
  }
  ListColumns& Number(int32_t Row::*member, std::string_view title, uint16_t digits) {
    return Add(LC_NUMBER, 0, digits, title, Scalar(member));
  }
  // 0xFFFF shows as -1.
  ListColumns& Short(uint16_t Row::*member, std::string_view title, uint16_t digits) {
    return Add(LC_SHORT, 0, digits, title, Scalar(member));
  }
  // Nonzero shows the window's flag character.
  ListColumns& Flag(uint32_t Row::*member, std::string_view title) { return Add(LC_FLAG, 0, 0, title, Scalar(member)); }
  // The key code of a popup entry; placed first, not shown.
  ListColumns& Key(uint16_t Row::*member) { return Add(LC_KEY, 0, 0, "", Scalar(member)); }
  // Seconds since 1970; 0 or less as dashes.
  ListColumns& DateTime(int32_t Row::*member, std::string_view title) {
    return Add(LC_DATETIME, 0, 0, title, Scalar(member));
  }
  ListColumns& Duration(uint32_t Row::*member, std::string_view title) {
    return Add(LC_DURATION, 0, 0, title, Scalar(member));
  }
  // Seconds shown as whole days.
  ListColumns& Days(int32_t Row::*member, std::string_view title, uint16_t digits) {
    return Add(LC_DAYS, 0, digits, title, Scalar(member));
  }
  // Not shown; any member (for screens that read it back from the entry).
  template <class T>
  ListColumns& Hidden(T Row::*member) {
    return Add(LC_HIDDEN, 0, 0, "", Scalar(member));
  }

  // ---- Modifiers of the column added last ---------------------------------------------
  ListColumns& Gap(uint16_t blanks) { return Last().gap = blanks, *this; }
  ListColumns& Groups() { return Modify(LC_GROUPS); }          // thousands groups
  ListColumns& AutoWidth() { return Modify(LC_AUTOWIDTH); }    // the longest text, at least width
  ListColumns& FixedEnd() { return Modify(LC_FIXED_END); }     // the non-scrolling part ends here

  // ---- Use ------------------------------------------------------------------------------
  // Adds the columns (and the hidden row reference) to a window that is not
  // yet allocated.
  void AddTo(ListWindow* w) const {
    for (const Column& c : columns_) {
      ListColumn* lc = ListWindowAddColumn(w);
      lc->type = c.type;
      lc->width = c.width;
      lc->digits = c.digits;
      lc->gap = c.gap;
      lc->title = c.title;
    }
    ListWindowAddColumn(w)->type = LC_HIDDEN;
  }
  // One entry for a row (a refill reuses the record at the fill index);
  // false when the window refused it (full list or exhausted arena).
  bool Push(ListWindow* w, const Row& row) const {
    size_t n = columns_.size();
    auto** e = static_cast<const void**>(ListWindowNewEntry(w, (n + 1) * sizeof(void*)));
    if (e == nullptr) return false;
    for (size_t i = 0; i < n; ++i) e[i] = columns_[i].ref(row);
    e[n] = &row;
    uint16_t slot = w->fillIndex;
    ListWindowPushEntry(w, e);
    return w->fillIndex > slot;
  }
  // The row behind entry `index` (nullptr outside the list).
  const Row* RowAt(const ListWindow* w, int index) const {
    if (index < 0 || index >= w->entryCount) return nullptr;
    return static_cast<const Row*>(static_cast<ListEntry>(w->entries[static_cast<size_t>(index)])[columns_.size()]);
  }
  size_t Count() const { return columns_.size(); }

 private:
  struct Column {
    uint16_t type = 0, width = 0, digits = 0, gap = 0;
    std::string title;
    const void* (*get)(const Row&, const std::byte* member) = nullptr;
    std::byte member[sizeof(int Row::*)]{};
    const void* ref(const Row& row) const { return get(row, member); }
  };

  // The member pointer is kept as bytes beside a reader made for its type.
  template <class T, class Read>
  static Column Bound(T Row::*m, Read) {
    static_assert(sizeof(m) == sizeof(int Row::*), "data member pointers share one size");
    Column c;
    std::memcpy(c.member, &m, sizeof(m));
    c.get = [](const Row& row, const std::byte* bytes) -> const void* {
      T Row::*mp;
      std::memcpy(&mp, bytes, sizeof(mp));
      return Read{}(row.*mp);
    };
    return c;
  }
  struct AddressOf {
    template <class T>
    const void* operator()(const T& v) const { return &v; }
  };
  struct TextOf {
    const void* operator()(const std::string& v) const { return v.c_str(); }
    const void* operator()(const char* v) const { return v; }
    template <size_t N>
    const void* operator()(const char (&v)[N]) const { return v; }
  };
  template <class T>
  static Column Scalar(T Row::*m) { return Bound(m, AddressOf{}); }
  static Column TextRef(std::string Row::*m) { return Bound(m, TextOf{}); }
  static Column TextRef(const char* Row::*m) { return Bound(m, TextOf{}); }
  template <size_t N>
  static Column TextRef(char (Row::*m)[N]) { return Bound(m, TextOf{}); }

  ListColumns& Add(uint16_t type, uint16_t width, uint16_t digits, std::string_view title, Column c) {
    c.type = type;
    c.width = width;
    c.digits = digits;
    c.title = title;
    columns_.push_back(std::move(c));
    return *this;
  }
  Column& Last() { return columns_.back(); }
  ListColumns& Modify(uint16_t bit) { return Last().type = static_cast<uint16_t>(Last().type | bit), *this; }

  std::vector<Column> columns_;
};
