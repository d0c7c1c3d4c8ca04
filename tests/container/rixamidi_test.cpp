// MIDI import: the tracks made from files written with our own writer, their names, frames and
// info, and damaged files read up to the damage.
#include "rixamidi.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/testing.h"
#include "importtestsupport.h"
#include "midifile.h"
#include "rixacontainer.h"
#include "rixatrack.h"

namespace {

using namespace importtest;

// The third argument 0 selects a note message. Tests end a note by writing the same channel and
// key with velocity 0, which MIDI treats as a note off.
void note(MidiFileSt *f, double ms, int channel, int key, int velocity) {
  midifile_write_channel_message(f, ms, 0, channel, key, velocity);
}
void meta(MidiFileSt *f, double ms, int type, const std::string &text) {
  midifile_write_meta_event(f, ms, type, reinterpret_cast<const unsigned char *>(text.data()),
                            static_cast<int>(text.size()));
}

// The lookup is confined to buffer 0, so a test that imports into another buffer has to fetch its
// track directly.
struct MidiImport : ImportFixture {
  MidiImport() : ImportFixture("rixamidi_case.mid") {}
  RixaTrackSt *track(const char *name) { return rixaContainer_getTrackByName(c, 0, gensym(name)); }
};

// Frames of a track as "time:v0/v1/..." for compact comparison.
std::vector<std::string> frames(const RixaTrackSt *t) {
  std::vector<std::string> out;
  // A missing track gives an empty list, so a comparison with expected frames fails with a
  // readable message instead of reading through null.
  if (!t) return out;
  for (int32_t i = 0; i < t->size; ++i) {
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, "%g:", rixaTrack_getTime(t, i));
    // Only row 0 is printed, with n as the running end of the text. A note row reads
    // time:pitch/duration/velocity/channel; for a label track the label follows the values, as in
    // "60:Verse 1".
    for (int32_t col = 0; col < t->mxCols; ++col)
      n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "%s%g", col ? "/" : "",
                         rixaTrack_getMatrixElement(t, i, 0, col));
    if (t->nonNumType == RIXA_NONNUM_LABEL)
      std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "%s",
                    static_cast<t_symbol *>(t->nonNumData[i])->s_name);
    out.push_back(buf);
  }
  return out;
}

std::string infoText(RixaTrackSt *t, const char *key) {
  t_atom a;
  if (!t || !rixaTrack_getInfo(t, gensym(key), &a)) return "<none>";
  if (atom_gettype(&a) == A_SYM) return atom_getsym(&a)->s_name;
  return std::to_string(atom_getlong(&a));
}

}  // namespace

TEST_F(MidiImport, FramesTable) {
  struct Case {
    const char *what;
    int format;
    // A positive division is ticks per quarter note; a negative one is SMPTE timing. 0xE728 has
    // the high byte 0xE7, which is -25 for 25 frames a second, and the low byte 0x28, which is 40
    // ticks, so a tick lasts 1 ms. The int16_t cast keeps the sign.
    int division;
    std::vector<TrackWriter> tracks;
    const char *trackName;
    std::vector<std::string> expected;
  } cases[] = {
      {"running status and note off as velocity 0",
       0,
       kMsDivision,
       {[](MidiFileSt *f) {
         // 0x90 is a note on for channel 1. The next two events leave out the status byte and
         // reuse it, so {62, 90} starts a second note and {60, 0} ends the first after 40 ms.
         raw(f, 0, {0x90, 60, 100}), raw(f, 10, {62, 90}), raw(f, 40, {60, 0});
         // This is a true note off. Its release velocity 64 does not reach the frame, which keeps
         // the onset velocity 90 and lasts 70 - 10 = 60 ms.
         raw(f, 70, {0x80, 62, 64});
       }},
       "m",
       {"0:60/40/100/1", "10:62/60/90/1"}},
      {"overlapping notes on one pitch",
       0,
       kMsDivision,
       {[](MidiFileSt *f) {
         // The second onset cuts the first note short at 100. The note off at 150 then counts for
         // that first note, and only the one at 400 ends the second, giving durations of 100 and
         // 300.
         note(f, 0, 3, 60, 100), note(f, 100, 3, 60, 80), note(f, 150, 3, 60, 0), note(f, 400, 3, 60, 0);
       }},
       "m",
       {"0:60/100/100/3", "100:60/300/80/3"}},
      {"a note off without a note is ignored; channels are kept apart",
       0,
       kMsDivision,
       {[](MidiFileSt *f) {
         // The note off at 0 finds nothing open, and the one at 6 is on channel 2, so the note
         // begun at 5 on channel 1 lasts until 9.
         note(f, 0, 1, 60, 0), note(f, 5, 1, 60, 10), note(f, 6, 2, 60, 0), note(f, 9, 1, 60, 0);
       }},
       "m",
       {"5:60/4/10/1"}},
      {"a note still open lasts until the track's last event",
       0,
       kMsDivision,
       {[](MidiFileSt *f) { note(f, 100, 1, 64, 100), meta(f, 900, 1, "end"); }},
       "m",
       {"100:64/800/100/1"}},
      {"SMPTE division: 25 fps, 40 ticks per frame",
       0,
       static_cast<int16_t>(0xE728),
       {[](MidiFileSt *f) { note(f, 250, 1, 60, 100), note(f, 1250, 1, 60, 0); }},
       "m",
       {"250:60/1000/100/1"}},
      {"tempo change in a format-1 file",
       1,
       480,
       {[](MidiFileSt *f) { midifile_write_tempo(f, 0, 1000000); },
        [](MidiFileSt *f) { note(f, 2000, 1, 60, 100), note(f, 3000, 1, 60, 0); }},
       "m",
       {"2000:60/1000/100/1"}},
      {"tempo change in the middle of the tempo track",
       1,
       kMsDivision,
       {[](MidiFileSt *f) { midifile_write_tempo(f, 1000, 250000); },
        // the writer keeps 0.5 ms per tick from here: 1000 ms are 2000 ticks
        [](MidiFileSt *f) { note(f, 500, 1, 60, 100), note(f, 1000, 1, 60, 0); }},
       "m",
       {"1000:60/500/100/1"}},
  };
  // In the last case the notes are written at ticks 1000 and 2000. Read back, the first 1000 ticks
  // last 1 ms each and the later ones 0.5 ms, so the note starts at 1000 ms and ends at 1500 ms.
  for (const Case &cs : cases) {
    rixaContainer_clear(c);
    writeMidi(path, cs.format, cs.division, cs.tracks);
    EXPECT_GT(rixaContainer_importMIDI(c, 0, "m", path.c_str(), ""), 0) << cs.what;
    RixaTrackSt *t = track(cs.trackName);
    ASSERT_NE(t, nullptr) << cs.what;
    EXPECT_EQ(frames(t), cs.expected) << cs.what;
  }
}

TEST_F(MidiImport, ValueTracksTheirValuesAndInfo) {
  writeMidi(path, 0, kMsDivision, {[](MidiFileSt *f) {
              // The low seven bits come first, then the high seven: 0 + 64 * 128 = 8192 is the
              // centre, and 127 + 127 * 128 = 16383 is the top of the range.
              midifile_write_channel_message(f, 0, 5, 2, 0, 64);  // pitch bend centre
              midifile_write_channel_message(f, 10, 5, 2, 127, 127);
              midifile_write_channel_message(f, 20, 2, 1, 7, 99);    // volume
              // Program change and channel pressure carry a single data byte, so the second value
              // is passed as -1.
              midifile_write_channel_message(f, 30, 3, 10, 42, -1);  // program
              midifile_write_channel_message(f, 40, 4, 1, 55, -1);   // channel pressure
              midifile_write_channel_message(f, 50, 1, 1, 61, 33);   // key pressure
              // Types 6 and 5 are marker and lyric events. Both end up as labels in the one text
              // track, in time order.
              meta(f, 60, 6, "Verse 1");
              meta(f, 70, 5, "la");
            }});
  // The text track is made but not counted, so the result is 6 with one music track, although the
  // six tracks named below include it and no note track.
  EXPECT_EQ(rixaContainer_importMIDI(c, 0, "m", path.c_str(), ""), 1 + 5)
      << "one music track and five value tracks";
  EXPECT_EQ(names(), (std::vector<std::string>{"m-text", "m-ch1-pp61", "m-ch1-cc7", "m-ch1-cp", "m-ch2-pb",
                                               "m-ch10-pc"}))
      << "no note track without notes; value tracks by channel, then pp, cc, pc, cp, pb";
  EXPECT_EQ(frames(track("m-ch2-pb")), (std::vector<std::string>{"0:8192", "10:16383"}))
      << "bend is MSB × 128 + LSB";
  EXPECT_EQ(frames(track("m-ch1-cc7")), (std::vector<std::string>{"20:99"}));
  EXPECT_EQ(frames(track("m-ch10-pc")), (std::vector<std::string>{"30:42"}));
  EXPECT_EQ(frames(track("m-ch1-cp")), (std::vector<std::string>{"40:55"}));
  EXPECT_EQ(frames(track("m-ch1-pp61")), (std::vector<std::string>{"50:33"}));
  EXPECT_EQ(frames(track("m-text")), (std::vector<std::string>{"60:Verse 1", "70:la"}))
      << "labels keep their blanks";

  RixaTrackSt *cc = track("m-ch1-cc7");
  // The index counts file tracks from 0. In a format-1 file whose first track holds the tempo, the
  // first music track is therefore number 1.
  EXPECT_EQ(infoText(cc, "MIDI.Track"), "0");
  EXPECT_EQ(infoText(cc, "MIDI.Channel"), "1");
  EXPECT_EQ(infoText(cc, "MIDI.Number"), "7");
  EXPECT_EQ(infoText(cc, "MIDI.Type"), "cc7");
  EXPECT_EQ(infoText(cc, "gui"), "bpf");
  EXPECT_EQ(infoText(track("m-ch10-pc"), "gui"), "markers") << "program changes show as markers";
  EXPECT_EQ(infoText(track("m-ch10-pc"), "MIDI.Number"), "<none>")
      << "only pressure and controllers have a number";
  EXPECT_EQ(infoText(track("m-text"), "MIDI.Type"), "text");
  EXPECT_GE(cc->capacity, 128) << "value tracks have room for at least 128 frames";
  EXPECT_TRUE(cc->timeTags != nullptr) << "every track is time-tagged";
  EXPECT_EQ(notices.codes, (std::vector<int>{0}))
      << "one notice that the content was replaced, none per track";
}

TEST_F(MidiImport, NoteTrackShapeAndInfo) {
  writeMidi(path, 0, kMsDivision, {[](MidiFileSt *f) { note(f, 0, 1, 60, 100), note(f, 10, 1, 60, 0); }});
  ASSERT_EQ(rixaContainer_importMIDI(c, 0, "m", path.c_str(), ""), 1);
  RixaTrackSt *t = track("m");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->mxCols, 4);
  const char *columns[] = {"pitch", "duration", "velocity", "channel"};
  // Symbols are interned by gensym, so equal names are the same pointer and can be compared
  // directly. The order matters because frames() prints the columns by position.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rixaTrack_getMxColName(t, i), gensym(columns[i]));
  EXPECT_EQ(infoText(t, "MIDI.Type"), "note");
  EXPECT_EQ(infoText(t, "gui"), "score");
  EXPECT_EQ(infoText(t, "MIDI.Track"), "0");
}

TEST_F(MidiImport, NamingTable) {
  // A null name writes no name event at all. The writer keeps only the pointer, so the name must
  // outlive it, as the string literals below do. The controller message makes each track also
  // yield a value track whose name can be checked.
  auto music = [](const char *name) -> TrackWriter {
    return [name](MidiFileSt *f) {
      if (name) meta(f, 0, 3, name);
      note(f, 0, 1, 60, 100), note(f, 10, 1, 60, 0);
      midifile_write_channel_message(f, 20, 2, 1, 7, 100);
    };
  };
  // In the format-1 cases this track takes index 0 and makes no tracks of its own, which is why
  // the unnamed music tracks come out as 1 and 2.
  auto tempo = [](MidiFileSt *f) { midifile_write_tempo(f, 0, 500000); };
  struct Case {
    const char *what;
    int format;
    std::vector<TrackWriter> tracks;
    // Null and the empty string both mean no prefix. With a prefix and several unnamed tracks, the
    // value track carries the number twice, as in "m-1-1-ch1-cc7"; a named track such as
    // "m-Bass-ch1-cc7" carries none.
    const char *prefix;
    std::vector<std::string> expected;
  } cases[] = {
      {"prefix, unnamed, one track", 0, {music(nullptr)}, "m", {"m", "m-ch1-cc7"}},
      {"prefix and track name without blanks",
       0,
       {music("Piano Part")},
       "m",
       {"m-PianoPart", "m-PianoPart-ch1-cc7"}},
      {"no prefix, named", 0, {music("Piano Part")}, nullptr, {"PianoPart", "PianoPart-ch1-cc7"}},
      {"no prefix, unnamed", 0, {music(nullptr)}, "", {"<unnamed>", "<unnamed>"}},
      {"prefix, unnamed, several tracks",
       1,
       {tempo, music(nullptr), music(nullptr)},
       "m",
       {"m-1", "m-1-1-ch1-cc7", "m-2", "m-2-2-ch1-cc7"}},
      {"several tracks, one named",
       1,
       {tempo, music("Bass"), music(nullptr)},
       "m",
       {"m-Bass", "m-Bass-ch1-cc7", "m-2", "m-2-2-ch1-cc7"}},
      {"a name used twice in one import leaves the later track unnamed",
       1,
       {tempo, music("A"), music("A")},
       "m",
       {"m-A", "m-A-ch1-cc7", "<unnamed>", "<unnamed>"}},
      {"the first non-empty name counts",
       0,
       {[](MidiFileSt *f) {
         // The blank track name is skipped, the instrument name (type 4) is taken, and the later
         // track name no longer counts.
         meta(f, 0, 3, "  "), meta(f, 0, 4, "Flute"), meta(f, 0, 3, "Other");
         note(f, 0, 1, 60, 100);
       }},
       "m",
       {"m-Flute"}},
  };
  for (const Case &cs : cases) {
    rixaContainer_clear(c);
    writeMidi(path, cs.format, kMsDivision, cs.tracks);
    EXPECT_GT(rixaContainer_importMIDI(c, 0, cs.prefix, path.c_str(), ""), 0) << cs.what;
    // The whole list is compared, so an extra track or a changed order fails as well as a wrong
    // name. A later track whose name is already taken shows up as "<unnamed>", and so does its
    // value track.
    EXPECT_EQ(names(), cs.expected) << cs.what;
  }
}

TEST_F(MidiImport, ReplacesTracksFromBeforeTheImportAndTargetsTheBuffer) {
  ASSERT_EQ(rixaContainer_setNumBuffers(c, 2), 2);
  RixaTrackSt *old = rixaTrack_createEmpty(4, 1, 1, 0, 1, 0);
  ASSERT_GE(rixaContainer_addTrack(c, 0, old, gensym("m")), 0);
  RixaTrackSt *other = rixaTrack_createEmpty(4, 1, 1, 0, 1, 0);
  ASSERT_GE(rixaContainer_addTrack(c, 0, other, gensym("keep")), 0);
  writeMidi(path, 0, kMsDivision, {[](MidiFileSt *f) { note(f, 0, 1, 60, 100), note(f, 10, 1, 60, 0); }});
  // Setting up the buffers and tracks may have sent notices of its own; clearing them leaves just
  // those of the import to be checked at the end.
  notices.codes.clear();
  // Two buffers exist, so index 7 falls back to index 1. The new "m" takes the old one's place in
  // both buffers, but the frames go to buffer 1 alone.
  ASSERT_EQ(rixaContainer_importMIDI(c, 7, "m", path.c_str(), ""), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"m", "keep"})) << "the old track named m is replaced in place";
  EXPECT_EQ(frames(rixaContainer_getTrackByName(c, 1, gensym("m"))),
            (std::vector<std::string>{"0:60/10/100/1"}))
      << "a buffer index past the last reads into the last buffer";
  EXPECT_EQ(rixaContainer_getTrackByName(c, 0, gensym("m"))->size, 0)
      << "buffer 0 gets an empty track of the kind";
  EXPECT_EQ(notices.codes, (std::vector<int>{0}));
}

TEST_F(MidiImport, EmptyMusicTrackCountsButMakesNothing) {
  writeMidi(path, 1, kMsDivision,
            {[](MidiFileSt *f) { midifile_write_tempo(f, 0, 400000); }, [](MidiFileSt *) {}});
  // The tempo-only first track is not counted. A positive result with no tracks still tells a
  // valid MIDI file from one of another format, which gives 0, and the notice is sent all the
  // same.
  EXPECT_EQ(rixaContainer_importMIDI(c, 0, "m", path.c_str(), ""), 1) << "the declared music track counts";
  EXPECT_EQ(c->numTracks, 0);
  EXPECT_EQ(notices.codes, (std::vector<int>{0}));
}

// Onset and pitch of each note: what a cut file must give a prefix of (the last note kept may end
// early, at the last whole event).
std::vector<std::string> onsetsAndPitches(const RixaTrackSt *t) {
  std::vector<std::string> out;
  for (int32_t i = 0; t && i < t->size; ++i)
    out.push_back(std::to_string(rixaTrack_getTime(t, i)) + ":" +
                  std::to_string(rixaTrack_getMatrixElement(t, i, 0, 0)));
  return out;
}

TEST_F(MidiImport, DamagedFilesKeepWhatCameBeforeTheDamage) {
  std::ofstream(path) << "0 1 2\n3 4 5\n";
  EXPECT_EQ(rixaContainer_importMIDI(c, 0, "m", path.c_str(), ""), 0) << "a text file is not a MIDI file";
  EXPECT_EQ(rixaContainer_importMIDI(c, 0, "m", tempPath("missing.mid").c_str(), ""), 0);
  EXPECT_TRUE(hosttest::takeConsole().empty()) << "a file of another format is passed on silently";

  writeMidi(path, 1, kMsDivision,
            {[](MidiFileSt *f) { midifile_write_tempo(f, 0, 400000); },
             [](MidiFileSt *f) {
               meta(f, 0, 3, "Piano");
               meta(f, 0, 1, "intro");
               // Each note lasts 5 ms and starts 10 ms after the one before, on channels 1 to 3 in
               // turn. All onsets differ, so a lost or reordered note shows up when a cut file is
               // compared.
               for (int i = 0; i < 20; ++i)
                 note(f, i * 10, 1 + i % 3, 40 + i, 100), note(f, i * 10 + 5, 1 + i % 3, 40 + i, 0);
               midifile_write_channel_message(f, 300, 2, 1, 64, 127);
               midifile_write_channel_message(f, 310, 5, 1, 0, 64);
             }});
  const Bytes good = readBytes(path);
  ASSERT_GT(good.size(), 100u);
  ASSERT_EQ(rixaContainer_importMIDI(c, 0, "m", path.c_str(), ""), 1 + 2);
  const std::vector<std::string> goodNotes = onsetsAndPitches(track("m-Piano"));
  ASSERT_EQ(goodNotes.size(), 20u);

  // Truncations at every length, and bytes changed to telling values after the "MThd" tag.
  struct Damaged {
    std::string what;
    Bytes bytes;
  };
  std::vector<Damaged> damaged;
  // Cuts start at 4 bytes so that the "MThd" tag stays whole; without it the file would count as
  // another format and give 0.
  for (size_t n = 4; n < good.size(); ++n)
    damaged.push_back({"cut after " + std::to_string(n) + " bytes",
                       Bytes(good.begin(), good.begin() + static_cast<long>(n))});
  // The values sit at the borders of MIDI's byte classes: 0x7F is the largest data byte, 0x80 and
  // 0x90 are note off and note on, and 0xFF starts a meta event.
  for (size_t i = 4; i < good.size(); ++i)
    for (unsigned char v : {0x7F, 0x80, 0x90, 0xFF}) {
      Bytes b = good;
      b[i] = v;
      damaged.push_back({"byte " + std::to_string(i) + " set to " + std::to_string(v), b});
    }
  int kept = 0;
  for (const Damaged &d : damaged) {
    rixaContainer_clear(c);
    notices.codes.clear();
    hosttest::takeConsole();
    writeBytes(path, d.bytes);
    const int r = rixaContainer_importMIDI(c, 0, "m", path.c_str(), "");
    const std::vector<hosttest::ConsoleLine> console = hosttest::takeConsole();
    // The sign carries the outcome: 0 means another format, negative means MIDI from which nothing
    // could be read, positive means tracks were counted. With the tag intact, 0 must not occur.
    ASSERT_NE(r, 0) << d.what << ": a file with the MIDI tag is never passed on";
    // The kind of damage is read from the description, so the texts built above must keep starting
    // with "cut" for truncations alone.
    const bool cut = d.what.rfind("cut", 0) == 0;
    if (r < 0) {
      ASSERT_EQ(console.size(), 1u) << d.what << ": one line says why nothing was read";
      EXPECT_EQ(c->numTracks, 0) << d.what << ": nothing added";
      EXPECT_TRUE(notices.codes.empty()) << d.what;
      continue;
    }
    // A changed byte can still leave a well-formed file, so silence is allowed here and the notes
    // are not compared. Only truncations get the stricter checks below.
    ASSERT_LE(console.size(), 1u) << d.what;
    if (cut) {
      ++kept;
      ASSERT_EQ(console.size(), 1u) << d.what << ": one line says where reading stopped";
      EXPECT_EQ(console[0].kind, hosttest::ConsoleKind::Error);
      // Tracks are counted from 1 in the message, so track 2 is the music track. A cut inside the
      // header or the tempo track must therefore have ended in the negative branch above.
      EXPECT_NE(console[0].text.find("in track 2 at byte"), std::string::npos) << console[0].text;
      EXPECT_EQ(r, c->numTracks) << d.what << ": the tracks kept are counted";
      const std::vector<std::string> notes = onsetsAndPitches(track("m-Piano"));
      // This has to come before std::equal, which reads as many elements from goodNotes as notes
      // holds. A cut before the first whole note gives an empty list, which counts as a valid
      // prefix.
      ASSERT_LE(notes.size(), goodNotes.size());
      EXPECT_TRUE(std::equal(notes.begin(), notes.end(), goodNotes.begin()))
          << d.what << ": the notes before the cut";
    }
    EXPECT_EQ(notices.codes, (std::vector<int>{RIXA_CONTAINER_REPLACED})) << d.what;
  }
  // Without this floor the loop would also pass if every cut file were rejected with a negative
  // result.
  EXPECT_GT(kept, 100) << "most cuts inside the music track keep notes";
}

TEST_F(MidiImport, ManyShortTracksCostLittleMemory) {
  // 20000 empty tracks make a file of 160 KB; a record that sized every per-key table up front
  // would take over a gigabyte for it.
  const int kTracks = 20000;
  std::vector<TrackWriter> tracks(kTracks, [](MidiFileSt *) {});
  // Only the first and last tracks get an event. The controller at the very end proves that
  // reading went through all the empty tracks.
  tracks.front() = [](MidiFileSt *f) { midifile_write_tempo(f, 0, 500000); };
  tracks.back() = [](MidiFileSt *f) { midifile_write_channel_message(f, 5, 2, 1, 7, 100); };
  writeMidi(path, 1, kMsDivision, tracks);
  struct rusage before;
  getrusage(RUSAGE_SELF, &before);
  EXPECT_EQ(rixaContainer_importMIDI(c, 0, "m", path.c_str(), ""), (kTracks - 1) + 1)
      << "the declared music tracks and one value track";
  struct rusage after;
  getrusage(RUSAGE_SELF, &after);
  // The last track has index 19999 counted from 0, and being unnamed it shows the number twice.
  EXPECT_EQ(names(), (std::vector<std::string>{"m-19999-19999-ch1-cc7"}));
  // On Linux ru_maxrss is in kilobytes, so 256 * 1024 stands for 256 MB. It is the peak of the
  // whole process, so the difference is growth beyond any earlier peak.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024) << "peak memory grows by less than 256 MB";
}

TEST_F(MidiImport, ExampleFile) {
  const std::string example = std::string(RIXA_TEST_DATA_DIR) + "/../../examples/rixa-duet.mid";
  // Without a prefix the names come from the file's own track names. The text track is again left
  // out of the count, so the result is 6 while seven tracks are listed.
  ASSERT_EQ(rixaContainer_importMIDI(c, 0, nullptr, example.c_str(), ""), 2 + 4)
      << "two music tracks and four value tracks";
  EXPECT_EQ(names(), (std::vector<std::string>{"Melody", "Melody-text", "Melody-ch1-cc7", "Melody-ch1-pc",
                                               "Bass", "Bass-ch2-pc", "Bass-ch2-pb"}));
  std::vector<std::string> melody = frames(track("Melody"));
  ASSERT_EQ(melody.size(), 12u);
  EXPECT_EQ(melody.front(), "0:64/570/96/1") << "quarter notes of 600 ms at tempo 100, released 30 ms early";
  // The last note starts after twelve quarters of 600 ms and fills four of them, less the 30 ms
  // early release: 2400 - 30 = 2370.
  EXPECT_EQ(melody.back(), "7200:67/2370/96/1");
  EXPECT_EQ(frames(track("Melody-text")), (std::vector<std::string>{"0:A", "4800:B"}));
  // 9216 is 72 * 128, a bend above the centre, and 8192 brings it back to the centre 600 ms later.
  EXPECT_EQ(frames(track("Bass-ch2-pb")), (std::vector<std::string>{"7800:9216", "8400:8192"}));
}
