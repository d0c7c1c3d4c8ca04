/*
 * Builds one text script from the options: a header, a set-up that makes boxes, buffers, tracks
 * and synthesisers, then a run of random steps, and last the lines that stop audio and close. The
 * set-up fills the lists of names, tracks and box sizes that the steps later pick from, so it has
 * to come first. A step draws a number, chooses a handler by weight, and the handler appends its
 * lines to the one output string. All choices come from a single engine seeded by the options, so
 * an added or dropped draw changes everything written after it.
 */
#include "scriptgen.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace scriptgen {

namespace {

// The engine's raw numbers only: the standard distributions differ between libraries.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // Gives 0 to n - 1. For n of 1 or less it returns 0 without drawing, which also avoids a
  // remainder by zero.
  int below(int n) { return n <= 1 ? 0 : int(engine_() % uint32_t(n)); }
  // Both ends are included: between(1, 300) is 1 + below(300), so 1 to 300. If hi is less than lo
  // the result is lo.
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(int percent) { return below(100) < percent; }
  // Takes one of 1000001 evenly spaced values, both ends included: a remainder of 250000 in
  // real(0, 1) gives 0.25.
  double real(double lo, double hi) { return lo + (hi - lo) * double(engine_() % 1000001) / 1000000.0; }
  template <class T, size_t N>
  const T &pick(const T (&a)[N]) {
    return a[below(int(N))];
  }
  template <class T>
  const T &pick(const std::vector<T> &v) {
    // The vector must not be empty: below(0) is 0, and index 0 would then lie past the end.
    return v[size_t(below(int(v.size())))];
  }

 private:
  std::mt19937 engine_;
};

// Three decimals at most, without an exponent, trailing zeros dropped.
std::string num(double v) {
  char buf[48];
  // The fixed format always writes decimals, so the loop below stops at the point at the latest:
  // 100.000 becomes "100." and then "100", with the zeros of the whole part kept.
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  // A small negative value rounds to a signed zero: -0.0004 prints as -0.000, is cut to -0 and
  // leaves as 0.
  return s == "-0" ? "0" : s;
}

// The two pointers refer to string literals, so a copied Track stays valid after the table it was
// filled from is gone. The kind, not the name, decides how addTrack() makes the track and what
// frames() writes: the track tpixels has the kind matrix.
struct Track {
  std::string holder, name;
  const char *kind;  // what it holds
  const char *view;  // the view that suits it, shown first
};

// The tracks are made in setup and kept by name: removing one and adding it again goes through
// the same lines, so a rixa.track or rixa.concat~ naming it finds it again.
class Generator {
 public:
  explicit Generator(const Options &o) : o_(o), r_(o.seed) {}

  // Call it once per Generator, since out_ is only ever appended to. The statement count is a
  // count of steps, and one step may write several lines.
  std::string run() {
    line("# random script, seed " + std::to_string(o_.seed) +
         (o_.freeAudio ? ", audio free" : ", audio waiting"));
    line("path " + o_.examples);
    setup();
    for (int i = 0; i < o_.statements; ++i) step();
    line("dsp stop");
    line("close");
    return out_;
  }

 private:
  // Returns nothing, so a handler can write "return line(...)" to add its last line and leave at
  // once; the switches below need no break for that reason.
  void line(const std::string &s) { out_ += s + "\n"; }

  // Frames for a track of the given kind, as arguments of "append".
  std::string frames(const Track &t, int count, double start) {
    // The result starts with a space, so callers join it straight to the message word or index.
    // Kinds without a branch here (sonogram, sections, score) give an empty string, and the
    // message then goes out without frames.
    std::string s;
    double time = start;
    for (int f = 0; f < count; ++f) {
      // The step is at least 1, so times within one call strictly rise: from start 0, draws of 120
      // and 40 give 120 and 160.
      time += r_.between(1, 300);
      const std::string k = t.kind;
      if (k == "wave") {
        // No time is written for wave and multiwave, because addTrack() makes those tracks without
        // the timetagged attribute.
        s += " " + num(r_.real(-1, 1));
      } else if (k == "multiwave") {
        for (int c = 0; c < 3; ++c) s += " " + num(r_.real(-1, 1));
      } else if (k == "bpf" || k == "markers") {
        s += " " + num(time) + " " + num(r_.real(-2, 5));
      } else if (k == "multibpf") {
        s += " " + num(time);
        for (int c = 0; c < 3; ++c) s += " " + num(r_.real(-2, 5));
      } else if (k == "matrix") {
        s += " " + num(time);
        // The 24 values fill the 4 rows and 6 columns that addTrack() declares for a matrix;
        // change both places together.
        for (int c = 0; c < 4 * 6; ++c) s += " " + num(r_.real(-1, 1));
      } else if (k == "traces") {
        s += " " + num(time);
        // Three rows of four values, in the order of the column names given in addTrack(): value,
        // color, thickness, and the row number as Index.
        for (int row = 0; row < 3; ++row)
          s += " " + num(r_.real(100, 900)) + " " + num(r_.real(0, 1)) + " " + num(r_.real(0, 30)) + " " +
               std::to_string(row);
      }
    }
    return s;
  }

  // Used by setup() and again after each removetrack line, so it has to work for a track that was
  // there before. The sizes declared here must agree with the number of values frames() writes for
  // the same kind.
  void addTrack(const Track &t) {
    const std::string k = t.kind, h = "send " + t.holder + " ";
    if (k == "wave") line(h + "addtrack " + t.name + " 512 1");
    if (k == "multiwave") line(h + "addtrack " + t.name + " 512 3");
    if (k == "bpf" || k == "markers") line(h + "addtrack " + t.name + " 64 1 @timetagged yes");
    if (k == "multibpf") line(h + "addtrack " + t.name + " 64 3 @timetagged yes");
    if (k == "matrix") line(h + "addtrack " + t.name + " 16 @matrixrows 4 @matrixcols 6 @timetagged yes");
    if (k == "traces")
      line(h + "addtrack " + t.name +
           " @maxsize 64 @matrixrows 3 @matrixcols 4 @timetagged yes @matrixcolnames value color thickness "
           "Index");
    if (k == "sonogram") line(h + "read rixa-tones-spectrum.txt @name " + t.name + " @samplerate 86.1328125");
    if (k == "sections") line(h + "read rixa-duet-sections.txt @name " + t.name + " @timetagged yes");
    // Reads the whole score under a fixed name instead of t.name, because the parts get their
    // track names from the file. Adding a removed part again therefore means reading the score
    // again.
    if (k == "score") line(h + "read rixa-duet.musicxml @name tscore");
    // Only tracks made empty by addtrack get frames here, 2 to 12 of them with times counted from
    // 0; the kinds read from a file already have their contents.
    if (k == "wave" || k == "multiwave" || k == "bpf" || k == "markers" || k == "multibpf" || k == "matrix" ||
        k == "traces")
      line(h + "track " + t.name + " append" + frames(t, r_.between(2, 12), 0));
  }

  // Order matters: buffers and boxes come first, then tracks, their views, the objects that name
  // the tracks, and audio last, so that playing starts with everything in place.
  void setup() {
    const int holders = 3;
    for (int i = 0; i < holders; ++i) {
      std::string h = "h" + std::to_string(i);
      holders_.push_back(h);
      // Every holder's sound is a buffer~ of its name; buffer~ sN is the script's name for it.
      line("new s" + std::to_string(i) + " buffer~ " + h);
      line("send s" + std::to_string(i) + " read rixa-tones.wav");
      const int w = r_.between(120, 480), hh = r_.between(90, 320);
      // Pushed in step with holders_, so one index serves both lists.
      sizes_.push_back({w, hh});
      line("new " + h + " tovel @name " + h + " @patching_rect 0 0 " + std::to_string(w) + " " +
           std::to_string(hh) + (r_.chance(50) ? " @layout juxtaposed" : "") +
           (r_.chance(30) ? " @outputvalues 1" : "") + (r_.chance(50) ? " @tabs_visible 1" : ""));
    }
    // These names must match the ones made in the loop above, one per holder, since buffers()
    // finds a buffer's own holder by its digit: s1 belongs to h1.
    buffers_ = {"s0", "s1", "s2"};
    line("new x0 buffer~ spare");
    line("send x0 read rixa-tones.wav");
    const char *kinds[][2] = {{"wave", "wave"},         {"multiwave", "multiwave"}, {"bpf", "bpf"},
                              {"multibpf", "multibpf"}, {"markers", "markers"},     {"matrix", "matrix"},
                              {"pixels", "pixels"},     {"traces", "traces"},       {"sonogram", "sonogram"},
                              {"sections", "summary"},  {"score", "score"}};
    int k = 0;
    for (const auto &kind : kinds) {
      // The name is the table's first word, also for pixels, whose kind is replaced by matrix
      // further down.
      std::string name = kind[0];
      // A pixels track holds matrices as a matrix track does.
      std::string h = holders_[size_t(k++ % holders)];
      if (name == "score") {
        // The score's parts are tracks of the score's name and the part's.
        for (const char *part : {"tscore-Flute", "tscore-ClarinetinBb"})
          tracks_.push_back({h, part, "score", "score"});
        // One call is enough for both parts, as the read brings in the whole score; both entries
        // are needed in tracks_ so that later steps can pick either part.
        addTrack(tracks_.back());
        // A MIDI file's tracks too, in the views the holder chooses.
        line("send " + h + " read rixa-duet.mid");
        continue;
      }
      Track t{h, "t" + name, name == "pixels" ? "matrix" : kind[0], kind[1]};
      tracks_.push_back(t);
      addTrack(t);
    }
    // Each track in the view that suits it (every kind of view is among them), later in any.
    for (const Track &t : tracks_) line("send " + t.holder + " view " + t.name + " interface " + t.view);
    // rixa.track over every track, rixa.concat~ over the marker tracks and the holders' sounds.
    for (size_t i = 0; i < tracks_.size(); ++i) {
      std::string n = "r" + std::to_string(i);
      line("new " + n + " rixa.track " + tracks_[i].holder + " " + tracks_[i].name);
      // Keeps the reader's name beside a copy of its track, so trackEdit() can reach the same
      // track through either the reader or the holder.
      readers_.push_back({n, tracks_[i]});
    }
    for (const Track &t : tracks_) {
      std::string k = t.kind;
      // With the table above this leaves tbpf, tmultibpf, tmarkers and tsections, which are played
      // by c0 to c3 in that order.
      if (k != "markers" && k != "bpf" && k != "sections" && k != "multibpf") continue;
      std::string n = "c" + std::to_string(synths_.size());
      line("new " + n + " rixa.concat~ 1 " + t.holder + " " + t.name);
      synths_.push_back(n);
    }
    playedSetup();
    audio();
  }

  // A box whose marker, score and traces tracks rixa.concat~ plays while their views, rixa.track,
  // the holder's messages and SDIF reads write them in place.
  void playedSetup() {
    // The box hp and its tracks are left out of holders_ and tracks_, so the steps that rename
    // buffers or remove tracks do not pick them. Only played(), tinyBox() and the synthesiser
    // steps reach them.
    line("new sp buffer~ hp");
    line("send sp read rixa-tones.wav");
    played_ = {r_.between(240, 480), r_.between(200, 400)};
    line("new hp tovel @name hp @patching_rect 0 0 " + std::to_string(played_.first) + " " +
         std::to_string(played_.second) + " @layout " + (r_.chance(70) ? "juxtaposed" : "superposed"));
    line("send hp addtrack pmarkers 64 2 @timetagged yes");
    std::string markers;
    // The time grows by 20 to 300 inside the expression that prints it, so the marker times
    // strictly rise. Two values follow each time, matching the two columns declared for pmarkers.
    for (int f = 0, n = r_.between(3, 40), time = 0; f < n; ++f)
      markers += " " + std::to_string(time += r_.between(20, 300)) + " " + num(r_.real(10, 300)) + " " +
                 num(r_.real(0, 50));
    line("send hp track pmarkers append" + markers);
    line("send hp view pmarkers interface markers");
    line("send hp view pmarkers paramcols 0 - 1 -");
    // The name given here makes the part pscore-Flute, which the synthesiser table and played()
    // refer to.
    line("send hp read rixa-duet.musicxml @name pscore");
    line("send hp addtrack ptraces @maxsize 64 @matrixrows 3 @matrixcols 3 @timetagged yes");
    std::string traces;
    for (int f = 0, n = r_.between(2, 12), time = 0; f < n; ++f) {
      traces += " " + std::to_string(time += r_.between(50, 500));
      for (int row = 0; row < 3; ++row)
        traces += " " + num(r_.real(0, 100)) + " " + num(r_.real(0, 1)) + " " + num(r_.real(0, 30));
    }
    line("send hp track ptraces append" + traces);
    line("send hp view ptraces interface traces");
    line("send hp view ptraces paramcols 0 1 2");
    // A track written to SDIF needs a frame type to go in; the reads below then find the file.
    line("send hp track pmarkers info SDIF.FrameSignature 1MRK");
    // Must come before the steps, because played() reads this file. faultIn() in batch.h searches
    // the output for this very file name and counts a read that cannot find it as a failed run, so
    // rename it in both places.
    line("send hp track pmarkers write pmarkers.sdif");
    line("new rp rixa.track hp pmarkers");
    const char *synths[][2] = {{"pmarkers", " @durationcol 1 @offsetcol 0"},
                               {"pscore-Flute", " @durationcol duration"},
                               {"ptraces", " @durationcol 0 @offsetcol 0"}};
    for (const auto &s : synths) {
      // The position in the table gives the names cp0, cp1 and cp2. They join synths_, so synth()
      // and synthAttribute() address them like the others.
      std::string n = "cp" + std::to_string(&s - synths);
      line("new " + n + " rixa.concat~ 1 hp " + s[0] + s[1] + " @period " + num(r_.real(0.5, 30)));
      synths_.push_back(n);
    }
  }

  // Also called by step(), so a script can start audio again with another rate and vector size,
  // with or without a stop before it.
  void audio() {
    const char *rates[] = {"44100", "22050", "48000"};
    const char *sizes[] = {"64", "32", "128", "256"};
    // In waiting mode the chance is not drawn at all, so one seed gives different scripts in the
    // two modes from here on, not merely the same script without the word free. Even with free
    // audio, about 30 in 100 starts are waiting ones.
    line(std::string("dsp start ") + r_.pick(rates) + " " + r_.pick(sizes) +
         (o_.freeAudio && r_.chance(70) ? " free" : ""));
  }

  // Each modifier is drawn on its own at 12 percent, so several can come together, and about 53
  // percent of the results (0.88 to the fifth power) are empty. Each word brings its leading
  // space, so callers append the result directly.
  std::string modifiers() {
    const char *mods[] = {"shift", "command", "option", "control", "right"};
    std::string s;
    for (const char *m : mods)
      if (r_.chance(12)) s += std::string(" ") + m;
    return s;
  }

  // Takes no account of the box's size: x runs from -10 to 490 and y from -10 to 330, so some
  // points fall outside the box.
  std::string point() {
    return std::to_string(r_.between(-10, 490)) + " " + std::to_string(r_.between(-10, 330));
  }

  // Out of 100 calls, about 20 give a double click, 16 a plain move (20 percent of the other 80)
  // and 64 a press with 0 to 8 drags and its release. The modifiers are drawn once and held
  // through the whole gesture.
  void mouseStorm(const std::string &h) {
    std::string mods = modifiers();
    if (r_.chance(20)) return line("mouse " + h + " doubleclick " + point() + mods);
    if (r_.chance(20)) return line("mouse " + h + " move " + point());
    line("mouse " + h + " down " + point() + mods);
    for (int i = r_.between(0, 8); i > 0; --i) line("mouse " + h + " drag " + point() + mods);
    line("mouse " + h + " up " + point() + mods);
  }

  void key(const std::string &h) {
    const char *keys[] = {"a",      "x",         "c",   "v",    "z",    "space", "return", "escape",
                          "delete", "backspace", "up",  "down", "left", "right", "home",   "end",
                          "pageup", "pagedown",  "tab", "51",   "53",   "48",    "s",      "o"};
    line("key " + h + " " + r_.pick(keys) + modifiers());
  }

  void viewMessage(const Track &t) {
    std::string v = "send " + t.holder + " view " + t.name + " ";
    switch (r_.below(8)) {
      case 0:
      case 1:
        // Picks from all view kinds whatever the track holds, so a track can be shown in a view
        // made for other data. With two of the eight cases it is the most frequent message here.
        return line(v + "interface " + r_.pick(kViews));
      case 2:
        return line(v + "autobounds " + std::to_string(r_.below(2)));
      case 3:
        return line(v + "showcolnames " + std::to_string(r_.below(2)));
      case 4:
        return line(v + "colormode " + (r_.chance(50) ? "rainbow" : "plain"));
      case 5:
        return line(v + "shape " + (r_.chance(50) ? "staves" : "pianoroll"));
      case 6:
        return line(v + "thickness " + std::to_string(r_.between(0, 8)));
      default:
        return line(v + "opacity " + num(r_.real(0, 1)));
    }
  }

  void soundView(const std::string &h) {
    const char *kinds[] = {"buffer_multiwave", "buffer_pixels", "multiwave", "buffer_wave",
                           "buffer_matrix",    "wave",          "matrix"};
    // Addresses the view called ~ rather than a track's, and has its own list because the buffer_
    // kinds are not in kViews.
    line("send " + h + " view ~ interface " + r_.pick(kinds));
  }

  // Presses on the tab bar (superposed views), its "more tabs" button at the bar's far end when the
  // tabs do not fit, and the list that button opens in the box.
  void tabBar(size_t i) {
    const std::string &h = holders_[i];
    const int w = sizes_[i].first;
    if (r_.chance(20)) line("send " + h + " layout superposed");
    if (r_.chance(15)) line("send " + h + " tabs visible 1");
    // Half of the presses land in the last 16 pixels: for a width of 300, x is 284 to 299. In a
    // box narrower than 16 pixels x can turn negative.
    const int x = r_.chance(50) ? w - r_.between(1, 16) : r_.between(0, w);
    line("mouse " + h + " down " + std::to_string(x) + " " + std::to_string(r_.between(0, 22)));
    // The release keeps the press's x but draws its height afresh.
    line("mouse " + h + " up " + std::to_string(x) + " " + std::to_string(r_.between(0, 22)));
    // A row of the list, or a press beside it that closes it.
    if (r_.chance(60)) {
      // Aims at the right half of the box, down to 160 pixels from the top.
      const std::string p = std::to_string(r_.between(w / 2, w)) + " " + std::to_string(r_.between(0, 160));
      line("mouse " + h + " down " + p);
      line("mouse " + h + " up " + p);
    }
  }

  // A holder shows another's container, then its views are switched and its toolbar pressed.
  void refer(size_t i) {
    const std::string &h = holders_[i];
    // The picked holder may be h itself, so a box can be asked to refer to its own container.
    line("send " + h + " refer " + r_.pick(holders_));
    for (int n = r_.between(0, 3); n > 0; --n) {
      if (r_.chance(50)) {
        const Track &t = r_.pick(tracks_);
        // The track is any of tracks_, so it need not belong to the container now shown.
        line("send " + h + " view " + t.name + " interface " + r_.pick(kViews));
      } else {
        // Aims at the bottom edge: in a box 200 high, y is 170 to 199.
        const std::string p = std::to_string(r_.between(0, sizes_[i].first)) + " " +
                              std::to_string(sizes_[i].second - r_.between(1, 30));
        line("mouse " + h + " down " + p);
        line("mouse " + h + " up " + p);
      }
    }
    if (r_.chance(40)) line("advance " + std::to_string(r_.between(0, 50)));
  }

  void trackEdit(const Track &t, const std::string &reader) {
    std::string k = t.kind,
                via = r_.chance(50) ? "send " + reader + " " : "send " + t.holder + " track " + t.name + " ";
    switch (r_.below(7)) {
      case 0:
      case 1:
        // The start is drawn anew between 0 and 4000, so appended frames can have times earlier
        // than those already in the track.
        return line(via + "append" + frames(t, r_.between(1, 6), r_.real(0, 4000)));
      case 2:
        // The index may lie past the last frame, as a new track can hold as few as two.
        return line(via + "remove " + std::to_string(r_.below(10)));
      case 3:
        return line(via + "clear");
      case 4:
        return line(via + "fillmatrix " + num(r_.real(-1, 1)));
      case 5:
        // Index, then a single frame; the frame's own leading space separates the two.
        return line(via + "insert " + std::to_string(r_.below(8)) + frames(t, 1, r_.real(0, 4000)));
      default:
        return line(via + "get " + std::to_string(r_.below(8)));
    }
  }

  void buffers() {
    size_t i = size_t(r_.below(int(buffers_.size())));
    std::string s = buffers_[i];
    switch (r_.below(5)) {
      case 0:  // another name, or the name of a holder, or its own again
        // Half of the time the buffer takes a random holder's name, so two buffers can share one
        // name and a holder can lose its own. Otherwise it goes back to its own holder: s1 is set
        // to h1.
        return line("send " + s + " set " +
                    (r_.chance(50) ? r_.pick(holders_)
                     : s == "x0"   ? "spare"
                                   : "h" + s.substr(1)));
      case 1:
        // Moves the spare buffer onto a holder's name or off it again; being outside buffers_, it
        // is reached only by name.
        return line("send x0 set " + (r_.chance(60) ? r_.pick(holders_) : std::string("spare")));
      case 2:
        return line("send " + s + " read rixa-tones.wav");
      case 3:
        if (s == "x0") return line("send x0 read rixa-tones.wav");
        // The script's name must be made again at once, since later steps go on sending to it, and
        // the new buffer needs the sound read again.
        line("free " + s);
        line("new " + s + " buffer~ h" + s.substr(1));
        return line("send " + s + " read rixa-tones.wav");
      default:
        return line("send " + r_.pick(holders_) + " bufferindex " + std::to_string(r_.between(1, 2)));
    }
  }

  void synth() {
    std::string c = "send " + r_.pick(synths_) + " ";
    switch (r_.below(4)) {
      case 0:
        return line(c + "markerindex " + std::to_string(r_.below(8)));
      case 1:
        return line(c + "bang");
      case 2:
        return line(c + "position " + num(r_.real(0, 3000)) + " " + num(r_.real(0, 2000)));
      default:
        return line(c + "markertime " + num(r_.real(0, 5000)));
    }
  }

  // Edits of the played box's tracks: by mouse and keys in their views, SDIF reads into them by
  // the holder and by rixa.track, rows of a frame dropped and written again, its views switched back.
  void played() {
    // Each call draws a new point, edges included, within the size hp got in the set-up. That size
    // is kept when tinyBox() shrinks the box, so the points may then lie outside it.
    const auto at = [&] {
      return std::to_string(r_.between(0, played_.first)) + " " +
             std::to_string(r_.between(0, played_.second));
    };
    const char *mods[] = {" command option", " command", " option", " shift", "", " command shift"};
    switch (r_.below(9)) {
      case 0:
      case 1:
      case 2: {
        // One modifier set for the press, the drags and the release, so the gesture stays the same
        // kind throughout.
        const std::string m = r_.pick(mods);
        line("mouse hp down " + at() + m);
        for (int i = r_.between(1, 8); i > 0; --i) line("mouse hp drag " + at() + m);
        return line("mouse hp up " + at() + m);
      }
      case 3:
      case 4: {
        const char *keys[] = {"up", "down", "left", "right", "a", "delete", "z"};
        return line(std::string("key hp ") + r_.pick(keys) + r_.pick(mods));
      }
      case 5:
        return line(r_.chance(50) ? "send hp track pmarkers read pmarkers.sdif"
                                  : "send rp read pmarkers.sdif");
      case 6: {
        // Both lines must name the same frame: the first leaves it with no row or one, the second
        // writes a time and the two column values. Since the set-up may make only three markers,
        // frames 3 to 5 need not exist.
        const std::string f = std::to_string(r_.below(6));
        line("send rp matrixrows " + f + " " + std::to_string(r_.below(2)));
        return line("send rp set " + f + " " + num(r_.real(0, 3000)) + " " + num(r_.real(0, 300)) + " " +
                    num(r_.real(0, 50)));
      }
      case 7: {
        const char *views[][2] = {{"pmarkers", "markers"}, {"pscore-Flute", "score"}, {"ptraces", "traces"}};
        const auto &v = r_.pick(views);
        return line(std::string("send hp view ") + v[0] + " interface " + v[1]);
      }
      default:
        // Overwrites the set-up's file with the track's present state, so later reads bring back
        // edited markers and not the first ones.
        return line("send hp track pmarkers write pmarkers.sdif");
    }
  }

  // Any attribute of a synthesiser, set while it may be playing.
  void synthAttribute() {
    const std::string c = "send " + r_.pick(synths_) + " ";
    // Mixes indexes, names, -1 and none on purpose of range: some do not fit the track played,
    // such as 2 on pmarkers, whose columns are 0 and 1.
    const char *columns[] = {"0", "1", "2", "-1", "duration", "pitch", "none"};
    const char *filters[] = {"off",      "lowpass", "highpass",  "resonant", "bandpass",
                             "bandstop", "allpass", "peaknotch", "lowshelf", "highshelf"};
    switch (r_.below(27)) {
      case 0:
        return line(c + "markerchange " + std::to_string(r_.below(2)));
      case 1:
        // One time in five the period is exactly 0, a boundary that the range from 0.5 to 60 would
        // never give.
        return line(c + "period " + num(r_.chance(20) ? 0 : r_.real(0.5, 60)));
      case 2:
        return line(c + "periodfactor " + num(r_.real(0, 2)));
      case 3:
        return line(c + "periodcol " + r_.pick(columns));
      case 4:
        return line(c + "duration " + num(r_.real(0, 300)));
      case 5:
        return line(c + "durationfactor " + num(r_.real(0, 2)));
      case 6:
        return line(c + "durationcol " + r_.pick(columns));
      case 7:
        return line(c + "offset " + num(r_.real(-20, 50)));
      case 8:
        return line(c + "offsetcol " + r_.pick(columns));
      case 9:
        return line(c + "positionvar " + num(r_.real(0, 30)));
      case 10:
        return line(c + "resampling " + num(r_.real(-1200, 1200)));
      case 11:
        return line(c + "resamplingvar " + num(r_.real(0, 200)));
      case 12:
        return line(c + (r_.chance(50) ? "attack " : "release ") + num(r_.real(0, 30)));
      case 13:
        return line(c + "window " + (r_.chance(50) ? "trapezoid" : "cosine"));
      case 14:
        return line(c + "level " + num(r_.real(-30, 6)));
      case 15:
        return line(c + "levelvar " + num(r_.real(0, 12)));
      case 16:
        return line(c + "filtermode " + r_.pick(filters));
      case 17:
        return line(c + "filterfreq " + num(r_.real(20, 12000)));
      case 18:
        return line(c + "filterfreqvar " + num(r_.real(0, 2000)));
      case 19:
        return line(c + "filterq " + num(r_.real(0.1, 20)));
      case 20:
        return line(c + "filterqvar " + num(r_.real(0, 5)));
      case 21:
        return line(c + "filtergain " + num(r_.real(-24, 24)));
      case 22:
        return line(c + "spatialmode " + (r_.chance(50) ? "direct" : "gains"));
      case 23:
        return line(c + "spatialparams " + (r_.chance(50) ? "1" : num(r_.real(0, 1))));
      case 24:
        return line(c + "maxduration " + num(r_.real(10, 600)));
      case 25:
        return line(c + "advance " + num(r_.real(0, 30)));
      default:
        return line(c + "bufferindex " + std::to_string(r_.between(1, 2)));
    }
  }

  // A box of a few pixels or none, with some of its views hidden, painted.
  void tinyBox() {
    const bool playedBox = r_.chance(30);
    const std::string h = playedBox ? "hp" : r_.pick(holders_);
    if (r_.chance(50)) line("send " + h + " layout juxtaposed");
    for (int n = r_.between(1, 3); n > 0; --n)
      line("send " + h + " view " + std::to_string(r_.between(1, 4)) + " visible " +
           std::to_string(r_.below(2)));
    // Zero is included, so the box can have no width, no height or neither.
    const int w = r_.between(0, 3), hh = r_.between(0, 3);
    line("resize " + h + " " + std::to_string(w) + " " + std::to_string(hh));
    line("draw " + h + " " + h + ".png");
    // Press and release are drawn apart, so a quarter of the calls have a press without a release
    // and a quarter the reverse.
    if (r_.chance(50)) line("mouse " + h + " down 1 1");
    if (r_.chance(50)) line("mouse " + h + " up 1 1");
    // Back to its size (holders keep theirs in sizes_) or left tiny.
    if (r_.chance(60)) {
      // The tiny size is stored in neither sizes_ nor played_, so those still hold the size to
      // return to. For a box left tiny they differ from its real size until it is next resized.
      // The search always succeeds, because h was picked from holders_.
      const auto size =
          playedBox ? played_
                    : sizes_[size_t(std::find(holders_.begin(), holders_.end(), h) - holders_.begin())];
      line("resize " + h + " " + std::to_string(size.first) + " " + std::to_string(size.second));
    }
  }

  // A buffer~ takes the name of a holder next to the removal of one of the holder's tracks (the
  // runner runs the main queue after each statement, so they come one after the other).
  void removeBesideRename() {
    const Track &t = r_.pick(tracks_);
    const std::string s = r_.pick(buffers_);
    line("send " + s + " set " + t.holder);
    line("send " + t.holder + " removetrack " + t.name);
    // Brings the track back under the same name, so the entries in tracks_ and readers_ still name
    // something for later steps.
    addTrack(t);
  }

  void step() {
    // The limits below are running upper ends, so a branch's weight is the distance from the limit
    // before it: key() has 35 - 28 = 7 in 125. Numbers from 105 up give played() 8,
    // synthAttribute() 5, tinyBox() 3 and removeBesideRename() 4. A new weight means raising the
    // total and shifting the limits after it.
    int what = r_.below(125);
    if (what >= 105) {
      if (what < 113) return played();
      if (what < 118) return synthAttribute();
      if (what < 121) return tinyBox();
      return removeBesideRename();
    }
    // The index is kept beside the name because sizes_ is looked up by it. Holder and reader are
    // drawn here for all the branches below, also those that use neither.
    const size_t hi = size_t(r_.below(int(holders_.size())));
    const std::string &h = holders_[hi];
    const auto &reader = r_.pick(readers_);
    if (what < 22) return mouseStorm(h);
    if (what < 28)
      return line("wheel " + h + " " + point() + " " + num(r_.real(-3, 3)) + " " + num(r_.real(-3, 3)) +
                  modifiers());
    if (what < 35) return key(h);
    if (what < 40) {
      // Down to a few pixels at times, where the tabs and their shadow have hardly any room.
      const int least = r_.chance(30) ? 1 : 90;
      // Stored before the line is written, so that tabBar(), refer() and tinyBox() aim at or
      // return to the new size.
      sizes_[hi] = {r_.between(least, 600), r_.between(least, 400)};
      return line("resize " + h + " " + std::to_string(sizes_[hi].first) + " " +
                  std::to_string(sizes_[hi].second));
    }
    if (what < 50) return viewMessage(r_.pick(tracks_));
    if (what < 53) return soundView(h);
    if (what < 65) return trackEdit(reader.second, reader.first);
    if (what < 71) return buffers();
    if (what < 79) return synth();
    if (what < 90) return line("advance " + std::to_string(r_.between(0, 150)));
    if (what < 92) return line("draw " + h + " " + h + ".png");
    if (what < 94) {
      const Track &t = r_.pick(tracks_);
      line("send " + t.holder + " removetrack " + t.name);
      return addTrack(t);
    }
    if (what < 96) return line("send " + h + " layout " + (r_.chance(50) ? "juxtaposed" : "superposed"));
    // After a stop, audio stays off until a later step draws a start, so edits are also played out
    // with nothing running.
    if (what < 98) return r_.chance(30) ? line("dsp stop") : audio();
    if (what < 100) return line("send " + h + " toolbar_visible " + std::to_string(r_.below(2)));
    if (what < 103) return tabBar(hi);
    refer(hi);
  }

  static constexpr const char *kViews[] = {"bpf",    "multibpf", "wave",   "multiwave", "markers", "score",
                                           "matrix", "summary",  "traces", "pixels",    "sonogram"};
  Options o_;
  Random r_;
  std::string out_;
  // These lists, tracks_ and readers_ grow only during the set-up. The handlers hold references
  // into them while writing lines, so a step that added or removed entries would have to take
  // copies first.
  std::vector<std::string> holders_, buffers_, synths_;
  std::vector<Track> tracks_;
  std::vector<std::pair<int, int>> sizes_;  // each holder's box, as last resized
  std::pair<int, int> played_;              // the played box's size
  std::vector<std::pair<std::string, Track>> readers_;
};

}  // namespace

// Makes a new Generator for each call, so the engine starts from the seed and the output starts
// empty.
std::string generate(const Options &options) { return Generator(options).run(); }

}  // namespace scriptgen
