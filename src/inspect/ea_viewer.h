// The extended attribute viewer of a file or directory, and the EA
// routines other commands use: the size of a path's EA list, copying all
// EAs from one path to another, removing one or all EAs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

// Standard EA type codes: the first 16 bits of a standard EA's value.
constexpr uint16_t EAT_BINARY = 0xFFFE;
constexpr uint16_t EAT_ASCII = 0xFFFD;
constexpr uint16_t EAT_BITMAP = 0xFFFB;
constexpr uint16_t EAT_METAFILE = 0xFFFA;
constexpr uint16_t EAT_ICON = 0xFFF9;
constexpr uint16_t EAT_EA = 0xFFEE;
constexpr uint16_t EAT_MVMT = 0xFFDF;
constexpr uint16_t EAT_MVST = 0xFFDE;
constexpr uint16_t EAT_ASN1 = 0xFFDD;
constexpr uint8_t FEA_NEEDEA = 0x80;  // the critical flag

// Bytes of a value the viewer shows at most.
constexpr size_t EA_DATA_SHOWN = 1024;

// The Type column: the type's name ("Unknown EA type" for any other code
// and for a value too short to hold one), after "(Critical EA) " when the
// flag is set.
std::string EaTypeText(uint8_t flags, const std::vector<uint8_t>& value);
// The EA Data column from the type word on: as characters (NUL as a
// blank) or as upper-case hex pairs separated by blanks.
std::string EaDataText(const std::vector<uint8_t>& value, bool hex);
// The Size column: name length + value length + 5.
int32_t EaEntrySize(const FEA2& ea);

// Every EA of the path in list order; 0 or the error of the query.
APIRET ReadAllEAs(std::string_view path, std::vector<FEA2>& eas);

// The viewer: message 2112 when the path has no EAs; errors are shown.
// 0, or the error that kept the list from being read.
int ShowEAs(std::string_view path);
// The viewer's presentation of the EA data (hex or ASCII), kept for the
// program's run.
bool EaViewerHexMode();
void SetEaViewerHexMode(bool hex);

// The size of the EA list (0 when the path has none).
uint32_t EaSize(std::string_view path);
// Writes all EAs of source onto target ("Get EAs" and "Set EAs" errors are
// shown); the last return code.
APIRET CopyEAs(std::string_view source, std::string_view target);
// Removes every EA of the path; nothing happens (and nothing shows) when
// it has none.  Errors are shown; the first one ends it and is returned.
APIRET RemoveAllEAs(std::string_view path);
// Removes one EA (a value of length 0 deletes it); the error is shown with
// the EA's name.
APIRET RemoveEA(std::string_view path, const FEA2& ea);
