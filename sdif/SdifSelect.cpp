// Selections: the record that says which streams, frames, matrices, rows, columns and times to read.
#include "sdif/sdif.h"

#include "SdifPrivate.h"
#include "sdif/SdifSelect.h"

#include <cstdlib>
#include <cstring>

// Creates, initialises and frees selection records, and splits a name such as file::selection at
// its last "::". SdifGetFilenameAndSelection drives the split: SdifInitSelection copies the part
// before the separator and rebuilds the lists and masks, then the parser fills them from the part
// after it. A cleared mask is open and so restricts nothing. Initialising frees what the record
// held, so a new record must start zeroed, as SdifCreateSelection makes it.
void SdifInitIntMask(SdifSelectIntMaskP mask) {
  mask->num = 0;
  mask->max = 0;
  mask->mask = nullptr;
  mask->openend = 1;
}

void SdifKillSelectElement(void* element) { free(element); }

SdifSelectionP SdifCreateSelection(void) {
  SdifSelectionP selection = static_cast<SdifSelectionP>(calloc(1, sizeof(SdifSelection)));
  if (!selection) _SdifError(eAllocFail, "Selection allocation");
  return selection;
}

int SdifInitSelectionLists(SdifSelectionP selection) {
  SdifListP* lists[] = {&selection->stream, &selection->frame, &selection->matrix,
                        &selection->column, &selection->row,   &selection->time};
  for (SdifListP* list : lists) *list = SdifCreateList(SdifKillSelectElement);
  SdifInitIntMask(&selection->streamidmask);
  SdifInitIntMask(&selection->rowmask);
  SdifInitIntMask(&selection->colmask);
  // Checked only once the lists and masks are all set, so a record that failed here can still go
  // to SdifFreeSelectionLists.
  for (SdifListP* list : lists)
    if (!*list) return 0;
  return 1;
}

int SdifFreeSelectionLists(SdifSelectionP selection) {
  SdifListP* lists[] = {&selection->stream, &selection->frame, &selection->matrix,
                        &selection->column, &selection->row,   &selection->time};
  for (SdifListP* list : lists) {
    if (*list) SdifKillList(*list);
    *list = nullptr;
  }
  SdifSelectIntMaskP masks[] = {&selection->streamidmask, &selection->rowmask, &selection->colmask};
  for (SdifSelectIntMaskP mask : masks) {
    free(mask->mask);
    // Leaves a null pointer behind, so a second call finds nothing to free, and opens the mask
    // again.
    SdifInitIntMask(mask);
  }
  return 1;
}

const char* SdifBaseName(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

const char* SdifSelectFindSelection(const char* name) {
  if (!name) return nullptr;
  const char* found = nullptr;
  // Steps one character, not two, so overlapping pairs count: in "a:::b" the last match starts at
  // index 2, giving the file "a:" and the selection "b".
  for (const char* p = strstr(name, "::"); p; p = strstr(p + 1, "::")) found = p;
  return found;
}

int SdifInitSelection(SdifSelectionP selection, const char* name, size_t length) {
  free(selection->filename);
  selection->filename = SdifCreateStrNCpy(name ? name : "", (name ? length : 0) + 1);
  // Points into filename, so it is not freed on its own and must be renewed whenever filename
  // changes.
  selection->basename = selection->filename ? const_cast<char*>(SdifBaseName(selection->filename)) : nullptr;
  SdifFreeSelectionLists(selection);
  return SdifInitSelectionLists(selection) && selection->filename ? 1 : 0;
}

char* SdifGetFilenameAndSelection(const char* name, SdifSelectionP selection) {
  const char* split = SdifSelectFindSelection(name);
  size_t length = name ? (split ? (size_t)(split - name) : strlen(name)) : 0;
  if (!SdifInitSelection(selection, name, length)) return nullptr;
  if (split) SdifParseSelection(selection, split + 2);
  return selection->filename;
}

int SdifFreeSelection(SdifSelectionP selection) {
  if (!selection) return 0;
  if (!selection->filename)
    _SdifError(eFreeNull, "Selection->filename");
  else
    free(selection->filename);
  SdifFreeSelectionLists(selection);
  free(selection);
  return 1;
}

// The grammar lives with the selection parser; this is the name the file code calls.
int SdifParseSelection(SdifSelectionP selection, const char* text) { return SdifParseSelectionText(selection, text); }
