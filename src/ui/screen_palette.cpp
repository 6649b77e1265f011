// The colour palette: colour or monochrome values of the base colours and of
// the attribute roles every screen draws with, and the mark character.
#include "platform/vio/vio.h"
#include "ui/glyphs.h"
#include "ui/screen.h"

uint8_t PanelColour, BoxColour, BusyColour, ErrorColour, WarnColour, ListColour, MarkColour,
    ThumbColour, ArrowColour, OffColour, ListTitleColour, ListHotColour, MenuColour, PointerColour;
uint8_t Blue, Green, Cyan, Red, Magenta, Brown, White, Yellow;
uint8_t BlueBack, GreenBack, CyanBack, RedBack, MagentaBack, BrownBack, GreyBack, BlinkBack;
bool ColourMode = true;
uint8_t MarkChar = GLYPH_CHECK;

namespace {

// The attribute roles with their colour and monochrome values.
struct Role {
  uint8_t* value;
  uint8_t colour;
  uint8_t mono;
};
const Role ROLES[] = {
    {&PanelColour, 0x71, 0x70},     {&BoxColour, 0x1E, 0x07},       {&BusyColour, 0x30, 0x70},
    {&ErrorColour, 0x4F, 0x70},     {&WarnColour, 0x4E, 0x07},      {&ListColour, 0x70, 0x70},
    {&MarkColour, 0x7F, 0x7F},      {&ThumbColour, 0x0A, 0x0F},     {&ArrowColour, 0x07, 0x07},
    {&OffColour, 0x74, 0x70},       {&ListTitleColour, 0x1B, 0x0F}, {&ListHotColour, 0x7E, 0x7F},
    {&MenuColour, 0x30, 0x70},      {&PointerColour, 0x0E, 0x0F},
};

}  // namespace

void SetupPalette(bool mono) {
  VIOMODEINFO mode;
  const bool colourDisplay = VioGetMode(&mode) == 0 && mode.fbType != 0;
  ColourMode = colourDisplay && !mono;
  const bool c = ColourMode;

  Blue = c ? 1 : 7;
  Green = c ? 2 : 7;
  Cyan = c ? 3 : 7;
  Red = c ? 4 : 7;
  Magenta = c ? 5 : 7;
  Brown = c ? 6 : 7;
  White = 7;
  Yellow = c ? 14 : 15;
  BlueBack = c ? 0x10 : 0x70;
  GreenBack = c ? 0x20 : 0x70;
  CyanBack = c ? 0x30 : 0x70;
  RedBack = c ? 0x40 : 0x70;
  MagentaBack = c ? 0x50 : 0x70;
  BrownBack = c ? 0x60 : 0x70;
  GreyBack = 0x70;
  BlinkBack = c ? 0x80 : 0x70;

  for (const Role& role : ROLES) *role.value = c ? role.colour : role.mono;

  uint16_t codePage = 0;
  MarkChar = VioGetCp(0, &codePage) == 0 && codePage == 437 ? GLYPH_CHECK : '*';
}
