// Document-order and performance-order browsing of score trees.
#include "musicxml/xmlbrowser.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace musicxml {

// The current element is the only state: the walk goes down by first child, across by next sibling
// and up by parent, giving each element one start and one end.
void tree_browser::browse(const xmlelement &top) {
  if (!top) return;
  xmlelement e = top;
  visitor_.visitStart(e);
  for (;;) {
    if (xmlelement c = e.firstChild()) {
      e = c;
      visitor_.visitStart(e);
      continue;
    }
    // A leaf: end it and the ancestors it closes, up to one with a next sibling.
    for (;;) {
      visitor_.visitEnd(e);
      // Tested before looking for a sibling, so browsing a single measure does not run on into the
      // measures after it.
      if (e == top) return;
      if (xmlelement s = e.nextSibling()) {
        e = s;
        visitor_.visitStart(e);
        break;
      }
      // The last child is done, so the next turn of the inner loop ends its parent.
      e = e.parent();
    }
  }
}

namespace {

std::vector<xmlelement> measuresOf(const xmlelement &part) {
  std::vector<xmlelement> measures;
  for (xmlelement m = part.firstChild(); m; m = m.nextSibling())
    if (m.is("measure")) measures.push_back(m);
  return measures;
}

}  // namespace

void unrolled_xml_tree_browser::browse(const xmlelement &root) {
  if (!root) return;
  std::vector<xmlelement> parts;
  // The parts are gathered before any visit because the order depends on the marks of all of them
  // together.
  for (xmlelement c = root.firstChild(); c; c = c.nextSibling())
    if (c.is("part")) parts.push_back(c);
  const std::vector<int> order = performanceOrder(parts);
  visitor_.visitStart(root);
  for (xmlelement c = root.firstChild(); c; c = c.nextSibling()) {
    if (!c.is("part")) {
      // The qualified name calls the plain document-order walk; an unqualified call would come
      // back to this override.
      tree_browser::browse(c);
      continue;
    }
    const std::vector<xmlelement> measures = measuresOf(c);
    visitor_.visitStart(c);
    // A repeated measure is visited once for each time it is played. A part with fewer measures
    // than the order covers skips the indexes it lacks.
    for (int i : order)
      if (static_cast<size_t>(i) < measures.size()) tree_browser::browse(measures[static_cast<size_t>(i)]);
    visitor_.visitEnd(c);
  }
  visitor_.visitEnd(root);
}

// Every character that is not a digit separates numbers: "1, 2" gives {1, 2}. Text without digits
// gives an empty list, which orderOf takes as an ending for every pass.
std::vector<int> parseEndingNumbers(std::string_view s) {
  std::vector<int> numbers;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] < '0' || s[i] > '9') {
      ++i;
      continue;
    }
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // The cap keeps the next step, at most 1000000 * 10 + 9, well within an int however many
      // digits follow.
      v = std::min(v * 10 + (s[i] - '0'), 1000000);
      ++i;
    }
    numbers.push_back(v);
  }
  return numbers;
}

namespace {

// Within one measure a later repeat, label or ending start overwrites an earlier one, unlike
// mergeMarks, where the first label stays.
MeasureMarks readMarks(const xmlelement &measure) {
  MeasureMarks m;
  for (xmlelement c = measure.firstChild(); c; c = c.nextSibling()) {
    if (c.is("barline")) {
      for (xmlelement b = c.firstChild(); b; b = b.nextSibling()) {
        if (b.is("repeat"))
          readRepeatMarks(b, m);
        else if (b.is("ending"))
          readEndingMarks(b, m);
        else if (b.is("sound"))
          readSoundMarks(b, m);
      }
    } else if (c.is("sound")) {
      readSoundMarks(c, m);
    } else if (c.is("direction")) {
      for (xmlelement d = c.firstChild(); d; d = d.nextSibling())
        if (d.is("sound")) readSoundMarks(d, m);
    }
  }
  return m;
}

}  // namespace

void mergeMarks(MeasureMarks &into, const MeasureMarks &m) {
  into.forwardRepeat = into.forwardRepeat || m.forwardRepeat;
  // 0 means no repeat, so the larger count also lets a part with a repeat win over one without.
  into.backwardTimes = std::max(into.backwardTimes, m.backwardTimes);
  // The numbers are taken together with the flag: if the first part's ending has an empty list, it
  // still means every pass, even when a later part lists numbers.
  if (m.endingStart && !into.endingStart) {
    into.endingStart = true;
    into.endingNumbers = m.endingNumbers;
  }
  into.endingStop = into.endingStop || m.endingStop;
  if (m.hasSegno && !into.hasSegno) into.hasSegno = true, into.segno = m.segno;
  if (m.hasCoda && !into.hasCoda) into.hasCoda = true, into.coda = m.coda;
  if (m.hasToCoda && !into.hasToCoda) into.hasToCoda = true, into.tocoda = m.tocoda;
  if (m.hasDalSegno && !into.hasDalSegno) into.hasDalSegno = true, into.dalsegno = m.dalsegno;
  into.fine = into.fine || m.fine;
  into.dacapo = into.dacapo || m.dacapo;
}

namespace {

// Index of the labelled measure: the first with that label, else the first with any.
int findMark(const std::vector<MeasureMarks> &marks, bool MeasureMarks::*has,
             std::string MeasureMarks::*label, const std::string &wanted) {
  // Stays -1 when no measure has the mark; callers must handle that before using it as an index.
  int any = -1;
  for (size_t i = 0; i < marks.size(); ++i) {
    if (!(marks[i].*has)) continue;
    if (marks[i].*label == wanted) return static_cast<int>(i);
    if (any < 0) any = static_cast<int>(i);
  }
  return any;
}

// The measures' order from their marks (see performanceOrder).
std::vector<int> orderOf(const std::vector<MeasureMarks> &marks) {
  const int n = static_cast<int>(marks.size());

  // Last measure of the ending that starts at i: its stop, else the measure before the next
  // ending, else i itself.
  auto endingEnd = [&](int i) {
    for (int j = i; j < n; ++j) {
      if (marks[j].endingStop) return j;
      // The test j > i keeps the ending's own start from being taken for the next one.
      if (j > i && marks[j].endingStart) return j - 1;
    }
    return i;
  };

  std::vector<int> order;
  std::vector<int> taken(static_cast<size_t>(n), 0);  // backward repeats taken so far per measure
  int repeatStart = 0;
  int pass = 1;
  bool jumped = false;  // after the one da capo or dal segno jump
  bool codaTaken = false;
  bool arrivedByRepeat = false;
  // Every loop above is bounded (repeats by their count, jumps by their flags); the limit only
  // guards against a mistake turning into endless output.
  const size_t limit = static_cast<size_t>(n) * (kMaxRepeatTimes + 1) * 2 + 16;
  int i = 0;
  while (i < n && order.size() < limit) {
    const MeasureMarks &m = marks[i];
    // Coming back by a repeat must keep the pass number. With a forward repeat at 0, ending 1 with
    // a backward repeat at 1 and ending 2 at 2, the order is 0, 1, 0, 2; resetting pass here would
    // play ending 1 again and leave out ending 2.
    if (m.forwardRepeat && !arrivedByRepeat && !jumped) {
      repeatStart = i;
      pass = 1;
    }
    arrivedByRepeat = false;
    if (m.endingStart) {
      int last = endingEnd(i);
      bool play;
      if (jumped)
        play = marks[last].backwardTimes == 0;
      else
        play = m.endingNumbers.empty() ||
               std::find(m.endingNumbers.begin(), m.endingNumbers.end(), pass) != m.endingNumbers.end();
      if (!play) {
        // The whole ending is stepped over, so none of its repeats or jumps act. Since last is
        // never below i, this always moves forward.
        i = last + 1;
        continue;
      }
    }
    order.push_back(i);
    // Before the jump a fine is played through like any other measure.
    if (jumped && m.fine) break;
    if (jumped && m.hasToCoda && !codaTaken) {
      int target = findMark(marks, &MeasureMarks::hasCoda, &MeasureMarks::coda, m.tocoda);
      // Without any coda to go to, the tocoda is ignored and play goes on to the next measure.
      if (target >= 0) {
        codaTaken = true;
        i = target;
        continue;
      }
    }
    if (m.backwardTimes > 0 && !jumped) {
      // backwardTimes counts playings, not jumps: with 2, the first arrival finds 0 < 1 and goes
      // back, the second finds 1 < 1 false and goes on.
      if (taken[i] < m.backwardTimes - 1) {
        ++taken[i];
        ++pass;
        i = repeatStart;
        arrivedByRepeat = true;
        continue;
      }
      // Cleared so that the repeat can be taken afresh if an enclosing repeat leads here again.
      taken[i] = 0;
      pass = 1;
      // A later backward repeat with no forward repeat of its own goes back to here: with backward
      // repeats at 3 and 7, the second returns to 4.
      repeatStart = i + 1;
    }
    // Reached only once this measure's own repeat is used up, as a repeat taken above continues
    // the loop first.
    if (!jumped && (m.dacapo || m.hasDalSegno)) {
      jumped = true;
      // Measure 0 serves for a dacapo, which wins over a dalsegno in the same measure, and for a
      // dalsegno when findMark returns -1.
      int target = 0;
      if (!m.dacapo)
        target = std::max(0, findMark(marks, &MeasureMarks::hasSegno, &MeasureMarks::segno, m.dalsegno));
      i = target;
      continue;
    }
    ++i;
  }
  return order;
}

}  // namespace

std::vector<int> performanceOrder(const xmlelement &part) {
  return performanceOrder(std::vector<xmlelement>{part});
}

std::vector<int> performanceOrder(const std::vector<xmlelement> &parts) {
  std::vector<MeasureMarks> marks;
  for (const xmlelement &part : parts) {
    size_t i = 0;
    for (xmlelement m = part.firstChild(); m; m = m.nextSibling()) {
      if (!m.is("measure")) continue;
      // Measures are matched by position, not by their number attribute. The table grows only when
      // this part is longer than those before it, so i never exceeds its size.
      if (i == marks.size()) marks.emplace_back();
      mergeMarks(marks[i++], readMarks(m));
    }
  }
  return orderOf(marks);
}

// Expects one entry per measure, already merged across the parts; an empty list gives an empty
// order.
std::vector<int> performanceOrder(const std::vector<MeasureMarks> &marks) { return orderOf(marks); }

}  // namespace musicxml
