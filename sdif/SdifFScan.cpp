// Scanners of SDIF written as text on a file's text stream: the general header, the loop over the
// text chunks of a types file, and frame headers, matrix headers and rows in text form.
//
// Types file layout (white-space separated):
//   "SDIF" { "1TYP" "{" definitions "}" | "1NVT" "{" name TAB value lines "}" | "1IDS" "{" entries "}" }
//   then "ENDF", "SDFC" or the end of the stream
#include "sdif/SdifFScan.h"

#include "SdifPrivate.h"
#include "sdif/SdifFGet.h"
#include "sdif/SdifTextScan.h"

namespace {

int readNameValueBlock(SdifFileP file, size_t *bytes) {
  unsigned int mark = SdifFatalMark();
  char word[_SdifStringLen];
  int c = SdiffGetStringUntil(file->TextStream, word, sizeof word, bytes, SdifReservedChars);
  if (SdifFatalSince(mark) ||
      !SdifTestCharEnd(file, c, '{', word, word[0] != '\0', "Begin of NameValue Table declarations"))
    return 0;
  long before = ftell(file->TextStream);
  while (SdifFGetOneNameValue(file, 't') != '}' && !SdifFatalSince(mark)) {
  }
  long after = ftell(file->TextStream);
  if (before >= 0 && after > before) *bytes += (size_t)(after - before);
  return 1;
}

}  // namespace

size_t SdifFScanGeneralHeader(SdifFileP file) {
  if (!file->TextStream) return 0;
  size_t bytes = 0;
  SdiffGetSignature(file->TextStream, &file->CurrSignature, &bytes);
  if (file->CurrSignature == eSDIF) return bytes;
  char found[5];
  snprintf(found, sizeof found, "%s", SdifSignatureToString(file->CurrSignature));
  _SdifFErrorf(file, eBadHeader, "'%s' not correctly read\t: '%s'.", "SDIF", found);
  return 0;
}

size_t SdifFScanNameValueLCurrNVT(SdifFileP file) {
  if (!file->TextStream) return 0;
  size_t bytes = 0;
  readNameValueBlock(file, &bytes);
  return bytes;
}

size_t SdifFScanMatrixType(SdifFileP file) { return SdifFGetOneMatrixType(file, 't'); }
size_t SdifFScanFrameType(SdifFileP file) { return SdifFGetOneFrameType(file, 't'); }
size_t SdifFScanAllType(SdifFileP file) { return SdifFGetAllType(file, 't'); }
size_t SdifFScanAllStreamID(SdifFileP file) { return SdifFGetAllStreamID(file, 't'); }

size_t SdifFScanAllASCIIChunks(SdifFileP file) {
  if (!file->TextStream) return 0;
  unsigned int mark = SdifFatalMark();
  size_t bytes = 0;
  for (;;) {
    int c = SdiffGetSignature(file->TextStream, &file->CurrSignature, &bytes);
    if (SdifFatalSince(mark) || (c == _SdifScanEnd && feof(file->TextStream))) return bytes;
    switch (file->CurrSignature) {
      case e1IDS:
        bytes += SdifFGetAllStreamID(file, 't');
        break;
      case e1NVT:
        SdifNameValuesLNewTable(file->NameValues, _SdifNVTStreamID);
        readNameValueBlock(file, &bytes);
        break;
      case e1TYP:
        bytes += SdifFGetAllType(file, 't');
        break;
      case eENDC:
        _SdifFError(file, eSyntax, "Attempt to read 'SDFC' failed");
        return bytes;
      case eENDF:
      case eSDFC:
        return bytes;
      default: {
        char found[5];
        snprintf(found, sizeof found, "%s", SdifSignatureToString(file->CurrSignature));
        _SdifFErrorf(file, eSyntax, "It is not a chunk name : '%s'", found);
        break;
      }
    }
    if (SdifFatalSince(mark)) return bytes;
  }
}

int SdifFScanFrameHeader(SdifFileP file) {
  FILE *f = file->TextStream;
  SdifFrameHeaderP h = SdifFCreateCurrFramH(file, file->CurrSignature);
  if (!f || !h) return 0;
  h->Size = _SdifUnknownSize;
  if (fscanf(f, "%u", &h->NbMatrix) != 1) h->NbMatrix = 0;
  if (fscanf(f, "%u", &h->NumID) != 1) h->NumID = 0;
  if (fscanf(f, "%lg", &h->Time) != 1) h->Time = 0;
  file->CurrFramT = SdifTestFrameType(file, h->Signature);
  if (file->CurrFramT) SdifFReInitMtrxUsed(file);
  return file->CurrFramT ? 1 : 0;
}

int SdifFScanMatrixHeader(SdifFileP file) {
  FILE *f = file->TextStream;
  SdifMatrixHeaderP h = SdifFCreateCurrMtrxH(file);
  if (!f || !h) return 0;
  size_t bytes = 0;
  SdiffGetSignature(f, &h->Signature, &bytes);
  int type = 0;
  if (fscanf(f, "%i", &type) != 1) type = 0;
  if (fscanf(f, "%u", &h->NbRow) != 1) h->NbRow = 0;
  if (fscanf(f, "%u", &h->NbCol) != 1) h->NbCol = 0;
  if (type == 1 || type == 32)
    type = Float4;
  else if (type == 2 || type == 64)
    type = Float8;
  h->DataType = (SdifUInt4)type;
  if (!SdifFTestMatrixHeader(file)) return 0;
  // Every value takes at least one character: a row longer than the text left cannot be in it
  // and gets no buffer, so that a header alone never reserves more than its text could fill.
  long long left = SdifStreamBytesLeft(f);
  SdifUInt4 columns = (left >= 0 && (long long)h->NbCol > left) ? 0 : h->NbCol;
  return SdifReInitOneRow(file->CurrOneRow, h->DataType, columns) ? 1 : 0;
}

int SdifFScanOneRow(SdifFileP file) {
  FILE *f = file->TextStream;
  SdifOneRowP row = file->CurrOneRow;
  if (!f || !row) return 0;
  switch (row->DataType) {
    case Float4:
      return SdiffScanFloat4(f, static_cast<SdifFloat4 *>(row->Data), row->NbData);
    case Float8:
      return SdiffScanFloat8(f, static_cast<SdifFloat8 *>(row->Data), row->NbData);
    case Int1:
      return SdiffScanInt1(f, static_cast<SdifInt1 *>(row->Data), row->NbData);
    case Int2:
      return SdiffScanInt2(f, static_cast<SdifInt2 *>(row->Data), row->NbData);
    case Int4:
      return SdiffScanInt4(f, static_cast<SdifInt4 *>(row->Data), row->NbData);
    case UInt1:
      return SdiffScanUInt1(f, static_cast<SdifUInt1 *>(row->Data), row->NbData);
    case UInt2:
      return SdiffScanUInt2(f, static_cast<SdifUInt2 *>(row->Data), row->NbData);
    case UInt4:
      return SdiffScanUInt4(f, static_cast<SdifUInt4 *>(row->Data), row->NbData);
    case Char:
      return SdiffScanChar(f, static_cast<char *>(row->Data), row->NbData);
    default:
      _SdifFErrorf(file, eTypeDataNotSupported, "in text file, OneRow 0x%04x, then Float4 used",
                   row->DataType);
      // The row's buffer was sized for another element width: make room for the floats first.
      if (!SdifReInitOneRow(row, Float4, row->NbData)) return 0;
      return SdiffScanFloat4(f, static_cast<SdifFloat4 *>(row->Data), row->NbData);
  }
}
