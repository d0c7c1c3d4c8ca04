// The view kinds and the interfaces that show data through them, each written once: the editor
// container's kinds, factories and icons, its toolbar's icons, and the box's registry, interface
// rules, inspector and view words are all read from these two tables. Plain data, no toolkit types,
// so that the host glue reads the same rows as the views.
#pragma once

#include <cstdint>
#include <string_view>

// One row per view kind, in the order of their values (`EditorContainer::interface_name`):
//   X(word, factory, turns, shapes, colormodes, words)
// word: the kind's name; factory: the function that makes its view (EditorViewFactories.cpp);
// turns: its icon is drawn turned in a vertical container; shapes and colormodes: the values its
// "shape" and "colormode" view words take ("" when it has none); words: the view words (inspector
// attributes without "view_") that apply to it.
#define EDITOR_VIEW_KINDS(X)                                                                           \
  X(bpf, createBpfEditor, true, "bpf peaks lines steps", "", "shape bounds autobounds thickness")      \
  X(markers, createMarkersEditor, true, "", "", "paramcols thickness fontsize")                        \
  X(matrix, createMatrixEditor, false, "", "",                                                         \
    "header_visible header_fgcolor header_bgcolor header_bordercolor grid_visible grid_color "         \
    "scrollbars_visible fontsize")                                                                     \
  X(multibpf, createMultibpfEditor, true, "bpf peaks lines steps", "fgcolor rainbow",                  \
    "shape opacity foremost bounds autobounds colormode layout visibleindices thickness showcolnames " \
    "fontsize")                                                                                        \
  X(multiwave, createMultiwaveEditor, true, "lines peaks points zeropeaks", "fgcolor rainbow",         \
    "shape opacity foremost bounds autobounds colormode layout visibleindices thickness showmean "     \
    "showcolnames fontsize")                                                                           \
  X(pixels, createPixelsEditor, true, "", "fgcolor rainbow binary", "bounds colormode depth")          \
  X(score, createScoreEditor, true, "staves pianoroll", "", "shape bounds autobounds")                 \
  X(sonogram, createSonogramEditor, true, "", "fgcolor rainbow", "bounds colormode depth")             \
  X(summary, createSummaryEditor, false, "", "", "paramcols")                                          \
  X(traces, createTracesEditor, true, "lines steps", "fgcolor rainbow",                                \
    "shape bounds colormode fgcolorgradient paramcols depth")                                          \
  X(wave, createWaveEditor, true, "lines peaks points zeropeaks", "",                                  \
    "shape bounds autobounds thickness showmean")

/// The view kinds, numbered as the container numbers them.
enum EditorViewKind : int {
#define EDITOR_VIEW_KIND_ENUM(word, factory, turns, shapes, colormodes, words) editorKind_##word,
  EDITOR_VIEW_KINDS(EDITOR_VIEW_KIND_ENUM)
#undef EDITOR_VIEW_KIND_ENUM
      editorViewKindCount
};

/// What one view kind is, apart from how it is made and drawn.
struct EditorViewKindInfo {
  const char *word;
  /// Values of its "shape" and "colormode" words, space-separated; "" when it has none.
  const char *shapes, *colormodes;
  /// The view words (inspector attributes without "view_") that apply to it, space-separated;
  /// "fgcolor" and "bgcolor" apply to every kind and are not listed.
  const char *words;
};

inline constexpr EditorViewKindInfo editorViewKinds[editorViewKindCount] = {
#define EDITOR_VIEW_KIND_INFO(word, factory, turns, shapes, colormodes, words) \
  {#word, shapes, colormodes, words},
    EDITOR_VIEW_KINDS(EDITOR_VIEW_KIND_INFO)
#undef EDITOR_VIEW_KIND_INFO
};

/// Whether a word stands in one of the kinds' space-separated lists of words.
constexpr bool editorWordListed(std::string_view list, std::string_view word) {
  while (!list.empty()) {
    const size_t end = list.find(' ');
    if (list.substr(0, end) == word) return true;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

/// The older names the views also take for a colour mode, each with the mode's own name.
inline constexpr const char *editorColourModeAliases[][2] = {
    {"all_colors", "rainbow"}, {"fore_color", "fgcolor"}, {"binary_colors", "binary"}};

/// What an interface rule reads of a track.
struct EditorDataShape {
  bool tagged;    // frames carry time tags
  bool data;      // the frames hold matrix data
  bool varrows;   // a row count per frame
  bool labels;    // one label symbol per frame
  bool pitch;     // a column named "pitch"
  bool duration;  // a column named "duration"
  int64_t rows, cols;
  double rate;  // sample rate
};

/// What the interface shows.
enum EditorInterfaceFamily { editorFamilyTrack, editorFamilyBuffer };

/// One interface: a data-access table registered under `name`, shown by a view of `kind`.
struct EditorInterface {
  const char *name;
  EditorViewKind kind;
  EditorInterfaceFamily family;
  /// Track interfaces: whether it can show a track of this shape. Buffer interfaces: null.
  bool (*takes)(const EditorDataShape &);
  /// Buffer interfaces: offered to the audio view.
  bool audioView;
  /// Track interfaces: a track's "gui" entry naming it asks for it rather than holding a
  /// configuration text.
  bool guiWord;
};

/// Every interface. Track interfaces come in the order they are offered; buffer interfaces after
/// them, in the order they are offered to the audio view.
inline constexpr EditorInterface editorInterfaces[] = {
    {"bpf", editorKind_bpf, editorFamilyTrack,
     [](const EditorDataShape &s) { return s.tagged && s.data && !s.varrows; }, false, true},
    {"multibpf", editorKind_multibpf, editorFamilyTrack,
     [](const EditorDataShape &s) { return s.tagged && s.data && !s.varrows && s.rows * s.cols > 1; }, false,
     true},
    {"wave", editorKind_wave, editorFamilyTrack,
     [](const EditorDataShape &s) { return !s.tagged && s.data && !s.varrows; }, false, true},
    {"multiwave", editorKind_multiwave, editorFamilyTrack,
     [](const EditorDataShape &s) { return !s.tagged && s.data && !s.varrows && s.rows * s.cols > 1; }, false,
     true},
    {"matrix", editorKind_matrix, editorFamilyTrack,
     [](const EditorDataShape &s) { return s.tagged || (s.data && (s.rows > 0 || s.cols > 0)) || s.labels; },
     false, true},
    // Only the inner tracks of nested matrix views have a rate of 0 without time tags.
    {"pixels", editorKind_pixels, editorFamilyTrack,
     [](const EditorDataShape &s) { return !s.tagged && s.data && s.rate == 0.0; }, false, false},
    {"sonogram", editorKind_sonogram, editorFamilyTrack,
     [](const EditorDataShape &s) { return s.data && !s.varrows; }, false, true},
    {"markers", editorKind_markers, editorFamilyTrack, [](const EditorDataShape &s) { return s.tagged; },
     false, true},
    {"score", editorKind_score, editorFamilyTrack,
     [](const EditorDataShape &s) { return s.tagged && s.pitch && s.duration && !s.varrows; }, false, true},
    {"traces", editorKind_traces, editorFamilyTrack,
     [](const EditorDataShape &s) { return s.data && s.cols > 0; }, false, true},
    {"summary", editorKind_summary, editorFamilyTrack, [](const EditorDataShape &) { return true; }, false,
     true},
    {"buffer_wave", editorKind_wave, editorFamilyBuffer, nullptr, true, false},
    {"buffer_multiwave", editorKind_multiwave, editorFamilyBuffer, nullptr, true, false},
    {"buffer_matrix", editorKind_matrix, editorFamilyBuffer, nullptr, true, false},
    {"buffer_pixels", editorKind_pixels, editorFamilyBuffer, nullptr, false, false},
};

/// The interface of that name, or null.
constexpr const EditorInterface *editorInterfaceNamed(std::string_view name) {
  for (const EditorInterface &i : editorInterfaces)
    if (name == i.name) return &i;
  return nullptr;
}

/// The buffer interface shown by a view of the kind, or null.
constexpr const EditorInterface *editorBufferInterfaceOf(EditorViewKind kind) {
  for (const EditorInterface &i : editorInterfaces)
    if (i.family == editorFamilyBuffer && i.kind == kind) return &i;
  return nullptr;
}

/// The kind of that word, or -1.
constexpr int editorViewKindNamed(std::string_view word) {
  for (int k = 0; k < editorViewKindCount; ++k)
    if (word == editorViewKinds[k].word) return k;
  return -1;
}
