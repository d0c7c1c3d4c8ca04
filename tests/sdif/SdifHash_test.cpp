// Tests of the SDIF library's hash tables: bucket choice, first-wins puts, iteration order.
#include <cstring>
#include <string>
#include <vector>

#include "SdifTestSupport.h"

using sdiftest::SdifFixture;

namespace {

class SdifHashTest : public SdifFixture {};

TEST_F(SdifHashTest, TextHashUsesSignedBytesAndTheTerminator) {
  struct Case {
    const char *key;
    unsigned int length;
    unsigned int buckets;
    unsigned int bucket;
  } cases[] = {
      {"a", 2, 31, (97u * 256u) % 31u},  // the zero takes part
      {"a", 1, 31, 97u % 31u},
      {"\xE9", 1, 31, (unsigned int)(uint32_t)(int32_t)-23 % 31u},  // 0xE9 counts as -23
      {"", 1, 127, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(SdifHashChar(c.key, c.length, c.buckets), c.bucket) << "key '" << c.key << "'";
}

// The bucket is the remainder of the byte recurrence at every step, for any bucket count and
// bytes of either sign: tables written before and after list their entries in the same order.
TEST_F(SdifHashTest, TextHashMatchesTheRemainderAtEveryStep) {
  auto reference = [](const std::string &key, unsigned int buckets) {
    uint32_t h = 0;
    for (char ch : key) h = (h * 256u + (uint32_t)(int32_t)(int8_t)ch) % buckets;
    return h;
  };
  const unsigned int bucketCounts[] = {1,        2,           3,           7,           31,
                                       127,      256,         1000,        65521,       16777216,
                                       16777259, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  std::vector<std::string> keys = {std::string("\0", 1), "Rixa.Track.MxColName.15999", "\xFF\xFF\xFF\xFF",
                                   "\x80\x01\x7F\xFE z", std::string(300, '\xE9')};
  uint32_t state = 12345;
  for (int k = 0; k < 40; k++) {  // bytes of every value, from a fixed sequence
    std::string key;
    for (int i = 0; i < 1 + k % 13; i++) key += (char)((state = state * 1664525u + 1013904223u) >> 24);
    keys.push_back(key);
  }
  for (unsigned int buckets : bucketCounts)
    for (const std::string &key : keys)
      ASSERT_EQ(SdifHashChar(key.data(), (unsigned int)key.size(), buckets), reference(key, buckets))
          << "buckets " << buckets << ", key of " << key.size() << " bytes";
}

// A put takes up the hash where its key parts from the last key put: whatever the keys that came
// before (sharing a start, longer, shorter, past the remembered bytes, of either sign), each entry
// sits in the bucket a fresh hash gives, where a search finds it.
TEST_F(SdifHashTest, PutsOfKeysSharingAStartLandWhereTheHashSays) {
  std::vector<std::string> keys;
  for (int c = 0; c < 300; c++) keys.push_back("Rixa.Track.MxColName." + std::to_string(c));
  const std::string longStart(70, 'x');
  for (const char *tail : {"a", "b", "ab", "", "\xE9\x80"}) keys.push_back(longStart + tail);
  for (const std::string k : {"Rixa.Track.MxColName.1", "Rixa", "", "Rixa.Track.MxColName.10\xFF", "R"})
    keys.push_back(k);
  for (unsigned int buckets : {1u, 31u, 127u, 65521u}) {
    SdifHashTableP table = SdifCreateHashTable(buckets, eHashChar, nullptr);
    std::vector<int> data(keys.size());
    for (size_t i = 0; i < keys.size(); i++) {
      const std::string &k = keys[i];
      SdifHashTablePutChar(table, k.data(), (unsigned int)k.size(), &data[i]);
    }
    for (size_t i = 0; i < keys.size(); i++) {
      const std::string &k = keys[i];
      const unsigned int bucket = SdifHashChar(k.data(), (unsigned int)k.size(), buckets);
      bool inBucket = false;
      for (SdifHashNP e = table->Table[bucket]; e; e = e->Next)
        inBucket =
            inBucket || (e->KeyLength == k.size() && std::memcmp(e->Index.Char, k.data(), k.size()) == 0);
      EXPECT_TRUE(inBucket) << "buckets " << buckets << ", key '" << k << "'";
    }
    SdifKillHashTable(table);
  }
}

// A put compares its key with the last one put eight bytes at a time: two keys that differ at one
// byte only, at any place of a word and any length after it, put one after the other, each land in
// the bucket a fresh hash gives.
TEST_F(SdifHashTest, PutsOfKeysDifferingAtOneByteLandWhereTheHashSays) {
  for (unsigned int buckets : {31u, 127u}) {
    for (unsigned int at = 0; at < 80; at++) {
      for (unsigned int after = 1; after <= 16; after++) {
        std::string first(at + after, 'k'), second = first;
        for (unsigned int i = 0; i < first.size(); i++) first[i] = second[i] = (char)('a' + (i * 7) % 26);
        second[at] = (char)(first[at] + 1);
        SdifHashTableP table = SdifCreateHashTable(buckets, eHashChar, nullptr);
        int one = 1, two = 2;
        SdifHashTablePutChar(table, first.data(), (unsigned int)first.size(), &one);
        SdifHashTablePutChar(table, second.data(), (unsigned int)second.size(), &two);
        const unsigned int bucket = SdifHashChar(second.data(), (unsigned int)second.size(), buckets);
        bool inBucket = false;
        for (SdifHashNP e = table->Table[bucket]; e; e = e->Next) inBucket = inBucket || e->Data == &two;
        EXPECT_TRUE(inBucket) << buckets << " buckets, keys of " << second.size()
                              << " bytes differing at byte " << at;
        EXPECT_EQ(SdifHashTableSearchChar(table, second.data(), (unsigned int)second.size()), &two);
        SdifKillHashTable(table);
      }
    }
  }
}

TEST_F(SdifHashTest, TextPutKeepsTheFirstData) {
  SdifHashTableP table = SdifCreateHashTable(31, eHashChar, nullptr);
  int one = 1, two = 2;
  SdifHashTablePutChar(table, "name", 5, &one);
  SdifHashTablePutChar(table, "name", 5, &two);
  EXPECT_EQ(SdifHashTableGetNbData(table), 1u) << "a repeated key adds nothing";
  EXPECT_EQ(SdifHashTableSearchChar(table, "name", 5), &one) << "the first data wins";
  EXPECT_EQ(SdifHashTableSearchChar(table, "nam", 4), nullptr) << "a prefix is another key";
  EXPECT_EQ(SdifHashTableSearch(table, "name", 5), &one);
  SdifKillHashTable(table);
}

TEST_F(SdifHashTest, IntegerChainsStayInAscendingOrder) {
  SdifHashTableP table = SdifCreateHashTable(31, eHashInt4, nullptr);
  int d[3] = {67, 5, 36};
  for (int &v : d) SdifHashTablePutInt4(table, (SdifUInt4)v, &v);
  std::vector<int> order;
  SdifHashTableIteratorP it = SdifCreateHashTableIterator(table);
  while (SdifHashTableIteratorIsNext(it))
    order.push_back(*static_cast<int *>(SdifHashTableIteratorGetNext(it)));
  SdifKillHashTableIterator(it);
  EXPECT_EQ(order, (std::vector<int>{5, 36, 67})) << "keys sharing bucket 5 iterate ascending";
  SdifUInt4 key = 36;
  EXPECT_EQ(SdifHashTableSearch(table, &key, 4), &d[2]);
  SdifMakeEmptyHashTable(table);
  EXPECT_EQ(SdifHashTableGetNbData(table), 0u);
  SdifHashTableIterator empty;
  EXPECT_FALSE(SdifHashTableIteratorInitLoop(&empty, table)) << "an emptied table has nothing to visit";
  SdifKillHashTable(table);
}

TEST_F(SdifHashTest, TextIterationIsBucketOrderNewestFirst) {
  SdifHashTableP table = SdifCreateHashTable(1, eHashChar, nullptr);
  const char *keys[] = {"x", "y", "z"};
  for (const char *k : keys) SdifHashTablePutChar(table, k, 2, const_cast<char *>(k));
  std::vector<std::string> order;
  SdifHashTableIterator it;
  SdifHashTableIteratorInitLoop(&it, table);
  while (SdifHashTableIteratorIsNext(&it))
    order.push_back(static_cast<const char *>(SdifHashTableIteratorGetNext(&it)));
  EXPECT_EQ(order, (std::vector<std::string>{"z", "y", "x"})) << "text chains put the newest entry first";
  SdifKillHashTable(table);
  SdifHashTableIteratorP none = SdifCreateHashTableIterator(nullptr);
  EXPECT_FALSE(SdifHashTableIteratorIsNext(none))
      << "a missing table gives an iterator with nothing to visit";
  SdifKillHashTableIterator(none);
}

}  // namespace
