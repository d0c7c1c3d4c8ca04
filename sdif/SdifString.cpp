// Growing text buffers that can be read back character by character.
#include <cstdlib>
#include <cstring>

#include "SdifPrivate.h"
#include "sdif/sdif.h"

namespace {
constexpr size_t kGranule = 128;
}

SdifStringP SdifStringNew(void) {
  SdifStringP string = static_cast<SdifStringP>(malloc(sizeof(SdifString)));
  if (!string) {
    _SdifError(eAllocFail, "SdifString Memory Allocation");
    return nullptr;
  }
  string->str = static_cast<char *>(calloc(kGranule, 1));
  if (!string->str) {
    free(string);
    _SdifError(eAllocFail, "SdifString Memory Allocation");
    return nullptr;
  }
  string->TotalSize = kGranule;
  string->SizeW = 0;
  string->NbCharRead = 0;
  return string;
}

void SdifStringFree(SdifStringP string) {
  if (!string) return;
  free(string->str);
  free(string);
}

int SdifStringAppend(SdifStringP string, const char *text) {
  return SdifStringAppendBytes(string, text, strlen(text));
}

int SdifStringAppendBytes(SdifStringP string, const char *bytes, size_t added) {
  if (string->TotalSize - string->SizeW < added + 1) {
    // Doubling keeps a long text built piece by piece (a table of many entries) linear.
    size_t over = string->SizeW + added - string->TotalSize;
    size_t capacity = string->TotalSize + kGranule + over / kGranule * kGranule;
    if (capacity < string->TotalSize * 2) capacity = string->TotalSize * 2;
    char *grown = static_cast<char *>(realloc(string->str, capacity));
    if (!grown) {
      fputs("No more memory available!!!\n", stderr);
      return 0;
    }
    string->str = grown;
    string->TotalSize = capacity;
  }
  memcpy(string->str + string->SizeW, bytes, added);
  string->SizeW += added;
  string->str[string->SizeW] = '\0';
  return 1;
}

// The character at the read position (as unsigned char), EOF once every character was read.
int SdifStringGetC(SdifStringP string) {
  if (string->NbCharRead >= string->SizeW) return EOF;
  return (unsigned char)string->str[string->NbCharRead++];
}

int SdifStringUngetC(SdifStringP string) {
  if (string->NbCharRead == 0) return 0;
  string->NbCharRead--;
  return 1;
}

int SdifStringIsEOS(SdifStringP string) { return string->NbCharRead >= string->SizeW; }
