// Readers of the text forms of type definitions, name-value tables and stream-id tables.
#pragma once

#include "sdif/sdif.h"

// From the file's binary stream (selector 's') or text stream ('t'). Whole texts and single
// definitions return the bytes consumed; components, stream-id entries and name-value lines
// return the character that ended them.
size_t SdifFGetAllType(SdifFileP file, int selector);
size_t SdifFGetOneMatrixType(SdifFileP file, int selector);
size_t SdifFGetOneFrameType(SdifFileP file, int selector);
// `name` is a caller's buffer of _SdifStringLen bytes.
int SdifFGetOneComponent(SdifFileP file, int selector, SdifSignature* matrixSignature, char* name,
                         size_t* byteCounter);
size_t SdifFGetAllStreamID(SdifFileP file, int selector);
int SdifFGetOneStreamID(SdifFileP file, int selector, size_t* byteCounter);
size_t SdifFGetNameValueLCurrNVT(SdifFileP file);
int SdifFGetOneNameValue(SdifFileP file, int selector);

// From a growing string (the text of text matrices).
size_t SdifFGetAllTypefromSdifString(SdifFileP file, SdifStringP string);
size_t SdifFGetOneMatrixTypefromSdifString(SdifFileP file, SdifStringP string);
size_t SdifFGetOneFrameTypefromSdifString(SdifFileP file, SdifStringP string);
int SdifFGetOneComponentfromSdifString(SdifFileP file, SdifStringP string, SdifSignature* matrixSignature,
                                       char* name);
size_t SdifFGetAllStreamIDfromSdifString(SdifFileP file, SdifStringP string);
int SdifFGetOneStreamIDfromSdifString(SdifFileP file, SdifStringP string);
// Parses "name\tvalue\n" lines of `text` (changed in place) into the current name-value table;
// 1 at the end of the text, 0 at a line without tab or line feed.
int SdifFNameValueLCurrNVTfromString(SdifFileP file, char* text);

// Replaces every tab and line feed of the text by a blank, in place.
char* SdifStringToNV(char* text);
