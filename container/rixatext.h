// Plain-text tracks: the tokenizer, the import of one track from a text file and the export.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "host/host.h"
#include "rixacontainer.h"
#include "rixareference.h"
#include "rixatrack.h"

// RIXA_TEXTFILE_BLOCK: the first bytes the import looks at to tell text from binary files;
// RIXA_TEXTFILE_BUFFER: the bytes read at a time; RIXA_TEXTFILE_MAX_TOKEN: the characters a token
// holds without an allocation (a longer one is kept whole all the same).
enum { RIXA_TEXTFILE_BLOCK = 512, RIXA_TEXTFILE_BUFFER = 16384, RIXA_TEXTFILE_MAX_TOKEN = 1023 };

// Reader of one text file, in blocks of RIXA_TEXTFILE_BUFFER bytes. Owns the open file until
// textfile_close.
typedef struct RixaTextFileSt {
  const char *path;
  FILE *file;
  unsigned char buffer[RIXA_TEXTFILE_BUFFER];
  int32_t bufferSize;
  int32_t position;
  // With checkText set, each block is checked as it is read: the reader ends before the first
  // byte that is no text (a control byte other than tab, line feed, vertical tab, form feed and
  // carriage return, or a run of 4 or more bytes that are no UTF-8), recorded in notTextAt (file
  // offset, -1 while all is text) and notTextWhy.
  int32_t checkText;
  int64_t blockStart;  // file offset of the block in the buffer
  int64_t notTextAt;
  const char *notTextWhy;
  int32_t utf8Need;  // continuation bytes the sequence being read still needs
  int32_t utf8Seen;  // bytes of that sequence so far
  int32_t badRun;    // bytes in a row that are no UTF-8
  int64_t badRunStart;
} RixaTextFileSt;

// Returns 1 when the file is open for reading, else 0.
int textfile_open(RixaTextFileSt *reader, const char *path);
void textfile_close(RixaTextFileSt *reader);
void textfile_rewind(RixaTextFileSt *reader);
// Next token: 1 with the atom (long, float, symbol or nothing) and the terminator, the first of
// these among the blanks after it: 10 line feed, 13 carriage return, 9 tab, 32 space; 0 for none.
// A token is whole however long.
int textfile_read(RixaTextFileSt *reader, t_atom *atom, int *terminator);

// Reads one track from a text file and adds it to the buffer under the name (or unnamed). Returns
// 1 when a track was added; 0, silently, when the file cannot be opened (the caller says the file
// could not be read); -1, with one console error and nothing added, when the file is no text
// (binary bytes, see RixaTextFileSt), holds no complete data, or the track cannot be made. The
// description may be null. Caller holds the container's exclusive lock.
int rixaContainer_importPlainText(RixaContainerSt *container, int32_t buffer, const char *trackName,
                                  const char *path, const char *selection,
                                  const RixaTrackDescriptionSt *desc);
// Writes one line per frame into a new file put in the path's place once complete. Returns the
// frames written; 0 when the track is empty (nothing is written) or the write failed, which says
// why in one error line and leaves the file there was as it was.
int32_t rixaTrack_exportPlainText(const RixaTrackSt *track, const char *path);
