// MusicXML import of a large score, with and without repeats, next to pugixml's own parse of the
// same file, the least one pass over its tree costs, and our layer's read and browse, to show what
// the import adds.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "musicxml/notevisitor.h"
#include "musicxml/xmlbrowser.h"
#include "musicxml/xmlreader.h"
#include "rixacontainer.h"
#include "rixamusicxml.h"

namespace {

// Every benchmark here reuses the memory its previous iteration freed: left to its own rules the C
// library hands large blocks back to the system and takes fresh ones, and which benchmark pays for
// fresh pages then changes from run to run (a parse alone took 4 or 90 ms).
const bool kMemoryKept = [] {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

const int kParts = 8;
const int kMeasures = 3125;  // 200,000 notes
const int kNotesPerMeasure = 8;

// A generated score, with a repeat of four measures in every eight (played 12 measures in 8) or
// without; one file per process, removed when it ends.
struct ScoreFile {
  explicit ScoreFile(bool repeats);
  ~ScoreFile() { std::remove(path.c_str()); }
  std::string path;
};

ScoreFile::ScoreFile(bool repeats)
    : path("/tmp/rixa_musicxml_import_bench_" + std::to_string(getpid()) + (repeats ? "" : "_plain") +
           ".musicxml") {
  std::ofstream out(path);
  out << "<?xml version=\"1.0\"?>\n<score-partwise version=\"3.1\"><part-list>";
  for (int i = 0; i < kParts; ++i)
    out << "<score-part id=\"P" << i << "\"><part-name>Part " << i << "</part-name><score-instrument id=\"I"
        << i << "\"><instrument-name>Instrument " << i
        << "</instrument-name></score-instrument></score-part>";
  out << "</part-list>";
  const char steps[] = "CDEFGAB";
  for (int i = 0; i < kParts; ++i) {
    out << "<part id=\"P" << i << "\">";
    for (int m = 0; m < kMeasures; ++m) {
      out << "<measure number=\"" << m + 1 << "\">";
      if (m == 0)
        out << "<attributes><divisions>2</divisions></attributes><direction><sound "
               "tempo=\"90\"/></direction>";
      if (repeats && m % 8 == 0)
        out << "<barline location=\"left\"><repeat direction=\"forward\"/></barline>";
      for (int k = 0; k < kNotesPerMeasure; ++k)
        out << "<note><pitch><step>" << steps[(m + k) % 7] << "</step><octave>" << 3 + (k % 3)
            << "</octave></pitch><duration>1</duration><voice>1</voice><type>eighth</type></note>";
      if (repeats && m % 8 == 3)
        out << "<barline location=\"right\"><repeat direction=\"backward\"/></barline>";
      out << "</measure>";
    }
    out << "</part>";
  }
  out << "</score-partwise>\n";
}

const std::string &largeScore() {
  static const ScoreFile score(true);
  return score.path;
}

const std::string &plainScore() {
  static const ScoreFile score(false);
  return score.path;
}

using Score = const std::string &(*)();

// On the score with repeats, and without them next to its own parse: what the import costs per
// element.
void BM_MusicXmlImport(benchmark::State &state, Score score) {
  const std::string &path = score();
  for (auto _ : state) {
    RixaContainerSt *c = rixaContainer_new();
    benchmark::DoNotOptimize(rixaContainer_importMusicXML(c, 0, "s", path.c_str(), ""));
    rixaContainer_delete(c);
  }
  state.SetItemsProcessed(state.iterations() * kParts * kMeasures * kNotesPerMeasure);
}
BENCHMARK_CAPTURE(BM_MusicXmlImport, repeats, &largeScore)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MusicXmlImport, plain, &plainScore)->Unit(benchmark::kMillisecond);

void BM_PugixmlParse(benchmark::State &state, Score score) {
  const std::string &path = score();
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_file(path.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * kParts * kMeasures * kNotesPerMeasure);
}
BENCHMARK_CAPTURE(BM_PugixmlParse, repeats, &largeScore)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PugixmlParse, plain, &plainScore)->Unit(benchmark::kMillisecond);

// pugixml's parse and one walk over every element through its node interface: the walk alone
// costs about as much as the parse, since every step is a call into the library.
void BM_PugixmlParseAndWalk(benchmark::State &state) {
  const std::string &path = largeScore();
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_file(path.c_str());
    size_t sum = 0;
    const pugi::xml_node top = doc.document_element();
    pugi::xml_node e = top;
    auto element = [](pugi::xml_node n) {
      while (n && n.type() != pugi::node_element) n = n.next_sibling();
      return n;
    };
    for (bool done = !e; !done;) {
      sum += static_cast<unsigned char>(e.name()[0]);
      if (pugi::xml_node c = element(e.first_child())) {
        e = c;
        continue;
      }
      for (;;) {
        if (e == top) {
          done = true;
          break;
        }
        if (pugi::xml_node s = element(e.next_sibling())) {
          e = s;
          break;
        }
        e = e.parent();
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kParts * kMeasures * kNotesPerMeasure);
}
BENCHMARK(BM_PugixmlParseAndWalk)->Unit(benchmark::kMillisecond);

// pugixml's parse with the options the reader uses, and its own traversal touching every node's
// name once: the least a reader that must see every element pays, one call per node.
void BM_PugixmlParseAndTraverse(benchmark::State &state) {
  struct Names : pugi::xml_tree_walker {
    bool for_each(pugi::xml_node &node) override {
      sum += static_cast<unsigned char>(node.name()[0]);
      return true;
    }
    size_t sum = 0;
  };
  const std::string &path = largeScore();
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_embed_pcdata);
    Names walker;
    doc.document_element().traverse(walker);
    benchmark::DoNotOptimize(walker.sum);
  }
  state.SetItemsProcessed(state.iterations() * kParts * kMeasures * kNotesPerMeasure);
}
BENCHMARK(BM_PugixmlParseAndTraverse)->Unit(benchmark::kMillisecond);

// Read plus one performance-order browse with the note visitor: one pass of the import
// without the tracks.
void BM_LayerReadAndBrowse(benchmark::State &state) {
  struct Notes : musicxml::notevisitor {
    Notes() {
      onEnd("note", [this](const musicxml::xmlelement &) { sum += midiPitch(); });
    }
    double sum = 0;
  };
  const std::string &path = largeScore();
  for (auto _ : state) {
    auto tree = musicxml::xmlreader().readFile(path.c_str());
    Notes v;
    musicxml::unrolled_xml_tree_browser(v).browse(tree->root());
    benchmark::DoNotOptimize(v.sum);
  }
  state.SetItemsProcessed(state.iterations() * kParts * kMeasures * kNotesPerMeasure);
}
BENCHMARK(BM_LayerReadAndBrowse)->Unit(benchmark::kMillisecond);

}  // namespace
