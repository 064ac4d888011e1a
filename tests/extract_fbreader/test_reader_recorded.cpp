// Catalogue forms no server here has: an old catalogue (InterBase 4 to 6:
// no precision columns, no roles, no packages, no parameter mechanisms) and
// a Firebird 2.0 one, read from recorded rows. The tests check the text the
// reader sends for them and what it makes of the rows; and the numeric rule
// for every storage type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schema/xdsDBStructure.h"
#include "tests/extract_fbreader/ReaderRig.h"
#include "tests/extract_fbreader/RecordedConnection.h"

namespace xds {
namespace {

using Texts = std::vector<std::string>;
using test::Cell;
using test::RecordedRows;

constexpr std::uint8_t tInteger = 1, tBigint = 2, tDouble = 4, tNumeric = 43, tDecimal = 44, tSmallint = 51;

// A default-made cell, used wherever a recorded column is NULL; an empty string is written as ""
// instead.
const Cell Null;

// The reader is given pointers to Conn and Structure, so they are declared before it and outlive
// it on destruction. The error handler captures this, so a rig must stay where it was constructed.
struct Recorded {
  test::TRecordedConnection Conn;
  TDBStructure Structure;
  TIBDBExtract Reader;
  Texts Errors;

  explicit Recorded(TIBSQLServerVersionType Version) {
    Structure.SetDatabaseType(dbInterBase);
    Structure.GetIBServerOptions()->SQLServerVersion = Version;
    Structure.GetIBServerOptions()->SQLDialect = 1;
    Reader.SetDBStructure(&Structure);
    Reader.SetXDSConnection(&Conn);
    Reader.OnErrorMessage = [this](TObject*, const std::string& T) { Errors.push_back(T); };
    // Answers the character set probe, which every extraction here needs. Its WIN1252 is the set
    // the reader is expected to reconnect with after reading exceptions over NONE.
    Conn.Answers.push_back({"cast(1 as integer) Typ", "", "", {"TYP", "VAL1", "VAL2"}, {{"1", "WIN1252", ""}}});
  }
  TObjs& O() { return *Structure.GetTObjs(); }
  // The one sent text holding Piece.
  std::string Sent(const std::string& Piece) {
    Texts s = Conn.SentWith(Piece);
    // This check does not stop the test. With no match the result is an empty string, on which the
    // callers' "does not contain" checks would pass, so this line is what reports a query that was
    // not sent, or was sent twice.
    EXPECT_EQ(s.size(), 1u) << Piece;
    return s.empty() ? std::string() : s[0];
  }
};

// Names the cells of ColumnRow by position, so both lists have 22 entries in the same order. There
// is no precision column among them, which is what makes the rows those of an old catalogue.
const Texts ColumnNames = {"RDB$FIELD_NAME",     "RDB$FIELD_POSITION",    "RDB$DEFAULT_VALUE",   "RDB$DEFAULT_SOURCE",
                           "RDB$NULL_FLAG",      "RDB$COLLATION_ID",      "F_CHARACTER_SET_ID",  "RDB$DESCRIPTION",
                           "F_FLD_NAME",         "RDB$FIELD_TYPE",        "F_FLD_LENGTH",        "F_CHR_LENGTH",
                           "F_FLD_SUB_TYPE",     "F_SEGMENT_LENGTH",      "F_VALIDATION_SOURCE", "F_DEFAULT_VALUE",
                           "F_DEFAULT_SOURCE",   "RDB$COMPUTED_SOURCE",   "F_FIELD_SCALE",       "RDB$DIMENSIONS",
                           "RDB$COLLATION_NAME", "RDB$CHARACTER_SET_NAME"};

// A column row: name, position, field type, sub-type, length, scale, field source.
std::vector<Cell> ColumnRow(const char* Name, int Position, int Type, int Sub, int Length, int Scale,
                            const char* Source) {
  // The cells follow ColumnNames one for one; a cell added or moved here needs the same change
  // there. The "0" is the null flag, and the scale is passed as the catalogue holds it, negative
  // for decimals.
  return {Name,
          std::to_string(Position),
          Null,
          Null,
          "0",
          Null,
          Null,
          Null,
          Source,
          std::to_string(Type),
          std::to_string(Length),
          Null,
          std::to_string(Sub),
          Null,
          Null,
          Null,
          Null,
          Null,
          std::to_string(Scale),
          Null,
          Null,
          Null};
}

TEST(ReaderRecorded, AnOldCatalogueIsReadWithoutTheColumnsItLacks) {
  Recorded r(st_InterBase_4x);
  // The name is recorded with a trailing blank, while the column answer below and the later lookup
  // use T without it, so the reader has to trim it.
  r.Conn.Answers.push_back(
      {" and Rdb$View_BLR is null ",
       "",
       "",
       {"RDB$RELATION_NAME", "RDB$DESCRIPTION", "RDB$EXTERNAL_FILE", "RDB$SYSTEM_FLAG", "RDB$VIEW_BLR"},
       {{"T ", Null, Null, "0", Null}}});
  // Each column takes a different way through the numeric rule: a scaled double, a plain integer,
  // and a 64-bit integer with sub-type 1 and with sub-type 0. Their positions 0 to 3 are the
  // indexes used in the checks below.
  r.Conn.Answers.push_back({"from rdb$Relation_Fields R, RDB$FIELDS F",
                            "NAME",
                            "T",
                            ColumnNames,
                            {ColumnRow("AMOUNT", 0, 27, 0, 8, -2, "RDB$1"), ColumnRow("QTY", 1, 8, 0, 4, 0, "RDB$2"),
                             ColumnRow("BIG", 2, 16, 1, 8, -4, "RDB$3"), ColumnRow("BIG0", 3, 16, 0, 8, -2, "RDB$4")}});
  // The source has bare line feeds and a trailing blank; the body is expected with CR LF breaks
  // and without the blank.
  r.Conn.Answers.push_back(
      {"rdb$procedures",
       "",
       "",
       {"RDB$PROCEDURE_NAME", "RDB$SYSTEM_FLAG", "RDB$DESCRIPTION", "RDB$PROCEDURE_SOURCE", "RDB$PROCEDURE_BLR"},
       {{"P", "0", Null, "begin\n  suspend;\nend ", Null}}});
  // Parameter type 1 marks an output parameter, so X has to land in OutParams.
  r.Conn.Answers.push_back(
      {"from rdb$procedure_parameters P",
       "RDB$PROCEDURE_NAME",
       "P",
       {"RDB$PARAMETER_NAME", "RDB$PARAMETER_TYPE", "RDB$PARAMETER_NUMBER", "RDB$DESCRIPTION", "RDB$FIELD_SOURCE",
        "F_FLD_TYPE", "F_FLD_LENGTH", "F_CHR_LENGTH", "F_FLD_SUB_TYPE", "F_SEGMENT_LENGTH", "FLD_DEFAULT_SOURCE",
        "F_FLD_SCALE", "RDB$CHARACTER_SET_ID", "RDB$COLLATION_ID", "RDB$DEFAULT_SOURCE", "RDB$COLLATION_NAME",
        "RDB$CHARACTER_SET_NAME"},
       {{"X", "1", "0", Null, "RDB$9", "27", "8", Null, "0", Null, Null, "-3", Null, Null, Null, Null, Null}}});
  // Return argument 0 points at the argument row with position 0, so that row describes the result
  // and not a parameter.
  r.Conn.Answers.push_back(
      {"select * from rdb$Functions",
       "",
       "",
       {"RDB$FUNCTION_NAME", "RDB$ENTRYPOINT", "RDB$MODULE_NAME", "RDB$DESCRIPTION", "RDB$RETURN_ARGUMENT"},
       {{"F", "fn", "lib", Null, "0"}}});
  // Two rows give one argument: position 0 becomes the return field, by value because its
  // mechanism is 0, and position 1 becomes Argument(0). The length is recorded in bytes: 30 bytes
  // at 3 bytes per character make 10 characters.
  r.Conn.Answers.push_back(
      {"from Rdb$Function_Arguments A",
       "",
       "",
       {"RDB$FIELD_TYPE", "RDB$FIELD_LENGTH", "RDB$FIELD_SCALE", "RDB$FIELD_SUB_TYPE", "RDB$CHARACTER_SET_ID",
        "RDB$MECHANISM", "RDB$ARGUMENT_POSITION", "RDB$CHARACTER_SET_NAME", "RDB$BYTES_PER_CHARACTER"},
       {{"8", "4", "0", "0", Null, "0", "0", Null, Null}, {"37", "30", "0", "0", "4", "1", "1", "UTF8", "3"}}});
  ASSERT_TRUE(r.Reader.ExtractDatabase()) << test::ReaderRig::Joined(r.Errors);
  const TIBDBExtract& x = r.Reader;
  EXPECT_FALSE(x.HasFieldPrecision || x.HasRoles || x.HasPackages || x.HasRelationType || x.HasParameterMechanism ||
               x.HasArgumentName || x.HasUpdateRule || x.HasProcedurePackageName || x.HasBaseCollation);

  // The texts sent carry none of the missing columns.
  const std::string list = r.Sent(" and Rdb$View_BLR is null ");
  EXPECT_EQ(list.find("Relation_Type"), std::string::npos) << list;
  const std::string cols = r.Sent("from rdb$Relation_Fields R, RDB$FIELDS F");
  EXPECT_EQ(cols.find("PRECISION"), std::string::npos) << cols;
  EXPECT_EQ(cols.find("GENERATOR_NAME"), std::string::npos) << cols;
  const std::string params = r.Sent("from rdb$procedure_parameters P");
  for (const char* c : {"Parameter_Mechanism", "PROC_DEFAULT_SOURCE", "PROC_COLLATION", "PROC_NULL_FLAG",
                        "P.RDB$RELATION_NAME", "PACKAGE_NAME", "F_FLD_PRECISION"})
    EXPECT_EQ(params.find(c), std::string::npos) << c;
  // Compared as a whole, so a change in spacing, column order or the closing line break shows here
  // too.
  EXPECT_EQ(r.Sent("from Rdb$Function_Arguments A"),
            " SELECT A.Rdb$Field_Type, A.Rdb$Field_Length, A.Rdb$Field_Scale, A.Rdb$Field_Sub_Type, "
            "A.Rdb$Character_Set_ID,  A.Rdb$Mechanism, A.Rdb$Argument_Position, C.RDB$Character_Set_Name, "
            "C.RDB$Bytes_Per_Character from Rdb$Function_Arguments A LEFT JOIN Rdb$Character_Sets C ON "
            "C.Rdb$Character_Set_ID=A.Rdb$Character_Set_ID where A.Rdb$Function_Name='F' Order by "
            "A.Rdb$Argument_Position\r\n");
  const std::string fk = r.Sent("C.Rdb$Constraint_Type='FOREIGN KEY' and");
  EXPECT_EQ(fk.find("UPDATE_RULE"), std::string::npos);
  EXPECT_TRUE(r.Conn.SentWith("RDB$Roles").empty());
  EXPECT_TRUE(r.Conn.SentWith("FROM RDB$PACKAGES").empty());
  // Code 18 is the package kind in the table of the last test; a server without packages must not
  // be asked for grants on them.
  EXPECT_EQ(r.Conn.SentWith("PRV.RDB$OBJECT_TYPE = 18").size(), 0u);
  // A table whose system flag is NULL keeps its unique constraints.
  EXPECT_NE(r.Sent("'UNIQUE'").find("(R.RDB$SYSTEM_FLAG <> 1 OR R.RDB$SYSTEM_FLAG IS NULL)"), std::string::npos);
  // Exceptions of the old server are read over NONE (the set from the probe).
  EXPECT_EQ(r.Conn.ReConnects, (Texts{"NONE", "WIN1252"}));

  // Rows of a dialect 1 catalogue without precision columns.
  TTblData* t = r.O().FindTable("T");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Fields.Count(), 4);
  // Type 27 with scale -2 and no precision to read becomes NUMERIC over double storage: the
  // precision is the 15 digits of a double and the scale turns positive, 2.
  const TFldData& amount = *t->Field(0);
  EXPECT_EQ(amount.DataType, tNumeric);
  EXPECT_EQ(amount.StorageType, tDouble);
  EXPECT_EQ(amount.Precision, 15);
  EXPECT_EQ(amount.Scale, 2);
  EXPECT_EQ(t->Field(1)->DataType, tInteger);
  // BIGINT storage without dialect 3 support: the type stays, the scale
  // and the storage's precision are taken; with sub-type 0 it is NUMERIC.
  EXPECT_EQ(t->Field(2)->DataType, tBigint);
  EXPECT_EQ(t->Field(2)->Precision, 18);
  EXPECT_EQ(t->Field(2)->Scale, 4);
  EXPECT_EQ(t->Field(3)->DataType, tNumeric);
  EXPECT_EQ(t->Field(3)->Precision, 18);
  TPrcData* p = r.O().FindProcedure("P");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Body, "begin\r\n  suspend;\r\nend");
  ASSERT_EQ(p->OutParams.Count(), 1);
  EXPECT_EQ(p->OutParam(0)->DataType, tNumeric);
  EXPECT_EQ(p->OutParam(0)->Scale, 3);
  TUdfData* f = r.O().FindUdf("F");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->ReturnField->ByValue);
  ASSERT_EQ(f->Arguments.Count(), 1);
  EXPECT_EQ(f->Argument(0)->Length, 10);  // 30 bytes of a 3-byte set
}

TEST(ReaderRecorded, ExceptionsOfAFirebird20DatabaseAreReadOverNone) {
  // The reconnect depends on the version: Firebird 2.0 and InterBase 2020 go to NONE and back,
  // Firebird 2.5 reads exceptions without reconnecting.
  for (auto [version, reconnects] :
       {std::pair{st_Firebird_20, Texts{"NONE", "WIN1252"}}, std::pair{st_InterBase_2020, Texts{"NONE", "WIN1252"}},
        std::pair{st_Firebird_25, Texts{}}}) {
    Recorded r(version);
    // Set for all three versions, so the empty list for Firebird 2.5 comes from its version and
    // not from a missing character set.
    r.Structure.GetIBServerOptions()->SetDBCharSet("WIN1252");
    // The name loses its trailing blank, but the message must keep both of its own.
    r.Conn.Answers.push_back(
        {"rdb$exceptions", "", "", {"RDB$EXCEPTION_NAME", "RDB$MESSAGE", "RDB$DESCRIPTION"}, {{"E ", "raw  ", Null}}});
    ASSERT_TRUE(r.Reader.ExtractDatabase()) << test::ReaderRig::Joined(r.Errors);
    EXPECT_EQ(r.Conn.ReConnects, reconnects) << version;
    ASSERT_NE(r.O().FindException("E"), nullptr);
    EXPECT_EQ(r.O().FindException("E")->ExceptionMessage, "raw  ");
  }
}

TEST(ReaderRecorded, NumericPrecisionFollowsTheStorageType) {
  // Type, Sub and Scale are raw catalogue values. Known tells whether the catalogue gave a
  // precision, and Storage 0 means that no separate storage type is set.
  struct Case {
    int Type, Sub, Precision, Scale;
    bool Known, Dialect3;
    std::uint8_t DataType, Storage;
    int WantPrecision, WantScale;
  };
  // Smallint storage caps precision 5 at 4. A double of unknown precision gets 15, and a 64-bit
  // integer with sub-type 0 gets 18 even though its recorded precision is 0. Without dialect 3,
  // sub-type 1 stays BIGINT with no storage type but still takes precision 18 and scale 4. An
  // unscaled integer is left alone.
  const Case cases[] = {
      {8, 1, 5, -2, true, true, tNumeric, tInteger, 5, 2},   {8, 2, 9, -3, true, true, tDecimal, tInteger, 9, 3},
      {7, 1, 5, -1, true, true, tNumeric, tSmallint, 4, 1},  // cut to the storage limit
      {16, 1, 18, -4, true, true, tNumeric, tBigint, 18, 4}, {27, 0, 0, -2, false, false, tNumeric, tDouble, 15, 2},
      {16, 0, 0, -2, true, false, tNumeric, tBigint, 18, 2}, {16, 1, 18, -4, true, false, tBigint, 0, 18, 4},
      {8, 0, 0, 0, true, true, tInteger, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TObjs objs;
    objs.SetDatabaseType(dbInterBase);
    // Dialect3 is expressed through the server version alone; the dialect option is not touched.
    objs.IBServerOptions.SQLServerVersion = c.Dialect3 ? st_Firebird_30 : st_InterBase_4x;
    TIBDBExtract reader;
    TDBStructure s;
    reader.SetDBStructure(&s);
    s.GetIBServerOptions()->SQLServerVersion = objs.IBServerOptions.SQLServerVersion;
    TFldData f(s.GetTObjs());
    f.IBFieldType = c.Type;
    // The field gets its type from the raw codes first, since SetNumericPrecision then works on
    // that field in place.
    f.DataType = f.TypeFromIBFieldType(c.Type, c.Sub);
    // An unknown precision goes in as nullopt with a false flag, which keeps it apart from a
    // recorded precision of 0.
    reader.SetNumericPrecision(c.Type, c.Sub, c.Known ? std::optional<int>(c.Precision) : std::nullopt, c.Scale, f,
                               c.Known);
    const std::string what = std::to_string(c.Type) + "/" + std::to_string(c.Sub) + "/" + std::to_string(c.Precision);
    EXPECT_EQ(f.DataType, c.DataType) << what;
    EXPECT_EQ(f.StorageType, c.Storage) << what;
    EXPECT_EQ(f.Precision, c.WantPrecision) << what;
    EXPECT_EQ(f.Scale, c.WantScale) << what;
  }
}

TEST(ReaderRecorded, TextRoutines) {
  struct Strip {
    const char* In;
    bool Lines;
    const char* Out;
  };
  // Removing a comment leaves the blanks on both sides, hence two in "a  b". An unclosed comment
  // runs to the end of the text. Comment marks inside quotes are kept, also after a doubled quote
  // or in a quote never closed. Line comments go only when Lines is true, and their line break
  // stays.
  for (const Strip& s :
       {Strip{"a /* x */ b", false, "a  b"}, Strip{"'/* kept */' /* gone", false, "'/* kept */' "},
        Strip{"\"it\"\"s /* q */\" x", false, "\"it\"\"s /* q */\" x"}, Strip{"a -- note\r\nb", true, "a \r\nb"},
        Strip{"a -- note\r\nb", false, "a -- note\r\nb"}, Strip{"'open -- ", true, "'open -- "}})
    EXPECT_EQ(StripSQLComments(s.In, s.Lines), s.Out) << s.In;
  // The length is given explicitly so that the view really holds the NUL and the text after it;
  // the result ends before the NUL.
  EXPECT_EQ(StripSQLComments(std::string_view("ab\0cd", 5), false), "ab");
  // A leading DEFAULT or equals sign, comments and outer blanks are dropped. DEFAULTS stays whole
  // because the keyword has to match as a word, and a source holding only a comment becomes empty.
  for (auto [in, out] : {std::pair{"DEFAULT 0", "0"},
                         {"  default 'x' /* c */ ", "'x'"},
                         {"= 5", "5"},
                         {"DEFAULTS", "DEFAULTS"},
                         {"", ""},
                         {"/* only */", ""}})
    EXPECT_EQ(NormalizeDefaultSource(in), out) << in;
  // Codes without a kind of their own, such as 16, and those out of range, such as -1 and 99, have
  // to give dboUnknown.
  const std::pair<int, TDbObject> kinds[] = {{0, dboTable},    {1, dboView},     {2, dboTrigger},    {5, dboProcedure},
                                             {8, dboUser},     {13, dboRole},    {14, dboGenerator}, {15, dboFunction},
                                             {18, dboPackage}, {16, dboUnknown}, {-1, dboUnknown},   {99, dboUnknown}};
  for (auto [code, kind] : kinds) EXPECT_EQ(IBObjectTypeToDbObject(code), kind) << code;
}

}  // namespace
}  // namespace xds
