// Reports of view edits, split at whole records so that no message is cut or overruns the box.
#include "ViewReport.h"

#include "ZenkEditorListener.h"

ViewReport::ViewReport(std::initializer_list<const char *> keywords) {
  for (const char *k : keywords) head.push_back(EditorAtom::fromString(k));
}

void ViewReport::add(std::initializer_list<EditorAtom> record) {
  // Only the start is stored; a record ends where the next one starts, or at the end of atoms for
  // the last.
  recordStarts.push_back(atoms.size());
  atoms.insert(atoms.end(), record.begin(), record.end());
}

std::vector<std::vector<EditorAtom>> ViewReport::messages(bool evenWhenEmpty) const {
  std::vector<std::vector<EditorAtom>> out;
  if (recordStarts.empty()) {
    if (evenWhenEmpty) out.push_back(head);
    return out;
  }
  std::vector<EditorAtom> current = head;
  for (size_t r = 0; r < recordStarts.size(); ++r) {
    const size_t from = recordStarts[r];
    const size_t to = r + 1 < recordStarts.size() ? recordStarts[r + 1] : atoms.size();
    // The size test against head avoids a message of keywords alone when the first record is too
    // long. With 2 keywords, records of 3 atoms and a limit of 9, five records split 2, 2, 1.
    if (current.size() > head.size() && current.size() + (to - from) > size_t(maxMessageAtoms)) {
      out.push_back(std::move(current));
      current = head;
    }
    current.insert(current.end(), atoms.begin() + long(from), atoms.begin() + long(to));
  }
  out.push_back(std::move(current));
  return out;
}

void ViewReport::send(ZenkEditorListener *listener, int view, bool evenWhenEmpty) const {
  if (!listener) return;
  // The messages are freed after the loop, so the pointer handed to the listener must not be kept.
  for (auto &message : messages(evenWhenEmpty))
    listener->outputChangedValues(view, int(message.size()), message.data());
}
