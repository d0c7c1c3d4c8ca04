// Standard MIDI files: a callback-driven reader that times every event through a tempo map, and
// a buffered writer. Self-contained: plain stdio, no host calls.
#pragma once

#include <stdint.h>
#include <stdio.h>

struct MidiFileSt;

// Callbacks of the reader; every slot may be null. Each gets the file record first; the record's
// tick and time fields hold the event's position while a callback runs.
typedef struct MidiFileReadFunctionsSt {
  // format, number of music tracks (a format-1 file's first track holds the tempo map).
  void (*header)(struct MidiFileSt *f, int format, int musicTracks);
  void (*trackStart)(struct MidiFileSt *f, int track);
  void (*trackEnd)(struct MidiFileSt *f, int track);
  // kind: 0 note (velocity 0 for note off), 1 polyphonic pressure, 2 control change,
  // 3 program change, 4 channel pressure (data2 -1 for both), 5 pitch bend (data1 LSB, data2 MSB).
  void (*channelMessage)(struct MidiFileSt *f, int kind, int channel, int data1, int data2);
  void (*sequenceNumber)(struct MidiFileSt *f, int number);
  void (*smpteOffset)(struct MidiFileSt *f, int hours, int minutes, int seconds, int frames, int subframes);
  void (*tempo)(struct MidiFileSt *f, int microsecondsPerQuarter);
  void (*timeSignature)(struct MidiFileSt *f, int numerator, int denominatorPower, int clocksPerClick,
                        int thirtySecondsPerQuarter);
  void (*keySignature)(struct MidiFileSt *f, int sharpsOrFlats, int mode);
  // type 0 is a completed sysex; bytes are valid during the call only.
  void (*meta)(struct MidiFileSt *f, int type, int length, const unsigned char *bytes);
} MidiFileReadFunctionsSt;

// One tempo change: from tick on, ms per tick; time is the time at tick.
typedef struct MidiTempoEntrySt {
  int64_t tick;
  double time;
  double msPerTick;
} MidiTempoEntrySt;

enum { MIDIFILE_BUFFER_SIZE = 1024 };

// One open file, for reading or for writing. Owns the stream, the tempo map and the message
// buffer; error points to static text. Used by one thread at a time.
typedef struct MidiFileSt {
  FILE *file;
  unsigned char buffer[MIDIFILE_BUFFER_SIZE];
  int bufferCount;       // reading: bytes in the buffer; writing: bytes waiting
  int bufferPosition;    // reading: next byte
  int64_t fileSize;      // reading: bytes of the file, -1 when unknown
  int64_t filePosition;  // reading: bytes taken from the buffer so far
  int format;
  int numTracks;
  int division;  // ticks per quarter; negative: SMPTE (high byte -fps, low byte ticks per frame)
  int tempo;     // microseconds per quarter
  MidiTempoEntrySt *tempoMap;  // sorted by tick
  int tempoMapSize;
  int tempoMapCapacity;
  int tempoMapCurrent;  // entry the current track has reached
  MidiFileReadFunctionsSt functions;
  int64_t tick;
  double time;  // ms
  double msPerTick;
  int64_t chunkBytesLeft;
  unsigned char *message;  // text, sysex or meta bytes of the current event
  int messageLength;
  int messageCapacity;
  int runningStatus;    // 0 when none
  int sysexContinues;   // a sysex waits for its 0xF7 packets
  int trackToRead;      // -1: every track
  int channelFilter;    // 0: every channel, else 1 to 16
  const char *error;    // first error, null when fine
  int sawHeader;        // the file starts with "MThd": it is a MIDI file, damaged or not
  int chunkCut;         // the current track chunk runs past the end of the file
  int trackIndex;       // track chunk being read, from 0; -1 before the first
  int64_t eventOffset;  // file offset of the event (or chunk header) being read
  int64_t errorOffset;  // where reading stopped: offset of the event the first error hit
  void *userData;
  // writer state
  double lastTime;     // ms of the last event whose delta was written
  long trackOffset;    // file offset of the open track chunk
  int64_t trackBytes;  // bytes of the open track written so far
  int64_t ticksWritten;
  int writing;
} MidiFileSt;

/// Clears every callback slot.
void midifile_read_functions_init(MidiFileReadFunctionsSt *functions);

/// Opens a file for reading, or null when it cannot be opened. midifile_close frees it.
MidiFileSt *midifile_open_read(const char *path);
/// Creates a file for writing, or null. midifile_close finishes and frees it.
MidiFileSt *midifile_open_write(const char *path);

/// Reads the whole file through the callbacks. 1 when fine, 0 with error set otherwise; an error
/// stops reading where it is found (errorOffset, trackIndex), after the events before it.
int midifile_read(MidiFileSt *f);
/// Reads the next track chunk (unknown chunks before it are skipped). 1 when fine, else 0. A
/// chunk that the file ends inside, or that holds a damaged event, is read up to its last whole
/// event and still ends with the trackEnd callback, at that event's time; the result is then 0.
int midifile_read_track(MidiFileSt *f, int trackNumber);
/// Frees the tempo map, restores the defaults, keeps callbacks and user data, rewinds the file.
void midifile_reset(MidiFileSt *f);
/// Adds a tempo change at the tick, in tick order; returns 1, or 0 when memory runs out.
int midifile_tempo_map_add_entry(MidiFileSt *f, int64_t tick, int tempo);

// Writer. Times are ms from the track's start, non-decreasing within a track. Results: 1 when
// fine, -1 with error set when writing failed.
int midifile_write_header(MidiFileSt *f, int format, int tracks, int division);
int midifile_write_track_begin(MidiFileSt *f);
int midifile_write_channel_message(MidiFileSt *f, double timeMs, int kind, int channel, int data1, int data2);
int midifile_write_tempo(MidiFileSt *f, double timeMs, int tempo);
int midifile_write_meta_event(MidiFileSt *f, double timeMs, int type, const unsigned char *bytes, int length);
/// Writes an event's delta and then the bytes as they are: running status, note off, sysex.
int midifile_write_event_bytes(MidiFileSt *f, double timeMs, const unsigned char *bytes, int length);
int midifile_write_track_end(MidiFileSt *f);
/// Flushes, closes and frees the record. 1 when fine, -1 when pending bytes could not be written.
int midifile_close(MidiFileSt *f);

/// Puts a 32-bit big-endian value into the output buffer.
int write32bit(MidiFileSt *f, uint32_t value);
