// Matrix types: named columns, extension of a predefined type, tables of types by signature.
#include <cstdlib>
#include <cstring>
#include <memory_resource>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "SdifPrivate.h"
#include "sdif/sdif.h"

// A type's own columns by name and by number. A type may have hundreds of thousands of columns: the
// name index's nodes come from one arena freed with the type, and the own columns are numbered
// one after the other from `firstNumber`, so that a list by number is enough.
struct SdifColumnIndexS {
  std::pmr::monotonic_buffer_resource arena;
  std::pmr::unordered_map<std::string_view, SdifColumnDefP> byName{
      &arena};  // views of the columns' own names
  SdifUInt4 firstNumber = 1;
  std::vector<SdifColumnDefP> byNumber;  // column firstNumber + i at i
};

// The column and its name share one block, freed as one.
SdifColumnDefP SdifCreateColumnDef(const char *name, unsigned int number) {
  if (!name) name = "";
  const size_t nameBytes = strlen(name) + 1;
  SdifColumnDefP column = static_cast<SdifColumnDefP>(malloc(sizeof(SdifColumnDef) + nameBytes));
  if (!column) {
    _SdifError(eAllocFail, "ColumnDef allocation");
    return nullptr;
  }
  column->Name = reinterpret_cast<char *>(column + 1);
  memcpy(column->Name, name, nameBytes);
  column->Num = number;
  return column;
}

void SdifKillColumnDef(void *record) {
  if (!record) {
    _SdifError(eFreeNull, "ColumnDef free");
    return;
  }
  free(record);
}

void SdifWarnPredefinedMismatch(SdifSignature predefined, SdifSignature signature) {
  // Copied: a ring text lives only for a few more conversions.
  char a[5], b[5];
  memcpy(a, SdifSignatureToString(predefined), 5);
  memcpy(b, SdifSignatureToString(signature), 5);
  _SdifFErrorf(nullptr, eInvalidPreType, "'%s'(Pre) != '%s'", a, b);
}

SdifMatrixTypeP SdifCreateMatrixType(SdifSignature signature, SdifMatrixTypeP predefined) {
  SdifMatrixTypeP type = static_cast<SdifMatrixTypeP>(malloc(sizeof(SdifMatrixType)));
  if (!type) {
    _SdifError(eAllocFail, "MatrixType allocation");
    return nullptr;
  }
  type->ColumnUserList = SdifCreateList(SdifKillColumnDef);
  if (!type->ColumnUserList) {
    free(type);
    return nullptr;
  }
  type->ColumnIndex = new (std::nothrow) SdifColumnIndexS;
  if (!type->ColumnIndex) {
    SdifKillList(type->ColumnUserList);
    free(type);
    _SdifError(eAllocFail, "MatrixType allocation");
    return nullptr;
  }
  type->Signature = signature;
  type->MatrixTypePre = nullptr;
  type->NbColumnDef = 0;
  type->ModifMode = 1;
  if (predefined) {
    if (predefined->Signature == signature) {
      type->MatrixTypePre = predefined;
      type->NbColumnDef = predefined->NbColumnDef;
    } else {
      SdifWarnPredefinedMismatch(predefined->Signature, signature);
    }
  }
  type->ColumnIndex->firstNumber = type->NbColumnDef + 1;
  return type;
}

void SdifKillMatrixType(SdifMatrixTypeP type) {
  if (!type) {
    _SdifError(eFreeNull, "MatrixType free");
    return;
  }
  SdifKillList(type->ColumnUserList);
  delete type->ColumnIndex;
  free(type);
}

void SdifKillMatrixTypeKiller(void *type) { SdifKillMatrixType(static_cast<SdifMatrixTypeP>(type)); }

SdifColumnDefP SdifMatrixTypeGetColumnDef(SdifMatrixTypeP type, const char *name) {
  if (!type || !name) return nullptr;
  if (type->MatrixTypePre) {
    SdifColumnDefP inherited = SdifMatrixTypeGetColumnDef(type->MatrixTypePre, name);
    if (inherited) return inherited;
  }
  const auto found = type->ColumnIndex->byName.find(name);
  return found == type->ColumnIndex->byName.end() ? nullptr : found->second;
}

SdifUInt4 SdifMatrixTypeGetNumColumnDef(SdifMatrixTypeP type, const char *name) {
  SdifColumnDefP column = SdifMatrixTypeGetColumnDef(type, name);
  return column ? column->Num : 0;
}

SdifColumnDefP SdifMatrixTypeGetNthColumnDef(SdifMatrixTypeP type, SdifUInt4 number) {
  if (!type) return nullptr;
  if (type->MatrixTypePre) {
    SdifColumnDefP inherited = SdifMatrixTypeGetNthColumnDef(type->MatrixTypePre, number);
    if (inherited) return inherited;
  }
  const SdifColumnIndexS &index = *type->ColumnIndex;
  return number >= index.firstNumber && number - index.firstNumber < index.byNumber.size()
             ? index.byNumber[number - index.firstNumber]
             : nullptr;
}

const char *SdifMatrixTypeGetColumnName(SdifMatrixTypeP type, SdifUInt4 number) {
  SdifColumnDefP column = SdifMatrixTypeGetNthColumnDef(type, number);
  return column ? column->Name : nullptr;
}

SdifUInt4 SdifMatrixTypeGetNbColumns(SdifMatrixTypeP type) { return type->NbColumnDef; }

SdifMatrixTypeP SdifMatrixTypeInsertTailColumnDef(SdifMatrixTypeP type, const char *name) {
  if ((type->MatrixTypePre && SdifMatrixTypeGetColumnDef(type->MatrixTypePre, name)) ||
      (!type->ModifMode && SdifMatrixTypeGetColumnDef(type, name))) {
    _SdifError(eExistYet, name);
    return nullptr;
  }
  if (!type->ModifMode) {
    _SdifError(eNoModifErr, SdifSignatureToString(type->Signature));
    return nullptr;
  }
  SdifColumnDefP column = SdifCreateColumnDef(name, type->NbColumnDef + 1);
  if (!column) return nullptr;
  SdifColumnIndexS &index = *type->ColumnIndex;
  try {
    // One look-up for both the check and the insertion: a name the type has already keeps its
    // column, and the new one is dropped.
    if (!index.byName.emplace(column->Name, column).second) {
      SdifKillColumnDef(column);
      _SdifError(eExistYet, name);
      return nullptr;
    }
    try {
      index.byNumber.push_back(column);
    } catch (const std::bad_alloc &) {
      index.byName.erase(column->Name);
      throw;
    }
  } catch (const std::bad_alloc &) {
    SdifKillColumnDef(column);
    _SdifError(eAllocFail, "ColumnDef allocation");
    return nullptr;
  }
  if (!SdifListPutTail(type->ColumnUserList, column)) {
    index.byName.erase(column->Name);
    index.byNumber.pop_back();
    SdifKillColumnDef(column);
    return nullptr;
  }
  type->NbColumnDef++;
  return type;
}

SdifMatrixTypeP SdifGetMatrixType(SdifHashTableP table, SdifSignature signature) {
  return table ? static_cast<SdifMatrixTypeP>(SdifHashTableSearchInt4(table, signature)) : nullptr;
}

void SdifPutMatrixType(SdifHashTableP table, SdifMatrixTypeP type) {
  SdifHashTablePutInt4(table, type->Signature, type);
}

int SdifExistUserMatrixType(SdifHashTableP table) {
  SdifHashTableIterator it;
  SdifHashTableIteratorInitLoop(&it, table);
  while (SdifHashTableIteratorIsNext(&it)) {
    SdifMatrixTypeP type = static_cast<SdifMatrixTypeP>(SdifHashTableIteratorGetNext(&it));
    if (type && SdifListGetNbData(type->ColumnUserList) > 0) return 1;
  }
  return 0;
}
