/*
 * Sends a drawing through the writer and back through the reader and expects the same drawing
 * again. The model and the output buffer are globals, so the steps depend on their order: Read or
 * InitDrawing gives a fresh model, WriteBack resets the output before it fills it, and
 * ReadExchangeFile then loads the file that WriteBack left in the test's own folder. One test
 * compares a mixed drawing as records and as bytes, the other repeats the loop for font names that
 * are awkward to quote.
 */
#include "JwwGaibu.h"
#include "ReaderFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace JwwGaibu;

namespace {

// Exchange text holding every kind the writer writes, with attributes changing between them.
constexpr std::string_view kDrawing = "bz\n"
                                      "lg1\n"
                                      "ly2\n"
                                      "lc3\n"
                                      "lt2\n"
                                      "lw4\n"
                                      "pl\n"
                                      "0 0 10 0\n"
                                      "10 0 10 10.25\n"
                                      "#\n"
                                      "z1\n"
                                      "z3\n"
                                      "ci 5 5 2\n"
                                      "ci 5 5 3 0 90 1 0.5\n"
                                      "lyA\n"
                                      "cn0 2.5 2.5 0.5 4\n"
                                      "cc3\n"
                                      "cn\"$My Font\n"
                                      "ch 1 2 1 0 \" hello  world\n"
                                      "cn5\n"
                                      "cn\"$Q\"\n"
                                      "cv 3 4 0 1 \"\x8f\x63\n"
                                      "pn2\n"
                                      "pt 7 8\n"
                                      "lw0\n"
                                      "pt 7 8 1.5 30 -2\n"
                                      "lc10 255\n"
                                      "sl 0 0 10 0\n"
                                      "sl 0 0 10 0 10 10\n"
                                      "lc10 65280\n"
                                      "sl 0 0 10 0 10 10 0 10\n"
                                      "lc7\n"
                                      "sc 1 2 3 4 5 6 7 100\n"
                                      "se 1 2 3 4 5 6 7 0\n"
                                      "so 1 2 3 4 5 6 7 2\n"
                                      "sg 1 2 3 4 5 6 7 2\n"
                                      "lg0\n"
                                      "lc6\n"
                                      "msg\n"
                                      "0 0 3 4\n"
                                      "cn2\n"
                                      "cs 1 1 1 0 \"5 mm\n"
                                      "pl\n"
                                      "0 0 1 1\n"
                                      "1 1 2 0\n";

// Writes the model as the tool does and returns the file's bytes.
std::string WriteBack(const std::string& path) {
  ResetOutputState();
  // The reader has no rule for a line "hd", so this line adds nothing to the model when the file
  // is read again.
  OutLine("hd");
  WriteAll(-1, -1, -1, -1, -1, -1, -1, 0, nullptr);
  // EXPECT rather than ASSERT, because ASSERT leaves with a plain return, which a function
  // returning a string cannot do.
  EXPECT_TRUE(WriteExchangeFile(path));
  return ReadBytes(path);
}

TEST(RoundTrip, WrittenAndReadAgainGivesTheSameRecords) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  Read(kDrawing);
  // A line the reader skipped would be missing from both sides of the later comparison, so the
  // number of entries is pinned before anything is written.
  ASSERT_EQ(EntCount, 18);
  const std::string before = ModelText::Written();
  // Copied now, because the second read works on the same globals.
  const std::int32_t initLayerGroup = InitLayerGroup, initLayer = InitLayer;
  const std::string first = WriteBack(path);

  InitDrawing();
  ASSERT_TRUE(ReadExchangeFile(path));
  EXPECT_EQ(ModelText::Written(), before) << first;
  // kDrawing starts with lg1 and ly2 but has moved on to lyA and lg0 by its end, so these values
  // differ from the last ones selected.
  EXPECT_EQ(CurLayerGroup, initLayerGroup) << "the pass ends on the input's first layer group";
  EXPECT_EQ(CurLayer, initLayer);

  EXPECT_EQ(WriteBack(path), first) << "a second pass writes the same bytes";
}

TEST(RoundTrip, FontNamesKeepTheirBlanksAndQuotes) {
  const std::string fonts[] = {
      std::string(kDefaultFontName), " lead", "tail ", "Q\"", "\"", "a \"b\" c\"\""};
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  for (const std::string& font : fonts) {
    SCOPED_TRACE(font);
    // The tokenizer drops the first quote and takes the rest of the line whole: cn"$Q" becomes the
    // single token cn$Q", and the name keeps its own quote.
    Read("cn\"$" + font + "\nch 0 0 1 0 \"A\nch 0 0 1 0 \"B");
    ASSERT_EQ(TextCount, 2);
    // Checked before writing too, so that a name lost by the first read is not blamed on the
    // writer.
    ASSERT_EQ(Texts[0].FontName, font);
    WriteBack(path);
    InitDrawing();
    ASSERT_TRUE(ReadExchangeFile(path));
    ASSERT_EQ(TextCount, 2);
    EXPECT_EQ(Texts[0].FontName, font);
    EXPECT_EQ(Texts[1].Text, "B");
  }
}

} // namespace
