// Writers of the text forms of type definitions, name-value tables and stream-id tables, onto a
// file's binary stream (the intermediate format) and into growing strings for text matrices.
// Types and entries come out in hash-table order, bucket by bucket; only a type's own columns and
// components are written, never what it inherits from its predefined type.
#include "sdif/SdifFPut.h"

#include <cstdarg>
#include <cstring>
#include <new>
#include <vector>

#include "SdifPrivate.h"

namespace {

// The format attribute makes the compiler check every call's arguments against its format string.
// It stands on a separate declaration because GCC does not accept it in this place on a function
// definition.
size_t put(SdifFileP file, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Returns the bytes printed, which the writers below add up. A file without a stream and a failed
// print both give 0, so a sum tells what was written, not whether an error occurred.
size_t put(SdifFileP file, const char *format, ...) {
  if (!file->Stream) return 0;
  va_list args;
  va_start(args, format);
  int n = vfprintf(file->Stream, format, args);
  va_end(args);
  // vfprintf writes straight to the stream, so the file's own record of its position has to be
  // moved on by the same count.
  if (n > 0) SdifFAdvance(file, (size_t)n);
  return n > 0 ? (size_t)n : 0;
}

void append(SdifStringP string, const char *text) { SdifStringAppend(string, text); }

// False for a null type, a missing list and an empty one alike; the writers then put out nothing
// for the type, not even empty braces.
bool hasOwnColumns(SdifMatrixTypeP type) {
  return type && type->ColumnUserList && !SdifListIsEmpty(type->ColumnUserList);
}
bool hasOwnComponents(SdifFrameTypeP type) { return type && type->NbComponentUse > 0; }

// Own components by number: the last NbComponentUse numbers of the type.
template <class F>
void forOwnComponents(SdifFrameTypeP type, F f) {
  // Numbers start at 1. With NbComponent 5 and NbComponentUse 2 the loop starts at 5 - 2 + 1 = 4
  // and visits 4 and 5; the first three are inherited and left out.
  for (SdifUInt4 n = type->NbComponent - type->NbComponentUse + 1; n <= type->NbComponent; ++n) {
    SdifComponentP c = SdifFrameTypeGetNthComponent(type, n);
    if (c) f(c);
  }
}

// The data of a table in its order (bucket by bucket, each chain as linked), gathered by walking
// the chains side by side: the entries of a large table lie all over memory, and one chain walked
// alone waits for each entry in turn where the chains together wait for many at once.
std::vector<void *> dataInTableOrder(SdifHashTableP table) {
  const unsigned int buckets = table->HashSize;
  std::vector<std::vector<void *>> chains(buckets);
  // One cursor per bucket, holding the next node to visit. The cursors are copies, so the table's
  // own chain heads stay unchanged.
  std::vector<SdifHashNP> at(table->Table, table->Table + buckets);
  std::vector<unsigned int> walking;
  for (unsigned int b = 0; b < buckets; ++b)
    if (at[b]) walking.push_back(b);
  while (!walking.empty()) {
    size_t still = 0;
    for (size_t i = 0; i < walking.size(); ++i) {
      const unsigned int b = walking[i];
      SdifHashNP n = at[b];
      if (n->Data) chains[b].push_back(n->Data);
      // Buckets whose chain goes on are packed to the front of the same vector. still never passes
      // i, so only slots already read are overwritten: when the chain of bucket 2 ends, {0, 2, 5}
      // becomes {0, 5}.
      if ((at[b] = n->Next)) walking[still++] = b;
    }
    walking.resize(still);
  }
  std::vector<void *> data;
  data.reserve(table->NbOfData);
  // Joining the chains by bucket undoes the side-by-side visiting order. With a then b in bucket 0
  // and c in bucket 1, the walk meets a, c, b and the result is a, b, c.
  for (const std::vector<void *> &chain : chains) data.insert(data.end(), chain.begin(), chain.end());
  return data;
}

// Calls f on each non-null datum, in the same order whichever path is taken, so a table's size
// does not change the order of the text. f must not add or remove entries: the small-table walk
// reads a node's Next after f returns, and the large-table path holds pointers gathered
// beforehand.
template <class F>
void forEachInTable(SdifHashTableP table, F f) {
  if (!table) return;
  if (table->NbOfData > 256) {
    std::vector<void *> data;
    try {
      data = dataInTableOrder(table);
    } catch (const std::bad_alloc &) {
      // f has not been called yet at this point, so the plain walk repeats no entry.
      data.clear();  // out of memory: walk the chains one by one below
    }
    if (!data.empty()) {
      // Each datum is fetched well before its turn, with the line after it (where a name-value
      // entry keeps its texts).
      constexpr size_t kAhead = 16;
      for (size_t i = 0; i < data.size(); ++i) {
        // The last 16 entries have nothing that far ahead: with 300 entries the last fetch is made
        // at i = 283, for entry 299.
        if (i + kAhead < data.size()) {
          __builtin_prefetch(data[i + kAhead]);
          // The address may lie past the end of a small datum; a prefetch is only a hint and does
          // not fault on it.
          __builtin_prefetch(static_cast<char *>(data[i + kAhead]) + 64);
        }
        f(data[i]);
      }
      return;
    }
  }
  for (unsigned int b = 0; b < table->HashSize; ++b)
    for (SdifHashNP n = table->Table[b]; n; n = n->Next)
      if (n->Data) f(n->Data);
}

}  // namespace

// ---- binary stream ----

size_t SdifFPutSignature(SdifFileP file, SdifSignature signature) {
  // The write call counts signatures, not bytes: one written signature is 4 bytes.
  return SdiffWriteSignature(&signature, file) == 1 ? 4 : 0;
}

size_t SdifFPutOneMatrixType(SdifFileP file, SdifMatrixTypeP type) {
  if (!hasOwnColumns(type)) return 0;
  size_t bytes = put(file, "  %s\t", "1MTD");
  bytes += SdifFPutSignature(file, type->Signature);
  bytes += put(file, "\t{");
  bool first = true;
  for (SdifListNP n = type->ColumnUserList->Head; n; n = n->Next) {
    const char *name = static_cast<SdifColumnDefP>(n->Data)->Name;
    // The separator goes before each name but the first. Names are passed as arguments, never as
    // the format, so a percent sign in one is printed as it is.
    bytes += first ? put(file, "%s", name) : put(file, ", %s", name);
    first = false;
  }
  return bytes + put(file, "}\n");
}

size_t SdifFPutAllMatrixType(SdifFileP file) {
  size_t bytes = 0;
  forEachInTable(file->MatrixTypesTable,
                 [&](void *t) { bytes += SdifFPutOneMatrixType(file, (SdifMatrixTypeP)t); });
  return bytes;
}

size_t SdifFPutOneComponent(SdifFileP file, SdifComponentP component) {
  size_t bytes = put(file, "\t  ");
  bytes += SdifFPutSignature(file, component->MtrxS);
  return bytes + put(file, "\t%s;\n", component->Name);
}

size_t SdifFPutOneFrameType(SdifFileP file, SdifFrameTypeP type) {
  if (!hasOwnComponents(type)) return 0;
  size_t bytes = put(file, "  %s\t", "1FTD");
  bytes += SdifFPutSignature(file, type->Signature);
  bytes += put(file, "\n\t{\n");
  forOwnComponents(type, [&](SdifComponentP c) { bytes += SdifFPutOneComponent(file, c); });
  return bytes + put(file, "\t}\n");
}

size_t SdifFPutAllFrameType(SdifFileP file) {
  size_t bytes = 0;
  forEachInTable(file->FrameTypesTable,
                 [&](void *t) { bytes += SdifFPutOneFrameType(file, (SdifFrameTypeP)t); });
  return bytes;
}

// Matrix types go first because getFrameType, on reading back, tests each component's matrix
// signature against the file's types before it keeps the component.
size_t SdifFPutAllType(SdifFileP file) {
  size_t bytes = put(file, "{\n");
  bytes += SdifFPutAllMatrixType(file);
  bytes += SdifFPutAllFrameType(file);
  return bytes + put(file, "}");
}

size_t SdifFPutOneNameValue(SdifFileP file, SdifNameValueP entry) {
  size_t bytes = put(file, "%s\t", entry->Name);
  return bytes + put(file, "%s;\n", entry->Value);
}

// Without a current table the braces are still written, so the result is an empty list of 3 bytes.
size_t SdifFPutNameValueLCurrNVT(SdifFileP file) {
  size_t bytes = put(file, "{\n");
  SdifNameValueTableP table = file->NameValues ? file->NameValues->CurrNVT : nullptr;
  if (table)
    forEachInTable(table->NVHT, [&](void *e) { bytes += SdifFPutOneNameValue(file, (SdifNameValueP)e); });
  return bytes + put(file, "}");
}

// Stream id 7 with source a and tree way b gives two spaces, then "7 a:b;" and a line feed, 9
// bytes. The space after the number is required by getStreamId, which rejects any other delimiter
// there.
size_t SdifFPutOneStreamID(SdifFileP file, SdifStreamIDP id) {
  size_t bytes = put(file, "  %u ", id->NumID);
  bytes += put(file, "%s:", id->Source);
  return bytes + put(file, "%s;\n", id->TreeWay);
}

size_t SdifFPutAllStreamID(SdifFileP file) {
  size_t bytes = put(file, "{\n");
  if (file->StreamIDsTable)
    forEachInTable(file->StreamIDsTable->SIDHT,
                   [&](void *e) { bytes += SdifFPutOneStreamID(file, (SdifStreamIDP)e); });
  return bytes + put(file, "}");
}

// ---- growing strings ----

SdifStringP SdifFOneMatrixTypeToSdifString(SdifMatrixTypeP type, SdifStringP string) {
  // A type without own columns leaves the string as it was. The spacing differs from the stream
  // form, with two spaces around the signature's front instead of a tab, so the two texts differ
  // in length.
  if (!hasOwnColumns(type)) return string;
  append(string, "  ");
  append(string, "1MTD");
  append(string, "  ");
  append(string, SdifSignatureToString(type->Signature));
  append(string, "\t{");
  for (SdifListNP n = type->ColumnUserList->Head; n; n = n->Next) {
    append(string, static_cast<SdifColumnDefP>(n->Data)->Name);
    if (n->Next) append(string, ", ");
  }
  append(string, "}\n");
  return string;
}

SdifStringP SdifFAllMatrixTypeToSdifString(SdifFileP file, SdifStringP string) {
  forEachInTable(file->MatrixTypesTable,
                 [&](void *t) { SdifFOneMatrixTypeToSdifString((SdifMatrixTypeP)t, string); });
  return string;
}

SdifStringP SdifFOneComponentToSdifString(SdifComponentP component, SdifStringP string) {
  append(string, "\t  ");
  append(string, SdifSignatureToString(component->MtrxS));
  append(string, "\t");
  append(string, component->Name);
  append(string, ";\n");
  return string;
}

SdifStringP SdifFOneFrameTypeToSdifString(SdifFrameTypeP type, SdifStringP string) {
  if (!hasOwnComponents(type)) return string;
  append(string, "  ");
  append(string, "1FTD");
  append(string, "  ");
  append(string, SdifSignatureToString(type->Signature));
  append(string, "\n\t{\n");
  forOwnComponents(type, [&](SdifComponentP c) { SdifFOneComponentToSdifString(c, string); });
  append(string, "\t}\n");
  return string;
}

SdifStringP SdifFAllFrameTypeToSdifString(SdifFileP file, SdifStringP string) {
  forEachInTable(file->FrameTypesTable,
                 [&](void *t) { SdifFOneFrameTypeToSdifString((SdifFrameTypeP)t, string); });
  return string;
}

// Appends name, tab, value and line feed per entry, with neither braces nor semicolon.
// SdifFNameValueLCurrNVTfromString splits at the first tab and the next line feed, so a name must
// hold no tab or line feed and a value no line feed.
SdifStringP SdifFNameValueLCurrNVTtoSdifString(SdifFileP file, SdifStringP string) {
  SdifNameValueTableP table = file->NameValues ? file->NameValues->CurrNVT : nullptr;
  if (!table) return string;
  forEachInTable(table->NVHT, [&](void *e) {
    // One append per entry: a table may hold a hundred thousand of them.
    SdifNameValueP nv = static_cast<SdifNameValueP>(e);
    char line[256];
    const size_t name = strlen(nv->Name), value = strlen(nv->Value);
    // The 2 counts the tab and the line feed; no terminating zero is stored, as the length is
    // passed along. Name and value may thus take 254 bytes together, and longer entries are
    // appended in four pieces with the same text.
    if (name + value + 2 <= sizeof line) {
      memcpy(line, nv->Name, name);
      line[name] = '\t';
      memcpy(line + name + 1, nv->Value, value);
      line[name + 1 + value] = '\n';
      SdifStringAppendBytes(string, line, name + value + 2);
    } else {
      SdifStringAppendBytes(string, nv->Name, name);
      SdifStringAppendBytes(string, "\t", 1);
      SdifStringAppendBytes(string, nv->Value, value);
      SdifStringAppendBytes(string, "\n", 1);
    }
  });
  return string;
}

SdifStringP SdifFOneStreamIDToSdifString(SdifStringP string, SdifStreamIDP id) {
  char number[16];
  // The largest 32-bit number, 4294967295, takes ten digits and a zero byte, so 16 bytes are
  // enough.
  snprintf(number, sizeof number, "%u", id->NumID);
  append(string, " ");
  append(string, number);
  append(string, " ");
  append(string, id->Source);
  append(string, ":");
  append(string, id->TreeWay);
  append(string, ";");
  append(string, "\n");
  return string;
}

// A file without a stream-id table leaves the string unchanged, whereas SdifFPutAllStreamID still
// writes its braces.
SdifStringP SdifFAllStreamIDToSdifString(SdifFileP file, SdifStringP string) {
  if (file->StreamIDsTable)
    forEachInTable(file->StreamIDsTable->SIDHT,
                   [&](void *e) { SdifFOneStreamIDToSdifString(string, (SdifStreamIDP)e); });
  return string;
}
