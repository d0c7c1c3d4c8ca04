// Text forms of types, name-value tables and stream ids: written, read back, and refused when
// malformed.
#include "SdifLibTestSupport.h"

using namespace sdiflib;

namespace {

// Feeds definitions to the library as files, text streams and strings, then looks them up in the
// tables of the SdifFileP that parsed them. Malformed input is judged by two things together: the
// error tag reported and what the tables hold afterwards. The string tests and textFile() open a
// record with ePredefinedTypes, so predefined types such as 1FQ0 can be referred to without
// defining them. Records must be closed by the test, and strings from str() freed.
class TextFormTest : public LibFixture {
 protected:
  // A record without stream whose text stream holds `text`.
  SdifFileP textFile(const char* text) {
    std::string name = path("text.txt");
    writeBytes(name, std::vector<unsigned char>(text, text + strlen(text)));
    // The empty name gives a record with its tables but no binary stream; the text stream is
    // attached to it in the next step. The check there is an EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    SdifFileP file = SdifFOpen("", ePredefinedTypes);
    EXPECT_NE(SdifFOpenText(file, name.c_str(), eReadFile), nullptr);
    return file;
  }
  static SdifStringP str(const char* text) {
    SdifStringP s = SdifStringNew();
    SdifStringAppend(s, text);
    return s;
  }
};

SdifSignature sig(const char* s) { return SdifStringToSignature(s); }

TEST_F(TextFormTest, TypesNameValuesAndStreamIdsRoundTripThroughAFile) {
  std::string name = path("types.sdif");
  SdifFileP out = SdifFOpen(name.c_str(), eWriteFile);
  ASSERT_NE(out, nullptr);
  SdifMatrixTypeP mt = SdifCreateMatrixType(sig("XABC"), nullptr);
  SdifMatrixTypeInsertTailColumnDef(mt, "Left");
  SdifMatrixTypeInsertTailColumnDef(mt, "Right");
  // The type now belongs to the table, so the test does not kill it, unlike the loose types of the
  // next test.
  SdifPutMatrixType(out->MatrixTypesTable, mt);
  SdifFrameTypeP ft = SdifCreateFrameType(sig("XABC"), nullptr);
  SdifFrameTypePutComponent(ft, sig("XABC"), "Pair");
  SdifPutFrameType(out->FrameTypesTable, ft);
  // A predefined matrix type extended by one column: only the new column is written.
  SdifMatrixTypeP fq0 = SdifTestMatrixType(out, sig("1FQ0"));
  SdifMatrixTypeInsertTailColumnDef(fq0, "Extra");
  // A table has to be made first, because the two Put calls below work on the current one.
  SdifNameValuesLNewTable(out->NameValues, _SdifNVTStreamID);
  // A tab separates name and value in the written text, so the one inside the value has to be
  // translated before it is stored.
  SdifNameValuesLPutCurrNVTTranslate(out->NameValues, "Title", "two\twords");
  SdifNameValuesLPutCurrNVT(out->NameValues, "Empty", "");
  SdifStreamIDTablePutSID(out->StreamIDsTable, 3, "src", "a tree way");
  SdifFWriteGeneralHeader(out);
  // Writes out what the tables hold at this moment, so every type, name-value pair and stream id
  // must be in place by now. The chunks go between the general header and the first data frame.
  SdifFWriteAllASCIIChunks(out);
  const float pair[2] = {1, 2};
  SdifFWriteFrameAndOneMatrix(out, sig("XABC"), 3, 0.0, sig("XABC"), Float4, 1, 2, pair);
  SdifFClose(out);
  ASSERT_TRUE(reports().empty()) << allReports();

  // SdifReadFile takes plain function pointers, which a static member of a local struct provides.
  // The checks sit in the open callback because the tables belong to the file being read, and they
  // pass only if the text chunks have been parsed by then.
  struct Check {
    static int open(SdifFileP in, void*) {
      SdifMatrixTypeP m = SdifGetMatrixType(in->MatrixTypesTable, sig("XABC"));
      EXPECT_NE(m, nullptr);
      // Returning 0 tells the reader not to go on; the 1 at the end lets it read the rest. The
      // following checks would use the null pointer.
      if (!m) return 0;
      EXPECT_EQ(SdifMatrixTypeGetNbColumns(m), 2u);
      EXPECT_STREQ(SdifMatrixTypeGetColumnName(m, 2), "Right");
      EXPECT_EQ(m->ModifMode, 0) << "a definition read whole is closed";
      SdifFrameTypeP f = SdifGetFrameType(in->FrameTypesTable, sig("XABC"));
      EXPECT_NE(f, nullptr);
      if (f) {
        EXPECT_STREQ(SdifFrameTypeGetComponentName(SdifFrameTypeGetNthComponent(f, 1)), "Pair");
      }
      SdifMatrixTypeP q = SdifGetMatrixType(in->MatrixTypesTable, sig("1FQ0"));
      EXPECT_NE(q, nullptr);
      if (q) {
        // 1FQ0 starts with four columns and only "Extra" is in the file, so the reader must add to
        // its predefined type: 4 + 1 = 5, with the new column last.
        EXPECT_EQ(SdifMatrixTypeGetNbColumns(q), 5u) << "four predefined columns, then the file's own";
        EXPECT_EQ(SdifMatrixTypeGetNumColumnDef(q, "Extra"), 5u);
      }
      SdifNameValueP nv = SdifNameValuesLGet(in->NameValues, "Title");
      EXPECT_NE(nv, nullptr);
      if (nv) {
        EXPECT_STREQ(SdifNameValueGetValue(nv), "two words") << "tabs of values become blanks";
      }
      SdifNameValueP empty = SdifNameValuesLGet(in->NameValues, "Empty");
      EXPECT_NE(empty, nullptr);
      SdifStreamIDP id = SdifStreamIDTableGetSID(in->StreamIDsTable, 3);
      EXPECT_NE(id, nullptr);
      if (id) {
        EXPECT_STREQ(SdifStreamIDEntryGetSource(id), "src");
        EXPECT_STREQ(SdifStreamIDEntryGetTreeWay(id), "a tree way");
      }
      return 1;
    }
  };
  EXPECT_GT(SdifReadFile(name.c_str(), Check::open, nullptr, nullptr, nullptr, nullptr, nullptr), 0u);
  EXPECT_TRUE(reports().empty()) << allReports();
}

TEST_F(TextFormTest, StringFormsReadBackIntoTheSameTypes) {
  SdifMatrixTypeP mt = SdifCreateMatrixType(sig("YDEF"), nullptr);
  SdifMatrixTypeInsertTailColumnDef(mt, "A");
  SdifMatrixTypeInsertTailColumnDef(mt, "B");
  SdifFrameTypeP ft = SdifCreateFrameType(sig("YDEF"), nullptr);
  SdifFrameTypePutComponent(ft, sig("YDEF"), "Both");
  SdifStringP text = SdifStringNew();
  // Both calls append to the same string. The matrix type goes first because the frame type names
  // it as a component, and a component of a matrix type not yet known is refused on reading.
  SdifFOneMatrixTypeToSdifString(mt, text);
  SdifFOneFrameTypeToSdifString(ft, text);
  EXPECT_STREQ(text->str, "  1MTD  YDEF\t{A, B}\n  1FTD  YDEF\n\t{\n\t  YDEF\tBoth;\n\t}\n");
  SdifFileP file = SdifFOpen("", ePredefinedTypes);
  SdifFGetAllTypefromSdifString(file, text);
  SdifMatrixTypeP back = SdifGetMatrixType(file->MatrixTypesTable, sig("YDEF"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(SdifMatrixTypeGetNbColumns(back), 2u);
  EXPECT_STREQ(SdifMatrixTypeGetColumnName(back, 1), "A");
  SdifFrameTypeP fback = SdifGetFrameType(file->FrameTypesTable, sig("YDEF"));
  ASSERT_NE(fback, nullptr);
  EXPECT_EQ(SdifFrameTypeGetNbComponents(fback), 1u);
  EXPECT_TRUE(reports().empty()) << allReports();
  SdifFClose(file);
  SdifStringFree(text);
  // These two were never put in a table, so the test has to free them itself.
  SdifKillMatrixType(mt);
  SdifKillFrameType(ft);
}

TEST_F(TextFormTest, TypeTextFromAStream) {
  SdifFileP file = textFile(" {\n 1MTD ZZZZ { Freq, Amp }\n 1FTD ZZZZ { ZZZZ Peaks; }\n}");
  // The 't' says that the definitions come from the text stream; 's', used further down, stands
  // for the binary one. The outer braces enclose the whole list.
  SdifFGetAllType(file, 't');
  EXPECT_EQ(file->TypesChunkSeen, 1);
  SdifMatrixTypeP m = SdifGetMatrixType(file->MatrixTypesTable, sig("ZZZZ"));
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(SdifMatrixTypeGetColumnName(m, 2), "Amp");
  EXPECT_EQ(m->ModifMode, 0);
  SdifFrameTypeP f = SdifGetFrameType(file->FrameTypesTable, sig("ZZZZ"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ModifMode, 0);
  EXPECT_EQ(SdifFrameTypeGetNbComponents(f), 1u);
  EXPECT_TRUE(reports().empty()) << allReports();
  SdifFClose(file);
}

TEST_F(TextFormTest, MalformedDefinitionsAreReportedAndSkipped) {
  struct Case {
    const char* text;
    SdifErrorTagET tag;
    const char* check;  // a matrix type expected open (o), closed (c) or absent (-) as "SIG:x"
  } cases[] = {
      {"1MTD AAAA {x}\n1MTD AAAA {y}\n", eUserDefInFileYet, "AAAA:c"},
      {"1MTD BBBB {x y}\n", eSyntax, "BBBB:o"},
      {"1FTD CCCC { QQQQ name; }\n", eUnDefined, ""},
      {"1MTD DD{ {x}\n", eNameLength, "DD:-"},
      {"1XYZ EEEE {x}\n", eSyntax, "EEEE:-"},
  };
  // Each case gets a new record, so a type left open by one cannot affect the next.
  for (const Case& c : cases) {
    reports().clear();
    SdifFileP file = SdifFOpen("", ePredefinedTypes);
    SdifStringP text = str(c.text);
    SdifFGetAllTypefromSdifString(file, text);
    EXPECT_TRUE(reported(c.tag)) << c.text << allReports();
    if (*c.check) {
      std::string check(c.check);
      // The part before the colon is the signature and the last character the expected state:
      // "BBBB:o" looks up BBBB and expects ModifMode 1, as its missing comma keeps the definition
      // from being closed.
      SdifMatrixTypeP m = SdifGetMatrixType(file->MatrixTypesTable, sig(check.substr(0, check.find(':')).c_str()));
      char want = check.back();
      if (want == '-') {
        EXPECT_EQ(m, nullptr) << c.text;
      } else {
        ASSERT_NE(m, nullptr) << c.text;
        EXPECT_EQ(m->ModifMode, want == 'o' ? 1 : 0) << c.text;
        if (want == 'c') {
          EXPECT_EQ(SdifMatrixTypeGetNbColumns(m), 1u) << c.text << ": the first definition stands";
        }
      }
    }
    SdifStringFree(text);
    SdifFClose(file);
  }
  // A component of an unknown matrix type is left out, and the frame type still closes.
  SdifFileP file = SdifFOpen("", ePredefinedTypes);
  // QQQQ is unknown and dropped, while 1FQ0 is predefined and kept, which leaves one component of
  // the two.
  SdifStringP text = str("1FTD CCCC { QQQQ name; 1FQ0 f0; }\n");
  SdifFGetAllTypefromSdifString(file, text);
  SdifFrameTypeP f = SdifGetFrameType(file->FrameTypesTable, sig("CCCC"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(SdifFrameTypeGetNbComponents(f), 1u);
  EXPECT_EQ(f->ModifMode, 0);
  SdifStringFree(text);
  SdifFClose(file);
}

TEST_F(TextFormTest, StreamIdEntries) {
  SdifFileP file = SdifFOpen("", ePredefinedTypes);
  // Four entries, two of them bad: the repeated 1 and the 5 are reported and passed over, and
  // parsing still reaches entry 4. The first entry 1 keeps its tree way.
  SdifStringP text = str(" 1 src:tree way;\n 1 other:x;\n 5;\n 4 s:t;\n");
  SdifFGetAllStreamIDfromSdifString(file, text);
  EXPECT_EQ(SdifStreamIDTableGetNbData(file->StreamIDsTable), 2u) << "entries 1 and 4";
  EXPECT_TRUE(reported(eReDefined)) << "a second entry 1";
  EXPECT_TRUE(reported(eSyntax)) << "no blank after the number 5";
  EXPECT_STREQ(SdifStreamIDEntryGetTreeWay(SdifStreamIDTableGetSID(file->StreamIDsTable, 1)), "tree way");
  EXPECT_EQ(file->StreamIDChunkSeen, 1);
  SdifStringFree(text);
  SdifFClose(file);
}

TEST_F(TextFormTest, NameValueLinesFromTextAndBinaryStreams) {
  SdifFileP file = textFile("{\nName\tvalue;\nOther\tsecond  \n}\n");
  SdifNameValuesLNewTable(file->NameValues, _SdifNVTStreamID);
  // Reads from the opening brace to the closing one. The value of Other also shows that blanks
  // before the line end are trimmed.
  SdifFScanNameValueLCurrNVT(file);
  EXPECT_STREQ(SdifNameValueGetValue(SdifNameValuesLGet(file->NameValues, "Name")), "value")
      << "a text stream's final ; is dropped";
  EXPECT_STREQ(SdifNameValueGetValue(SdifNameValuesLGet(file->NameValues, "Other")), "second");
  SdifFClose(file);

  std::string name = path("nv.bin");
  const char* body = "Name\tvalue;\n}";
  writeBytes(name, std::vector<unsigned char>(body, body + strlen(body)));
  file = SdifFOpen(name.c_str(), eReadFile);
  SdifNameValuesLNewTable(file->NameValues, _SdifNVTStreamID);
  // The result is the character that ended the read: a line break after a pair, and the closing
  // brace when the list is over, which is how a caller knows to stop.
  EXPECT_EQ(SdifFGetOneNameValue(file, 's'), '\n');
  EXPECT_EQ(SdifFGetOneNameValue(file, 's'), '}');
  EXPECT_STREQ(SdifNameValueGetValue(SdifNameValuesLGet(file->NameValues, "Name")), "value;")
      << "on the binary stream the ; stays part of the value";
  SdifFClose(file);

  char lines[] = "a\t1\na\t2\nno tab\n";
  file = SdifFOpen("", ePredefinedTypes);
  // The first line stores a = 1, the second is reported as a repeat without ending the parsing,
  // and the third, having no tab, ends it with 0. Pairs stored before the failure remain.
  EXPECT_EQ(SdifFNameValueLCurrNVTfromString(file, lines), 0) << "stops at the line without tab";
  EXPECT_TRUE(reported(eReDefined));
  EXPECT_STREQ(SdifNameValueGetValue(SdifNameValuesLGet(file->NameValues, "a")), "1") << "the first value stays";
  SdifFClose(file);
}

}  // namespace
