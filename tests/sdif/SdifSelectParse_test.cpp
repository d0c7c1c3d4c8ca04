// Selection texts: the grammar, ranges and tolerances, masks over the whole id range, the frame
// and matrix tests, and texts the parser must refuse without harm.
#include "SdifLibTestSupport.h"

#include <cfloat>

using namespace sdiflib;

namespace {

// Each test starts from a fresh selection that has a file name but no restriction. Texts go in
// through parse(), and the results are read back from the selection's lists and from the int masks
// derived from them.
class SelectTest : public LibFixture {
 protected:
  void SetUp() override {
    LibFixture::SetUp();
    sel_ = SdifCreateSelection();
    // 13 is the number of characters in "dir/name.sdif", so the two must change together.
    SdifInitSelection(sel_, "dir/name.sdif", 13);
  }
  void TearDown() override {
    SdifFreeSelection(sel_);
    LibFixture::TearDown();
  }
  int parse(const char* text) {
    // The capture has to end before returning, so each call leaves only its own messages in
    // messages_.
    testing::internal::CaptureStderr();
    int r = SdifReplaceSelection(text, sel_);
    messages_ = testing::internal::GetCapturedStderr();
    return r;
  }
  std::vector<SdifUInt4> streams() {
    std::vector<SdifUInt4> out;
    // An unrestricted mask passes every id, so "any stream" shows up as all eleven ids and not as
    // an empty vector.
    for (SdifUInt4 id : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u})
      if (SdifSelectTestIntMask(&sel_->streamidmask, id)) out.push_back(id);
    return out;
  }
  SdifSelectionP sel_ = nullptr;
  std::string messages_;
};

SdifSignature sig(const char* s) { return SdifStringToSignature(s); }

TEST_F(SelectTest, ParsingTable) {
  struct Case {
    const char* text;
    // 1 for an accepted text, 0 for a refused one, 2 for a text that holds no selection, here ""
    // and "@". A refused text keeps what was read before the error: "#1-2-3" still leaves streams
    // 1 and 2, while "#1-" leaves no restriction at all.
    int result;
    std::vector<SdifUInt4> streams;  // ids 0..10 selected afterwards
    const char* message;             // part of the message on standard error, "" for none
  } cases[] = {
      {"", 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, ""},
      {"#1-3", 1, {1, 2, 3}, ""},
      {"#3-1", 1, {1, 2, 3}, ""},
      {"#5+2", 1, {3, 4, 5, 6, 7}, ""},
      {"#1,3,5", 1, {1, 3, 5}, ""},
      {"#0+5", 1, {0, 1, 2, 3, 4, 5}, ""},
      {" # 2 , 4 ", 1, {2, 4}, ""},
      {"1FQ0/1FQ0", 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, ""},
      {":1FQ0-1FOF", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "Range only permitted with numerical values"},
      {"#1x", 0, {1}, "No separator after value 'x'"},
      {"#1-3x", 0, {1, 2, 3}, "No separator after value 'x'"},
      {"#1::x", 0, {1}, ""},
      {"#1::", 1, {1}, ""},
      {"#-1", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "Can't read value from '-1'"},
      {".freq", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "can't parse column"},
      {"#1-", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "Malformed range expression"},
      {"#1-2-3", 0, {1, 2}, "Another range symbol '-' after complete range"},
      {"#99999999999", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "Can't read value"},
      {"@", 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, ""},
      {"@x", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "can't parse time"},
  };
  // All cases share one selection, so they also show that each parse drops the previous result:
  // "1FQ0/1FQ0" expects all ids right after " # 2 , 4 " had left only two.
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.text), c.result) << "'" << c.text << "'";
    EXPECT_EQ(streams(), c.streams) << "'" << c.text << "'";
    // An empty message on a refused text, as for "#1::x", means the output is not checked.
    if (*c.message) {
      EXPECT_NE(messages_.find(c.message), std::string::npos) << "'" << c.text << "': " << messages_;
    }
    if (c.result != 0) {
      EXPECT_TRUE(messages_.empty()) << "'" << c.text << "': " << messages_;
    }
  }
}

TEST_F(SelectTest, EveryElementKind) {
  // One text with every part: time 0.4 to 0.6, streams 1 to 3, frame 1TRC, matrices 1TRC and 1FQ0,
  // column 1, rows 2 to 5.
  ASSERT_EQ(parse("@0.5+0.1#1-3:1TRC/1TRC,1FQ0.1_2-5"), 1);
  EXPECT_EQ(SdifSelectGetFirstSignature(sel_->frame, 0), sig("1TRC"));
  EXPECT_EQ(SdifListGetNbData(sel_->matrix), 2u);
  EXPECT_TRUE(SdifSelectTestSignature(sel_->matrix, sig("1FQ0")));
  EXPECT_FALSE(SdifSelectTestSignature(sel_->matrix, sig("1FOF")));
  EXPECT_TRUE(SdifSelectTestIntMask(&sel_->colmask, 1));
  EXPECT_FALSE(SdifSelectTestIntMask(&sel_->colmask, 2));
  EXPECT_EQ(sel_->rowmask.num, 4) << "rows 2 to 5";
  EXPECT_EQ(sel_->rowmask.max, 5);
  EXPECT_FALSE(SdifSelectTestIntMask(&sel_->rowmask, 6)) << "above max with a closed mask";
  // Both ends of the time range, 0.5 - 0.1 and 0.5 + 0.1, are themselves selected.
  for (double t : {0.4, 0.45, 0.6}) EXPECT_TRUE(SdifSelectTestReal(sel_->time, t)) << t;
  for (double t : {0.39, 0.61}) EXPECT_FALSE(SdifSelectTestReal(sel_->time, t)) << t;

  // Stream 2 at time 0.5 meets every frame condition. The steps below change one field at a time.
  SdifFrameHeader frame{sig("1TRC"), 16, 1, 2, 0.5};
  EXPECT_TRUE(SdifFrameIsSelected(&frame, sel_));
  frame.NumID = 4;
  EXPECT_FALSE(SdifFrameIsSelected(&frame, sel_)) << "stream 4 is not selected";
  frame.NumID = 0xFFFFFFFF;
  EXPECT_TRUE(SdifFrameIsSelected(&frame, sel_)) << "stream id 0xFFFFFFFF passes any stream selection";
  // NumID still holds the value that passes, so only the signature can reject the frame here.
  frame.Signature = sig("1FQ0");
  EXPECT_FALSE(SdifFrameIsSelected(&frame, sel_));
  SdifMatrixHeader matrix{sig("1FOF"), Float4, 1, 1};
  EXPECT_FALSE(SdifMatrixIsSelected(&matrix, sel_));
}

TEST_F(SelectTest, StreamIdsAcrossTheWholeUnsignedRange) {
  // These ids lie above the largest signed 32-bit value, 2147483647, so a signed comparison would
  // misplace them.
  ASSERT_EQ(parse("#4294967295,2147483648-2147483650"), 1);
  EXPECT_TRUE(SdifSelectTestIntMask(&sel_->streamidmask, 4294967295u));
  EXPECT_TRUE(SdifSelectTestIntMask(&sel_->streamidmask, 2147483649u));
  EXPECT_FALSE(SdifSelectTestIntMask(&sel_->streamidmask, 2147483647u));
  EXPECT_FALSE(SdifSelectTestIntMask(&sel_->streamidmask, 1));
  // One single id plus the three from 2147483648 to 2147483650.
  EXPECT_EQ(sel_->streamidmask.num, 4);

  ASSERT_EQ(parse("#4294967290+100"), 1);
  EXPECT_TRUE(SdifSelectTestIntMask(&sel_->streamidmask, 4294967295u)) << "a tolerance stops at the last id";
  EXPECT_FALSE(SdifSelectTestIntMask(&sel_->streamidmask, 0)) << "and never wraps round to 0";

  // The range holds 4294967296 rows, more than a signed count can express. The count stops at its
  // maximum, yet row 3000000000 beyond that count must still test as selected.
  ASSERT_EQ(parse("_0-4294967295"), 1);
  EXPECT_EQ(sel_->rowmask.num, 2147483647) << "counts saturate";
  EXPECT_TRUE(SdifSelectTestIntMask(&sel_->rowmask, 3000000000u));
}

TEST_F(SelectTest, ListsBuiltByProgramAndNormalisedRanges) {
  // 10 with a tolerance of 3 covers 7 to 13, which is seven rows; the single row 1 makes the eight
  // counted below.
  SdifSelectAddIntRange(sel_->row, 10, sst_delta, 3);
  SdifSelectAddInt(sel_->row, 1);
  // Adding to the list does not stand in for this call: the mask is computed from the list here,
  // so it must follow the additions.
  SdifSelectGetIntMask(sel_->row, &sel_->rowmask);
  EXPECT_EQ(sel_->rowmask.num, 8);
  SdifSelectElement range;
  SdifListInitLoop(sel_->row);
  // With 1 as last argument, a tolerance comes back as plain bounds, 10 + 3 as 7 to 13. Ranges
  // arrive in the order they were added, and 0 marks the end of the list.
  ASSERT_EQ(SdifSelectGetNextIntRange(sel_->row, &range, 1), 1);
  EXPECT_EQ(range.rangetype, (int)sst_range);
  EXPECT_EQ((SdifUInt4)range.value.integer, 7u);
  EXPECT_EQ((SdifUInt4)range.range.integer, 13u);
  ASSERT_EQ(SdifSelectGetNextIntRange(sel_->row, &range, 1), 1);
  EXPECT_EQ((SdifUInt4)range.range.integer, 1u) << "a single value is the range (value, value)";
  EXPECT_EQ(SdifSelectGetNextIntRange(sel_->row, &range, 1), 0);

  SdifListP copy = SdifCreateList(SdifKillSelectElement);
  SdifSelectAppendList(copy, sel_->row);
  EXPECT_EQ(SdifListGetNbData(copy), 2u);
  EXPECT_TRUE(SdifSelectTestInt(copy, 12));
  EXPECT_FALSE(SdifSelectTestInt(copy, 14));
  SdifKillList(copy);

  SdifListP sigs = SdifCreateList(SdifKillSelectElement);
  EXPECT_EQ(SdifParseSignatureList(sigs, "1TRC,1HRM"), 1);
  EXPECT_EQ(SdifSelectGetFirstSignature(sigs, 0), sig("1TRC"));
  // Continues from the element that the call for the first signature returned; a signature of 0
  // means the list is exhausted.
  EXPECT_EQ(SdifSelectGetNextSignature(sigs), sig("1HRM"));
  EXPECT_EQ(SdifSelectGetNextSignature(sigs), 0u);
  SdifKillList(sigs);
}

TEST_F(SelectTest, PrintedForm) {
  ASSERT_EQ(parse("#1-3,7:1TRC@0.5+0.1"), 1);
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  SdifPrintSelection(out, sel_, 0);
  // The last argument switches to normalised bounds: 7 becomes "7 - 7" and 0.5 + 0.1 becomes "0.4
  // - 0.6", while 0 prints the values as they were given.
  SdifPrintSelection(out, sel_, 1);
  // text and size are only valid once the stream is flushed or closed, so this must come before
  // they are read. The buffer then belongs to the caller, hence the free.
  fclose(out);
  std::string printed(text, size);
  free(text);
  EXPECT_EQ(printed,
            "selection: file dir/name.sdif  basename name.sdif\n"
            "   stream: 1 - 3, 7\n"
            "   frame : 1TRC\n"
            "   matrix: any\n"
            "   column: any\n"
            "   row   : any\n"
            "   time  : 0.5 + 0.1\n"
            "selection: file dir/name.sdif  basename name.sdif\n"
            "   stream: 1 - 3, 7 - 7\n"
            "   frame : 1TRC\n"
            "   matrix: any\n"
            "   column: any\n"
            "   row   : any\n"
            "   time  : 0.4 - 0.6\n");
}

TEST_F(SelectTest, FileNameSplitsAtTheLastDoubleColon) {
  SdifSelectionP s = SdifCreateSelection();
  // Only the part after the last "::" is cut off, so the earlier "::x" stays in the file name.
  char* filename = SdifGetFilenameAndSelection("name.sdif::x::#2", s);
  EXPECT_STREQ(filename, "name.sdif::x");
  SdifFreeSelection(s);
}

// A selection after the last "::" of a file name restricts what the file reader delivers.
TEST_F(SelectTest, SelectionInAFileNameIsParsed) {
  SdifSelectionP s = SdifCreateSelection();
  // The selection part "#2" goes straight into s, with no separate parse call.
  SdifGetFilenameAndSelection("name.sdif::x::#2", s);
  EXPECT_TRUE(SdifSelectTestIntMask(&s->streamidmask, 2));
  EXPECT_FALSE(SdifSelectTestIntMask(&s->streamidmask, 1));
  SdifFreeSelection(s);
}

}  // namespace
