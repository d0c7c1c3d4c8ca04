// The query tree: what frames and matrices a file holds, counted in one pass over its headers.
#pragma once

#include "sdif/SdifReadSimple.h"

// One distinct (signature, parent, stream). Frame entries use tmin/tmax and matmin/matmax,
// matrix entries ncmin/ncmax and nrmin/nrmax; every pair starts at (DBL_MAX, -DBL_MAX).
typedef struct SdifQueryTreeElemS {
  SdifSignature sig;
  int count;
  int parent;         // -1 for a frame entry, else the index of the frame entry of the matrix
  long long stream;   // the stream id of a frame entry, -1 for a matrix entry
  double tmin, tmax;
  double matmin, matmax;
  double ncmin, ncmax;
  double nrmin, nrmax;
} SdifQueryTreeElem;

// Owns `elems` (`allocated` entries, `num` in use). Made and freed by its caller; not locked.
typedef struct SdifQueryTreeS {
  int num;
  int nbmatrix;
  int current;  // entry of the frame being counted
  int allocated;
  SdifQueryTreeElem* elems;
  double tmin, tmax;
  int overflowed;  // 1 once an entry had to be counted into the last one
} SdifQueryTree;

SdifQueryTree* SdifCreateQueryTree(int capacity);
void SdifFreeQueryTree(SdifQueryTree* tree);
SdifQueryTree* SdifInitQueryTree(SdifQueryTree* tree);
// The entry index; when the tree is full, a warning (once per tree) and the last entry's index.
int GetSigIndex(SdifQueryTree* tree, SdifSignature signature, int parent, long long stream);
int CountFrame(SdifFileP file, void* tree);
int CountMatrix(SdifFileP file, int matrixIndex, void* tree);
size_t SdifQuery(const char* name, SdifOpenFileCallback openFile, SdifQueryTree* tree);
