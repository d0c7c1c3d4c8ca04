// Checks of types, signatures and headers against a file's type tables, reported on the file.
#include <cstring>

#include "SdifPrivate.h"
#include "sdif/SdifTextScan.h"
#include "sdif/sdif.h"

namespace {

// Null as long as no predefined types are loaded. The type tests below turn to this table only
// after the file's own table has failed.
SdifHashTableP predefinedMatrixTypes() {
  return gSdifPredefinedTypes ? gSdifPredefinedTypes->MatrixTypesTable : nullptr;
}

SdifHashTableP predefinedFrameTypes() {
  return gSdifPredefinedTypes ? gSdifPredefinedTypes->FrameTypesTable : nullptr;
}

}  // namespace

// Looks in the file's cache, then in its own table, then among the predefined types. Null comes
// back with an error on the file when the signature is zero or found nowhere.
SdifMatrixTypeP SdifTestMatrixType(SdifFileP file, SdifSignature signature) {
  if (signature == 0) {
    _SdifFError(file, eUnDefined, "Empty Signature for Matrix Type");
    return nullptr;
  }
  // A reference into the cache, so assigning to it below fills the slot. The slot alone does not
  // prove a match, which is why the stored signature is compared as well.
  SdifMatrixTypeP &cached = file->LastMtrxT[SdifTypeCacheSlot(signature)];
  if (cached && cached->Signature == signature) return cached;
  SdifMatrixTypeP type = SdifGetMatrixType(file->MatrixTypesTable, signature);
  if (type) return cached = type;
  SdifHashTableP predefinedTable = predefinedMatrixTypes();
  // When the file's table is itself the predefined one, the search that has just failed is not
  // repeated.
  SdifMatrixTypeP predefined =
      predefinedTable != file->MatrixTypesTable ? SdifGetMatrixType(predefinedTable, signature) : nullptr;
  if (predefined) {
    // The file gets a type of its own, created from the predefined one, so later additions go to
    // the file's table. The cache is not filled here; the next test finds the type in the table
    // and caches it then.
    type = SdifCreateMatrixType(signature, predefined);
    if (type) SdifPutMatrixType(file->MatrixTypesTable, type);
    return type;
  }
  _SdifFErrorf(file, eUnDefined, "Matrix Type : '%s' (0x%08x)", SdifSignatureToString(signature), signature);
  return nullptr;
}

// Same search order as for matrix types, but a zero signature has no message of its own and ends
// as an undefined type.
SdifFrameTypeP SdifTestFrameType(SdifFileP file, SdifSignature signature) {
  SdifFrameTypeP &cached = file->LastFramT[SdifTypeCacheSlot(signature)];
  if (cached && cached->Signature == signature) return cached;
  SdifFrameTypeP type = SdifGetFrameType(file->FrameTypesTable, signature);
  if (type) return cached = type;
  SdifHashTableP predefinedTable = predefinedFrameTypes();
  SdifFrameTypeP predefined =
      predefinedTable != file->FrameTypesTable ? SdifGetFrameType(predefinedTable, signature) : nullptr;
  if (predefined) {
    type = SdifCreateFrameType(signature, predefined);
    if (type) SdifPutFrameType(file->FrameTypesTable, type);
    return type;
  }
  _SdifFErrorf(file, eUnDefined, "Frame Type '%s' (0x%08x)", SdifSignatureToString(signature), signature);
  return nullptr;
}

SdifColumnDefP SdifTestColumnDef(SdifFileP file, SdifMatrixTypeP type, const char *name) {
  SdifColumnDefP column = SdifMatrixTypeGetColumnDef(type, name);
  if (!column)
    _SdifFErrorf(file, eUnDefined, "In Matrix Type '%s', Column : %s", SdifSignatureToString(type->Signature),
                 name);
  return column;
}

SdifComponentP SdifTestComponent(SdifFileP file, SdifFrameTypeP type, const char *name) {
  SdifComponentP component = SdifFrameTypeGetComponent(type, name);
  if (!component)
    _SdifFErrorf(file, eUnDefined, "In Frame Type '%s', Component : %s",
                 SdifSignatureToString(type->Signature), name);
  return component;
}

// Only mode 1 lets a type still be changed; any other value is reported and refused.
int SdifTestMatrixTypeModifMode(SdifFileP file, SdifMatrixTypeP type) {
  if (type->ModifMode == 1) return 1;
  _SdifFErrorf(file, eUserDefInFileYet, "Matrix Type '%s' ", SdifSignatureToString(type->Signature));
  return 0;
}

int SdifTestFrameTypeModifMode(SdifFileP file, SdifFrameTypeP type) {
  if (type->ModifMode == 1) return 1;
  _SdifFErrorf(file, eUserDefInFileYet, "Frame Type '%s' ", SdifSignatureToString(type->Signature));
  return 0;
}

// Expects the result of a signature reader as lastChar: the fourth character when the signature is
// complete, or the reserved or space character that cut it short. Reading "AB;" gives ';' and is
// refused, while "ABCD" gives 'D' and passes.
int SdifTestSignature(SdifFileP file, int lastChar, SdifSignature signature, const char *kind) {
  if (signature == 0) {
    _SdifFError(file, eNameLength,
                "Empty Signature (probably there are two consecutive reserved characters ,;{}: )");
    return 0;
  }
  if (SdifIsAReservedChar(lastChar) || SdifIsASpaceChar(lastChar)) {
    _SdifFErrorf(file, eNameLength,
                 "%s Invalid character in signature : '%s'. Last char read : '%c' (hex: %x)",
                 kind ? kind : "", SdifSignatureToString(signature), lastChar, (unsigned)lastChar);
    return 0;
  }
  return 1;
}

int SdifTestCharEnd(SdifFileP file, int charRead, char expected, const char *textRead, int textPresent,
                    const char *where) {
  // The readers return characters as values from 0 to 255, so the expected one is converted
  // likewise; a plain char above 127 could be negative and would not match.
  if (charRead == (unsigned char)expected && !textPresent) return 1;
  const char *context = where ? where : "";
  const char *text = textRead ? textRead : "";
  // The expected character did come, so the fault is the word before it. Testing this first leaves
  // the other two messages for an ended text and for a different character.
  if (charRead == (unsigned char)expected)
    _SdifFErrorf(file, eSyntax,
                 "In %s, expected '%c' alone, found the word '%s' before it (declaration skipped)", context,
                 expected, text);
  else if (charRead < 0)
    _SdifFErrorf(file, eSyntax, "In %s, expected '%c', the text ended after '%s'", context, expected, text);
  else
    _SdifFErrorf(file, eSyntax, "In %s, expected '%c' (%d), read '%s%c' (%d)", context, expected,
                 (int)expected, text, charRead, charRead);
  return 0;
}

// Changes the current matrix header: an unknown type becomes Float4, and 0 tells the caller that a
// replacement took place.
int SdifFTestDataType(SdifFileP file) {
  SdifMatrixHeaderP header = file->CurrMtrxH;
  if (SdifDataTypeKnown(header->DataType)) return 1;
  _SdifFErrorf(file, eTypeDataNotSupported, " 0x%04x, then Float4 used", header->DataType);
  header->DataType = Float4;
  return 0;
}

int SdifFTestNbColumns(SdifFileP) { return 1; }

// Only 0 by 0 counts as empty; 0 rows of 5 columns gives 1.
int SdifFTestNotEmptyMatrix(SdifFileP file) {
  return (file->CurrMtrxH->NbRow != 0 || file->CurrMtrxH->NbCol != 0) ? 1 : 0;
}

int SdifFTestMatrixWithFrameHeader(SdifFileP file) {
  SdifSignature signature = file->CurrMtrxH->Signature;
  // A matrix foreign to the frame type is reported, yet the result is 1 and it is not recorded as
  // used. Only a repeated component gives 0.
  if (!SdifFrameTypeGetComponent_MtrxS(file->CurrFramT, signature)) {
    _SdifFError(file, eMtrxNotInFrame, SdifSignatureToString(signature));
    return 1;
  }
  if (SdifFIsInMtrxUsed(file, signature)) {
    _SdifFError(file, eMtrxUsedYet, SdifSignatureToString(signature));
    return 0;
  }
  // Recorded here so that a second matrix of the same component in this frame is caught.
  SdifFPutInMtrxUsed(file, signature);
  return 1;
}

int SdifFTestMatrixHeader(SdifFileP file) {
  // Taken before the first test, so that a fatal error raised by either of the next two is noticed
  // below.
  unsigned int mark = SdifFatalMark();
  int ok = 1;
  file->CurrMtrxT = SdifTestMatrixType(file, file->CurrMtrxH->Signature);
  if (!file->CurrMtrxT) ok = 0;
  // Without a current frame type there is nothing to compare with, and the matrix is judged on its
  // own.
  if (ok && file->CurrFramT && !SdifFTestMatrixWithFrameHeader(file)) ok = 0;
  if (SdifFatalSince(mark)) return 0;
  // Always run: an unhandled data type must be replaced before anyone sizes a buffer with it.
  if (!SdifFTestDataType(file)) ok = 0;
  return ok;
}
