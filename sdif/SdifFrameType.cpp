// Frame types: the matrices (components) a frame holds, extension of a predefined type.
#include "sdif/sdif.h"

#include "SdifPrivate.h"

#include <cstdlib>
#include <cstring>

namespace {
// Describes which matrices a frame type holds and in what order. A type keeps its own components
// in a hash table keyed by matrix signature and may extend a predefined type of the same
// signature, which the lookups consult first, recursively. SdifFrameTypePutComponent numbers a new
// component after all inherited and own ones, and those numbers are the positions used when frame
// data is filled. The types themselves live in another hash table, keyed by frame signature.
constexpr unsigned int kComponentHashSize = 13;
}

SdifComponentP SdifCreateComponent(SdifSignature matrixSignature, const char* name, SdifUInt4 number) {
  SdifComponentP component = static_cast<SdifComponentP>(malloc(sizeof(SdifComponent)));
  if (!component) {
    _SdifError(eAllocFail, "Component allocation");
    return nullptr;
  }
  // The component owns this copy, so the caller's name need not outlive the call.
  component->Name = SdifDupStr(name);
  if (!component->Name) {
    free(component);
    return nullptr;
  }
  component->MtrxS = matrixSignature;
  component->Num = number;
  return component;
}

void SdifKillComponent(void* record) {
  SdifComponentP component = static_cast<SdifComponentP>(record);
  if (!component) {
    _SdifError(eFreeNull, "Component free");
    return;
  }
  free(component->Name);
  free(component);
}

SdifFrameTypeP SdifCreateFrameType(SdifSignature signature, SdifFrameTypeP predefined) {
  SdifFrameTypeP type = static_cast<SdifFrameTypeP>(malloc(sizeof(SdifFrameType)));
  if (!type) {
    _SdifError(eAllocFail, "FrameType allocation");
    return nullptr;
  }
  // The table owns the components: SdifKillComponent is its killer, so freeing the table frees
  // each of them with its name.
  type->ComponentUseHT = SdifCreateHashTable(kComponentHashSize, eHashInt4, SdifKillComponent);
  if (!type->ComponentUseHT) {
    free(type);
    return nullptr;
  }
  type->Signature = signature;
  type->FrameTypePre = nullptr;
  type->NbComponentUse = 0;
  type->NbComponent = 0;
  type->ModifMode = 1;
  if (predefined) {
    if (predefined->Signature == signature) {
      // Only borrowed: SdifKillFrameType does not free it, so the predefined type must outlive
      // this one.
      type->FrameTypePre = predefined;
      // The count is copied once, so the predefined type needs its full set of components by now.
      // If it has 3, the first component added here gets number 4.
      type->NbComponent = predefined->NbComponent;
    } else {
      SdifWarnPredefinedMismatch(predefined->Signature, signature);
    }
  }
  return type;
}

void SdifKillFrameType(SdifFrameTypeP type) {
  if (!type) {
    _SdifError(eFreeNull, "FrameType free");
    return;
  }
  SdifKillHashTable(type->ComponentUseHT);
  free(type);
}

// Has the void* parameter that a hash table killer takes, so a table of frame types can free its
// entries through it.
void SdifKillFrameTypeKiller(void* type) { SdifKillFrameType(static_cast<SdifFrameTypeP>(type)); }

SdifComponentP SdifFrameTypeGetComponent_MtrxS(SdifFrameTypeP type, SdifSignature matrixSignature) {
  if (!type) return nullptr;
  if (type->FrameTypePre) {
    SdifComponentP inherited = SdifFrameTypeGetComponent_MtrxS(type->FrameTypePre, matrixSignature);
    if (inherited) return inherited;
  }
  // The own table is keyed by matrix signature, so this lookup goes straight to one bucket, unlike
  // those by name or number.
  return static_cast<SdifComponentP>(SdifHashTableSearchInt4(type->ComponentUseHT, matrixSignature));
}

namespace {

// Walks the own components in bucket order; the first one `match` accepts.
template <typename Match>
SdifComponentP findOwn(SdifFrameTypeP type, Match match) {
  // A linear walk, since neither name nor number is the table's key. Bucket order is not component
  // order, but SdifFrameTypePutComponent keeps names unique, so the first match by name is the
  // only one.
  SdifHashTableIterator it;
  SdifHashTableIteratorInitLoop(&it, type->ComponentUseHT);
  while (SdifHashTableIteratorIsNext(&it)) {
    SdifComponentP component = static_cast<SdifComponentP>(SdifHashTableIteratorGetNext(&it));
    if (component && match(component)) return component;
  }
  return nullptr;
}

}  // namespace

SdifComponentP SdifFrameTypeGetComponent(SdifFrameTypeP type, const char* name) {
  if (!type || !name) return nullptr;
  if (type->FrameTypePre) {
    SdifComponentP inherited = SdifFrameTypeGetComponent(type->FrameTypePre, name);
    if (inherited) return inherited;
  }
  return findOwn(type, [name](SdifComponentP c) { return strcmp(c->Name, name) == 0; });
}

SdifComponentP SdifFrameTypeGetNthComponent(SdifFrameTypeP type, SdifUInt4 number) {
  if (!type) return nullptr;
  if (type->FrameTypePre) {
    SdifComponentP inherited = SdifFrameTypeGetNthComponent(type->FrameTypePre, number);
    if (inherited) return inherited;
  }
  return findOwn(type, [number](SdifComponentP c) { return c->Num == number; });
}

SdifFrameTypeP SdifFrameTypePutComponent(SdifFrameTypeP type, SdifSignature matrixSignature, const char* name) {
  // Both duplicate checks include the predefined type, so an extension can neither redefine nor
  // shadow an inherited component.
  if (SdifFrameTypeGetComponent_MtrxS(type, matrixSignature)) {
    _SdifError(eExistYet, SdifSignatureToString(matrixSignature));
    return nullptr;
  }
  if (SdifFrameTypeGetComponent(type, name)) {
    _SdifError(eExistYet, name);
    return nullptr;
  }
  if (!type->ModifMode) {
    _SdifError(eNoModifErr, SdifSignatureToString(type->Signature));
    return nullptr;
  }
  SdifComponentP component = SdifCreateComponent(matrixSignature, name, type->NbComponent + 1);
  if (!component) return nullptr;
  // SdifHashTablePutInt4 returns the table whether or not it stored the entry, so the entry count
  // before and after is what reveals a failure.
  unsigned int before = SdifHashTableGetNbData(type->ComponentUseHT);
  SdifHashTablePutInt4(type->ComponentUseHT, matrixSignature, component);
  if (SdifHashTableGetNbData(type->ComponentUseHT) == before) {
    // The table did not take the component, so it is still owned here and must be freed.
    SdifKillComponent(component);
    return nullptr;
  }
  // NbComponentUse counts the own components alone, NbComponent the inherited ones too. Both rise
  // only after the put succeeded, so a failed attempt uses up no number.
  type->NbComponentUse++;
  type->NbComponent++;
  return type;
}

SdifSignature SdifFrameTypeGetComponentSignature(SdifComponentP component) { return component ? component->MtrxS : 0; }
const char* SdifFrameTypeGetComponentName(SdifComponentP component) { return component ? component->Name : nullptr; }
SdifUInt4 SdifFrameTypeGetNbComponents(SdifFrameTypeP type) { return type->NbComponent; }

SdifFrameTypeP SdifGetFrameType(SdifHashTableP table, SdifSignature signature) {
  // A null table reads as "not found", so callers need just one check.
  return table ? static_cast<SdifFrameTypeP>(SdifHashTableSearchInt4(table, signature)) : nullptr;
}

// If the signature is already present, the table keeps the old type and does not take the new one.
// Nothing is returned to tell, so look the signature up first.
void SdifPutFrameType(SdifHashTableP table, SdifFrameTypeP type) { SdifHashTablePutInt4(table, type->Signature, type); }

int SdifExistUserFrameType(SdifHashTableP table) {
  SdifHashTableIterator it;
  SdifHashTableIteratorInitLoop(&it, table);
  while (SdifHashTableIteratorIsNext(&it)) {
    SdifFrameTypeP type = static_cast<SdifFrameTypeP>(SdifHashTableIteratorGetNext(&it));
    // A type that merely inherits components does not count; it must have gained at least one of
    // its own.
    if (type && type->NbComponentUse > 0) return 1;
  }
  return 0;
}
