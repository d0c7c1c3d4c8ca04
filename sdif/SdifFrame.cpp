// Frame headers and frame data: the matrices of one frame gathered by component.
#include "sdif/sdif.h"

#include "SdifPrivate.h"

#include <cstdlib>
#include <cstring>

// Builds, fills and reads one frame in memory: a header plus an array with one matrix slot per
// component of the frame type. SdifCreateFrameData takes the slot count from the type, the put
// functions fill the slots strictly in component order, and the get functions read back what was
// put. The header's NbMatrix ties them together, being at once the number of filled slots, the
// last accepted position and the bound for reads. The by-name functions turn a component name into
// a 1-based position and end in the by-position ones.
SdifFrameHeaderP SdifCreateFrameHeader(SdifSignature signature, SdifUInt4 size, SdifUInt4 matrixCount,
                                       SdifUInt4 streamId, SdifFloat8 time) {
  SdifFrameHeaderP header = static_cast<SdifFrameHeaderP>(malloc(sizeof(SdifFrameHeader)));
  if (!header) {
    _SdifError(eAllocFail, "FrameHeader allocation");
    return nullptr;
  }
  header->Signature = signature;
  header->Size = size;
  header->NbMatrix = matrixCount;
  header->NumID = streamId;
  header->Time = time;
  return header;
}

SdifFrameHeaderP SdifCreateFrameHeaderEmpty(SdifSignature signature) {
  return SdifCreateFrameHeader(signature, 16, 0, 0, 0.0);
}

void SdifKillFrameHeader(SdifFrameHeaderP header) {
  if (!header) {
    _SdifError(eFreeNull, "FrameHeader free");
    return;
  }
  free(header);
}

SdifFrameDataP SdifCreateFrameData(SdifHashTableP frameTypes, SdifSignature signature, SdifUInt4 streamId,
                                   SdifFloat8 time) {
  SdifFrameTypeP type = SdifGetFrameType(frameTypes, signature);
  if (!type) {
    _SdifFErrorf(nullptr, eNotFound, "Frame Type '%s'", SdifSignatureToString(signature));
    return nullptr;
  }
  SdifFrameDataP data = static_cast<SdifFrameDataP>(malloc(sizeof(SdifFrameData)));
  if (!data) {
    _SdifError(eAllocFail, "FrameData allocation");
    return nullptr;
  }
  // Size starts at 16, the bytes of the matrix count, stream ID and time (4 + 4 + 8), and grows
  // with each matrix put.
  data->Header = SdifCreateFrameHeader(signature, 16, 0, streamId, time);
  if (!data->Header) {
    free(data);
    return nullptr;
  }
  // The slot count is fixed here: a component added to the type later gets no slot in this frame,
  // and putting its matrix is refused.
  data->NbMatrixSlots = type->NbComponent;
  // At least one element is requested because calloc may return null for zero elements, which
  // would look like a failed allocation.
  data->Matrix_s = static_cast<SdifMatrixDataP*>(calloc(type->NbComponent ? type->NbComponent : 1, sizeof(SdifMatrixDataP)));
  if (!data->Matrix_s) {
    free(data->Header);
    free(data);
    _SdifError(eAllocFail, "FrameData allocation");
    return nullptr;
  }
  return data;
}

void SdifKillFrameData(SdifHashTableP, SdifFrameDataP data) {
  if (!data) return;
  if (!data->Matrix_s) {
    _SdifError(eFreeNull, "FrameData->Matrix_s free");
  } else {
    // Runs over the slots rather than NbMatrix; the matrices stored here belong to the frame and
    // go with it.
    for (SdifUInt4 i = 0; i < data->NbMatrixSlots; i++) SdifKillMatrixData(data->Matrix_s[i]);
    free(data->Matrix_s);
  }
  if (!data->Header)
    _SdifError(eFreeNull, "FrameHeader free");
  else
    free(data->Header);
  free(data);
}

namespace {

void reportOrder(SdifFrameDataP data, unsigned int n) {
  SdifFrameHeaderP h = data->Header;
  _SdifFErrorf(nullptr, eAffectationOrder, "in FrameData '%s' ID:%u T:%g with Last:%d YourNth:%d",
               SdifSignatureToString(h->Signature), h->NumID, h->Time, (int)h->NbMatrix, (int)n);
}

}  // namespace

// Takes ownership of `matrix` on success: it is freed with the frame data.
SdifFrameDataP SdifFrameDataPutNthMatrixData(SdifFrameDataP data, unsigned int n, SdifMatrixDataP matrix) {
  SdifFrameHeaderP h = data->Header;
  // Only the next free position is accepted, so the filled slots never have a gap. With NbMatrix 2
  // and 4 slots, n must be 3; with all 4 filled, n = 5 passes the first test and fails the second.
  if (n != h->NbMatrix + 1 || n > data->NbMatrixSlots) {
    reportOrder(data, n);
    return nullptr;
  }
  data->Matrix_s[n - 1] = matrix;
  h->NbMatrix = n;
  // Keeps the header in step with the content: a first matrix of Size 32 takes the frame from 16
  // to 48.
  h->Size += matrix->Size;
  return data;
}

// On any null return nothing was stored, and the caller still owns the matrix.
SdifFrameDataP SdifFrameDataPutComponentMatrixData(SdifHashTableP frameTypes, SdifFrameDataP data,
                                                   const char* componentName, SdifMatrixDataP matrix) {
  SdifFrameHeaderP h = data->Header;
  SdifFrameTypeP type = SdifGetFrameType(frameTypes, h->Signature);
  if (!type) {
    _SdifFErrorf(nullptr, eNotFound, "Frame Type '%s'", SdifSignatureToString(h->Signature));
    return nullptr;
  }
  SdifComponentP component = SdifFrameTypeGetComponent(type, componentName);
  if (!component) {
    _SdifFErrorf(nullptr, eNotFound, "'%s' not a component of '%s' Frame Type", componentName,
                 SdifSignatureToString(h->Signature));
    return nullptr;
  }
  // Checked before the order, so a matrix of the wrong type is reported as such even when its
  // position would also be wrong.
  if (matrix->Header->Signature != component->MtrxS) {
    // Three signature texts are alive in this one call, which needs SdifSignatureToString to
    // rotate through at least three buffers.
    _SdifFErrorf(nullptr, eAffectationOrder, "F:%s ID:%u T:%g\n   '%s' is not matrix type of %s\n   '%s' waiting",
                 SdifSignatureToString(h->Signature), h->NumID, h->Time,
                 SdifSignatureToString(matrix->Header->Signature), componentName,
                 SdifSignatureToString(component->MtrxS));
    return nullptr;
  }
  if (component->Num != h->NbMatrix + 1) {
    reportOrder(data, component->Num);
    return nullptr;
  }
  return SdifFrameDataPutNthMatrixData(data, component->Num, matrix);
}

SdifMatrixDataP SdifFrameDataGetNthMatrixData(SdifFrameDataP data, unsigned int n) {
  // Testing n < 1 first keeps n - 1 from wrapping for 0. A slot that exists but is not filled yet
  // also gives null, with no error reported.
  if (n < 1 || n > data->Header->NbMatrix) return nullptr;
  return data->Matrix_s[n - 1];
}

SdifMatrixDataP SdifFrameDataGetComponentMatrixData(SdifHashTableP frameTypes, SdifFrameDataP data,
                                                    const char* componentName) {
  SdifSignature signature = data->Header->Signature;
  SdifFrameTypeP type = SdifGetFrameType(frameTypes, signature);
  if (!type) {
    _SdifFErrorf(nullptr, eNotFound, "'%s' Frame Type", SdifSignatureToString(signature));
    return nullptr;
  }
  SdifComponentP component = SdifFrameTypeGetComponent(type, componentName);
  if (!component) {
    _SdifFErrorf(nullptr, eNotFound, "'%s' is not a component of '%s' Frame Type", componentName,
                 SdifSignatureToString(signature));
    return nullptr;
  }
  // Null can thus mean an unknown type or component, which is reported, or a valid component whose
  // matrix has not been put, which is silent.
  return SdifFrameDataGetNthMatrixData(data, component->Num);
}
