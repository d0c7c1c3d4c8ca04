// Container holders: naming and switching containers, the attributes, construction from saved
// attributes, and random message sequences.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "holderfixture.h"
#include "maxrixaholder.h"

namespace {

using holdertest::console;
using holdertest::HolderTest;
using holdertest::output;
using holdertest::send;

// Drives container holders through attribute setters, direct maxrixa calls and typed messages,
// then checks which container each holder points to, the container's counts and the console lines.
// Holders made with one name meet in one reference-counted container, so most tests compare
// containerObject pointers between holders. Reading the console also empties it, which is why a
// test calls console() before a step whose lines it counts. Saved-attribute tests build a
// dictionary first and construct the holder from it. The closing sweep feeds random atoms to one
// holder and inspects holder and container after each message.
bool isSymbolAtom(const t_atom &a) { return a.a_type == A_SYM && a.a_w.w_sym; }

// ---------------------------------------------------------------------------------------------
// Names and containers
// ---------------------------------------------------------------------------------------------

TEST_F(HolderTest, NameAttributeJoinsRenamesOrLeaves) {
  // Both holders must be alive together: the count of 2 is what makes the later rename split them
  // instead of renaming the one container.
  RixaHolderSt *a = holder("@name shared");
  RixaHolderSt *b = holder("@name shared");
  EXPECT_EQ(a->containerObject, b->containerObject) << "a name that exists is joined";
  EXPECT_EQ(container(a)->refCount, 2);
  send(a, "addtrack data");

  // Renaming a shared container leaves the data with the others.
  object_attr_setsym(b, gensym("name"), gensym("fresh"));
  // The track added through a tells the two containers apart: a's still has 1 track and b's new
  // one has 0, so nothing was copied or moved.
  EXPECT_NE(a->containerObject, b->containerObject);
  EXPECT_EQ(container(b)->name, gensym("fresh"));
  EXPECT_EQ(container(b)->numTracks, 0) << "the renaming holder starts afresh";
  EXPECT_EQ(container(a)->name, gensym("shared"));
  EXPECT_EQ(container(a)->numTracks, 1);

  // The pointer is kept because a name comparison alone would miss a container that was dropped
  // and made again under the same name.
  rixacont_st *before = b->containerObject;
  console();
  // A name that is no word would drop the container and its tracks: each is refused in one line.
  object_attr_setsym(b, gensym("name"), gensym(""));
  EXPECT_EQ(b->containerObject, before) << "the empty symbol changes nothing";
  object_attr_setvalueof(b, gensym("name"), 0, nullptr);
  // Three refusals reach the console check below: the empty symbol, a call with zero atoms and a
  // null list, and the number 5. The calls in between post nothing else, hence exactly 3 lines.
  object_attr_setlong(b, gensym("name"), 5);
  EXPECT_EQ(b->containerObject, before) << "nor do no value and a number";
  EXPECT_EQ(container(b)->name, gensym("fresh"));
  EXPECT_EQ(console().size(), 3u) << "one line each";

  console();
  // Setting the attribute to a name in use moves b over to that container, so both pointers are
  // equal again.
  object_attr_setsym(b, gensym("name"), gensym("shared"));
  EXPECT_EQ(b->containerObject, a->containerObject);
  // Referring needs a container that already exists. The name attribute differs: given an unused
  // name such as "fresh" it makes a new container.
  maxrixa_refer(b, gensym("nobody"), 1);
  EXPECT_EQ(console(), std::vector<std::string>{"error: cannot find Rixa container 'nobody'"});
  EXPECT_EQ(b->containerObject, a->containerObject) << "an unknown name keeps the holder where it was";
  // This check has to come before the test for a taken name, or the holder's own container would
  // count as the one that took it.
  maxrixa_rename(b, gensym("shared"));
  EXPECT_TRUE(console().empty()) << "renaming to its own name does nothing";

  RixaHolderSt *c = holder("@name third");
  // A direct rename does not join: where the attribute would have moved c to "shared", this call
  // reports the name as taken.
  maxrixa_rename(c, gensym("shared"));
  EXPECT_EQ(console(), std::vector<std::string>{"error: name shared is already taken"});
}

// The length has to be checked before the holder releases the shared container. In the other order
// a refused name would still cost b its place there, and the count of 2 at the end would drop to
// 1.
TEST_F(HolderTest, ANameTooLongIsRefusedBeforeASharedHolderLetsGo) {
  RixaHolderSt *a = holder("@name longshared");
  RixaHolderSt *b = holder("@name longshared");
  send(a, "addtrack data");
  console();
  // One character past the limit is the shortest name that must be refused.
  std::string tooLong(MAXRIXA_MAX_NAME_LENGTH + 1, 'n');
  object_attr_setsym(b, gensym("name"), gensym(tooLong.c_str()));
  EXPECT_EQ(console().size(), 1u) << "the name is refused with an error";
  // The line names the holder's class and shows only the start of the name, however long.
  std::string huge(9000, 'h');
  object_attr_setsym(b, gensym("name"), gensym(huge.c_str()));
  // The raw console lines are taken here because they carry the source next to the text, and the
  // test checks both.
  std::vector<hosttest::ConsoleLine> lines = hosttest::takeConsole();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].source, "rixatestholder");
  // With 9000 characters in the name, a line under 160 can hold just a small part of it, while the
  // true length is still reported as a number.
  EXPECT_LT(lines[0].text.size(), 160u) << lines[0].text;
  EXPECT_NE(lines[0].text.find("(9000 characters) is too long for a Rixa container"), std::string::npos)
      << lines[0].text;
  EXPECT_EQ(b->containerObject, a->containerObject) << "the holder stays on the container it shared";
  EXPECT_EQ(container(a)->refCount, 2);
  // The direct rename is tried as well, on the other holder, since it has to apply the same limit
  // as the attribute setter.
  maxrixa_rename(a, gensym(tooLong.c_str()));
  EXPECT_EQ(container(a)->name, gensym("longshared")) << "a refused rename keeps the name";
}

// Leaving a named container puts the holder on an empty, unnamed one. On a container that has no
// name the call changes nothing, which the unchanged pointer shows.
TEST_F(HolderTest, DereferLeavesANamedContainerOnly) {
  RixaHolderSt *h = holder();
  rixacont_st *unnamed = h->containerObject;
  maxrixa_derefer(h);
  EXPECT_EQ(h->containerObject, unnamed) << "an unnamed container stays";
  maxrixa_rename(h, gensym("named"));
  send(h, "addtrack a");
  maxrixa_derefer(h);
  EXPECT_EQ(container(h)->name, nullptr);
  EXPECT_EQ(container(h)->numTracks, 0);
  // The lookup by name has to fail once the last holder lets go; otherwise a later holder could
  // join a container that has been released.
  EXPECT_EQ(maxrixaContainer_getByName(gensym("named")), nullptr) << "released by its only holder";
}

// The attribute counts buffers from 1 while the bufferIndex field counts from 0, so attribute 4 is
// field value 3. The cases run in order on one holder, and a refused value is expected to leave
// the result of the case before it.
TEST_F(HolderTest, BufferIndexAndNumberOfBuffersStayInRange) {
  RixaHolderSt *h = holder();
  send(h, "numbuffers 4");
  EXPECT_EQ(object_attr_getlong(h, gensym("numbuffers")), 4);
  struct Case {
    double set;
    t_atom_long expected;
  };
  // Outside 1 to the number of buffers an index is refused, in one line, and the index stays.
  for (const Case &k :
       {Case{1, 1}, Case{2.9, 2}, Case{4, 4}, Case{9, 4}, Case{0, 4}, Case{-3, 4}, Case{1, 1}}) {
    // Emptied for each case, so the line count below belongs to this one value.
    console();
    object_attr_setfloat(h, gensym("bufferindex"), k.set);
    EXPECT_EQ(object_attr_getlong(h, gensym("bufferindex")), k.expected) << "bufferindex " << k.set;
    // Fractions are cut, not rounded: 2.9 selects buffer 2. Accepted values therefore run from 1
    // up to just below 5, and the values 9, 0 and -3 each post one line.
    EXPECT_EQ(console().size(), k.set >= 1 && k.set < 5 ? 0u : 1u) << "bufferindex " << k.set;
  }
  // The index is put on the last buffer so that shrinking to one buffer leaves it out of range:
  // field value 3 has to become 0.
  object_attr_setlong(h, gensym("bufferindex"), 4);
  send(h, "numbuffers 1");
  EXPECT_EQ(h->bufferIndex, 0) << "the index follows the buffers down";
  console();
  send(h, "numbuffers 0");
  EXPECT_EQ(object_attr_getlong(h, gensym("numbuffers")), 1) << "at least one buffer: 0 is refused";
  object_attr_setsym(h, gensym("numbuffers"), gensym("many"));
  EXPECT_EQ(object_attr_getlong(h, gensym("numbuffers")), 1) << "a word is refused";
  EXPECT_EQ(console().size(), 2u) << "each in one line";
  // The number fits a signed 32-bit count, so a check on the integer range alone would let it
  // pass. A failed growth has to leave the old buffer in place, still 1 afterwards.
  send(h, "numbuffers 2147483647");
  EXPECT_EQ(console().size(), 1u) << "buffers that cannot be had are refused with an error";
  EXPECT_EQ(object_attr_getlong(h, gensym("numbuffers")), 1) << "and the container keeps its buffers";
}

// Tracks are stored as buffers[buffer][track], and addtrack creates the track in both buffers.
// With bufferindex 2 the size message has to reach buffers[1][0] and leave buffers[0][0] at 0.
TEST_F(HolderTest, MessagesGoToTheHoldersBuffer) {
  RixaHolderSt *h = holder();
  send(h, "numbuffers 2");
  send(h, "addtrack a 4");
  send(h, "bufferindex 2");
  send(h, "track a size 2");
  EXPECT_EQ(container(h)->buffers[0][0]->size, 0);
  EXPECT_EQ(container(h)->buffers[1][0]->size, 2) << "the track message works on the holder's buffer";
  console();
  send(h, "print");
  EXPECT_EQ(console().front(), "unnamed Rixa container of 1 track (buffer 2/2)");
}

// ---------------------------------------------------------------------------------------------
// Construction from saved attributes
// ---------------------------------------------------------------------------------------------

// A dictionary as a patch gives it: the saved attributes under "saved_object_attributes".
t_dictionary *savedDictionary(const char *name, long buffers) {
  t_dictionary *d = dictionary_new();
  t_dictionary *saved = dictionary_new();
  dictionary_appendsym(saved, gensym("name"), gensym(name));
  dictionary_appendlong(saved, gensym("numbuffers"), buffers);
  dictionary_appendlong(saved, gensym("embed"), 1);
  // The inner dictionary becomes part of the outer one, so callers free just the outer one and
  // must not use the inner pointer after that.
  dictionary_appenddictionary(d, gensym("saved_object_attributes"), reinterpret_cast<t_object *>(saved));
  return d;
}

// The dictionary travels as the single object atom of the constructor's arguments. The holder is
// not made by the fixture's holder(), so the caller adds it to made_ itself, and the dictionary
// stays the caller's to free.
RixaHolderSt *holderFrom(t_dictionary *d) {
  t_atom arg;
  atom_setobj(&arg, d);
  return static_cast<RixaHolderSt *>(object_new_typed(CLASS_BOX, gensym("rixatestholder"), 1, &arg));
}

TEST_F(HolderTest, SavedNameJoinsAnExistingContainerAndSetsItsBuffers) {
  RixaHolderSt *first = holder("@name x");
  t_dictionary *d = savedDictionary("x", 3);
  RixaHolderSt *loaded = holderFrom(d);
  // Stops the test before a null pointer is stored in made_ or dereferenced.
  ASSERT_NE(loaded, nullptr);
  made_.push_back(loaded);
  EXPECT_EQ(loaded->containerObject, first->containerObject) << "the holder joins x";
  EXPECT_EQ(container(first)->refCount, 2);
  EXPECT_EQ(container(first)->numBuffers, 3) << "x gets the saved buffers";
  EXPECT_EQ(loaded->embed, 1);
  // The inner dictionary is looked up again after construction. It went in with three entries
  // (name, numbuffers, embed), and a count of 0 shows that the holder removed each one it applied.
  t_object *saved = nullptr;
  dictionary_getdictionary(d, gensym("saved_object_attributes"), &saved);
  EXPECT_EQ(dictionary_getentrycount(reinterpret_cast<t_dictionary *>(saved)), 0)
      << "the entries the holder took are not applied again by the host";
  // Freed after the count is read, because the inner dictionary goes with it.
  object_free(d);

  // No holder has the name "y", so the same path has to create a container instead of joining one.
  d = savedDictionary("y", 2);
  RixaHolderSt *alone = holderFrom(d);
  made_.push_back(alone);
  object_free(d);
  EXPECT_EQ(container(alone)->name, gensym("y")) << "a new container of the saved name";
  EXPECT_EQ(container(alone)->numBuffers, 2);
}

// ---------------------------------------------------------------------------------------------
// Sweep: the holder messages with random atoms, no files
// ---------------------------------------------------------------------------------------------

// One random atom. Messages that make tracks get sizes that stay small: a size no track may have
// is refused by the keywords, while a size that fits is the user's and is allocated as asked.
t_atom randomHolderAtom(std::mt19937 &rng, bool makesTracks) {
  // Values at and just past the 32-bit limits, plus the 64-bit extremes, reach the places where a
  // long is narrowed or negated: INT32_MAX + 1 no longer fits an int, and INT32_MIN has no
  // positive counterpart.
  static const t_atom_long longs[] = {
      0, 1, -1, 2, 3, 4, 7, INT32_MAX, INT32_MIN, (t_atom_long)INT32_MAX + 1, LLONG_MAX, LLONG_MIN};
  // Nothing positive above 100, as such a size would really be allocated. The large negative
  // values can stay because negative sizes are refused.
  static const t_atom_long smallLongs[] = {0, 1, -1, 2, 3, 4, 7, 100, -5, INT32_MIN, LLONG_MIN};
  // 2147483647.5 is valid if cut to an integer but out of range if rounded up. NAN fails ordinary
  // range comparisons, and 1e-320 is a denormal close to zero.
  static const double floats[] = {0.5,           -0.5, 1.9,      1e300,     -1e300, 2147483647.5,
                                  -2147483648.5, NAN,  INFINITY, -INFINITY, 1e-320};
  // The large positive values and INFINITY are left out here for the same reason as the large
  // longs.
  static const double smallFloats[] = {0.5, -0.5, 1.9, 3.7, -1e300, NAN, -INFINITY, 1e-320};
  static const char *const words[] = {"a",           "b",           "",
                                      "<unnamed>",   "@name",       "@maxsize",
                                      "@matrixcols", "@matrixrows", "@timetagged",
                                      "@extradata",  "label",       "yes",
                                      "@info",       "@samplerate", "@matrixcolnames",
                                      "@bogus",      "size",        "getsize",
                                      "set",         "append",      "insertpoints",
                                      "info",        "getinfo",     "name",
                                      "samplerate",  "matrixrows",  "getmatrixcolnames",
                                      "clear",       "bogus"};
  t_atom x;
  // Of ten draws three give a long, two a float, four a word and one an atom without a type.
  switch (rng() % 10) {
    case 0:
    case 1:
    case 2:
      if (makesTracks)
        atom_setlong(&x, smallLongs[rng() % (sizeof smallLongs / sizeof *smallLongs)]);
      else
        atom_setlong(&x, longs[rng() % (sizeof longs / sizeof *longs)]);
      break;
    case 3:
    case 4:
      if (makesTracks)
        atom_setfloat(&x, smallFloats[rng() % (sizeof smallFloats / sizeof *smallFloats)]);
      else
        atom_setfloat(&x, floats[rng() % (sizeof floats / sizeof *floats)]);
      break;
    case 5:
    case 6:
    case 7:
    case 8:
      atom_setsym(&x, gensym(words[rng() % (sizeof words / sizeof *words)]));
      break;
    default:
      // The value is set as well, so code that reads it despite the type finds 0 and not whatever
      // was on the stack.
      x.a_type = A_NOTHING;
      x.a_w.w_long = 0;
  }
  return x;
}

// What a message may have broken in the holder or its container; empty when nothing.
std::string holderFaults(RixaHolderSt *h) {
  std::ostringstream out;
  RixaContainerSt *c = &h->containerObject->container;
  // The try variant returns at once, so a lock left held by a message is reported as a fault
  // instead of hanging the test. It needs the write lock, so a leftover read lock is found too.
  if (pthread_rwlock_trywrlock(&c->lock) != 0) return "the container's lock is still held";
  pthread_rwlock_unlock(&c->lock);
  if (c->numBuffers < 1 || c->numBuffers > c->bufferCapacity) out << "buffers " << c->numBuffers << "; ";
  if (c->numTracks < 0 || c->numTracks > c->trackCapacity) out << "tracks " << c->numTracks << "; ";
  // Zero-based, so the index has to be below the number of buffers, not equal to it.
  if (h->bufferIndex < 0 || h->bufferIndex >= c->numBuffers) out << "buffer index " << h->bufferIndex << "; ";
  for (int32_t b = 0; b < c->numBuffers; b++)
    for (int32_t t = 0; t < c->numTracks; t++) {
      const RixaTrackSt *k = c->buffers[b][t];
      if (!k) {
        out << "no track " << t << " in buffer " << b << "; ";
        continue;
      }
      if (k->size < 0 || k->size > k->capacity) out << "size of track " << t << "; ";
      // Symbols are interned, so equal names are equal pointers. A track has to carry the same
      // name in each buffer.
      if (k->name != c->buffers[0][t]->name) out << "names differ for track " << t << "; ";
      if (k->timeTags)
        for (int32_t i = 1; i < k->size; i++)
          if (!(k->timeTags[i] >= k->timeTags[i - 1])) out << "tags of track " << t << "; ";
    }
  return out.str();
}

TEST_F(HolderTest, RandomMessagesKeepTheContainerSoundAndItsLockFree) {
  RixaHolderSt *h = holder("@name sweep");
  ASSERT_NE(h, nullptr);
  const char *const messages[] = {"addtrack", "replacetrack", "modifytrack",   "removetrack",
                                  "deltrack", "renametrack",  "clear",         "merge",
                                  "track",    "getname",      "getnumbuffers", "getnumtracks",
                                  "print",    "numbuffers",   "bufferindex"};
  // A fixed seed repeats the same sequence from run to run, so a failing round number can be
  // reproduced.
  std::mt19937 rng(2112);
  for (int round = 0; round < 6000; round++) {
    // 6000 rounds make 60 fresh starts. Without them removals and clears would soon leave the
    // track messages nothing to work on.
    if (round % 100 == 0) {  // a fresh start now and then, with a few tracks to work on
      send(h, "clear");
      send(h, "numbuffers 2");
      send(h, "addtrack a 8 2 @timetagged yes @extradata label");
      send(h, "addtrack b 6 1 2 @matrixrowsvar yes");
      send(h, "addtrack 5 0");
    }
    const char *m = messages[rng() % (sizeof messages / sizeof *messages)];
    bool makesTracks = !strcmp(m, "addtrack") || !strcmp(m, "replacetrack") || !strcmp(m, "modifytrack");
    std::vector<t_atom> av(std::uniform_int_distribution<size_t>(0, 40)(rng));
    for (t_atom &a : av) a = randomHolderAtom(rng, makesTracks);
    // The track message names a track and a sub-message most of the time; never a file one.
    if (!strcmp(m, "track") && !av.empty() && rng() % 4) {
      const t_atom ids[] = {hosttest::longAtom(0), hosttest::longAtom(1),  hosttest::longAtom(2),
                            hosttest::longAtom(3), hosttest::symAtom("a"), hosttest::symAtom("b")};
      av[0] = ids[rng() % 6];
    }
    if (!strcmp(m, "track") && av.size() >= 2 && rng() % 4) {
      const char *subs[] = {"set",          "insert",     "append",       "insertpoints",
                            "appendpoints", "remove",     "removepoints", "clear",
                            "info",         "getinfo",    "size",         "getsize",
                            "matrixrows",   "samplerate", "name",         "getmatrixcolnames",
                            "getname",      "silent",     "bogus"};
      atom_setsym(&av[1], gensym(subs[rng() % (sizeof subs / sizeof *subs)]));
    }
    // The type is tested first because the symbol field of an atom has no meaning for numbers.
    if (!strcmp(m, "track") && av.size() >= 2 && isSymbolAtom(av[1]) &&
        (av[1].a_w.w_sym == gensym("read") || av[1].a_w.w_sym == gensym("write")))
      continue;
    object_method_typed(h, gensym(m), long(av.size()), av.empty() ? nullptr : av.data(), nullptr);
    // Ends the test at the first fault, because later rounds would run on a broken container and
    // hide which message did it.
    ASSERT_EQ(holderFaults(h), "") << "round " << round << ": " << m;
    // Both captures are emptied each round so they do not grow over the whole sweep.
    console();
    output();
  }
}

}  // namespace
