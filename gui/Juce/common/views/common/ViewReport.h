// A view's report of one edit to its listener: keywords, then one record per edited item, split
// into several messages of the same form when it would not fit in one.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "EditorAtom.h"

class ZenkEditorListener;

/// Collected while the data is locked and sent after unlocking. A plain value; owns its atoms.
class ViewReport {
 public:
  /// The box passes on at most this many atoms after the view index.
  static constexpr int maxMessageAtoms = EditorAtom::maxAtoms - 1;

  /// `keywords` open every message ("set", "duration", ...).
  explicit ViewReport(std::initializer_list<const char *> keywords);
  /// The same with any atoms opening every message ("set" and a column number, ...).
  explicit ViewReport(std::vector<EditorAtom> opening) : head(std::move(opening)) {}

  /// One record, kept whole in one message.
  void add(std::initializer_list<EditorAtom> record);
  int numRecords() const { return int(recordStarts.size()); }
  bool isEmpty() const { return recordStarts.empty(); }
  /// The messages: each the keywords and as many whole records as fit in `maxMessageAtoms`.
  /// None for a report without records unless `evenWhenEmpty`, then the keywords alone.
  std::vector<std::vector<EditorAtom>> messages(bool evenWhenEmpty = false) const;
  /// Sends every message to `listener` (nothing for null) with the view index.
  void send(ZenkEditorListener *listener, int view, bool evenWhenEmpty = false) const;

 private:
  std::vector<EditorAtom> head;
  std::vector<EditorAtom> atoms;
  std::vector<size_t> recordStarts;
};
