// Code page 437: the program's character set.  Every byte has one Unicode
// character; the control bytes have the picture characters the old video
// hardware showed for them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The Unicode character shown for a CP437 byte (0x00 is a blank).
char32_t Cp437ToUnicode(uint8_t byte);

// The CP437 byte of a Unicode character that is a printable character of
// the code page (0x20..0xFF); control pictures are not mapped back.
std::optional<uint8_t> UnicodeToCp437(char32_t ch);

// Appends the UTF-8 encoding of a Unicode character.
void AppendUtf8(std::string& out, char32_t ch);

// Decodes one UTF-8 character at pos; advances pos.  Returns nullopt for an
// invalid or truncated sequence (pos is then left unchanged).
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& pos);

// CP437 text to UTF-8, every byte through Cp437ToUnicode.
std::string Cp437ToUtf8(std::string_view text);
