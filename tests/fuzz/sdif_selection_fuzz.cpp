// Selection strings: parsed alone and as the end of a file name, then asked about indexes, times
// and signatures, and printed.
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "fuzzsupport.h"
#include "sdif/SdifLib.h"

// Parses one input as an SDIF selection twice, directly and then behind "::" in a file name, each
// time into a fresh selection. Return values are ignored: an input fails only by crashing or
// passing the heap bound.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  rixafuzz::quietSdif();
  rixafuzz::Run run;
  std::string text(reinterpret_cast<const char *>(data), size);
  // Without a zero byte, find gives npos and the whole text stays.
  text = text.substr(0, text.find('\0'));

  SdifSelectionP s = SdifCreateSelection();
  if (!s) return 0;
  SdifInitSelection(s, "f.sdif", 6);
  SdifParseSelectionText(s, text.c_str());
  // The last three straddle the signed 32-bit limit and reach the unsigned maximum.
  static const SdifUInt4 indexes[] = {0, 1, 2, 7, 1000, 2147483647u, 2147483648u, 4294967295u};
  for (SdifUInt4 i : indexes) {
    SdifSelectTestIntMask(&s->streamidmask, i);
    SdifSelectTestIntMask(&s->rowmask, i);
    SdifSelectTestIntMask(&s->colmask, i);
    SdifSelectTestInt(s->stream, i);
  }
  static const double times[] = {-1e300, -1, 0, 0.5, 1, 1e300};
  for (double t : times) SdifSelectTestReal(s->time, t);
  SdifSelectTestSignature(s->frame, SdifStringToSignature("1TRC"));
  SdifSelectTestSignature(s->matrix, SdifStringToSignature("1FQ0"));
  // Static, so millions of runs share one open stream instead of using up descriptors.
  static FILE *nowhere = fopen("/dev/null", "w");
  SdifPrintSelection(nowhere, s, 0);
  SdifPrintSelection(nowhere, s, 1);
  SdifFreeSelection(s);

  s = SdifCreateSelection();
  if (!s) return 0;
  SdifGetFilenameAndSelection(("dir/name.sdif::" + text).c_str(), s);
  SdifFreeSelection(s);
  return 0;
}
