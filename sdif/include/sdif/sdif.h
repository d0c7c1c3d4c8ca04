// Public interface of the SDIF library: records and functions for reading and writing SDIF files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------------------------------------
// Base types
// ---------------------------------------------------------------------------------------------

typedef int8_t SdifInt1;
typedef int16_t SdifInt2;
typedef int32_t SdifInt4;
typedef uint8_t SdifUInt1;
typedef uint16_t SdifUInt2;
typedef uint32_t SdifUInt4;
typedef float SdifFloat4;
typedef double SdifFloat8;

// Four 8-bit characters, the first one in the most significant byte.
typedef uint32_t SdifSignature;

// Element data type code: low byte the element size, next byte the kind (0 float, 1 signed,
// 2 unsigned, 3 text). Values read from files may hold any code.
enum SdifDataType : uint32_t {
  Float4 = 0x0004,
  Float8 = 0x0008,
  Int1 = 0x0101,
  Int2 = 0x0102,
  Int4 = 0x0104,
  Int8 = 0x0108,
  UInt1 = 0x0201,
  UInt2 = 0x0202,
  UInt4 = 0x0204,
  UInt8 = 0x0208,
  Char = 0x0301
};

enum SdifFileMode {
  eUnknownFileMode = 0,
  eWriteFile = 1,
  eReadFile = 2,
  eReadWriteFile = 3,
  ePredefinedTypes = 4
};

// Chunk and frame signatures the library itself knows.
#define eSDIF 0x53444946u /* "SDIF" */
#define e1TYP 0x31545950u /* "1TYP" */
#define e1NVT 0x314E5654u /* "1NVT" */
#define e1IDS 0x31494453u /* "1IDS" */
#define e1MTD 0x314D5444u /* "1MTD" */
#define e1FTD 0x31465444u /* "1FTD" */
#define e1LAB 0x314C4142u /* "1LAB" */
#define eENDC 0x454E4443u /* "ENDC" */
#define eENDF 0x454E4446u /* "ENDF" */
#define eSDFC 0x53444643u /* "SDFC" */

#define MaxUserData 10
#define SdifNbErrorLevel 5
#define _SdifStringLen 1024  /* word buffers of the text readers */
#define _SdifBufferPadding 8 /* matrices and chunks are padded to this many bytes */
#define _SdifNVTStreamID 0xFFFFFFFDu
#define _SdifTYPStreamID 0xFFFFFFFEu
#define _SdifIDSStreamID 0xFFFFFFFCu
#define _SdifUnknownSize 0xFFFFFFFFu
#define _SdifNoTime (-1.7976931348623157e308)
#define _SdifFloatEps 1.1920928955078125e-7
#define _SdifGetFailed 4294967295.0
// Largest element buffer the library allocates for one matrix or row: anything a file asks
// beyond it is an allocation failure, never an allocation.
#define SdifMaxDataBytes ((size_t)0x7FFFFC00)

// ---------------------------------------------------------------------------------------------
// Lists, hash tables, growing strings
// ---------------------------------------------------------------------------------------------

typedef void (*KillerFT)(void *);

// One list link. Owned by the node stock of the thread that made or last freed it.
typedef struct SdifListNodeS {
  struct SdifListNodeS *Next;
  void *Data;
} SdifListNode;
typedef SdifListNode *SdifListNP;

// Per-thread stock of list nodes in blocks; node 0 of each block links to the previous block.
// Owned by the thread's state record; never shared between threads.
typedef struct SdifListNStockS {
  SdifListNP StockList;  // newest block
  unsigned int SizeOfOneStock;
  unsigned int NbStock;
  unsigned int NbNodesUsedInCurrStock;
  SdifListNP Trash;  // returned nodes, linked through Next
} SdifListNStock;
typedef SdifListNStock *SdifListNStockP;

// Singly linked list. Owns its nodes; owns element data only through Killer. Not locked.
typedef struct SdifListS {
  SdifListNP Head;
  SdifListNP Tail;
  SdifListNP Curr;  // iteration cursor; null before the first step
  KillerFT Killer;
  unsigned int NbData;
} SdifList;
typedef SdifList *SdifListP;

enum SdifHashIndexTypeET { eHashChar = 0, eHashInt4 = 1 };

typedef struct SdifHashNS {
  struct SdifHashNS *Next;
  union {
    char *Char;      // private copy of the key bytes (text keys)
    SdifUInt4 Int4;  // integer keys
  } Index;
  unsigned int KeyLength;  // bytes of a text key
  void *Data;
} SdifHashN;
typedef SdifHashN *SdifHashNP;

// Chained hash table with a fixed bucket count. Owns entries and key copies; data only through
// Killer. Text chains are newest first, integer chains in ascending key order. Not locked.
struct SdifHashFoldS;
typedef struct SdifHashTableS {
  SdifHashNP *Table;
  unsigned int HashSize;
  SdifHashIndexTypeET IndexType;
  KillerFT Killer;
  unsigned int NbOfData;
  struct SdifHashFoldS *LastFold; /* the text key put last, with its hash state after each byte */
} SdifHashTable;
typedef SdifHashTable *SdifHashTableP;

typedef struct SdifHashTableIteratorS {
  SdifHashTableP HTable;
  unsigned int BinIndex;
  SdifHashNP Entry;
} SdifHashTableIterator;
typedef SdifHashTableIterator *SdifHashTableIteratorP;

// Growing text; str always holds a terminating zero after the SizeW bytes of text. Owned by its maker.
typedef struct SdifStringS {
  char *str;
  size_t SizeW;       // bytes written (text length)
  size_t TotalSize;   // capacity of str
  size_t NbCharRead;  // read position of the character readers
} SdifString;
typedef SdifString *SdifStringP;

// ---------------------------------------------------------------------------------------------
// Per-thread state, signature tables
// ---------------------------------------------------------------------------------------------

#define _SdifNbSigStrings 8
#define _SdifListNodeStockSize 1024

// State of one thread that uses the library: the ring of signature texts and the node stock.
// Reached through the thread-specific key; freed when the thread ends.
typedef struct SdifGlobalsS {
  char sigstr[_SdifNbSigStrings][5];
  int sigi;
  SdifListNStock nodestock;
} SdifGlobals;

// Growable array of signatures: NbSignature of NbSignatureMax entries are in use. Owned by its maker.
typedef struct SdifSignatureTabS {
  unsigned int NbSignatureMax;
  unsigned int NbSignature;
  SdifSignature *Tab;
} SdifSignatureTab;
typedef SdifSignatureTab *SdifSignatureTabP;

// ---------------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------------

typedef enum SdifErrorLevelE {
  eFatal = 0,
  eError = 1,
  eWarning = 2,
  eRemark = 3,
  eNoLevel = 4
} SdifErrorLevelET;

typedef enum SdifErrorTagE {
  eFalse = 0,
  eNoError = 1,
  eTypeDataNotSupported = 2,
  eNameLength = 3,
  eEof = 4,
  eReDefined = 5,
  eUnDefined = 6,
  eSyntax = 7,
  eBadTypesFile = 8,
  eBadType = 9,
  eBadHeader = 10,
  eRecursiveDetect = 11,
  eUnInterpretable = 12,
  eOnlyOneChunkOf = 13,
  eUserDefInFileYet = 14,
  eBadMode = 15,
  eBadStdFile = 16,
  eReadWriteOnSameFile = 17,
  eBadFormatVersion = 18,
  eMtrxUsedYet = 19,
  eMtrxNotInFrame = 20,
  eFreeNull = 21,
  eAllocFail = 22,
  eArrayPosition = 23,
  eFileNotFound = 24,
  eInvalidPreType = 25,
  eAffectationOrder = 26,
  eNoModifErr = 27,
  eNotInDataTypeUnion = 28,
  eNotFound = 29,
  eExistYet = 30,
  eWordCut = 31,
  eTokenLength = 32
} SdifErrorTagET;

#define SdifNbErrorTags 33

// One row of the error table.
typedef struct SdifErrorS_Format {
  SdifErrorTagET Tag;
  SdifErrorLevelET Level;
  const char *UserMess;
} SdifErrMessFormatT;

// One reported error: owns its message copy.
typedef struct SdifErrorS {
  SdifErrorTagET Tag;
  SdifErrorLevelET Level;
  char *UserMess;
} SdifError;
typedef SdifError *SdifErrorP;

struct SdifFileS;
typedef struct SdifFileS SdifFile;
typedef SdifFile *SdifFileP;

// A file's error records in report order (the list frees them). Owned by its file record.
typedef struct SdifErrorLS {
  SdifListP ErrorList;
  SdifFileP SdifF;
} SdifErrorL;
typedef SdifErrorL *SdifErrorLP;

typedef int (*SdifErrorFunc)(SdifErrorTagET tag, SdifErrorLevelET level, char *message, SdifFileP file,
                             SdifErrorP lastError, const char *sourceName, int line);
typedef void (*SdifExitFunc)(void);

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

typedef struct SdifColumnDefS {
  char *Name;
  SdifUInt4 Num;
} SdifColumnDef;
typedef SdifColumnDef *SdifColumnDefP;

// Matrix type: owns its own columns; MatrixTypePre is borrowed (lives in the predefined types).
typedef struct SdifMatrixTypeS {
  SdifSignature Signature;
  struct SdifMatrixTypeS *MatrixTypePre;
  SdifListP ColumnUserList;
  SdifUInt4 NbColumnDef;
  int ModifMode;
  // The user columns by name and by number, kept by the library beside the list so that a type
  // of many columns is built and read in time linear in them.
  struct SdifColumnIndexS *ColumnIndex;
} SdifMatrixType;
typedef SdifMatrixType *SdifMatrixTypeP;

typedef struct SdifComponentS {
  SdifSignature MtrxS;
  char *Name;
  SdifUInt4 Num;
} SdifComponent;
typedef SdifComponent *SdifComponentP;

// Frame type: owns its own components (by matrix signature); FrameTypePre is borrowed.
typedef struct SdifFrameTypeS {
  SdifSignature Signature;
  struct SdifFrameTypeS *FrameTypePre;
  SdifHashTableP ComponentUseHT;
  SdifUInt4 NbComponentUse;
  SdifUInt4 NbComponent;
  int ModifMode;
} SdifFrameType;
typedef SdifFrameType *SdifFrameTypeP;

// ---------------------------------------------------------------------------------------------
// Name-value, stream-id and time-position tables
// ---------------------------------------------------------------------------------------------

typedef struct SdifNameValueS {
  char *Name;
  char *Value;
} SdifNameValue;
typedef SdifNameValue *SdifNameValueP;

// Entries by name (text key with its zero); owns them.
typedef struct SdifNameValueTableS {
  SdifHashTableP NVHT;
  SdifUInt4 NumTable;
  SdifUInt4 StreamID;
  // The entries by name, kept by the library beside NVHT (whose few buckets keep the order the
  // table is written in), so that a table of many entries is built in time linear in them.
  struct SdifNameIndexS *NameIndex;
} SdifNameValueTable;
typedef SdifNameValueTable *SdifNameValueTableP;

// Tables in creation order (owned); CurrNVT is one of them or null.
typedef struct SdifNameValuesLS {
  SdifListP NVTList;
  SdifNameValueTableP CurrNVT;
  SdifUInt4 HashSize;
} SdifNameValuesL;
typedef SdifNameValuesL *SdifNameValuesLP;

typedef struct SdifStreamIDS {
  SdifUInt4 NumID;
  char *Source;
  char *TreeWay;
} SdifStreamID;
typedef SdifStreamID *SdifStreamIDP;

typedef struct SdifStreamIDTableS {
  SdifHashTableP SIDHT;
} SdifStreamIDTable;
typedef SdifStreamIDTable *SdifStreamIDTableP;

typedef struct SdifTimePositionS {
  SdifFloat8 Time;
  SdifInt4 Pos;
} SdifTimePosition;
typedef SdifTimePosition *SdifTimePositionP;

typedef struct SdifTimePositionLS {
  SdifListP TimePosList;
} SdifTimePositionL;
typedef SdifTimePositionL *SdifTimePositionLP;

// ---------------------------------------------------------------------------------------------
// Headers and data
// ---------------------------------------------------------------------------------------------

typedef struct SdifMatrixHeaderS {
  SdifSignature Signature;
  SdifUInt4 DataType;  // SdifDataType code, possibly unknown
  SdifUInt4 NbRow;
  SdifUInt4 NbCol;
} SdifMatrixHeader;
typedef SdifMatrixHeader *SdifMatrixHeaderP;

typedef struct SdifFrameHeaderS {
  SdifSignature Signature;
  SdifUInt4 Size;
  SdifUInt4 NbMatrix;
  SdifUInt4 NumID;
  SdifFloat8 Time;
} SdifFrameHeader;
typedef SdifFrameHeader *SdifFrameHeaderP;

// One row of elements; Data holds NbGranuleAlloc * 1024 bytes, NbData elements in use.
typedef struct SdifOneRowS {
  SdifUInt4 DataType;
  SdifUInt4 NbData;
  void *Data;
  SdifUInt4 NbGranuleAlloc;
} SdifOneRow;
typedef SdifOneRow *SdifOneRowP;

// A whole matrix. Owns Data (AllocSize bytes, grows only) and Header unless ForeignHeader.
typedef struct SdifMatrixDataS {
  SdifMatrixHeaderP Header;
  int ForeignHeader;
  SdifUInt4 Size;
  void *Data;
  size_t AllocSize;
} SdifMatrixData;
typedef SdifMatrixData *SdifMatrixDataP;

// The matrices of one frame by component; owns header, slot array and the matrices put in it.
// Slots 0..Header->NbMatrix-1 are filled; NbMatrixSlots is the frame type's component count.
typedef struct SdifFrameDataS {
  SdifFrameHeaderP Header;
  SdifMatrixDataP *Matrix_s;
  SdifUInt4 NbMatrixSlots;
} SdifFrameData;
typedef SdifFrameData *SdifFrameDataP;

// ---------------------------------------------------------------------------------------------
// Selections (grammar and tests live with the selection unit)
// ---------------------------------------------------------------------------------------------

typedef struct SdifSelectIntMaskS {
  int num;
  int max;
  int *mask;
  int openend;
} SdifSelectIntMask;
typedef SdifSelectIntMask *SdifSelectIntMaskP;

typedef union SdifSelectValueS {
  int integer;
  double real;
  char *string;
  SdifSignature signature;
} SdifSelectValueT;

typedef struct SdifSelectElementS {
  SdifSelectValueT value;
  SdifSelectValueT range;
  int rangetype;
} SdifSelectElement;
typedef SdifSelectElement *SdifSelectElementP;

// What part of a file a reader wants. Owns filename, the lists and their elements, mask arrays.
typedef struct SdifSelectionS {
  char *filename;
  char *basename;
  SdifListP stream, frame, matrix, column, row, time;
  SdifSelectIntMask streamidmask, rowmask, colmask;
} SdifSelection;
typedef SdifSelection *SdifSelectionP;

// ---------------------------------------------------------------------------------------------
// File record
// ---------------------------------------------------------------------------------------------

// An open SDIF file and everything the library knows about it. Owns every table, header and
// buffer below, its streams (unless they are the standard ones) and its error list; UserData is
// borrowed. Used by one thread at a time; not locked.
struct SdifFileS {
  char *Name;
  SdifFileMode Mode;
  int IsSeekable;
  int FormatVersion;
  int TypesVersion;
  SdifNameValuesLP NameValues;
  SdifHashTableP MatrixTypesTable;
  SdifHashTableP FrameTypesTable;
  SdifStreamIDTableP StreamIDsTable;
  SdifTimePositionLP TimePositions;
  SdifSelectionP Selection;
  FILE *Stream;
  SdifSignature CurrSignature;
  SdifFrameHeaderP CurrFramH;
  SdifMatrixHeaderP CurrMtrxH;
  SdifFrameTypeP CurrFramT;
  SdifMatrixTypeP CurrMtrxT;
  SdifFloat8 PrevTime;
  SdifSignatureTabP MtrxUsed;
  SdifOneRowP CurrOneRow;
  SdifMatrixDataP CurrMtrxData;
  SdifInt4 ChunkSize;
  long StartChunkPos;
  long Pos;
  SdifUInt2 TypesChunkSeen;
  SdifUInt2 StreamIDChunkSeen;
  char *TextStreamName;
  FILE *TextStream;
  unsigned int ErrorCount[SdifNbErrorLevel];
  SdifErrorLP Errors;
  int NbUserData;
  void *UserData[MaxUserData];
  // Position of the binary stream, kept here so that reading and writing need no system call to
  // know it; FilePosStale is set while text readers used the stream directly.
  long long FilePos;
  int FilePosStale;
  // The binary stream's buffer (the C library would allocate only a few KiB itself); freed after
  // the stream is closed.
  char *StreamBuffer;
  // Size of a regular file opened for reading (-1 otherwise): every count read from the file is
  // bounded by the bytes left.
  long long FileSize;
  // End of the last frame read as its size field declares it (-1: unknown), and whether a frame
  // whose size field disagrees with its matrices was reported already.
  long long FrameEnd;
  int FrameSizeWarned;
  // The current frame holds a matrix read by a guessed layout (a data type of unknown element
  // size, read as Float4): its size field, not its matrices, says where it ends. FrameCut: its
  // remaining matrices could not be found and are passed over up to that end.
  int FrameGuessed;
  int FrameCut;
  // The layouts the current frame's matrices could have, each found once per frame (SdifFRead);
  // owned by the record.
  struct SdifFrameLayoutsS *FrameLayouts;
  // The types found last for frame and matrix signatures, by a hash of the signature: streams
  // repeat them, and types, once in the file's tables, stay there until the file is closed.
  SdifFrameTypeP LastFramT[8];
  SdifMatrixTypeP LastMtrxT[8];
};

// ---------------------------------------------------------------------------------------------
// Process-wide settings (each module has its own copy)
// ---------------------------------------------------------------------------------------------

extern int gSdifMachineType;
extern SdifUInt4 gSdifSignatureVersionMask;
extern int gSdifInitialised;
extern SdifFileP gSdifPredefinedTypes;
extern FILE *SdifStdErr;
extern SdifErrorFunc gSdifErrorFunc;
extern SdifErrorFunc gSdifWarningFunc;
extern SdifExitFunc gSdifExitFunc;
extern int gSdifErrorOutputEnabled;
extern const char *gSdifErrorLevel[SdifNbErrorLevel];
extern const SdifErrMessFormatT gSdifErrMessFormat[SdifNbErrorTags];

// ---------------------------------------------------------------------------------------------
// Base services
// ---------------------------------------------------------------------------------------------

char *SdifSignatureToString(SdifSignature signature);
SdifSignature SdifStringToSignature(const char *text);
SdifSignature _SdifStringToSignature(const unsigned char *bytes);
int SdifSignatureCmpNoVersion(SdifSignature a, SdifSignature b);

SdifUInt4 SdifSizeofDataType(SdifUInt4 type);
int SdifDataTypeKnown(SdifUInt4 type);
size_t SdifPaddingCalculate(size_t size);
size_t SdifFPaddingCalculate(FILE *stream, size_t size);
int SdifFloat8Equ(SdifFloat8 a, SdifFloat8 b);

int SdifInitMachineType(void);
int SdifGetMachineType(void);
void SdifSwap2(void *values, size_t count);
void SdifSwap4(void *values, size_t count);
void SdifSwap8(void *values, size_t count);
void SdifSwap2Copy(const void *source, void *destination, size_t count);
void SdifSwap4Copy(const void *source, void *destination, size_t count);
void SdifSwap8Copy(const void *source, void *destination, size_t count);

void SdifCreateThreadKeys(void);
SdifGlobals *GetSdifGlobals(void);
void FreeGlobals(void *record);

SdifSignatureTabP SdifCreateSignatureTab(SdifUInt4 capacity);
void SdifKillSignatureTab(SdifSignatureTabP table);
SdifSignatureTabP SdifReAllocSignatureTab(SdifSignatureTabP table, SdifUInt4 capacity);
SdifSignatureTabP SdifReInitSignatureTab(SdifSignatureTabP table, SdifUInt4 n);
SdifSignatureTabP SdifAddToSignatureTab(SdifSignatureTabP table, SdifSignature signature);
SdifSignatureTabP SdifPutInSignatureTab(SdifSignatureTabP table, SdifSignature signature);
SdifSignature SdifIsInSignatureTab(SdifSignatureTabP table, SdifSignature signature);
int SdifFindInSignatureTab(SdifSignatureTabP table, SdifSignature signature);
SdifSignature SdifGetFromSignatureTab(const SdifSignatureTabP table, int index);

size_t SdifStrLen(const char *text);
int SdifStrCmp(const char *a, const char *b);
int SdifStrEq(const char *a, const char *b);
int SdifStrNCmp(const char *a, const char *b, size_t n);
char *SdifStrNCpy(char *destination, const char *source, size_t n);
// Returns a zeroed copy of `size` bytes (caller passes length + 1); freed with SdifKillStr.
char *SdifCreateStrNCpy(const char *source, size_t size);
void SdifKillStr(char *text);

FILE *SdiffBinOpen(const char *name, int kind);
int SdiffBinClose(FILE *stream);
void SdifSetStdIOBinary(void);

// ---------------------------------------------------------------------------------------------
// Lists, hash tables, growing strings
// ---------------------------------------------------------------------------------------------

SdifListNStockP SdifListNodeStock(void);
void SdifInitListNStock(SdifListNStockP stock, unsigned int nodesPerBlock);
void SdifInitListNodeStock(unsigned int nodesPerBlock);
void SdifNewStock(SdifListNStockP stock);
SdifListNP SdifGetNewNodeFromTrash(SdifListNStockP stock);
SdifListNP SdifPutNodeInTrash(SdifListNStockP stock, SdifListNP node);
SdifListNP SdifGetNewNodeFromStock(SdifListNStockP stock);
SdifListNP SdifGetNewNode(SdifListNStockP stock);
SdifListNP SdifCreateListNode(SdifListNP next, void *data);
SdifListNP SdifKillListNode(SdifListNP node, KillerFT killer);
SdifListNP SdifKillListNStock(SdifListNP block);
void SdifListNStockMakeEmpty(SdifListNStockP stock);
void SdifDrainListNodeStock(void);

SdifListP SdifCreateList(KillerFT killer);
SdifListP SdifKillList(SdifListP list);
SdifListP SdifMakeEmptyList(SdifListP list);
SdifListP SdifKillListHead(SdifListP list);
SdifListP SdifKillListCurr(SdifListP list);
SdifListP SdifListPutTail(SdifListP list, void *data);
SdifListP SdifListPutHead(SdifListP list, void *data);
SdifListP SdifListConcat(SdifListP list, SdifListP other);
int SdifListInitLoop(SdifListP list);
int SdifListIsNext(SdifListP list);
void *SdifListGetNext(SdifListP list);
void *SdifListGetCurr(SdifListP list);
void *SdifListGetHead(SdifListP list);
void *SdifListGetTail(SdifListP list);
int SdifListIsEmpty(SdifListP list);
unsigned int SdifListGetNbData(SdifListP list);

SdifHashTableP SdifCreateHashTable(unsigned int bucketCount, SdifHashIndexTypeET keyKind, KillerFT killer);
unsigned int SdifHashChar(const char *text, unsigned int length, unsigned int bucketCount);
SdifHashTableP SdifHashTablePutChar(SdifHashTableP table, const char *text, unsigned int length, void *data);
SdifHashTableP SdifHashTablePutInt4(SdifHashTableP table, SdifUInt4 key, void *data);
SdifHashTableP SdifHashTablePut(SdifHashTableP table, const void *keyAddress, unsigned int length,
                                void *data);
void *SdifHashTableSearchChar(SdifHashTableP table, const char *text, unsigned int length);
void *SdifHashTableSearchInt4(SdifHashTableP table, SdifUInt4 key);
void *SdifHashTableSearch(SdifHashTableP table, const void *keyAddress, unsigned int length);
unsigned int SdifHashTableGetNbData(SdifHashTableP table);
void *SdifHashTableGetData(SdifHashTableP table, unsigned int bucket);
void SdifMakeEmptyHashTable(SdifHashTableP table);
void SdifKillHashTable(SdifHashTableP table);
SdifHashTableIteratorP SdifCreateHashTableIterator(SdifHashTableP table);
void SdifKillHashTableIterator(SdifHashTableIteratorP iterator);
int SdifHashTableIteratorInitLoop(SdifHashTableIteratorP iterator, SdifHashTableP table);
int SdifHashTableIteratorIsNext(SdifHashTableIteratorP iterator);
void *SdifHashTableIteratorGetNext(SdifHashTableIteratorP iterator);

SdifStringP SdifStringNew(void);
void SdifStringFree(SdifStringP string);
int SdifStringAppend(SdifStringP string, const char *text);
/* Appends `length` bytes (no terminator among them) and keeps the text terminated. */
int SdifStringAppendBytes(SdifStringP string, const char *bytes, size_t length);
int SdifStringGetC(SdifStringP string);
int SdifStringUngetC(SdifStringP string);
int SdifStringIsEOS(SdifStringP string);

// ---------------------------------------------------------------------------------------------
// Error reporting
// ---------------------------------------------------------------------------------------------

unsigned int SdifFError(SdifFileP file, SdifErrorTagET tag, const char *message, const char *sourceName,
                        int line);
// Reports at the calling site.
#define _SdifFError(file, tag, message) SdifFError((file), (tag), (message), __FILE__, __LINE__)
#define _SdifError(tag, message) SdifFError(NULL, (tag), (message), __FILE__, __LINE__)
int SdifFsPrintError(char *buffer, size_t size, SdifFileP file, SdifErrorTagET tag, const char *message);

SdifErrorFunc SdifSetErrorFunc(SdifErrorFunc handler);
SdifErrorFunc SdifSetWarningFunc(SdifErrorFunc handler);
SdifExitFunc SdifSetExitFunc(SdifExitFunc function);
void SdifEnableErrorOutput(void);
void SdifDisableErrorOutput(void);
int SdifDefaultErrorFunc(SdifErrorTagET tag, SdifErrorLevelET level, char *message, SdifFileP file,
                         SdifErrorP lastError, const char *sourceName, int line);
int SdifDefaultWarningFunc(SdifErrorTagET tag, SdifErrorLevelET level, char *message, SdifFileP file,
                           SdifErrorP lastError, const char *sourceName, int line);
// The default exit function. A plug-in must not end its host: it only notes on the error stream
// that the operation in progress is abandoned (see SdifFatalSince).
void SdifExit(void);

SdifErrorLP SdifCreateErrorL(SdifFileP file);
void SdifKillErrorL(SdifErrorLP list);
SdifErrorP SdifCreateError(SdifErrorTagET tag, SdifErrorLevelET level, const char *message);
void SdifKillError(void *record);
unsigned int SdifInsertTailError(SdifErrorLP list, unsigned int *counts, SdifErrorTagET tag,
                                 const char *message);
SdifErrorP SdifLastError(SdifErrorLP list);
SdifErrorTagET SdifLastErrorTag(SdifErrorLP list);
SdifErrorP SdifFLastError(SdifFileP file);
SdifErrorTagET SdifFLastErrorTag(SdifFileP file);
// Errors at `level` and every more severe level; -1 for a level outside 0..4.
int SdifFNumErrors(SdifFileP file, SdifErrorLevelET level);

// Ending the operation in progress after a fatal report. Every fatal report (level 0) bumps a
// per-thread counter after the handler and the exit function ran. A function that calls other
// library functions takes a mark first and, when SdifFatalSince(mark) is true after a call,
// returns its failure result at once; so the outermost call fails without reading, writing or
// scanning further, and nothing leaks.
// Fatal reports made by this thread so far (read through the two functions below).
extern __thread unsigned int gSdifFatalCount;
inline unsigned int SdifFatalMark(void) { return gSdifFatalCount; }
inline int SdifFatalSince(unsigned int mark) { return gSdifFatalCount != mark; }

// ---------------------------------------------------------------------------------------------
// File record
// ---------------------------------------------------------------------------------------------

SdifFileP SdifFOpen(const char *name, SdifFileMode mode);
SdifFileP SdifFOpenText(SdifFileP file, const char *name, SdifFileMode mode);
void SdifFClose(SdifFileP file);
FILE *SdifFGetFILE_SwitchVerbose(SdifFileP file, int selector);

SdifFrameHeaderP SdifFCreateCurrFramH(SdifFileP file, SdifSignature signature);
SdifMatrixHeaderP SdifFCreateCurrMtrxH(SdifFileP file);
SdifFrameHeaderP SdifFSetCurrFrameHeader(SdifFileP file, SdifSignature signature, SdifUInt4 size,
                                         SdifUInt4 matrixCount, SdifUInt4 streamId, SdifFloat8 time);
SdifMatrixHeaderP SdifFSetCurrMatrixHeader(SdifFileP file, SdifSignature signature, SdifUInt4 dataType,
                                           SdifUInt4 rows, SdifUInt4 columns);
// The current headers' and buffers' fields, read in every callback of a reading: inline.
inline SdifSignature SdifFCurrSignature(SdifFileP file) { return file->CurrSignature; }
SdifSignature SdifFCleanCurrSignature(SdifFileP file);
inline SdifSignature SdifFCurrFrameSignature(SdifFileP file) { return file->CurrFramH->Signature; }
inline SdifUInt4 SdifFCurrNbMatrix(SdifFileP file) { return file->CurrFramH->NbMatrix; }
inline SdifUInt4 SdifFCurrID(SdifFileP file) { return file->CurrFramH->NumID; }
inline SdifFloat8 SdifFCurrTime(SdifFileP file) { return file->CurrFramH->Time; }
inline SdifSignature SdifFCurrMatrixSignature(SdifFileP file) { return file->CurrMtrxH->Signature; }
inline SdifUInt4 SdifFCurrDataType(SdifFileP file) { return file->CurrMtrxH->DataType; }
inline SdifUInt4 SdifFCurrNbRow(SdifFileP file) { return file->CurrMtrxH->NbRow; }
inline SdifUInt4 SdifFCurrNbCol(SdifFileP file) { return file->CurrMtrxH->NbCol; }
inline SdifOneRowP SdifFCurrOneRow(SdifFileP file) { return file->CurrOneRow; }
inline void *SdifFCurrOneRowData(SdifFileP file) { return file->CurrOneRow->Data; }
inline SdifMatrixDataP SdifFCurrMatrixData(SdifFileP file) { return file->CurrMtrxData; }
inline void *SdifFCurrMatrixDataPointer(SdifFileP file) { return file->CurrMtrxData->Data; }
SdifOneRowP SdifFSetCurrOneRow(SdifFileP file, const void *values);
SdifOneRowP SdifFSetCurrOneRowCol(SdifFileP file, SdifUInt4 column, SdifFloat8 value);
SdifFloat8 SdifFCurrOneRowCol(SdifFileP file, SdifUInt4 column);
SdifFloat8 SdifFCurrOneRowColName(SdifFileP file, SdifMatrixTypeP matrixType, const char *columnName);
SdifSignatureTabP SdifFReInitMtrxUsed(SdifFileP file);
SdifSignature SdifFIsInMtrxUsed(SdifFileP file, SdifSignature signature);
SdifSignatureTabP SdifFPutInMtrxUsed(SdifFileP file, SdifSignature signature);

SdifHashTableP SdifFGetMatrixTypesTable(SdifFileP file);
SdifHashTableP SdifFGetFrameTypesTable(SdifFileP file);
SdifMatrixTypeP SdifFGetMatrixType(SdifFileP file, SdifSignature signature);
SdifFrameTypeP SdifFGetFrameType(SdifFileP file, SdifSignature signature);
SdifNameValuesLP SdifFNameValueList(SdifFileP file);
int SdifFNameValueNum(SdifFileP file);
SdifStreamIDTableP SdifFStreamIDTable(SdifFileP file);

// Index of the stored pointer, -1 when the file already holds MaxUserData pointers.
int SdifFAddUserData(SdifFileP file, void *pointer);
void *SdifFGetUserData(SdifFileP file, int index);

int SdifFRewind(SdifFileP file);
int SdifFTruncate(SdifFileP file);
int SdifFGetPos(SdifFileP file, long *position);
// Position of the file's binary stream, known without a system call (read back from the stream
// once after text readers used it directly).
long long SdifFTellStale(SdifFileP file);
inline long long SdifFTell(SdifFileP file) {
  return file->FilePosStale ? SdifFTellStale(file) : file->FilePos;
}
int SdifFSetPos(SdifFileP file, const long *position);

// ---------------------------------------------------------------------------------------------
// Typed binary reading and writing (file order big-endian)
// ---------------------------------------------------------------------------------------------

size_t Sdiffread(void *buffer, size_t size, size_t count, SdifFileP file);
size_t Sdiffwrite(const void *data, size_t size, size_t count, SdifFileP file);

size_t SdiffReadChar(char *values, size_t count, SdifFileP file);
size_t SdiffReadInt1(SdifInt1 *values, size_t count, SdifFileP file);
size_t SdiffReadUInt1(SdifUInt1 *values, size_t count, SdifFileP file);
size_t SdiffReadInt2(SdifInt2 *values, size_t count, SdifFileP file);
size_t SdiffReadUInt2(SdifUInt2 *values, size_t count, SdifFileP file);
size_t SdiffReadInt4(SdifInt4 *values, size_t count, SdifFileP file);
size_t SdiffReadUInt4(SdifUInt4 *values, size_t count, SdifFileP file);
size_t SdiffReadFloat4(SdifFloat4 *values, size_t count, SdifFileP file);
size_t SdiffReadFloat8(SdifFloat8 *values, size_t count, SdifFileP file);
size_t SdiffreadLittleEndian2(void *values, size_t count, SdifFileP file);
size_t SdiffreadLittleEndian4(void *values, size_t count, SdifFileP file);
size_t SdiffreadLittleEndian8(void *values, size_t count, SdifFileP file);

size_t SdiffWriteChar(const char *values, size_t count, SdifFileP file);
size_t SdiffWriteInt1(const SdifInt1 *values, size_t count, SdifFileP file);
size_t SdiffWriteUInt1(const SdifUInt1 *values, size_t count, SdifFileP file);
size_t SdiffWriteInt2(const SdifInt2 *values, size_t count, SdifFileP file);
size_t SdiffWriteUInt2(const SdifUInt2 *values, size_t count, SdifFileP file);
size_t SdiffWriteInt4(const SdifInt4 *values, size_t count, SdifFileP file);
size_t SdiffWriteUInt4(const SdifUInt4 *values, size_t count, SdifFileP file);
size_t SdiffWriteFloat4(const SdifFloat4 *values, size_t count, SdifFileP file);
size_t SdiffWriteFloat8(const SdifFloat8 *values, size_t count, SdifFileP file);
size_t SdiffwriteLittleEndian2(const void *values, size_t count, SdifFileP file);
size_t SdiffwriteLittleEndian4(const void *values, size_t count, SdifFileP file);
size_t SdiffwriteLittleEndian8(const void *values, size_t count, SdifFileP file);

// 1 on success; 4 (end of file, no report) with a zero signature at the end of the stream.
int SdiffReadSignature(SdifSignature *signature, SdifFileP file, size_t *byteCounter);
int SdifFGetSignature(SdifFileP file, size_t *byteCounter);
int SdiffWriteSignature(const SdifSignature *signature, SdifFileP file);
size_t SdiffWriteString(const char *text, SdifFileP file);

// ---------------------------------------------------------------------------------------------
// Type database
// ---------------------------------------------------------------------------------------------

SdifColumnDefP SdifCreateColumnDef(const char *name, unsigned int number);
void SdifKillColumnDef(void *column);
SdifMatrixTypeP SdifCreateMatrixType(SdifSignature signature, SdifMatrixTypeP predefined);
void SdifKillMatrixType(SdifMatrixTypeP type);
void SdifKillMatrixTypeKiller(void *type);
SdifMatrixTypeP SdifMatrixTypeInsertTailColumnDef(SdifMatrixTypeP type, const char *name);
SdifUInt4 SdifMatrixTypeGetNumColumnDef(SdifMatrixTypeP type, const char *name);
SdifColumnDefP SdifMatrixTypeGetColumnDef(SdifMatrixTypeP type, const char *name);
SdifColumnDefP SdifMatrixTypeGetNthColumnDef(SdifMatrixTypeP type, SdifUInt4 number);
const char *SdifMatrixTypeGetColumnName(SdifMatrixTypeP type, SdifUInt4 number);
SdifUInt4 SdifMatrixTypeGetNbColumns(SdifMatrixTypeP type);
SdifMatrixTypeP SdifGetMatrixType(SdifHashTableP table, SdifSignature signature);
void SdifPutMatrixType(SdifHashTableP table, SdifMatrixTypeP type);
int SdifExistUserMatrixType(SdifHashTableP table);

SdifComponentP SdifCreateComponent(SdifSignature matrixSignature, const char *name, SdifUInt4 number);
void SdifKillComponent(void *component);
SdifFrameTypeP SdifCreateFrameType(SdifSignature signature, SdifFrameTypeP predefined);
void SdifKillFrameType(SdifFrameTypeP type);
void SdifKillFrameTypeKiller(void *type);
SdifFrameTypeP SdifFrameTypePutComponent(SdifFrameTypeP type, SdifSignature matrixSignature,
                                         const char *name);
SdifComponentP SdifFrameTypeGetComponent_MtrxS(SdifFrameTypeP type, SdifSignature matrixSignature);
SdifComponentP SdifFrameTypeGetComponent(SdifFrameTypeP type, const char *name);
SdifComponentP SdifFrameTypeGetNthComponent(SdifFrameTypeP type, SdifUInt4 number);
SdifSignature SdifFrameTypeGetComponentSignature(SdifComponentP component);
const char *SdifFrameTypeGetComponentName(SdifComponentP component);
SdifUInt4 SdifFrameTypeGetNbComponents(SdifFrameTypeP type);
SdifFrameTypeP SdifGetFrameType(SdifHashTableP table, SdifSignature signature);
void SdifPutFrameType(SdifHashTableP table, SdifFrameTypeP type);
int SdifExistUserFrameType(SdifHashTableP table);

SdifMatrixTypeP SdifTestMatrixType(SdifFileP file, SdifSignature signature);
SdifFrameTypeP SdifTestFrameType(SdifFileP file, SdifSignature signature);
SdifColumnDefP SdifTestColumnDef(SdifFileP file, SdifMatrixTypeP type, const char *name);
SdifComponentP SdifTestComponent(SdifFileP file, SdifFrameTypeP type, const char *name);
int SdifTestMatrixTypeModifMode(SdifFileP file, SdifMatrixTypeP type);
int SdifTestFrameTypeModifMode(SdifFileP file, SdifFrameTypeP type);
int SdifTestSignature(SdifFileP file, int lastChar, SdifSignature signature, const char *kind);
int SdifTestCharEnd(SdifFileP file, int charRead, char expected, const char *textRead, int textPresent,
                    const char *where);
int SdifFTestDataType(SdifFileP file);
int SdifFTestNbColumns(SdifFileP file);
int SdifFTestNotEmptyMatrix(SdifFileP file);
int SdifFTestMatrixWithFrameHeader(SdifFileP file);
int SdifFTestMatrixHeader(SdifFileP file);

SdifMatrixTypeP CreateM_1FQ0(void);
SdifMatrixTypeP CreateM_1FOF(void);
SdifMatrixTypeP CreateM_1CHA(void);
SdifMatrixTypeP CreateM_1RES(void);
SdifMatrixTypeP CreateM_1DIS(void);
SdifFrameTypeP CreateF_1FOB(void);
SdifFrameTypeP CreateF_1REB(void);
SdifFrameTypeP CreateF_1NOI(void);
void SdifCreatePredefinedTypes(SdifHashTableP matrixTypes, SdifHashTableP frameTypes);

// ---------------------------------------------------------------------------------------------
// Name-value, stream-id and time-position tables
// ---------------------------------------------------------------------------------------------

SdifNameValueP SdifCreateNameValue(const char *name, const char *value);
void SdifKillNameValue(void *entry);
const char *SdifNameValueGetName(SdifNameValueP entry);
const char *SdifNameValueGetValue(SdifNameValueP entry);

SdifNameValueTableP SdifCreateNameValueTable(SdifUInt4 streamId, SdifUInt4 hashSize, SdifUInt4 number);
void SdifKillNameValueTable(void *table);
SdifNameValueP SdifNameValueTableGetNV(SdifNameValueTableP table, const char *name);
SdifNameValueP SdifNameValueTablePutNV(SdifNameValueTableP table, const char *name, const char *value);
// The same for a name the caller knows is not in the table yet (a second entry of one name would
// be written twice); cheaper, for it indexes the name only when a name is next looked up.
SdifNameValueP SdifNameValueTablePutNewNV(SdifNameValueTableP table, const char *name, const char *value);
SdifUInt4 SdifNameValueTableGetNumTable(SdifNameValueTableP table);
SdifUInt4 SdifNameValueTableGetStreamID(SdifNameValueTableP table);
SdifHashTableP SdifNameValueTableGetHashTable(SdifNameValueTableP table);

SdifNameValuesLP SdifCreateNameValuesL(SdifUInt4 hashSize);
void SdifKillNameValuesL(SdifNameValuesLP list);
SdifNameValuesLP SdifNameValuesLNewTable(SdifNameValuesLP list, SdifUInt4 streamId);
SdifNameValueTableP SdifNameValuesLSetCurrNVT(SdifNameValuesLP list, SdifUInt4 number);
SdifNameValuesLP SdifNameValuesLKillCurrNVT(SdifNameValuesLP list);
int SdifNameValuesLIsNotEmpty(SdifNameValuesLP list);
SdifListP SdifNameValueTableList(SdifNameValuesLP list);
SdifNameValueP SdifNameValuesLGet(SdifNameValuesLP list, const char *name);
SdifNameValueP SdifNameValuesLGetCurrNVT(SdifNameValuesLP list, const char *name);
SdifNameValueP SdifNameValuesLPutCurrNVT(SdifNameValuesLP list, const char *name, const char *value);
SdifNameValueP SdifNameValuesLPutCurrNVTTranslate(SdifNameValuesLP list, const char *name, const char *value);

SdifStreamIDP SdifCreateStreamID(SdifUInt4 number, const char *source, const char *treeWay);
void SdifKillStreamID(void *entry);
SdifStreamIDTableP SdifCreateStreamIDTable(SdifUInt4 hashSize);
void SdifKillStreamIDTable(SdifStreamIDTableP table);
SdifStreamIDP SdifStreamIDTablePutSID(SdifStreamIDTableP table, SdifUInt4 number, const char *source,
                                      const char *treeWay);
SdifStreamIDP SdifStreamIDTableGetSID(SdifStreamIDTableP table, SdifUInt4 number);
SdifUInt4 SdifStreamIDTableGetNbData(SdifStreamIDTableP table);
SdifUInt4 SdifStreamIDEntryGetSID(SdifStreamIDP entry);
const char *SdifStreamIDEntryGetSource(SdifStreamIDP entry);
const char *SdifStreamIDEntryGetTreeWay(SdifStreamIDP entry);

SdifTimePositionP SdifCreateTimePosition(SdifFloat8 time, SdifInt4 position);
void SdifKillTimePosition(void *entry);
SdifTimePositionLP SdifCreateTimePositionL(void);
void SdifKillTimePositionL(SdifTimePositionLP list);
SdifTimePositionLP SdifTimePositionLPutTail(SdifTimePositionLP list, SdifFloat8 time, SdifInt4 position);
SdifTimePositionP SdifTimePositionLGetTail(SdifTimePositionLP list);

// ---------------------------------------------------------------------------------------------
// Matrix and frame data
// ---------------------------------------------------------------------------------------------

// Sizes saturate at SIZE_MAX instead of wrapping when counts read from a file are huge.
size_t SdifSizeOfMatrixData(const SdifMatrixHeader *header);
size_t SdifSizeOfMatrix(SdifUInt4 dataType, SdifUInt4 rows, SdifUInt4 columns);
SdifUInt4 SdifSizeOfFrameHeader(void);

SdifMatrixHeaderP SdifCreateMatrixHeader(SdifSignature signature, SdifUInt4 dataType, SdifUInt4 rows,
                                         SdifUInt4 columns);
SdifMatrixHeaderP SdifCreateMatrixHeaderEmpty(void);
void SdifKillMatrixHeader(SdifMatrixHeaderP header);

SdifOneRowP SdifCreateOneRow(SdifUInt4 dataType, SdifUInt4 granules);
SdifOneRowP SdifReInitOneRow(SdifOneRowP row, SdifUInt4 dataType, SdifUInt4 count);
void SdifKillOneRow(SdifOneRowP row);
SdifOneRowP SdifOneRowPutValue(SdifOneRowP row, SdifUInt4 column, SdifFloat8 value);
SdifFloat8 SdifOneRowGetValue(SdifOneRowP row, SdifUInt4 column);
SdifFloat8 SdifOneRowGetValueColName(SdifOneRowP row, SdifMatrixTypeP matrixType, const char *columnName);

SdifMatrixDataP SdifCreateMatrixData(SdifSignature signature, SdifUInt4 dataType, SdifUInt4 rows,
                                     SdifUInt4 columns);
void SdifKillMatrixData(SdifMatrixDataP data);
int SdifMatrixDataRealloc(SdifMatrixDataP data, size_t bytes);
int SdifMatrixDataUpdateHeader(SdifMatrixDataP data, SdifMatrixHeaderP header);
SdifMatrixDataP SdifMatrixDataPutValue(SdifMatrixDataP data, SdifUInt4 row, SdifUInt4 column,
                                       SdifFloat8 value);
SdifFloat8 SdifMatrixDataGetValue(SdifMatrixDataP data, SdifUInt4 row, SdifUInt4 column);
SdifMatrixDataP SdifMatrixDataColNamePutValue(SdifHashTableP matrixTypes, SdifMatrixDataP data, SdifUInt4 row,
                                              const char *columnName, SdifFloat8 value);
SdifFloat8 SdifMatrixDataColNameGetValue(SdifHashTableP matrixTypes, SdifMatrixDataP data, SdifUInt4 row,
                                         const char *columnName);
// Writes rows x columns floats to destination; 1 on success, 0 for an unhandled data type.
int SdifCopyMatrixDataToFloat4(SdifMatrixDataP data, SdifFloat4 *destination);

// Element conversions shared by the row, matrix and frame records.
void SdifPutElement(void *elements, SdifUInt4 dataType, size_t index, SdifFloat8 value);
SdifFloat8 SdifGetElement(const void *elements, SdifUInt4 dataType, size_t index);

SdifFrameHeaderP SdifCreateFrameHeader(SdifSignature signature, SdifUInt4 size, SdifUInt4 matrixCount,
                                       SdifUInt4 streamId, SdifFloat8 time);
SdifFrameHeaderP SdifCreateFrameHeaderEmpty(SdifSignature signature);
void SdifKillFrameHeader(SdifFrameHeaderP header);

SdifFrameDataP SdifCreateFrameData(SdifHashTableP frameTypes, SdifSignature signature, SdifUInt4 streamId,
                                   SdifFloat8 time);
void SdifKillFrameData(SdifHashTableP frameTypes, SdifFrameDataP data);
SdifFrameDataP SdifFrameDataPutNthMatrixData(SdifFrameDataP data, unsigned int n, SdifMatrixDataP matrix);
SdifFrameDataP SdifFrameDataPutComponentMatrixData(SdifHashTableP frameTypes, SdifFrameDataP data,
                                                   const char *componentName, SdifMatrixDataP matrix);
SdifMatrixDataP SdifFrameDataGetNthMatrixData(SdifFrameDataP data, unsigned int n);
SdifMatrixDataP SdifFrameDataGetComponentMatrixData(SdifHashTableP frameTypes, SdifFrameDataP data,
                                                    const char *componentName);

// ---------------------------------------------------------------------------------------------
// Selections: the record and the split of a file name (the grammar sits in the same unit)
// ---------------------------------------------------------------------------------------------

SdifSelectionP SdifCreateSelection(void);
int SdifInitSelection(SdifSelectionP selection, const char *name, size_t length);
char *SdifGetFilenameAndSelection(const char *name, SdifSelectionP selection);
const char *SdifSelectFindSelection(const char *name);
const char *SdifBaseName(const char *path);
int SdifInitSelectionLists(SdifSelectionP selection);
int SdifFreeSelectionLists(SdifSelectionP selection);
int SdifFreeSelection(SdifSelectionP selection);
void SdifKillSelectElement(void *element);
void SdifInitIntMask(SdifSelectIntMaskP mask);
int SdifParseSelection(SdifSelectionP selection, const char *text);
