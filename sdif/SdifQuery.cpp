// The query tree: one pass over a file's headers counts which frame and matrix signatures occur
// on which streams, how often, over which times and with which sizes.
#include "sdif/SdifQuery.h"

#include "SdifPrivate.h"

#include <cfloat>
#include <cstdlib>

namespace {

// Two separate tests, not an else: on an empty range (lo at DBL_MAX, hi at -DBL_MAX) the first
// value, say 2.5, must set both ends.
void widen(double* lo, double* hi, double value) {
  if (value < *lo) *lo = value;
  if (value > *hi) *hi = value;
}

void emptyElem(SdifQueryTreeElem* e, SdifSignature sig, int parent, long long stream) {
  e->sig = sig;
  e->count = 0;
  e->parent = parent;
  e->stream = stream;
  // An inverted range, minimum above maximum, means no value was seen. CountFrame leaves the row
  // and column ranges this way, CountMatrix the time and matrix-count ranges.
  e->tmin = e->matmin = e->ncmin = e->nrmin = DBL_MAX;
  e->tmax = e->matmax = e->ncmax = e->nrmax = -DBL_MAX;
}

}  // namespace

SdifQueryTree* SdifCreateQueryTree(int capacity) {
  SdifQueryTree* tree = static_cast<SdifQueryTree*>(calloc(1, sizeof(SdifQueryTree)));
  if (!tree) {
    _SdifError(eAllocFail, "SdifQueryTree");
    return nullptr;
  }
  // GetSigIndex falls back to index allocated - 1, which needs at least one entry to exist.
  if (capacity < 1) capacity = 1;
  tree->elems = static_cast<SdifQueryTreeElem*>(calloc((size_t)capacity, sizeof(SdifQueryTreeElem)));
  if (!tree->elems) {
    free(tree);
    _SdifError(eAllocFail, "SdifQueryTree->elems");
    return nullptr;
  }
  tree->allocated = capacity;
  return SdifInitQueryTree(tree);
}

void SdifFreeQueryTree(SdifQueryTree* tree) {
  if (!tree) return;
  free(tree->elems);
  free(tree);
}

// Entries are not cleared here: with num back at 0, emptyElem resets each one when GetSigIndex
// hands it out again.
SdifQueryTree* SdifInitQueryTree(SdifQueryTree* tree) {
  tree->num = 0;
  tree->nbmatrix = 0;
  tree->current = 0;
  tree->overflowed = 0;
  tree->tmin = DBL_MAX;
  tree->tmax = -DBL_MAX;
  return tree;
}

// Frames are looked up with parent -1 and their stream, matrices with the frame entry's index and
// stream -1, so one matrix signature under two streams gets two entries.
int GetSigIndex(SdifQueryTree* tree, SdifSignature signature, int parent, long long stream) {
  for (int i = 0; i < tree->num; ++i) {
    const SdifQueryTreeElem& e = tree->elems[i];
    if (e.sig == signature && e.parent == parent && e.stream == stream) return i;
  }
  if (tree->num >= tree->allocated) {
    // Counting goes on into the last entry, as the importers expect, rather than ending the read.
    if (!tree->overflowed)
      _SdifFErrorf(nullptr, eUnInterpretable, "Too many different signatures, can't handle more than %d!\n",
                   tree->allocated);
    tree->overflowed = 1;
    return tree->allocated - 1;
  }
  emptyElem(&tree->elems[tree->num], signature, parent, stream);
  // Counts distinct matrix entries, not matrices read.
  if (parent != -1) tree->nbmatrix++;
  return tree->num++;
}

int CountFrame(SdifFileP file, void* userdata) {
  SdifQueryTree* tree = static_cast<SdifQueryTree*>(userdata);
  SdifFrameHeaderP h = file->CurrFramH;
  int index = GetSigIndex(tree, h->Signature, -1, (long long)h->NumID);
  SdifQueryTreeElem* e = &tree->elems[index];
  e->count++;
  widen(&tree->tmin, &tree->tmax, h->Time);
  widen(&e->tmin, &e->tmax, h->Time);
  widen(&e->matmin, &e->matmax, h->NbMatrix);
  // CountMatrix uses this as the parent, so a frame must be counted before its matrices.
  tree->current = index;
  return 1;
}

int CountMatrix(SdifFileP file, int matrixIndex, void* userdata) {
  SdifQueryTree* tree = static_cast<SdifQueryTree*>(userdata);
  SdifMatrixHeaderP h = file->CurrMtrxH;
  int index = GetSigIndex(tree, h->Signature, tree->current, -1);
  SdifQueryTreeElem* e = &tree->elems[index];
  e->count++;
  widen(&e->nrmin, &e->nrmax, h->NbRow);
  widen(&e->ncmin, &e->ncmax, h->NbCol);
  return 0;
}

// The tree is not reset first, so successive calls add up unless SdifInitQueryTree runs between
// them.
size_t SdifQuery(const char* name, SdifOpenFileCallback openFile, SdifQueryTree* tree) {
  return SdifReadFile(name, openFile, CountFrame, CountMatrix, nullptr, nullptr, tree);
}
