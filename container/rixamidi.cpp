// Standard MIDI file import. The file is read twice: a counting pass sizes the tracks, a filling
// pass fills them; the tracks join the container after both. A damaged file is read up to the
// damage in both passes alike, so what came before it is kept and the console says where reading
// stopped.
#include "rixamidi.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "midifile.h"
#include "rixatrack.h"

namespace {

const int kChannels = 16;
const int kKeys = 128;
const size_t kMaxName = 1023;  // names and labels are kept within 1024 bytes with their end

// Events of one controller-type message in one MIDI track: counted, then the track filled.
struct ValueSlot {
  int32_t count = 0;
  RixaTrackSt *track = nullptr;
};

// Per channel and key (or controller number): 32 KB, so a record only gets one once such an event
// comes; a file of many short tracks would otherwise cost that much per track.
struct KeySlots {
  ValueSlot slot[kChannels][kKeys];
};

// One MIDI track with a number of 0 or more. Owns its key slot tables; its tracks are owned by the
// import's list of made tracks until they are handed to the container.
struct TrackRecord {
  int number = 0;
  int32_t noteCount = 0;
  int32_t textCount = 0;
  RixaTrackSt *noteTrack = nullptr;
  RixaTrackSt *textTrack = nullptr;
  std::unique_ptr<KeySlots> pressure;    // null until a key pressure event is counted
  std::unique_ptr<KeySlots> controller;  // null until a control change is counted
  ValueSlot program[kChannels];
  ValueSlot channelPressure[kChannels];
  ValueSlot pitchBend[kChannels];
  bool named = false;
  std::string name;
};

struct MadeTrack {
  RixaTrackSt *track;
  std::string name;  // empty: unnamed
};

struct OpenNote {
  int32_t frame = -1;
  int32_t sounding = 0;
};

// State of one import; lives on the import's stack. Owns the records and, until they are added,
// the made tracks.
struct ImportContext {
  int pass = 0;  // 0 counting, 1 filling
  int musicTracks = 0;
  int valueTracks = 0;
  std::string prefix;
  std::vector<std::unique_ptr<TrackRecord>> records;  // by MIDI track number
  TrackRecord *current = nullptr;
  OpenNote open[kChannels][kKeys];
  std::vector<MadeTrack> made;
  bool outOfMemory = false;

  ~ImportContext() {
    for (MadeTrack &m : made) rixaTrack_delete(m.track);
  }
};

ImportContext *contextOf(MidiFileSt *f) { return static_cast<ImportContext *>(f->userData); }

std::string withoutBlanks(const unsigned char *bytes, int length) {
  std::string s;
  for (int i = 0; i < length && s.size() < kMaxName; ++i) {
    unsigned char c = bytes[i];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != 0) s += static_cast<char>(c);
  }
  return s;
}

void setInfoLong(RixaTrackSt *t, const char *key, t_atom_long v, bool &ok) {
  t_atom a;
  atom_setlong(&a, v);
  if (!rixaTrack_setInfo(t, gensym(key), &a)) ok = false;
}

void setInfoSymbol(RixaTrackSt *t, const char *key, const char *v, bool &ok) {
  t_atom a;
  atom_setsym(&a, gensym(v));
  if (!rixaTrack_setInfo(t, gensym(key), &a)) ok = false;
}

int32_t capacityFor(int32_t count) {
  int64_t c = static_cast<int64_t>(count) * 3 / 2;
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(128, c), INT32_MAX));
}

std::string trackName(const ImportContext &ctx, const TrackRecord &r, const std::string &suffix) {
  std::string dashSuffix = suffix.empty() ? "" : "-" + suffix;
  std::string name;
  if (ctx.prefix.empty()) {
    if (r.name.empty()) return "";
    name = r.name + dashSuffix;
  } else if (!r.name.empty()) {
    name = ctx.prefix + "-" + r.name + dashSuffix;
  } else if (ctx.musicTracks <= 1) {
    name = ctx.prefix + dashSuffix;
  } else {
    name = ctx.prefix + "-" + std::to_string(r.number + 1) + dashSuffix;
  }
  if (name.size() > kMaxName) name.resize(kMaxName);
  return name;
}

// Makes a track with its info and keeps it in the list of made tracks; null when memory runs out.
RixaTrackSt *appendTrack(ImportContext &ctx, const TrackRecord &r, int32_t count, int32_t cols,
                         int32_t nonNum, const std::string &suffix) {
  RixaTrackSt *t = rixaTrack_createEmpty(capacityFor(count), 1, cols, nonNum, 1, 0);
  if (!t) {
    ctx.outOfMemory = true;
    return nullptr;
  }
  try {
    ctx.made.push_back({t, trackName(ctx, r, suffix)});
  } catch (const std::bad_alloc &) {
    rixaTrack_delete(t);
    ctx.outOfMemory = true;
    return nullptr;
  }
  bool ok = true;
  setInfoLong(t, "MIDI.Track", r.number, ok);
  if (!ok) ctx.outOfMemory = true;
  return t;
}

void createValueTrack(ImportContext &ctx, const TrackRecord &r, ValueSlot &slot, int channel, int number,
                      const char *type, const char *gui) {
  if (slot.count <= 0) return;
  char suffix[64];
  if (ctx.musicTracks <= 1 || !r.name.empty())
    snprintf(suffix, sizeof suffix, "ch%d-%s", channel, type);
  else
    snprintf(suffix, sizeof suffix, "%d-ch%d-%s", r.number + 1, channel, type);
  RixaTrackSt *t = appendTrack(ctx, r, slot.count, 1, RIXA_NONNUM_NONE, suffix);
  if (!t) return;
  bool ok = true;
  setInfoLong(t, "MIDI.Channel", channel, ok);
  if (number >= 0) setInfoLong(t, "MIDI.Number", number, ok);
  setInfoSymbol(t, "MIDI.Type", type, ok);
  setInfoSymbol(t, "gui", gui, ok);
  if (!ok) ctx.outOfMemory = true;
  slot.track = t;
  ++ctx.valueTracks;
}

// The tracks of one MIDI track, in the order they are added: notes, texts, then per channel
// pp0..pp127, cc0..cc127, pc, cp, pb.
void createTracks(ImportContext &ctx, TrackRecord &r) {
  bool ok = true;
  if (r.noteCount > 0 && (r.noteTrack = appendTrack(ctx, r, r.noteCount, 4, RIXA_NONNUM_NONE, ""))) {
    static const char *const columns[4] = {"pitch", "duration", "velocity", "channel"};
    for (int c = 0; c < 4; ++c) rixaTrack_setMxColName(r.noteTrack, c, gensym(columns[c]));
    setInfoSymbol(r.noteTrack, "MIDI.Type", "note", ok);
    setInfoSymbol(r.noteTrack, "gui", "score", ok);
  }
  if (r.textCount > 0 && (r.textTrack = appendTrack(ctx, r, r.textCount, 0, RIXA_NONNUM_LABEL, "text"))) {
    setInfoSymbol(r.textTrack, "MIDI.Type", "text", ok);
    setInfoSymbol(r.textTrack, "gui", "markers", ok);
  }
  if (!ok) ctx.outOfMemory = true;
  for (int ch = 0; ch < kChannels; ++ch) {
    char type[16];
    for (int k = 0; r.pressure && k < kKeys; ++k) {
      snprintf(type, sizeof type, "pp%d", k);
      createValueTrack(ctx, r, r.pressure->slot[ch][k], ch + 1, k, type, "bpf");
    }
    for (int k = 0; r.controller && k < kKeys; ++k) {
      snprintf(type, sizeof type, "cc%d", k);
      createValueTrack(ctx, r, r.controller->slot[ch][k], ch + 1, k, type, "bpf");
    }
    createValueTrack(ctx, r, r.program[ch], ch + 1, -1, "pc", "markers");
    createValueTrack(ctx, r, r.channelPressure[ch], ch + 1, -1, "cp", "bpf");
    createValueTrack(ctx, r, r.pitchBend[ch], ch + 1, -1, "pb", "bpf");
  }
}

// ---- reader callbacks ---------------------------------------------------------------------------

void read_header(MidiFileSt *f, int format, int tracks) { contextOf(f)->musicTracks = tracks; }

void read_track_start(MidiFileSt *f, int number) {
  ImportContext &ctx = *contextOf(f);
  ctx.current = nullptr;
  for (auto &row : ctx.open)
    for (OpenNote &n : row) n = OpenNote();
  if (number < 0) return;
  if (ctx.pass == 0) {
    try {
      if (ctx.records.size() <= static_cast<size_t>(number))
        ctx.records.resize(static_cast<size_t>(number) + 1);
      ctx.records[static_cast<size_t>(number)] = std::make_unique<TrackRecord>();
    } catch (const std::bad_alloc &) {
      ctx.outOfMemory = true;
      return;
    }
    ctx.records[static_cast<size_t>(number)]->number = number;
  }
  if (static_cast<size_t>(number) < ctx.records.size())
    ctx.current = ctx.records[static_cast<size_t>(number)].get();
}

void endNote(RixaTrackSt *t, int32_t frame, double time) {
  rixaTrack_setMatrixElement(t, frame, 0, 1, static_cast<float>(time - rixaTrack_getTimeTag(t, frame)));
}

void appendValue(RixaTrackSt *t, double time, float value) {
  if (!t || rixaTrack_append(t, 1, 0, 0) != 1) return;
  int32_t i = t->size - 1;
  rixaTrack_setMatrixElement(t, i, 0, 0, value);
  t->timeTags[i] = time;
}

// The slot of (channel, key) in a table made on the first count; null while filling without a table.
ValueSlot *keySlot(ImportContext &ctx, std::unique_ptr<KeySlots> &table, int ch, int key) {
  if (!table) {
    if (ctx.pass != 0) return nullptr;
    table = std::make_unique<KeySlots>();
  }
  return &table->slot[ch][key];
}

void read_channel_message(MidiFileSt *f, int kind, int channel, int data1, int data2) {
  ImportContext &ctx = *contextOf(f);
  TrackRecord *r = ctx.current;
  if (!r) return;
  const int ch = channel - 1;
  const double t = f->time;
  if (kind == 0) {
    OpenNote &n = ctx.open[ch][data1];
    if (ctx.pass == 0) {
      if (data2 > 0) ++r->noteCount;
      return;
    }
    RixaTrackSt *track = r->noteTrack;
    if (!track) return;
    if (data2 > 0) {
      if (n.frame >= 0) endNote(track, n.frame, t);
      if (rixaTrack_append(track, 1, 0, 0) != 1) return;  // full: the rest is dropped
      int32_t i = track->size - 1;
      float *v = rixaTrack_getFrameData(track, i);
      v[0] = static_cast<float>(data1);
      v[1] = 0.0f;
      v[2] = static_cast<float>(data2);
      v[3] = static_cast<float>(channel);
      track->timeTags[i] = t;
      n.frame = i;
      ++n.sounding;
    } else if (n.frame >= 0) {
      if (n.sounding <= 1) {
        endNote(track, n.frame, t);
        n = OpenNote();
      } else {
        --n.sounding;
      }
    }
    return;
  }
  ValueSlot *slot;
  float value;
  switch (kind) {
    case 1:
      slot = keySlot(ctx, r->pressure, ch, data1), value = static_cast<float>(data2);
      break;
    case 2:
      slot = keySlot(ctx, r->controller, ch, data1), value = static_cast<float>(data2);
      break;
    case 3:
      slot = &r->program[ch], value = static_cast<float>(data1);
      break;
    case 4:
      slot = &r->channelPressure[ch], value = static_cast<float>(data1);
      break;
    default:
      slot = &r->pitchBend[ch], value = static_cast<float>(data2 * 128 + data1);
      break;
  }
  if (!slot) return;
  if (ctx.pass == 0)
    ++slot->count;
  else
    appendValue(slot->track, t, value);
}

void read_meta(MidiFileSt *f, int type, int length, const unsigned char *bytes) {
  ImportContext &ctx = *contextOf(f);
  TrackRecord *r = ctx.current;
  if (!r) return;
  if (type == 1 || type == 2 || type == 5 || type == 6 || type == 7) {
    if (ctx.pass == 0) {
      ++r->textCount;
      return;
    }
    RixaTrackSt *t = r->textTrack;
    if (!t || rixaTrack_append(t, 1, 0, 0) != 1) return;
    int32_t i = t->size - 1;
    std::string text(reinterpret_cast<const char *>(bytes),
                     std::min<size_t>(static_cast<size_t>(length), kMaxName));
    t->nonNumData[i] = gensym(text.c_str());
    t->timeTags[i] = f->time;
  } else if ((type == 3 || type == 4) && ctx.pass == 0 && !r->named) {
    // The first track or instrument name that says anything names the track.
    r->name = withoutBlanks(bytes, length);
    r->named = !r->name.empty();
  }
}

void read_track_end(MidiFileSt *f, int number) {
  ImportContext &ctx = *contextOf(f);
  if (ctx.pass == 1 && ctx.current && ctx.current->noteTrack) {
    for (auto &row : ctx.open)
      for (OpenNote &n : row)
        if (n.frame >= 0) endNote(ctx.current->noteTrack, n.frame, f->time);
  }
  for (auto &row : ctx.open)
    for (OpenNote &n : row) n = OpenNote();
  ctx.current = nullptr;
}

void read_tempo(MidiFileSt *, int) {}
void read_time_signature(MidiFileSt *, int, int, int, int) {}

// Hands the made tracks to the container. A name already given to a track of this import leaves
// the later track unnamed; a name of a track from before the import replaces that track.
void addMade(ImportContext &ctx, RixaContainerSt *container, int32_t buffer) {
  std::set<std::string> used;
  size_t i = 0;
  for (; i < ctx.made.size(); ++i) {
    MadeTrack &m = ctx.made[i];
    t_symbol *name = nullptr;
    if (!m.name.empty() && used.insert(m.name).second) name = gensym(m.name.c_str());
    if (rixaContainer_addTrackSilently(container, buffer, m.track, name) < 0) break;
  }
  if (i < ctx.made.size()) {
    rixaImport_error("midi import: out of memory, %d tracks not added",
                     static_cast<int>(ctx.made.size() - i));
    for (; i < ctx.made.size(); ++i) rixaTrack_delete(ctx.made[i].track);
  }
  ctx.made.clear();
}

struct CloseMidiFile {
  void operator()(MidiFileSt *f) const { midifile_close(f); }
};

// Where reading stopped, for the console: "<what> in track <n> at byte <offset>".
std::string damageText(const MidiFileSt *f) {
  char where[96];
  if (f->trackIndex >= 0)
    snprintf(where, sizeof where, " in track %d at byte %lld", f->trackIndex + 1,
             static_cast<long long>(f->errorOffset));
  else
    snprintf(where, sizeof where, " at byte %lld", static_cast<long long>(f->errorOffset));
  return std::string(f->error ? f->error : "damaged") + where;
}

int importMIDI(RixaContainerSt *container, int32_t buffer, const char *prefix, const char *path) {
  std::unique_ptr<MidiFileSt, CloseMidiFile> file(midifile_open_read(path));
  if (!file) return 0;
  MidiFileSt *f = file.get();
  auto ctx = std::make_unique<ImportContext>();
  if (prefix) ctx->prefix = prefix;
  midifile_read_functions_init(&f->functions);
  f->functions.header = read_header;
  f->functions.trackStart = read_track_start;
  f->functions.trackEnd = read_track_end;
  f->functions.channelMessage = read_channel_message;
  f->functions.tempo = read_tempo;
  f->functions.timeSignature = read_time_signature;
  f->functions.meta = read_meta;
  f->userData = ctx.get();

  // Both passes stop at the same damage, if any: the second one reads what the first counted.
  const bool clean = midifile_read(f);
  if (!f->sawHeader) return 0;  // not a MIDI file: the next reader may try it
  const std::string damage = clean ? "" : damageText(f);
  if (!ctx->outOfMemory) {
    for (auto &r : ctx->records)
      if (r) createTracks(*ctx, *r);
    ctx->pass = 1;
    midifile_reset(f);
    if (!ctx->outOfMemory) midifile_read(f);
  }
  file.reset();
  if (ctx->outOfMemory) {
    rixaImport_error("midi import: out of memory reading '%s'", path);
    return -1;  // the context frees the tracks made
  }
  const int made = static_cast<int>(ctx->made.size());
  // A sound file answers as it declares; a damaged one with what it gave.
  const int result = clean ? ctx->musicTracks + ctx->valueTracks : made;
  if (result <= 0) {
    if (clean)
      rixaImport_error("midi import: no tracks in MIDI file '%s'", path);
    else
      rixaImport_error("midi import: cannot read MIDI file '%s': %s", path, damage.c_str());
    return -1;
  }
  if (!clean)
    rixaImport_error("midi import: MIDI file '%s' is damaged (%s); kept %d track%s read before it", path,
                     damage.c_str(), made, made == 1 ? "" : "s");
  int32_t b = std::max(0, std::min(buffer, container->numBuffers - 1));
  addMade(*ctx, container, b);
  rixaContainer_callListeners(container, RIXA_CONTAINER_REPLACED, -1, nullptr);
  return result;
}

}  // namespace

int rixaContainer_importMIDI(RixaContainerSt *container, int32_t buffer, const char *prefix, const char *path,
                             const char *selection) {
  if (!container || !path) return 0;
  try {
    return importMIDI(container, buffer, prefix, path);
  } catch (const std::bad_alloc &) {
    rixaImport_error("midi import: out of memory reading '%s'", path);
    return -1;
  }
}
