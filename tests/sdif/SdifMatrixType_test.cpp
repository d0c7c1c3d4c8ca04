// Tests of the type database: matrix and frame types, inheritance from the predefined types, and
// the checks run on headers read from a file.
#include <string>
#include <vector>

#include "SdifTestSupport.h"

using sdiftest::SdifFixture;

namespace {

// Matrix and frame types are looked up, extended and checked, both in the predefined tables and in
// the tables of a file that the fixture opens for each test. A type made from a predefined parent
// shows the inherited columns or components first and numbers its own after them. Refusals come
// back as null or 0 together with a report, whose tag, text and file the tests read from got().
// The matrix header checks work on the file's current headers, so those are set before each check.
SdifSignature sig(const char *text) { return SdifStringToSignature(text); }

class SdifTypesTest : public SdifFixture {
 protected:
  // The file is opened after the base set-up and closed before the base tear-down, so it lives
  // wholly between the two.
  void SetUp() override {
    SdifFixture::SetUp();
    file = SdifFOpen("types", ePredefinedTypes);
  }
  void TearDown() override {
    SdifFClose(file);
    SdifFixture::TearDown();
  }
  SdifFileP file = nullptr;
};

TEST_F(SdifTypesTest, PredefinedTypesLookUp) {
  struct Case {
    const char *type;
    std::vector<std::string> columns;
  } cases[] = {{"1FQ0", {"Frequency", "Mode", "Hit"}},
               {"1CHA", {"Channel1", "Channel2", "Channel3", "Channel4"}},
               {"1DIS", {"Distribution", "Amplitude"}}};
  for (const Case &c : cases) {
    SdifMatrixTypeP type = SdifGetMatrixType(gSdifPredefinedTypes->MatrixTypesTable, sig(c.type));
    ASSERT_NE(type, nullptr) << c.type;
    EXPECT_EQ(type->ModifMode, 0) << "coded types are complete";
    // Stops the test on a mismatch, so that the loop does not ask for columns the type lacks.
    ASSERT_EQ(SdifMatrixTypeGetNbColumns(type), c.columns.size());
    // Columns are numbered from 1, which leaves 0 free to mean an unknown name. The vector counts
    // from 0, hence the i + 1 in both directions.
    for (size_t i = 0; i < c.columns.size(); i++) {
      EXPECT_EQ(SdifMatrixTypeGetColumnName(type, (SdifUInt4)i + 1), c.columns[i]) << c.type;
      EXPECT_EQ(SdifMatrixTypeGetNumColumnDef(type, c.columns[i].c_str()), i + 1) << c.type;
    }
    EXPECT_EQ(SdifMatrixTypeGetNumColumnDef(type, "Nope"), 0u) << "an unknown name is column 0";
    EXPECT_EQ(SdifMatrixTypeGetColumnName(type, (SdifUInt4)c.columns.size() + 1), nullptr)
        << "past the last column";
  }
  SdifFrameTypeP fob = SdifGetFrameType(gSdifPredefinedTypes->FrameTypesTable, sig("1FOB"));
  ASSERT_NE(fob, nullptr);
  EXPECT_EQ(SdifFrameTypeGetNbComponents(fob), 3u);
  EXPECT_STREQ(SdifFrameTypeGetComponentName(SdifFrameTypeGetNthComponent(fob, 2)), "Formants");
  EXPECT_EQ(SdifFrameTypeGetComponentSignature(SdifFrameTypeGetComponent(fob, "FormantsChannels")),
            sig("1CHA"));
  // A component can be found by number, by name or, as here, by the signature of its matrix.
  EXPECT_EQ(SdifFrameTypeGetComponent_MtrxS(fob, sig("1FQ0"))->Num, 1u);
}

TEST_F(SdifTypesTest, FileDefinitionExtendsThePredefinedType) {
  SdifMatrixTypeP pre = SdifGetMatrixType(gSdifPredefinedTypes->MatrixTypesTable, sig("1FQ0"));
  SdifMatrixTypeP type = SdifCreateMatrixType(sig("1FQ0"), pre);
  // From here on the type belongs to the file's table, so the test does not kill it.
  SdifPutMatrixType(file->MatrixTypesTable, type);
  EXPECT_EQ(SdifMatrixTypeInsertTailColumnDef(type, "Frequency"), nullptr) << "an inherited name is refused";
  EXPECT_EQ(got().back().tag, eExistYet);
  EXPECT_NE(SdifMatrixTypeInsertTailColumnDef(type, "Extra"), nullptr);
  EXPECT_EQ(SdifMatrixTypeInsertTailColumnDef(type, "Extra"), nullptr)
      << "an own name is refused the second time";
  EXPECT_EQ(got().back().tag, eExistYet);
  // The parent has three columns, so the first own column gets number 3 + 1 = 4, and the refused
  // repeat does not change that.
  EXPECT_EQ(SdifMatrixTypeGetNumColumnDef(type, "Extra"), 4u) << "the first column of the name stays";
  std::vector<std::string> columns;
  for (SdifUInt4 n = 1; n <= SdifMatrixTypeGetNbColumns(type); n++)
    columns.push_back(SdifMatrixTypeGetColumnName(type, n));
  EXPECT_EQ(columns, (std::vector<std::string>{"Frequency", "Mode", "Hit", "Extra"}))
      << "inherited columns first, own ones numbered after them";
  EXPECT_EQ(SdifExistUserMatrixType(file->MatrixTypesTable), 1) << "an own column makes a user type";
  // Closes the type by hand, putting it in the state that the coded types have from the start.
  type->ModifMode = 0;
  EXPECT_EQ(SdifMatrixTypeInsertTailColumnDef(type, "Late"), nullptr) << "a complete type takes no column";
  EXPECT_EQ(got().back().tag, eNoModifErr);
  EXPECT_EQ(SdifMatrixTypeInsertTailColumnDef(type, "Extra"), nullptr);
  EXPECT_EQ(got().back().tag, eExistYet) << "a name it has already is told first";
  EXPECT_EQ(SdifTestMatrixTypeModifMode(file, type), 0);
  EXPECT_EQ(got().back().tag, eUserDefInFileYet) << "a second definition is refused";
}

TEST_F(SdifTypesTest, PredefinedOfAnotherSignatureIsNotAParent) {
  SdifMatrixTypeP pre = SdifGetMatrixType(gSdifPredefinedTypes->MatrixTypesTable, sig("1FQ0"));
  // A parent with the wrong signature does not make creation fail. The type is returned without a
  // parent, so its column count starts at 0 and not at the 3 of 1FQ0.
  SdifMatrixTypeP type = SdifCreateMatrixType(sig("XXXX"), pre);
  EXPECT_EQ(type->MatrixTypePre, nullptr);
  EXPECT_EQ(type->NbColumnDef, 0u);
  EXPECT_EQ(got().back().tag, eInvalidPreType);
  EXPECT_NE(got().back().text.find("'1FQ0'(Pre) != 'XXXX'"), std::string::npos);
  EXPECT_EQ(got().back().file, nullptr) << "type operations report without a file";
  // This type was not put into a table, so the test has to free it.
  SdifKillMatrixType(type);
}

TEST_F(SdifTypesTest, FrameTypeComponentsRefuseRepeats) {
  SdifFrameTypeP pre = SdifGetFrameType(gSdifPredefinedTypes->FrameTypesTable, sig("1REB"));
  SdifFrameTypeP type = SdifCreateFrameType(sig("1REB"), pre);
  SdifPutFrameType(file->FrameTypesTable, type);
  EXPECT_EQ(type->NbComponent, 2u) << "counts start at the predefined type's components";
  // The cases run in order on one type, and the last depends on the third: 1FQ0 is taken as
  // "Pitch" and is then refused as "Again". A component is turned down when either its matrix
  // signature or its name is already in use.
  struct Case {
    const char *matrix;
    const char *name;
    bool added;
  } cases[] = {{"1RES", "Other", false},    // matrix already a component of the parent
               {"1FQ0", "Filters", false},  // name already used by the parent
               {"1FQ0", "Pitch", true},
               {"1FQ0", "Again", false}};  // own matrix signature repeated
  for (const Case &c : cases)
    EXPECT_EQ(SdifFrameTypePutComponent(type, sig(c.matrix), c.name) != nullptr, c.added) << c.name;
  // Two inherited components plus one accepted here give number 3.
  EXPECT_EQ(SdifFrameTypeGetComponent(type, "Pitch")->Num, 3u) << "own components follow the inherited ones";
  EXPECT_EQ(SdifFrameTypeGetNthComponent(type, 1)->MtrxS, sig("1RES")) << "inherited numbers stay";
  // Only own components are counted here: one of the four attempts succeeded, and the two
  // inherited ones are left out.
  EXPECT_EQ(type->NbComponentUse, 1u);
  EXPECT_EQ(SdifExistUserFrameType(file->FrameTypesTable), 1);
}

TEST_F(SdifTypesTest, TestsOnTypesUsedByAFile) {
  // The file's table is still empty, so the signature is found among the predefined types and an
  // entry for it is added to the file.
  SdifMatrixTypeP used = SdifTestMatrixType(file, sig("1RES"));
  ASSERT_NE(used, nullptr) << "a predefined type enters the file's table";
  EXPECT_EQ(SdifFGetMatrixType(file, sig("1RES")), used);
  // The entry is not the predefined type itself, which has ModifMode 0. It can still take columns,
  // and the five it shows are inherited.
  EXPECT_EQ(used->ModifMode, 1) << "still modifiable";
  EXPECT_EQ(SdifMatrixTypeGetNbColumns(used), 5u);
  EXPECT_EQ(SdifExistUserMatrixType(file->MatrixTypesTable), 0)
      << "standing for a predefined type is no user type";
  EXPECT_EQ(SdifTestMatrixType(file, sig("1RES")), used) << "found in the file the second time";
  EXPECT_TRUE(got().empty());

  EXPECT_EQ(SdifTestMatrixType(file, sig("ZZZZ")), nullptr);
  // The signature is reported as text and as a number made of its four characters: 'Z' is 0x5a,
  // hence 0x5a5a5a5a.
  EXPECT_NE(got().back().text.find("Matrix Type : 'ZZZZ' (0x5a5a5a5a) undefined"), std::string::npos);
  EXPECT_EQ(got().back().file, file) << "the tests record on the file";
  EXPECT_EQ(SdifTestMatrixType(file, 0), nullptr);
  EXPECT_NE(got().back().text.find("Empty Signature for Matrix Type"), std::string::npos);
  EXPECT_EQ(SdifTestFrameType(file, sig("ZZZZ")), nullptr);
  EXPECT_NE(got().back().text.find("Frame Type 'ZZZZ' (0x5a5a5a5a)"), std::string::npos);
  EXPECT_EQ(SdifTestColumnDef(file, used, "Nope"), nullptr);
  EXPECT_NE(got().back().text.find("In Matrix Type '1RES', Column : Nope"), std::string::npos);
  // The four errors are the unknown matrix type, the empty signature, the unknown frame type and
  // the unknown column. The look-ups that succeeded add none.
  EXPECT_EQ(file->ErrorCount[eError], 4u);
}

TEST_F(SdifTypesTest, SignatureAndCharacterChecks) {
  EXPECT_EQ(SdifTestSignature(file, 'C', sig("1TRC"), "Matrix"), 1);
  // Only three characters came before the brace, so the signature is too short. The character that
  // ended the reading is passed along for the message.
  EXPECT_EQ(SdifTestSignature(file, '{', sig("1TR"), "Matrix"), 0);
  EXPECT_NE(
      got().back().text.find("Matrix Invalid character in signature : '1TR'. Last char read : '{' (hex: 7b)"),
      std::string::npos);
  // A signature of 0 has no characters at all and gets a tag of its own, eNameLength.
  EXPECT_EQ(SdifTestSignature(file, 'x', 0, "Frame"), 0);
  EXPECT_EQ(got().back().tag, eNameLength);
  EXPECT_EQ(SdifTestCharEnd(file, '{', '{', "", 0, "Matrix Type"), 1);
  // The brace is the expected one, but the flag after the word says that something came before it,
  // and that alone makes the check fail.
  EXPECT_EQ(SdifTestCharEnd(file, '{', '{', "word", 1, "Matrix Type"), 0) << "a word before the brace";
  EXPECT_NE(got().back().text.find("In Matrix Type, expected '{' alone, found the word 'word' before it"),
            std::string::npos)
      << got().back().text;
  // Here the character itself is wrong: ';' (59) was read where '}' (125) was expected. The text
  // read before it is joined to it in the message, giving 'x;'.
  EXPECT_EQ(SdifTestCharEnd(file, ';', '}', "x", 0, "Frame"), 0);
  EXPECT_NE(got().back().text.find("In Frame, expected '}' (125), read 'x;' (59)"), std::string::npos)
      << got().back().text;
}

TEST_F(SdifTypesTest, MatrixHeaderChecks) {
  // A matrix is judged against its frame, so the frame header and frame type must be current
  // first. SdifFReInitMtrxUsed then prepares the record of which components already have their
  // matrix.
  SdifFSetCurrFrameHeader(file, sig("1REB"), 16, 2, 0, 0.0);
  file->CurrFramT = SdifTestFrameType(file, sig("1REB"));
  SdifFReInitMtrxUsed(file);
  // The cases share one frame, so their order counts: the second 1RES is refused because the first
  // has taken the component. A result of 1 can still come with a warning, as for 1FQ0, which 1REB
  // does not contain.
  struct Case {
    const char *matrix;
    SdifUInt4 type;
    int result;
    SdifErrorTagET tag;  // eNoError: nothing reported
    SdifUInt4 typeAfter;
  } cases[] = {
      {"1RES", Float4, 1, eNoError, Float4},
      {"1RES", Float4, 0, eMtrxUsedYet, Float4},           // second matrix of the same component
      {"1FQ0", Float8, 1, eMtrxNotInFrame, Float8},        // accepted with a warning
      {"1CHA", Int8, 0, eTypeDataNotSupported, Float4},    // unhandled data type becomes Float4
      {"QQQQ", 0x0110, 0, eTypeDataNotSupported, Float4},  // unknown type: still no unknown width left
  };
  for (const Case &c : cases) {
    // A tag left by one case could satisfy the next: the last two both expect
    // eTypeDataNotSupported.
    got().clear();
    SdifFSetCurrMatrixHeader(file, sig(c.matrix), c.type, 1, 1);
    EXPECT_EQ(SdifFTestMatrixHeader(file), c.result) << c.matrix;
    if (c.tag == eNoError)
      EXPECT_TRUE(got().empty()) << c.matrix;
    else
      EXPECT_TRUE(reported(c.tag)) << c.matrix;
    // The check corrects the current header in place: Int8 and 0x0110 both end as Float4, while
    // Float8 stays as it was set.
    EXPECT_EQ(file->CurrMtrxH->DataType, c.typeAfter) << c.matrix;
  }
  // With no rows and no columns the matrix counts as empty, yet the column check accepts it
  // although 1RES defines five columns.
  SdifFSetCurrMatrixHeader(file, sig("1RES"), Float4, 0, 0);
  EXPECT_EQ(SdifFTestNotEmptyMatrix(file), 0);
  EXPECT_EQ(SdifFTestNbColumns(file), 1);
}

}  // namespace
