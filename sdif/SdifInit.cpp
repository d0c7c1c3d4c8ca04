// Initialisation of the SDIF library: per-thread key, error stream, byte order, selection
// symbols, and the process-wide predefined types read from a types file or the built-in text.
#include "sdif/SdifInit.h"

#include "sdif/SdifFGet.h"
#include "sdif/SdifFScan.h"
#include "sdif/SdifSelect.h"

#include "SdifPrivate.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

// One definition per line; matrix types before the frame types that use them, by family.
const char* const SdifTypesDefinitionText =
    "\n"
    "1MTD 1NVT { NVTText }\n"
    "1MTD 1TYP { TYPText }\n"
    "1MTD 1IDS { IDSText }\n"
    "1FTD 1NVT { 1NVT NameValueTable;  }\n"
    "1FTD 1TYP { 1TYP TypeDefinitions;  }\n"
    "1FTD 1IDS { 1IDS StreamInfo;  }\n"
    "\n"
    "1MTD 1GAI { Gain }\n"
    "1FTD 1GAI { 1GAI Gain;  }\n"
    "\n"
    "1MTD IWIN { WindowIdentifier, WindowSize }\n"
    "1MTD 1WIN { Samples }\n"
    "1FTD 1WIN { IWIN WindowInfo;  1WIN Window;  }\n"
    "\n"
    "1MTD 1CHA { Channel1, Channel2 }\n"
    "\n"
    "1MTD 1FQ0 { Frequency, Confidence, Score, RealAmplitude }\n"
    "1FTD 1FQ0 { 1FQ0 FundamentalFrequencyEstimate;  }\n"
    "\n"
    "1MTD 1PIC { Frequency, Amplitude, Phase, Confidence }\n"
    "1FTD 1PIC { 1PIC PickedPeaks;  }\n"
    "1MTD 1TRC { Index, Frequency, Amplitude, Phase }\n"
    "1FTD 1TRC { 1TRC SinusoidalTracks;  }\n"
    "1MTD 1HRM { Index, Frequency, Amplitude, Phase }\n"
    "1FTD 1HRM { 1HRM HarmonicPartials;  }\n"
    "1MTD 1HRE { MeanDeltaFrequency, Harmonicity, WeightedHarmonicity }\n"
    "1FTD 1HRE { 1HRE HarmonicityEstimate;  }\n"
    "\n"
    "1MTD IENV { HighestBinFrequency, ScaleType, BreakFrequency }\n"
    "1MTD 1ENV { Env }\n"
    "1FTD 1ENV { IENV SpectralEnvelopeInfo;  1ENV SpectralEnvelope;  1GAI Gain;  }\n"
    "1MTD ITFC { SamplingRate, Order }\n"
    "1MTD 1CEC { CepstralCoefficients }\n"
    "1FTD 1CEC { 1CEC CepstralCoefs;  }\n"
    "1MTD 1ARA { AutoRegressiveCoefficients }\n"
    "1FTD 1ARA { 1GAI Gain;  1ARA ARACoefs;  }\n"
    "1MTD 1ARK { ReflectionCoefficients }\n"
    "1FTD 1ARK { 1GAI Gain;  1ARK ARKCoefs;  }\n"
    "1MTD 1ARR { AutoCorrelationCoefficients }\n"
    "1FTD 1ARR { 1ARR ARRCoefs;  }\n"
    "\n"
    "1MTD 1FOF { Frequency, Amplitude, BandWidth, Tex, DebAtt, Atten, Phase }\n"
    "1MTD 2RES { Frequency, Amplitude, DecayRate, Phase }\n"
    "1MTD 1RES { Frequency, Amplitude, BandWidth, Saliance, Correction }\n"
    "1MTD 1DIS { Distribution, Amplitude }\n"
    "1FTD 1NOI { 1DIS NoiseDistribution;  }\n"
    "1FTD 1FOB { 1FQ0 FundamentalFrequencyEstimate;  1FOF Formants;  1CHA Channels;  }\n"
    "1FTD 1REB { 1RES Filters;  1CHA Channels;  }\n"
    "\n"
    "1MTD ISTF { DFTPeriod, WindowDuration, FFTSize }\n"
    "1MTD 1STF { Real, Imaginary }\n"
    "1FTD ISTF { ISTF FourierTransformInfo;  }\n"
    "1FTD 1STF { ISTF FourierTransformInfo;  1STF FourierTransform;  1WIN Window;  }\n"
    "\n"
    "1MTD INRG { Scale, NormalisationFactor }\n"
    "1MTD 1NRG { Energy }\n"
    "1FTD 1NRG { INRG ScaleAndFactor;  1NRG Energy;  IWIN WindowInfo;  1WIN Window;  }\n"
    "\n"
    "1MTD 1BND { LowerFrequencyLimit, UpperFrequencyLimit }\n"
    "1FTD 1BND { 1BND Bands;  }\n"
    "\n"
    "1MTD ITDS { SamplingRate }\n"
    "1MTD 1TDS { Sample }\n"
    "\n"
    "1MTD 1PEM { Identifier, Parameter1, Parameter2, Parameter3 }\n"
    "1MTD ITMR { Index, Frequency, Amplitude, Phase }\n"
    "1MTD ITMI { Index }\n"
    "1MTD 1BEG { Id }\n"
    "1MTD 1END { Id }\n"
    "1MTD 1SEG { Confidence }\n"
    "1MTD 1LAB { Chars }\n"
    "1FTD 1SEG { 1SEG Segmentation;  }\n"
    "1FTD 1MRK { 1BEG SegmentStart;  1END SegmentEnd;  1SEG Segmentation;  1LAB Label;  1PEM PeriodMarker;  "
    "ITMR TransientMarkerRepresentation;  ITMI TransientMarkerIdentifier;  }\n"
    "\n"
    "1MTD 1VUN { VoicingCoefficient }\n"
    "1MTD 1VUF { CuttingFrequency }\n"
    "1FTD 1VUV { 1VUN VoicedUnvoicedNorm;  1VUF VoicedUnvoicedFreq;  }\n"
    "\n"
    "1MTD 1MID { Status, Data1, Data2 }\n"
    "1MTD 1SYX { Data }\n"
    "1FTD 1MID { 1MID MIDIEvent;  1SYX MIDISystemExclusive;  }\n"
    "\n"
    "1MTD EMPM { Value, Index }\n"
    "1MTD EMJR { Record }\n"
    "1FTD EFPM { EMPM Tableau;  EMJR EndRecording;  }\n";

namespace {

// Null and empty paths count as absent. The test asks only whether the path exists, so opening it
// can still fail later.
bool exists(const char* path) { return path && *path && access(path, F_OK) == 0; }

}  // namespace

// A name given by the caller wins and is returned without a check that it exists. Otherwise the
// candidate is SDIFTYPES, or the default when the variable is unset, and a file with the same base
// name in the working directory goes ahead of it. With SDIFTYPES=/data/my.types, a my.types in the
// working directory yields "my.types"; without one the full path comes back, again unchecked. The
// default path is returned only if it exists. The last resort is an empty name, which makes
// SdifFLoadPredefinedTypes use the built-in text.
const char* SdifChooseTypesFile(const char* typesFileName) {
  // The returned pointer refers to this per-thread buffer, so it lasts only until the next call on
  // the same thread.
  static thread_local std::string chosen;
  if (typesFileName && *typesFileName) return chosen.assign(typesFileName).c_str();
  const char* env = getenv("SDIFTYPES");
  const char* candidate = env ? env : _SdifTypesFileDefault;
  const char* slash = strrchr(candidate, '/');
  const char* base = slash ? slash + 1 : candidate;
  if (exists(base)) return chosen.assign(base).c_str();
  if (env) return chosen.assign(env).c_str();
  if (exists(_SdifTypesFileDefault)) return chosen.assign(_SdifTypesFileDefault).c_str();
  return chosen.assign("").c_str();
}

// The built-in text reaches the parser as a string object that lives only for this call. If that
// object cannot be created, the file is left as it was.
void SdifTakeCodedPredefinedTypesfromString(SdifFileP file) {
  SdifStringP text = SdifStringNew();
  if (!text) return;
  if (!SdifStringAppend(text, SdifTypesDefinitionText)) fputs("CANNOT APPEND THE TYPE DEFINITION STRING !!!! \n", stderr);
  SdifFGetAllTypefromSdifString(file, text);
  SdifStringFree(text);
}

// Works on the file's two type tables without looking for a types file. The file must not be null,
// as it is dereferenced at once.
void SdifTakeCodedPredefinedTypes(SdifFileP file) {
  SdifCreatePredefinedTypes(file->MatrixTypesTable, file->FrameTypesTable);
}

// A null or empty name goes straight to the built-in text without a notice; a name that fails to
// open ends there too, but after one.
void SdifFLoadPredefinedTypes(SdifFileP file, const char* name) {
  if (!file) return;
  if (name && *name) {
    if (SdifFOpenText(file, name, ePredefinedTypes)) {
      // A types file that opens replaces the built-in text, whatever it holds.
      SdifFScanGeneralHeader(file);
      SdifFScanAllASCIIChunks(file);
      // Standard input belongs to the whole process, so it stays open; another stream was needed
      // only for this scan.
      if (file->TextStream && file->TextStream != stdin) fclose(file->TextStream);
      // Clearing the pointer keeps later code from using or closing the finished stream.
      file->TextStream = nullptr;
      return;
    }
    SdifNotice("Load Coded Predefinied Types, it can be incomplete (file not found)\n");
  }
  SdifTakeCodedPredefinedTypesfromString(file);
}

// The thread keys are made before the node stock is touched, since that stock is per-thread data,
// and the predefined types are loaded last. A second call changes nothing but prints a notice,
// which SdifGenInitCond avoids.
void SdifGenInit(const char* typesFileName) {
  if (gSdifInitialised) {
    SdifNotice("SDIF library already initialised");
    return;
  }
  // The flag is raised before the work, so it stays set even when the predefined file cannot be
  // opened. gSdifPredefinedTypes is then null although the library counts as initialised.
  gSdifInitialised = 1;
  SdifCreateThreadKeys();
  if (!SdifStdErr) SdifStdErr = stderr;
  SdifInitMachineType();
  SdifSetStdIOBinary();
  // Lists made before initialisation keep their nodes: only an unused stock is reset.
  if (SdifListNodeStock()->NbStock == 0) SdifInitListNodeStock(_SdifListNodeStockSize);
  SdifInitSelect();

  gSdifPredefinedTypes = SdifFOpen("Predefined", ePredefinedTypes);
  if (!gSdifPredefinedTypes) return;
  // The copy keeps the name independent of the per-thread buffer, which another call to
  // SdifChooseTypesFile would overwrite.
  std::string chosen = SdifChooseTypesFile(typesFileName);
  SdifFLoadPredefinedTypes(gSdifPredefinedTypes, chosen.c_str());
}

void SdifGenInitCond(const char* typesFileName) {
  if (!gSdifInitialised) SdifGenInit(typesFileName);
}

void SdifGenKill(void) {
  if (!gSdifInitialised) return;
  // The file is closed before the stock is drained, because draining frees the blocks that hold
  // the nodes of any list still alive.
  if (gSdifPredefinedTypes) SdifFClose(gSdifPredefinedTypes);
  gSdifPredefinedTypes = nullptr;
  // This empties the stock of the calling thread only.
  SdifDrainListNodeStock();
  gSdifInitialised = 0;
}

void SdifPrintVersion(void) {
  // Lets the version be printed before SdifGenInit has chosen a stream.
  if (!SdifStdErr) SdifStdErr = stderr;
  fprintf(SdifStdErr, "SDIF Library\n");
  fprintf(SdifStdErr, "Format version : %d\n", 3);
  fprintf(SdifStdErr, "Release: %s, %s\n", "1.0.0", __DATE__);
  fflush(SdifStdErr);
}
