// Standard MIDI file reader and writer: event timing, numbering, running status, chunk handling,
// and damaged files that are read up to the damage and then fail cleanly.
#include "midifile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "importtestsupport.h"

namespace {

using namespace importtest;

// Reads a file and logs every callback as one line with the time in ms.
struct Log {
  // Header and track-start lines are pushed here directly and carry no time; the other callbacks
  // go through add, so their lines begin with "@". withoutEnds and the track count in the damage
  // test rely on that difference.
  std::vector<std::string> lines;
  // The time is read from the file record at the moment of the callback. %g prints 10.0 as "10"
  // and keeps six significant digits, so tiny rounding errors in the tick arithmetic don't show in
  // the expected lines.
  void add(MidiFileSt *f, const std::string &what) {
    char t[32];
    std::snprintf(t, sizeof t, "@%g ", f->time);
    lines.push_back(t + what);
  }
};

// Valid only after userData has been pointed at a Log, which must happen before midifile_read
// starts making callbacks.
Log *logOf(MidiFileSt *f) { return static_cast<Log *>(f->userData); }

// Returns -1 when the file can't be opened and otherwise the result of midifile_read, 1 for
// success and 0 for a damaged file. Lines are appended to log, so a caller comparing whole logs
// passes a fresh one. When the file doesn't open, error and stoppedAt are left as they were.
int readLog(const std::string &path, Log &log, int trackToRead = -1, int channelFilter = 0,
            const char **error = nullptr, int64_t *stoppedAt = nullptr) {
  MidiFileSt *f = midifile_open_read(path.c_str());
  if (!f) return -1;
  MidiFileReadFunctionsSt fn;
  // Initialise the table first and then fill in callbacks, since the order reversed would lose
  // them. The lambdas capture nothing and find their log through the file record.
  midifile_read_functions_init(&fn);
  fn.header = [](MidiFileSt *f, int format, int tracks) {
    logOf(f)->lines.push_back("header " + std::to_string(format) + " " + std::to_string(tracks));
  };
  fn.trackStart = [](MidiFileSt *f, int t) { logOf(f)->lines.push_back("start " + std::to_string(t)); };
  fn.trackEnd = [](MidiFileSt *f, int t) { logOf(f)->add(f, "end " + std::to_string(t)); };
  // Channels are logged counting from 1, so status 0x93 appears as ch4. Kind 0 covers both note on
  // and note off, and d2 is -1 for the kinds that have a single data byte.
  fn.channelMessage = [](MidiFileSt *f, int kind, int ch, int d1, int d2) {
    logOf(f)->add(f, "ch" + std::to_string(ch) + " k" + std::to_string(kind) + " " + std::to_string(d1) +
                         " " + std::to_string(d2));
  };
  fn.tempo = [](MidiFileSt *f, int tempo) { logOf(f)->add(f, "tempo " + std::to_string(tempo)); };
  // The bytes are taken by length, not up to a terminator. Printable ones appear as text and the
  // rest as numbers, so 'h', 'i' logs as "hi" and 1, 2, 0xF7 as "<1><2><247>".
  fn.meta = [](MidiFileSt *f, int type, int length, const unsigned char *bytes) {
    std::string s = "meta " + std::to_string(type) + " ";
    for (int i = 0; i < length; ++i)
      s += (bytes[i] >= 32 && bytes[i] < 127) ? std::string(1, char(bytes[i]))
                                              : "<" + std::to_string(bytes[i]) + ">";
    logOf(f)->add(f, s);
  };
  // The denominator is logged as the file stores it, as a power of two: the bytes 6, 3, 24, 8 give
  // "6/3 24 8", which is 6/8 time.
  fn.timeSignature = [](MidiFileSt *f, int n, int d, int c, int b) {
    logOf(f)->add(f, "timesig " + std::to_string(n) + "/" + std::to_string(d) + " " + std::to_string(c) +
                         " " + std::to_string(b));
  };
  // The first value is signed, negative for flats: byte 0xFD arrives as -3.
  fn.keySignature = [](MidiFileSt *f, int sf, int mode) {
    logOf(f)->add(f, "key " + std::to_string(sf) + " " + std::to_string(mode));
  };
  fn.sequenceNumber = [](MidiFileSt *f, int n) { logOf(f)->add(f, "seq " + std::to_string(n)); };
  f->functions = fn;
  f->userData = &log;
  // With the defaults, -1 reads all tracks and a filter of 0 lets all channels through.
  f->trackToRead = trackToRead;
  f->channelFilter = channelFilter;
  int ok = midifile_read(f);
  // The text is copied before the file record is closed, and the copy is static so that the
  // pointer handed to the caller outlives this function. The next readLog that opens a file
  // overwrites it, so use the text before reading again.
  static std::string lastError;
  lastError = f->error ? f->error : "";
  if (error) *error = lastError.c_str();
  if (stoppedAt) *stoppedAt = f->errorOffset;
  midifile_close(f);
  return ok;
}

}  // namespace

// Each case goes through the project's own writer and then the reader, and its complete log is
// compared, so a surplus callback fails a case just as a lacking one does.
TEST(MidiFileRead, Table) {
  struct Case {
    const char *what;
    // In format 1 the first track is the tempo track: it is numbered -1 and left out of the count
    // the header callback gets, so three written tracks log "header 1 2". Formats 0 and 2 number
    // from 0 and count every track.
    int format;
    // Ticks per quarter note when positive. A negative 16-bit value selects SMPTE timing, with the
    // frame rate negated in the high byte and the ticks per frame in the low one.
    int division;
    std::vector<TrackWriter> tracks;
    std::vector<std::string> expected;
  } cases[] = {
      {"format 0: one track numbered 0",
       0,
       kMsDivision,
       {[](MidiFileSt *f) { midifile_write_channel_message(f, 10, 0, 1, 60, 100); }},
       {"header 0 1", "start 0", "@10 ch1 k0 60 100", "@10 end 0"}},
      {"format 1: the tempo track is -1",
       1,
       kMsDivision,
       {[](MidiFileSt *) {}, [](MidiFileSt *) {}, [](MidiFileSt *) {}},
       {"header 1 2", "start -1", "@0 end -1", "start 0", "@0 end 0", "start 1", "@0 end 1"}},
      {"format 2 keeps every track",
       2,
       kMsDivision,
       {[](MidiFileSt *f) { midifile_write_channel_message(f, 5, 0, 2, 1, 2); }, [](MidiFileSt *) {}},
       {"header 2 2", "start 0", "@5 ch2 k0 1 2", "@5 end 0", "start 1", "@0 end 1"}},
      {"running status gives two notes on one channel",
       0,
       kMsDivision,
       {[](MidiFileSt *f) {
         // The second event has no status byte, so the reader must reuse 0x93 from the first for
         // its data bytes 62 and 90.
         raw(f, 0, {0x93, 60, 100}), raw(f, 20, {62, 90});
       }},
       {"header 0 1", "start 0", "@0 ch4 k0 60 100", "@20 ch4 k0 62 90", "@20 end 0"}},
      {"note off reads as velocity 0",
       0,
       kMsDivision,
       {[](MidiFileSt *f) {
         // The release velocity 64 is dropped; the log shows 0 in its place.
         raw(f, 0, {0x80, 60, 64});
       }},
       {"header 0 1", "start 0", "@0 ch1 k0 60 0", "@0 end 0"}},
      {"channel message kinds",
       0,
       kMsDivision,
       {[](MidiFileSt *f) {
         // The kind also serves as the time and sets the first data byte, so a mix-up of two kinds
         // shows in the log. Kinds 3 and 4 have one data byte, and the -1 passed for the second
         // comes back as -1.
         for (int kind = 1; kind <= 5; ++kind)
           midifile_write_channel_message(f, kind, kind, 16, 10 + kind, kind == 3 || kind == 4 ? -1 : 64);
       }},
       {"header 0 1", "start 0", "@1 ch16 k1 11 64", "@2 ch16 k2 12 64", "@3 ch16 k3 13 -1",
        "@4 ch16 k4 14 -1", "@5 ch16 k5 15 64", "@5 end 0"}},
      {"without tempo, division 384: tick 384 is 500 ms",
       0,
       384,
       {[](MidiFileSt *f) { midifile_write_channel_message(f, 500, 2, 1, 7, 1); }},
       {"header 0 1", "start 0", "@500 ch1 k2 7 1", "@500 end 0"}},
      {"tempo in a format-1 tempo track times later tracks",
       1,
       480,
       {[](MidiFileSt *f) { midifile_write_tempo(f, 0, 1000000); },
        [](MidiFileSt *f) { midifile_write_channel_message(f, 2000, 0, 1, 60, 1); }},
       {"header 1 1", "start -1", "@0 tempo 1000000", "@0 end -1", "start 0", "@2000 ch1 k0 60 1",
        "@2000 end 0"}},
      {"tempo change in the middle of a format-1 tempo track",
       1,
       kMsDivision,
       {[](MidiFileSt *f) { midifile_write_tempo(f, 1000, 1000000); },
        [](MidiFileSt *f) {
          // Read back, the first 1000 ticks last 1 ms each and the other 1000 last 2 ms each, so
          // the note falls at 1000 + 2000 = 3000 ms, not at the 4000 the writer was given.
          raw(f, 4000, {0x90, 60, 1});  // tick 2000: the writer keeps 2 ms per tick from the tempo
        }},
       {"header 1 1", "start -1", "@1000 tempo 1000000", "@1000 end -1", "start 0", "@3000 ch1 k0 60 1",
        "@3000 end 0"}},
      {"tempo changes from several tracks are kept in tick order",
       1,
       kMsDivision,
       {[](MidiFileSt *f) { midifile_write_tempo(f, 2000, 250000); },
        [](MidiFileSt *f) { midifile_write_tempo(f, 500, 1000000); },  // tick 1000 at 0.5 ms per tick
        [](MidiFileSt *f) {
          // The tempo at tick 1000 is met after the one at tick 2000, yet must apply first. Ticks
          // 0 to 1000 take 1000 ms, 1000 to 2000 take 2000 ms at 2 ms each, and 2000 to 3000 take
          // 500 ms at 0.5 ms each: 3500 ms in all.
          raw(f, 6000, {0x90, 60, 1});
        }},  // tick 3000 at 2 ms per tick
       {"header 1 2", "start -1", "@2000 tempo 250000", "@2000 end -1", "start 0", "@1000 tempo 1000000",
        "@1000 end 0", "start 1", "@3500 ch1 k0 60 1", "@3500 end 1"}},
      {"format 0 tempo change applies from its tick",
       0,
       kMsDivision,
       {[](MidiFileSt *f) {
         midifile_write_tempo(f, 100, 1000000);
         midifile_write_channel_message(f, 300, 0, 1, 60, 1);  // 100 ticks later at 2 ms each
       }},
       {"header 0 1", "start 0", "@100 tempo 1000000", "@300 ch1 k0 60 1", "@300 end 0"}},
      {"SMPTE division: 25 fps, 40 ticks per frame, tempo ignored",
       0,
       static_cast<int16_t>(0xE728),
       {[](MidiFileSt *f) {
         // 0xE7 is -25 and 0x28 is 40, so there are 25 x 40 = 1000 ticks a second and a tick lasts
         // 1 ms. If this tempo were applied on reading, the next event would not come back at 1000
         // ms.
         midifile_write_tempo(f, 0, 1000000);
         midifile_write_channel_message(f, 1000, 0, 1, 60, 1);
       }},
       {"header 0 1", "start 0", "@0 tempo 1000000", "@1000 ch1 k0 60 1", "@1000 end 0"}},
      {"meta events, sysex and continued sysex",
       0,
       kMsDivision,
       {[](MidiFileSt *f) {
         const unsigned char hello[] = {'h', 'i'};
         midifile_write_meta_event(f, 1, 1, hello, 2);
         midifile_write_meta_event(f, 2, 3, hello, 2);
         // A sysex is reported through the meta callback as type 0, without its 0xF0 and length
         // but with the closing 0xF7.
         raw(f, 3, {0xF0, 3, 1, 2, 0xF7});
         // This sysex doesn't end in 0xF7, so nothing is reported at 4 ms. Its bytes are held
         // until the 0xF7 packet completes them, and the joined message is logged once, at 5 ms.
         raw(f, 4, {0xF0, 2, 1, 2});
         raw(f, 5, {0xF7, 2, 3, 0xF7});
         // With no sysex open, a 0xF7 packet stands by itself and is reported at once, though it
         // has no closing 0xF7.
         raw(f, 6, {0xF7, 1, 9});
         // Types 0x58, 0x59 and 0x00 reach their own callbacks and not the general meta one. The
         // sequence number is big-endian: bytes 1 and 2 give 1 x 256 + 2 = 258.
         raw(f, 7, {0xFF, 0x58, 4, 6, 3, 24, 8});
         raw(f, 8, {0xFF, 0x59, 2, 0xFD, 1});
         raw(f, 9, {0xFF, 0x00, 2, 1, 2});
         // No line is expected for type 0x7F, but its delta time still counts, as the track end at
         // 10 ms shows.
         raw(f, 10, {0xFF, 0x7F, 3, 1, 2, 3});
       }},
       {"header 0 1", "start 0", "@1 meta 1 hi", "@2 meta 3 hi", "@3 meta 0 <1><2><247>",
        "@5 meta 0 <1><2><3><247>", "@6 meta 0 <9>", "@7 timesig 6/3 24 8", "@8 key -3 1", "@9 seq 258",
        "@10 end 0"}},
  };
  for (const Case &c : cases) {
    std::string path = tempPath("midifile_case.mid");
    writeMidi(path, c.format, c.division, c.tracks);
    Log log;
    const char *error = nullptr;
    // An EXPECT, not an ASSERT, so one failing case doesn't keep the later ones from running.
    EXPECT_EQ(readLog(path, log, -1, 0, &error), 1) << c.what << ": " << error;
    EXPECT_EQ(log.lines, c.expected) << c.what;
    std::remove(path.c_str());
  }
}

TEST(MidiFileRead, HeaderExtrasUnknownChunksFilterAndTrackSelection) {
  std::string path = tempPath("midifile_chunks.mid");
  writeMidi(path, 1, kMsDivision,
            {[](MidiFileSt *) {},
             [](MidiFileSt *f) {
               raw(f, 1, {0x90, 60, 1}), raw(f, 2, {0x91, 61, 1});
             },
             [](MidiFileSt *f) {
               raw(f, 3, {0x90, 62, 1});
             }});
  Bytes b = readBytes(path);
  // A longer header and an alien chunk before the second track must both be passed over.
  Bytes longer(b.begin(), b.begin() + 14);
  // The low byte of the big-endian header length goes from 6 to 9, which makes the three bytes
  // appended next part of the header.
  longer[7] = 9;
  longer.insert(longer.end(), {0xAA, 0xBB, 0xCC});
  Bytes rest(b.begin() + 14, b.end());
  // An offset into rest, which begins at the first track's tag: 8 bytes of tag and length, then
  // delta 0 and FF 2F 00. The insertion thus falls exactly between two chunks.
  size_t secondTrack = 8 + 4;  // first track: header and its 4 end-of-track bytes
  // An unknown tag with length 2. Its payload of 0xFF bytes is no valid chunk start, so the reader
  // finds the second track only by skipping the stated length.
  Bytes alien = {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 0xFF, 0xFF};
  rest.insert(rest.begin() + static_cast<long>(secondTrack), alien.begin(), alien.end());
  longer.insert(longer.end(), rest.begin(), rest.end());
  writeBytes(path, longer);

  Log all;
  ASSERT_EQ(readLog(path, all), 1) << "extra header bytes and unknown chunks are skipped";
  EXPECT_EQ(all.lines, (std::vector<std::string>{"header 1 2", "start -1", "@0 end -1", "start 0",
                                                 "@1 ch1 k0 60 1", "@2 ch2 k0 61 1", "@2 end 0", "start 1",
                                                 "@3 ch1 k0 62 1", "@3 end 1"}));
  Log filtered;
  ASSERT_EQ(readLog(path, filtered, -1, 2), 1);
  // Index 4 is the first event line, after the header, the tempo track's start and end, and the
  // start of track 0. The note on channel 1 is gone, while the track end keeps its time.
  EXPECT_EQ(filtered.lines[4], "@2 ch2 k0 61 1") << "the channel filter passes only channel 2";
  EXPECT_EQ(filtered.lines[5], "@2 end 0");
  Log one;
  // The tempo track is read even when another is selected, because its tempos time the later
  // tracks. The header callback still reports both numbered tracks.
  ASSERT_EQ(readLog(path, one, 1), 1);
  EXPECT_EQ(one.lines, (std::vector<std::string>{"header 1 2", "start -1", "@0 end -1", "start 1",
                                                 "@3 ch1 k0 62 1", "@3 end 1"}))
      << "with a track to read, only the first track and that one are read";
  std::remove(path.c_str());
}

TEST(MidiFileRead, ResetReadsTheFileAgainTheSameWay) {
  std::string path = tempPath("midifile_reset.mid");
  writeMidi(path, 1, kMsDivision,
            {[](MidiFileSt *f) { midifile_write_tempo(f, 10, 250000); },
             [](MidiFileSt *f) {
               raw(f, 30, {0x90, 60, 1});
             }});
  // Opened here and not through readLog, because the same record has to be read twice with a reset
  // between.
  MidiFileSt *f = midifile_open_read(path.c_str());
  ASSERT_NE(f, nullptr);
  Log log;
  f->userData = &log;
  midifile_read_functions_init(&f->functions);
  f->functions.channelMessage = [](MidiFileSt *f, int, int, int, int) { logOf(f)->add(f, "note"); };
  ASSERT_EQ(midifile_read(f), 1);
  midifile_reset(f);
  // Were the tempo map kept, the second pass would start with tempos left over from the first. The
  // division also falls back to its default of 384 until the header supplies 500 again.
  EXPECT_EQ(f->tempoMapSize, 0) << "reset forgets the tempo map";
  EXPECT_EQ(f->division, 384);
  ASSERT_EQ(midifile_read(f), 1);
  midifile_close(f);
  // The writer put the note 60 ticks in (30 ms at 0.5 ms per tick): 10 ms, then 50 ticks at 0.5 ms.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"@35 note", "@35 note"}))
      << "the second pass times events exactly as the first";
  std::remove(path.c_str());
}

// The lines of a log without its track ends, which a cut track reports at its last whole event.
std::vector<std::string> withoutEnds(const Log &log) {
  // The search text has a space on both sides, as in "@10 end 0". Header and start lines stay in
  // the result.
  std::vector<std::string> out;
  for (const std::string &l : log.lines)
    if (l.find(" end ") == std::string::npos) out.push_back(l);
  return out;
}

// Three kinds of damage are tried on one good file: cutting it at each length, targeted edits that
// must fail with a reason, and single bytes overwritten throughout.
TEST(MidiFileRead, DamagedFilesAreReadUpToTheDamage) {
  std::string path = tempPath("midifile_good.mid");
  writeMidi(path, 1, kMsDivision,
            {[](MidiFileSt *f) { midifile_write_tempo(f, 0, 400000); },
             [](MidiFileSt *f) {
               const unsigned char name[] = {'P', 'i', 'a', 'n', 'o'};
               midifile_write_meta_event(f, 0, 3, name, 5);
               raw(f, 0, {0xF0, 2, 1, 0xF7});
               midifile_write_channel_message(f, 10, 0, 1, 60, 100);
               midifile_write_channel_message(f, 20, 5, 1, 0, 64);
               midifile_write_channel_message(f, 900, 0, 1, 60, 0);
             }});
  const Bytes good = readBytes(path);
  Log log;
  // The reference log is read back, not typed in: at 0.8 ms per tick, 10 ms is 12.5 ticks, so
  // written times don't all return exactly.
  ASSERT_EQ(readLog(path, log), 1);

  std::string damaged = tempPath("midifile_damaged.mid");
  const std::vector<std::string> goodEvents = withoutEnds(log);
  // Starts at 0, so an empty file is covered too: it opens, and the read then fails with 0.
  for (size_t n = 0; n < good.size(); ++n) {
    writeBytes(damaged, Bytes(good.begin(), good.begin() + static_cast<long>(n)));
    Log l;
    int64_t stoppedAt = -1;
    EXPECT_EQ(readLog(damaged, l, -1, 0, nullptr, &stoppedAt), 0)
        << "a file cut after " << n << " bytes is an error";
    EXPECT_LE(stoppedAt, static_cast<int64_t>(n)) << "reading stopped inside the file";
    std::vector<std::string> events = withoutEnds(l);
    // This must stop the test on failure, since std::equal below reads as many elements of
    // goodEvents as events holds.
    ASSERT_LE(events.size(), goodEvents.size());
    EXPECT_TRUE(std::equal(events.begin(), events.end(), goodEvents.begin()))
        << "a file cut after " << n << " bytes gives the events before the cut";
    // The lines that withoutEnds removed are the track ends, so the difference in size is their
    // number, and it must equal the number of starts.
    EXPECT_EQ(std::count_if(l.lines.begin(), l.lines.end(),
                            [](const std::string &x) { return x.rfind("start", 0) == 0; }),
              static_cast<long>(l.lines.size() - events.size()))
        << "every track started, the cut one too, ends; cut after " << n;
  }

  const std::string mtrk = "MTrk";
  // The first track's tag stands at offset 14, right after the header, so a search from 15 finds
  // the second. Without a match the result would be the file's size, which the next line rules
  // out.
  const size_t track2 = std::search(good.begin() + 15, good.end(), mtrk.begin(), mtrk.end()) - good.begin();
  ASSERT_LT(track2, good.size());
  // Second track's events: name meta (9 bytes), sysex (5), note on (4 with its delta), ...
  const size_t events2 = track2 + 8;
  struct Edit {
    const char *what;
    std::function<void(Bytes &)> edit;
  } edits[] = {
      {"no MThd", [](Bytes &b) { b[0] = 'X'; }},
      {"header length below 6", [](Bytes &b) { b[7] = 5; }},
      {"header length past the file", [](Bytes &b) { b[4] = 0x7F; }},
      {"unknown format", [](Bytes &b) { b[9] = 3; }},
      {"division 0", [](Bytes &b) { b[12] = 0, b[13] = 0; }},
      {"SMPTE division with 0 ticks per frame", [](Bytes &b) { b[12] = 0xE7, b[13] = 0; }},
      {"more tracks declared than present", [](Bytes &b) { b[11] = 3; }},
      {"track length past the file, its end of track cut",
       [&](Bytes &b) {
         // Raises the top byte of the length far beyond the file. That alone is accepted, as the
         // block after this table shows; dropping the last byte of the end-of-track event is what
         // makes the read fail.
         b[track2 + 4] = 0x10;
         b.pop_back();
       }},
      {"track length shorter than its events", [&](Bytes &b) { b[track2 + 7] -= 3; }},
      {"meta length past the chunk", [&](Bytes &b) { b[events2 + 3] = 0x7F; }},
      {"status byte where a data byte is due", [&](Bytes &b) { b[events2 + 1 + 8 + 1 + 4 + 2] = 0x90; }},
      {"five-byte delta time",
       [&](Bytes &b) {
         // Four continuation bytes before the existing 0 form a five-byte quantity, one more than
         // the format allows. The chunk length grows by the same 4, so the delta time is the only
         // thing wrong.
         b.insert(b.begin() + static_cast<long>(events2), {0x81, 0x81, 0x81, 0x81});
         b[track2 + 7] += 4;
       }},
      {"running status before any status", [&](Bytes &b) { b[events2 + 1] = 0x40; }},
      {"system common byte", [&](Bytes &b) { b[events2 + 1] = 0xF4; }},
      {"sysex without its continuation", [&](Bytes &b) { b[events2 + 1 + 8 + 1 + 3] = 0x01; }},
  };
  for (const Edit &e : edits) {
    // Each edit starts from a fresh copy, so damage doesn't add up from one case to the next.
    Bytes b = good;
    e.edit(b);
    writeBytes(damaged, b);
    Log l;
    const char *error = nullptr;
    EXPECT_EQ(readLog(damaged, l, -1, 0, &error), 0) << e.what;
    EXPECT_STRNE(error, "") << e.what << ": the record says why";
  }
  {
    // A last track whose length runs past the file but whose events end properly lacks nothing.
    Bytes b = good;
    b[track2 + 4] = 0x10;
    writeBytes(damaged, b);
    Log l;
    EXPECT_EQ(readLog(damaged, l), 1);
    EXPECT_EQ(l.lines, log.lines);
  }

  // Every byte replaced by a few telling values: the reader may succeed or fail, never misbehave.
  for (size_t i = 0; i < good.size(); ++i)
    for (unsigned char v : {0x00, 0x7F, 0x80, 0xF7, 0xFF}) {
      // No result is checked, because some replacements leave a readable file, or even the same
      // one. The loop proves only that reading returns. The values lie at the borders between data
      // bytes, status bytes, sysex ends and meta events.
      Bytes b = good;
      b[i] = v;
      writeBytes(damaged, b);
      Log l;
      readLog(damaged, l);
    }
  std::remove(path.c_str());
  std::remove(damaged.c_str());
}

TEST(MidiFileRead, ErrorTextsOfMissingTags) {
  std::string path = tempPath("midifile_tags.mid");
  writeBytes(path, {'R', 'I', 'F', 'F', 0, 0, 0, 6});
  Log log;
  const char *error = nullptr;
  EXPECT_EQ(readLog(path, log, -1, 0, &error), 0);
  EXPECT_STREQ(error, "exspected beginning of header (didn't find 'MThd' tag)");
  // A complete header, format 0 with one track and division 0x0180 = 384, after which the file
  // ends where the track tag is due.
  writeBytes(path, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0x80});
  EXPECT_EQ(readLog(path, log, -1, 0, &error), 0);
  EXPECT_STREQ(error, "exspected beginning of track (didn't find 'MTrk' tag)");
  EXPECT_EQ(midifile_open_read(tempPath("no_such.mid").c_str()), nullptr) << "a missing file opens nothing";
  std::remove(path.c_str());
}

TEST(MidiFileWrite, BytesOfHeaderTrackAndDeltas) {
  std::string path = tempPath("midifile_write.mid");
  writeMidi(path, 0, kMsDivision, {[](MidiFileSt *f) {
              midifile_write_channel_message(f, 0, 0, 1, 60, 100);
              midifile_write_channel_message(f, 0.4, 0, 1, 64, 100);      // rounds to 0 ticks
              // 200000 is 12 x 16384 + 26 x 128 + 64, giving the delta bytes 8C 9A 40. Kind 3 on
              // channel 2 becomes 0xC1 with one data byte; the -1 isn't written.
              midifile_write_channel_message(f, 200000, 3, 2, 5, -1);     // 200000 ticks: 3 bytes
              // 200 becomes 72 and 300 becomes 44 once masked. The writer repeats the 0x90 status
              // each time and uses no running status, so the events take 4 + 4 + 5 + 4 bytes, and
              // the end of track brings the length to 21.
              midifile_write_channel_message(f, 200000, 0, 1, 200, 300);  // data masked to 7 bits
            }});
  Bytes b = readBytes(path);
  const Bytes expected = {'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    0,    0,
                          1,    0x01, 0xF4, 'M',  'T',  'r',  'k',  0,    0,    0,    21,
                          0x00, 0x90, 60,   100,  0x00, 0x90, 64,   100,  0x8C, 0x9A, 0x40,
                          0xC1, 5,    0x00, 0x90, 72,   44,   0x00, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(b, expected) << "header, patched track length, deltas as variable-length quantities";
  std::remove(path.c_str());
}

TEST(MidiFileWrite, LargeTracksCrossTheOutputBuffer) {
  std::string path = tempPath("midifile_large.mid");
  writeMidi(path, 0, kMsDivision, {[](MidiFileSt *f) {
              // One tick apart, each event takes four bytes, about 12000 in total. The velocity
              // starts at 1 so that no note reads as a note off.
              for (int i = 0; i < 3000; ++i)
                midifile_write_channel_message(f, i, 0, 1 + i % 16, i % 128, 1 + i % 127);
            }});
  Log log;
  ASSERT_EQ(readLog(path, log), 1);
  // 3000 events plus the header, start and end lines. For the last one, 2999 % 16 = 7 gives
  // channel 8, 2999 % 128 = 55 the pitch, and 2999 % 127 = 78 velocity 79.
  ASSERT_EQ(log.lines.size(), 3003u);
  EXPECT_EQ(log.lines[2 + 2999], "@2999 ch8 k0 55 79") << "the last event survives buffer flushes intact";
  std::remove(path.c_str());
}
