// Tests of the SDIF library's growing strings.
#include <string>

#include "SdifTestSupport.h"

using sdiftest::SdifFixture;

namespace {

class SdifStringTest : public SdifFixture {};

TEST_F(SdifStringTest, GrowthInStepsOf128) {
  struct Case {
    size_t first, second, capacity;
  } cases[] = {
      {200, 0, 256},  // 128 + 128 + ((200 - 128) rounded down to 128)
      {127, 0, 128},  // exactly the text and its zero: no growth
      {128, 0, 256},
      {100, 300, 512},
  };
  for (const Case &c : cases) {
    SdifStringP s = SdifStringNew();
    EXPECT_EQ(SdifStringAppend(s, std::string(c.first, 'a').c_str()), 1);
    if (c.second) SdifStringAppend(s, std::string(c.second, 'b').c_str());
    EXPECT_EQ(s->TotalSize, c.capacity) << "after " << c.first << " + " << c.second;
    EXPECT_EQ(s->SizeW, c.first + c.second);
    EXPECT_EQ(s->str[s->SizeW], 0) << "the text stays terminated";
    SdifStringFree(s);
  }
}

// A long text built from many short pieces (the name-value table of a wide track) must grow its
// buffer a number of times that grows with the log of its length, not with the length: each
// growth may copy the whole text.
TEST_F(SdifStringTest, ManyShortAppendsGrowGeometrically) {
  SdifStringP s = SdifStringNew();
  int growths = 0;
  for (int i = 0; i < 20000; i++) {
    const size_t before = s->TotalSize;
    ASSERT_EQ(SdifStringAppend(s, "Key.12345\t\n"), 1);
    if (s->TotalSize != before) growths++;
  }
  EXPECT_EQ(s->SizeW, 20000u * 11);
  EXPECT_LE(growths, 12) << "capacity " << s->TotalSize;
  EXPECT_EQ(s->str[s->SizeW], 0);
  SdifStringFree(s);
}

TEST_F(SdifStringTest, CharacterReading) {
  SdifStringP s = SdifStringNew();
  EXPECT_EQ(SdifStringUngetC(s), 0) << "nothing to step back over at position 0";
  SdifStringAppend(s, "ab");
  EXPECT_EQ(SdifStringGetC(s), 'a');
  EXPECT_EQ(SdifStringGetC(s), 'b');
  EXPECT_TRUE(SdifStringIsEOS(s)) << "every character was read";
  EXPECT_EQ(SdifStringGetC(s), EOF) << "reading past the end gives EOF";
  EXPECT_EQ(SdifStringUngetC(s), 1);
  EXPECT_FALSE(SdifStringIsEOS(s));
  EXPECT_EQ(SdifStringGetC(s), 'b');
  SdifStringFree(s);
}

}  // namespace
