// The SDIF and container-file readers over files of our own generator, written from the formats'
// layout (SDIF 3: general header, frames of matrices padded to 8 bytes; the container file's
// name-value tables and track streams): every element size in frames of 1 to 5 matrices over
// several streams, then each file damaged by size fields off by -8..8, matrix counts off by one,
// junk at its start, middle and end, and cuts at every byte of its last frames. What the reader
// keeps is compared with what was written: no track or frame it did not write, every loss said by
// an error or warning line, and the layout checks' work bounded by the file's size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "host/testing.h"
#include "rixacontainer.h"
#include "rixasdif.h"
#include "sdif/SdifFRead.h"

namespace {

using Bytes = std::vector<unsigned char>;

// ---- the generator

void putU4(Bytes &b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back((unsigned char)(v >> s));
}
void putSig(Bytes &b, const std::string &s) { b.insert(b.end(), s.begin(), s.begin() + 4); }
void putF8(Bytes &b, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  putU4(b, (uint32_t)(bits >> 32));
  putU4(b, (uint32_t)bits);
}
void setU4(Bytes &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = (unsigned char)(v >> (24 - 8 * i));
}
uint32_t getU4(const Bytes &b, size_t at) {
  return (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
}

// The data types of SDIF 3 by element size: floats, signed and unsigned integers. The 8-byte
// integers are not read (their matrices are passed over).
struct DataType {
  uint32_t code;
  bool read;
};
const std::vector<DataType> &typesOfSize(int bytes) {
  static const std::map<int, std::vector<DataType>> types = {
      {1, {{0x0101, true}, {0x0201, true}}},
      {2, {{0x0102, true}, {0x0202, true}}},
      {4, {{0x0004, true}, {0x0104, true}, {0x0204, true}}},
      {8, {{0x0008, true}, {0x0108, false}, {0x0208, false}}}};
  return types.at(bytes);
}

// An element's bytes, big-endian: small whole numbers every type holds exactly.
void putElement(Bytes &b, uint32_t code, int value) {
  int size = code & 0xFF;
  if (code == 0x0004) {
    float f = (float)value;
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putU4(b, bits);
  } else if (code == 0x0008) {
    putF8(b, (double)value);
  } else {
    uint64_t v = (uint64_t)(int64_t)value;
    for (int s = (size - 1) * 8; s >= 0; s -= 8) b.push_back((unsigned char)(v >> s));
  }
}

struct Matrix {
  std::string signature;
  DataType type;
  uint32_t rows, cols;
  std::vector<int> values;
};

struct Frame {
  std::string signature;
  uint32_t stream;
  double seconds;
  std::vector<Matrix> matrices;
  size_t at = 0, size = 0;  // where it starts in the file, and its length
};

struct Written {
  Bytes bytes;
  std::vector<Frame> frames;
  size_t dataStart = 0;  // the first data frame
};

void putFrame(Written &w, Frame f) {
  f.at = w.bytes.size();
  Bytes &b = w.bytes;
  putSig(b, f.signature);
  size_t sizeAt = b.size();
  putU4(b, 0);
  putF8(b, f.seconds);
  putU4(b, f.stream);
  putU4(b, (uint32_t)f.matrices.size());
  for (const Matrix &m : f.matrices) {
    putSig(b, m.signature);
    putU4(b, m.type.code);
    putU4(b, m.rows);
    putU4(b, m.cols);
    size_t start = b.size();
    for (int v : m.values) putElement(b, m.type.code, v);
    while ((b.size() - start) % 8) b.push_back(0);
  }
  setU4(b, sizeAt, (uint32_t)(b.size() - sizeAt - 4));
  f.size = b.size() - f.at;
  w.frames.push_back(f);
}

void putHeader(Bytes &b) {
  putSig(b, "SDIF");
  putU4(b, 8);
  putU4(b, 3);
  putU4(b, 1);
}

// A name-value table: a 1NVT frame of one text matrix of "name<tab>value" lines and a zero.
void putTable(Bytes &b, const std::vector<std::pair<std::string, std::string>> &entries) {
  std::string text;
  for (auto &e : entries) text += e.first + "\t" + e.second + "\n";
  text.push_back('\0');
  putSig(b, "1NVT");
  size_t sizeAt = b.size();
  putU4(b, 0);
  putF8(b, -1.7976931348623157e308);
  putU4(b, 0xFFFFFFFD);
  putU4(b, 1);
  putSig(b, "1NVT");
  putU4(b, 0x0301);
  putU4(b, (uint32_t)text.size());
  putU4(b, 1);
  b.insert(b.end(), text.begin(), text.end());
  while (b.size() % 8) b.push_back(0);
  setU4(b, sizeAt, (uint32_t)(b.size() - sizeAt - 4));
}

// Frames of `matrices` matrices of `elementBytes`-byte types over three interleaved streams, each
// stream with its own frame type; shapes of odd byte counts so that padding varies.
Written plainFile(int elementBytes, int matrices) {
  Written w;
  putHeader(w.bytes);
  w.dataStart = w.bytes.size();
  const std::vector<DataType> &types = typesOfSize(elementBytes);
  int value = 1;
  for (int frame = 0; frame < 4; frame++)
    for (uint32_t stream = 1; stream <= 3; stream++) {
      Frame f;
      f.signature = "XF" + std::to_string(matrices) + std::to_string(stream);
      f.stream = stream;
      f.seconds = frame * 0.25 + stream * 0.001;
      for (int j = 0; j < matrices; j++) {
        Matrix m;
        m.signature = "XM" + std::to_string(j) + std::to_string(stream);
        m.type = types[(size_t)(j + stream) % types.size()];
        m.rows = 1 + (uint32_t)(j % 3);
        m.cols = 1 + (uint32_t)((j + elementBytes + stream) % 4);
        for (uint32_t k = 0; k < m.rows * m.cols; k++) m.values.push_back(value++ % 100);
        f.matrices.push_back(m);
      }
      putFrame(w, f);
    }
  return w;
}

// A container file of three tracks of `rows` x `cols` values, each a stream of frames of one
// matrix of the track's signature (M000, M001...) in a handled type of `elementBytes` bytes.
Written containerFile(int elementBytes, int rows, int cols) {
  Written w;
  putHeader(w.bytes);
  const int tracks = 3, frames = 4;
  putTable(w.bytes, {{"Rixa.Container.Version", "1.2"},
                     {"Rixa.Container.NumBuffers", "1"},
                     {"Rixa.Container.NumTracks", std::to_string(tracks)}});
  for (int t = 0; t < tracks; t++)
    putTable(w.bytes, {{"Rixa.Track.Name", "t" + std::to_string(t)},
                       {"Rixa.Track.MxRows", std::to_string(rows)},
                       {"Rixa.Track.MxCols", std::to_string(cols)},
                       {"Rixa.Track.TimeTags", "1"},
                       {"Rixa.Track.NonNumType", "0"},
                       {"Rixa.Track.BufferIndex", "0"},
                       {"Rixa.Track.Index", std::to_string(t)},
                       {"Rixa.Track.Capacity", "64"},
                       {"Rixa.Track.Size", std::to_string(frames)},
                       {"Rixa.Track.SampleRate", "1000"},
                       {"Rixa.Track.SampleOffset", "0"}});
  w.dataStart = w.bytes.size();
  const DataType type = typesOfSize(elementBytes)[0];
  int value = 1;
  for (int frame = 0; frame < frames; frame++)
    for (int t = 0; t < tracks; t++) {
      char sig[8];
      std::snprintf(sig, sizeof sig, "M%03d", t);
      Frame f;
      f.signature = sig;
      f.stream = (uint32_t)t;
      f.seconds = frame * 0.25 + t * 0.001;
      Matrix m{sig, type, (uint32_t)rows, (uint32_t)cols, {}};
      for (int k = 0; k < rows * cols; k++) m.values.push_back(value++ % 100);
      f.matrices.push_back(m);
      putFrame(w, f);
    }
  return w;
}

// ---- the damage

struct Damaged {
  std::string what;
  Bytes bytes;
  bool whole;  // nothing damaged: everything must come back, without a line
  // Cut where a frame ends: a plain SDIF file ends there as well as anywhere, so nothing tells its
  // reader that frames are missing (a container file's tables tell how many each track holds).
  bool atFrameEnd = false;
  // The most matrices the damage may cost: a size field off by a few bytes costs its own frame's
  // at most, never the frames after it.
  size_t mayLose = SIZE_MAX;
};

// Bytes of junk: printable text for even lengths, any bytes for odd ones.
Bytes junk(int n, uint32_t seed) {
  Bytes b;
  for (int i = 0; i < n; i++) {
    seed = seed * 1664525u + 1013904223u;
    b.push_back(n % 2 ? (unsigned char)(seed >> 24) : (unsigned char)('!' + (seed >> 24) % 94));
  }
  return b;
}

// The damaged copies of a file: junk of the lengths n with n % junkStep == junkFrom (every length
// over the files of one kind), cuts in its last `lastFrames` frames.
std::vector<Damaged> damages(const Written &w, size_t lastFrames, int junkStep, int junkFrom) {
  std::vector<Damaged> out;
  out.push_back({"whole", w.bytes, true});
  const Frame &middle = w.frames[w.frames.size() / 2];
  for (int d = -8; d <= 8; d++) {
    if (d == 0) continue;
    Bytes b = w.bytes;
    setU4(b, middle.at + 4, getU4(b, middle.at + 4) + (uint32_t)d);
    out.push_back({"the middle frame's size field off by " + std::to_string(d), b, false, false,
                   middle.matrices.size()});
  }
  for (int d : {-1, 1}) {
    Bytes b = w.bytes;
    setU4(b, middle.at + 20, getU4(b, middle.at + 20) + (uint32_t)d);
    out.push_back({"the middle frame's matrix count off by " + std::to_string(d), b, false});
  }
  // Lengths of junk at the start, middle and end in turn.
  struct Place {
    const char *name;
    size_t at;
  } places[] = {{"start", w.dataStart}, {"middle", middle.at}, {"end", w.bytes.size()}};
  for (int n = 1; n <= 64; n++) {
    if (n % junkStep != junkFrom) continue;
    const Place &p = places[n % 3];
    Bytes b = w.bytes;
    Bytes j = junk(n, (uint32_t)(n * 31 + p.at));
    b.insert(b.begin() + (long)p.at, j.begin(), j.end());
    out.push_back({std::to_string(n) + " bytes of junk at the " + p.name, b, false});
  }
  // Cuts at every byte of the last frames' headers and matrix headers, and of their values where
  // the cuts differ: the first bytes, one in the middle and the last 9 with the padding (a cut
  // anywhere else in a matrix's values reads as one of these).
  std::vector<size_t> cuts;
  for (size_t i = w.frames.size() - lastFrames; i < w.frames.size(); i++) {
    const Frame &f = w.frames[i];
    for (size_t k = 0; k < 24; k++) cuts.push_back(f.at + k);
    size_t at = f.at + 24;
    for (const Matrix &m : f.matrices) {
      for (size_t k = 0; k < 16; k++) cuts.push_back(at + k);
      size_t values = (size_t)m.rows * m.cols * (m.type.code & 0xFF);
      size_t body = (values + 7) / 8 * 8, start = at + 16, end = start + body;
      for (size_t c : {start, start + 1, start + body / 2}) cuts.push_back(c);
      for (size_t c = end > start + 9 ? end - 9 : start; c < end; c++) cuts.push_back(c);
      at = end;
    }
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (size_t cut : cuts) {
    if (cut >= w.bytes.size()) continue;
    bool atFrameEnd = false;
    for (const Frame &f : w.frames) atFrameEnd = atFrameEnd || f.at == cut;
    out.push_back({"cut at byte " + std::to_string(cut), Bytes(w.bytes.begin(), w.bytes.begin() + (long)cut),
                   false, atFrameEnd});
  }
  return out;
}

// ---- reading and comparing

std::string scratchPath(const char *extension) {
  return ::testing::TempDir() + "rixasweep_" + std::to_string(getpid()) + extension;
}

void writeBytes(const std::string &path, const Bytes &b) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(b.data()), (std::streamsize)b.size());
}

struct Lines {
  int errors = 0, warnings = 0;
  std::string text;
};

Lines takeLines() {
  Lines l;
  for (const hosttest::ConsoleLine &line : hosttest::takeConsole()) {
    if (line.kind == hosttest::ConsoleKind::Error) l.errors++;
    if (line.kind == hosttest::ConsoleKind::Warning) l.warnings++;
    l.text += hosttest::consoleText(line) + "\n";
  }
  return l;
}

// One written matrix as a track frame: its time in ms and its values (empty when not read).
struct Expected {
  double ms;
  std::vector<float> values;
};

// Whether the track's frames are the written ones in order, some perhaps left out: frame f matches
// a written frame at or after the one frame f - 1 matched. A frame of the written time whose values
// are all 0 is one whose matrices were lost (its frame header read, which counts no matrix): it
// counts as lost. Counts the written frames left out.
::testing::AssertionResult keptInOrder(RixaTrackSt *t, const std::vector<Expected> &written, size_t *lost) {
  size_t w = 0, matched = 0;
  for (int32_t f = 0; f < t->size; f++) {
    double ms = rixaTrack_getTime(t, f);
    bool found = false;
    for (; w < written.size() && !found; w++) {
      const Expected &e = written[w];
      if (std::fabs(e.ms - ms) > 1e-6) continue;
      bool same = true, zeros = true;
      for (size_t k = 0; k < e.values.size(); k++) {
        float v = rixaTrack_getMatrixElement(t, f, (int32_t)(k / (size_t)t->mxCols),
                                             (int32_t)(k % (size_t)t->mxCols));
        same = same && v == e.values[k];
        zeros = zeros && v == 0.0f;
      }
      found = same || zeros;
      matched += same;
    }
    if (!found)
      return ::testing::AssertionFailure() << "frame " << f << " at " << ms << " ms is none written";
  }
  *lost = written.size() - matched;
  return ::testing::AssertionSuccess();
}

// Reads a plain SDIF file as the holder's read does and compares every track with the frames
// written: one track per stream, frame type and matrix type.
void checkPlainRead(const Written &w, const Damaged &d, const std::string &path) {
  SCOPED_TRACE(d.what);
  writeBytes(path, d.bytes);
  using Key = std::tuple<long, std::string, std::string>;
  std::map<Key, std::vector<Expected>> written;
  std::map<std::pair<long, std::string>, size_t> frameKeys;
  // Matrices of a type that is not read are passed over with a warning: at most their times stay.
  std::map<Key, size_t> unread;
  for (const Frame &f : w.frames) {
    frameKeys[{(long)f.stream, f.signature}]++;
    for (const Matrix &m : f.matrices) {
      Key k{(long)f.stream, f.signature, m.signature};
      if (!m.type.read) {
        unread[k]++;
        continue;
      }
      Expected e{f.seconds * 1000.0, {}};
      for (int v : m.values) e.values.push_back((float)v);
      written[k].push_back(e);
    }
  }
  RixaContainerSt *c = rixaContainer_new();
  unsigned long long steps = SdifLayoutSteps();
  rixaContainer_importSDIF(c, 0, "p", path.c_str(), "", nullptr);
  steps = SdifLayoutSteps() - steps;
  Lines lines = takeLines();
  EXPECT_LE(steps, d.bytes.size() / 2 + 64) << "layout checks beyond a bound linear in the file's size";
  size_t lost = 0;
  std::map<Key, bool> seen;
  for (int32_t i = 0; i < c->numTracks; i++) {
    RixaTrackSt *t = rixaContainer_getTrackByIndex(c, 0, i);
    t_atom_long stream = -1;
    t_symbol *frame = nullptr, *matrix = nullptr;
    rixaTrack_getInfoInt(t, gensym("SDIF.StreamId"), &stream);
    rixaTrack_getInfoSymbol(t, gensym("SDIF.FrameSignature"), &frame);
    rixaTrack_getInfoSymbol(t, gensym("SDIF.MatrixSignature"), &matrix);
    std::string name = t->name ? t->name->s_name : "<unnamed>";
    ASSERT_TRUE(frame) << "track '" << name << "' comes from no frame\n" << lines.text;
    if (!matrix) {
      // Frames without matrices: only a frame type and stream written, at most as many as written.
      auto at = frameKeys.find({(long)stream, frame->s_name});
      ASSERT_TRUE(at != frameKeys.end()) << "track '" << name << "' was not written\n" << lines.text;
      EXPECT_LE((size_t)t->size, at->second) << name;
      continue;
    }
    Key k{(long)stream, frame->s_name, matrix->s_name};
    if (unread.count(k)) {
      EXPECT_LE((size_t)t->size, unread[k]) << name;
      continue;
    }
    auto at = written.find(k);
    ASSERT_TRUE(at != written.end()) << "track '" << name << "' was not written\n" << lines.text;
    size_t trackLost = 0;
    EXPECT_TRUE(keptInOrder(t, at->second, &trackLost)) << "track '" << name << "'\n" << lines.text;
    lost += trackLost;
    seen[k] = true;
  }
  for (auto &e : written)
    if (!seen.count(e.first)) lost += e.second.size();
  if (d.whole) {
    EXPECT_EQ(lost, 0u) << lines.text;
    if (unread.empty()) {
      EXPECT_EQ(lines.errors + lines.warnings, 0) << lines.text;
    }
  }
  EXPECT_LE(lost, d.mayLose) << lines.text;
  if (lost > 0 && !d.atFrameEnd) {
    EXPECT_GT(lines.errors + lines.warnings, 0) << lost << " frames lost without a line";
  }
  rixaContainer_delete(c);
}

// Reads a container file as the holder's readall does and compares each track with its stream.
void checkContainerRead(const Written &w, const Damaged &d, const std::string &path) {
  SCOPED_TRACE(d.what);
  writeBytes(path, d.bytes);
  std::map<int, std::vector<Expected>> written;
  for (const Frame &f : w.frames) {
    Expected e{f.seconds * 1000.0, {}};
    for (int v : f.matrices[0].values) e.values.push_back((float)v);
    written[(int)f.stream].push_back(e);
  }
  RixaContainerSt *c = rixaContainer_new();
  unsigned long long steps = SdifLayoutSteps();
  int result = rixaContainer_import(c, 0, path.c_str());
  steps = SdifLayoutSteps() - steps;
  Lines lines = takeLines();
  EXPECT_LE(steps, d.bytes.size() / 2 + 64) << "layout checks beyond a bound linear in the file's size";
  size_t lost = 0;
  if (result <= 0) {
    EXPECT_EQ(c->numTracks, 0) << "a file not read leaves the container as it was";
    for (auto &e : written) lost += e.second.size();
  } else {
    ASSERT_EQ(c->numTracks, (int32_t)written.size()) << lines.text;
    for (int32_t i = 0; i < c->numTracks; i++) {
      size_t trackLost = 0;
      EXPECT_TRUE(keptInOrder(rixaContainer_getTrackByIndex(c, 0, i), written[i], &trackLost))
          << "track " << i << "\n"
          << lines.text;
      lost += trackLost;
    }
  }
  if (d.whole) {
    EXPECT_EQ(lost + lines.errors + lines.warnings, 0u) << lines.text;
  }
  EXPECT_LE(lost, d.mayLose) << lines.text;
  if (lost > 0) {
    EXPECT_GT(lines.errors + lines.warnings, 0) << lost << " frames lost without a line";
  }
  rixaContainer_delete(c);
}

TEST(RixaSdifReadSweep, PlainFilesKeepWhatWasWrittenAndSayEveryLoss) {
  const std::string path = scratchPath(".sdif");
  for (int element : {1, 2, 4, 8})
    for (int matrices = 1; matrices <= 5; matrices++) {
      SCOPED_TRACE(std::to_string(matrices) + " matrices of " + std::to_string(element) + "-byte elements");
      Written w = plainFile(element, matrices);
      // Every length of junk over the five files of an element size; cuts in the last two frames
      // where frames hold one matrix, in the last frame where they hold 3 or 5 (frames of 2 and 4
      // are cut as their odd neighbours are), to keep the sweep short.
      const size_t cutFrames = matrices == 1 ? 2 : matrices % 2 ? 1 : 0;
      for (const Damaged &d : damages(w, cutFrames, 5, matrices % 5)) {
        checkPlainRead(w, d, path);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  std::remove(path.c_str());
}

TEST(RixaSdifReadSweep, ContainerFilesKeepWhatWasWrittenAndSayEveryLoss) {
  const std::string path = scratchPath(".rixa");
  for (int element : {1, 2, 4, 8})
    for (auto shape : {std::pair{1, 1}, std::pair{3, 5}}) {
      const int half = shape.first == 1 ? 0 : 1;  // every length of junk over the two shapes
      SCOPED_TRACE(std::to_string(shape.first) + "x" + std::to_string(shape.second) + " values of " +
                   std::to_string(element) + " bytes");
      Written w = containerFile(element, shape.first, shape.second);
      for (const Damaged &d : damages(w, 2, 2, half)) {
        checkContainerRead(w, d, path);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  std::remove(path.c_str());
}

// The lines of the cases the sweep finds only as "a line was said": what each says.
TEST(RixaSdifReadSweep, LossesSayWhatWasKept) {
  struct Case {
    const char *what;
    bool container;
    std::function<Bytes(const Written &)> damage;
    const char *says;
  };
  const Case cases[] = {
      {"zero bytes between SDIF frames", false,
       [](const Written &w) {
         Bytes b = w.bytes;
         b.insert(b.begin() + (long)w.frames[6].at, 16, 0);
         return b;
       },
       "zero bytes at byte 336 where a frame should start"},
      {"zero bytes between SDIF frames keep those before them", false,
       [](const Written &w) {
         Bytes b = w.bytes;
         b.insert(b.begin() + (long)w.frames[6].at, 16, 0);
         return b;
       },
       "the 6 frames read before it are kept"},
      {"a container file cut where a frame ends", true,
       [](const Written &w) { return Bytes(w.bytes.begin(), w.bytes.begin() + (long)w.frames.back().at); },
       "3 of the 4 frames its table declares were read for track 2 of buffer 0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Written w = c.container ? containerFile(4, 1, 1) : plainFile(4, 1);
    const std::string path = scratchPath(c.container ? ".rixa" : ".sdif");
    writeBytes(path, c.damage(w));
    RixaContainerSt *container = rixaContainer_new();
    if (c.container)
      rixaContainer_import(container, 0, path.c_str());
    else
      rixaContainer_importSDIF(container, 0, nullptr, path.c_str(), "", nullptr);
    bool said = false;
    std::string all;
    for (const hosttest::ConsoleLine &line : hosttest::takeConsole()) {
      all += hosttest::consoleText(line) + "\n";
      said =
          said || (line.kind == hosttest::ConsoleKind::Error && line.text.find(c.says) != std::string::npos);
    }
    EXPECT_TRUE(said) << "no error line saying '" << c.says << "' in\n" << all;
    rixaContainer_delete(container);
    std::remove(path.c_str());
  }
}

// A one-track read that gives the track no frame fails and leaves the track as it was: its frames,
// kind and info.
TEST(RixaSdifReadSweep, AFailedOneTrackReadLeavesTheTrack) {
  Written frames = plainFile(4, 1);
  Bytes headerOnly(frames.bytes.begin(), frames.bytes.begin() + (long)frames.dataStart);
  Bytes zerosFirst = frames.bytes;
  zerosFirst.insert(zerosFirst.begin() + (long)frames.dataStart, 24, 0);
  Bytes tableOnly = headerOnly;
  putTable(tableOnly, {{"gain", "2"}});
  const std::pair<const char *, Bytes> files[] = {
      {"a header alone", headerOnly}, {"frames after zero bytes", zerosFirst}, {"a table alone", tableOnly}};
  const std::string path = scratchPath(".sdif");
  for (const auto &f : files) {
    SCOPED_TRACE(f.first);
    writeBytes(path, f.second);
    RixaTrackSt *t = rixaTrack_createEmpty(16, 1, 2, 0, 1, 0);
    ASSERT_EQ(rixaTrack_append(t, 3, 1, 1), 3);
    for (int32_t i = 0; i < 3; i++) {
      t->timeTags[i] = 10.0 * i;
      rixaTrack_setMatrixElement(t, i, 0, 1, 1.5f * (float)i);
    }
    t_atom v;
    atom_setlong(&v, 7);
    rixaTrack_setInfo(t, gensym("kept"), &v);
    EXPECT_EQ(rixaTrack_importSDIF(t, path.c_str(), "", nullptr), 0);
    std::vector<hosttest::ConsoleLine> lines = hosttest::takeConsole();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].kind, hosttest::ConsoleKind::Error) << lines[0].text;
    EXPECT_EQ(t->size, 3) << "the frames stay";
    for (int32_t i = 0; i < 3; i++) {
      EXPECT_EQ(t->timeTags[i], 10.0 * i);
      EXPECT_EQ(rixaTrack_getMatrixElement(t, i, 0, 1), 1.5f * (float)i);
    }
    t_atom_long kept = 0;
    EXPECT_TRUE(rixaTrack_getInfoInt(t, gensym("kept"), &kept) && kept == 7) << "the info stays";
    rixaTrack_delete(t);
  }
  std::remove(path.c_str());
}

// One frame of n matrices of a data type that is not read, 2-byte elements by its code: choosing
// how to read them looks at each header a bounded number of times, so the work grows as n does.
TEST(RixaSdifReadSweep, LayoutChecksAreLinearInAFramesMatrices) {
  auto steps = [](uint32_t n) {
    Written w;
    putHeader(w.bytes);
    Frame f{"XFRM", 1, 0.5, {}};
    for (uint32_t i = 0; i < n; i++)
      f.matrices.push_back({"XM" + std::to_string(10 + i % 90), {0x0002, false}, 1, 3, {1, 2, 3}});
    putFrame(w, f);
    const std::string path = scratchPath(".sdif");
    writeBytes(path, w.bytes);
    RixaContainerSt *c = rixaContainer_new();
    unsigned long long before = SdifLayoutSteps();
    rixaContainer_importSDIF(c, 0, nullptr, path.c_str(), "", nullptr);
    unsigned long long taken = SdifLayoutSteps() - before;
    hosttest::takeConsole();
    rixaContainer_delete(c);
    std::remove(path.c_str());
    return taken;
  };
  unsigned long long small = steps(500), large = steps(4000);
  EXPECT_GT(small, 0u) << "the layouts were looked at";
  EXPECT_LE(large, 8 * 4000u + 64) << "a bounded number of steps a matrix";
  EXPECT_LE((double)large / (double)small, 8.0 * 1.1) << "eight times the matrices, eight times the work";
}

}  // namespace
