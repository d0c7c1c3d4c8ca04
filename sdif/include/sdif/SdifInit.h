// Initialisation of the SDIF library and its predefined types.
#pragma once

#include "sdif/sdif.h"

// The built-in type text loaded when no types file is found.
extern const char* const SdifTypesDefinitionText;

// Types file name used when SDIFTYPES is not set.
#define _SdifTypesFileDefault "/usr/local/share/SdifTypes.STYP"

// Initialises the library: thread key, error stream, byte order, selection symbols, and the
// predefined types from `typesFileName` (or SDIFTYPES, a file of that name in the current
// directory, the default path, the built-in text). A second call before SdifGenKill only notes
// the mistake on the library's error stream.
void SdifGenInit(const char* typesFileName);
void SdifGenInitCond(const char* typesFileName);
void SdifGenKill(void);

// The types file SdifGenInit would load for `typesFileName`; the empty text for the built-in
// text. The result is valid until the next call on this thread.
const char* SdifChooseTypesFile(const char* typesFileName);

void SdifFLoadPredefinedTypes(SdifFileP file, const char* name);
void SdifTakeCodedPredefinedTypesfromString(SdifFileP file);
void SdifTakeCodedPredefinedTypes(SdifFileP file);
void SdifPrintVersion(void);
