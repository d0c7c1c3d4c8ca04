// Writers of the text forms of type definitions, name-value tables and stream-id tables.
#pragma once

#include "sdif/sdif.h"

// Onto the file's binary stream; each returns the bytes written.
size_t SdifFPutAllType(SdifFileP file);
size_t SdifFPutAllMatrixType(SdifFileP file);
size_t SdifFPutOneMatrixType(SdifFileP file, SdifMatrixTypeP matrixType);
size_t SdifFPutAllFrameType(SdifFileP file);
size_t SdifFPutOneFrameType(SdifFileP file, SdifFrameTypeP frameType);
size_t SdifFPutOneComponent(SdifFileP file, SdifComponentP component);
size_t SdifFPutNameValueLCurrNVT(SdifFileP file);
size_t SdifFPutOneNameValue(SdifFileP file, SdifNameValueP entry);
size_t SdifFPutAllStreamID(SdifFileP file);
size_t SdifFPutOneStreamID(SdifFileP file, SdifStreamIDP streamId);
size_t SdifFPutSignature(SdifFileP file, SdifSignature signature);

// Into a growing string (the text of a text matrix); only user types and own parts are written.
SdifStringP SdifFAllMatrixTypeToSdifString(SdifFileP file, SdifStringP string);
SdifStringP SdifFOneMatrixTypeToSdifString(SdifMatrixTypeP matrixType, SdifStringP string);
SdifStringP SdifFAllFrameTypeToSdifString(SdifFileP file, SdifStringP string);
SdifStringP SdifFOneFrameTypeToSdifString(SdifFrameTypeP frameType, SdifStringP string);
SdifStringP SdifFOneComponentToSdifString(SdifComponentP component, SdifStringP string);
SdifStringP SdifFNameValueLCurrNVTtoSdifString(SdifFileP file, SdifStringP string);
SdifStringP SdifFAllStreamIDToSdifString(SdifFileP file, SdifStringP string);
SdifStringP SdifFOneStreamIDToSdifString(SdifStringP string, SdifStreamIDP streamId);
