// The Firebird 3 catalogue read the way the live reader and its parser fill
// a collection (see FirebirdCatalogue.h).
#include "tests/schema_fb/FirebirdCatalogue.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/schema/ReaderLinks.h"

namespace xds::test {

namespace {

// One connection per database while a catalogue is read: the reader asks
// many small queries.
struct TOpenDatabase {
  // Compared letter for letter with the path asked for, so another spelling of the same file
  // counts as a different database.
  std::string Path;
  // Not owned: it points into the TKeepOpen that filled the slot, and is null while no connection
  // is kept.
  TXDSConnection* Connection = nullptr;
};
// The function-local static is the one slot shared by TKeepOpen and ReaderQuery. It holds a single
// database, so a second TKeepOpen made while the first lives would replace its entry, and the end
// of either would clear the slot.
TOpenDatabase& Open() {
  static TOpenDatabase open;
  return open;
}

// Keeps Path connected for ReaderQuery until it goes.
class TKeepOpen {
 public:
  explicit TKeepOpen(const std::string& Path) {
    UseFirebird(FConnection, FirebirdOptions(Path));
    FConnection.SetConnected(true);
    EXPECT_TRUE(FConnection.GetConnected());
    // Published after connecting, so that ReaderQuery finds a connection that has already been
    // opened. EXPECT_TRUE above records a failed connect but does not stop the constructor.
    Open() = {Path, &FConnection};
  }
  // The destructor body runs before FConnection is destroyed, so the slot is emptied while its
  // pointer is still valid.
  ~TKeepOpen() { Open() = {}; }
  // The slot holds the address of this object's FConnection, and a copy would have a connection at
  // another address.
  TKeepOpen(const TKeepOpen&) = delete;
  TKeepOpen& operator=(const TKeepOpen&) = delete;

 private:
  TXDSConnection FConnection;
};

// FirebirdQuery over the connection kept open for Path, when there is one.
Rows ReaderQuery(const std::string& Path, const std::string& Sql) {
  // Without a kept connection for this very path the query goes through FirebirdQuery, so the
  // readers below also work outside a TKeepOpen, one call per query.
  if (Open().Connection == nullptr || Open().Path != Path) return FirebirdQuery(Path, Sql);
  return QueryTexts(*Open().Connection, Sql);
}

}  // namespace

// Empty text counts as 0; text that does not start with a number makes std::stoi throw.
int Int(const std::string& S) { return S.empty() ? 0 : std::stoi(S); }

// Strips the keyword or the equals sign that the catalogue source keeps in front of the value:
// "DEFAULT 0" and "= 0" both become "0". Text with neither prefix is only trimmed, and empty text
// stays empty.
std::string DefaultText(const std::string& Source) {
  std::string s = rtl::Trim(Source);
  if (rtl::UpperCase(s.substr(0, 8)) == "DEFAULT ")
    s = s.substr(8);
  else if (!s.empty() && s[0] == '=')
    s = s.substr(1);
  return rtl::Trim(s);
}

// F.DataType must be set before the call, because StorageType takes it over before DataType is
// replaced. An INTEGER-based NUMERIC(9,2) comes as type 8, sub type 1, precision 9, scale -2 and
// leaves as DataType 43, Precision 9, Scale 2. A plain integer with precision 0 and scale 0 passes
// through with nothing but its Precision set.
void SetNumericPrecision(TFldData& F, int Type, int SubType, int Precision, int Scale) {
  F.Precision = Precision;
  const bool exact = Type == 7 || Type == 8 || Type == 16 || Type == 27;
  // Limits the precision to what the storage type holds: 4 digits for type 7, 9 for type 8, 18 for
  // type 16, and 15 for the rest.
  auto cap = [Type](int P) {
    const int limit = Type == 7 ? 4 : Type == 8 ? 9 : Type == 16 ? 18 : 15;
    return P > limit ? limit : P;
  };
  if (exact && Precision > 0) {
    F.StorageType = F.DataType;
    if (SubType == 1 || SubType == 2) {
      F.DataType = SubType == 1 ? 43 : 44;
      F.Precision = cap(Precision);
      // The catalogue keeps the decimals as a negative number, so -2 becomes 2.
      F.Scale = -Scale;
      return;
    }
  }
  // Reached with a scale but no usable precision, as for a computed expression. The precision is
  // then the widest the storage allows: 99 is above every limit in cap, so type 16 with scale -4
  // gives Precision 18 and Scale 4. Only sub type 0 is turned into DataType 43 here; other sub
  // types keep the DataType they came with.
  if (Scale < 0) {
    F.Precision = cap(99);
    F.Scale = -Scale;
    if (SubType == 0) {
      F.StorageType = F.DataType;
      F.DataType = 43;
    }
  }
}

// Reads ten consecutive values of R from At on, in exactly the order TypeColumns selects them. A
// query that uses TypeColumns must pass the index of its first column: ReadDomains has one column
// before it and passes 1, ReadProcedures has ten and passes 10. A column added to or moved in
// TypeColumns has to be followed here and in the indexes its callers use after it.
void ReadType(TFldData& F, const Texts& R, size_t At) {
  const int type = Int(R[At]);
  const int sub = Int(R[At + 1]);
  F.IBFieldType = type;
  F.DataType = F.TypeFromIBFieldType(type, sub);
  F.ByteLength = Int(R[At + 2]);
  F.Length = Int(R[At + 3]);
  SetNumericPrecision(F, type, sub, Int(R[At + 4]), Int(R[At + 5]));
  F.SubType = sub;
  F.SetCharsetCollation(Int(R[At + 6]), R[At + 7], R[At + 8], Int(R[At + 9]));
}

// Needs RDB$FIELDS under the alias F, and CS and CO from TypeJoins.
const char* const TypeColumns =
    "F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0), COALESCE(F.RDB$FIELD_LENGTH, 0), "
    "COALESCE(F.RDB$CHARACTER_LENGTH, 0), COALESCE(F.RDB$FIELD_PRECISION, 0), COALESCE(F.RDB$FIELD_SCALE, 0), "
    "COALESCE(F.RDB$CHARACTER_SET_ID, 0), TRIM(CS.RDB$CHARACTER_SET_NAME), TRIM(CO.RDB$COLLATION_NAME), "
    "COALESCE(F.RDB$COLLATION_ID, 0)";
// Left joins, so that types without a character set keep their row. A collation id is unique only
// within its character set, hence both ids in the second join.
const char* const TypeJoins =
    " LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID"
    " LEFT JOIN RDB$COLLATIONS CO ON CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID"
    " AND CO.RDB$COLLATION_ID = F.RDB$COLLATION_ID";

namespace {

// Hands the object over to the collection. A refused object fails the test without stopping the
// read, and a caller that needs the object afterwards has to take its raw pointer first.
void File(TObjs& O, std::unique_ptr<TDbObj> Obj) { EXPECT_TRUE(O.AddObj(std::move(Obj))); }

// Must run before columns, views and procedures are read, since ReadColumns and ReadViews look
// domains up by name. In each row 0 is the name, 1 to 10 are the type columns, and 11 to 16 are
// the null flag, default, check, segment length, description and computed source. Implicit
// domains, named RDB$ and a number, are left out.
void ReadDomains(const std::string& Path, TObjs& O) {
  for (const Texts& r :
       ReaderQuery(Path, std::string("SELECT TRIM(F.RDB$FIELD_NAME), ") + TypeColumns +
                             ", COALESCE(F.RDB$NULL_FLAG, 0), CAST(F.RDB$DEFAULT_SOURCE AS VARCHAR(500)), "
                             "CAST(F.RDB$VALIDATION_SOURCE AS VARCHAR(500)), COALESCE(F.RDB$SEGMENT_LENGTH, 0), "
                             "CAST(F.RDB$DESCRIPTION AS VARCHAR(500)), CAST(F.RDB$COMPUTED_SOURCE AS VARCHAR(500)) "
                             "FROM RDB$FIELDS F" +
                             TypeJoins +
                             " WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) <> 1 AND F.RDB$FIELD_NAME NOT LIKE 'RDB$%' "
                             "ORDER BY F.RDB$FIELD_NAME")) {
    auto d = std::make_unique<TDmnData>(&O);
    d->SetObjName(r[0]);
    TFldData& f = *d->TypeField;
    f.SysName = r[0];
    f.Body = r[16];
    ReadType(f, r, 1);
    f.Nullable = r[11] == "0";
    f.DefaultValue = DefaultText(r[12]);
    std::string check = rtl::Trim(r[13]);
    if (rtl::UpperCase(check.substr(0, 10)) == "CONSTRAINT") check = rtl::Trim(check.substr(10));
    // Leaves the condition with its brackets: "CHECK (VALUE > 0)" becomes "(VALUE > 0)".
    if (rtl::UpperCase(check.substr(0, 5)) == "CHECK") check = check.substr(5);
    f.CheckText = rtl::Trim(check);
    f.SegmentSize = Int(r[14]);
    // Uses the SubType that ReadType has set above.
    f.SubTypeName = f.SubType == 1 ? "TEXT" : f.SubType == 2 ? "BLR" : "";
    d->Description = r[15];
    File(O, std::move(d));
  }
}

// Fills Table with its columns in catalogue order. The select list has its own order, different
// from TypeColumns, so the type is taken apart here instead of in ReadType; the c indexes below
// follow that list from 0 to 23.
void ReadColumns(const std::string& Path, TObjs& O, TTblData& Table) {
  int position = 0;
  for (const Texts& c : ReaderQuery(
           Path,
           "SELECT TRIM(R.RDB$FIELD_NAME), R.RDB$FIELD_POSITION, IIF(R.RDB$DEFAULT_VALUE IS NULL, 1, 0), "
           "CAST(R.RDB$DEFAULT_SOURCE AS VARCHAR(500)), COALESCE(R.RDB$NULL_FLAG, 0), "
           "IIF(F.RDB$CHARACTER_SET_ID IS NOT NULL AND R.RDB$COLLATION_ID IS NOT NULL, 1, 0), "
           "COALESCE(F.RDB$CHARACTER_SET_ID, 0), COALESCE(R.RDB$COLLATION_ID, 0), "
           "CAST(R.RDB$DESCRIPTION AS VARCHAR(500)), TRIM(F.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
           "COALESCE(F.RDB$FIELD_LENGTH, 0), COALESCE(F.RDB$CHARACTER_LENGTH, 0), COALESCE(F.RDB$FIELD_SUB_TYPE, 0), "
           "COALESCE(F.RDB$SEGMENT_LENGTH, 0), CAST(F.RDB$VALIDATION_SOURCE AS VARCHAR(500)), "
           "CAST(F.RDB$DEFAULT_SOURCE AS VARCHAR(500)), CAST(F.RDB$COMPUTED_SOURCE AS VARCHAR(500)), "
           "COALESCE(F.RDB$FIELD_PRECISION, 0), COALESCE(F.RDB$FIELD_SCALE, 0), COALESCE(F.RDB$DIMENSIONS, 0), "
           "IIF(R.RDB$GENERATOR_NAME IS NOT NULL AND R.RDB$IDENTITY_TYPE = 1, 1, 0), "
           "(SELECT TRIM(C1.RDB$COLLATION_NAME) FROM RDB$COLLATIONS C1 WHERE C1.RDB$COLLATION_ID = R.RDB$COLLATION_ID "
           "AND C1.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID), "
           "(SELECT TRIM(C2.RDB$CHARACTER_SET_NAME) FROM RDB$CHARACTER_SETS C2 "
           "WHERE C2.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID) "
           "FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
           "WHERE R.RDB$RELATION_NAME = " +
               rtl::QuotedStr(Table.GetObjName()) + " ORDER BY R.RDB$FIELD_POSITION, R.RDB$FIELD_NAME")) {
    auto f = std::make_unique<TFldData>(&O);
    f->SetObjName(c[0]);
    f->SysName = c[9];
    f->CatalogPosition = Int(c[1]);
    // Counts without gaps, while the catalogue's own positions can have holes after a column is
    // dropped; CatalogPosition keeps the raw number.
    f->Position = position++;
    const int type = Int(c[10]);
    const int sub = Int(c[13]);
    f->IBFieldType = type;
    f->DataType = f->TypeFromIBFieldType(type, sub);
    f->Description = c[8];
    // A column without a default of its own takes the one of its field source, which for a domain
    // column is the domain's default; the domain branch below removes it again.
    f->DefaultValue = DefaultText(c[2] == "1" ? c[16] : c[3]);
    f->Nullable = c[4] == "0";
    SetNumericPrecision(*f, type, sub, Int(c[18]), Int(c[19]));
    f->CheckText = c[15];
    f->Body = c[17];
    f->SubType = sub;
    f->SegmentSize = Int(c[14]);
    f->ByteLength = Int(c[11]);
    f->Length = Int(c[12]);
    // Where the catalogue gives no character length for these types, the byte length stands in.
    if ((f->DataType == 14 || f->DataType == 15 || f->DataType == 53) && f->Length == 0) f->Length = f->ByteLength;
    // Cuts the five letters of CHECK off the front. The size test leaves shorter text, such as an
    // empty check, alone.
    if (f->CheckText.size() > 5) f->CheckText = rtl::Trim(f->CheckText.substr(5));
    // A field source that does not start with RDB$ is a named domain. The column then refers to it
    // by name, and its check stays with the domain. This comes after the type was worked out,
    // because it replaces DataType.
    if (c[9].rfind("RDB$", 0) != 0) {
      f->DomainName = c[9];
      // A default equal to the domain's is dropped, so an inherited one does not look like the
      // column's own. With a domain default of 0 and none on the column, the line above yields
      // "0", which matches and is cleared; a column default of 5 stays.
      if (TDmnData* d = O.FindDomain(c[9]); d != nullptr && d->TypeField != nullptr && !f->GetDefaultText().empty() &&
                                            f->GetDefaultText() == d->TypeField->GetDefaultText())
        f->DefaultValue.clear();
      f->DataType = dtDomainType;
      f->CheckText.clear();
    }
    // f is empty after the move, so the rest works through the returned pointer.
    TFldData* added = Table.AddField(std::move(f));
    if (c[5] == "1") added->SetCharsetCollation(Int(c[6]), c[23], c[22], Int(c[7]));
    // An array column keeps its bounds in a table of their own, one row per dimension. Ordered by
    // dimension, [1:3, 0:4] gives the pairs {1, 3} and {0, 4}.
    if (Int(c[20]) > 0)
      for (const Texts& b : ReaderQuery(Path,
                                        "SELECT RDB$LOWER_BOUND, RDB$UPPER_BOUND FROM RDB$FIELD_DIMENSIONS "
                                        "WHERE RDB$FIELD_NAME = " +
                                            rtl::QuotedStr(c[9]) + " ORDER BY RDB$DIMENSION"))
        added->ArrayBounds.push_back({Int(b[0]), Int(b[1])});
    added->Identity = c[21] == "1";
  }
}

// A name the server made up moves to SysName.
void Name(TCtrData& C, const std::string& Name) {
  // Firebird numbers unnamed constraints per database, so the same key may be INTEG_5 in one and
  // INTEG_9 in another. Such a constraint gets no object name here.
  if (Name.rfind("INTEG_", 0) == 0)
    C.SysName = Name;
  else
    C.SetObjName(Name);
}

// The columns of an index in key order, which matters for keys over several columns. An expression
// index has no segments and gives an empty list.
Texts Segments(const std::string& Path, const std::string& Index) {
  Texts r;
  for (const Texts& s : ReaderQuery(
           Path, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = " + rtl::QuotedStr(Index) +
                     " ORDER BY RDB$FIELD_POSITION"))
    r.push_back(s[0]);
  return r;
}

// Works in three passes: primary, unique and foreign keys, then checks, then the indexes that back
// no constraint. Keys have no column list of their own in the catalogue; they take it from the
// segments of their index.
void ReadKeys(const std::string& Path, TObjs& O) {
  for (const Texts& r : ReaderQuery(
           Path,
           "SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$RELATION_NAME), TRIM(C.RDB$INDEX_NAME), "
           "COALESCE(I.RDB$INDEX_TYPE, 0), TRIM(C.RDB$CONSTRAINT_TYPE), TRIM(I2.RDB$RELATION_NAME), "
           "TRIM(I.RDB$FOREIGN_KEY), TRIM(RC.RDB$UPDATE_RULE), TRIM(RC.RDB$DELETE_RULE) "
           "FROM RDB$RELATION_CONSTRAINTS C JOIN RDB$RELATIONS TR ON TR.RDB$RELATION_NAME = C.RDB$RELATION_NAME "
           "AND COALESCE(TR.RDB$SYSTEM_FLAG, 0) = 0 LEFT JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
           "LEFT JOIN RDB$INDICES I2 ON I2.RDB$INDEX_NAME = I.RDB$FOREIGN_KEY "
           "LEFT JOIN RDB$REF_CONSTRAINTS RC ON RC.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
           "WHERE C.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') "
           "ORDER BY C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_NAME")) {
    auto c = std::make_unique<TCtrData>(&O);
    // The query admits three constraint types, so what is neither primary nor unique is a foreign
    // key.
    c->SetConstraintType(r[4] == "PRIMARY KEY" ? ctPrimaryKey : r[4] == "UNIQUE" ? ctUnique : ctForeignKey);
    c->SetTableName(r[1]);
    Name(*c, r[0]);
    // The index is recorded only when it says more than the constraint does. A generated RDB$ name
    // is skipped, and so is an ascending index named like its constraint; a descending one is kept
    // even under the same name.
    if (r[2].rfind("RDB$", 0) != 0 && (r[2] != r[0] || r[3] != "0")) {
      c->IndexName = r[2];
      c->DescIndex = r[3] != "0";
    }
    for (const std::string& f : Segments(Path, r[2])) c->Fields.Add(f);
    if (c->ConstraintType == ctForeignKey) {
      c->SetRefTableName(r[5]);
      // r[6] is the index the foreign key's own index refers to, and its segments are the
      // referenced columns; r[5] is the table that index belongs to.
      for (const std::string& f : Segments(Path, r[6])) c->RefFields.Add(f);
      // RESTRICT, NO ACTION and a missing rule all come out as 0.
      auto rule = [](const std::string& R) -> std::uint8_t {
        return R == "CASCADE" ? 2 : R == "SET DEFAULT" ? 3 : R == "SET NULL" ? 4 : 0;
      };
      c->OnUpdate = rule(r[7]);
      c->OnDelete = rule(r[8]);
    }
    File(O, std::move(c));
  }
  // Firebird enforces a check through a pair of triggers, one for insert and one for update. Type
  // 1, before insert, picks one of them, so each check is read once. The join also drops the NOT
  // NULL entries of RDB$CHECK_CONSTRAINTS, which name a column where a check names its trigger.
  for (const Texts& r : ReaderQuery(
           Path,
           "SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(T.RDB$RELATION_NAME), "
           "CAST(T.RDB$TRIGGER_SOURCE AS VARCHAR(2000)) FROM RDB$CHECK_CONSTRAINTS C "
           "JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = C.RDB$TRIGGER_NAME "
           "WHERE T.RDB$TRIGGER_TYPE = 1 AND T.RDB$TRIGGER_NAME LIKE 'CHECK_%' ORDER BY C.RDB$CONSTRAINT_NAME")) {
    auto c = std::make_unique<TCtrData>(&O);
    c->SetConstraintType(ctCheck);
    c->SetTableName(r[1]);
    Name(*c, r[0]);
    // Removes the leading CHECK. The source must hold at least those five characters, as substr
    // throws when it starts past the end.
    c->Body = rtl::Trim(rtl::NormalizeLineBreaks(r[2].substr(5)));
    File(O, std::move(c));
  }
  // Indexes that back a constraint were covered by the first pass and are excluded, or they would
  // be filed twice.
  for (const Texts& r : ReaderQuery(
           Path,
           "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0), "
           "COALESCE(I.RDB$INDEX_INACTIVE, 0), COALESCE(I.RDB$INDEX_TYPE, 0), "
           "CAST(I.RDB$EXPRESSION_SOURCE AS VARCHAR(2000)), CAST(I.RDB$DESCRIPTION AS VARCHAR(500)) "
           "FROM RDB$INDICES I JOIN RDB$RELATIONS TR ON TR.RDB$RELATION_NAME = I.RDB$RELATION_NAME "
           "AND COALESCE(TR.RDB$SYSTEM_FLAG, 0) = 0 WHERE NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS RC "
           "WHERE RC.RDB$INDEX_NAME = I.RDB$INDEX_NAME) AND I.RDB$INDEX_NAME NOT LIKE 'RDB$%' "
           "ORDER BY I.RDB$INDEX_NAME")) {
    auto x = std::make_unique<TIdxData>(&O);
    x->SetObjName(r[0]);
    x->TableName = r[1];
    x->Unique = r[2] != "0";
    // The catalogue flag marks inactive indexes, so 0 or NULL means active.
    x->Active = r[3] == "0";
    x->Descending = r[4] == "1";
    x->Body = r[5];
    x->Description = r[6];
    // For an expression index this adds nothing; its expression is in Body.
    for (const std::string& f : Segments(Path, r[0])) x->Fields.Add(f);
    File(O, std::move(x));
  }
}

// Needs the domains and tables already filed, because each view column is traced back to one of
// them as a dependency.
void ReadViews(const std::string& Path, TObjs& O) {
  for (const Texts& r : ReaderQuery(Path,
                                    "SELECT TRIM(RDB$RELATION_NAME), CAST(RDB$VIEW_SOURCE AS VARCHAR(8000)), "
                                    "CAST(RDB$DESCRIPTION AS VARCHAR(500)) FROM RDB$RELATIONS "
                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NOT NULL "
                                    "ORDER BY RDB$RELATION_NAME")) {
    auto v = std::make_unique<TViwData>(&O);
    v->SetObjName(r[0]);
    v->Body = rtl::Trim(rtl::NormalizeLineBreaks(r[1]));
    v->Description = r[2];
    // Taken before the move, since the columns and dependencies are added after the collection
    // owns the view.
    TViwData* view = v.get();
    File(O, std::move(v));
    for (const Texts& c : ReaderQuery(
             Path,
             "SELECT TRIM(R.RDB$FIELD_NAME), TRIM(R.RDB$FIELD_SOURCE), CAST(R.RDB$DESCRIPTION AS VARCHAR(500)), "
             "(SELECT FIRST 1 TRIM(S.RDB$RELATION_NAME) || '.' || TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS S "
             "WHERE S.RDB$FIELD_SOURCE = R.RDB$FIELD_SOURCE AND EXISTS (SELECT 1 FROM RDB$RELATIONS T "
             "WHERE T.RDB$RELATION_NAME = S.RDB$RELATION_NAME AND T.RDB$VIEW_BLR IS NULL) "
             "ORDER BY S.RDB$RELATION_NAME, S.RDB$FIELD_NAME) "
             "FROM RDB$RELATION_FIELDS R WHERE R.RDB$RELATION_NAME = " +
                 rtl::QuotedStr(r[0]) + " ORDER BY R.RDB$FIELD_POSITION, R.RDB$FIELD_NAME")) {
      auto f = std::make_unique<TFldData>(&O);
      f->SetObjName(c[0]);
      f->Description = c[2];
      view->AddColumn(std::move(f));
      // A view column taken straight from a table column shares that column's implicit field
      // source, and the subquery finds the table column by it: "ITEMS.PRICE" is split at the dot
      // into table and column. An expression column has a source no table uses, so there is no dot
      // and no link.
      if (c[1].find("RDB$") != std::string::npos) {
        const size_t dot = c[3].find('.');
        if (dot != std::string::npos)
          O.RegisterDependency(view, O.FindTable(c[3].substr(0, dot)), c[3].substr(dot + 1), -1, -1);
      } else if (TDmnData* d = O.FindDomain(c[1])) {
        O.RegisterDependency(view, d, "", -1, -1);
      }
    }
  }
}

// Each parameter row has ten columns of its own, then the type columns from index 10. Sorting by
// parameter type and number puts the inputs before the outputs, each in declared order.
void ReadProcedures(const std::string& Path, TObjs& O) {
  for (const Texts& r : ReaderQuery(Path,
                                    "SELECT TRIM(RDB$PROCEDURE_NAME), CAST(RDB$PROCEDURE_SOURCE AS VARCHAR(8000)), "
                                    "CAST(RDB$DESCRIPTION AS VARCHAR(500)) FROM RDB$PROCEDURES "
                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) <> 1 AND RDB$PACKAGE_NAME IS NULL "
                                    "ORDER BY RDB$PROCEDURE_NAME")) {
    auto p = std::make_unique<TPrcData>(&O);
    p->SetObjName(r[0]);
    p->Body = rtl::Trim(rtl::NormalizeLineBreaks(r[1]));
    p->Description = r[2];
    for (const Texts& a : ReaderQuery(
             Path, std::string("SELECT TRIM(P.RDB$PARAMETER_NAME), P.RDB$PARAMETER_TYPE, TRIM(P.RDB$FIELD_SOURCE), "
                               "CAST(P.RDB$DESCRIPTION AS VARCHAR(500)), COALESCE(P.RDB$NULL_FLAG, 0), "
                               "COALESCE(P.RDB$PARAMETER_MECHANISM, 0), COALESCE(TRIM(P.RDB$RELATION_NAME), ''), "
                               "COALESCE(TRIM(P.RDB$FIELD_NAME), ''), CAST(COALESCE(P.RDB$DEFAULT_SOURCE, "
                               "F.RDB$DEFAULT_SOURCE) AS VARCHAR(500)), COALESCE(F.RDB$SEGMENT_LENGTH, 0), ") +
                       TypeColumns +
                       " FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE" +
                       TypeJoins + " WHERE P.RDB$PROCEDURE_NAME = " + rtl::QuotedStr(r[0]) +
                       " ORDER BY P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER")) {
      auto f = std::make_unique<TFldData>(&O);
      f->SetObjName(a[0]);
      f->SetObjType(dboParam);
      f->Description = a[3];
      ReadType(*f, a, 10);
      f->SegmentSize = Int(a[9]);
      f->DefaultValue = DefaultText(a[8]);
      // Has to follow ReadType, which sets DataType from the underlying type.
      if (a[2].rfind("RDB$", 0) != 0) {
        f->DataType = dtDomainType;
        f->DomainName = a[2];
      }
      // A non-zero mechanism means TYPE OF: the parameter borrows only the type. With both a table
      // and a column name it is TYPE OF COLUMN; otherwise it refers to the domain named above.
      if (a[5] != "0") {
        f->TypeOf = true;
        f->DataType = dtDomainType;
        if (!a[6].empty() && !a[7].empty()) {
          f->TypeOfTable = a[6];
          f->TypeOfColumn = a[7];
        }
        // The collation of the domain or column taken is theirs.
        f->Collation.clear();
        f->CollationId = 0;
      }
      // Nullable is only ever switched off here; without the flag it keeps the value it had.
      if (a[4] != "0") f->Nullable = false;
      // Parameter type 1 is an output, 0 an input.
      p->AddParam(std::move(f), a[1] == "1");
    }
    File(O, std::move(p));
  }
}

// What the body parser links from the stored sources of views, procedures
// and computed columns: the tables and routines they use and each column
// they name.
void LinkSources(const std::string& Path, TObjs& O) {
  // Dependent types 1, 3 and 5 are views, computed columns and procedures. A computed column
  // appears under the name of its implicit field source, so the subquery turns that into
  // "TABLE.COLUMN" for the lookup.
  for (const Texts& d : ReaderQuery(
           Path,
           "SELECT TRIM(D.RDB$DEPENDENT_NAME), D.RDB$DEPENDENT_TYPE, TRIM(D.RDB$DEPENDED_ON_NAME), "
           "COALESCE(TRIM(D.RDB$FIELD_NAME), ''), "
           "(SELECT FIRST 1 TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
           "WHERE RF.RDB$FIELD_SOURCE = D.RDB$DEPENDENT_NAME) FROM RDB$DEPENDENCIES D "
           "WHERE D.RDB$DEPENDENT_TYPE IN (1, 3, 5) AND D.RDB$DEPENDED_ON_TYPE IN (0, 1, 5)")) {
    TDbObj* user = nullptr;
    if (d[1] == "1") {
      user = O.FindView(d[0]);
    } else if (d[1] == "5") {
      user = O.FindProcedure(d[0]);
    } else if (const size_t dot = d[4].find('.'); dot != std::string::npos) {
      if (TDbObj* t = O.FindTable(d[4].substr(0, dot))) user = t->FindField(d[4].substr(dot + 1));
    }
    // The kind of the used object is not selected, so the name is tried as a table, a view and a
    // procedure in turn.
    TDbObj* used = O.FindTable(d[2]);
    if (used == nullptr) used = O.FindView(d[2]);
    if (used == nullptr) used = O.FindProcedure(d[2]);
    // Either end may be absent from the collection, a system table for instance; such a row gives
    // no link.
    if (user == nullptr || used == nullptr) continue;
    // The catalogue has a row per column named, so a view naming two columns of a table registers
    // the table with each row and each column once.
    O.RegisterDependency(user, used, "", -1, -1);
    if (!d[3].empty()) O.RegisterDependency(user, used, d[3], -1, -1);
  }
}

}  // namespace

// The order of the steps matters: server options come first, domains before the columns that use
// them, tables before views and keys, and the source links once every object they may name is
// filed. The connection stays open until the function returns.
void ReadFirebirdTables(const std::string& Path, TObjs& O) {
  TKeepOpen open(Path);
  O.IBServerOptions.SQLServerVersion = st_Firebird_30;
  O.IBServerOptions.SQLDialect = 3;
  O.IBServerOptions.SetDBCharSet("UTF8");
  ReadDomains(Path, O);
  for (const Texts& r : ReaderQuery(Path,
                                    "SELECT TRIM(RDB$RELATION_NAME), CAST(RDB$DESCRIPTION AS VARCHAR(500)) "
                                    "FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                    "AND RDB$VIEW_BLR IS NULL ORDER BY RDB$RELATION_NAME")) {
    auto t = std::make_unique<TTblData>(&O);
    t->SetObjName(r[0]);
    t->Description = r[1];
    TTblData* tbl = t.get();
    // The columns are added while t still owns the table, so it is filed complete.
    ReadColumns(Path, O, *tbl);
    File(O, std::move(t));
  }
  ReadViews(Path, O);
  ReadProcedures(Path, O);
  ReadKeys(Path, O);
  LinkSources(Path, O);
  LinkKeysAsTheParserDoes(O);
}

}  // namespace xds::test
