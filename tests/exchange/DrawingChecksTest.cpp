// A drawing refuses, through Append and Set, the values a write could not give back as
// themselves, naming the field and leaving the drawing as it was; and its bytes do not depend
// on the x87 precision of the calling thread.
#include "Drawing.h"
#include "Library.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using namespace JwwGaibu;

const std::string kInput =
    "lg1\r\nly2\r\n0 0 1 1\r\nci 0 0 1\r\nch 0 0 1 0 \"text\r\n"
    "msg\r\n0 0 5 0\r\ncs 2 1 1 0 \"5\r\nBL 1 2 block\r\nso 1 2 3 4 5 6 7 1\r\n";

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A change to the first record of a kind that must be refused, and the field it names.
struct TCase {
  const char* Field;
  std::function<void(TDrawing&)> Try; // calls Append or Set with the bad record
};

template <std::int32_t Kind, class F> std::function<void(TDrawing&)> Both(F change) {
  return [change](TDrawing& d) {
    auto r = d.Records<Kind>()[0];
    change(r);
    EXPECT_THROW(d.Set<Kind>(0, r), EBadValue);
    d.Append<Kind>(r); // throws, the test checks
  };
}

const TCase kCases[] = {
    {"LayerGroup", Both<kKindLine>([](TJwwEntLine& r) { r.LayerGroup = 99; })},
    {"Layer", Both<kKindLine>([](TJwwEntLine& r) { r.Layer = -1; })},
    {"X2", Both<kKindLine>([](TJwwEntLine& r) { r.X2 = kNaN; })},
    {"R", Both<kKindCircle>([](TJwwEntCircle& r) { r.R = kInf; })},
    {"Text", Both<kKindText>([](TJwwEntText& r) { r.Text = "a\r\nci 9 9 9"; })},
    {"Text", Both<kKindText>([](TJwwEntText& r) { r.Text = std::string("a\0b", 3); })},
    {"Text", Both<kKindText>([](TJwwEntText& r) { r.Text = std::string(256, 'L'); })},
    {"FontName", Both<kKindText>([](TJwwEntText& r) { r.FontName = "f\no"; })},
    {"FontName", Both<kKindText>([](TJwwEntText& r) { r.FontName = std::string(300, 'L'); })},
    {"DimText.Text", Both<kKindDim>([](TJwwEntDim& r) { r.DimText.Text = "\n"; })},
    {"DimLine.Y1", Both<kKindDim>([](TJwwEntDim& r) { r.DimLine.Y1 = -kInf; })},
    {"Layer", Both<kKindDim>([](TJwwEntDim& r) { r.Layer = 16; })},
    {"BlockName", Both<kKindBlk>([](TJwwEntBlk& r) { r.BlockName = "b\rl"; })},
    {"V8", Both<kKindSo>([](TJwwEntSo& r) { r.V8 = kNaN; })},
};

TEST(DrawingChecks, BadValuesAreRefusedNamingTheFieldAndLeaveTheDrawingAsItWas) {
  TDrawing d;
  ASSERT_EQ(d.ReadBytes(kInput).Kind, TReadErrorKind::None);
  const std::string before = d.WriteBytes();
  const std::size_t entries = d.Order().size();
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Field);
    try {
      c.Try(d);
      ADD_FAILURE() << "taken";
    } catch (const EBadValue& e) {
      EXPECT_EQ(std::string(e.what()).rfind(std::string(c.Field) + ":", 0), 0u) << e.what();
    }
    EXPECT_EQ(d.Order().size(), entries);
    EXPECT_EQ(d.WriteBytes(), before);
  }
}

TEST(DrawingChecks, WhatTheReaderStoresIsTaken) {
  TDrawing d;
  d.ReadBytes(kInput);
  TJwwEntText t = d.Texts()[0];
  t.Color = t.LineType = t.LineWidth = t.TextKind = -7;
  t.LayerGroup = 15;
  t.Text = std::string(255, 'L');
  t.FontName = std::string(255, 'F');
  EXPECT_NO_THROW(d.Set<kKindText>(0, t));
  EXPECT_NO_THROW(d.Append<kKindText>(t));
  EXPECT_THROW(d.Set<kKindText>(5, t), std::out_of_range);
}

// The x87 precision control of the calling thread: 3 extended, 2 double.
void SetX87Precision(unsigned precision) {
#if defined(__i386__) || defined(__x86_64__)
  unsigned short word = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  word = static_cast<unsigned short>((word & ~0x0300u) | (precision << 8));
  __asm__ __volatile__("fldcw %0" : : "m"(word));
#else
  (void)precision;
#endif
}

TEST(DrawingChecks, DimensionLengthsAreTheSameAtDoublePrecisionOnOneThreadAndOnMany) {
#if !defined(__i386__) && !defined(__x86_64__)
  GTEST_SKIP() << "no x87 unit";
#endif
  // End points whose lengths round differently to 8 decimals when computed at double precision.
  const char* const ends[] = {
      "16700.206185567011 8405.2696629213478 23670.132530120482 18293.645569620254",
      "13299.886597938144 15885.382022471909 2219.4457831325303 12524.797468354431",
      "2816.6082474226805 16296.651685393259 22661.036144578313 16427.468354430381"};
  std::string one;
  for (const char* e : ends)
    one += std::string("msg\r\n") + e + "\r\ncs 0 0 1 0 \"\r\n" + e + "\r\n";
  std::string many;
  while (many.size() < (1u << 19)) // read in chunks, written in pieces
    many += one;
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  WriteBytes(path, many);
  const auto written = [&](unsigned precision, std::int32_t threads) {
    SetThreads(threads);
    TDrawing d;
    SetX87Precision(precision);
    d.Read(path);
    std::string bytes = d.WriteBytes();
    SetX87Precision(3);
    return bytes;
  };
  const std::string want = written(3, 1);
  EXPECT_NE(want.find("\"12097.92756304\r\n"), std::string::npos);
  // compared whole, not shown: half a megabyte of difference says nothing a line would not
  EXPECT_TRUE(written(2, 1) == want) << "double precision on one thread";
  EXPECT_TRUE(written(2, 8) == want) << "double precision on eight threads";
  SetThreads(0);
}

} // namespace
