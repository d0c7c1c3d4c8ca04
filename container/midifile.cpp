// Standard MIDI file reader and writer (SMF 1.0).
//
// Layout read and written (all numbers big-endian):
//   "MThd" u32 length (>= 6) | u16 format (0, 1, 2) | u16 tracks | s16 division | extra bytes
//   then per track, unknown chunks skipped by their length before it:
//   "MTrk" u32 length | events: delta (variable-length, at most 4 bytes) then
//     0x80-0xEF status + 1 or 2 data bytes (< 0x80), or data bytes alone under running status
//     0xF0 length bytes (sysex; continued by 0xF7 packets until one ends with 0xF7)
//     0xF7 length bytes
//     0xFF type length bytes (meta)
// Every length is checked against the chunk and the chunk against the file, so a damaged file
// stops with an error instead of reading past its end. A track chunk the file ends inside is read
// as far as it goes: its whole events count, the cut one does not.
#include "midifile.h"

#include <stdlib.h>
#include <string.h>

namespace {

const int kDefaultDivision = 384;
const int kDefaultTempo = 500000;

// ---- reading: bytes ---------------------------------------------------------------------------

void setError(MidiFileSt *f, const char *text) {
  if (f->error) return;
  f->error = text;
  f->errorOffset = f->eventOffset;
}

// Next byte of the file, or -1 at its end.
int fileByte(MidiFileSt *f) {
  if (f->bufferPosition >= f->bufferCount) {
    size_t n = fread(f->buffer, 1, sizeof f->buffer, f->file);
    f->bufferCount = static_cast<int>(n);
    f->bufferPosition = 0;
    if (n == 0) return -1;
  }
  ++f->filePosition;
  return f->buffer[f->bufferPosition++];
}

int64_t fileBytesLeft(MidiFileSt *f) { return f->fileSize < 0 ? INT64_MAX : f->fileSize - f->filePosition; }

// Skips n bytes of the file; 0 when the file ends first.
int skipFileBytes(MidiFileSt *f, int64_t n) {
  if (n > fileBytesLeft(f)) return 0;
  int64_t inBuffer = f->bufferCount - f->bufferPosition;
  if (n <= inBuffer) {
    f->bufferPosition += static_cast<int>(n);
    f->filePosition += n;
    return 1;
  }
  f->bufferPosition = f->bufferCount;
  f->filePosition += inBuffer;
  n -= inBuffer;
  if (fseek(f->file, static_cast<long>(n), SEEK_CUR) != 0) return 0;
  f->filePosition += n;
  return 1;
}

// Reads n big-endian bytes outside a track chunk; -1 at the end of the file.
int64_t readFileNumber(MidiFileSt *f, int n) {
  int64_t v = 0;
  for (int i = 0; i < n; ++i) {
    int c = fileByte(f);
    if (c < 0) return -1;
    v = (v << 8) | c;
  }
  return v;
}

// Next byte of the current track chunk; -1 with the error set past the chunk or the file.
int trackByte(MidiFileSt *f) {
  if (f->chunkBytesLeft <= 0) {
    setError(f, f->chunkCut ? "file ends inside a track" : "event runs past the end of its track chunk");
    return -1;
  }
  int c = fileByte(f);
  if (c < 0) {
    setError(f, "file ends inside a track");
    return -1;
  }
  --f->chunkBytesLeft;
  return c;
}

// A data byte where one is due; a status byte there is a format error.
int dataByte(MidiFileSt *f) {
  int c = trackByte(f);
  if (c >= 0x80) {
    setError(f, "found a status byte where a data byte was expected");
    return -1;
  }
  return c;
}

// Variable-length quantity of at most 4 bytes; -1 with the error set.
int64_t readVarLen(MidiFileSt *f) {
  int64_t v = 0;
  for (int i = 0; i < 4; ++i) {
    int c = trackByte(f);
    if (c < 0) return -1;
    v = (v << 7) | (c & 0x7F);
    if (!(c & 0x80)) return v;
  }
  setError(f, "variable-length quantity longer than 4 bytes");
  return -1;
}

// Reads n bytes of the chunk into the message buffer, after what it holds when appending.
int readMessage(MidiFileSt *f, int64_t n, bool append) {
  if (!append) f->messageLength = 0;
  if (n > f->chunkBytesLeft) {
    setError(f,
             f->chunkCut ? "file ends inside a track" : "event length runs past the end of its track chunk");
    return 0;
  }
  int64_t needed = static_cast<int64_t>(f->messageLength) + n;
  if (needed > INT32_MAX - 128) {
    setError(f, "event too long");
    return 0;
  }
  if (needed > f->messageCapacity) {
    int capacity = static_cast<int>((needed + 127) / 128 * 128);
    unsigned char *grown = static_cast<unsigned char *>(realloc(f->message, static_cast<size_t>(capacity)));
    if (!grown) {
      setError(f, "out of memory");
      return 0;
    }
    f->message = grown;
    f->messageCapacity = capacity;
  }
  for (int64_t i = 0; i < n; ++i) {
    int c = trackByte(f);
    if (c < 0) return 0;
    f->message[f->messageLength++] = static_cast<unsigned char>(c);
  }
  return 1;
}

// ---- reading: time ----------------------------------------------------------------------------

double entryMsPerTick(MidiFileSt *f, int tempo) { return tempo * 0.001 / f->division; }

void advanceTime(MidiFileSt *f, int64_t delta) {
  f->tick += delta;
  if (f->tempoMapSize > 0) {
    while (f->tempoMapCurrent + 1 < f->tempoMapSize && f->tempoMap[f->tempoMapCurrent + 1].tick <= f->tick)
      ++f->tempoMapCurrent;
    const MidiTempoEntrySt &e = f->tempoMap[f->tempoMapCurrent];
    f->time = (f->tick - e.tick) * e.msPerTick + e.time;
  } else {
    f->time += delta * f->msPerTick;
  }
}

// ---- reading: events --------------------------------------------------------------------------

void channelMessage(MidiFileSt *f, int status, int data1) {
  int type = status & 0xF0;
  int channel = (status & 0x0F) + 1;
  int kind, data2 = -1;
  switch (type) {
    case 0x80:
      kind = 0;
      if (dataByte(f) < 0) return;
      data2 = 0;  // note off reads as a note with velocity 0
      break;
    case 0x90:
      kind = 0;
      break;
    case 0xA0:
      kind = 1;
      break;
    case 0xB0:
      kind = 2;
      break;
    case 0xC0:
      kind = 3;
      break;
    case 0xD0:
      kind = 4;
      break;
    default:
      kind = 5;
      break;
  }
  if (type != 0x80 && type != 0xC0 && type != 0xD0) {
    data2 = dataByte(f);
    if (data2 < 0) return;
  }
  if (f->functions.channelMessage && (f->channelFilter == 0 || f->channelFilter == channel))
    f->functions.channelMessage(f, kind, channel, data1, data2);
}

void sysex(MidiFileSt *f, int status) {
  int64_t length = readVarLen(f);
  if (length < 0) return;
  bool continued = status == 0xF7 && f->sysexContinues;
  if (!readMessage(f, length, continued)) return;
  bool complete = f->messageLength > 0 && f->message[f->messageLength - 1] == 0xF7;
  if (status == 0xF0) {
    f->sysexContinues = !complete;
    if (!complete) return;
  } else if (continued) {
    if (!complete) return;
    f->sysexContinues = 0;
  }
  if (f->functions.meta) f->functions.meta(f, 0, f->messageLength, f->message);
}

// Returns the meta type read, -1 on an error.
int metaEvent(MidiFileSt *f) {
  int type = dataByte(f);
  if (type < 0) return -1;
  int64_t length = readVarLen(f);
  if (length < 0 || !readMessage(f, length, false)) return -1;
  const unsigned char *b = f->message;
  int n = f->messageLength;
  if (type == 0) {
    if (n >= 2 && f->functions.sequenceNumber) f->functions.sequenceNumber(f, (b[0] << 8) | b[1]);
  } else if (type >= 1 && type <= 15) {
    if (f->functions.meta) f->functions.meta(f, type, n, b);
  } else if (type == 81) {
    if (n < 3) return type;
    f->tempo = (b[0] << 16) | (b[1] << 8) | b[2];
    if (f->division > 0) {
      // SMPTE time does not depend on the tempo, so such files keep no tempo map.
      if (f->format == 1 && !midifile_tempo_map_add_entry(f, f->tick, f->tempo)) return -1;
      f->msPerTick = entryMsPerTick(f, f->tempo);
    }
    if (f->functions.tempo) f->functions.tempo(f, f->tempo);
  } else if (type == 84) {
    if (n >= 5 && f->functions.smpteOffset) f->functions.smpteOffset(f, b[0], b[1], b[2], b[3], b[4]);
  } else if (type == 88) {
    if (n >= 4 && f->functions.timeSignature) f->functions.timeSignature(f, b[0], b[1], b[2], b[3]);
  } else if (type == 89) {
    if (n >= 2 && f->functions.keySignature)
      f->functions.keySignature(f, static_cast<signed char>(b[0]), b[1]);
  }
  // 47 (end of track), 127 and the rest are dropped.
  return type;
}

int musicTrackOffset(const MidiFileSt *f) { return f->format == 1 ? 1 : 0; }

// Reads a chunk header: the tag and a length that must fit in the file.
int chunkHeader(MidiFileSt *f, char tag[4], int64_t *length) {
  for (int i = 0; i < 4; ++i) {
    int c = fileByte(f);
    if (c < 0) return 0;
    tag[i] = static_cast<char>(c);
  }
  *length = readFileNumber(f, 4);
  return *length >= 0;
}

// Finds the next track chunk, skipping unknown chunks by their length. A track chunk longer than
// the rest of the file is taken as far as the file goes.
int nextTrackChunk(MidiFileSt *f) {
  for (;;) {
    char tag[4];
    int64_t length;
    f->eventOffset = f->filePosition;
    if (!chunkHeader(f, tag, &length)) {
      setError(f, "exspected beginning of track (didn't find 'MTrk' tag)");
      return 0;
    }
    if (memcmp(tag, "MTrk", 4) == 0) {
      f->chunkCut = length > fileBytesLeft(f);
      f->chunkBytesLeft = f->chunkCut ? fileBytesLeft(f) : length;
      return 1;
    }
    if (length > fileBytesLeft(f)) {
      setError(f, "chunk length runs past the end of the file");
      return 0;
    }
    if (!skipFileBytes(f, length)) {
      setError(f, "chunk length runs past the end of the file");
      return 0;
    }
  }
}

void resetDefaults(MidiFileSt *f) {
  free(f->tempoMap);
  f->tempoMap = nullptr;
  f->tempoMapSize = f->tempoMapCapacity = f->tempoMapCurrent = 0;
  f->format = 0;
  f->numTracks = 0;
  f->division = kDefaultDivision;
  f->tempo = kDefaultTempo;
  f->msPerTick = 500.0 / kDefaultDivision;
  f->tick = 0;
  f->time = 0;
  f->chunkBytesLeft = 0;
  f->messageLength = 0;
  f->runningStatus = 0;
  f->sysexContinues = 0;
  f->trackToRead = -1;
  f->channelFilter = 0;
  f->error = nullptr;
  f->sawHeader = 0;
  f->chunkCut = 0;
  f->trackIndex = -1;
  f->eventOffset = 0;
  f->errorOffset = 0;
}

// A record on the file opened in `mode`; null when either cannot be had.
MidiFileSt *openRecord(const char *path, const char *mode) {
  if (!path) return nullptr;
  FILE *file = fopen(path, mode);
  if (!file) return nullptr;
  MidiFileSt *f = static_cast<MidiFileSt *>(calloc(1, sizeof(MidiFileSt)));
  if (!f) {
    fclose(file);
    return nullptr;
  }
  f->file = file;
  f->fileSize = -1;
  resetDefaults(f);
  return f;
}

// ---- writing ----------------------------------------------------------------------------------

int flush(MidiFileSt *f) {
  if (f->bufferCount > 0 && fwrite(f->buffer, 1, static_cast<size_t>(f->bufferCount), f->file) !=
                                static_cast<size_t>(f->bufferCount)) {
    setError(f, "error writing file");
    f->bufferCount = 0;
    return -1;
  }
  f->bufferCount = 0;
  return 1;
}

int putByte(MidiFileSt *f, int c) {
  if (f->bufferCount >= MIDIFILE_BUFFER_SIZE && flush(f) < 0) return -1;
  f->buffer[f->bufferCount++] = static_cast<unsigned char>(c);
  ++f->trackBytes;
  return 1;
}

int putVarLen(MidiFileSt *f, uint32_t v) {
  v &= 0x0FFFFFFF;
  unsigned char bytes[4];
  int n = 0;
  do {
    bytes[n++] = v & 0x7F;
    v >>= 7;
  } while (v);
  int r = 1;
  for (int i = n - 1; i >= 0; --i)
    if (putByte(f, bytes[i] | (i > 0 ? 0x80 : 0)) < 0) r = -1;
  return r;
}

int putDelta(MidiFileSt *f, double timeMs) {
  double ticks;
  if (f->division < 0) {
    int fps = -static_cast<signed char>((f->division >> 8) & 0xFF);
    ticks = (timeMs - f->lastTime) * fps * (f->division & 0xFF) / 1000.0 + 0.5;
  } else {
    ticks = (timeMs - f->lastTime) * 1000.0 * f->division / f->tempo + 0.5;
  }
  if (!(ticks >= 1.0)) return putByte(f, 0);
  if (ticks > 0x0FFFFFFF) ticks = 0x0FFFFFFF;
  f->lastTime = timeMs;
  f->ticksWritten += static_cast<int64_t>(ticks);
  return putVarLen(f, static_cast<uint32_t>(ticks));
}

int putBytes(MidiFileSt *f, const unsigned char *bytes, int length) {
  int r = 1;
  for (int i = 0; i < length; ++i)
    if (putByte(f, bytes[i]) < 0) r = -1;
  return r;
}

}  // namespace

void midifile_read_functions_init(MidiFileReadFunctionsSt *functions) {
  memset(functions, 0, sizeof *functions);
}

MidiFileSt *midifile_open_read(const char *path) {
  MidiFileSt *f = openRecord(path, "rb");
  if (!f) return nullptr;
  if (fseek(f->file, 0, SEEK_END) == 0) {
    long size = ftell(f->file);
    if (size >= 0) f->fileSize = size;
  }
  rewind(f->file);
  return f;
}

MidiFileSt *midifile_open_write(const char *path) {
  MidiFileSt *f = openRecord(path, "wb");
  if (f) f->writing = 1;
  return f;
}

int midifile_tempo_map_add_entry(MidiFileSt *f, int64_t tick, int tempo) {
  if (tick < 0) tick = 0;
  int needed = f->tempoMapSize + (f->tempoMapSize == 0 && tick > 0 ? 2 : 1);
  if (needed > f->tempoMapCapacity) {
    int capacity = f->tempoMapCapacity ? f->tempoMapCapacity * 2 : 16;
    while (capacity < needed) capacity *= 2;
    auto *grown = static_cast<MidiTempoEntrySt *>(realloc(f->tempoMap, sizeof(MidiTempoEntrySt) * capacity));
    if (!grown) {
      setError(f, "out of memory");
      return 0;
    }
    f->tempoMap = grown;
    f->tempoMapCapacity = capacity;
  }
  if (f->tempoMapSize == 0 && tick > 0) {
    f->tempoMap[0] = {0, 0.0, entryMsPerTick(f, kDefaultTempo)};
    f->tempoMapSize = 1;
  }
  // Tempo changes may come from any track: keep the map in tick order, a later change at an
  // equal tick after the earlier one.
  int at = f->tempoMapSize;
  while (at > 0 && f->tempoMap[at - 1].tick > tick) --at;
  memmove(f->tempoMap + at + 1, f->tempoMap + at, sizeof(MidiTempoEntrySt) * (f->tempoMapSize - at));
  f->tempoMap[at] = {tick, 0.0, entryMsPerTick(f, tempo)};
  ++f->tempoMapSize;
  if (at <= f->tempoMapCurrent && f->tempoMapSize > 1) ++f->tempoMapCurrent;
  for (int i = at; i < f->tempoMapSize; ++i) {
    if (i == 0) {
      f->tempoMap[0].time = 0.0;
      continue;
    }
    const MidiTempoEntrySt &p = f->tempoMap[i - 1];
    f->tempoMap[i].time = (f->tempoMap[i].tick - p.tick) * p.msPerTick + p.time;
  }
  return 1;
}

int midifile_read_track(MidiFileSt *f, int trackNumber) {
  if (!nextTrackChunk(f)) return 0;
  f->tick = 0;
  f->time = 0.0;
  f->tempoMapCurrent = 0;
  f->runningStatus = 0;
  f->sysexContinues = 0;
  if (f->format == 2) {
    // Each track of a format-2 file is a sequence of its own, starting at the default tempo.
    f->tempo = kDefaultTempo;
    if (f->division > 0) f->msPerTick = entryMsPerTick(f, f->tempo);
  }
  if (f->functions.trackStart) f->functions.trackStart(f, trackNumber);
  int64_t lastTick = 0;
  double lastTime = 0.0;
  while (f->chunkBytesLeft > 0 && !f->error) {
    f->eventOffset = f->filePosition;
    lastTick = f->tick;
    lastTime = f->time;
    int64_t delta = readVarLen(f);
    if (delta < 0) break;
    advanceTime(f, delta);
    int c = trackByte(f);
    if (c < 0) break;
    if (f->sysexContinues && c != 0xF7) {
      setError(f, "didn't find expected continuation of a sysex");
      break;
    }
    if (c < 0x80) {
      if (!f->runningStatus) {
        setError(f, "unexpected running status");
        break;
      }
      channelMessage(f, f->runningStatus, c);
    } else if (c < 0xF0) {
      f->runningStatus = c;
      int data1 = dataByte(f);
      if (data1 < 0) break;
      channelMessage(f, c, data1);
    } else if (c == 0xF0 || c == 0xF7) {
      sysex(f, c);
    } else if (c == 0xFF) {
      // The end of track of a chunk whose length runs past the file ends it: nothing is missing.
      if (metaEvent(f) == 47 && f->chunkCut) {
        f->chunkCut = 0;
        if (!skipFileBytes(f, f->chunkBytesLeft)) setError(f, "file ends inside a track");
        f->chunkBytesLeft = 0;
      }
    } else {
      setError(f, "found unexpected byte");
    }
  }
  if (!f->error && f->chunkCut) {
    f->eventOffset = f->filePosition;
    setError(f, "file ends inside a track");
  }
  if (f->error) {
    // The event the error cut short did not happen: the track ends at the last whole one.
    f->tick = lastTick;
    f->time = lastTime;
  }
  if (f->functions.trackEnd) f->functions.trackEnd(f, trackNumber);
  return f->error ? 0 : 1;
}

int midifile_read(MidiFileSt *f) {
  char tag[4] = {0, 0, 0, 0};
  int64_t length;
  f->eventOffset = 0;
  const bool whole = chunkHeader(f, tag, &length);
  if (memcmp(tag, "MThd", 4) != 0) {
    setError(f, "exspected beginning of header (didn't find 'MThd' tag)");
    return 0;
  }
  f->sawHeader = 1;
  if (!whole) {
    setError(f, "unexpected end of file");
    return 0;
  }
  if (length < 6 || length > fileBytesLeft(f)) {
    setError(f, "bad header length");
    return 0;
  }
  int64_t format = readFileNumber(f, 2), tracks = readFileNumber(f, 2), division = readFileNumber(f, 2);
  if (format < 0 || tracks < 0 || division < 0 || !skipFileBytes(f, length - 6)) {
    setError(f, "unexpected end of file");
    return 0;
  }
  if (format > 2) {
    setError(f, "unknown file format");
    return 0;
  }
  f->format = static_cast<int>(format);
  f->numTracks = static_cast<int>(tracks);
  f->division = static_cast<int16_t>(division);
  if (f->division == 0) {
    setError(f, "division of 0");
    return 0;
  }
  if (f->division > 0) {
    f->msPerTick = 500.0 / f->division;
  } else {
    int fps = -static_cast<signed char>((f->division >> 8) & 0xFF);
    int ticksPerFrame = f->division & 0xFF;
    if (fps <= 0 || ticksPerFrame == 0) {
      setError(f, "bad SMPTE division");
      return 0;
    }
    f->msPerTick = 1000.0 / (fps * ticksPerFrame);
  }
  const int offset = musicTrackOffset(f);
  if (f->functions.header)
    f->functions.header(f, f->format, f->numTracks > offset ? f->numTracks - offset : 0);
  for (int t = 0; t < f->numTracks; ++t) {
    int number = t - offset;
    f->trackIndex = t;
    if (f->trackToRead >= 0 && t > 0 && number != f->trackToRead) {
      if (!nextTrackChunk(f) || !skipFileBytes(f, f->chunkBytesLeft)) {
        setError(f, "chunk length runs past the end of the file");
        return 0;
      }
      f->chunkBytesLeft = 0;
      continue;
    }
    if (!midifile_read_track(f, number)) return 0;
    if (f->trackToRead >= 0 && number == f->trackToRead) break;
  }
  return f->error ? 0 : 1;
}

void midifile_reset(MidiFileSt *f) {
  resetDefaults(f);
  f->bufferCount = f->bufferPosition = 0;
  f->filePosition = 0;
  rewind(f->file);
}

int write32bit(MidiFileSt *f, uint32_t value) {
  int r = 1;
  for (int shift = 24; shift >= 0; shift -= 8)
    if (putByte(f, (value >> shift) & 0xFF) < 0) r = -1;
  return r;
}

int midifile_write_header(MidiFileSt *f, int format, int tracks, int division) {
  static const unsigned char tag[4] = {'M', 'T', 'h', 'd'};
  f->division = static_cast<int16_t>(division);
  if (f->division == 0) f->division = kDefaultDivision;
  int r = putBytes(f, tag, 4);
  if (write32bit(f, 6) < 0) r = -1;
  const int words[3] = {format, tracks, division};
  for (int w : words)
    if (putByte(f, (w >> 8) & 0xFF) < 0 || putByte(f, w & 0xFF) < 0) r = -1;
  return r;
}

int midifile_write_track_begin(MidiFileSt *f) {
  static const unsigned char tag[4] = {'M', 'T', 'r', 'k'};
  int r = flush(f);
  f->trackOffset = ftell(f->file);
  if (putBytes(f, tag, 4) < 0 || write32bit(f, 0) < 0 || flush(f) < 0) r = -1;
  f->trackBytes = 0;
  f->lastTime = 0.0;
  f->ticksWritten = 0;
  return r;
}

int midifile_write_channel_message(MidiFileSt *f, double timeMs, int kind, int channel, int data1,
                                   int data2) {
  if (kind < 0 || kind > 5) {
    setError(f, "unknown channel message kind");
    return -1;
  }
  int r = putDelta(f, timeMs);
  if (putByte(f, 0x90 + 16 * kind + ((channel - 1) & 0x0F)) < 0 || putByte(f, data1 & 0x7F) < 0) r = -1;
  if (data2 != -1 && putByte(f, data2 & 0x7F) < 0) r = -1;
  return r;
}

int midifile_write_tempo(MidiFileSt *f, double timeMs, int tempo) {
  int r = putDelta(f, timeMs);
  const unsigned char bytes[6] = {0xFF,
                                  0x51,
                                  0x03,
                                  static_cast<unsigned char>((tempo >> 16) & 0xFF),
                                  static_cast<unsigned char>((tempo >> 8) & 0xFF),
                                  static_cast<unsigned char>(tempo & 0xFF)};
  if (putBytes(f, bytes, 6) < 0) r = -1;
  if (tempo > 0) f->tempo = tempo;
  return r;
}

int midifile_write_meta_event(MidiFileSt *f, double timeMs, int type, const unsigned char *bytes,
                              int length) {
  if (length < 0) length = 0;
  int r = putDelta(f, timeMs);
  if (putByte(f, 0xFF) < 0 || putByte(f, type & 0x7F) < 0 ||
      putVarLen(f, static_cast<uint32_t>(length)) < 0 || putBytes(f, bytes, length) < 0)
    r = -1;
  return r;
}

int midifile_write_event_bytes(MidiFileSt *f, double timeMs, const unsigned char *bytes, int length) {
  int r = putDelta(f, timeMs);
  if (putBytes(f, bytes, length) < 0) r = -1;
  return r;
}

int midifile_write_track_end(MidiFileSt *f) {
  static const unsigned char end[4] = {0x00, 0xFF, 0x2F, 0x00};
  static const unsigned char tag[4] = {'M', 'T', 'r', 'k'};
  int r = putBytes(f, end, 4);
  if (flush(f) < 0) r = -1;
  long endOffset = ftell(f->file);
  if (endOffset < 0 || fseek(f->file, f->trackOffset, SEEK_SET) != 0) {
    setError(f, "error seeking during final stage of write");
    return -1;
  }
  int64_t bytes = f->trackBytes;
  if (putBytes(f, tag, 4) < 0 || write32bit(f, static_cast<uint32_t>(bytes)) < 0 || flush(f) < 0) r = -1;
  if (fseek(f->file, endOffset, SEEK_SET) != 0) {
    setError(f, "error seeking during final stage of write");
    return -1;
  }
  return r;
}

int midifile_close(MidiFileSt *f) {
  if (!f) return -1;
  int r = 1;
  if (f->writing && flush(f) < 0) r = -1;
  if (fclose(f->file) != 0 && f->writing) r = -1;
  free(f->tempoMap);
  free(f->message);
  free(f);
  return r;
}
