// Tests of frame headers and frame data gathered by component.
#include "SdifTestSupport.h"

using sdiftest::SdifFixture;

namespace {

// Checks how frame data takes in matrices and keeps its header in step. The frame type, looked up
// in the shared predefined table, fixes the slots: a matrix goes in by component name or by
// number, and by name it must have the component's matrix type and its turn in the order. An
// accepted matrix raises the header's count and size and is freed with the frame; a refused one
// stays with the caller.
SdifSignature sig(const char* text) { return SdifStringToSignature(text); }

class SdifFrameTest : public SdifFixture {
 protected:
  SdifHashTableP frames() { return gSdifPredefinedTypes->FrameTypesTable; }
};

TEST_F(SdifFrameTest, MatricesGoInComponentOrder) {
  SdifFrameDataP frame = SdifCreateFrameData(frames(), sig("1REB"), 4, 0.25);
  ASSERT_NE(frame, nullptr);
  // An empty frame counts 16 bytes: time 8, stream 4 and matrix count 4. The signature and the
  // size field itself are left out.
  EXPECT_EQ(frame->Header->Size, 16u);
  EXPECT_EQ(frame->NbMatrixSlots, 2u);
  SdifMatrixDataP channels = SdifCreateMatrixData(sig("1CHA"), Float4, 1, 2);
  SdifMatrixDataP filters = SdifCreateMatrixData(sig("1RES"), Float4, 3, 5);

  EXPECT_EQ(SdifFrameDataPutComponentMatrixData(frames(), frame, "FiltersChannels", channels), nullptr)
      << "component 2 before component 1";
  EXPECT_EQ(got().back().tag, eAffectationOrder);
  EXPECT_EQ(SdifFrameDataPutComponentMatrixData(frames(), frame, "Filters", channels), nullptr)
      << "the matrix type must be the component's";
  EXPECT_NE(got().back().text.find("'1CHA' is not matrix type of Filters"), std::string::npos);
  EXPECT_EQ(SdifFrameDataPutComponentMatrixData(frames(), frame, "Nope", filters), nullptr);
  EXPECT_EQ(got().back().tag, eNotFound);
  EXPECT_EQ(frame->Header->NbMatrix, 0u) << "failures store nothing";

  // The refused calls left both matrices in the test's hands, so the same two can now go in, in
  // order.
  EXPECT_NE(SdifFrameDataPutComponentMatrixData(frames(), frame, "Filters", filters), nullptr);
  EXPECT_NE(SdifFrameDataPutNthMatrixData(frame, 2, channels), nullptr);
  EXPECT_EQ(frame->Header->NbMatrix, 2u);
  // The 1RES matrix takes 16 + 3 x 5 x 4 = 76, padded to 80, and the 1CHA matrix 16 + 1 x 2 x 4 =
  // 24, which makes 120.
  EXPECT_EQ(frame->Header->Size, 16u + 80u + 24u) << "the frame size adds each matrix's on-disk size";
  EXPECT_EQ(SdifFrameDataGetComponentMatrixData(frames(), frame, "FiltersChannels"), channels);
  EXPECT_EQ(SdifFrameDataGetNthMatrixData(frame, 1), filters);
  EXPECT_EQ(SdifFrameDataGetNthMatrixData(frame, 3), nullptr);
  SdifMatrixDataP extra = SdifCreateMatrixData(sig("1CHA"), Float4, 1, 1);
  EXPECT_EQ(SdifFrameDataPutNthMatrixData(frame, 3, extra), nullptr) << "no slot beyond the components";
  // The frame did not take this matrix, so killing the frame would not free it.
  SdifKillMatrixData(extra);
  SdifKillFrameData(frames(), frame);  // frees the matrices put in it
}

TEST_F(SdifFrameTest, UnknownFrameTypeGivesNoFrameData) {
  EXPECT_EQ(SdifCreateFrameData(frames(), sig("ZZZZ"), 0, 0), nullptr);
  EXPECT_EQ(got().back().tag, eNotFound);
  EXPECT_TRUE(got().back().warning);
}

TEST_F(SdifFrameTest, FrameHeaders) {
  SdifFrameHeaderP h = SdifCreateFrameHeaderEmpty(sig("1TRC"));
  EXPECT_EQ(h->Size, 16u);
  EXPECT_EQ(h->NbMatrix, 0u);
  EXPECT_EQ(h->NumID, 0u);
  EXPECT_EQ(h->Time, 0.0);
  SdifKillFrameHeader(h);
  // Killing null is allowed and leads to a report, not a crash.
  SdifKillFrameHeader(nullptr);
  EXPECT_EQ(got().back().tag, eFreeNull);
}

}  // namespace
