// Tests of name-value tables, stream-id tables and time positions.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "SdifTestSupport.h"
#include "sdif/SdifFPut.h"

using sdiftest::SdifFixture;

namespace {

// Fills name-value tables, stream-id tables and a time-position list, then looks entries up and
// walks them to pin down order, duplicates and ownership. Entries go into a hash table with a
// fixed number of buckets, and a repeated key keeps its first entry. Name-value tables can stand
// in a list, where the newest or a chosen one is current and takes the puts, while a list-wide
// lookup searches the others too. The order checks depend on the hash function and on where a
// bucket takes new entries.
class SdifNameValueTest : public SdifFixture {};

// The iterator is separate from the table, and GetNext is called only after IsNext has said that
// there is an entry. The data of an entry is taken as a name-value record, so a table holding null
// or other data must not be passed in.
std::vector<std::string> namesInTableOrder(SdifNameValueTableP table) {
  std::vector<std::string> names;
  SdifHashTableIterator it;
  SdifHashTableIteratorInitLoop(&it, SdifNameValueTableGetHashTable(table));
  while (SdifHashTableIteratorIsNext(&it))
    names.push_back(SdifNameValueGetName(static_cast<SdifNameValueP>(SdifHashTableIteratorGetNext(&it))));
  return names;
}

// A table of many entries, half of them put as names known to be new (indexed only when a name
// is looked up), one also put straight into its hash table by a caller, keeps every entry's name
// and value in the written order of its buckets and frees them all with the table.
TEST_F(SdifNameValueTest, ManyEntriesAndAForeignOneAreKeptAndFreed) {
  SdifNameValueTableP table = SdifCreateNameValueTable(_SdifNVTStreamID, 31, 1);
  for (int i = 0; i < 5000; i++) {
    const std::string name = "Rixa.Track.MxColName." + std::to_string(i);
    if (i % 2)
      ASSERT_NE(SdifNameValueTablePutNewNV(table, name.c_str(), ""), nullptr);
    else
      ASSERT_NE(SdifNameValueTablePutNV(table, name.c_str(), name.c_str()), nullptr);
  }
  EXPECT_STREQ(SdifNameValueGetValue(SdifNameValueTablePutNV(table, "Rixa.Track.MxColName.4999", "late")), "")
      << "a name put as new is found by a later put, which keeps its value";
  // Lives on the stack, so killing the table must leave it alone. The key length 8 below is seven
  // letters plus the terminating zero.
  SdifNameValue foreign{const_cast<char *>("foreign"), const_cast<char *>("x")};
  SdifHashTablePut(SdifNameValueTableGetHashTable(table), "foreign", 8, &foreign);
  EXPECT_EQ(SdifHashTableGetNbData(SdifNameValueTableGetHashTable(table)), 5001u);
  const std::vector<std::string> names = namesInTableOrder(table);
  ASSERT_EQ(names.size(), 5001u);
  // The odd step 999 alternates even and odd numbers (0, 999, 1998 and so on to 4995), so entries
  // from both ways of putting are looked up.
  for (int i = 0; i < 5000; i += 999) {
    const std::string name = "Rixa.Track.MxColName." + std::to_string(i);
    SdifNameValueP nv = SdifNameValueTableGetNV(table, name.c_str());
    ASSERT_NE(nv, nullptr) << name;
    EXPECT_STREQ(SdifNameValueGetValue(nv), i % 2 ? "" : name.c_str());
    // Both lookups must give the same record, not an equal copy. The hash key includes the
    // terminating zero, hence the size + 1.
    EXPECT_EQ(SdifHashTableSearchChar(SdifNameValueTableGetHashTable(table), name.c_str(),
                                      (unsigned int)name.size() + 1),
              nv);
  }
  SdifKillNameValueTable(table);  // the sanitizer finds a leak or a double free here
}

TEST_F(SdifNameValueTest, EmptyingATablesHashFreesOnlyWhatTheHashOwns) {
  SdifNameValueTableP table = SdifCreateNameValueTable(_SdifNVTStreamID, 31, 1);
  for (int i = 0; i < 100; i++) SdifNameValueTablePutNV(table, ("n" + std::to_string(i)).c_str(), "v");
  // Put past the name-value table and with null data: the hash now holds 100 entries whose records
  // belong to the table, and one that has no such record.
  SdifHashTablePut(SdifNameValueTableGetHashTable(table), "own", 4, nullptr);
  SdifMakeEmptyHashTable(SdifNameValueTableGetHashTable(table));  // a bad free shows here
  EXPECT_EQ(SdifHashTableGetNbData(SdifNameValueTableGetHashTable(table)), 0u);
  SdifKillNameValueTable(table);
}

TEST_F(SdifNameValueTest, FirstValueWinsAndTablesAreNumbered) {
  SdifNameValuesLP list = SdifCreateNameValuesL(31);
  for (int i = 0; i < 3; i++) SdifNameValuesLNewTable(list, _SdifNVTStreamID);
  EXPECT_EQ(SdifNameValueTableGetNumTable(list->CurrNVT), 3u) << "the newest table is current";
  SdifNameValuesLPutCurrNVT(list, "a", "1");
  SdifNameValuesLPutCurrNVT(list, "a", "2");
  EXPECT_STREQ(SdifNameValueGetValue(SdifNameValuesLGetCurrNVT(list, "a")), "1")
      << "a repeated name keeps its value";
  EXPECT_EQ(SdifHashTableGetNbData(list->CurrNVT->NVHT), 1u);

  // Table numbers start at 1. With table 2 current, "a" still sits in table 3, so finding both
  // names below takes a search through the whole list and not just the current table.
  EXPECT_EQ(SdifNameValueTableGetNumTable(SdifNameValuesLSetCurrNVT(list, 2)), 2u);
  SdifNameValuesLPutCurrNVT(list, "b", "in two");
  EXPECT_STREQ(SdifNameValueGetValue(SdifNameValuesLGet(list, "a")), "1") << "found in the third table";
  EXPECT_STREQ(SdifNameValueGetValue(SdifNameValuesLGet(list, "b")), "in two");
  EXPECT_EQ(SdifNameValuesLGet(list, "c"), nullptr);

  EXPECT_EQ(SdifNameValuesLSetCurrNVT(list, 4), nullptr) << "beyond the table count";
  EXPECT_EQ(got().back().tag, eArrayPosition);
  EXPECT_EQ(list->CurrNVT, nullptr) << "and no table is current";
  EXPECT_EQ(SdifNameValuesLPutCurrNVT(list, "x", "y"), nullptr) << "no current table takes nothing";
  SdifKillNameValuesL(list);
}

TEST_F(SdifNameValueTest, EmptinessAndTranslation) {
  SdifNameValuesLP list = SdifCreateNameValuesL(31);
  EXPECT_EQ(SdifNameValuesLIsNotEmpty(list), 0) << "no table";
  SdifNameValuesLNewTable(list, _SdifNVTStreamID);
  SdifNameValuesLNewTable(list, _SdifNVTStreamID);
  EXPECT_EQ(SdifNameValuesLIsNotEmpty(list), 0) << "two empty tables";
  // Tabs and line feeds become blanks because a table's text puts a tab between name and value and
  // a line feed after each entry; left in, they would look like those separators. The name changes
  // too, so a lookup needs the blank form.
  SdifNameValuesLPutCurrNVTTranslate(list, "tab\there", "line\nfeed");
  EXPECT_EQ(SdifNameValuesLIsNotEmpty(list), 1);
  EXPECT_EQ(SdifNameValuesLGetCurrNVT(list, "tab\there"), nullptr) << "stored under the blank form only";
  SdifNameValueP entry = SdifNameValuesLGetCurrNVT(list, "tab here");
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(SdifNameValueGetValue(entry), "line feed");
  // Two steps leave the list's own loop on the second table, which is the current one, so the
  // removal takes away the very element that the loop has just handed out.
  SdifListInitLoop(list->NVTList);
  SdifListGetNext(list->NVTList);
  SdifListGetNext(list->NVTList);
  SdifNameValuesLKillCurrNVT(list);
  EXPECT_EQ(list->CurrNVT, nullptr) << "removing the current table leaves none current";
  EXPECT_EQ(SdifListGetNbData(SdifNameValueTableList(list)), 1u);
  SdifKillNameValuesL(list);
}

TEST_F(SdifNameValueTest, EntriesComeOutInHashOrder) {
  SdifNameValueTableP table = SdifCreateNameValueTable(_SdifNVTStreamID, 31, 1);
  const char *names[] = {"Rixa.Container.Version", "Rixa.Track.Name", "a", "b", "TableName"};
  for (const char *n : names) SdifNameValueTablePutNV(table, n, "v");
  std::vector<std::pair<unsigned int, std::string>> expected;
  // The length counts the terminating zero, as the table's own keys do; without it the computed
  // buckets would not be the table's.
  for (const char *n : names) expected.push_back({SdifHashChar(n, (unsigned int)strlen(n) + 1, 31), n});
  // Only bucket numbers are compared, so names of one bucket must keep the order in which they
  // were put; the reversal below counts on it.
  std::stable_sort(expected.begin(), expected.end(), [](auto &x, auto &y) { return x.first < y.first; });
  // Within one bucket the newest entry comes first.
  std::vector<std::string> want;
  // Each pass takes the run from i to j that shares a bucket and appends it backwards: a, b, c in
  // buckets 2, 2, 7 give b, a, c.
  for (size_t i = 0; i < expected.size();) {
    size_t j = i;
    while (j < expected.size() && expected[j].first == expected[i].first) j++;
    for (size_t k = j; k > i; k--) want.push_back(expected[k - 1].second);
    i = j;
  }
  EXPECT_EQ(namesInTableOrder(table), want) << "bucket order of the 31-bucket text hash, not insertion order";
  SdifKillNameValueTable(table);
}

// A table's text lists its entries in the order of its buckets, newest first in each, however
// many they are (a large table is gathered otherwise than a small one) and however long a line.
TEST_F(SdifNameValueTest, ATablesTextFollowsItsBucketsAtEverySize) {
  for (int count : {5, 300, 3000}) {
    SdifFileP file = SdifFOpen("", ePredefinedTypes);
    SdifNameValuesLP list = SdifFNameValueList(file);
    SdifNameValuesLNewTable(list, _SdifNVTStreamID);
    for (int i = 0; i < count; i++) {
      const std::string name = "Rixa.Track.MxColName." + std::to_string(i);
      // Every 97th value is 300 characters long. Number 0 is among them, so even the table of 5
      // entries has a long line.
      const std::string value = i % 97 == 0 ? std::string(300, 'v') : std::to_string(i * 7);
      // Odd numbers go in as names known to be new and even ones by the usual put, so the text
      // must merge both kinds into one bucket order.
      if (i % 2)
        SdifNameValueTablePutNewNV(list->CurrNVT, name.c_str(), value.c_str());
      else
        SdifNameValuesLPutCurrNVT(list, name.c_str(), value.c_str());
    }
    std::string want;
    for (const std::string &name : namesInTableOrder(list->CurrNVT))
      want +=
          name + "\t" + SdifNameValueGetValue(SdifNameValueTableGetNV(list->CurrNVT, name.c_str())) + "\n";
    SdifStringP text = SdifStringNew();
    SdifFNameValueLCurrNVTtoSdifString(file, text);
    EXPECT_EQ(std::string(text->str, text->SizeW), want) << count << " entries";
    EXPECT_EQ(text->str[text->SizeW], '\0');
    SdifStringFree(text);
    SdifFClose(file);
  }
}

TEST_F(SdifNameValueTest, StreamIdsByNumber) {
  SdifStreamIDTableP table = SdifCreateStreamIDTable(1);
  SdifStreamIDTablePutSID(table, 3, "src3", "a/b c");
  SdifStreamIDTablePutSID(table, 1, "src1", "x");
  SdifStreamIDTablePutSID(table, 3, "other", "y");
  EXPECT_EQ(SdifStreamIDTableGetNbData(table), 2u) << "a repeated number keeps the first entry";
  EXPECT_STREQ(SdifStreamIDEntryGetSource(SdifStreamIDTableGetSID(table, 3)), "src3");
  EXPECT_STREQ(SdifStreamIDEntryGetTreeWay(SdifStreamIDTableGetSID(table, 3)), "a/b c");
  EXPECT_EQ(SdifStreamIDTableGetSID(table, 2), nullptr);
  std::vector<SdifUInt4> order;
  // Number 3 was put first, yet 1 must come out first: stream numbers are sorted within their
  // bucket, unlike names, where the newest leads.
  SdifHashTableIterator it;
  SdifHashTableIteratorInitLoop(&it, table->SIDHT);
  while (SdifHashTableIteratorIsNext(&it))
    order.push_back(SdifStreamIDEntryGetSID(static_cast<SdifStreamIDP>(SdifHashTableIteratorGetNext(&it))));
  EXPECT_EQ(order, (std::vector<SdifUInt4>{1, 3})) << "one bucket: ascending stream numbers";
  SdifKillStreamIDTable(table);
}

TEST_F(SdifNameValueTest, TimePositions) {
  SdifTimePositionLP list = SdifCreateTimePositionL();
  SdifTimePositionLPutTail(list, 0.5, 100);
  SdifTimePositionLPutTail(list, 1.5, 200);
  EXPECT_EQ(SdifTimePositionLGetTail(list)->Pos, 200);
  EXPECT_EQ(SdifTimePositionLGetTail(list)->Time, 1.5);
  SdifKillTimePositionL(list);
  // Null is refused with a report instead of being followed.
  SdifKillTimePositionL(nullptr);
  EXPECT_EQ(got().back().tag, eFreeNull);
}

}  // namespace
