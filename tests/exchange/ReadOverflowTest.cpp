#include "ReaderFixture.h"

#include "MyFunc.h"

#include <string>

namespace JwwGaibu {
namespace {

// What a line that overflows must leave as it was.
struct TSnapshot {
  std::string Order;
  std::int32_t Records;
  std::int32_t HpCount;
  double Scale0, PaperWidth, PresetWidth1, Hn0, Hk;
  double TextWidth, InitWidth;
  bool FreshTextKind;
  double PendingX1;
  std::int32_t PendingColor, ZFlags;
  bool InPolyline, InDimension;
  bool operator==(const TSnapshot&) const = default;
};

TSnapshot Take() {
  std::int32_t records = 0;
  for (std::int32_t kind = 1; kind <= 15; ++kind)
    records += KindCount(kind);
  return {OrderText(),          records,       HpCount,
          LayerGroupScales[0],  PaperWidth,    TextPresets[1].Width,
          HnValues[0],          HkValue,       CurTextWidth,
          InitTextWidth,        FreshTextKind, PendingDimLine.X1,
          PendingDimLine.Color, CurZFlags,     InPolyline,
          InDimension};
}

struct OverflowCase {
  std::string_view before; // read first, kept
  std::string_view line;   // overflows
};

TEST(ReadOverflow, TheLineChangesNothingAndTheOrderListStaysValid) {
  const OverflowCase cases[] = {
      {"ci 0 0 1\npl\nz1", "1e400 0 1 1"},
      {"ci 0 0 1\npl\nz1", "0 0 1 -1e400"},
      {"msg\nlc4", "0 1e400 1 1"},
      {"z1", "ci 0 0 1e400"},
      {"z1", "ci 0 0 1 0 0 1 1e400"},
      {"z1", "ch 1e400 0 1 0 \"t"},
      {"z1", "c2 0 0 1 1e400 \"t"},
      {"msg\n0 0 1 1", "cs 0 1e400 1 0 \"t"},
      {"z1", "pt 0 1e400"},
      {"z1", "pt 0 0 1 1e400 -1"},
      {"z1", "BL 1e400 0 b"},
      {"pl", "sl 0 0 1e400 0"},
      {"pl", "sl 0 0 1 1 2 1e400"},
      {"pl", "sl 0 0 1 1 2 2 3 1e400"},
      {"pl", "sc 0 0 0 0 0 0 1e400 1"},
      {"pl", "se 1e400 0 0 0 0 0 0 1"},
      {"pl", "so 0 0 0 0 0 0 0 1e400"},
      {"pl", "sg 1e400 0 0 0 0 0 0 0"},
      {"", "hk 1e400"},
      {"", "hs 5 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1e400"},
      {"", "hzs 5 1e400"},
      {"", "hcw 5 1 1 1 1 1 1 1 1 1e400"},
      {"", "hn 5 1 1 1e400"},
      {"", "hp5 1 1e400"},
      {"", "cn0 5 1 1e400 1"},
  };
  for (const OverflowCase& c : cases) {
    SCOPED_TRACE(c.line);
    Read(c.before);
    const TSnapshot before = Take();
    EXPECT_THROW(ParseLine(c.line), MyFunc::EFloatOverflow);
    EXPECT_TRUE(Take() == before);
    EXPECT_TRUE(OrderListValid());
  }
}

TEST(ReadOverflow, OnlyRealFieldsThatAreReadOverflow) {
  const std::string_view lines[] = {
      "hp0 1e400 1",     // a number out of range stores nothing and reads nothing
      "cn3 1e400 1 1 1", // a preset kind reads no custom values
      "hk 1 1e400",      // beyond the tokens the command reads
      "ci 0 0 1 0 0 1 1 1e400",
      "pt 1 2 3 4 1e400", // integer fields read "1e400" as no number
      "sc 1 2 3 4 5 6 7 1e400",
      "lc10 1e400",
      "BL 1 2 1e400",       // a block name is text
      "ch 0 0 1 0 \"1e400", // so is a text
  };
  for (const std::string_view line : lines) {
    SCOPED_TRACE(line);
    EXPECT_NO_THROW(Read(line));
    EXPECT_TRUE(OrderListValid());
  }
}

} // namespace
} // namespace JwwGaibu
