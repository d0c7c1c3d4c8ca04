// Audio buffer references against the stand-in's buffer~ and polybuffer objects: sharing by name,
// members and the empty buffer, the name check, notifications, and a second module's copy.
#include "audiobuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../platform/soundfiles.h"
#include "host/testing.h"

namespace {

// A client: records the codes its callback got.
struct Client {
  // Must stay the first member: record casts the header's address back to the whole Client.
  t_object header{};
  std::vector<int> codes;
};

// Appends in order of arrival, so tests can compare both the codes and how many came.
void record(t_object *client, int code) { reinterpret_cast<Client *>(client)->codes.push_back(code); }

// Ties a reference to its client's lifetime. The destructor body runs deinit before the members
// are destroyed, so the client still exists while the reference lets go of it.
struct Ref {
  Client client;
  AudioBufferReference ref;
  Ref() { audioBufferReference_init(&ref, &client.header, record); }
  ~Ref() { audioBufferReference_deinit(&ref); }
  t_buffer *get(int32_t index = 0) { return audioBufferReference_getBuffer(&ref, index); }
};

// Looks the name up in the table under its read lock. Just the presence matters, so no place for
// the value is passed.
bool inTable(const char *name) {
  t_atom key;
  atom_setsym(&key, gensym(name));
  AudioBufferArrayTableSt *t = audioBuffer_table();
  pthread_rwlock_rdlock(&t->lock);
  bool found = rixaHash_get(&t->arrays, &key, nullptr) == 1;
  pthread_rwlock_unlock(&t->lock);
  return found;
}

// Atomic read of the use count. The reference must be connected, since its array pointer is
// followed without a check.
int32_t users(AudioBufferReference &r) { return __atomic_load_n(&r.array->users, __ATOMIC_SEQ_CST); }

class AudioBufferTest : public ::testing::Test {
 protected:
  // Discards console lines and output left from earlier, so that what is found later belongs to
  // this test.
  void SetUp() override {
    hosttest::setMainThread();
    hosttest::takeConsole();
    hosttest::takeOutput();
  }
  void TearDown() override {
    // Frees the newest object first, then moves the clock on so pending work can run before the
    // console is examined. A line left there fails the test.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) object_free(*it);
    hosttest::advanceClock(1000, true);
    for (const auto &line : hosttest::takeConsole())
      ADD_FAILURE() << "unexpected console line: " << line.source << ": " << line.text;
  }

  // Makes a buffer~ under the name and enters it in objects_, so TearDown frees it unless forget
  // does so first. Without a file it has 0 frames.
  t_buffer *buffer(const char *name, const char *file = nullptr) {
    t_atom a = hosttest::symAtom(name);
    auto *b = static_cast<t_buffer *>(object_new_typed(CLASS_BOX, gensym("buffer~"), 1, &a));
    objects_.push_back(&b->b_obj);
    if (file) send(&b->b_obj, "read", file);
    return b;
  }

  // Member i is read from a file of 10 * (i + 1) frames, so the frame count tells members apart:
  // three members have 10, 20 and 30. Their names count from 1, so index 0 is "poly.1" for a
  // polybuffer named "poly".
  t_object *polybuffer(const char *name, int members) {
    t_atom a = hosttest::symAtom(name);
    auto *p = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("polybuffer"), 1, &a));
    objects_.push_back(p);
    for (int i = 0; i < members; ++i)
      send(p, "append",
           folder_.constant("m" + std::to_string(i) + ".wav", 10 * (i + 1), float(i + 1)).c_str());
    return p;
  }

  // Without a file the argument count is 0, and the atom made from the empty text is not passed on
  // as an argument.
  static void send(t_object *x, const char *msg, const char *file = nullptr) {
    t_atom a = hosttest::symAtom(file ? file : "");
    object_method_typed(x, gensym(msg), file ? 1 : 0, &a, nullptr);
  }

  // Takes the object off the list before freeing it; otherwise TearDown would free it a second
  // time.
  void forget(t_object *x) {
    std::erase(objects_, x);
    object_free(x);
  }

  soundtest::SoundFolder folder_;
  std::vector<t_object *> objects_;
};

TEST_F(AudioBufferTest, ClientsOfOneNameShareOneArrayThatLivesWhileUsedOrBound) {
  struct Case {
    const char *what;
    bool bound;
    bool alive;  // after both clients disconnect
  };
  const Case cases[] = {{"nothing bound: the last client frees the array", false, false},
                        {"a bound buffer~ keeps the array", true, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = std::string("share-") + (c.bound ? "bound" : "free");
    // Made before the clients connect, so the binding is found when the array is made and counts
    // as a use of its own: 2 clients + 1 binding = 3.
    if (c.bound) buffer(name.c_str());
    {
      Ref one, two;
      audioBufferReference_connect(&one.ref, gensym(name.c_str()));
      audioBufferReference_connect(&two.ref, gensym(name.c_str()));
      ASSERT_EQ(one.ref.array, two.ref.array);
      EXPECT_EQ(users(one.ref), c.bound ? 3 : 2) << "two clients, and the binding when found";
      // One client remains, so the name must still be in the table. The other leaves at the end of
      // the block, and the check after it sees what is left without clients.
      audioBufferReference_disconnect(&two.ref);
      EXPECT_TRUE(inTable(name.c_str()));
      EXPECT_EQ(two.ref.array, nullptr);
      EXPECT_EQ(two.ref.index, -1);
    }
    EXPECT_EQ(inTable(name.c_str()), c.alive);
  }
}

TEST_F(AudioBufferTest, PolybufferMembersAndTheEmptyBuffer) {
  polybuffer("poly", 3);
  Ref r;
  audioBufferReference_connect(&r.ref, gensym("poly"));
  struct Case {
    int32_t index;
    const char *member;  // null: the empty buffer
  };
  // Three members answer to 0, 1 and 2. An index past the end or below zero gives the shared empty
  // buffer rather than null, because the name itself is bound.
  const Case cases[] = {{0, "poly.1"}, {1, "poly.2"}, {2, "poly.3"},
                        {3, nullptr},  {5, nullptr},  {-1, nullptr}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.index);
    t_buffer *b = r.get(c.index);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(r.ref.index, c.index) << "the index asked for is remembered";
    if (c.member) {
      EXPECT_EQ(b->b_name, gensym(c.member));
      EXPECT_EQ(b->b_frames, 10 * (c.index + 1));
    } else {
      EXPECT_EQ(b, audioBuffer_empty());
      EXPECT_EQ(b->b_frames, 0);
    }
  }
  EXPECT_TRUE(r.client.codes.empty()) << "found when the array was made, before the client joined";
}

TEST_F(AudioBufferTest, AnotherBufferTakingTheNameReplacesTheBoundOneAtOnce) {
  struct Case {
    const char *what;
    bool poly;       // the newcomer is a polybuffer (its member 2 is asked for), else a buffer~
    // For the polybuffer this is 1 binding + 2 appends = 3; the plain buffer~ brings just its
    // binding.
    size_t changes;  // reported to the client: the binding, then each member appended
  };
  const Case cases[] = {{"buffer~", false, 1}, {"polybuffer", true, 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = std::string("swap-") + c.what;
    t_buffer *first = buffer(name.c_str(), folder_.constant("first.wav", 5, 0.5f).c_str());
    Ref r;
    audioBufferReference_connect(&r.ref, gensym(name.c_str()));
    // Index 1 of a plain buffer~ is the buffer~ itself, so the same index can be asked for before
    // and after the swap in both cases.
    ASSERT_EQ(r.get(1), first);
    // The newcomer takes the name while the first buffer still exists, which sets the replacement
    // apart from a plain unbinding.
    t_object *second = c.poly ? polybuffer(name.c_str(), 2) : &buffer(name.c_str())->b_obj;
    t_buffer *now = r.get(1);
    ASSERT_NE(now, first) << "taken as soon as it is bound, not at the next name check";
    if (c.poly)
      EXPECT_EQ(now->b_name, gensym((name + ".2").c_str()));
    else
      EXPECT_EQ(&now->b_obj, second);
    EXPECT_EQ(r.client.codes, std::vector<int>(c.changes, AudioBufRefLiSub_changed));
    EXPECT_EQ(users(r.ref), 2) << "one client and one binding: the replaced binding's use was dropped";
    // The first one goes: nothing of it is left in the array, and nothing is announced.
    forget(&first->b_obj);
    ASSERT_EQ(r.get(1), now);
    // Member 2 has 10 * 2 = 20 frames; the new buffer~ was given no file and has 0.
    EXPECT_EQ(now->b_frames, c.poly ? 20 : 0);
    // Gives the periodic name check time to run. It must find the same buffer again and send no
    // further code.
    hosttest::advanceClock(400, true);
    EXPECT_EQ(r.get(1), now);
    EXPECT_EQ(r.client.codes.size(), c.changes);
    forget(second);
  }
  // updateBuffer checks at once, as a client asks.
  t_buffer *third = buffer("swap-third");
  Ref r;
  audioBufferReference_connect(&r.ref, gensym("swap-third"));
  EXPECT_EQ(audioBufferReference_updateBuffer(&r.ref), third);
}

TEST_F(AudioBufferTest, AFreedBufferIsNeverGiven) {
  struct Case {
    // Each case removes the buffer by another route. Where the name loses its buffer, null is
    // expected; where a polybuffer still holds the name, the missing member reads as the empty
    // buffer.
    const char *what;
    bool poly;          // the name is a polybuffer's and its member 1 goes, else the buffer~'s own
    bool renameFirst;   // the buffer~ leaves its name for another before it is freed
    bool dictionary;    // another kind of object takes the name before the buffer~ is freed
    const char *after;  // what is given afterwards: "null", "empty"
  };
  const Case cases[] = {
      {"bound buffer~ freed", false, false, false, "null"},
      {"buffer~ renamed, then freed", false, true, false, "null"},
      {"name taken by a dictionary, then the buffer~ freed", false, false, true, "null"},
      {"polybuffer member freed on its own", true, false, false, "empty"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_object *owner = nullptr;
    t_buffer *b;
    if (c.poly) {
      owner = polybuffer("freed", 2);
      // A member is bound to its own symbol, so it can be reached without going through the
      // polybuffer.
      b = reinterpret_cast<t_buffer *>(gensym("freed.1")->s_thing);
    } else {
      b = buffer("freed");
    }
    Ref r;
    audioBufferReference_connect(&r.ref, gensym("freed"));
    ASSERT_EQ(r.get(0), b);
    t_dictionary *d = nullptr;
    // The rename already takes the buffer away from "freed". The free that follows must add no
    // second code, as the single entry expected below shows.
    if (c.renameFirst) send(&b->b_obj, "set", "freed-elsewhere");
    if (c.dictionary) {
      d = dictionary_new();
      // The name now points at an object that is no buffer, while the buffer~ that had it is still
      // alive and is freed next.
      globalsymbol_bind(reinterpret_cast<t_object *>(d), "freed", 0);
    }
    if (c.poly)
      object_free(b);  // the polybuffer's own list keeps it: freed below through its owner
    else
      forget(&b->b_obj);
    t_buffer *given = r.get(0);
    EXPECT_NE(given, b);
    // Compared with the exact pointer expected, since null and the empty buffer mean different
    // things to a client.
    EXPECT_EQ(given, std::string(c.after) == "empty" ? audioBuffer_empty() : nullptr);
    EXPECT_EQ(r.client.codes, std::vector<int>{AudioBufRefLiSub_changed});
    EXPECT_EQ(r.get(1) != nullptr, c.poly) << "the other members stay";
    // The cases reuse the name "freed", so the dictionary has to go before the next one binds it.
    if (d) object_free(d);
    if (owner) forget(owner);
  }
}

TEST_F(AudioBufferTest, ModifiedMemberReachesOnlyItsClients) {
  polybuffer("mods", 3);
  buffer("single");
  Ref second, first, whole;
  audioBufferReference_connect(&second.ref, gensym("mods"));
  audioBufferReference_connect(&first.ref, gensym("mods"));
  audioBufferReference_connect(&whole.ref, gensym("single"));
  // The index last asked for decides which member's changes a client hears of, so these calls have
  // to precede the reads below.
  second.get(1);
  first.get(0);
  whole.get(7);
  std::string file = folder_.constant("new.wav", 4, 0.25f);
  // "mods.2" is index 1, the member the second reference asked for. Its frame count drops from 20
  // to 4, which shows that the new content is what is seen.
  send(gensym("mods.2")->s_thing, "read", file.c_str());
  EXPECT_EQ(second.client.codes, std::vector<int>{AudioBufRefLiSub_modified});
  EXPECT_TRUE(first.client.codes.empty());
  EXPECT_EQ(second.get(1)->b_frames, 4);
  // The reference last asked for index 7, yet it is told, because a plain buffer~ stands behind
  // all indexes.
  send(gensym("single")->s_thing, "read", file.c_str());
  EXPECT_EQ(whole.client.codes, std::vector<int>{AudioBufRefLiSub_modified})
      << "a buffer~ serves every index";
}

TEST_F(AudioBufferTest, NamesBoundToNothingOrToAnotherKindGiveNothing) {
  t_dictionary *d = dictionary_new();
  // Puts an object of another kind behind the name, so the lookup finds something bound that must
  // not be taken for a buffer.
  globalsymbol_bind(reinterpret_cast<t_object *>(d), "dict-name", 0);
  for (const char *name : {"nothing-here", "dict-name"}) {
    SCOPED_TRACE(name);
    Ref r;
    audioBufferReference_connect(&r.ref, gensym(name));
    EXPECT_EQ(r.get(), nullptr);
    EXPECT_EQ(audioBufferReference_updateBuffer(&r.ref), nullptr);
    // Lets name checks pass; finding nothing again must not be announced as a change.
    hosttest::advanceClock(1200, true);
    EXPECT_TRUE(r.client.codes.empty());
  }
  object_free(d);
}

TEST_F(AudioBufferTest, ConnectingAgainToTheSameNameChangesNothing) {
  buffer("again");
  Ref r;
  audioBufferReference_connect(&r.ref, gensym("again"));
  // Kept for after the reconnection, when r.ref no longer points here. The binding of the buffer~
  // "again" holds the array, so its count can still be read.
  AudioBufferArraySt *array = r.ref.array;
  int32_t before = users(r.ref);
  audioBufferReference_connect(&r.ref, gensym("again"));
  EXPECT_EQ(r.ref.array, array);
  EXPECT_EQ(users(r.ref), before);
  EXPECT_TRUE(r.client.codes.empty());
  // Another name drops the old binding first.
  audioBufferReference_connect(&r.ref, gensym("elsewhere"));
  EXPECT_EQ(r.ref.name, gensym("elsewhere"));
  // The count was 2, client and binding; with the client gone the binding's 1 remains.
  EXPECT_EQ(__atomic_load_n(&array->users, __ATOMIC_SEQ_CST), before - 1);
}

TEST_F(AudioBufferTest, BuffersGoingAwayAreReported) {
  struct Case {
    const char *what;
    const char *msg;  // sent to the polybuffer; null frees the buffer~ or polybuffer
    bool poly;
    bool found;  // a buffer is still given after it
  };
  // Clearing leaves the polybuffer bound to its name, so a member asked for is the empty buffer.
  // Freeing the owner of the name leaves nothing to give.
  const Case cases[] = {{"buffer~ freed", nullptr, false, false},
                        {"polybuffer cleared", "clear", true, true},
                        {"polybuffer freed", nullptr, true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_object *x = c.poly ? polybuffer("gone", 2) : &buffer("gone")->b_obj;
    Ref r;
    audioBufferReference_connect(&r.ref, gensym("gone"));
    ASSERT_NE(r.get(1), nullptr);
    if (c.msg)
      send(x, c.msg);
    else
      forget(x);
    // One code even for the polybuffer, although two members go at once.
    EXPECT_EQ(r.client.codes, std::vector<int>{AudioBufRefLiSub_changed});
    t_buffer *b = r.get(1);
    EXPECT_EQ(b, c.found ? audioBuffer_empty() : nullptr);
    // Just the cleared polybuffer is still alive here; in the other cases x has already been
    // freed.
    if (c.msg) forget(x);
    // The binding must give up its use when the owner goes, or the array would outlive its last
    // client.
    EXPECT_EQ(users(r.ref), 1) << "only the client's use is left";
  }
}

TEST_F(AudioBufferTest, RenamedBufferLeavesItsOldNameAndIsFoundUnderTheNew) {
  t_buffer *b = buffer("before");
  Ref oldName, newName;
  audioBufferReference_connect(&oldName.ref, gensym("before"));
  // Connected before anything bears the name, so the buffer has to reach this reference through
  // its later rename.
  audioBufferReference_connect(&newName.ref, gensym("after"));
  // One message has to tell two arrays: the old name loses its buffer and the new one gains it,
  // with one code for each client.
  send(&b->b_obj, "set", "after");
  EXPECT_EQ(oldName.get(), nullptr);
  EXPECT_EQ(oldName.client.codes, std::vector<int>{AudioBufRefLiSub_changed});
  EXPECT_EQ(newName.get(), b) << "taken as it binds its new name";
  EXPECT_EQ(newName.client.codes, std::vector<int>{AudioBufRefLiSub_changed});
}

TEST_F(AudioBufferTest, ModuleLoadedAfterTheTableResolvesNames) {
  Ref early;
  audioBufferReference_connect(&early.ref, gensym("late-a"));  // this copy makes the table first
  ASSERT_EQ(module_load(PLAY_MODULE_PATH), MAX_ERR_NONE);
  buffer("late-a", folder_.constant("late.wav", 12, 0.5f).c_str());
  polybuffer("late-p", 2);
  // Time for the name checks to run after the buffers were made.
  hosttest::advanceClock(400, true);
  struct Case {
    const char *name;
    int index;
    const char *expected;
  };
  // The text is name, frames and channels. Index 1 of "late-p" is its second member, with 20
  // frames; index 4 lies past the two members and gives the empty buffer, with 0 frames and 1
  // channel.
  const Case cases[] = {{"late-a", 0, "buffer late-a 12 1"},
                        {"late-p", 1, "buffer late-p.2 20 1"},
                        {"late-p", 4, "buffer (empty) 0 1"},
                        {"late-none", 0, "none"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    t_atom a = hosttest::symAtom(c.name);
    auto *x = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("rixatest.play~"), 1, &a));
    ASSERT_NE(x, nullptr);
    t_atom i = hosttest::longAtom(c.index);
    // Sent before "which", which answers for the index stored last.
    object_method_typed(x, gensym("index"), 1, &i, nullptr);
    object_method_typed(x, gensym("which"), 0, nullptr, nullptr);
    // Taking the output empties it for the next case, so exactly one line is expected each time.
    auto out = hosttest::takeOutput();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, c.expected);
    object_free(x);
  }
  EXPECT_EQ(early.get(), reinterpret_cast<t_buffer *>(gensym("late-a")->s_thing))
      << "this module's reference sees the buffer the other module's found";
}

}  // namespace
