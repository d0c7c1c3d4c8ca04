// Whole-file reading through callbacks, selections on the way, and the query tree.
#include "SdifLibTestSupport.h"
#include "sdif/SdifQuery.h"

using namespace sdiflib;

namespace {

class ReadFileTest : public LibFixture {
 protected:
  // Streams 1 and 2 of 1TRC frames (one 1TRC matrix each), then a 1FOB frame with three matrices.
  std::string writeSeveralStreams() {
    std::string name = path("streams.sdif");
    SdifFileP f = SdifFOpen(name.c_str(), eWriteFile);
    SdifFWriteGeneralHeader(f);
    SdifFWriteAllASCIIChunks(f);
    for (int i = 0; i < 4; ++i) {
      float row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
      SdifUInt4 rows = (SdifUInt4)(1 + i % 2);
      SdifFWriteFrameAndOneMatrix(f, SdifStringToSignature("1TRC"), (SdifUInt4)(1 + i % 2), 0.1 * i,
                                  SdifStringToSignature("1TRC"), Float4, rows, 4, row);
    }
    float a[2] = {1, 2}, b[7] = {0}, c[2] = {0};
    SdifUInt4 size = SdifSizeOfFrameHeader() +
                     (SdifUInt4)(SdifSizeOfMatrix(Float4, 1, 2) + SdifSizeOfMatrix(Float4, 1, 7) +
                                 SdifSizeOfMatrix(Float4, 0, 2));
    SdifFSetCurrFrameHeader(f, SdifStringToSignature("1FOB"), size, 3, 5, 1.0);
    SdifFWriteFrameHeader(f);
    SdifFWriteMatrix(f, SdifStringToSignature("1FQ0"), Float4, 1, 2, a);
    SdifFWriteMatrix(f, SdifStringToSignature("1FOF"), Float4, 1, 7, b);
    SdifFWriteMatrix(f, SdifStringToSignature("1CHA"), Float4, 0, 2, c);
    SdifFClose(f);
    return name;
  }
};

struct Log {
  std::vector<std::string> events;
  int stopAtData = -1;  // matrix-data callback returning 0 at this call
  bool framesOn = true;
  bool openOn = true;
  int dataCalls = 0;
};

int logOpen(SdifFileP, void *u) {
  Log *l = static_cast<Log *>(u);
  l->events.push_back("open");
  return l->openOn;
}
int logFrame(SdifFileP f, void *u) {
  Log *l = static_cast<Log *>(u);
  l->events.push_back(std::string("frame ") + SdifSignatureToString(SdifFCurrFrameSignature(f)) + " " +
                      std::to_string(SdifFCurrID(f)));
  return l->framesOn;
}
int logMatrix(SdifFileP f, int i, void *u) {
  static_cast<Log *>(u)->events.push_back("matrix " + std::to_string(i) + " " +
                                          SdifSignatureToString(SdifFCurrMatrixSignature(f)));
  return 1;
}
int logData(SdifFileP f, int i, void *u) {
  Log *l = static_cast<Log *>(u);
  l->events.push_back("data " + std::to_string(i) + " rows " + std::to_string(SdifFCurrNbRow(f)));
  return l->dataCalls++ != l->stopAtData;
}
void logClose(SdifFileP, void *u) { static_cast<Log *>(u)->events.push_back("close"); }

size_t readLogged(const std::string &name, Log &log) {
  return SdifReadFile(name.c_str(), logOpen, logFrame, logMatrix, logData, logClose, &log);
}

TEST_F(ReadFileTest, CallbacksInFileOrder) {
  std::string name = writeSeveralStreams();
  Log log;
  EXPECT_GT(readLogged(name, log), 0u);
  std::vector<std::string> expected = {"open"};
  for (int i = 0; i < 4; ++i) {
    expected.push_back("frame 1TRC " + std::to_string(1 + i % 2));
    expected.push_back("matrix 0 1TRC");
    expected.push_back("data 0 rows " + std::to_string(1 + i % 2));
  }
  for (const char *line : {"frame 1FOB 5", "matrix 0 1FQ0", "data 0 rows 1", "matrix 1 1FOF", "data 1 rows 1",
                           "matrix 2 1CHA", "data 2 rows 0", "close"})
    expected.push_back(line);
  EXPECT_EQ(log.events, expected) << "a matrix without rows still reaches the data callback";
  EXPECT_TRUE(reports().empty()) << allReports();
}

// What a data callback sees of the file record, relative to the frame's start: the same for every
// frame of one layout, whether its frame was read through the stream or in place in its buffer.
struct Seen {
  double time;
  SdifUInt4 id, rows, cols, type;
  double first, last;
  long long afterData, frameEnd;
  SdifSignature frameType, matrixType;
  bool operator==(const Seen &o) const {
    return time == o.time && id == o.id && rows == o.rows && cols == o.cols && type == o.type &&
           first == o.first && last == o.last && afterData == o.afterData && frameEnd == o.frameEnd &&
           frameType == o.frameType && matrixType == o.matrixType;
  }
};

int seeData(SdifFileP f, int, void *u) {
  SdifMatrixDataP m = SdifFCurrMatrixData(f);
  size_t n = (size_t)SdifFCurrNbRow(f) * SdifFCurrNbCol(f);
  Seen s{SdifFCurrTime(f),
         SdifFCurrID(f),
         SdifFCurrNbRow(f),
         SdifFCurrNbCol(f),
         SdifFCurrDataType(f),
         n && SdifFCurrDataType(f) != Char ? SdifMatrixDataGetValue(m, 1, 1) : 0.0,
         n && SdifFCurrDataType(f) != Char ? SdifMatrixDataGetValue(m, SdifFCurrNbRow(f), SdifFCurrNbCol(f))
                                           : 0.0,
         SdifFTell(f) - f->StartChunkPos,
         f->FrameEnd - f->StartChunkPos,
         f->CurrFramT ? f->CurrFramT->Signature : 0,
         f->CurrMtrxT ? f->CurrMtrxT->Signature : 0};
  static_cast<std::vector<Seen> *>(u)->push_back(s);
  return 1;
}

TEST_F(ReadFileTest, EveryFrameReadsAlikeWhereverItsBytesAre) {
  // Runs of small frames (the first of each read the general way, the rest in place), of Float8
  // and of text, around a frame whose size field runs 8 zero bytes past its matrix (reported and
  // read the general way), in a file larger than the stream's buffer.
  Bytes b;
  b.header();
  const int kRun = 20000;  // 40 bytes each: 800 KB, several buffers
  for (int i = 0; i < kRun; ++i)
    b.frame("1FQ0", 16 + 24, 0.01 * i, 1, 1).matrix("1FQ0", Float4, 2, 1).f32((float)i).f32((float)i + 0.5f);
  b.frame("1FQ0", 16 + 24 + 8, 500.0, 1, 1).matrix("1FQ0", Float4, 2, 1).f32(1).f32(2).zeros(8);
  for (int i = 0; i < 3; ++i)
    b.frame("1FQ0", 16 + 24, 501.0 + i, 2, 1).matrix("1FQ0", Float8, 1, 1).f64(0.25 * i);
  for (int i = 0; i < 3; ++i)
    b.frame("1FQ0", 16 + 24, 600.0 + i, 3, 1).matrix("1FQ0", Char, 1, 3).text("abc", 3).zeros(5);
  std::string name = path("alike.sdif");
  writeBytes(name, b.v);

  std::vector<Seen> seen;
  EXPECT_EQ(SdifReadFile(name.c_str(), nullptr, nullptr, nullptr, seeData, nullptr, &seen), b.v.size())
      << "every byte counted";
  ASSERT_EQ(seen.size(), (size_t)kRun + 7);
  const SdifSignature fq0 = SdifStringToSignature("1FQ0");
  for (int i = 0; i < kRun; ++i) {
    Seen want{0.01 * i, 1, 2, 1, Float4, (double)i, (double)i + 0.5, 48, 48, fq0, fq0};
    ASSERT_EQ(seen[i], want) << "frame " << i;
  }
  EXPECT_EQ(seen[kRun], (Seen{500.0, 1, 2, 1, Float4, 1, 2, 48, 56, fq0, fq0}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[kRun + 1 + i], (Seen{501.0 + i, 2, 1, 1, Float8, 0.25 * i, 0.25 * i, 48, 48, fq0, fq0}));
    EXPECT_EQ(seen[kRun + 4 + i], (Seen{600.0 + i, 3, 1, 3, Char, 0, 0, 48, 48, fq0, fq0}));
  }
  ASSERT_EQ(reports().size(), 1u) << allReports();
  EXPECT_EQ(reports()[0].tag, eUnInterpretable) << "the size field that disagrees, once";
}

// Streams of other signatures and layouts, interleaved frame by frame, with a frame of another
// layout now and then: each frame reaches the callback as it is, whichever layout came before.
TEST_F(ReadFileTest, InterleavedLayoutsReadAlike) {
  Bytes b;
  b.header();
  const int kFrames = 9000;
  for (int i = 0; i < kFrames; ++i) {
    if (i % 3 == 0)
      b.frame("1FQ0", 16 + 24, 0.01 * i, 1, 1)
          .matrix("1FQ0", Float4, 2, 1)
          .f32((float)i)
          .f32((float)i + 0.5f);
    else if (i % 3 == 1)
      b.frame("1TRC", 16 + 32, 0.01 * i, 2, 1)
          .matrix("1TRC", Float4, 1, 4)
          .f32((float)i)
          .f32(0)
          .f32(0)
          .f32(-i);
    else if (i % 100 == 2)  // two rows in place of one: another layout under the same signature
      b.frame("1FQ0", 16 + 24, 0.01 * i, 3, 1).matrix("1FQ0", Float4, 1, 1).f32((float)i).zeros(4);
    else
      b.frame("1FQ0", 16 + 24, 0.01 * i, 3, 1).matrix("1FQ0", Float4, 1, 2).f32((float)i).f32(1);
  }
  std::string name = path("interleaved.sdif");
  writeBytes(name, b.v);

  std::vector<Seen> seen;
  EXPECT_EQ(SdifReadFile(name.c_str(), nullptr, nullptr, nullptr, seeData, nullptr, &seen), b.v.size());
  ASSERT_EQ(seen.size(), (size_t)kFrames);
  const SdifSignature fq0 = SdifStringToSignature("1FQ0"), trc = SdifStringToSignature("1TRC");
  for (int i = 0; i < kFrames; ++i) {
    Seen want;
    if (i % 3 == 0)
      want = {0.01 * i, 1, 2, 1, Float4, (double)i, (double)i + 0.5, 48, 48, fq0, fq0};
    else if (i % 3 == 1)
      want = {0.01 * i, 2, 1, 4, Float4, (double)i, (double)-i, 56, 56, trc, trc};
    else if (i % 100 == 2)
      want = {0.01 * i, 3, 1, 1, Float4, (double)i, (double)i, 48, 48, fq0, fq0};
    else
      want = {0.01 * i, 3, 1, 2, Float4, (double)i, 1, 48, 48, fq0, fq0};
    ASSERT_EQ(seen[(size_t)i], want) << "frame " << i;
  }
  EXPECT_TRUE(reports().empty()) << allReports();
}

// Matrices of no rows but millions of columns: their row cannot be in the file, so it gets no
// buffer, whether the frame is read the general way (the first), in place or in a run, and so
// reading them takes no memory for it.
int seeRow(SdifFileP f, int, void *u) {
  static_cast<std::vector<std::pair<SdifUInt4, SdifUInt4>> *>(u)->push_back(
      {SdifFCurrOneRow(f)->NbData, SdifFCurrOneRow(f)->NbGranuleAlloc});
  return 1;
}

TEST_F(ReadFileTest, RowsThatCannotBeInTheFileGetNoBuffer) {
  Bytes b;
  b.header();
  for (int i = 0; i < 200; ++i)
    b.frame("1TRC", 16 + 16, 0.01 * i, 1, 1).matrix("1TRC", Float4, 0, i % 50 == 49 ? 120000000u : 2000000u);
  std::string name = path("wide.sdif");
  writeBytes(name, b.v);
  std::vector<std::pair<SdifUInt4, SdifUInt4>> rows;
  EXPECT_EQ(SdifReadFile(name.c_str(), nullptr, nullptr, nullptr, seeRow, nullptr, &rows), b.v.size());
  ASSERT_EQ(rows.size(), 200u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].first, 0u) << "frame " << i;
    EXPECT_LE(rows[i].second, 1u) << "frame " << i << ": the row's buffer grew";
  }
  // Such frames are not taken in bulk: the data callback sees every one of them.
  rows.clear();
  auto noBulk = [](SdifFileP, const SdifFrameBulk *, void *) { return 0; };
  EXPECT_EQ(SdifReadFileBulk(name.c_str(), nullptr, nullptr, nullptr, seeRow, noBulk, nullptr, &rows),
            b.v.size());
  EXPECT_EQ(rows.size(), 200u);
}

// What a reading hands over, frame by frame, whether through the callbacks or in bulk.
struct Handed {
  std::vector<std::string> frames;  // "signature id time: matrix rows x cols = values..."
  size_t inBulk = 0, bulks = 0;
  int stopAfterBulks = -1;  // the bulk callback ends the reading after this many bulks
  // The file record at the close callback.
  long long position = -1, frameEnd = -1;
  SdifUInt4 id = 0, rows = 0, cols = 0;
};

std::string matrixText(SdifSignature signature, SdifUInt4 rows, SdifUInt4 cols, const float *values) {
  std::string text = std::string(" ") + SdifSignatureToString(signature) + " " + std::to_string(rows) + "x" +
                     std::to_string(cols) + " =";
  for (size_t i = 0; values && i < (size_t)rows * cols; i++) text += " " + std::to_string(values[i]);
  return text;
}

int handFrame(SdifFileP f, void *u) {
  static_cast<Handed *>(u)->frames.push_back(std::string(SdifSignatureToString(SdifFCurrFrameSignature(f))) +
                                             " " + std::to_string(SdifFCurrID(f)) + " " +
                                             std::to_string(SdifFCurrTime(f)) + ":");
  return 1;
}
int handData(SdifFileP f, int, void *u) {
  const float *values =
      SdifFCurrDataType(f) == Float4 ? static_cast<const float *>(SdifFCurrMatrixDataPointer(f)) : nullptr;
  static_cast<Handed *>(u)->frames.back() +=
      matrixText(SdifFCurrMatrixSignature(f), SdifFCurrNbRow(f), SdifFCurrNbCol(f), values);
  return 1;
}
int handBulk(SdifFileP, const SdifFrameBulk *bulk, void *u) {
  Handed *h = static_cast<Handed *>(u);
  for (size_t k = 0; k < bulk->NbFrame; k++) {
    const SdifFrameLayout *layout = bulk->Layout[k];
    std::string text = std::string(SdifSignatureToString(layout->Signature)) + " " +
                       std::to_string(SdifBulkStreamID(bulk->Frame[k])) + " " +
                       std::to_string(SdifBulkTime(bulk->Frame[k])) + ":";
    for (SdifUInt4 i = 0; i < layout->NbMatrix; i++) {
      std::vector<float> values((size_t)layout->Matrix[i].NbRow * layout->Matrix[i].NbCol);
      SdifBulkValues(bulk->Frame[k], layout, i, values.data());
      text += matrixText(layout->Matrix[i].Signature, layout->Matrix[i].NbRow, layout->Matrix[i].NbCol,
                         values.data());
    }
    h->frames.push_back(text);
  }
  h->inBulk += bulk->NbFrame;
  return ++h->bulks != h->stopAfterBulks;
}
void handClose(SdifFileP f, void *u) {
  Handed *h = static_cast<Handed *>(u);
  h->position = SdifFTell(f);
  h->frameEnd = f->FrameEnd;
  h->id = SdifFCurrID(f);
  h->rows = SdifFCurrNbRow(f);
  h->cols = SdifFCurrNbCol(f);
}

// Frames of several layouts and streams, interleaved, among frames that cannot go in bulk
// (Float8 values, no matrices, a frame of another size): in bulk or through the callbacks, the
// same frames with the same values, and the file record left as it was.
TEST_F(ReadFileTest, FramesInBulkAreTheFramesTheCallbacksGet) {
  Bytes b;
  b.header();
  for (int i = 0; i < 30000; ++i) {
    if (i % 1000 == 500)
      b.frame("1FQ0", 16 + 24, 0.01 * i, 4, 1).matrix("1FQ0", Float8, 1, 1).f64(i);
    else if (i % 1000 == 600)
      b.frame("1FQ0", 16, 0.01 * i, 5, 0);
    else if (i % 3 == 0)
      b.frame("1FQ0", 16 + 24, 0.01 * i, 1, 1)
          .matrix("1FQ0", Float4, 2, 1)
          .f32((float)i)
          .f32((float)i + 0.5f);
    else
      b.frame("1TRC", 16 + 32, 0.01 * i, 2 + i % 2, 1)
          .matrix("1TRC", Float4, 1, 4)
          .f32(i)
          .f32(1)
          .f32(2)
          .f32(-i);
  }
  std::string name = path("bulk.sdif");
  writeBytes(name, b.v);

  Handed one, bulk;
  EXPECT_EQ(SdifReadFile(name.c_str(), nullptr, handFrame, nullptr, handData, handClose, &one), b.v.size());
  EXPECT_EQ(SdifReadFileBulk(name.c_str(), nullptr, handFrame, nullptr, handData, handBulk, handClose, &bulk),
            b.v.size());
  EXPECT_GT(bulk.inBulk, 25000u) << "most frames go in bulk";
  EXPECT_GT(bulk.bulks, 1u) << "over several buffers";
  ASSERT_EQ(bulk.frames.size(), one.frames.size());
  for (size_t i = 0; i < one.frames.size(); ++i) ASSERT_EQ(bulk.frames[i], one.frames[i]) << "frame " << i;
  EXPECT_EQ(std::make_tuple(bulk.position, bulk.frameEnd, bulk.id, bulk.rows, bulk.cols),
            std::make_tuple(one.position, one.frameEnd, one.id, one.rows, one.cols));
  EXPECT_TRUE(reports().empty()) << allReports();

  // A bulk callback that ends the reading: the bytes read are those of the frames handed over,
  // as when the data callback ends it at the same frame (every frame up to there has a matrix).
  Handed stopped;
  stopped.stopAfterBulks = 1;
  size_t bytes =
      SdifReadFileBulk(name.c_str(), nullptr, handFrame, nullptr, handData, handBulk, nullptr, &stopped);
  ASSERT_GT(stopped.inBulk, 0u);
  ASSERT_LT(stopped.frames.size(), 500u);
  Log log;
  log.stopAtData = (int)stopped.frames.size() - 1;
  EXPECT_EQ(bytes, SdifReadFile(name.c_str(), nullptr, nullptr, nullptr, logData, nullptr, &log));
}

// Frames of one size whose matrices differ (other components of the frame type, or a matrix the
// type does not hold): each reads as it would alone, wherever it stands in a run of frames.
TEST_F(ReadFileTest, FramesOfOneSizeButOtherMatricesReadAsAlone) {
  auto fob = [](Bytes &b, const char *matrix, double time, float v) {
    b.frame("1FOB", 16 + 24, time, 1, 1).matrix(matrix, Float4, 1, 2).f32(v).f32(v + 1);
  };
  const char *kMatrices[] = {"1FQ0", "1CHA", "1FQ0", "1FQ0", "1CHA", "1CHA"};
  Bytes run;
  run.header();
  for (int i = 0; i < 6; ++i) fob(run, kMatrices[i], 0.1 * i, (float)i);
  fob(run, "1TRC", 1.0, 9);
  Bytes alone;
  alone.header();
  fob(alone, "1TRC", 1.0, 9);
  std::string runName = path("run.sdif"), aloneName = path("alone.sdif");
  writeBytes(runName, run.v);
  writeBytes(aloneName, alone.v);

  std::vector<Seen> seenRun, seenAlone;
  SdifReadFile(runName.c_str(), nullptr, nullptr, nullptr, seeData, nullptr, &seenRun);
  std::vector<SdifErrorTagET> runTags;
  for (const Report &r : reports()) runTags.push_back(r.tag);
  reports().clear();
  SdifReadFile(aloneName.c_str(), nullptr, nullptr, nullptr, seeData, nullptr, &seenAlone);
  std::vector<SdifErrorTagET> aloneTags;
  for (const Report &r : reports()) aloneTags.push_back(r.tag);

  ASSERT_GE(seenRun.size(), 6u);
  const SdifSignature fob1 = SdifStringToSignature("1FOB");
  for (int i = 0; i < 6; ++i) {
    Seen want{0.1 * i,
              1,
              1,
              2,
              Float4,
              (double)i,
              (double)i + 1,
              48,
              48,
              fob1,
              SdifStringToSignature(kMatrices[i])};
    EXPECT_EQ(seenRun[(size_t)i], want) << "frame " << i;
  }
  ASSERT_EQ(seenRun.size() - 6, seenAlone.size()) << "the last frame reaches the callback as it does alone";
  for (size_t i = 0; i < seenAlone.size(); ++i) EXPECT_EQ(seenRun[6 + i], seenAlone[i]);
  EXPECT_EQ(runTags, aloneTags) << "and is reported as it is alone";
}

TEST_F(ReadFileTest, CallbacksThatDecline) {
  std::string name = writeSeveralStreams();
  Log closed;
  closed.openOn = false;
  EXPECT_GT(readLogged(name, closed), 0u);
  EXPECT_EQ(closed.events, (std::vector<std::string>{"open", "close"}));

  Log noFrames;
  noFrames.framesOn = false;
  readLogged(name, noFrames);
  for (const std::string &e : noFrames.events) EXPECT_EQ(e.find("matrix"), std::string::npos) << e;

  Log stop;
  stop.stopAtData = 4;  // the first matrix of the 1FOB frame
  readLogged(name, stop);
  ASSERT_GE(stop.events.size(), 2u);
  EXPECT_EQ(stop.events[stop.events.size() - 2], "data 0 rows 1")
      << "the frame's other matrices are not read";
  EXPECT_EQ(stop.events.back(), "close");
}

TEST_F(ReadFileTest, SelectionFromTheOpenCallbackFiltersFrames) {
  std::string name = writeSeveralStreams();
  // Replaced from the open callback, as the importers do it.
  struct Sel {
    static int open(SdifFileP f, void *) {
      SdifReplaceSelection("#2/1TRC", f->Selection);
      return 1;
    }
  };
  Log log;
  SdifReadFile(name.c_str(), Sel::open, logFrame, logMatrix, logData, nullptr, &log);
  EXPECT_EQ(log.events, (std::vector<std::string>{"frame 1TRC 2", "matrix 0 1TRC", "data 0 rows 2",
                                                  "frame 1TRC 2", "matrix 0 1TRC", "data 0 rows 2"}));
  struct None {
    static int open(SdifFileP f, void *) {
      SdifReplaceSelection("#9", f->Selection);
      return 1;
    }
  };
  Log none;
  EXPECT_GT(SdifReadFile(name.c_str(), None::open, logFrame, nullptr, nullptr, logClose, &none), 0u);
  EXPECT_EQ(none.events, (std::vector<std::string>{"close"}))
      << "no frame selected, the close callback still runs";
}

TEST_F(ReadFileTest, QueryTreeCountsStreamsAndTypes) {
  std::string name = writeSeveralStreams();
  SdifQueryTree *tree = SdifCreateQueryTree(1024);
  ASSERT_GT(SdifQuery(name.c_str(), nullptr, tree), 0u);
  ASSERT_EQ(tree->num, 2 + 2 + 1 + 3) << "two 1TRC streams and the 1FOB frame, each with its matrices";
  EXPECT_EQ(tree->nbmatrix, 5);
  const SdifQueryTreeElem &s1 = tree->elems[0];
  EXPECT_EQ(s1.sig, SdifStringToSignature("1TRC"));
  EXPECT_EQ(s1.parent, -1);
  EXPECT_EQ(s1.stream, 1);
  EXPECT_EQ(s1.count, 2);
  EXPECT_DOUBLE_EQ(s1.tmin, 0.0);
  EXPECT_DOUBLE_EQ(s1.tmax, 0.2);
  const SdifQueryTreeElem &m1 = tree->elems[1];
  EXPECT_EQ(m1.parent, 0) << "the matrix entry hangs under its frame entry";
  EXPECT_EQ(m1.stream, -1);
  EXPECT_EQ(m1.nrmax, 1);
  EXPECT_EQ(m1.ncmax, 4);
  EXPECT_EQ(tree->elems[3].nrmax, 2) << "stream 2 frames carry two rows";
  EXPECT_DOUBLE_EQ(tree->tmax, 1.0);
  SdifFreeQueryTree(tree);
}

TEST_F(ReadFileTest, FullQueryTreeCountsIntoItsLastEntry) {
  std::string name = writeSeveralStreams();
  SdifQueryTree *tree = SdifCreateQueryTree(3);
  EXPECT_GT(SdifQuery(name.c_str(), nullptr, tree), 0u) << "a full tree does not end the read";
  EXPECT_EQ(tree->num, 3);
  EXPECT_TRUE(reported(eUnInterpretable)) << "a warning says the tree is full";
  EXPECT_EQ(std::count_if(reports().begin(), reports().end(),
                          [](const Report &r) { return r.tag == eUnInterpretable; }),
            1)
      << "once per tree";
  int total = 0;
  for (int i = 0; i < tree->num; ++i) total += tree->elems[i].count;
  EXPECT_EQ(total, 4 + 4 + 1 + 3) << "every frame and matrix is counted somewhere";
  SdifFreeQueryTree(tree);
}

TEST_F(ReadFileTest, BadTypeDeclarationIsSkippedAndTheDataRead) {
  Bytes b;
  b.header();
  b.frame("1TYP", 16 + 32, -1.7976931348623157e308, 0xFFFFFFFE, 1).matrix("1TYP", 0x0301, 16, 1);
  b.text("1MTD AB{ {x}\n", 14).zeros(2);
  b.frame("1FQ0", 16 + 24, 0.5, 1, 1).matrix("1FQ0", 4, 2, 1).f32(1).f32(2);
  std::string name = path("badtype.sdif");
  writeBytes(name, b.v);
  Log log;
  EXPECT_EQ(readLogged(name, log), b.v.size());
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"open", "frame 1FQ0 1", "matrix 0 1FQ0", "data 0 rows 2", "close"}));
  ASSERT_FALSE(reports().empty()) << "the bad declaration is reported";
  EXPECT_EQ(reports()[0].level, eWarning) << allReports();
  EXPECT_EQ(allReports().find("actually read '{'"), std::string::npos)
      << "the message says what was expected: " << allReports();
  log = Log();
  EXPECT_EQ(SdifReadFile("/nonexistent/x.sdif", logOpen, nullptr, nullptr, nullptr, logClose, &log), 0u);
  EXPECT_TRUE(log.events.empty()) << "no callback for a file that does not open";
}

}  // namespace

namespace {

// A file of good 1FQ0 frames around one frame per matrix size, each holding one 1TRC matrix of
// Float4 values whose header names `type`; `known` gives the frames their size fields, else
// unknown sizes. Read with `type` 0x0004, the same file holds plain Float4 matrices.
std::vector<unsigned char> unhandledTypeFile(SdifUInt4 type, bool known) {
  const SdifUInt4 sizes[][2] = {{1, 1}, {1, 3}, {2, 3}, {5, 7}, {0, 4}, {3, 0}, {4, 4}};
  Bytes b;
  b.header();
  float v = 0;
  for (const auto &rc : sizes) {
    b.frame("1FQ0", 16 + 24, v, 1, 1).matrix("1FQ0", Float4, 1, 2).f32(v).f32(v + 1);
    size_t values = (size_t)rc[0] * rc[1], pad = values % 2 ? 4 : 0;
    b.frame("1TRC", known ? (SdifUInt4)(16 + 16 + values * 4 + pad) : 0xFFFFFFFFu, v + 0.5, 2, 1);
    b.matrix("1TRC", type, rc[0], rc[1]);
    for (size_t i = 0; i < values; i++) b.f32(v + 0.25f * (float)i);
    b.zeros(pad);
    v += 10;
  }
  b.frame("1FQ0", 16 + 24, v, 1, 1).matrix("1FQ0", Float4, 1, 2).f32(v).f32(v + 1);
  return b.v;
}

int declineFrame(SdifFileP, void *) { return 0; }

}  // namespace

// Matrices of data types the library does not handle, their values laid out as Float4 as the
// frames' size fields say, read as Float4: every reading (stepped, in bulk, frames passed over)
// hands over what it hands over for the same file with the type set to Float4, and no frame is
// lost or made up.
TEST_F(ReadFileTest, UnhandledDataTypesReadAsFloat4WhereTheSizeFieldSaysSo) {
  const SdifUInt4 types[] = {0x0108, 0x0208, 0x0308, 0x0001, 0x0002, 0x0003, 0x0005, 0x0408};
  for (bool known : {true, false}) {
    std::string reference = path("float4.sdif");
    writeBytes(reference, unhandledTypeFile(Float4, known));
    Handed want, wantBulk;
    SdifReadFile(reference.c_str(), nullptr, handFrame, nullptr, handData, nullptr, &want);
    SdifReadFileBulk(reference.c_str(), nullptr, handFrame, nullptr, handData, handBulk, nullptr, &wantBulk);
    ASSERT_EQ(want.frames.size(), 15u);
    ASSERT_EQ(wantBulk.frames, want.frames);
    for (SdifUInt4 type : types) {
      SCOPED_TRACE(std::to_string(type) + (known ? " with sizes" : " without sizes"));
      std::vector<unsigned char> bytes = unhandledTypeFile(type, known);
      std::string name = path("unhandled.sdif");
      writeBytes(name, bytes);
      reports().clear();
      Handed got, bulk;
      EXPECT_EQ(SdifReadFile(name.c_str(), nullptr, handFrame, nullptr, handData, nullptr, &got),
                bytes.size());
      EXPECT_EQ(got.frames, want.frames);
      SdifReadFileBulk(name.c_str(), nullptr, handFrame, nullptr, handData, handBulk, nullptr, &bulk);
      EXPECT_EQ(bulk.frames, want.frames);
      std::vector<std::string> passed;
      EXPECT_EQ(SdifReadFile(name.c_str(), nullptr, declineFrame, nullptr, nullptr, nullptr, &passed),
                bytes.size())
          << "frames passed over by their matrices' headers";
      bool warned = false, other = false;
      for (const Report &r : reports()) {
        warned = warned || r.text.find("then Float4 used") != std::string::npos;
        other = other || r.tag != eTypeDataNotSupported;
      }
      EXPECT_TRUE(warned) << allReports();
      EXPECT_FALSE(other) << "nothing but the data type is reported: " << allReports();
    }
  }
}

// Where the frame's size field confirms elements of the size a code tells (8 bytes for 0x0108 and
// 0x0208, 1 and 2 for 0x0001 and 0x0002) and not Float4's, the matrix is passed over, and every
// frame after it is read; where it confirms neither, the values are read as Float4 and the size
// field says where the frame ends.
TEST_F(ReadFileTest, UnhandledDataTypesOfConfirmedSizeArePassedOver) {
  struct Case {
    SdifUInt4 type, rows, cols, element;
    SdifUInt4 extra;         // bytes the size field counts after the matrix
    const char *matrixText;  // what the frame hands over of its matrix
    const char *report;
  } cases[] = {
      {0x0108, 2, 3, 8, 0, "", "skipped"},
      {0x0208, 1, 5, 8, 0, "", "skipped"},
      {0x0001, 3, 3, 1, 0, "", "skipped"},
      {0x0002, 1, 3, 2, 0, "", "skipped"},
      {0x0108, 1, 1, 8, 8, " 1TRC 1x1 = 0.000000", "then Float4 used"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.rows) + "x" + std::to_string(c.cols));
    Bytes b;
    b.header();
    b.frame("1FQ0", 16 + 24, 0, 1, 1).matrix("1FQ0", Float4, 1, 2).f32(1).f32(2);
    size_t data = (size_t)c.rows * c.cols * c.element, pad = (8 - data % 8) % 8;
    b.frame("1TRC", (SdifUInt4)(16 + 16 + data + pad + c.extra), 0.5, 2, 1)
        .matrix("1TRC", c.type, c.rows, c.cols);
    b.zeros(data + pad);
    if (c.extra) b.u32(0xDEADBEEF).zeros(c.extra - 4);
    b.frame("1FQ0", 16 + 24, 1, 1, 1).matrix("1FQ0", Float4, 1, 2).f32(3).f32(4);
    std::string name = path("confirmed.sdif");
    writeBytes(name, b.v);
    reports().clear();
    Handed got;
    EXPECT_EQ(SdifReadFile(name.c_str(), nullptr, handFrame, nullptr, handData, nullptr, &got), b.v.size());
    std::vector<std::string> want = {"1FQ0 1 0.000000: 1FQ0 1x2 = 1.000000 2.000000",
                                     std::string("1TRC 2 0.500000:") + c.matrixText,
                                     "1FQ0 1 1.000000: 1FQ0 1x2 = 3.000000 4.000000"};
    EXPECT_EQ(got.frames, want);
    EXPECT_NE(allReports().find(c.report), std::string::npos) << allReports();
  }
}

// A matrix whose rows times columns times element size does not fit in 64 bits is no empty matrix:
// it runs past the end of the file, in place as read the general way.
TEST_F(ReadFileTest, MatrixSizesBeyondSixtyFourBitsAreNotEmpty) {
  struct Case {
    SdifUInt4 type, rows, cols;
  } cases[] = {{Float4, 0x80000000u, 0x80000000u}, {Float8, 0x80000000u, 0x40000000u}, {Int1, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.rows) + "x" + std::to_string(c.cols));
    Bytes b;
    b.header();
    // The first frames read the general way and leave their types in the caches; the last would
    // be read in place.
    for (int i = 0; i < 3; i++) b.frame("1FQ0", 16 + 16, i, 1, 1).matrix("1FQ0", c.type, 0, 0);
    b.frame("1FQ0", 16 + 16, 3, 1, 1).matrix("1FQ0", c.type, c.rows, c.cols);
    std::string name = path("wrap.sdif");
    writeBytes(name, b.v);
    reports().clear();
    Handed got, bulk;
    SdifReadFile(name.c_str(), nullptr, handFrame, nullptr, handData, nullptr, &got);
    SdifReadFileBulk(name.c_str(), nullptr, handFrame, nullptr, handData, handBulk, nullptr, &bulk);
    bool empty = c.rows == 0;
    EXPECT_EQ(got.frames.size(), 4u);
    EXPECT_EQ(got.frames.back(), empty ? "1FQ0 1 3.000000: 1FQ0 0x0 =" : "1FQ0 1 3.000000:");
    EXPECT_EQ(bulk.frames, got.frames);
    EXPECT_EQ(reported(eEof), !empty) << allReports();
  }
}
