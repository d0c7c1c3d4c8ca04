// Tests of the container file format and the plain SDIF import and export: exact round trips of
// every track kind, selections and parameters, and damaged files that must change nothing.
#include "rixasdif.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/testing.h"
#include "rixacontainer.h"
#include "sdif/SdifLib.h"

namespace {

using hosttest::floatAtom;
using hosttest::longAtom;
using hosttest::symAtom;

// Writes tracks to the container format and to plain SDIF, reads them back and compares the two
// sides field by field. A test builds a container with buildRich or sdifTrack, exports it to a
// file named by tempPath and imports that file into a second container. Some written files also go
// through walkSdif, a parser apart from the library, while damaged ones come from editing good
// bytes or from the Sdif byte builder. The captured console is shared state, so a test empties it
// with console() before the step whose lines it checks.
std::string tempPath(const std::string &name) {
  return ::testing::TempDir() + "rixasdif_" + std::to_string(getpid()) + "_" + name;
}

// Binary mode keeps the bytes as they are on disk, which the size and offset checks need. A file
// that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed at the
// end of the statement and the importer called next finds the whole file.
void writeFile(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Temporary files the writers left beside a target.
int leftovers(const std::string &target) {
  // The directory keeps its trailing slash and the rest is the file name: "/tmp/a.rixa" splits
  // into "/tmp/" and "a.rixa". The target needs a directory part, because without one the
  // directory string is empty, opendir fails and the count is 0.
  std::string dir = target.substr(0, target.rfind('/') + 1), base = target.substr(target.rfind('/') + 1);
  int n = 0;
  if (DIR *d = opendir(dir.c_str())) {
    // The comparison covers the base name and the dot after it. For "a.rixa" an entry "a.rixa.x1"
    // counts, but the target itself does not, since its name ends where the dot would have to be.
    while (dirent *e = readdir(d))
      if (std::strncmp(e->d_name, (base + ".").c_str(), base.size() + 1) == 0) n++;
    closedir(d);
  }
  return n;
}

// Tests also call this with the result dropped, just before the step under test, so that the next
// call gives the lines of that step alone. It keeps the text of a line and loses its kind; a test
// that needs the kind calls takeConsole itself.
std::vector<std::string> console() {
  std::vector<std::string> lines;
  for (auto &l : hosttest::takeConsole()) lines.push_back(l.text);
  return lines;
}

// No lines give an empty string, so comparing the result with "" both demands silence and prints
// the unexpected lines when the check fails.
std::string joined(const std::vector<std::string> &lines) {
  std::string s;
  for (auto &l : lines) s += l + "\n";
  return s;
}

// The atom comes by value so that a caller can pass the result of longAtom, floatAtom or symAtom
// directly; its address is good for the length of this call.
void setInfo(RixaTrackSt *t, const char *key, t_atom a) { rixaTrack_setInfo(t, gensym(key), &a); }
// Fills frame values from a formula so that every value differs.
void fill(RixaTrackSt *t, int32_t frames, double base) {
  // The frames asked for must fit the room left in the track. A failed assertion returns from fill
  // alone: the caller goes on with a track that has no values, and the failure is on record.
  ASSERT_EQ(rixaTrack_append(t, frames, 1, 1), frames);
  for (int32_t f = 0; f < frames; f++) {
    // All mxRows rows get a value, also those that the row count set below leaves out of the
    // frame. With base 1, frame 1, row 1 and column 2 give 1 + 1.25 + 0.1 + 2/3, about 3.0167. A
    // track without matrix data skips the inner loop and keeps just its labels or times.
    for (int32_t r = 0; r < t->mxRows; r++)
      for (int32_t c = 0; c < t->mxCols && t->mxData; c++)
        rixaTrack_setMatrixElement(t, f, r, c, (float)(base + f * 1.25 + r * 0.1 + c / 3.0));
    // The row count runs through 0 to mxRows and starts again: a track of 4 rows gets 0, 1, 2, 3,
    // 4, 0 and so on. Frames without a row and frames with the full count are thus both among the
    // test data.
    if (t->mxVarRows) t->mxVarRows[f] = f % (t->mxRows + 1);
    // Frames 0, 3, 6 and so on carry the empty symbol, the others a text with a space such as "lab
    // 4". The writers leave the label matrix out for an empty label, so both cases have to appear.
    if (t->nonNumType == RIXA_NONNUM_LABEL)
      t->nonNumData[f] = gensym(f % 3 == 0 ? "" : ("lab " + std::to_string(f)).c_str());
    // The integer division f / 2 makes the pairs: frames 2 and 3 both get 1 * 100 / 3, about 33.33
    // ms, and frames 4 and 5 about 66.67 ms. Frames of one time must not be merged or reordered on
    // the way.
    if (t->timeTags) t->timeTags[f] = f / 2 * 100.0 / 3.0;  // pairs of equal times, values with no short form
  }
}

// In the tests a is the source and b the target of an import. The destructor deletes both, also
// when a failed assertion leaves a test early. A track added to one of them is left to that
// container: the tests delete just the tracks that stand alone.
struct Containers {
  RixaContainerSt *a = rixaContainer_new();
  RixaContainerSt *b = rixaContainer_new();
  ~Containers() {
    rixaContainer_delete(a);
    rixaContainer_delete(b);
  }
};

// A container holding every kind of track in two buffers.
void buildRich(RixaContainerSt *c) {
  // The arguments are capacity, rows, columns, non-numeric type, time tags and variable rows, in
  // the order sdifTrack passes them. This track has room for 40 frames and gets 30, so a reader
  // that took the size for the capacity would fail the comparison.
  RixaTrackSt *sampled = rixaTrack_createEmpty(40, 2, 3, 0, 0, 0);
  rixaTrack_setMxColName(sampled, 0, gensym("freq"));
  rixaTrack_setMxColName(sampled, 1, gensym("freq"));         // repeated name
  rixaTrack_setMxColName(sampled, 2, gensym("my {col}, x"));  // characters a type text cannot hold
  rixaTrack_setSampleRate(sampled, 44100.0);
  // The value has seventeen digits. expectSameTrack compares offsets exactly, so a table text
  // written with fewer digits would be noticed.
  sampled->sampleOffset = 12.345678901234567;
  fill(sampled, 30, 1.0);
  setInfo(sampled, "count", longAtom(-42));
  setInfo(sampled, "gain", floatAtom(2.75));
  // A whole number held as a float. atomText gives F2 for it and L2 for an integer, so an import
  // that turned it into an integer would show up in the info comparison.
  setInfo(sampled, "whole", floatAtom(2.0));
  setInfo(sampled, "kind", symAtom("bpf curve"));
  rixaContainer_addTrack(c, 0, sampled, gensym("sampled"));

  RixaTrackSt *varRows = rixaTrack_createEmpty(16, 4, 2, 0, 1, 1);
  rixaTrack_setMxColName(varRows, 1, gensym("unnamed"));  // a name that the type text means as none
  fill(varRows, 9, -5.0);
  rixaContainer_addTrack(c, 0, varRows, gensym("var rows"));

  // No columns, so the frames of this track consist of a label and a time. The seven frames
  // include three with an empty label: 0, 3 and 6.
  RixaTrackSt *labels = rixaTrack_createEmpty(12, 1, 0, RIXA_NONNUM_LABEL, 1, 0);
  fill(labels, 7, 0);
  rixaContainer_addTrack(c, 0, labels, gensym("markers"));

  // Labels on a sampled track: the frame times come from the sample period and are not stored in
  // the track. The period is set to 3 before the frames are appended, and expectSameTrack later
  // compares both the period and the rate without tolerance.
  RixaTrackSt *labelledSampled = rixaTrack_createEmpty(10, 1, 1, RIXA_NONNUM_LABEL, 0, 0);
  rixaTrack_setSamplePeriod(labelledSampled, 3.0);
  fill(labelledSampled, 5, 7.0);
  rixaContainer_addTrack(c, 0, labelledSampled, gensym("labelled"));

  RixaTrackSt *timesOnly = rixaTrack_createEmpty(8, 1, 0, 0, 1, 0);
  fill(timesOnly, 4, 0);
  rixaContainer_addTrack(c, 0, timesOnly, gensym("times"));

  // Without frames and without a name. No data frame of the file belongs to this track, so it
  // survives a round trip through its table alone and adds nothing to the stream count that the
  // export returns.
  RixaTrackSt *empty = rixaTrack_createEmpty(5, 3, 1, 0, 0, 0);
  rixaContainer_addTrack(c, 0, empty, nullptr);

  // The second buffer has the same six track indexes. Only tracks 0 and 2 get frames in it, 3 and
  // 2 of them, so the other four are tracks that are filled in one buffer and empty in the next.
  ASSERT_EQ(rixaContainer_setNumBuffers(c, 2), 2);
  fill(c->buffers[1][0], 3, 100.0);
  c->buffers[1][0]->sampleOffset = 0.1;
  fill(c->buffers[1][2], 2, 0);
  setInfo(c->buffers[1][2], "take", longAtom(2));
}

// The leading letter keeps the types apart when the texts are compared. Seventeen significant
// digits tell any two different doubles apart, so equal texts mean equal values.
std::string atomText(const t_atom &a) {
  std::ostringstream o;
  switch (atom_gettype(&a)) {
    case A_LONG:
      o << "L" << atom_getlong(&a);
      break;
    case A_FLOAT:
      o.precision(17), o << "F" << atom_getfloat(&a);
      break;
    case A_SYM:
      o << "S" << atom_getsym(&a)->s_name;
      break;
    default:
      o << "?";
  }
  return o.str();
}

// Copies the info table into a sorted map, which makes the comparison independent of the order in
// which the hash table visits its entries. The callback has no captures, as a plain function
// pointer needs, so the map travels through the user pointer. Keys are taken to be symbols.
std::map<std::string, std::string> infoOf(RixaTrackSt *t) {
  std::map<std::string, std::string> m;
  rixaHash_apply(
      &t->info,
      [](t_atom *k, t_atom *v, void *user) {
        (*static_cast<std::map<std::string, std::string> *>(user))[atom_getsym(k)->s_name] = atomText(*v);
      },
      &m);
  return m;
}

// Every field that a save and a load must keep.
void expectSameTrack(RixaTrackSt *a, RixaTrackSt *b, const std::string &where) {
  SCOPED_TRACE(where);
  ASSERT_TRUE(a && b);
  // Names are symbols from gensym, which gives one pointer per text, so comparing pointers
  // compares the texts. Two tracks without a name compare equal as two null pointers.
  EXPECT_EQ(a->name, b->name);
  EXPECT_EQ(a->mxRows, b->mxRows);
  EXPECT_EQ(a->mxCols, b->mxCols);
  for (int32_t c = 0; c < a->mxCols; c++)
    EXPECT_EQ(rixaTrack_getMxColName(a, c), rixaTrack_getMxColName(b, c)) << c;
  EXPECT_EQ(a->nonNumType, b->nonNumType);
  EXPECT_EQ(a->timeTags != nullptr, b->timeTags != nullptr);
  EXPECT_EQ(a->mxData != nullptr, b->mxData != nullptr);
  EXPECT_EQ(a->capacity, b->capacity);
  // An assertion, since the loop below indexes the frames of both tracks by the size of the first.
  ASSERT_EQ(a->size, b->size);
  EXPECT_EQ(a->sampleRate, b->sampleRate) << "rates are written with every digit";
  EXPECT_EQ(a->samplePeriod, b->samplePeriod);
  EXPECT_EQ(a->sampleOffset, b->sampleOffset);
  for (int32_t f = 0; f < a->size; f++) {
    // Just the rows that belong to the frame are compared. With variable rows, a frame of 1 row in
    // a track of 4 has three rows whose stored values are of no account here;
    // FullTracksCutShortKeepCleanStorageBeyondTheirFrames looks at the storage after the last
    // frame.
    int32_t rows = a->mxVarRows ? a->mxVarRows[f] : a->mxRows;
    if (a->mxVarRows && b->mxVarRows) {
      EXPECT_EQ(a->mxVarRows[f], b->mxVarRows[f]) << "frame " << f;
    }
    if (a->timeTags) {
      EXPECT_EQ(a->timeTags[f], b->timeTags[f]) << "frame " << f;
    }
    if (a->nonNumType == RIXA_NONNUM_LABEL) {
      EXPECT_EQ(a->nonNumData[f], b->nonNumData[f]) << "frame " << f;
    }
    for (int32_t r = 0; r < rows && a->mxData; r++)
      for (int32_t c = 0; c < a->mxCols; c++)
        EXPECT_EQ(rixaTrack_getMatrixElement(a, f, r, c), rixaTrack_getMatrixElement(b, f, r, c))
            << f << "," << r << "," << c;
  }
  // Comparing whole maps catches lost, changed and added entries alike. It would also fail if the
  // reader left the keys of the format's own tables in the track's info.
  EXPECT_EQ(infoOf(a), infoOf(b));
}

// Both counts must agree before the loops index the two containers with the same pair. The trace
// text then names the buffer and the track in every failure below it.
void expectSameContainer(RixaContainerSt *a, RixaContainerSt *b) {
  ASSERT_EQ(a->numBuffers, b->numBuffers);
  ASSERT_EQ(a->numTracks, b->numTracks);
  for (int32_t buf = 0; buf < a->numBuffers; buf++)
    for (int32_t t = 0; t < a->numTracks; t++)
      expectSameTrack(a->buffers[buf][t], b->buffers[buf][t],
                      "buffer " + std::to_string(buf) + " track " + std::to_string(t));
}

// Collects the codes of the notices in the order they arrive. The container keeps a pointer to the
// log as its user argument, so the tests remove the listener before the log goes out of scope.
struct ListenerLog {
  std::vector<int> codes;
  static void callback(void *user, RixaContainerSt *, int32_t code, int32_t, t_atom *) {
    static_cast<ListenerLog *>(user)->codes.push_back(code);
  }
};

// ---------------------------------------------------------------------------------------------
// An SDIF reader of its own, written from the format alone, that any file we write must satisfy:
// every size, count, padding byte and text chunk is checked byte by byte.

struct WalkedMatrix {
  std::string signature;
  uint32_t dataType = 0, rows = 0, cols = 0;
  std::string data;  // rows x cols elements, big-endian as stored
};
struct WalkedFrame {
  std::string signature;
  // The size counts what follows the signature and the size field itself: 16 bytes for time,
  // stream and count, then the matrices. A frame without matrices has size 16 and takes 24 bytes
  // in the file.
  uint32_t size = 0, stream = 0, count = 0;
  double time = 0;
  std::vector<WalkedMatrix> matrices;
};
struct WalkedFile {
  std::vector<WalkedFrame> frames;                              // text chunks included, in file order
  std::vector<std::map<std::string, std::string>> tables;       // each 1NVT text, parsed
  std::map<std::string, std::vector<std::string>> matrixTypes;  // 1TYP: columns per signature
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> frameTypes;  // matrix, name
  // Problems are gathered as texts, so that one failing test shows them together. A file is taken
  // as well-formed when this list stays empty.
  std::vector<std::string> faults;
};

// Going through uint8_t matters where char is signed: the byte 0xFF would otherwise become -1 and
// fill the upper bits of the result. There is no bounds check, so the caller makes sure that four
// bytes are there.
uint32_t be32(const std::string &b, size_t at) {
  return (uint32_t)(uint8_t)b[at] << 24 | (uint32_t)(uint8_t)b[at + 1] << 16 |
         (uint32_t)(uint8_t)b[at + 2] << 8 | (uint32_t)(uint8_t)b[at + 3];
}
// The first four bytes are the high half. memcpy moves the bit pattern into the double without a
// change of value, so infinities, NaN and -DBL_MAX come through as stored.
double be64double(const std::string &b, size_t at) {
  uint64_t bits = (uint64_t)be32(b, at) << 32 | be32(b, at + 4);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
float be32float(const std::string &b, size_t at) {
  uint32_t bits = be32(b, at);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Four visible characters, without the ones that structure a type text. A byte from 0x80 up is
// refused on either kind of platform: it is negative where char is signed and above '~' where it
// is not.
bool printableSignature(const std::string &s) {
  if (s.size() != 4) return false;
  for (char c : s)
    if (c <= ' ' || c > '~' || std::strchr(",;{}:", c)) return false;
  return true;
}

// Tokens of a type text: words, and the characters "{};," on their own.
std::vector<std::string> typeTokens(const std::string &text) {
  // Splits "M000\t{a, b}" into M000, {, a, the comma, b and }. The separators stay as tokens of
  // their own because parseTypes has to tell a missing comma from a missing name.
  std::vector<std::string> tokens;
  std::string word;
  for (char c : text) {
    if (std::isspace((unsigned char)c) || std::strchr("{};,", c)) {
      if (!word.empty()) tokens.push_back(word), word.clear();
      if (!std::isspace((unsigned char)c)) tokens.push_back(std::string(1, c));
    } else {
      word += c;
    }
  }
  // A text that ends in a word has no separator to push it, so the last word is added here.
  if (!word.empty()) tokens.push_back(word);
  return tokens;
}

void parseTypes(const std::string &text, WalkedFile *w) {
  std::vector<std::string> t = typeTokens(text);
  // "return fault(...)" gives up on the text, since the position in the token list no longer means
  // anything; a plain call records the problem and parsing goes on.
  auto fault = [&](const std::string &why) { w->faults.push_back("1TYP: " + why + " in '" + text + "'"); };
  for (size_t i = 0; i < t.size();) {
    // A definition starts with its kind, its signature and an opening brace, and at least one more
    // token has to follow for the closing brace. Checking the length first keeps the three lookups
    // inside the list.
    if (i + 3 >= t.size() || (t[i] != "1MTD" && t[i] != "1FTD") || !printableSignature(t[i + 1]) ||
        t[i + 2] != "{")
      return fault("bad definition head at token " + std::to_string(i));
    std::string kind = t[i], sig = t[i + 1];
    i += 3;
    if (kind == "1MTD") {
      // A repeated definition is reported and read on; its columns are added to those of the
      // first.
      if (w->matrixTypes.count(sig)) fault("matrix type defined twice: " + sig);
      std::vector<std::string> &cols = w->matrixTypes[sig];
      // A name is taken, then either a comma or the closing brace has to come. "{a, b}" gives two
      // columns and "{}" none. A separator where a name should be, as in "{, b}", is reported as
      // an empty name, and two words in a row as a missing comma.
      while (i < t.size() && t[i] != "}") {
        if (t[i] == "," || t[i] == ";" || t[i] == "{") return fault("empty column name");
        cols.push_back(t[i++]);
        if (i < t.size() && t[i] == ",")
          i++;
        else if (i < t.size() && t[i] != "}")
          return fault("column names without comma");
      }
    } else {
      if (w->frameTypes.count(sig)) fault("frame type defined twice: " + sig);
      auto &components = w->frameTypes[sig];
      while (i < t.size() && t[i] != "}") {
        // Components come in threes: a matrix signature, a name and a semicolon, such as "M003
        // Track-3-MatrixData ;". The bounds check covers all three tokens before they are looked
        // at.
        if (i + 2 >= t.size() || !printableSignature(t[i]) || t[i + 2] != ";") return fault("bad component");
        components.emplace_back(t[i], t[i + 1]);
        i += 3;
      }
    }
    // The loops above stop at a closing brace or at the end of the tokens; reaching the end means
    // that the brace is missing.
    if (i >= t.size()) return fault("definition not closed");
    i++;
  }
}

void parseNameValues(const std::string &text, WalkedFile *w) {
  std::map<std::string, std::string> table;
  size_t at = 0;
  while (at < text.size()) {
    // One entry is a name, a tab, a value and a line feed. The first tab of a line ends the name,
    // so a tab beyond the line feed belongs to a later line and this line has none. An empty value
    // is fine: "Rixa.Track.MxColName.1\t\n" gives "". A last line without its line feed is a
    // fault, and the table is then not added.
    size_t tab = text.find('\t', at), end = text.find('\n', at);
    if (tab == std::string::npos || end == std::string::npos || tab > end) {
      w->faults.push_back("1NVT: line without tab or line feed: '" + text.substr(at) + "'");
      return;
    }
    std::string name = text.substr(at, tab - at);
    if (table.count(name)) w->faults.push_back("1NVT: name twice: " + name);
    table[name] = text.substr(tab + 1, end - tab - 1);
    at = end + 1;
  }
  w->tables.push_back(table);
}

// Every element size the format knows; 0 for a code outside it.
uint32_t elementSize(uint32_t type) {
  // In the codes listed the low byte equals the element size. They are spelled out instead of
  // masked because a code such as 0x0003 or 0x0308 must give 0 and be reported as unknown.
  switch (type) {
    case 0x0004:
    case 0x0104:
    case 0x0204:
      return 4;
    case 0x0008:
    case 0x0108:
    case 0x0208:
      return 8;
    case 0x0101:
    case 0x0201:
    case 0x0301:
      return 1;
    case 0x0102:
    case 0x0202:
      return 2;
    default:
      return 0;
  }
}

// Checks the general header, then steps from frame to frame. Where a wrong size makes the next
// position unknown, the walk records the fault and returns what it has; other faults are recorded
// and the walk goes on. The result holds the text chunks as frames too, next to their parsed
// contents.
WalkedFile walkSdif(const std::string &b) {
  WalkedFile w;
  auto fault = [&](const std::string &why) { w.faults.push_back(why); };
  if (b.size() < 16 || b.compare(0, 4, "SDIF") != 0) return fault("no SDIF general header"), w;
  if (be32(b, 4) != 8) fault("general header size " + std::to_string(be32(b, 4)));
  if (be32(b, 8) != 3) fault("format version " + std::to_string(be32(b, 8)));
  if (be32(b, 12) != 1) fault("types version " + std::to_string(be32(b, 12)));
  size_t at = 16;
  bool dataSeen = false;
  double lastTime = -DBL_MAX;
  while (at < b.size()) {
    if (b.size() - at < 24) return fault("truncated frame header at " + std::to_string(at)), w;
    WalkedFrame f;
    f.signature = b.substr(at, 4);
    f.size = be32(b, at + 4);
    f.time = be64double(b, at + 8);
    f.stream = be32(b, at + 16);
    f.count = be32(b, at + 20);
    std::string where = f.signature + " frame at " + std::to_string(at);
    if (!printableSignature(f.signature)) fault(where + ": bad signature");
    // These limits come before the size is used as an offset. At least 24 bytes are left at this
    // point, so the subtraction cannot wrap, and a size below 16 would put the end of the frame
    // inside its own header.
    if (f.size < 16 || f.size % 8 != 0 || f.size > b.size() - at - 8)
      return fault(where + ": size " + std::to_string(f.size) + " not a multiple of 8 within the file"), w;
    size_t end = at + 8 + f.size, m = at + 24;
    for (uint32_t i = 0; i < f.count; i++) {
      // m cannot pass end: it starts right after the frame header, and the check on the padded
      // length below holds it back for the matrices that follow. That keeps this unsigned
      // subtraction from wrapping.
      if (end - m < 16) return fault(where + ": matrix " + std::to_string(i) + " header beyond the frame"), w;
      WalkedMatrix x;
      x.signature = b.substr(m, 4);
      x.dataType = be32(b, m + 4);
      x.rows = be32(b, m + 8);
      x.cols = be32(b, m + 12);
      if (!printableSignature(x.signature)) fault(where + ": bad matrix signature");
      uint32_t size = elementSize(x.dataType);
      if (!size) return fault(where + ": unknown data type"), w;
      // Data is filled up to a multiple of 8 bytes. A label of 5 characters takes 5 bytes and 3 of
      // padding, (5 + 7) / 8 * 8 = 8, while a 2 x 3 float matrix has 24 bytes and needs none.
      uint64_t bytes = (uint64_t)x.rows * x.cols * size, padded = (bytes + 7) / 8 * 8;
      if (padded > end - m - 16) return fault(where + ": matrix data beyond the frame"), w;
      x.data = b.substr(m + 16, bytes);
      for (uint64_t p = bytes; p < padded; p++)
        if (b[m + 16 + p] != 0) fault(where + ": padding byte not zero");
      m += 16 + padded;
      f.matrices.push_back(x);
    }
    // The frame size must be used up exactly by the matrices the frame announces; a writer that
    // counted padding wrongly or miscounted its matrices is caught here.
    if (m != end) fault(where + ": size counts " + std::to_string(end - m) + " bytes beyond its matrices");

    bool text = f.signature == "1NVT" || f.signature == "1TYP" || f.signature == "1IDS";
    if (text) {
      if (dataSeen) fault(where + ": text chunk after data frames");
      // Each kind of text chunk has a reserved stream id near the top of the 32-bit range, far
      // from the ids of data streams. Their time is -DBL_MAX, so in time order they sort before
      // data frames.
      uint32_t stream = f.signature == "1NVT"   ? 0xFFFFFFFDu
                        : f.signature == "1TYP" ? 0xFFFFFFFEu
                                                : 0xFFFFFFFCu;
      if (f.stream != stream) fault(where + ": stream id");
      if (f.time != -DBL_MAX) fault(where + ": time is not -DBL_MAX");
      // The order of the tests matters: the first matrix is looked at once there is exactly one,
      // and the last byte once the matrix is known to have rows. Text is stored as one byte per
      // row, with the closing zero counted as a row.
      if (f.matrices.size() != 1 || f.matrices[0].signature != f.signature ||
          f.matrices[0].dataType != 0x0301 || f.matrices[0].cols != 1 || f.matrices[0].rows == 0 ||
          f.matrices[0].data.back() != '\0')
        fault(where + ": not one zero-terminated text matrix of its own signature");
      else {
        // The row count includes the closing zero, so the text itself is one byte shorter. Another
        // zero inside it would cut the text short for a reader that uses C strings.
        std::string body = f.matrices[0].data.substr(0, f.matrices[0].rows - 1);
        if (body.find('\0') != std::string::npos) fault(where + ": zero byte inside the text");
        if (f.signature == "1NVT") parseNameValues(body, &w);
        if (f.signature == "1TYP") parseTypes(body, &w);
      }
    } else {
      // Times may repeat but not decrease, across all streams of the file together. Text chunks
      // are left out because of their -DBL_MAX.
      if (f.time < lastTime) fault(where + ": time goes back");
      lastTime = f.time;
      dataSeen = true;
    }
    w.frames.push_back(f);
    at = end;
  }
  return w;
}

// The pointers lead into the walked file given, which therefore has to outlive the result and keep
// its frame list unchanged.
std::vector<const WalkedFrame *> dataFrames(const WalkedFile &w) {
  std::vector<const WalkedFrame *> frames;
  for (const WalkedFrame &f : w.frames)
    if (f.signature != "1NVT" && f.signature != "1TYP" && f.signature != "1IDS") frames.push_back(&f);
  return frames;
}

// Each data frame's type and matrices must be defined in the file or be standard ones.
// A frame without matrices may be of a type without components, which the type text cannot show.
void expectTypesDefined(const WalkedFile &w,
                        const std::map<std::string, std::set<std::string>> &standardFrames,
                        const std::set<std::string> &standardMatrices) {
  for (const WalkedFrame *f : dataFrames(w)) {
    // A signature may be defined in the file, belong to the standard types the caller passes in,
    // or both.
    auto type = w.frameTypes.find(f->signature);
    bool standard = standardFrames.count(f->signature) > 0;
    EXPECT_TRUE(type != w.frameTypes.end() || standard || f->count == 0)
        << f->signature << ": frame type defined nowhere";
    for (const WalkedMatrix &m : f->matrices) {
      auto mt = w.matrixTypes.find(m.signature);
      EXPECT_TRUE(mt != w.matrixTypes.end() || standardMatrices.count(m.signature))
          << m.signature << ": matrix type defined nowhere";
      // Text matrices are left out: their column count is the length of the label, so it changes
      // from frame to frame and has nothing to do with the declared columns.
      if (mt != w.matrixTypes.end() && m.dataType != 0x0301) {
        EXPECT_EQ(m.cols, mt->second.size()) << m.signature << ": columns as its type has";
      }
      // Both sources count together. A file may extend a standard frame type by writing just the
      // additional component, so the standard components have to be accepted beside the ones the
      // file declares.
      bool component = false;
      if (type != w.frameTypes.end())
        for (auto &c : type->second) component |= c.first == m.signature;
      if (standard) component |= standardFrames.at(f->signature).count(m.signature) > 0;
      EXPECT_TRUE(component) << m.signature << " is no component of frame type " << f->signature;
    }
  }
}

// ---------------------------------------------------------------------------------------------

TEST(RixaContainerFile, SavedAndLoadedContainerIsIdenticalField_by_field) {
  Containers cs;
  buildRich(cs.a);
  std::string path = tempPath("rich.rixa");
  console();
  // Buffer 0 has five tracks with frames, buffer 1 has two. The sixth track is empty in both
  // buffers and gets no stream.
  EXPECT_EQ(rixaContainer_export(cs.a, -1, path.c_str()), 5 + 2) << "one stream per track with frames";
  EXPECT_EQ(joined(console()), "") << "a sound export says nothing";
  EXPECT_EQ(leftovers(path), 0) << "no temporary file stays";

  ListenerLog log;
  rixaContainer_addListener(cs.b, &log, ListenerLog::callback);
  // The return value is the number of tracks per buffer: 6 here, although the file holds 12 tables
  // in two buffers.
  EXPECT_EQ(rixaContainer_import(cs.b, 0, path.c_str()), 6);
  EXPECT_EQ(joined(console()), "") << "an exact file draws no warning";
  EXPECT_EQ(log.codes, std::vector<int>{RIXA_CONTAINER_REPLACED}) << "one notice for the whole import";
  rixaContainer_removeListener(cs.b, &log);
  expectSameContainer(cs.a, cs.b);
  // The four entries are count, gain, whole and kind. The table of the track in the file also has
  // the format's own keys, which go into the fields of the track and must not turn up in its info.
  EXPECT_EQ(cs.b->buffers[0][0]->info.numEntries, 4);
}

// Bytes of a written file of a track whose columns are mostly unnamed, some named "unnamed",
// repeated, or with characters a type text cannot carry, and an info text holding a tab and a
// line end: the writer must keep giving these exact bytes, so that files written by different
// versions compare equal.
const char kUnnamedColumnsFile[] =
    "SDIF\000\000\000\010\000\000\000\003\000\000\000\0011NVT\000\000\000x\377\357\377\377\377\377\377\377"
    "\377\377\377\375\000\000\000\0011NVT\000\000\003\001\000\000\000S\000\000\000\001Rixa.Container."
    "Version\0111.2\n"
    "Rixa.Container.NumTracks\0111\n"
    "Rixa.Container.NumBuffers\0111\n"
    "\000\000\000\000\000\0001NVT\000\000\001\350\377\357\377\377\377\377\377\377\377\377\377\375\000\000\000"
    "\0011NVT\000\000\003\001\000\000\001\301\000\000\000\001Rixa.Track.SamplePeriod\0111\n"
    "note\011two parts lines\n"
    "Rixa.Track.Size\0112\n"
    "Rixa.Track.MxColName.1\011\n"
    "Rixa.Track.MxColName.5\011\n"
    "Rixa.Track.MxColName.2\011unnamed\n"
    "Rixa.Track.MxRows\0112\n"
    "Rixa.Track.MxColName.6\011\n"
    "Rixa.Track.Capacity\0113\n"
    "Rixa.Track.Index\0110\n"
    "Rixa.Track.Name\011wide\n"
    "Rixa.Track.BufferIndex\0110\n"
    "Rixa.Track.TimeTags\0111\n"
    "Rixa.Track.MxColName.3\011a b\n"
    "Rixa.Track.NonNumType\0110\n"
    "Rixa.Track.MxCols\0117\n"
    "Rixa.Track.SampleRate\0111000\n"
    "Rixa.Track.SampleOffset\0110\n"
    "Rixa.Track.MxColName.4\011a_b\n"
    "\000\000\000\000\000\000\000\0001TYP\000\000\000\240\377\357\377\377\377\377\377\377\377\377\377\376\000"
    "\000\000\0011TYP\000\000\003\001\000\000\000\177\000\000\000\001  1MTD  M000\011{unnamed, unnamed_2, "
    "unnamed_3, a_b, a_b_2, unnamed_4, unnamed_5}\n"
    "  1FTD  M000\n"
    "\011{\n"
    "\011  M000\011Track-0-MatrixData;\n"
    "\011}\n"
    "\000\000M000\000\000\000X\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\001M000\000\000"
    "\000\004\000\000\000\002\000\000\000\007?\000\000\000?UUU?\225UU?\300\000\000?\352\252\253@\n"
    "\252\253@ "
    "\000\000?\031\231\232?n\356\357?\242\"\"?\314\314\315?\367ww@\021\021\021@&"
    "ffM000\000\000\000X\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\001M000\000\000\000\004"
    "\000\000\000\002\000\000\000\007?\340\000\000@\005UU@\032\252\253@0\000\000@EUU@Z\252\253@p\000\000?"
    "\354\314\315@\013\273\274@!\021\021@6ff@K\273\274@a\021\021@vff";

// Turns bytes into C string literal text for the failure message, in the form of
// kUnnamedColumnsFile. A line feed also closes the literal and opens the next one, which gives one
// source line per text line.
std::string cLiteral(const std::string &bytes) {
  std::string out = "\"";
  char buf[8];
  for (size_t i = 0; i < bytes.size(); i++) {
    // Unsigned, so that bytes from 0x80 up compare as large numbers and print as three octal
    // digits instead of a sign-extended value.
    unsigned char u = (unsigned char)bytes[i];
    if (u == '\n')
      out += "\\n\"\n\"";
    else if (u == '"' || u == '\\')
      out += std::string("\\") + (char)u;
    else if (u >= 32 && u < 127)
      out += (char)u;
    else {  // three octal digits: the next character never joins the escape
      std::snprintf(buf, sizeof buf, "\\%03o", u);
      out += buf;
    }
  }
  return out + "\"";
}

TEST(RixaContainerFile, UnnamedColumnsWriteTheSameBytes) {
  RixaContainerSt *c = rixaContainer_new();
  // Seven columns that press on the naming rules. Columns 0, 1 and 5 have no name and column 6 has
  // an empty one, which the type text treats alike. Column 2 is really called "unnamed" and
  // becomes unnamed_3 in the type text, while its table entry keeps the true name. "a b" is
  // written as a_b, so the real a_b after it has to become a_b_2.
  RixaTrackSt *t = rixaTrack_createEmpty(3, 2, 7, 0, 1, 0);
  rixaTrack_setMxColName(t, 2, gensym("unnamed"));
  rixaTrack_setMxColName(t, 3, gensym("a b"));
  rixaTrack_setMxColName(t, 4, gensym("a_b"));
  rixaTrack_setMxColName(t, 6, gensym(""));
  fill(t, 2, 0.5);
  // The tab and the line feed would break the name-value lines, so the file has spaces in their
  // place: "two parts lines".
  setInfo(t, "note", symAtom("two\tparts\nlines"));
  rixaContainer_addTrack(c, 0, t, gensym("wide"));
  std::string path = tempPath("unnamedcols.rixa");
  ASSERT_GT(rixaContainer_export(c, -1, path.c_str()), 0);
  std::string bytes = readFile(path);
  // The length is given explicitly because the expected bytes contain zeros; the 1 taken off is
  // the literal's own closing zero. The comparison also fixes the order of the table lines.
  EXPECT_EQ(bytes, std::string(kUnnamedColumnsFile, sizeof kUnnamedColumnsFile - 1)) << cLiteral(bytes);
  rixaContainer_delete(c);
}

TEST(RixaContainerFile, WrittenFileIsPlainSdifByteForByte) {
  Containers cs;
  buildRich(cs.a);
  std::string path = tempPath("bytes.rixa");
  ASSERT_GT(rixaContainer_export(cs.a, -1, path.c_str()), 0);
  WalkedFile w = walkSdif(readFile(path));
  ASSERT_EQ(joined(w.faults), "");

  // The container table is at index 0, the tables of buffer 0 follow at 1 to 6 and those of buffer
  // 1 at 7 to 12. That is why entry 7 below must name buffer 1.
  ASSERT_EQ(w.tables.size(), 1u + 6 + 6) << "the container table and one per track and buffer";
  EXPECT_EQ(w.tables[0]["Rixa.Container.Version"], "1.2");
  EXPECT_EQ(w.tables[0]["Rixa.Container.NumBuffers"], "2");
  EXPECT_EQ(w.tables[0]["Rixa.Container.NumTracks"], "6");
  EXPECT_EQ(w.tables[1]["Rixa.Track.Name"], "sampled");
  EXPECT_EQ(w.tables[7]["Rixa.Track.BufferIndex"], "1");
  // The second "freq" gets a number to be unique. In "my {col}, x" each character that a type text
  // cannot hold becomes an underscore: two for the space and the opening brace, three for the
  // closing brace, the comma and the space.
  EXPECT_EQ(w.matrixTypes["M000"], (std::vector<std::string>{"freq", "freq_2", "my__col___x"}))
      << "type texts hold only names a type text can carry, each once";
  EXPECT_EQ(w.frameTypes["M003"], (std::vector<std::pair<std::string, std::string>>{
                                      {"M003", "Track-3-MatrixData"}, {"1LAB", "Track-3-Labels"}}));
  // The file has to define its own M000 to M005 types wherever they are used, so no standard frame
  // type is allowed. The label matrix 1LAB is the one signature taken as standard.
  expectTypesDefined(w, {}, {"1LAB"});

  // Every frame of every track, in its own stream, holding exactly the track's values and label.
  std::map<uint32_t, int32_t> framesOfStream;
  for (const WalkedFrame *f : dataFrames(w)) {
    // The stream id combines both indexes as buffer * 10000 + track: 10002 is track 2 of buffer 1.
    // The frame signature depends on the track index alone, so both buffers use M002 for that
    // track.
    int32_t b = (int32_t)(f->stream / 10000), i = (int32_t)(f->stream % 10000);
    ASSERT_LT(b, cs.a->numBuffers);
    ASSERT_LT(i, cs.a->numTracks);
    RixaTrackSt *t = cs.a->buffers[b][i];
    char sig[8];
    std::snprintf(sig, sizeof sig, "M%03d", i);
    EXPECT_EQ(f->signature, sig);
    // Counts the frames seen per stream. The frames of a stream appear in track order, so the
    // count is also the index of the frame to compare with.
    int32_t frame = framesOfStream[f->stream]++;
    ASSERT_LT(frame, t->size);
    EXPECT_EQ(f->time, rixaTrack_getTime(t, frame) / 1000.0) << "times in seconds";
    int32_t rows = t->mxVarRows ? t->mxVarRows[frame] : t->mxRows;
    size_t m = 0;
    // A frame of variable rows whose count is 0 still has its matrix, with 0 rows and the full
    // number of columns. It is the lack of matrix data in the track that leaves the matrix out.
    if (t->mxData) {
      ASSERT_GT(f->matrices.size(), m);
      const WalkedMatrix &x = f->matrices[m++];
      EXPECT_EQ(x.signature, sig);
      EXPECT_EQ(x.dataType, 0x0004u);
      EXPECT_EQ(x.rows, (uint32_t)rows);
      EXPECT_EQ(x.cols, (uint32_t)t->mxCols);
      for (int32_t r = 0; r < rows; r++)
        for (int32_t c = 0; c < t->mxCols; c++)
          EXPECT_EQ(be32float(x.data, ((size_t)r * t->mxCols + c) * 4),
                    rixaTrack_getMatrixElement(t, frame, r, c));
    }
    // An empty label goes without a matrix. The position m then stays where it is, and the check
    // after this block makes sure that nothing else was written in its place.
    if (t->nonNumType == RIXA_NONNUM_LABEL && static_cast<t_symbol *>(t->nonNumData[frame])->s_name[0]) {
      ASSERT_GT(f->matrices.size(), m);
      const WalkedMatrix &x = f->matrices[m++];
      const char *label = static_cast<t_symbol *>(t->nonNumData[frame])->s_name;
      EXPECT_EQ(x.signature, "1LAB");
      EXPECT_EQ(x.dataType, 0x0301u);
      EXPECT_EQ(x.cols, std::strlen(label));
      EXPECT_EQ(x.data.substr(0, x.cols), label) << "the label fills the first row";
    }
    EXPECT_EQ(f->matrices.size(), m) << "no other matrix";
  }
  // The lookup gives 0 for a stream that never appeared, so empty tracks are checked as well: they
  // must have no frame at all in the file.
  for (int32_t b = 0; b < cs.a->numBuffers; b++)
    for (int32_t i = 0; i < cs.a->numTracks; i++)
      EXPECT_EQ(framesOfStream[(uint32_t)(b * 10000 + i)], cs.a->buffers[b][i]->size) << b << "/" << i;
}

TEST(RixaContainerFile, ReadAppendsBuffersAndReadAllReplaces) {
  Containers cs;
  buildRich(cs.a);
  std::string path = tempPath("append.rixa");
  // The second argument chooses one buffer; -1 in the other tests writes them all. Buffer 1 of the
  // source holds 3 frames in track 0 and 2 in track 2.
  ASSERT_GT(rixaContainer_export(cs.a, 1, path.c_str()), 0) << "one buffer written as buffer 0";
  std::string bytes = readFile(path);
  EXPECT_NE(bytes.find("Rixa.Container.NumBuffers\t1\n"), std::string::npos);

  buildRich(cs.b);
  // A 1 as second argument appends the buffers of the file, a 0 as further down replaces the
  // content. Appending needs the tracks of the file to fit those already there, which the same
  // buildRich on both sides provides.
  ASSERT_EQ(rixaContainer_import(cs.b, 1, path.c_str()), 6);
  ASSERT_EQ(cs.b->numBuffers, 3) << "the file's buffer goes after the two there";
  for (int32_t t = 0; t < 6; t++) {
    SCOPED_TRACE(t);
    EXPECT_EQ(cs.b->buffers[2][t]->name, cs.b->buffers[0][t]->name) << "one name per track index";
    EXPECT_TRUE(rixaTrack_checkKind(cs.b->buffers[2][t], cs.b->buffers[0][t]));
    EXPECT_EQ(cs.b->buffers[2][t]->size, cs.a->buffers[1][t]->size);
  }
  ASSERT_EQ(rixaContainer_import(cs.b, 0, path.c_str()), 6);
  EXPECT_EQ(cs.b->numBuffers, 1) << "readall replaces";
}

TEST(RixaContainerFile, WritesOneThousandTracksAtMost) {
  Containers cs;
  // One track more than the format takes. The only frame sits in the last one, at index 1000, so
  // the file has no stream at all and the export returns 0. It is still a valid file with 1000
  // tracks, which the import shows.
  for (int i = 0; i < 1001; i++)
    rixaContainer_addTrack(cs.a, 0, rixaTrack_createEmpty(1, 1, 1, 0, 0, 0), nullptr);
  rixaTrack_append(cs.a->buffers[0][1000], 1, 1, 1);
  std::string path = tempPath("many.rixa");
  EXPECT_EQ(rixaContainer_export(cs.a, -1, path.c_str()), 0) << "only track 1000 had a frame";
  EXPECT_NE(readFile(path).find("Rixa.Container.NumTracks\t1000\n"), std::string::npos);
  EXPECT_EQ(rixaContainer_import(cs.b, 0, path.c_str()), 1000);
}

TEST(RixaContainerFile, EmptyContainerWritesNothingAndKeepsTheOldFile) {
  Containers cs;
  std::string path = tempPath("keep.rixa");
  writeFile(path, "old content");
  console();
  // -1 stands for a file that was not written, unlike the 0 of the test before, where a file
  // without streams was. The content put there first proves that the target was not even
  // truncated.
  EXPECT_EQ(rixaContainer_export(cs.a, -1, path.c_str()), -1);
  EXPECT_EQ(console(), std::vector<std::string>{"Rixa container export: container has no valid SDIF tracks"});
  EXPECT_EQ(readFile(path), "old content");
}

TEST(RixaContainerFile, FailedWriteLeavesTheGoodFileInPlace) {
  Containers cs;
  buildRich(cs.a);
  // 4096 frames of 16 x 16 floats make 4 MiB, far beyond a stream buffer. The write error
  // therefore arises while frames are being written; AFailureFoundAtTheCloseSaysWhy covers the one
  // that arises at the end.
  RixaTrackSt *big = rixaTrack_createEmpty(4096, 16, 16, 0, 0, 0);
  rixaTrack_append(big, 4096, 1, 1);
  rixaContainer_addTrack(cs.a, 0, big, gensym("big"));
  std::string path = tempPath("good.rixa");
  ASSERT_GT(rixaContainer_export(cs.a, -1, path.c_str()), 0);
  std::string good = readFile(path);

  // The disk "fills up" half way through the next write.
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // Just the soft limit is lowered. The hard limit stays, so the process may raise the value again
  // afterwards.
  small.rlim_cur = good.size() / 2;
  // By default this signal ends the process when a write passes the limit. With the signal ignored
  // the write fails with an error code, and that is the path under test.
  signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  console();
  int written = rixaContainer_export(cs.a, -1, path.c_str());
  int sdifWritten = rixaContainer_exportSDIF(cs.a, 0, path.c_str());
  // The limit holds for the whole process, so it is taken back before the first assertion. A
  // failing assertion would otherwise leave the test with the limit in force for the tests after
  // it.
  setrlimit(RLIMIT_FSIZE, &old);
  std::vector<std::string> lines = console();

  EXPECT_EQ(written, -1) << "a short write is a failure";
  EXPECT_EQ(sdifWritten, 0) << "no track has SDIF keys: nothing is written";
  EXPECT_EQ(readFile(path), good) << "the earlier file is untouched";
  EXPECT_EQ(leftovers(path), 0) << "the partial file is removed";
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("Rixa container file export error"), std::string::npos) << joined(lines);
  EXPECT_NE(lines[0].find("the write failed: the file would be larger than the file-size limit allows"),
            std::string::npos)
      << joined(lines);
  EXPECT_EQ(joined(lines).find("Sdiffwrite"), std::string::npos) << "the library's own words stay out";
}

TEST(RixaContainerFile, OffsetAndTimeWarnings) {
  Containers cs;
  RixaTrackSt *t = rixaTrack_createEmpty(4, 1, 1, 0, 0, 0);
  // The offset puts frame 0 at 20 ms. The file stores it twice, as a table entry and in the time
  // of the first frame, so changing the entry alone makes the two disagree.
  t->sampleOffset = 20.0;
  fill(t, 4, 0);
  rixaContainer_addTrack(cs.a, 0, t, gensym("s"));
  RixaTrackSt *small = rixaTrack_createEmpty(5, 1, 1, 0, 1, 0);
  fill(small, 5, 0);
  rixaContainer_addTrack(cs.a, 0, small, gensym("tagged"));
  std::string path = tempPath("offset.rixa");
  ASSERT_EQ(rixaContainer_export(cs.a, -1, path.c_str()), 2);
  // Same file with the stored offset 5 ms earlier and the tagged track's capacity cut to 2.
  std::string bytes = readFile(path);
  size_t at = bytes.find("Rixa.Track.SampleOffset\t20\n");
  ASSERT_NE(at, std::string::npos);
  // The new text is as long as the old one, 27 bytes here and 22 for the capacity below, so the
  // chunk sizes and all later positions stay right and the values are the only damage.
  bytes.replace(at, 27, "Rixa.Track.SampleOffset\t15\n");
  at = bytes.find("Rixa.Track.Capacity\t5\n");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 22, "Rixa.Track.Capacity\t2\n");
  writeFile(path, bytes);
  console();
  ASSERT_EQ(rixaContainer_import(cs.b, 0, path.c_str()), 2);
  std::vector<std::string> lines = console();
  // One line for the offset, 20 - 15 = 5, and three for the tagged track, whose 5 frames meet a
  // capacity of 2.
  ASSERT_EQ(lines.size(), 4u) << joined(lines);
  EXPECT_EQ(lines[0], "Rixa container import warning: sample offset missmatch (5) for track 0 of buffer 0");
  EXPECT_NE(lines[1].find("time missmatch"), std::string::npos) << "frames beyond the capacity are dropped";
  EXPECT_EQ(cs.b->buffers[0][0]->sampleOffset, 20.0) << "the first frame's time wins";
  EXPECT_EQ(cs.b->buffers[0][1]->size, 2);
}

TEST(RixaContainerFile, PlainSdifFileIsNotAContainerFile) {
  Containers cs;
  buildRich(cs.b);
  RixaTrackSt *t = rixaTrack_createEmpty(4, 1, 2, 0, 1, 0);
  fill(t, 2, 0);
  // The plain export writes tracks that name a frame type in their info, so the key is needed for
  // the file to have any content.
  setInfo(t, "SDIF.FrameSignature", symAtom("1ABC"));
  rixaContainer_addTrack(cs.a, 0, t, gensym("x"));
  std::string path = tempPath("plain.sdif");
  ASSERT_EQ(rixaContainer_exportSDIF(cs.a, 0, path.c_str()), 1);
  console();
  // 0 means that the file is not for this reader, where -1 would mean a container file that could
  // not be read. A caller can thus try another reader without a console message in between.
  EXPECT_EQ(rixaContainer_import(cs.b, 0, path.c_str()), 0) << "passed on to the next reader";
  EXPECT_EQ(console().size(), 0u) << "another reader's file draws no word";
  EXPECT_EQ(cs.b->numTracks, 6) << "nothing changed";
  EXPECT_EQ(rixaContainer_import(cs.b, 0, tempPath("missing.rixa").c_str()), 0);
  EXPECT_EQ(console().size(), 0u) << "a missing or non-SDIF file is passed on silently";
}

// ---------------------------------------------------------------------------------------------
// Damaged container files: what precedes the damage is kept, with one line naming the file and
// where reading stopped; a file of which nothing can be kept changes nothing.

std::string replaceFirst(std::string s, const std::string &from, const std::string &to) {
  // If the text is not found the string comes back unchanged. The damage test checks that its
  // bytes differ from the good file, so a pattern that no longer matches is noticed there.
  size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Every track of `kept` holds the first frames of the same track of `whole`, and no more.
void expectPrefixOf(RixaContainerSt *whole, RixaContainerSt *kept, int64_t *frames) {
  // The frame count goes out through a pointer because gtest's fatal assertions need a function
  // that returns void.
  ASSERT_EQ(whole->numBuffers, kept->numBuffers);
  ASSERT_EQ(whole->numTracks, kept->numTracks);
  *frames = 0;
  for (int32_t b = 0; b < whole->numBuffers; b++)
    for (int32_t t = 0; t < whole->numTracks; t++) {
      const RixaTrackSt *w = whole->buffers[b][t], *k = kept->buffers[b][t];
      // The kept size must not exceed the original one before the frames of both sides are read by
      // the same index.
      ASSERT_LE(k->size, w->size);
      *frames += k->size;
      for (int32_t f = 0; f < k->size; f++) {
        EXPECT_EQ(rixaTrack_getTime(k, f), rixaTrack_getTime(w, f)) << b << "/" << t << " frame " << f;
        for (int32_t r = 0; k->mxData && r < (k->mxVarRows ? k->mxVarRows[f] : k->mxRows); r++)
          for (int32_t c = 0; c < k->mxCols; c++)
            EXPECT_EQ(rixaTrack_getMatrixElement(k, f, r, c), rixaTrack_getMatrixElement(w, f, r, c));
      }
    }
}

TEST(RixaContainerFile, DamagedFilesKeepWhatPrecedesTheDamage) {
  Containers cs;
  buildRich(cs.a);
  std::string path = tempPath("damage.rixa");
  ASSERT_GT(rixaContainer_export(cs.a, -1, path.c_str()), 0);
  const std::string good = readFile(path);
  int64_t allFrames = 0;
  {
    Containers whole;
    // Reads the good file first to learn how many frames a whole import gives. buildRich makes 55
    // in buffer 0 and 5 in buffer 1, 60 in all, and the damaged cases are measured against this
    // count.
    ASSERT_GT(rixaContainer_import(whole.b, 0, path.c_str()), 0);
    expectPrefixOf(cs.a, whole.b, &allFrames);
  }

  // The four outcomes go with the return values: passed on is 0, nothing kept is -1, and both
  // others give the number of tracks. They differ in the frame count, which is short for kSomeKept
  // and complete for kWholeWithWarning.
  enum Outcome { kPassedOn, kNothingKept, kSomeKept, kWholeWithWarning };
  struct Damage {
    const char *what;
    std::function<std::string(const std::string &good)> make;
    Outcome outcome;
    const char *expect;  // text the one console line holds
  } cases[] = {
      {"not SDIF", [](const std::string &g) { return "SDIX" + g.substr(4); }, kPassedOn, nullptr},
      {"header only", [](const std::string &g) { return g.substr(0, 16); }, kPassedOn, nullptr},
      {"no version",
       [](const std::string &g) {
         return replaceFirst(g, "Rixa.Container.Version", "Rixa.Container.Verzion");
       },
       kPassedOn, nullptr},
      {"truncated in the tables",
       [](const std::string &g) { return g.substr(0, g.find("Rixa.Track.Name") + 5); }, kNothingKept,
       "nothing imported"},
      {"truncated in a frame", [](const std::string &g) { return g.substr(0, g.size() - 37); }, kSomeKept,
       "frames read before it are kept"},
      {"truncated at a frame end", [](const std::string &g) { return g.substr(0, g.size() - 8); }, kSomeKept,
       "frames read before it are kept"},
      {"huge matrix rows",
       [](const std::string &g) {
         std::string s = g;
         // A matrix header is told from a frame header by the four bytes after the signature: here
         // the data type 4, there a frame size. The search string needs an explicit length because
         // of its zeros, and the search starts at the last 1TYP to pass over the tables.
         size_t at = s.find(std::string("M000\0\0\0\x04", 8), s.rfind("1TYP"));
         // This is the top byte of the row count. A count of 2 becomes 0x7F000002, far more data
         // than the file has. Frames at time 0 stand before this one, so some are left to keep.
         s[at + 8] = '\x7f';
         return s;
       },
       kSomeKept, "frames read before it are kept"},
      {"a matrix whose data type is not handled",
       [](const std::string &g) {
         std::string s = g;
         size_t at = s.find(std::string("M000\0\0\0\x04", 8), s.rfind("1TYP"));
         s[at + 6] = '\x01';
         s[at + 7] = '\x08';  // 0x0108, its values as Float4 as the frame's size field says
         return s;
       },
       kWholeWithWarning, "data type 0x0108, then Float4 used"},
      {"huge frame size",
       [](const std::string &g) {
         std::string s = g;
         size_t at = s.find(std::string("M001\0\0", 6), s.rfind("1TYP"));
         // The top byte of the frame size, found as a signature followed by two zero bytes; the
         // frame header comes before the matrix header of the same name. The matrix headers are
         // intact, so the reader can still get through the frame and loses nothing.
         s[at + 4] = '\xff';
         return s;
       },
       kWholeWithWarning, "file import warning: frame 'M001' at "},
      {"damaged type declaration",
       [](const std::string &g) {
         std::string s = g;
         size_t at = s.find("M001", s.rfind("1TYP"));
         // The byte after the signature was the blank in front of the opening brace, so the
         // definition in the type text no longer parses. The frames do not depend on it and all
         // come back.
         s[at + 4] = '\xff';
         return s;
       },
       kWholeWithWarning, "Syntax error: In Matrix Type, expected '{' alone"},
  };
  for (const Damage &d : cases) {
    SCOPED_TRACE(d.what);
    std::string bytes = d.make(good);
    // Guards the edits above: one that changed nothing would test the good file without anyone
    // noticing.
    ASSERT_NE(bytes, good);
    writeFile(path, bytes);
    // The target starts with the same content as the source. For an import that keeps nothing,
    // comparing the two containers then proves that the target was left alone.
    buildRich(cs.b);
    ListenerLog log;
    rixaContainer_addListener(cs.b, &log, ListenerLog::callback);
    console();
    int result = rixaContainer_import(cs.b, 0, path.c_str());
    std::vector<std::string> lines = console();
    rixaContainer_removeListener(cs.b, &log);
    switch (d.outcome) {
      case kPassedOn:
      case kNothingKept:
        EXPECT_EQ(result, d.outcome == kPassedOn ? 0 : -1);
        expectSameContainer(cs.a, cs.b);
        EXPECT_TRUE(log.codes.empty()) << "no notice from an import that kept nothing";
        break;
      case kSomeKept:
      case kWholeWithWarning: {
        EXPECT_EQ(result, cs.a->numTracks);
        int64_t frames = 0;
        expectPrefixOf(cs.a, cs.b, &frames);
        if (d.outcome == kSomeKept) {
          EXPECT_GT(frames, 0);
          EXPECT_LT(frames, allFrames);
        } else {
          EXPECT_EQ(frames, allFrames);
        }
        ASSERT_FALSE(log.codes.empty());
        EXPECT_EQ(log.codes.back(), RIXA_CONTAINER_REPLACED) << "the listeners hear of the new content";
        break;
      }
    }
    if (d.expect) {
      ASSERT_EQ(lines.size(), 1u) << joined(lines);
      EXPECT_NE(lines[0].find(d.expect), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find(path), std::string::npos) << "the line names the file";
      if (d.outcome != kWholeWithWarning) {
        EXPECT_NE(lines[0].find("reading stopped at byte "), std::string::npos) << lines[0];
      }
    } else {
      EXPECT_TRUE(lines.empty()) << joined(lines);
    }
    // Empties the target so that buildRich starts from an empty container in the next round.
    rixaContainer_clear(cs.b);
  }
}

// Tracks saved full are read into storage that is not cleared first: whatever a damaged file leaves
// unread must still be as a new track's (zero values and times, no items), and every frame read
// exactly what was saved, the frames that take the short way (a new frame filled whole, later than
// the last) and those that do not (equal and out-of-order times, labels, rows of another count).
TEST(RixaContainerFile, FullTracksCutShortKeepCleanStorageBeyondTheirFrames) {
  Containers cs;
  // Size and capacity are both 24, and the other two tracks are filled to the last frame as well.
  // Together they have 24 + 20 + 16 = 60 frames, the number that the shortened files must stay
  // below.
  RixaTrackSt *values = rixaTrack_createEmpty(24, 1, 3, 0, 1, 0);
  fill(values, 24, 2.0);  // pairs of equal times
  rixaContainer_addTrack(cs.a, 0, values, gensym("values"));
  RixaTrackSt *rows = rixaTrack_createEmpty(20, 3, 2, RIXA_NONNUM_LABEL, 1, 1);
  fill(rows, 20, -1.0);
  rixaContainer_addTrack(cs.a, 0, rows, gensym("rows"));
  RixaTrackSt *sampled = rixaTrack_createEmpty(16, 2, 2, 0, 0, 0);
  fill(sampled, 16, 5.0);
  rixaContainer_addTrack(cs.a, 0, sampled, gensym("sampled"));
  std::string path = tempPath("full.rixa");
  ASSERT_GT(rixaContainer_export(cs.a, -1, path.c_str()), 0);
  const std::string good = readFile(path);

  // The whole file, one that lost its last 8 bytes, and cuts at three quarters and two thirds. The
  // first shows that full tracks come back unchanged, the others leave frames unread in tracks
  // whose capacity was reserved in full.
  for (size_t cut : {good.size(), good.size() - 8, good.size() * 3 / 4, good.size() * 2 / 3}) {
    SCOPED_TRACE(cut);
    writeFile(path, good.substr(0, cut));
    Containers load;
    console();
    ASSERT_EQ(rixaContainer_import(load.b, 0, path.c_str()), 3);
    std::vector<std::string> lines = console();
    int64_t frames = 0;
    expectPrefixOf(cs.a, load.b, &frames);
    if (cut == good.size()) {
      expectSameContainer(cs.a, load.b);
    } else {
      EXPECT_LT(frames, 60);
    }
    for (int32_t t = 0; t < 3; t++) {
      const RixaTrackSt *k = load.b->buffers[0][t];
      const RixaTrackSt *w = cs.a->buffers[0][t];
      ASSERT_EQ(k->capacity, w->capacity);
      for (int32_t f = 0; f < k->size; f++) {
        if (k->timeTags) {
          EXPECT_EQ(k->timeTags[f], w->timeTags[f]) << t << " frame " << f;
        }
        if (k->nonNumData) {
          EXPECT_EQ(k->nonNumData[f], w->nonNumData[f]) << t << " frame " << f;
        }
      }
      size_t values = (size_t)k->mxRows * k->mxCols;
      // From the first unread frame to the capacity, each value, time and item must look
      // untouched. Storage that was reserved without clearing and then not filled would show its
      // old content here.
      for (int32_t f = k->size; f < k->capacity; f++) {
        for (size_t i = 0; i < values; i++) EXPECT_EQ(k->mxData[f * values + i], 0.0f) << t << " frame " << f;
        if (k->timeTags) {
          EXPECT_EQ(k->timeTags[f], 0.0) << t << " frame " << f;
        }
        if (k->nonNumData) {
          EXPECT_EQ(k->nonNumData[f], nullptr) << t << " frame " << f;
        }
      }
    }
  }
}

using Table = std::vector<std::pair<std::string, std::string>>;

// Writes a container-like file from name-value tables and float frames of matrix and frame M000.
struct CraftFrame {
  // The stream id is the slot in the container format, buffer * 10000 + track. Times are in
  // seconds, and the values are the same 1.5 everywhere because these files are about shapes and
  // positions.
  uint32_t stream;
  double seconds;
  uint32_t rows, cols;
};
void craftFile(const std::string &path, const std::vector<Table> &tables,
               const std::vector<CraftFrame> &frames) {
  SdifSetExitFunc(nullptr);
  // Initialises the library if that has not happened yet, so the helper also works when no import
  // or export ran before it in the process.
  SdifGenInitCond(nullptr);
  SdifFileP f = SdifFOpen(path.c_str(), eWriteFile);
  ASSERT_TRUE(f);
  for (const Table &t : tables) {
    // Opens a new name-value table per entry of the list; the pairs that follow go into the table
    // opened last. The order matters, since a container file has its container table first.
    SdifNameValuesLNewTable(SdifFNameValueList(f), _SdifNVTStreamID);
    for (auto &kv : t) SdifNameValuesLPutCurrNVT(SdifFNameValueList(f), kv.first.c_str(), kv.second.c_str());
  }
  // The general header and the text chunks have to be written before the first frame. walkSdif
  // holds written files to the same order.
  SdifFWriteGeneralHeader(f);
  SdifFWriteAllASCIIChunks(f);
  for (const CraftFrame &fr : frames) {
    std::vector<float> values((size_t)fr.rows * fr.cols, 1.5f);
    SdifFWriteFrameAndOneMatrix(f, SdifStringToSignature("M000"), fr.stream, fr.seconds,
                                SdifStringToSignature("M000"), Float4, fr.rows, fr.cols, values.data());
  }
  SdifFClose(f);
}

TEST(RixaContainerFile, DamagedSizesAreRefusedBeforeAllocating) {
  const Table container = {{"Rixa.Container.Version", "1.2"},
                           {"Rixa.Container.NumBuffers", "1"},
                           {"Rixa.Container.NumTracks", "1"}};
  const Table track = {{"Rixa.Track.BufferIndex", "0"},
                       {"Rixa.Track.Index", "0"},
                       {"Rixa.Track.MxRows", "2"},
                       {"Rixa.Track.MxCols", "2"},
                       {"Rixa.Track.Capacity", "4"}};
  // Works on a copy, so the two sound tables serve all cases and calls can be nested to change two
  // keys. A key that is not in the table changes nothing.
  auto with = [](Table t, const char *key, const char *value) {
    for (auto &kv : t)
      if (kv.first == key) kv.second = value;
    return t;
  };
  // Cases with an expected reason must be refused, the others load one track and give the listed
  // warnings. A 3 x 2 matrix in a 2 x 2 track exceeds it by +1 x +0; a frame at -0.001 s after one
  // at 0 is 1 ms back. 1000 tracks in 5000 buffers would need 5 million slots. The index "x" is no
  // number and is reported as -2147483648. Frames of streams 7 and 1234567, which match no slot,
  // are dropped without a line.
  struct Case {
    const char *what;
    std::vector<Table> tables;
    std::vector<CraftFrame> frames;
    const char *expect;         // the error's reason; null: the file loads
    const char *warnings = "";  // what a file that loads says, line by line
  } cases[] = {
      {"sound", {container, track}, {{0, 0.0, 2, 2}, {0, 0.001, 1, 2}}, nullptr},
      {"huge rows", {container, with(track, "Rixa.Track.MxRows", "99999999999")}, {}, "invalid track shape"},
      {"huge columns", {container, with(track, "Rixa.Track.MxCols", "100000000")}, {}, "invalid track shape"},
      {"negative capacity",
       {container, with(track, "Rixa.Track.Capacity", "-4")},
       {},
       "invalid track capacity"},
      {"huge buffer count",
       {with(container, "Rixa.Container.NumBuffers", "2000000"), track},
       {},
       "invalid number"},
      {"too many tracks", {with(container, "Rixa.Container.NumTracks", "1001"), track}, {}, "invalid number"},
      {"too many slots",
       {with(with(container, "Rixa.Container.NumTracks", "1000"), "Rixa.Container.NumBuffers", "5000"),
        track},
       {},
       "invalid number"},
      // Readable faults: skipped tables and frames, each with its warning, and the rest loads.
      {"matrix beyond the track",
       {container, track},
       {{0, 0.0, 3, 2}, {0, 0.001, 2, 3}},
       nullptr,
       "Rixa container import warning: matrix dimensions missmatch (+1 x +0) for track 0 of buffer 0\n"
       "Rixa container import warning: matrix dimensions missmatch (+0 x +1) for track 0 of buffer 0\n"},
      {"frame before the last",
       {container, track},
       {{0, 0.0, 2, 2}, {0, -0.001, 2, 2}},
       nullptr,
       "Rixa container import warning: time missmatch (-1) for track 0 of buffer 0\n"},
      {"stream of no track", {container, track}, {{7, 0.0, 1, 1}, {1234567, 0.0, 1, 1}}, nullptr},
      {"bad indexes",
       {container, with(track, "Rixa.Track.Index", "3"), with(track, "Rixa.Track.BufferIndex", "x"),
        with(track, "Rixa.Track.BufferIndex", "1"), track},
       {},
       nullptr,
       "Rixa container import error: found invalid track index 3\n"
       "Rixa container import error: missing buffer index -2147483648\n"
       "Rixa container import error: found invalid buffer index 1\n"},
  };
  std::string path = tempPath("crafted.rixa");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    craftFile(path, c.tables, c.frames);
    Containers cs;
    console();
    int result = rixaContainer_import(cs.b, 0, path.c_str());
    std::vector<std::string> lines = console();
    if (c.expect) {
      EXPECT_EQ(result, -1);
      // The target was empty before, so a count of 0 shows that a refused file leaves no
      // half-built tracks behind.
      EXPECT_EQ(cs.b->numTracks, 0) << "nothing added";
      ASSERT_EQ(lines.size(), 1u) << joined(lines);
      EXPECT_NE(lines[0].find(c.expect), std::string::npos) << lines[0];
    } else {
      EXPECT_EQ(result, 1) << joined(lines);
      EXPECT_EQ(joined(lines), c.warnings) << "skipped parts are reported";
      ASSERT_EQ(cs.b->numTracks, 1);
      EXPECT_EQ(cs.b->buffers[0][0]->capacity, 4);
    }
  }
}

// Size keys reserve no more than the file's data can fill: 40 tracks asking for 30 million frames
// each from a small file load with capacities the file could fill.
TEST(RixaContainerFile, CapacityKeysAreBoundByTheFileData) {
  std::vector<Table> tables = {{{"Rixa.Container.Version", "1.2"},
                                {"Rixa.Container.NumBuffers", "1"},
                                {"Rixa.Container.NumTracks", "40"}}};
  // A frame of 4 x 4 floats takes 64 bytes, so 30 million frames would need 1.92 GB per track and
  // 76.8 GB for the 40. The file itself holds three frames.
  for (int i = 0; i < 40; i++)
    tables.push_back({{"Rixa.Track.BufferIndex", "0"},
                      {"Rixa.Track.Index", std::to_string(i)},
                      {"Rixa.Track.MxRows", "4"},
                      {"Rixa.Track.MxCols", "4"},
                      {"Rixa.Track.Capacity", "30000000"}});
  std::string path = tempPath("capacity.rixa");
  craftFile(path, tables, {{0, 0.0, 4, 4}, {0, 0.001, 4, 4}, {1, 0.0, 4, 4}});
  long fileBytes = (long)readFile(path).size();
  Containers cs;
  console();
  ASSERT_EQ(rixaContainer_import(cs.b, 0, path.c_str()), 40) << joined(console());
  EXPECT_EQ(cs.b->buffers[0][0]->size, 2);
  // Summed as a double, so that the total cannot overflow should the capacities be taken from the
  // file after all.
  double reserved = 0;
  for (int i = 0; i < 40; i++) {
    const RixaTrackSt *t = cs.b->buffers[0][i];
    EXPECT_LT(t->capacity, 30000000) << "track " << i;
    reserved += (double)t->capacity * t->mxRows * t->mxCols * 4;
  }
  // The allowance is 64 KiB for each of the 40 tracks, 2,621,440 bytes, plus sixteen times the
  // file size. It grows with the data in the file and not with the numbers written in the keys.
  EXPECT_LT(reserved, 40.0 * (64 << 10) + 16.0 * fileBytes)
      << "no more than the file could fill, past 64 KiB each";
}

// ---------------------------------------------------------------------------------------------
// Plain SDIF

RixaTrackSt *sdifTrack(RixaContainerSt *c, const char *name, int32_t rows, int32_t cols, int nonNum,
                       int tagged, int var, const char *frame, const char *matrix, long stream,
                       int32_t frames) {
  // Adds one filled track of 64 frames capacity to buffer 0 and returns it; the container owns it
  // from then on. A null signature or a negative stream leaves the key out, which is how tests
  // reach the defaults for the matrix type and the stream.
  RixaTrackSt *t = rixaTrack_createEmpty(64, rows, cols, nonNum, tagged, var);
  fill(t, frames, 3.0);
  if (frame) setInfo(t, "SDIF.FrameSignature", symAtom(frame));
  if (matrix) setInfo(t, "SDIF.MatrixSignature", symAtom(matrix));
  if (stream >= 0) setInfo(t, "SDIF.StreamId", longAtom(stream));
  rixaContainer_addTrack(c, 0, t, gensym(name));
  return t;
}

TEST(RixaSdifFile, ExportThenImportKeepsEveryTrackKind) {
  Containers cs;
  // This track and the next share stream 3, frame type 1TRC and the same times, so each frame of
  // the file carries both matrices. On import they become two tracks again, told apart by the
  // matrix part of their names.
  RixaTrackSt *trc = sdifTrack(cs.a, "trc", 3, 4, 0, 1, 1, "1TRC", "1TRC", 3, 12);
  RixaTrackSt *fq0 = sdifTrack(cs.a, "fq0", 1, 2, 0, 1, 0, "1TRC", "1FQ0", 3, 12);
  RixaTrackSt *lab = sdifTrack(cs.a, "lab", 1, 0, RIXA_NONNUM_LABEL, 1, 0, "1MRK", "1LAB", -1, 6);
  RixaTrackSt *times = sdifTrack(cs.a, "times", 1, 0, 0, 1, 0, "1XYZ", nullptr, -1, 5);
  RixaTrackSt *own = sdifTrack(cs.a, "own", 2, 2, 0, 1, 0, "XABC", nullptr, -1, 4);
  rixaTrack_setMxColName(own, 0, gensym("b"));
  rixaTrack_setMxColName(own, 1, gensym("a"));
  // A track with the frame signature 1NVT stands for a name-value table. It has no frames, and its
  // info entries are what is written; TableName gives the last part of the name it gets on import.
  RixaTrackSt *nvt = rixaTrack_createEmpty(0, 0, 0, 0, 0, 0);
  setInfo(nvt, "SDIF.FrameSignature", symAtom("1NVT"));
  setInfo(nvt, "TableName", symAtom("hdr"));
  setInfo(nvt, "gain", floatAtom(0.5));
  rixaContainer_addTrack(cs.a, 0, nvt, gensym("nvt"));
  sdifTrack(cs.a, "nosig", 1, 1, 0, 1, 0, nullptr, nullptr, -1, 3);

  std::string path = tempPath("kinds.sdif");
  console();
  EXPECT_EQ(rixaContainer_exportSDIF(cs.a, 0, path.c_str()), 5 + 1) << "five matrix entries and one table";
  EXPECT_EQ(joined(console()),
            "Rixa SDIF export: track 'nosig' is not written: its info has no SDIF.FrameSignature (four "
            "characters, such as XTRK)\n")
      << "the track left out says so";

  t_atom_long id;
  // Names are built as prefix, stream, frame type and matrix type. A stream of frames without
  // matrices has no last part, as p-1-1XYZ, and a table becomes p-NVT- with its own name.
  ASSERT_EQ(rixaContainer_importSDIF(cs.b, 0, "p", path.c_str(), "", nullptr), 6);
  EXPECT_EQ(joined(console()), "");
  // Stream 3 is taken by the first two tracks, so the three without an id get 0, 1 and 2 in
  // container order.
  struct Expect {
    const char *name;
    RixaTrackSt *source;
    long stream;
  } expects[] = {{"p-3-1TRC-1TRC", trc, 3},
                 {"p-3-1TRC-1FQ0", fq0, 3},
                 {"p-0-1MRK-1LAB", lab, 0},
                 {"p-1-1XYZ", times, 1},
                 {"p-2-XABC-XABC", own, 2}};
  for (const Expect &e : expects) {
    SCOPED_TRACE(e.name);
    RixaTrackSt *t = rixaContainer_getTrackByName(cs.b, 0, gensym(e.name));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->size, e.source->size);
    ASSERT_TRUE(rixaTrack_getInfoInt(t, gensym("SDIF.StreamId"), &id));
    EXPECT_EQ(id, e.stream) << "streams without id take the smallest free one in order";
    for (int32_t f = 0; f < t->size; f++) {
      EXPECT_EQ(t->timeTags[f], e.source->timeTags[f]);
      if (e.source->nonNumType == RIXA_NONNUM_LABEL) {
        EXPECT_EQ(t->nonNumData[f], e.source->nonNumData[f]);
      }
      // The row count comes from the source, because the imported track may have a fixed number of
      // rows. Sources without matrix data, the label and the time track, have nothing to compare
      // here.
      int32_t rows = e.source->mxVarRows ? e.source->mxVarRows[f] : e.source->mxRows;
      if (t->mxVarRows && e.source->mxData) {
        EXPECT_EQ(t->mxVarRows[f], rows);
      }
      for (int32_t r = 0; r < rows && e.source->mxData; r++)
        for (int32_t c = 0; c < e.source->mxCols; c++)
          EXPECT_EQ(rixaTrack_getMatrixElement(t, f, r, c), rixaTrack_getMatrixElement(e.source, f, r, c));
    }
  }
  RixaTrackSt *back = rixaContainer_getTrackByName(cs.b, 0, gensym("p-2-XABC-XABC"));
  EXPECT_EQ(rixaTrack_getMxColName(back, 0), gensym("b")) << "the file's type names the columns";
  RixaTrackSt *table = rixaContainer_getTrackByName(cs.b, 0, gensym("p-NVT-hdr"));
  ASSERT_TRUE(table);
  double gain = 0;
  EXPECT_TRUE(rixaTrack_getInfoFloat(table, gensym("gain"), &gain));
  EXPECT_EQ(gain, 0.5) << "float info keeps its fraction";
}

// Columns without names come back without names, wherever they stand among named ones; named
// columns keep their names.
TEST(RixaSdifFile, UnnamedColumnsStayUnnamed) {
  // The mixed cases matter because the type text has to put a word in the place of an unnamed
  // column, and the import must turn just those words back into no name.
  struct Case {
    const char *what;
    std::vector<const char *> names;  // null: unnamed
  } cases[] = {
      {"all unnamed", {nullptr, nullptr, nullptr, nullptr}},
      {"a named column among unnamed ones", {nullptr, "b", nullptr, nullptr}},
      {"named columns around unnamed ones", {"a", nullptr, nullptr, "d"}},
  };
  std::string path = tempPath("unnamed.sdif");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Containers cs;
    RixaTrackSt *t = sdifTrack(cs.a, "t", 1, (int32_t)c.names.size(), 0, 1, 0, "XUNN", nullptr, 1, 3);
    for (size_t i = 0; i < c.names.size(); i++)
      rixaTrack_setMxColName(t, (int32_t)i, c.names[i] ? gensym(c.names[i]) : nullptr);
    console();
    // The one-track export returns frames, 3 here, while the container export returns written
    // entries. Since the file gives a single track, the import uses the prefix as its whole name.
    ASSERT_EQ(rixaTrack_exportSDIF(t, path.c_str()), 3);
    ASSERT_EQ(rixaContainer_importSDIF(cs.b, 0, "t", path.c_str(), "", nullptr), 1);
    EXPECT_EQ(joined(console()), "");
    RixaTrackSt *back = rixaContainer_getTrackByName(cs.b, 0, gensym("t"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->mxCols, (int32_t)c.names.size());
    for (size_t i = 0; i < c.names.size(); i++)
      EXPECT_EQ(rixaTrack_getMxColName(back, (int32_t)i), c.names[i] ? gensym(c.names[i]) : nullptr) << i;
  }
}

// A one-track read keeps as many frames as the track holds, and says so when the file has more.
TEST(RixaSdifFile, OneTrackReadIntoASmallerTrackSaysWhatItKept) {
  Containers cs;
  RixaTrackSt *src = sdifTrack(cs.a, "src", 1, 2, 0, 1, 0, "XABC", nullptr, 1, 10);
  std::string path = tempPath("smaller.sdif");
  ASSERT_EQ(rixaTrack_exportSDIF(src, path.c_str()), 10);
  // The capacities lie around the 10 frames of the file: 9 also checks the singular in the
  // message, and 10 that an exact fit gives no warning.
  struct Case {
    int32_t capacity;
    int kept;
    const char *says;  // part of the one warning line, null for none
  } cases[] = {
      {4, 4, "the file has 10 frames for the track, which holds 4: 6 are not kept"},
      {9, 9, "the file has 10 frames for the track, which holds 9: 1 is not kept"},
      {10, 10, nullptr},
      {64, 10, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.capacity);
    // Not added to a container, so the test deletes the track itself at the end of the round.
    RixaTrackSt *dst = rixaTrack_createEmpty(c.capacity, 1, 2, 0, 1, 0);
    console();
    EXPECT_EQ(rixaTrack_importSDIF(dst, path.c_str(), "", nullptr), c.kept);
    for (int32_t f = 0; f < dst->size; f++)
      EXPECT_EQ(rixaTrack_getMatrixElement(dst, f, 0, 1), rixaTrack_getMatrixElement(src, f, 0, 1)) << f;
    std::vector<std::string> lines = console();
    if (!c.says) {
      EXPECT_TRUE(lines.empty()) << joined(lines);
    } else {
      ASSERT_EQ(lines.size(), 1u) << joined(lines);
      EXPECT_EQ(lines[0].rfind("Rixa SDIF file import warning: ", 0), 0u) << lines[0];
      EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    }
    rixaTrack_delete(dst);
  }
}

TEST(RixaSdifFile, WrittenFileIsPlainSdifByteForByte) {
  Containers cs;
  RixaTrackSt *trc = sdifTrack(cs.a, "trc", 3, 4, 0, 1, 1, "1TRC", "1TRC", 3, 12);
  sdifTrack(cs.a, "fq0", 1, 2, 0, 1, 0, "1TRC", "1FQ0", 3, 12);
  sdifTrack(cs.a, "lab", 1, 0, RIXA_NONNUM_LABEL, 1, 0, "1MRK", "1LAB", -1, 6);
  sdifTrack(cs.a, "times", 1, 0, 0, 1, 0, "1XYZ", nullptr, -1, 5);
  RixaTrackSt *own = sdifTrack(cs.a, "own", 2, 3, 0, 1, 0, "XABC", nullptr, -1, 4);
  // Column 1 stays without a name and appears as "unnamed" in the type text. The semicolon in the
  // name of column 2 would end a component, so it is written as an underscore.
  rixaTrack_setMxColName(own, 0, gensym("b"));
  rixaTrack_setMxColName(own, 2, gensym("a;c"));
  RixaTrackSt *nvt = rixaTrack_createEmpty(0, 0, 0, 0, 0, 0);
  setInfo(nvt, "SDIF.FrameSignature", symAtom("1NVT"));
  setInfo(nvt, "TableName", symAtom("tab\there"));
  rixaContainer_addTrack(cs.a, 0, nvt, gensym("nvt"));
  std::string path = tempPath("bytes.sdif");
  ASSERT_EQ(rixaContainer_exportSDIF(cs.a, 0, path.c_str()), 5 + 1);
  WalkedFile w = walkSdif(readFile(path));
  ASSERT_EQ(joined(w.faults), "");

  ASSERT_EQ(w.tables.size(), 1u);
  EXPECT_EQ(w.tables[0]["TableName"], "tab here") << "a tab would split the entry";
  EXPECT_EQ(w.matrixTypes["XABC"], (std::vector<std::string>{"b", "unnamed", "a_c"}));
  EXPECT_EQ(w.matrixTypes.count("1TRC"), 0u) << "standard types are not written again";
  EXPECT_EQ(w.frameTypes["1TRC"], (std::vector<std::pair<std::string, std::string>>{{"1FQ0", "unnamed"}}))
      << "a standard frame type is extended by its missing component only";
  // The tables tell which types a reader knows without a definition. 1FQ0 is missing from the
  // components of 1TRC on purpose: the file has to add it, and the check would fail if it did not.
  expectTypesDefined(w, {{"1TRC", {"1TRC"}}, {"1MRK", {"1BEG", "1END", "1SEG", "1LAB"}}},
                     {"1TRC", "1FQ0", "1LAB"});

  std::map<uint32_t, int> frames;
  for (const WalkedFrame *f : dataFrames(w)) {
    frames[f->stream]++;
    // Both tracks of this stream have 12 frames with equal times, so they meet in 12 frames of two
    // matrices each. The matrix order follows the track order in the container.
    if (f->stream == 3) {
      ASSERT_EQ(f->matrices.size(), 2u) << "both tracks of stream 3 share each frame";
      EXPECT_EQ(f->matrices[0].signature, "1TRC");
      EXPECT_EQ(f->matrices[1].signature, "1FQ0");
      EXPECT_LE(f->matrices[0].rows, (uint32_t)trc->mxRows);
    }
    if (f->signature == "1XYZ") {
      EXPECT_EQ(f->count, 0u) << "times only";
    }
  }
  EXPECT_EQ(frames[3], 12) << "frames of equal times stay frames of their own";
  EXPECT_EQ(frames[0], 6) << "a frame whose label is empty still goes out, without matrix";
}

TEST(RixaSdifFile, SelectionsAndInfoParameters) {
  Containers cs;
  sdifTrack(cs.a, "a", 1, 2, 0, 1, 0, "1TRC", "1TRC", 1, 5);
  sdifTrack(cs.a, "b", 1, 3, 0, 1, 0, "1FQ0", "1FQ0", 2, 7);
  std::string path = tempPath("select.sdif");
  ASSERT_EQ(rixaContainer_exportSDIF(cs.a, 0, path.c_str()), 2);

  // Entries in the description's info are given to the imported track. SDIF.MatrixName is a key
  // that the import can also set from the file, so it shows which of the two is applied last.
  RixaTrackDescriptionSt params;
  ASSERT_TRUE(RixaTrackDescription_init(&params));
  t_atom k = symAtom("gui"), v = symAtom("bpf");
  rixaHash_insert(&params.info, &k, &v);
  k = symAtom("SDIF.MatrixName");
  v = symAtom("mine");
  rixaHash_insert(&params.info, &k, &v);
  // The selection "#2" picks stream 2, and ":1XYZ" below picks a frame type that the file does not
  // have. An import that selects nothing returns -1 with one line and adds no track.
  EXPECT_EQ(rixaContainer_importSDIF(cs.b, 0, "s", path.c_str(), "#2", &params), 1) << "stream 2 only";
  RixaTrackSt *t = rixaContainer_getTrackByName(cs.b, 0, gensym("s"));
  ASSERT_TRUE(t) << "a single track takes the prefix";
  EXPECT_EQ(t->size, 7);
  // The written track had room for 64 frames. The capacity of an imported track follows the frames
  // in the file instead.
  EXPECT_EQ(t->capacity, 7) << "no more frames than the file has";
  t_symbol *gui = nullptr, *name = nullptr;
  EXPECT_TRUE(rixaTrack_getInfoSymbol(t, gensym("gui"), &gui));
  EXPECT_EQ(gui, gensym("bpf"));
  EXPECT_TRUE(rixaTrack_getInfoSymbol(t, gensym("SDIF.MatrixName"), &name));
  EXPECT_EQ(name, gensym("mine")) << "the user's entries go in after the file's and win";
  RixaTrackDescription_deinit(&params);

  console();
  EXPECT_EQ(rixaContainer_importSDIF(cs.b, 0, "n", path.c_str(), ":1XYZ", nullptr), -1) << "nothing selected";
  std::vector<std::string> lines = console();
  ASSERT_EQ(lines.size(), 1u) << joined(lines);
  EXPECT_NE(lines[0].find("selects nothing"), std::string::npos) << lines[0];
  EXPECT_EQ(cs.b->numTracks, 1);
}

TEST(RixaSdifFile, OneTrackImportMapsColumnsByName) {
  Containers cs;
  RixaTrackSt *src = sdifTrack(cs.a, "src", 1, 2, 0, 1, 0, "XABC", "XABC", 0, 4);
  rixaTrack_setMxColName(src, 0, gensym("a"));
  rixaTrack_setMxColName(src, 1, gensym("b"));
  std::string path = tempPath("onetrack.sdif");
  ASSERT_EQ(rixaTrack_exportSDIF(src, path.c_str()), 4);

  RixaTrackSt *dst = rixaTrack_createEmpty(8, 1, 2, 0, 1, 0);
  rixaTrack_setMxColName(dst, 0, gensym("b"));
  rixaTrack_setMxColName(dst, 1, gensym("a"));
  ASSERT_EQ(rixaTrack_importSDIF(dst, path.c_str(), "", nullptr), 4);
  for (int32_t f = 0; f < 4; f++) {
    // The columns of the target stand in the opposite order, b then a. Matching by name puts
    // source column 1 into target column 0; matching by position would swap the values.
    EXPECT_EQ(rixaTrack_getMatrixElement(dst, f, 0, 0), rixaTrack_getMatrixElement(src, f, 0, 1));
    EXPECT_EQ(rixaTrack_getMatrixElement(dst, f, 0, 1), rixaTrack_getMatrixElement(src, f, 0, 0));
  }

  // A file damaged in its last frame keeps the frames before; one damaged in its first frame leaves
  // the track as it was.
  std::string bytes = readFile(path);
  // A frame of this file takes 48 bytes: 24 of frame header, 16 of matrix header and 8 for two
  // floats. Losing 12 bytes reaches into the last matrix header and leaves the three frames before
  // it whole.
  writeFile(path, bytes.substr(0, bytes.size() - 12));
  console();
  EXPECT_EQ(rixaTrack_importSDIF(dst, path.c_str(), "", nullptr), 3);
  std::vector<std::string> lines = console();
  ASSERT_EQ(lines.size(), 1u) << joined(lines);
  EXPECT_EQ(lines[0].rfind("Rixa SDIF file import error", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("the 3 frames read before it are kept"), std::string::npos) << lines[0];
  size_t first = bytes.find("XABC", bytes.rfind("1TYP") + 4);
  ASSERT_NE(first, std::string::npos);
  // What is left of the file has no complete frame, so the import returns 0. The target still
  // holds the 3 frames of the import before, which shows that it is not cleared until there is
  // something to put in.
  writeFile(path, bytes.substr(0, first + 30));
  EXPECT_EQ(rixaTrack_importSDIF(dst, path.c_str(), "", nullptr), 0);
  EXPECT_EQ(dst->size, 3) << "the track keeps its frames";
  lines = console();
  ASSERT_EQ(lines.size(), 1u) << joined(lines);
  EXPECT_NE(lines[0].find("nothing imported"), std::string::npos) << lines[0];
  rixaTrack_delete(dst);
}

// Bytes of a plain SDIF file built by hand, big-endian.
struct Sdif {
  // The calls append bytes in file order and return the object, so a frame reads as one chain.
  // Nothing is checked or padded, which lets a test write wrong sizes; for a good file the caller
  // adds the padding with zeros.
  std::string b;
  // The general header takes 16 bytes with the same values that walkSdif asks for, so the first
  // frame starts at byte 16.
  Sdif() { sig("SDIF").u32(8).u32(3).u32(1); }
  Sdif &sig(const char *s) {
    b.append(s, 4);
    return *this;
  }
  Sdif &u32(uint32_t x) {
    // The highest byte goes first: shifts of 24, 16, 8 and 0 bits.
    for (int i = 3; i >= 0; --i) b.push_back((char)(x >> (8 * i)));
    return *this;
  }
  Sdif &f32(float f) {
    uint32_t x;
    std::memcpy(&x, &f, 4);
    return u32(x);
  }
  Sdif &f64(double d) {
    uint64_t x;
    std::memcpy(&x, &d, 8);
    return u32((uint32_t)(x >> 32)).u32((uint32_t)x);
  }
  Sdif &zeros(size_t n) {
    b.append(n, '\0');
    return *this;
  }
  Sdif &frame(const char *s, uint32_t size, double t, uint32_t id, uint32_t n) {
    // The size is passed in as written, not computed: 16 for time, stream and count plus the bytes
    // of the matrices with their headers and padding.
    return sig(s).u32(size).f64(t).u32(id).u32(n);
  }
  Sdif &matrix(const char *s, uint32_t type, uint32_t rows, uint32_t cols) {
    return sig(s).u32(type).u32(rows).u32(cols);
  }
  // A good 1FQ0 frame of one 1 x 2 matrix holding (v, v + 1).
  Sdif &good(double t, float v) {
    // 16 bytes for the rest of the frame header and 24 for the matrix, made of its header and two
    // floats. With signature and size field a good frame takes 48 bytes, the step behind the byte
    // positions in the expected messages.
    return frame("1FQ0", 16 + 24, t, 1, 1).matrix("1FQ0", Float4, 1, 2).f32(v).f32(v + 1);
  }
};

// Damage that the plain import reads through, keeping every readable frame, each with one warning
// line naming the file.
TEST(RixaSdifFile, DamagedButReadableFilesKeepTheirFrames) {
  struct Case {
    const char *what;
    std::string bytes;
    std::vector<float> firstValues;  // column 0 of the frames kept, in order
  };
  std::vector<Case> cases;
  // The true size is 40, so the field says 24, 32, 48 or 56. For the larger values zeros fill the
  // frame up to the announced end. In all four cases the matrix header still tells where the data
  // is, so the middle frame is kept.
  for (int delta : {-16, -8, 8, 16}) {
    Sdif s;
    s.good(0.0, 1)
        .frame("1FQ0", (uint32_t)(16 + 24 + delta), 0.1, 1, 1)
        .matrix("1FQ0", Float4, 1, 2)
        .f32(3)
        .f32(4);
    if (delta > 0) s.zeros((size_t)delta);
    s.good(0.2, 5);
    cases.push_back(
        {delta < 0 ? "size field too small" : "size field too large, zero padded", s.b, {1, 3, 5}});
  }
  {
    Sdif s;
    // Two 8-byte elements take 16 bytes, which with the matrix header is the 32 in the size. The
    // size agrees with Int8, so the matrix is passed over and the frame adds no values.
    s.good(0.0, 1).frame("1FQ0", 16 + 32, 0.1, 1, 1).matrix("1FQ0", Int8, 1, 2).zeros(16).good(0.2, 5);
    cases.push_back({"Int8 matrix between two good frames", s.b, {1, 5}});
  }
  // One to three bytes are too few for a frame header or even a signature. Both frames are
  // complete by then and stay.
  for (int stray = 1; stray <= 3; ++stray) {
    Sdif s;
    s.good(0.0, 1).good(0.1, 3).zeros((size_t)stray);
    cases.push_back({"stray bytes after the last frame", s.b, {1, 3}});
  }
  {
    Sdif s;
    // The frame announces two matrices and a size for both, 2 * 24 = 48 bytes, but the file ends
    // after the first. That first matrix is complete and its frame is kept.
    s.good(0.0, 1).good(0.1, 3).frame("1FQ0", 16 + 48, 0.2, 1, 2).matrix("1FQ0", Float4, 1, 2).f32(5).f32(6);
    cases.push_back({"missing last matrix", s.b, {1, 3, 5}});
  }
  std::string path = tempPath("readable.sdif");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path, c.bytes);
    Containers cs;
    console();
    ASSERT_EQ(rixaContainer_importSDIF(cs.b, 0, "d", path.c_str(), "", nullptr), 1);
    RixaTrackSt *t = rixaContainer_getTrackByName(cs.b, 0, gensym("d"));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->size, (int32_t)c.firstValues.size());
    for (int32_t f = 0; f < t->size; f++)
      EXPECT_EQ(rixaTrack_getMatrixElement(t, f, 0, 0), c.firstValues[f]) << f;
    std::vector<std::string> lines = console();
    ASSERT_EQ(lines.size(), 1u) << joined(lines);
    EXPECT_EQ(lines[0].rfind("Rixa SDIF file import warning: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
  }
}

TEST(RixaSdifFile, DamagedPlainFilesKeepWhatPrecedesTheDamage) {
  Containers cs;
  // Both tracks use stream 1 but different frame types, so they are written as frames of their own
  // and come back as two tracks.
  sdifTrack(cs.a, "a", 2, 2, 0, 1, 1, "1TRC", "1TRC", 1, 20);
  sdifTrack(cs.a, "l", 1, 0, RIXA_NONNUM_LABEL, 1, 0, "1MRK", "1LAB", 1, 20);
  std::string path = tempPath("damaged.sdif");
  ASSERT_EQ(rixaContainer_exportSDIF(cs.a, 0, path.c_str()), 2);
  const std::string good = readFile(path);
  struct Case {
    const char *what;
    std::string bytes;
    int result;
    const char *expect;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 20), 2, "frames read before it are kept"},
      {"truncated in the first frame header", good.substr(0, good.find("1TRC", good.rfind("1TYP") + 4) + 8),
       -1, "nothing imported"},
      {"huge rows in the first matrix",
       [&] {
         std::string s = good;
         // A signature followed by data type 4 is a matrix header, since a frame size is at least
         // 16. Setting the top byte of the rows in the first such header leaves no frame before
         // the damage, and the import gives nothing; the case below does the same to the last
         // header and keeps the frames before it.
         size_t at = s.find(std::string("1TRC\0\0\0\x04", 8));
         s[at + 8] = '\x40';
         return s;
       }(),
       -1, "nothing imported"},
      {"huge rows in the last matrix",
       [&] {
         std::string s = good;
         size_t at = s.rfind(std::string("1TRC\0\0\0\x04", 8));
         s[at + 8] = '\x40';
         return s;
       }(),
       2, "frames read before it are kept"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path, c.bytes);
    Containers target;
    console();
    EXPECT_EQ(rixaContainer_importSDIF(target.b, 0, "d", path.c_str(), "", nullptr), c.result);
    // An import that fails must add no track at all, not even the ones it has already seen the
    // types of.
    EXPECT_EQ(target.b->numTracks, c.result < 0 ? 0 : c.result) << "tracks only from frames read";
    std::vector<std::string> lines = console();
    ASSERT_EQ(lines.size(), 1u) << joined(lines);
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("reading stopped at byte "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.expect), std::string::npos) << lines[0];
  }
}

// Files the plain import reads past what it cannot read, or refuses with a line that says why:
// data types of no known element size read as Float4, the frame's size field stepping over what
// the matrices cannot tell, and the one line of a stopped or refused read.
TEST(RixaSdifFile, UnhandledTypesFrameSizesAndStopLines) {
  // firstValues and track describe one of the imported tracks, result counts them all. The texts
  // in expect and never are looked for in the joined lines, so it does not matter which line holds
  // them.
  struct Case {
    const char *what;
    std::string bytes;
    const char *selection;
    int result;
    std::vector<float> firstValues;  // column 0 of the frames of track "d", in order
    size_t lines;
    std::vector<const char *> expect;  // texts the lines hold together
    std::vector<const char *> never;   // texts no line holds
    const char *track = "d";           // the track whose frames firstValues gives
  };
  std::vector<Case> cases;
  for (uint32_t type : {0x0002u, 0x0302u}) {
    // The 2-byte matrix read as Float4 takes the next matrix too and ends where the frame does, but
    // with a matrix still to come: only the 2-byte layout accounts for all three.
    Sdif s;
    s.good(0.0, 1);
    for (float v : {7.0f, 9.0f}) {
      // The size is made of INRG with 32 bytes, the 2-byte matrix with 16 + 24 = 40 and IWIN with
      // 24. Read as Float4, the 3 x 4 matrix would need 16 + 48 = 64 bytes, exactly the 40 + 24 of
      // the last two. The end of the frame would fit, but just two of the three announced matrices
      // would be found.
      s.frame("1NRG", 16 + 32 + 40 + 24, v / 10, 2, 3).matrix("INRG", Float4, 1, 4).zeros(16);
      s.matrix("1NRG", type, 3, 4).zeros(24).matrix("IWIN", Float4, 1, 2).f32(v).f32(v + 1);
    }
    s.good(1.0, 5);
    cases.push_back({"a 2-byte matrix whose Float4 reading ends with its frame, a matrix early",
                     s.b,
                     "",
                     3,  // 1FQ0, INRG and IWIN: the 2-byte matrix is passed over
                     {7, 9},
                     1,
                     {"skipped"},
                     {"Float4", "reading stopped"},
                     "d-2-1NRG-IWIN"});
  }
  {
    Sdif s;  // after the file, 24 bytes that look nothing like a frame header
    // The two good frames end at 16 + 2 * 48 = 112, the byte that the message has to name. The
    // junk is exactly as long as a frame header, so it is its content that gives it away and not
    // its length.
    s.good(0.0, 1).good(0.1, 3).u32(0x3FB99999).u32(0x9999999A).f64(0.5).u32(7).u32(0);
    cases.push_back({"junk after the last frame",
                     s.b,
                     "",
                     1,
                     {1, 3},
                     1,
                     {"no frame header at byte 112", "not four printable characters",
                      "the 2 frames read before it are kept"},
                     {}});
  }
  {
    Sdif s;  // a printable signature, but a size that runs past the file and no matrix
    // Unlike the junk above, this header has a readable signature. What rules it out is a size of
    // 1000 that the file cannot hold, together with a count of no matrices.
    s.good(0.0, 1).good(0.1, 3).frame("JUNK", 1000, 0.5, 7, 0);
    cases.push_back(
        {"a frame header whose size runs past the file, without matrices",
         s.b,
         "",
         1,
         {1, 3},
         1,
         {"no frame header at byte 112", "past the end of the file", "the 2 frames read before it are kept"},
         {}});
  }
  {
    Sdif s;  // 5 elements of 3 bytes and their padding take 16 bytes; read as Float4 they take 24
    s.good(0.0, 1).frame("1FQ0", 16 + 16 + 16, 0.1, 1, 1).matrix("1FQ0", 0x0003, 1, 5).f32(3).zeros(12);
    s.good(0.2, 5);
    cases.push_back({"data type 0x0003 between two good frames",
                     s.b,
                     "",
                     1,
                     {1, 3, 5},
                     1,
                     {"Rixa SDIF file import warning: ", "data type 0x0003, then Float4 used"},
                     {}});
  }
  {
    Sdif s;  // the matrix after the guessed one cannot be found: the frame's size steps over it
    s.good(0.0, 1).frame("1FQ0", 16 + 32 + 24, 0.1, 1, 2).matrix("1FQ0", 0x0003, 1, 5).f32(3).zeros(12);
    // The second matrix must not appear as a track: after a guessed element size its position is
    // uncertain. The good frame behind it is found again through the frame size, hence the last
    // value 5.
    s.matrix("1FOF", Float4, 1, 1).f32(9).zeros(4).good(0.2, 5);
    cases.push_back(
        {"a matrix after a guessed one in its frame", s.b, "", 1, {1, 3, 5}, 1, {"then Float4 used"}, {}});
  }
  {
    Sdif s;  // the frame's size confirms the Int8 matrix's 8-byte elements, not Float4's
    // Two 8-byte elements and the matrix header make 32 bytes, which is what the size says after
    // its first 16. Read as Float4 the data would take 8 bytes and leave 8 over, so the type is
    // believed and the matrix skipped.
    s.good(0.0, 1).frame("1FQ0", 16 + 16 + 16, 0.1, 1, 1).matrix("1FQ0", Int8, 1, 2).zeros(16);
    s.good(0.2, 5);
    cases.push_back({"Int8 matrix of the size its frame's size field says",
                     s.b,
                     "",
                     1,
                     {1, 5},
                     1,
                     {"data type 0x0108 skipped"},
                     {"Float4", "size field"}});
  }
  {
    Sdif s;  // the frame's size counts bytes after the Int8 matrix that are no frame: read as Float4
    // One element takes 8 bytes either as Int8 or as Float4 with padding, so the matrix itself
    // does not decide. The size counts 8 further bytes that no matrix accounts for. The matrix is
    // then read as Float4, and its zero bytes give the 0 among the expected values.
    s.good(0.0, 1).frame("1FQ0", 16 + 24 + 8, 0.1, 1, 1).matrix("1FQ0", Int8, 1, 1).zeros(8);
    s.u32(0xDEADBEEF).u32(1).good(0.2, 5);
    cases.push_back({"Int8 matrix followed by bytes its frame's size counts",
                     s.b,
                     "",
                     1,
                     {1, 0, 5},
                     1,
                     {"data type 0x0108, then Float4 used"},
                     {"Attempt to interpret"}});
  }
  {
    Sdif s;
    s.good(0.0, 1).good(0.1, 3);
    // The file shrinks from 112 to 82 bytes. The second frame starts at 64, so 18 of the 24 bytes
    // of its header are left.
    s.b.resize(s.b.size() - 30);  // in the second frame's header
    cases.push_back({"cut in the second frame header",
                     s.b,
                     "",
                     1,
                     {1},
                     1,
                     {"the file ends before the data it announces", "reading stopped at byte ",
                      "the 1 frame read before it is kept"},
                     {"Sdiffread", "End of file", "1 frames"}});
  }
  {
    Sdif s;  // stream 1 is not selected: its frame is passed over by its matrices' headers
    s.frame("1FQ0", 16 + 24, 0.0, 2, 1).matrix("1FQ0", Float4, 1, 2).f32(1).f32(2);
    // The frame size is unknown and the matrix claims 0x40000000 rows of 2 floats, so passing over
    // it runs beyond the file. The error must appear although the selection does not ask for this
    // stream, and the selected frame before it stays.
    s.frame("1FQ0", 0xFFFFFFFF, 0.1, 1, 1).matrix("1FQ0", Float4, 0x40000000, 2).f32(3).f32(4);
    cases.push_back({"an unselected frame running past the end",
                     s.b,
                     "#2",
                     1,
                     {1},
                     1,
                     {"reading stopped at byte ", "the 1 frame read before it is kept"},
                     {"Skip Matrix", "stopped of file"}});
  }
  {
    Sdif s;
    s.b.resize(10);
    cases.push_back({"a 10-byte file",
                     s.b,
                     "",
                     -1,
                     {},
                     1,
                     {"Rixa SDIF file import error: not a readable SDIF file: it ends after 10 bytes"},
                     {}});
  }
  {
    Sdif s;
    s.good(0.0, 1);
    s.b[3] = 'X';
    cases.push_back({"a file signed SDIX",
                     s.b,
                     "",
                     -1,
                     {},
                     1,
                     {"not a readable SDIF file: its header is signed 'SDIX'"},
                     {}});
  }
  std::string path = tempPath("unusual.sdif");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path, c.bytes);
    Containers cs;
    console();
    EXPECT_EQ(rixaContainer_importSDIF(cs.b, 0, "d", path.c_str(), c.selection, nullptr), c.result);
    std::vector<std::string> lines = console();
    EXPECT_EQ(lines.size(), c.lines) << joined(lines);
    std::string all = joined(lines);
    for (const char *text : c.expect) EXPECT_NE(all.find(text), std::string::npos) << text << " in\n" << all;
    for (const char *text : c.never) EXPECT_EQ(all.find(text), std::string::npos) << text << " in\n" << all;
    EXPECT_NE(all.find(path), std::string::npos) << "the lines name the file";
    // A refused file has no track to look at; the empty container is the whole result.
    if (c.result < 0) {
      EXPECT_EQ(cs.b->numTracks, 0);
      continue;
    }
    RixaTrackSt *t = rixaContainer_getTrackByName(cs.b, 0, gensym(c.track));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->size, (int32_t)c.firstValues.size());
    for (int32_t f = 0; f < t->size; f++)
      EXPECT_EQ(rixaTrack_getMatrixElement(t, f, 0, 0), c.firstValues[f]) << f;
  }
}

// Matrices of data types the library does not handle, their values laid out as Float4 as the
// frames' size fields say, among frames of another stream: both imports read the same tracks from
// them as from the same file with the data type set to Float4, frame for frame.
TEST(RixaSdifFile, UnhandledDataTypesImportAsTheirFloat4Files) {
  auto file = [](uint32_t type) {
    const uint32_t sizes[][2] = {{1, 1}, {1, 3}, {2, 3}, {5, 7}, {4, 4}, {3, 2}};
    Sdif s;
    float v = 1;
    for (const auto &rc : sizes) {
      s.good(v, v);
      // An odd number of 4-byte values needs 4 bytes of padding: 5 x 7 gives 35 values, 140 bytes,
      // filled up to 144. The size field counts the padding, so it agrees with Float4 whatever
      // type the header names.
      uint32_t values = rc[0] * rc[1], pad = values % 2 ? 4 : 0;
      s.frame("1TRC", 16 + 16 + values * 4 + pad, v + 0.5, 2, 1).matrix("1TRC", type, rc[0], rc[1]);
      for (uint32_t i = 0; i < values; i++) s.f32(v + 0.25f * (float)i);
      s.zeros(pad);
      v += 10;
    }
    s.good(v, v);
    return s.b;
  };
  std::string reference = tempPath("unhandled-float4.sdif"), path = tempPath("unhandled.sdif");
  writeFile(reference, file(Float4));
  for (uint32_t type : {0x0108u, 0x0208u, 0x0308u, 0x0001u, 0x0002u, 0x0003u}) {
    SCOPED_TRACE(type);
    writeFile(path, file(type));
    Containers cs;
    console();
    ASSERT_EQ(rixaContainer_importSDIF(cs.a, 0, "d", reference.c_str(), "", nullptr), 2);
    EXPECT_EQ(rixaContainer_importSDIF(cs.b, 0, "d", path.c_str(), "", nullptr), 2);
    // Both imports have run since the console was emptied, so a single line also means that the
    // Float4 file was read in silence.
    std::vector<std::string> lines = console();
    ASSERT_EQ(lines.size(), 1u) << joined(lines);
    EXPECT_NE(lines[0].find("then Float4 used"), std::string::npos) << lines[0];
    expectSameContainer(cs.a, cs.b);
    for (const char *selection : {"", "#2"}) {
      // Both tracks have 8 x 8 values and variable rows, enough for the largest matrix of 5 x 7.
      // Starting from equal tracks makes whatever differs afterwards a difference between the two
      // files.
      RixaTrackSt *a = rixaTrack_createEmpty(64, 8, 8, 0, 1, 1),
                  *b = rixaTrack_createEmpty(64, 8, 8, 0, 1, 1);
      // The file has 7 good frames in stream 1 and 6 frames in stream 2. Without a selection all
      // 13 go into the one track, with "#2" just the 6.
      EXPECT_EQ(rixaTrack_importSDIF(a, reference.c_str(), selection, nullptr), *selection ? 6 : 13);
      EXPECT_EQ(rixaTrack_importSDIF(b, path.c_str(), selection, nullptr), a->size) << selection;
      expectSameTrack(a, b, "one track");
      rixaTrack_delete(a);
      rixaTrack_delete(b);
    }
    console();
  }
}

// Small inputs never ask for huge memory: tracks are sized by the values the matrices carry, and
// all tracks of one import stay within one bound.
TEST(RixaSdifFile, SmallFilesGetSmallTracks) {
  Containers cs;
  std::string path = tempPath("small.sdif");
  {
    Sdif s;  // one frame of unknown size holding a 0 x 2,000,000 matrix: no values at all
    // No rows means no values, however many columns the header names. A track sized by the columns
    // alone would reserve memory for two million of them.
    s.frame("1FQ0", 0xFFFFFFFF, 0.0, 1, 1).matrix("1FQ0", Float4, 0, 2000000);
    writeFile(path, s.b);
    ASSERT_EQ(rixaContainer_importSDIF(cs.b, 0, "z", path.c_str(), "", nullptr), 1) << joined(console());
    RixaTrackSt *t = rixaContainer_getTrackByName(cs.b, 0, gensym("z"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size, 1);
    EXPECT_EQ(t->capacity, 1);
    EXPECT_LE((double)t->capacity * t->mxRows * t->mxCols, 1.0) << "nothing to hold";
  }
  {
    Sdif s;  // eight streams, each of two frames whose matrices are 1 x 5000 and 5000 x 1
    // A track must hold the largest row count and the largest column count together, 5000 x 5000
    // floats or 100 MB per frame. Two frames in each of eight tracks make 1.6 GB, from a file of
    // about 320 KB. The bound is on the sum, since one such track alone would stay below 1 GiB.
    for (uint32_t id = 0; id < 8; id++) {
      s.frame("1FQ0", 0xFFFFFFFF, 0.0, id, 1).matrix("1FQ0", Float4, 1, 5000).zeros(20000);
      s.frame("1FQ0", 0xFFFFFFFF, 0.1, id, 1).matrix("1FQ0", Float4, 5000, 1).zeros(20000);
    }
    writeFile(path, s.b);
    console();
    int before = cs.b->numTracks;
    EXPECT_EQ(rixaContainer_importSDIF(cs.b, 0, "big", path.c_str(), "", nullptr), -1)
        << "8 tracks of two frames of 5000 x 5000 values: beyond the bound";
    std::vector<std::string> lines = console();
    ASSERT_EQ(lines.size(), 1u) << joined(lines);
    EXPECT_NE(lines[0].find("1 GiB"), std::string::npos) << lines[0];
    EXPECT_EQ(cs.b->numTracks, before) << "the container as it was";
  }
}

// Streams interleaved, frames without matrices among a stream's matrix frames, matrices of varying
// rows and of doubles: every track holds its frames in file order, each as the file gives it.
TEST(RixaSdifFile, InterleavedStreamsKeepTheirFramesInFileOrder) {
  Containers cs;
  std::string path = tempPath("interleaved.sdif");
  Sdif s;
  s.frame("1FQ0", 16 + 24, 0.0, 1, 1).matrix("1FQ0", Float4, 1, 2).f32(1).f32(2);
  s.frame("1FQ0", 16 + 32, 0.0, 2, 1).matrix("1FQ0", Float8, 1, 2).f64(10).f64(20);
  // Size 16 and no matrix: the frame has just a time. It must keep its place between the matrix
  // frames of its stream, as a frame of 0 rows.
  s.frame("1FQ0", 16, 0.1, 1, 0);
  s.frame("1FQ0", 16 + 48, 0.1, 2, 1).matrix("1FQ0", Float8, 2, 2).f64(30).f64(40).f64(50).f64(60);
  s.frame("1FQ0", 16 + 32, 0.2, 1, 1).matrix("1FQ0", Float4, 2, 2).f32(3).f32(4).f32(5).f32(6);
  s.frame("1FQ0", 16, 0.3, 1, 0);
  writeFile(path, s.b);
  console();
  ASSERT_EQ(rixaContainer_importSDIF(cs.b, 0, "p", path.c_str(), "", nullptr), 2) << joined(console());
  struct Want {
    const char *name;
    int32_t capacity;
    std::vector<double> times;
    std::vector<int32_t> rows;
    std::vector<float> values;  // 2 x 2 per frame
  };
  const Want wants[] = {
      {"p-1-1FQ0-1FQ0",
       6,
       {0, 100, 200, 300},
       {1, 0, 2, 0},
       {1, 2, 0, 0, 0, 0, 0, 0, 3, 4, 5, 6, 0, 0, 0, 0}},
      {"p-2-1FQ0-1FQ0", 2, {0, 100}, {1, 2}, {10, 20, 0, 0, 30, 40, 50, 60}},
  };
  for (const Want &want : wants) {
    RixaTrackSt *t = rixaContainer_getTrackByName(cs.b, 0, gensym(want.name));
    ASSERT_TRUE(t) << want.name;
    // For stream 1 the 6 equals its 2 frames with a matrix plus all 4 of its frames, so the
    // capacity is larger than the size. Stream 2 has a matrix in each frame and gets exactly 2.
    EXPECT_EQ(t->capacity, want.capacity) << want.name << ": matrix frames and frames without matrices";
    ASSERT_EQ(t->size, (int32_t)want.times.size()) << want.name;
    ASSERT_EQ(t->mxRows, 2) << want.name;
    ASSERT_EQ(t->mxCols, 2) << want.name;
    ASSERT_TRUE(t->mxVarRows) << want.name;
    for (int32_t f = 0; f < t->size; f++) {
      EXPECT_EQ(t->timeTags[f], want.times[(size_t)f]) << want.name << " frame " << f;
      EXPECT_EQ(t->mxVarRows[f], want.rows[(size_t)f]) << want.name << " frame " << f;
    }
    // Values are compared as the whole storage, 4 per frame. Rows that a frame does not have must
    // read as zero, and the doubles of stream 2 arrive as floats.
    EXPECT_EQ(std::vector<float>(t->mxData, t->mxData + t->size * 4), want.values) << want.name;
  }
  EXPECT_EQ(console(), std::vector<std::string>{});
}

// Long interleaved streams: one of the same shape throughout, one whose last frame has more rows,
// one whose last frame holds no matrix; a time going back and one not a number take the time
// before them. Each track holds every frame of its stream in file order, as the file gives it,
// and its columns are named from the matrix type.
TEST(RixaSdifFile, LongStreamsKeepEveryFrame) {
  constexpr uint32_t kFrames = 20000;
  // Consecutive frames are 8 apart and k stays below 6, so no value occurs twice within a stream.
  // The largest is about 3.16 million, below 2^24, so each is exact as a float and can be compared
  // without tolerance.
  auto value = [](uint32_t id, uint32_t i, uint32_t k) { return (float)(id * 1000000 + i * 8 + k); };
  // Frame 5000 jumps back to 1 s and frame 7000 has no number as its time. The function below
  // gives what the track must hold instead, the time of the frame before: 4999 * 250 = 1249750 ms
  // for frame 5000. The other times are multiples of a quarter second and exact in both units.
  auto seconds = [](uint32_t i) { return i == 5000 ? 1.0 : i == 7000 ? NAN : i * 0.25; };
  auto ms = [](uint32_t i) { return (i == 5000 ? 4999 : i == 7000 ? 6999 : i) * 250.0; };
  Sdif s;
  for (uint32_t i = 0; i < kFrames; i++) {
    bool last = i == kFrames - 1;
    for (uint32_t id = 1; id <= 3; id++) {
      if (id == 3 && last) {
        s.frame("1TRC", 16, seconds(i), id, 0);
        continue;
      }
      uint32_t rows = id == 2 && last ? 2 : 1;
      // One row of three floats takes 12 bytes and 4 of padding, with the header 32. Two rows take
      // 24 bytes without padding, with the header 40.
      s.frame("1TRC", rows == 1 ? 16 + 32 : 16 + 40, seconds(i), id, 1).matrix("1TRC", Float4, rows, 3);
      for (uint32_t k = 0; k < rows * 3; k++) s.f32(value(id, i, k));
      if (rows == 1) s.zeros(4);
    }
  }
  std::string path = tempPath("long.sdif");
  writeFile(path, s.b);
  Containers cs;
  console();
  ASSERT_EQ(rixaContainer_importSDIF(cs.b, 0, "p", path.c_str(), "", nullptr), 3) << joined(console());
  EXPECT_EQ(console(), std::vector<std::string>{});
  struct Want {
    const char *name;
    // Stream 3 has 19999 frames with a matrix and 20000 in all, and its capacity is the sum, 2 *
    // 20000 - 1. In stream 2 the last frame alone brings the second row, which makes the whole
    // track one of variable rows.
    int32_t capacity, rows;
    bool varRows;
  };
  const Want wants[] = {{"p-1-1TRC-1TRC", kFrames, 1, false},
                        {"p-2-1TRC-1TRC", kFrames, 2, true},
                        {"p-3-1TRC-1TRC", 2 * kFrames - 1, 1, false}};
  RixaTrackSt *first = rixaContainer_getTrackByName(cs.b, 0, gensym(wants[0].name));
  for (const Want &want : wants) {
    SCOPED_TRACE(want.name);
    RixaTrackSt *t = rixaContainer_getTrackByName(cs.b, 0, gensym(want.name));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->capacity, want.capacity);
    ASSERT_EQ(t->size, (int32_t)kFrames);
    ASSERT_EQ(t->mxRows, want.rows);
    ASSERT_EQ(t->mxCols, 3);
    ASSERT_EQ(t->mxVarRows != nullptr, want.varRows);
    ASSERT_TRUE(t->timeTags);
    // The position in the table gives the stream id. Mismatches are counted instead of reported
    // one by one, as a systematic error would otherwise print tens of thousands of lines.
    uint32_t id = (uint32_t)(&want - wants) + 1, wrong = 0;
    for (uint32_t i = 0; i < kFrames; i++) {
      bool last = i == kFrames - 1;
      uint32_t rows = id == 2 && last ? 2 : id == 3 && last ? 0 : 1;
      if (t->timeTags[i] != ms(i)) wrong++;
      if (t->mxVarRows && t->mxVarRows[i] != (int32_t)rows) wrong++;
      for (uint32_t k = 0; k < (uint32_t)want.rows * 3; k++)
        if (t->mxData[(size_t)i * want.rows * 3 + k] != (k < rows * 3 ? value(id, i, k) : 0.0f)) wrong++;
    }
    EXPECT_EQ(wrong, 0u) << "values, rows and times as written";
    // The file has no type text, so the names come from the types the reader knows already. All
    // three tracks must have been given the same ones.
    for (int32_t c = 0; c < 3; c++) {
      EXPECT_TRUE(rixaTrack_getMxColName(t, c)) << c;
      EXPECT_EQ(rixaTrack_getMxColName(t, c), rixaTrack_getMxColName(first, c)) << c;
    }
  }
}

TEST(RixaSdifFile, RepeatedMatricesAreSkippedWithAWarning) {
  Containers cs;
  sdifTrack(cs.a, "a", 1, 1, 0, 1, 0, "1TRC", "1TRC", 1, 3);
  // Same stream, frame type and matrix type as the track before, so a reader could not tell the
  // two matrices apart. The first track wins and the export counts one.
  sdifTrack(cs.a, "b", 1, 1, 0, 1, 0, "1TRC", "1TRC", 1, 3);
  std::string path = tempPath("repeat.sdif");
  console();
  EXPECT_EQ(rixaContainer_exportSDIF(cs.a, 0, path.c_str()), 1);
  EXPECT_EQ(console(),
            std::vector<std::string>{"Rixa SDIF export: track 'b' is not written: stream 1 has matrix "
                                     "1TRC in frame 1TRC from another track already"});
  RixaTrackSt *none = rixaTrack_createEmpty(1, 1, 1, 0, 1, 0);
  rixaTrack_append(none, 1, 1, 1);
  EXPECT_EQ(rixaTrack_exportSDIF(none, path.c_str()), 0);
  EXPECT_EQ(
      console(),
      std::vector<std::string>{
          "Rixa SDIF export: track has no valid SDIF data: the track names no SDIF frame type in its info "
          "(set SDIF.FrameSignature to four characters, such as XTRK; SDIF.MatrixSignature and "
          "SDIF.StreamId are optional), file '" +
          path + "'"});
  rixaTrack_delete(none);
}

// Every single-byte change and every truncation of a good file: the readers refuse or read it,
// never crash, overrun or change the container on failure (the sanitizers watch the rest).
TEST(RixaSdifFile, EveryDamagedByteIsSurvived) {
  Containers cs;
  // The tracks are kept tiny because the work grows with the file length: every byte is changed to
  // up to five values, and each variant goes through three readers.
  RixaTrackSt *t = rixaTrack_createEmpty(8, 2, 2, RIXA_NONNUM_LABEL, 1, 1);
  fill(t, 4, 1.0);
  rixaContainer_addTrack(cs.a, 0, t, gensym("t"));
  std::string path = tempPath("mutate.rixa");
  ASSERT_GT(rixaContainer_export(cs.a, -1, path.c_str()), 0);
  std::string rixa = readFile(path);
  // The first track has no SDIF keys and is left out of the plain file, hence the 3 below. The
  // tracks trc and own share stream and frame type, so the file also has frames with two matrices.
  sdifTrack(cs.a, "trc", 2, 4, 0, 1, 1, "1TRC", "1TRC", 3, 3);
  sdifTrack(cs.a, "own", 1, 2, 0, 1, 0, "1TRC", "XABC", 3, 2);
  sdifTrack(cs.a, "lab", 1, 0, RIXA_NONNUM_LABEL, 1, 0, "1MRK", "1LAB", -1, 3);
  ASSERT_EQ(rixaContainer_exportSDIF(cs.a, 0, path.c_str()), 3);
  std::string plain = readFile(path);
  std::string probe = tempPath("mutated.rixa");
  // The library's notices about damaged chunks would flood the test log.
  FILE *quiet = std::fopen("/dev/null", "w"), *loud = SdifStdErr;
  ASSERT_TRUE(quiet);
  // SdifStdErr is a global of the library. It is set back before the null stream is closed, or the
  // next notice would go to a closed file.
  SdifStdErr = quiet;
  auto attempt = [&](const std::string &bytes, const std::string &what) {
    SCOPED_TRACE(what);
    writeFile(probe, bytes);
    Containers target;
    int tracks = rixaContainer_import(target.b, 0, probe.c_str());
    EXPECT_EQ(tracks > 0 ? tracks : 0, target.b->numTracks) << "an import that kept nothing changes nothing";
    // The target may already hold tracks from the container import, so the plain import is checked
    // against the count before it. -1 and 0 must both leave that count as it is.
    int before = target.b->numTracks;
    int added = rixaContainer_importSDIF(target.b, 0, "p", probe.c_str(), "", nullptr);
    EXPECT_GE(added, -1);
    EXPECT_EQ(target.b->numTracks, before + std::max(added, 0));
    RixaTrackSt *one = rixaTrack_createEmpty(4, 2, 2, 0, 1, 0);
    // The one-track import reports failure as 0 and has no negative result, unlike the other two.
    EXPECT_GE(rixaTrack_importSDIF(one, probe.c_str(), "", nullptr), 0);
    rixaTrack_delete(one);
    // Drops the lines of this attempt, which would otherwise pile up over thousands of files.
    console();
  };
  for (const std::string *good : {&rixa, &plain}) {
    // Cuts are taken at lengths 0, 3, 6 and so on, beginning with the empty file. The loop after
    // it changes one byte at a time at every position, to values at the edges of signed and
    // unsigned ranges.
    for (size_t n = 0; n < good->size(); n += 3) attempt(good->substr(0, n), "cut at " + std::to_string(n));
    for (size_t at = 0; at < good->size(); at++)
      for (unsigned char v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        std::string bytes = *good;
        // Writing the value that is there already would give the good file again.
        if ((unsigned char)bytes[at] == v) continue;
        bytes[at] = (char)v;
        attempt(bytes, "byte " + std::to_string(at) + " = " + std::to_string(v));
      }
  }
  SdifStdErr = loud;
  std::fclose(quiet);
}

// ---------------------------------------------------------------------------------------------
// Column names, times and failed writes

// Every list of three column names drawn from names that read like the writers' own words for
// unnamed and repeated columns (with and without a number, an underscore, a digit or not), and
// unnamed columns, one track each: both formats give back each column with its values in its
// place, and each name; plain SDIF, whose types hold a name once, gives a repeated name back as
// another name of its own.
TEST(RixaSdifFile, ColumnNamesComeBackWhateverTheyLookLike) {
  const char *words[] = {nullptr, "a", "a_2", "unnamed", "unnamed_2", "unnamed_x", "unnamed_", "unnamed_2_"};
  const int n = (int)(sizeof words / sizeof words[0]);
  auto shown = [](const char *name) { return std::string(name ? name : "(none)"); };
  for (const char *format : {"rixa", "sdif"}) {
    SCOPED_TRACE(format);
    bool rixa = std::strcmp(format, "rixa") == 0;
    Containers cs;
    std::map<std::string, int> trackOf;  // frame signature -> case
    for (int k = 0; k < n * n * n; k++) {
      // The three names are the digits of k in base 8, lowest first. k = 83 has the digits 3, 2
      // and 1 and gives unnamed, a_2 and a. The 512 values of k cover each combination once.
      const char *names[3] = {words[k % n], words[k / n % n], words[k / n / n]};
      RixaTrackSt *t = rixaTrack_createEmpty(4, 1, 3, 0, 1, 0);
      ASSERT_EQ(rixaTrack_append(t, 2, 1, 1), 2);
      for (int32_t c = 0; c < 3; c++) {
        if (names[c]) rixaTrack_setMxColName(t, c, gensym(names[c]));
        // Frame and column can be read from the value: 12 is frame 1, column 1. A column that came
        // back in another place is thus seen even where the names look right.
        for (int32_t f = 0; f < 2; f++) rixaTrack_setMatrixElement(t, f, 0, c, (float)(10 * f + c + 1));
      }
      char sig[5];
      // k stays below 512, so the letter and three digits always make the four characters of a
      // signature. It also marks the track, which lets the reading side find its case again.
      std::snprintf(sig, sizeof sig, "X%03d", k);
      trackOf[sig] = k;
      setInfo(t, "SDIF.FrameSignature", symAtom(sig));
      rixaContainer_addTrack(cs.a, 0, t, gensym(sig));
    }
    std::string path = tempPath(std::string("names.") + format);
    ASSERT_GT(
        rixa ? rixaContainer_export(cs.a, 0, path.c_str()) : rixaContainer_exportSDIF(cs.a, 0, path.c_str()),
        0);
    ASSERT_EQ(rixa ? rixaContainer_import(cs.b, 0, path.c_str())
                   : rixaContainer_importSDIF(cs.b, 0, "b", path.c_str(), "", nullptr),
              n * n * n);
    int wrong = 0;
    for (int32_t i = 0; i < cs.b->numTracks && wrong < 10; i++) {
      const RixaTrackSt *back = cs.b->buffers[0][i];
      t_symbol *sig = nullptr;
      ASSERT_TRUE(rixaTrack_getInfoSymbol(back, gensym("SDIF.FrameSignature"), &sig) || rixa);
      // The container format gives the tracks back in their order, so the index is the case. For
      // plain SDIF the frame signature is looked up instead, and the order of the imported tracks
      // does not matter.
      int k = rixa ? i : trackOf.at(sig->s_name);
      const char *names[3] = {words[k % n], words[k / n % n], words[k / n / n]};
      std::string what = shown(names[0]) + " " + shown(names[1]) + " " + shown(names[2]);
      EXPECT_EQ(back->mxCols, 3) << what << ": a type of every column";
      if (back->mxCols != 3) {
        wrong++;
        continue;
      }
      std::set<std::string> given;
      for (int32_t c = 0; c < 3; c++) {
        t_symbol *name = rixaTrack_getMxColName(back, c);
        // A name counts as repeated from its second appearance on; the first keeps its exact
        // spelling in both formats.
        bool repeated = names[c] && ((c > 0 && names[0] && !std::strcmp(names[0], names[c])) ||
                                     (c > 1 && names[1] && !std::strcmp(names[1], names[c])));
        // Container files must return each name as it was, plain files each one that is not a
        // repetition. For a repeated name it is enough that the column has a name and that no
        // earlier column of the track has the same.
        if (rixa || !repeated) {
          if (shown(name ? name->s_name : nullptr) != shown(names[c]))
            ADD_FAILURE() << what << ": column " << c << " came back "
                          << shown(name ? name->s_name : nullptr),
                wrong++;
        } else if (!name || !given.insert(name->s_name).second) {
          ADD_FAILURE() << what << ": column " << c << " came back without a name of its own", wrong++;
        }
        if (name) given.insert(name->s_name);
        for (int32_t f = 0; f < back->size; f++)
          if (rixaTrack_getMatrixElement(back, f, 0, c) != (float)(10 * f + c + 1))
            ADD_FAILURE() << what << ": column " << c << " frame " << f << " holds another value", wrong++;
      }
    }
  }
}

// Tracks that name no stream: each gets a stream of its own, the smallest id no other track takes,
// whatever their frame and matrix types; all of them are written and read back, without a line.
TEST(RixaSdifFile, TracksWithoutStreamIdsGetStreamsOfTheirOwn) {
  const struct {
    const char *frame;
    long stream;  // -1: none named
  } rows[] = {{"XTRK", -1}, {"XTRK", -1}, {"XTRK", 1}, {"1TRC", -1}, {"XTRK", -1}};
  // Stream 1 is named by the third track, so it is not free for the others even though they come
  // first. The remaining tracks take 0, 2, 3 and 4 in container order.
  const long expected[] = {0, 2, 1, 3, 4};  // the ids the file gives them
  Containers cs;
  int32_t n = (int32_t)(sizeof rows / sizeof rows[0]);
  // Track i gets 3 + i frames, sizes that occur once each. The size of an imported track therefore
  // tells which source track ended up in its stream.
  for (int32_t i = 0; i < n; i++) {
    RixaTrackSt *t = sdifTrack(cs.a, ("t" + std::to_string(i)).c_str(), 1, 2, 0, 1, 0, rows[i].frame, nullptr,
                               rows[i].stream, 3 + i);
    (void)t;
  }
  std::string path = tempPath("streams.sdif");
  console();
  EXPECT_EQ(rixaContainer_exportSDIF(cs.a, 0, path.c_str()), n) << "every track written";
  EXPECT_EQ(joined(console()), "");
  ASSERT_EQ(rixaContainer_importSDIF(cs.b, 0, "b", path.c_str(), "", nullptr), n);
  std::map<long, int32_t> framesOfStream;
  for (int32_t i = 0; i < cs.b->numTracks; i++) {
    t_atom_long id = -1;
    ASSERT_TRUE(rixaTrack_getInfoInt(cs.b->buffers[0][i], gensym("SDIF.StreamId"), &id));
    framesOfStream[(long)id] = cs.b->buffers[0][i]->size;
  }
  for (int32_t i = 0; i < n; i++) EXPECT_EQ(framesOfStream[expected[i]], 3 + i) << "track " << i;
}

// Type words of another program's file: only "unnamed" and "unnamed_<digits>" stand for unnamed
// columns; a word of that form with one more '_' is the name without it (as the writer escapes
// such names); every other word is the column's name.
TEST(RixaSdifFile, TypeWordsOfAnotherWriterNameTheColumns) {
  const struct {
    const char *word;
    const char *name;  // null: unnamed
  } words[] = {{"unnamed", nullptr},        {"unnamed_2", nullptr},       {"unnamed_10", nullptr},
               {"unnamed_x", "unnamed_x"},  {"unnamed_2x", "unnamed_2x"}, {"unnamedx", "unnamedx"},
               {"unnamed_", "unnamed"},     {"unnamed_2_", "unnamed_2"},  {"unnamed__", "unnamed_"},
               {"unnamed_x_", "unnamed_x_"}};
  const int32_t n = (int32_t)(sizeof words / sizeof words[0]);
  // Written with 'q' for the first 'u' (names the writer keeps as they are), then put back.
  Containers cs;
  RixaTrackSt *t = rixaTrack_createEmpty(2, 1, n, 0, 1, 0);
  fill(t, 1, 1.0);
  // Just the first letter changes, so the written words have the length of the wanted ones.
  // Putting the letter back later does not move a byte of the file.
  for (int32_t c = 0; c < n; c++)
    rixaTrack_setMxColName(t, c, gensym(("q" + std::string(words[c].word + 1)).c_str()));
  setInfo(t, "SDIF.FrameSignature", symAtom("XQNM"));
  rixaContainer_addTrack(cs.a, 0, t, gensym("t"));
  std::string path = tempPath("words.sdif");
  ASSERT_EQ(rixaContainer_exportSDIF(cs.a, 0, path.c_str()), 1);
  std::string bytes = readFile(path);
  // Setting the letter back also removes the match, so searching again from the same position goes
  // on to the next one and the loop ends.
  for (size_t at = bytes.find("qnnamed"); at != std::string::npos; at = bytes.find("qnnamed", at))
    bytes[at] = 'u';
  writeFile(path, bytes);
  ASSERT_EQ(rixaContainer_importSDIF(cs.b, 0, "b", path.c_str(), "", nullptr), 1);
  for (int32_t c = 0; c < n; c++) {
    t_symbol *name = rixaTrack_getMxColName(cs.b->buffers[0][0], c);
    EXPECT_EQ(name ? name->s_name : "(none)", std::string(words[c].name ? words[c].name : "(none)"))
        << words[c].word;
  }
}

// Times typed or computed as decimals come back bit for bit through both formats, whatever their
// size; the times of the formats' own examples (a time near 129 s, one of a ten-thousandth of a ms)
// among them.
TEST(RixaSdifFile, TimesComeBackBitForBit) {
  // (Times so small that their seconds are no normal doubles are left out: 5e-324 ms is 0 s.)
  std::vector<double> times = {128818.9, 1000.0001, 0.0, 1e-300, 1e300};
  // Decimals of 1 to 15 significant digits from 1e-6 ms to 1e12 ms.
  uint64_t seed = 12345;
  // A linear congruential step modulo 2^64 whose low 11 bits, the least random ones, are dropped.
  // The fixed seed gives the same times in every run, so a failure can be repeated.
  auto next = [&seed]() { return (seed = seed * 6364136223846793005ULL + 1442695040888963407ULL) >> 11; };
  for (int digits = 1; digits <= 15; digits++)
    for (int exponent = -6; exponent <= 12; exponent++)
      for (int i = 0; i < 6; i++) {
        char text[64];
        uint64_t mantissa = next() % (uint64_t)std::pow(10.0, digits);
        // The exponent is lowered by the number of digits less one, so the exponent of the loop is
        // that of the leading digit. With 3 digits, exponent 2 and a mantissa of 457 the text is
        // "457e0", which is 457 ms.
        std::snprintf(text, sizeof text, "%llue%d", (unsigned long long)mantissa, exponent - digits + 1);
        times.push_back(std::strtod(text, nullptr));
      }
  // Frame times must not decrease within a track or a file, so the mix is sorted before it becomes
  // the time tags. With 15 * 19 * 6 generated times and the five above there are 1715 frames.
  std::sort(times.begin(), times.end());
  for (const char *format : {"rixa", "sdif"}) {
    SCOPED_TRACE(format);
    Containers cs;
    RixaTrackSt *t = rixaTrack_createEmpty((int32_t)times.size(), 1, 1, 0, 1, 0);
    ASSERT_EQ(rixaTrack_append(t, (int32_t)times.size(), 1, 1), (int32_t)times.size());
    for (size_t i = 0; i < times.size(); i++) t->timeTags[i] = times[i];
    setInfo(t, "SDIF.FrameSignature", symAtom("XTIM"));
    rixaContainer_addTrack(cs.a, 0, t, gensym("t"));
    std::string path = tempPath(std::string("times.") + format);
    bool rixa = std::strcmp(format, "rixa") == 0;
    ASSERT_GT(
        rixa ? rixaContainer_export(cs.a, 0, path.c_str()) : rixaContainer_exportSDIF(cs.a, 0, path.c_str()),
        0);
    ASSERT_EQ(rixa ? rixaContainer_import(cs.b, 0, path.c_str())
                   : rixaContainer_importSDIF(cs.b, 0, "b", path.c_str(), "", nullptr),
              1);
    const RixaTrackSt *back = cs.b->buffers[0][0];
    ASSERT_EQ(back->size, t->size);
    int wrong = 0;
    for (int32_t i = 0; i < back->size && wrong < 10; i++)
      if (back->timeTags[i] != times[(size_t)i]) {
        wrong++;
        ADD_FAILURE() << std::setprecision(17) << times[(size_t)i] << " came back " << back->timeTags[i];
      }
  }
}

// A write whose every byte waits in the stream's buffer fails only as the file is flushed and
// closed: that failure says why in one error line, and the old file stays.
TEST(RixaSdifFile, AFailureFoundAtTheCloseSaysWhy) {
  for (const char *format : {"rixa", "sdif"}) {
    SCOPED_TRACE(format);
    Containers cs;
    RixaTrackSt *t = rixaTrack_createEmpty(40, 1, 4, 0, 1, 0);
    fill(t, 30, 1.0);
    setInfo(t, "SDIF.FrameSignature", symAtom("XTRK"));
    rixaContainer_addTrack(cs.a, 0, t, gensym("t"));
    std::string path = tempPath(std::string("flush.") + format);
    writeFile(path, "old");
    bool rixa = std::strcmp(format, "rixa") == 0;
    auto write = [&]() {
      return rixa ? rixaContainer_export(cs.a, 0, path.c_str())
                  : rixaContainer_exportSDIF(cs.a, 0, path.c_str());
    };
    // A first write without a limit finds out how long the file is. The old content is put back
    // afterwards, so that the failing write below has something to leave in place.
    ASSERT_GT(write(), 0);
    std::string whole = readFile(path);
    ASSERT_LT(whole.size(), (size_t)BUFSIZ) << "the whole file fits the stream's buffer";
    writeFile(path, "old");
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Half of the file would fit. As the whole content still waits in the buffer, the limit is
    // first met when the buffer is flushed, after every single write call has reported success.
    small.rlim_cur = whole.size() / 2;
    signal(SIGXFSZ, SIG_IGN);
    console();
    setrlimit(RLIMIT_FSIZE, &small);
    int written = write();
    // Taken back before the checks, since the limit holds for the whole process and a failed
    // assertion would leave the test with it in force.
    setrlimit(RLIMIT_FSIZE, &old);
    // Taken directly and not through console(), because the kind of the line is checked too: it
    // has to arrive as an error and not as a warning.
    std::vector<hosttest::ConsoleLine> lines = hosttest::takeConsole();
    EXPECT_LE(written, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, hosttest::ConsoleKind::Error);
    EXPECT_EQ(lines[0].text, std::string(rixa ? "Rixa container" : "Rixa SDIF") +
                                 " file export error: the write failed: the file would be larger than the "
                                 "file-size limit allows, file '" +
                                 path + "'");
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(leftovers(path), 0);
  }
}

}  // namespace
