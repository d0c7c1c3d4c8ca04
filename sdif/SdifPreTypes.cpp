// The compiled-in set of predefined matrix and frame types.
#include "sdif/sdif.h"

#include "SdifPrivate.h"

#include <initializer_list>

namespace {

// Columns go in while ModifMode is still 1, as SdifCreateMatrixType left it, and are numbered in
// list order: for 1FQ0, Frequency gets 1, Mode 2 and Hit 3. They count as the type's own columns,
// since no predefined type is passed, so SdifExistUserMatrixType returns 1 for a table holding
// such a type.
SdifMatrixTypeP makeMatrixType(const char* signature, std::initializer_list<const char*> columns) {
  SdifMatrixTypeP type = SdifCreateMatrixType(SdifStringToSignature(signature), nullptr);
  if (!type) return nullptr;
  for (const char* column : columns) SdifMatrixTypeInsertTailColumnDef(type, column);
  // Must come after the inserts: from here on SdifMatrixTypeInsertTailColumnDef refuses new
  // columns.
  type->ModifMode = 0;
  return type;
}

// Both members are plain texts, so a swapped pair in the lists below would still compile: matrix
// signature first, component name second.
struct ComponentText {
  const char* matrix;
  const char* name;
};

SdifFrameTypeP makeFrameType(const char* signature, std::initializer_list<ComponentText> components) {
  SdifFrameTypeP type = SdifCreateFrameType(SdifStringToSignature(signature), nullptr);
  if (!type) return nullptr;
  for (const ComponentText& c : components) SdifFrameTypePutComponent(type, SdifStringToSignature(c.matrix), c.name);
  type->ModifMode = 0;
  return type;
}

}  // namespace

SdifMatrixTypeP CreateM_1FQ0(void) { return makeMatrixType("1FQ0", {"Frequency", "Mode", "Hit"}); }
SdifMatrixTypeP CreateM_1FOF(void) {
  return makeMatrixType("1FOF", {"Frequency", "Amplitude", "BandWidth", "Tex", "DebAtt", "Atten", "Phase"});
}
SdifMatrixTypeP CreateM_1CHA(void) { return makeMatrixType("1CHA", {"Channel1", "Channel2", "Channel3", "Channel4"}); }
SdifMatrixTypeP CreateM_1RES(void) {
  return makeMatrixType("1RES", {"Frequency", "Amplitude", "BandWidth", "Saliance", "Correction"});
}
SdifMatrixTypeP CreateM_1DIS(void) { return makeMatrixType("1DIS", {"Distribution", "Amplitude"}); }

SdifFrameTypeP CreateF_1FOB(void) {
  return makeFrameType("1FOB", {{"1FQ0", "PitchModeHit"}, {"1FOF", "Formants"}, {"1CHA", "FormantsChannels"}});
}
SdifFrameTypeP CreateF_1REB(void) { return makeFrameType("1REB", {{"1RES", "Filters"}, {"1CHA", "FiltersChannels"}}); }
SdifFrameTypeP CreateF_1NOI(void) { return makeFrameType("1NOI", {{"1DIS", "NoiseInfo"}}); }

// Each type made is either handed to its table or freed, so a second call on the same tables keeps
// the types of the first.
void SdifCreatePredefinedTypes(SdifHashTableP matrixTypes, SdifHashTableP frameTypes) {
  SdifMatrixTypeP (*const matrices[])(void) = {CreateM_1FQ0, CreateM_1FOF, CreateM_1CHA, CreateM_1RES, CreateM_1DIS};
  SdifFrameTypeP (*const frames[])(void) = {CreateF_1FOB, CreateF_1REB, CreateF_1NOI};
  for (auto make : matrices) {
    SdifMatrixTypeP type = make();
    // A type that could not be made is skipped and the rest are still registered.
    if (!type) continue;
    // The table keeps a type already there; a duplicate is dropped, not leaked.
    if (SdifGetMatrixType(matrixTypes, type->Signature))
      SdifKillMatrixType(type);
    else
      SdifPutMatrixType(matrixTypes, type);
  }
  for (auto make : frames) {
    SdifFrameTypeP type = make();
    if (!type) continue;
    if (SdifGetFrameType(frameTypes, type->Signature))
      SdifKillFrameType(type);
    else
      SdifPutFrameType(frameTypes, type);
  }
}
