// The view kinds and the interfaces that show data through them, each written once: the editor
// container's kinds, factories and icons, its toolbar's icons, and the box's registry, interface
// rules, inspector and view words are all read from these two tables. Plain data, no toolkit types,
// so that the host glue reads the same rows as the views.
#pragma once

#include <cstdint>
#include <string_view>

// One row per view kind, in the order of their values (`EditorContainer::interface_name`):
//   X(word, factory, turns, shapes, colormodes, words, meanings)
// word: the kind's name; factory: the function that makes its view (EditorViewFactories.cpp);
// turns: its icon is drawn turned in a vertical container; shapes and colormodes: the values its
// "shape" and "colormode" view words take ("" when it has none), the shapes in the order of the
// view's shape numbers; words: the view words (inspector attributes without "view_") that apply to
// it; meanings: "word=meaning" for each setting of a configuration text that stands for something
// else under this kind than under the others (a setting not given means itself).
#define EDITOR_VIEW_KINDS(X)                                                                           \
  X(bpf, createBpfEditor, true, "bpf peaks lines steps", "", "shape bounds autobounds thickness", "")  \
  X(markers, createMarkersEditor, true, "", "", "paramcols thickness fontsize", "")                    \
  X(matrix, createMatrixEditor, false, "", "",                                                         \
    "header_visible header_fgcolor header_bgcolor header_bordercolor grid_visible grid_color "         \
    "scrollbars_visible fontsize",                                                                     \
    "")                                                                                                \
  X(multibpf, createMultibpfEditor, true, "bpf peaks lines steps", "fgcolor rainbow",                  \
    "shape opacity foremost bounds autobounds colormode layout visibleindices thickness showcolnames " \
    "fontsize",                                                                                        \
    "")                                                                                                \
  X(multiwave, createMultiwaveEditor, true, "lines peaks points zeropeaks", "fgcolor rainbow",         \
    "shape opacity foremost bounds autobounds colormode layout visibleindices thickness showmean "     \
    "showcolnames fontsize",                                                                           \
    "")                                                                                                \
  X(pixels, createPixelsEditor, true, "", "fgcolor rainbow binary", "bounds colormode depth",          \
    "bounds=rows autobounds=depth")                                                                    \
  X(score, createScoreEditor, true, "staves pianoroll", "", "shape bounds autobounds", "")             \
  X(sonogram, createSonogramEditor, true, "", "fgcolor rainbow", "bounds colormode depth",             \
    "bounds=bins autobounds=depth")                                                                    \
  X(summary, createSummaryEditor, false, "", "", "paramcols", "")                                      \
  X(traces, createTracesEditor, true, "lines steps", "fgcolor rainbow",                                \
    "shape bounds colormode fgcolorgradient paramcols depth", "bounds=tracevalues depth=colourcolumn") \
  X(wave, createWaveEditor, true, "lines peaks points zeropeaks", "",                                  \
    "shape bounds autobounds thickness showmean", "")

/// The view kinds, numbered as the container numbers them.
enum EditorViewKind : int {
#define EDITOR_VIEW_KIND_ENUM(word, ...) editorKind_##word,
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
  /// The settings that mean something else under this kind, "word=meaning", space-separated.
  const char *meanings;
};

inline constexpr EditorViewKindInfo editorViewKinds[editorViewKindCount] = {
#define EDITOR_VIEW_KIND_INFO(word, factory, turns, shapes, colormodes, words, meanings) \
  {#word, shapes, colormodes, words, meanings},
    EDITOR_VIEW_KINDS(EDITOR_VIEW_KIND_INFO)
#undef EDITOR_VIEW_KIND_INFO
};

/// The place of a word in one of the kinds' space-separated lists of words, from 0; -1 when it is
/// not there.
constexpr int editorWordIndex(std::string_view list, std::string_view word) {
  for (int i = 0; !list.empty(); ++i) {
    const size_t end = list.find(' ');
    if (list.substr(0, end) == word) return i;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return -1;
}

/// Whether a word stands in one of the kinds' space-separated lists of words.
constexpr bool editorWordListed(std::string_view list, std::string_view word) {
  return editorWordIndex(list, word) >= 0;
}

/// The word at a place of one of the kinds' lists; the first word for a place the list lacks.
constexpr std::string_view editorWordAt(std::string_view list, int index) {
  const std::string_view first = list.substr(0, list.find(' '));
  for (int i = 0; !list.empty(); ++i) {
    const size_t end = list.find(' ');
    if (i == index) return list.substr(0, end);
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return first;
}

/// A view's number for one of its kind's shapes: its place in the kind's "shapes", found while
/// compiling so that a shape word the row lacks does not compile.
consteval int editorShapeNumber(EditorViewKind kind, std::string_view word) {
  const int i = editorWordIndex(editorViewKinds[kind].shapes, word);
  if (i < 0) throw "no shape of that name in the kind's row";
  return i;
}

/// The kind whose shapes and colour modes the box's inspector offers until a view is selected (a
/// selected view offers its own kind's).
inline constexpr EditorViewKind editorInspectorKind = editorKind_multiwave;

/// What a setting of a configuration text stands for under a kind (-1: none): the kind's own
/// meaning of it, else the setting itself.
constexpr std::string_view editorSettingMeaning(int kind, std::string_view setting) {
  if (kind < 0 || kind >= editorViewKindCount) return setting;
  std::string_view list = editorViewKinds[kind].meanings;
  while (!list.empty()) {
    const size_t end = list.find(' ');
    const std::string_view item = list.substr(0, end);
    if (item.size() > setting.size() && item.substr(0, setting.size()) == setting &&
        item[setting.size()] == '=')
      return item.substr(setting.size() + 1);
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return setting;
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

/// Every interface, one row each: X(name, kind, family, takes, audioView, guiWord), the fields of
/// `EditorInterface` (the kind and family by their words). Track interfaces come in the order they
/// are offered; buffer interfaces after them, in the order they are offered to the audio view. The
/// box registers a data-access table for each row, `tovel_gui_interface_<name>`.
#define EDITOR_INTERFACES(X)                                                                                 \
  X(bpf, bpf, Track, ([](const EditorDataShape &s) { return s.tagged && s.data && !s.varrows; }), false,     \
    true)                                                                                                    \
  X(multibpf, multibpf, Track,                                                                               \
    ([](const EditorDataShape &s) { return s.tagged && s.data && !s.varrows && s.rows * s.cols > 1; }),      \
    false, true)                                                                                             \
  X(wave, wave, Track, ([](const EditorDataShape &s) { return !s.tagged && s.data && !s.varrows; }), false,  \
    true)                                                                                                    \
  X(multiwave, multiwave, Track,                                                                             \
    ([](const EditorDataShape &s) { return !s.tagged && s.data && !s.varrows && s.rows * s.cols > 1; }),     \
    false, true)                                                                                             \
  X(matrix, matrix, Track, ([](const EditorDataShape &s) {                                                   \
      return s.tagged || (s.data && (s.rows > 0 || s.cols > 0)) || s.labels;                                 \
    }),                                                                                                      \
    false, true)                                                                                             \
  /* Only the inner tracks of nested matrix views have a rate of 0 without time tags. */                     \
  X(pixels, pixels, Track, ([](const EditorDataShape &s) { return !s.tagged && s.data && s.rate == 0.0; }),  \
    false, false)                                                                                            \
  X(sonogram, sonogram, Track, ([](const EditorDataShape &s) { return s.data && !s.varrows; }), false, true) \
  X(markers, markers, Track, ([](const EditorDataShape &s) { return s.tagged; }), false, true)               \
  X(score, score, Track,                                                                                     \
    ([](const EditorDataShape &s) { return s.tagged && s.pitch && s.duration && !s.varrows; }), false, true) \
  X(traces, traces, Track, ([](const EditorDataShape &s) { return s.data && s.cols > 0; }), false, true)     \
  X(summary, summary, Track, ([](const EditorDataShape &) { return true; }), false, true)                    \
  X(buffer_wave, wave, Buffer, nullptr, true, false)                                                         \
  X(buffer_multiwave, multiwave, Buffer, nullptr, true, false)                                               \
  X(buffer_matrix, matrix, Buffer, nullptr, true, false)                                                     \
  X(buffer_pixels, pixels, Buffer, nullptr, false, false)

inline constexpr EditorInterface editorInterfaces[] = {
#define EDITOR_INTERFACE_ROW(name, kind, family, takes, audioView, guiWord) \
  {#name, editorKind_##kind, editorFamily##family, takes, audioView, guiWord},
    EDITOR_INTERFACES(EDITOR_INTERFACE_ROW)
#undef EDITOR_INTERFACE_ROW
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
