// Edit reports: whole records per message, split where the box's 1023 atoms would be passed.
#include "ViewReport.h"

#include "guitest.h"

TEST(ViewReport, SplitsAtWholeRecordsWithinTheBoxLimit) {
  struct Case {
    std::initializer_list<const char *> keywords;
    int recordSize, records;
    std::vector<size_t> sizes;
  } cases[] = {
      {{"set"}, 2, 511, {1023}},              // a move of 511 markers fits one message
      {{"set"}, 2, 512, {1023, 3}},           // the 512th goes into a second one
      {{"set", "duration"}, 2, 510, {1022}},  // two keywords leave room for 510 pairs
      {{"set", "duration"}, 2, 511, {1022, 4}},
      {{"delete"}, 1, 1022, {1023}},
      {{"delete"}, 1, 2500, {1023, 1023, 457}},
  };
  for (const Case &c : cases) {
    ViewReport report(c.keywords);
    for (int r = 0; r < c.records; ++r) {
      if (c.recordSize == 1)
        report.add({EditorAtom::fromInt(r)});
      else
        report.add({EditorAtom::fromInt(r), EditorAtom::fromFloat(r * 0.5)});
    }
    std::vector<size_t> sizes;
    int seen = 0;
    for (const auto &m : report.messages()) {
      sizes.push_back(m.size());
      EXPECT_LE(m.size(), size_t(ViewReport::maxMessageAtoms));
      // Every message has the same form: the keywords, then whole records in order.
      size_t k = 0;
      for (const char *word : c.keywords) EXPECT_EQ(m[k++].stringValue, word);
      for (; k < m.size(); k += size_t(c.recordSize)) EXPECT_EQ(m[k].intValue, seen++);
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(seen, c.records);
  }
}

TEST(ViewReport, AnEmptyReportSendsNothingOrItsKeywordsAlone) {
  ViewReport report({"delete"});
  EXPECT_TRUE(report.messages().empty());
  auto alone = report.messages(true);
  ASSERT_EQ(alone.size(), 1u);
  ASSERT_EQ(alone[0].size(), 1u);
  EXPECT_EQ(alone[0][0].stringValue, "delete");
}

TEST(ViewReport, SendsEachMessageWithTheViewIndex) {
  struct Listener : RecordingListener {
    void outputChangedValues(int view, int count, EditorAtom *atoms) override {
      sent.push_back(std::to_string(view) + ": " + text(count, atoms));
    }
    std::vector<std::string> sent;
  } listener;
  ViewReport report({"set", "label"});
  report.add({EditorAtom::fromInt(2), EditorAtom::fromString("intro")});
  report.send(&listener, 3);
  report.send(nullptr, 3);
  EXPECT_EQ(listener.sent, std::vector<std::string>{"3: set label 2 intro"});
}
