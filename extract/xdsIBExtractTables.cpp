// Catalogue readers of TIBDBExtract for collations, external and stored
// functions, domains, tables with their columns and views, and the rule that
// turns the field description of the system tables (type, sub-type,
// precision, scale) into the column type codes.
#include "extract/xdsIBDatabaseExtract.h"
#include "extract/xdsIBExtractRows.h"

namespace xds {

using namespace ibread;

namespace {

// The type codes whose Length counts characters of a byte length.
bool IsCharType(std::uint8_t Code) { return Code == 14 || Code == 15 || Code == 53; }

// The largest precision a storage type holds: SMALLINT, INTEGER, BIGINT,
// DOUBLE PRECISION; 0 for the others.
std::int32_t StorageLimit(std::int32_t IBFieldType) {
  switch (IBFieldType) {
    case 7:
      return 4;
    case 8:
      return 9;
    case 16:
      return 18;
    case 27:
      return 15;
    default:
      return 0;
  }
}

constexpr std::uint8_t dtNumeric = 43;
constexpr std::uint8_t dtDecimal = 44;

}  // namespace

void TIBDBExtract::SetNumericPrecision(std::int32_t T, std::int32_t S, std::optional<std::int32_t> P,
                                       std::optional<std::int32_t> C, TFldData& F, bool K) const {
  TObjs* objs = Objs();
  const bool dialect3 = objs != nullptr && objs->IBServerOptions.SupportsDialect3();
  // BIGINT counts as exact only in dialect 3, and without a collection dialect3 is false. DOUBLE
  // PRECISION is included because dialect 1 stores NUMERIC and DECIMAL of more than 9 digits in
  // it.
  const bool exact = T == 7 || T == 8 || T == 27 || (T == 16 && dialect3);
  std::int32_t p = P.value_or(0);
  if (K) {
    F.Precision = p;
    if (exact && p > 0) {
      // A precision above what the storage type holds is cut: type 7 with sub-type 1 and precision
      // 5 ends with precision 4. A limit of 0 cuts nothing.
      const std::int32_t limit = StorageLimit(F.IBFieldType);
      if (limit > 0 && p > limit) p = limit;
      F.StorageType = F.DataType;
      if (S == 1 || S == 2) {
        F.DataType = S == 1 ? dtNumeric : dtDecimal;
        F.Precision = p;
        // The catalogue holds the scale as zero or a negative number, -2 for two decimals, so the
        // sign is turned here; NULL gives 0.
        F.Scale = -C.value_or(0);
        return;
      }
    }
  } else {
    F.Precision = 0;
  }
  // Reached when precision and sub-type did not settle the type. A negative scale alone still
  // shows a fixed-point value: type 8 with sub-type 0, no precision and scale -2 gets precision 9,
  // scale 2 and dtNumeric. With another sub-type DataType stays as it was.
  if (C && *C < 0) {
    if (const std::int32_t limit = StorageLimit(F.IBFieldType)) F.Precision = limit;
    F.Scale = -*C;
    if (S == 0) {
      F.StorageType = F.DataType;
      F.DataType = dtNumeric;
    }
  }
}

// ---------------------------------------------------------------------------
// Collations

void TIBDBExtract::ExtractCollations() {
  Log("Extracting collations...");
  TXDSQuery& q = Shared();
  TQueryDone done(q);
  try {
    // Both variants deliver a BASE_ATTR column, an empty constant where the catalogue knows no
    // base collations. Otherwise the base collation's row is joined by name, so that the
    // attributes of the two can be compared below.
    SetLines(
        q,
        {"select c.*, CS.RDB$CHARACTER_SET_NAME,",
         HasBaseCollation ? "cc.RDB$SPECIFIC_ATTRIBUTES BASE_ATTR" : "CAST ('' AS varchar(10)) BASE_ATTR",
         "from rdb$collations c", "left join RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID=C.RDB$CHARACTER_SET_ID",
         HasBaseCollation ? "left join RDB$COLLATIONS cc ON cc.RDB$COLLATION_NAME=C.RDB$BASE_COLLATION_NAME" : "",
         "where (c.rdb$system_flag = 0 or c.rdb$system_flag is null)", "order by c.rdb$collation_name"});
    q.Open();
    for (; !q.GetEof(); q.Next()) {
      auto c = std::make_unique<TCltData>(Objs());
      c->SetObjName(Str(q, "RDB$COLLATION_NAME"));
      c->SetDescription(Str(q, "RDB$DESCRIPTION"));
      if (HasBaseCollation) c->BaseCollation = Str(q, "RDB$BASE_COLLATION_NAME");
      c->CollationCharset = Str(q, "RDB$CHARACTER_SET_NAME");
      // A bit mask in which 1 turns padding on while 2 and 4 turn sensitivity off, hence the
      // reversed tests. A value of 3 gives PadSpace true, CaseSensitive false and AccentSensitive
      // true; NULL reads as 0 and leaves both sensitivities on.
      const std::int32_t attributes = Int(q, "RDB$COLLATION_ATTRIBUTES");
      c->PadSpace = (attributes & 1) != 0;
      c->CaseSensitive = (attributes & 2) == 0;
      c->AccentSensitive = (attributes & 4) == 0;
      if (HasBaseCollation) {
        // Attributes equal to those of the base collation are inherited and not stored again.
        // Without a base row BASE_ATTR reads as empty, so a text of its own is kept.
        const std::string own = Str(q, "RDB$SPECIFIC_ATTRIBUTES");
        if (own != Str(q, "BASE_ATTR")) c->SpecificAttributes = own;
      }
      const std::string name = c->GetObjName();
      AcceptAndAdd(std::move(c), dboCollation, name);
      if (Stopped()) break;
    }
  } catch (const std::exception& e) {
    // The guard lives outside the try block, so the query's text is not yet cleared and can be
    // reported ahead of the message. The caught exception is not passed on to the caller.
    DoErrorMessage("\r\n" + q.GetSQL()->Text());
    DoErrorMessage(e.what());
  }
}

// ---------------------------------------------------------------------------
// Functions

std::string TIBDBExtract::BuildArgumentSQL(const std::string& FunctionName) const {
  // Where arguments have names they can also be typed by a domain, so each type field is chosen
  // per row: the argument's own when RDB$FIELD_SOURCE is NULL, otherwise the domain's. Both forms
  // deliver the same column names, so ReadArgument reads them alike.
  std::string r = " SELECT";
  if (HasArgumentName) {
    for (const char* c : {"Rdb$Field_Type", "Rdb$Field_Length", "Rdb$Field_Scale", "Rdb$Field_Sub_Type"})
      r += std::string(" CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.") + c + " ELSE F." + c + " END AS " + c + ",";
    r += " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Character_Set_ID ELSE F.Rdb$Character_Set_ID END AS "
         "Rdb$Character_Set_ID, ";
  } else {
    r += " A.Rdb$Field_Type, A.Rdb$Field_Length, A.Rdb$Field_Scale, A.Rdb$Field_Sub_Type, A.Rdb$Character_Set_ID, ";
  }
  // Each piece before the character set's name ends with a comma, so an optional column can be
  // left out without breaking the list. A new column has to be added before that name.
  r += " A.Rdb$Mechanism, A.Rdb$Argument_Position,";
  // The precision of an argument typed by a domain (every argument of a
  // stored function) is the domain's, as its other type fields are.
  if (HasArgumentPrecision)
    r += HasArgumentName ? " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Field_Precision ELSE "
                           "F.Rdb$Field_Precision END AS Rdb$Field_Precision,"
                         : " A.Rdb$Field_Precision,";
  if (HasArgumentName) r += " A.RDB$ARGUMENT_NAME, A.RDB$FIELD_SOURCE,";
  // The catalogue of named arguments holds collations too: the argument's
  // own over its domain's.
  if (HasArgumentName)
    r += " COALESCE(A.RDB$COLLATION_ID, F.RDB$COLLATION_ID) AS RDB$COLLATION_ID, (SELECT CL.RDB$COLLATION_NAME FROM "
         "RDB$COLLATIONS CL WHERE CL.RDB$CHARACTER_SET_ID=F.RDB$CHARACTER_SET_ID AND "
         "CL.RDB$COLLATION_ID=COALESCE(A.RDB$COLLATION_ID, F.RDB$COLLATION_ID)) AS RDB$COLLATION_NAME,";
  if (HasArgumentDescription) r += " A.RDB$DESCRIPTION,";
  r += " C.RDB$Character_Set_Name, C.RDB$Bytes_Per_Character from Rdb$Function_Arguments A";
  if (HasArgumentName)
    r += " LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME=A.RDB$FIELD_SOURCE LEFT JOIN Rdb$Character_Sets C ON "
         "C.Rdb$Character_Set_ID= CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Character_Set_ID ELSE "
         "F.Rdb$Character_Set_ID END";
  else
    r += " LEFT JOIN Rdb$Character_Sets C ON C.Rdb$Character_Set_ID=A.Rdb$Character_Set_ID";
  r += " where A.Rdb$Function_Name=" + rtl::QuotedStr(FunctionName);
  // A top-level function never takes the arguments of a packaged namesake.
  if (HasProcedurePackageName) r += " and A.RDB$PACKAGE_NAME IS NULL";
  // ExtractUdf and ExtractPsqlFunction add arguments in the order of the rows, so this ordering
  // decides the order of the function's signature.
  return r + " Order by A.Rdb$Argument_Position";
}

// Reads the current row of a BuildArgumentSQL query into F. A column selected only under a flag is
// read only under that same flag, since a missing column throws.
void TIBDBExtract::ReadArgument(TXDSQuery& Row, TFldData& F) const {
  if (HasArgumentName) F.SetObjName(Str(Row, "RDB$ARGUMENT_NAME"));
  if (HasArgumentDescription) F.SetDescription(Str(Row, "RDB$DESCRIPTION"));
  const std::int32_t type = Int(Row, "RDB$FIELD_TYPE");
  const std::int32_t sub = Int(Row, "RDB$FIELD_SUB_TYPE");
  F.IBFieldType = type;
  F.DataType = F.TypeFromIBFieldType(type, sub);
  F.ByteLength = F.Length = Int(Row, "RDB$FIELD_LENGTH");
  // The catalogue's length is in bytes: 40 bytes at 4 bytes per character give a Length of 10.
  // When no character set row was joined the divisor reads as 0, and max raises it to 1.
  if (IsCharType(F.DataType)) F.Length = F.ByteLength / std::max(1, Int(Row, "RDB$BYTES_PER_CHARACTER"));
  SetNumericPrecision(type, sub, HasArgumentPrecision ? IntOrNull(Row, "RDB$FIELD_PRECISION") : std::nullopt,
                      IntOrNull(Row, "RDB$FIELD_SCALE"), F, HasArgumentPrecision);
  F.SubType = sub;
  if (HasArgumentName)
    F.SetCharsetCollation(Int(Row, "RDB$CHARACTER_SET_ID"), Str(Row, "RDB$CHARACTER_SET_NAME"),
                          Str(Row, "RDB$COLLATION_NAME"), Int(Row, "RDB$COLLATION_ID"));
  else
    F.SetCharsetCollation(Int(Row, "RDB$CHARACTER_SET_ID"), Str(Row, "RDB$CHARACTER_SET_NAME"), "", 0);
}

void TIBDBExtract::ExtractFunctions() {
  Log("Extracting functions...");
  TXDSQuery& q = Shared();
  TQueryDone done(q);
  try {
    SetLines(q, {"select * from rdb$Functions", "where (rdb$system_flag<>1 or rdb$system_flag is null)",
                 HasProcedurePackageName ? "AND RDB$PACKAGE_NAME IS NULL" : "", "order by Rdb$Function_Name"});
    q.Open();
    for (; !q.GetEof(); q.Next()) {
      // An entry point or a module name marks an external function, and where the catalogue has no
      // function source each one is treated as external. The list stays open during either call,
      // as both read the arguments through a query of their own.
      if (!Str(q, "RDB$ENTRYPOINT").empty() || !Str(q, "RDB$MODULE_NAME").empty() || !HasFunctionSource)
        ExtractUdf(q);
      else
        ExtractPsqlFunction(q);
      if (Stopped()) break;
    }
  } catch (const std::exception& e) {
    // Reported as an error: functions left unread must not look dropped.
    DoErrorMessage(e.what());
  }
}

// Hands over an opened query that the caller owns; both callers attach a TQueryDone to it. It
// cannot be the shared query, which still stands on the function's row.
std::unique_ptr<TXDSQuery> TIBDBExtract::OpenArguments(const std::string& FunctionName) const {
  std::unique_ptr<TXDSQuery> a = NewQuery();
  a->GetSQL()->SetText(BuildArgumentSQL(FunctionName));
  a->Open();
  return a;
}

void TIBDBExtract::ExtractUdf(TXDSQuery& Row) {
  auto f = std::make_unique<TUdfData>(Objs());
  const std::string name = Str(Row, "RDB$FUNCTION_NAME");
  f->SetObjName(name);
  f->EntryPoint = Str(Row, "RDB$ENTRYPOINT");
  f->ModuleName = Str(Row, "RDB$MODULE_NAME");
  f->SetDescription(Raw(Row, "RDB$DESCRIPTION"));
  const std::int32_t ret = Int(Row, "RDB$RETURN_ARGUMENT");
  std::unique_ptr<TXDSQuery> a = OpenArguments(name);
  TQueryDone done(*a);
  for (; !a->GetEof(); a->Next()) {
    const std::int32_t pos = Int(*a, "RDB$ARGUMENT_POSITION");
    const std::int32_t mechanism = Int(*a, "RDB$MECHANISM");
    // With a return position of 0, row 0 fills only the return field, and rows 1 and 2 become
    // arguments. With a return position of 2, row 2 is read twice: into the return field, with
    // ParamNumber 2, and as the second argument.
    if (pos == ret) {
      TFldData& r = *f->ReturnField;
      r.OwnerObject = f.get();
      r.TableName = name;
      ReadArgument(*a, r);
      if (mechanism == -1) f->FreeIt = true;
      if (mechanism == 0) r.ByValue = true;
      if (mechanism == 2) r.ByDescriptor = true;
      if (ret != 0) r.ParamNumber = ret;
    }
    if (pos != 0) {
      auto arg = std::make_unique<TFldData>(Objs());
      ReadArgument(*a, *arg);
      if (mechanism == 2) arg->ByDescriptor = true;
      f->AddArgument(std::move(arg));
    }
  }
  AcceptAndAdd(std::move(f), dboFunction, name);
}

void TIBDBExtract::ExtractPsqlFunction(TXDSQuery& Row) {
  auto p = std::make_unique<TPrcData>(Objs());
  const std::string name = Str(Row, "RDB$FUNCTION_NAME");
  // A stored function is kept in the same type as a procedure, since it too has a body and
  // parameters. IsFunction tells the two apart, and the object is added as dboFunction.
  p->IsFunction = true;
  p->SetObjName(name);
  p->SetDescription(Raw(Row, "RDB$DESCRIPTION"));
  p->SetBody(Source(Row, "RDB$FUNCTION_SOURCE"));
  const std::int32_t ret = Int(Row, "RDB$RETURN_ARGUMENT");
  std::unique_ptr<TXDSQuery> a = OpenArguments(name);
  TQueryDone done(*a);
  for (; !a->GetEof(); a->Next()) {
    auto arg = std::make_unique<TFldData>(Objs());
    arg->SetObjType(dboParam);
    ReadArgument(*a, *arg);
    // Unlike in ExtractUdf, each row is taken once. With a return position of 0 and rows 0, 1 and
    // 2, row 0 goes in as the output and the other two as inputs.
    p->AddParam(std::move(arg), Int(*a, "RDB$ARGUMENT_POSITION") == ret);
  }
  AcceptAndAdd(std::move(p), dboFunction, name);
}

// ---------------------------------------------------------------------------
// Domains

void TIBDBExtract::ExtractDomains() {
  Log("Extracting domains...");
  TXDSQuery& q = Shared();
  TQueryDone done(q);
  // Names beginning with RDB$ belong to implicit domains, made for columns and parameters declared
  // with a plain type, and are left out. A collation ID is unique only within its character set,
  // so the subquery matches both IDs.
  q.GetSQL()->SetText(
      "select F.*, (Select C.Rdb$Character_Set_Name from Rdb$Character_Sets C where "
      "C.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) RDB$CHARACTER_SET_NAME, (Select C1.Rdb$Collation_Name from "
      "Rdb$Collations C1 where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID and "
      "C1.Rdb$Collation_ID=F.Rdb$Collation_ID) RDB$COLLATION_NAME from RDB$fields F where (F.rdb$system_flag<>1 or "
      "F.rdb$system_flag is null) and (F.rdb$field_name not like 'RDB$%') order by F.rdb$field_name ");
  q.Open();
  for (; !q.GetEof(); q.Next()) {
    auto d = std::make_unique<TDmnData>(Objs());
    const std::string name = Str(q, "RDB$FIELD_NAME");
    d->SetObjName(name);
    d->SetObjCreated(true);
    TFldData& f = *d->TypeField;
    f.SysName = name;
    const std::int32_t type = Int(q, "RDB$FIELD_TYPE");
    const std::int32_t sub = Int(q, "RDB$FIELD_SUB_TYPE");
    f.IBFieldType = type;
    f.DataType = f.TypeFromIBFieldType(type, sub);
    f.DefaultValue = NormalizeDefaultSource(Raw(q, "RDB$DEFAULT_SOURCE"));
    f.ByteLength = Int(q, "RDB$FIELD_LENGTH");
    f.Length = Int(q, "RDB$CHARACTER_LENGTH");
    f.SetBody(Source(q, "RDB$COMPUTED_SOURCE"));
    // The flag is 1 for NOT NULL; a missing one reads as 0 and makes the domain nullable.
    f.Nullable = Int(q, "RDB$NULL_FLAG") == 0;
    SetNumericPrecision(type, sub, HasFieldPrecision ? IntOrNull(q, "RDB$FIELD_PRECISION") : std::nullopt,
                        IntOrNull(q, "RDB$FIELD_SCALE"), f, HasFieldPrecision);
    f.SubType = sub;
    f.SubTypeName = sub == 1 ? "TEXT" : sub == 2 ? "BLR" : "";
    f.SegmentSize = Int(q, "RDB$SEGMENT_LENGTH");
    f.SetCharsetCollation(Int(q, "RDB$CHARACTER_SET_ID"), Str(q, "RDB$CHARACTER_SET_NAME"),
                          Str(q, "RDB$COLLATION_NAME"), Int(q, "RDB$COLLATION_ID"));
    d->SetDescription(Raw(q, "RDB$DESCRIPTION"));
    std::string check = Str(q, "RDB$VALIDATION_SOURCE");
    // Strips the keywords down to the condition: "CONSTRAINT CHECK (VALUE > 0)" loses 10
    // characters, is trimmed so that CHECK stands at the start, loses 5 more and ends as "(VALUE >
    // 0)". A source shorter than a keyword just fails the comparison.
    if (rtl::UpperCase(check.substr(0, 10)) == "CONSTRAINT") check = rtl::Trim(check.substr(10));
    if (rtl::UpperCase(check.substr(0, 5)) == "CHECK") check.erase(0, 5);
    f.CheckText = rtl::Trim(check);
    AcceptAndAdd(std::move(d), dboDomain, name);
    if (Stopped()) break;
  }
}

// ---------------------------------------------------------------------------
// Tables

void TIBDBExtract::ExtractTables() {
  Log("Extracting tables...");
  TObjs* objs = Objs();
  const bool ibe = IgnoreIBEObjects();
  const char* const ibeLine = " and rdb$relation_name not like 'IBE$%' ";
  // RDB$VIEW_BLR is NULL for tables, which leaves the views to ExtractViews. The list below
  // repeats these conditions, so the total matches the rows counted there.
  const int count = CountRows("Tables", {" select Count(*)", " from rdb$relations ",
                                         " where (rdb$system_flag <> 1 or Rdb$System_Flag is null) ",
                                         " and Rdb$View_BLR is null ", ibe ? ibeLine : ""});
  // The three queries are open at the same time: columns are read while the list stands on a
  // table, and dimensions while the columns stand on an array.
  std::unique_ptr<TXDSQuery> list = NewQuery(), cols = NewQuery(), dims = NewQuery();
  TQueryDone listDone(*list), colsDone(*cols), dimsDone(*dims);
  SetLines(*list, {" select rdb$Relation_Name, Rdb$Description, rdb$External_File,",
                   HasRelationType ? " rdb$Relation_Type, " : "", " rdb$System_Flag, rdb$View_BLR",
                   " from rdb$relations ", " where (rdb$system_flag <> 1 or Rdb$System_Flag is null) ",
                   " and Rdb$View_BLR is null ", ibe ? ibeLine : "", " order by rdb$relation_name "});
  // R holds what was declared on the column and F the domain behind it, implicit or named. The F_
  // aliases keep the domain's default, among other fields, apart from the column's own.
  SetLines(*cols, {"Select R.Rdb$Field_Name, R.rdb$field_position,",
                   "R.Rdb$default_Value,R.Rdb$default_source,",
                   " R.Rdb$null_flag, R.Rdb$collation_ID,",
                   "F.Rdb$Character_Set_ID F_Character_Set_ID,",
                   "R.Rdb$DESCRIPTION,",
                   "F.Rdb$field_name F_Fld_Name,",
                   "F.Rdb$field_type,",
                   "F.Rdb$field_length F_Fld_length,",
                   "F.Rdb$character_length F_chr_length,",
                   "F.Rdb$field_sub_type F_Fld_sub_type,",
                   "F.Rdb$Segment_Length F_Segment_Length,",
                   "F.Rdb$VALIDATION_Source F_VALIDATION_SOURCE,",
                   "F.Rdb$default_Value F_DEFAULT_VALUE,",
                   "F.Rdb$default_Source F_DEFAULT_SOURCE,",
                   "F.Rdb$COMPUTED_Source,",
                   HasFieldPrecision ? "F.RDB$FIELD_PRECISION," : "",
                   "F.Rdb$Field_Scale F_Field_Scale,",
                   "F.Rdb$Dimensions,",
                   HasIdentityGenerator ? "R.Rdb$GENERATOR_NAME," : "",
                   HasIdentityType ? "R.Rdb$IDENTITY_TYPE," : "",
                   "(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
                   "where C1.Rdb$Collation_ID=R.Rdb$Collation_ID",
                   "and C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Collation_Name,",
                   "(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
                   "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name",
                   "from rdb$Relation_Fields R, RDB$FIELDS F",
                   "where R.Rdb$Relation_Name = :NAME and F.rdb$field_name=R.Rdb$field_source",
                   "order by R.rdb$field_position, R.rdb$field_name"});
  cols->Prepare();
  SetLines(*dims, {"Select dm.*", "from rdb$field_dimensions dm", "where dm.rdb$field_name = :field_name",
                   "order by dm.rdb$dimension"});

  list->Open();
  int number = 0;
  for (; !list->GetEof(); list->Next()) {
    auto t = std::make_unique<TTblData>(objs);
    const std::string name = Str(*list, "RDB$RELATION_NAME");
    t->SetObjName(name);
    const std::string description = Raw(*list, "RDB$DESCRIPTION");
    if (!description.empty()) t->SetDescription(description);
    t->ExternalFile = Raw(*list, "RDB$EXTERNAL_FILE");
    if (HasRelationType) {
      // Read as text, the type covers servers that store words and those that store numbers: 4 and
      // 5 are temporary tables whose rows are preserved or deleted on commit. Any other value
      // leaves the table unmarked.
      const std::string kind = Str(*list, "RDB$RELATION_TYPE");
      if (kind == "GLOBAL TEMPORARY") {
        t->GlobalTemporary = true;
      } else if (kind == "GLOBAL TEMPORARY DELETE" || kind == "5") {
        t->GlobalTemporary = true;
        t->OnCommit = 1;
      } else if (kind == "GLOBAL TEMPORARY PRESERVE" || kind == "4") {
        t->GlobalTemporary = true;
        t->OnCommit = 2;
      }
    }

    cols->ParamByName("NAME")->SetAsString(name);
    cols->Open();
    for (; !cols->GetEof(); cols->Next()) {
      TXDSQuery& c = *cols;
      auto f = std::make_unique<TFldData>(objs);
      f->SetObjName(Str(c, "RDB$FIELD_NAME"));
      const std::string source = Str(c, "F_FLD_NAME");
      f->SysName = source;
      f->TableName = name;
      f->OwnerObject = t.get();
      f->CatalogPosition = Int(c, "RDB$FIELD_POSITION");
      const std::int32_t type = Int(c, "RDB$FIELD_TYPE");
      const std::int32_t sub = Int(c, "F_FLD_SUB_TYPE");
      f->IBFieldType = type;
      f->DataType = f->TypeFromIBFieldType(type, sub);
      f->SetDescription(Raw(c, "RDB$DESCRIPTION"));
      // A stored default value shows that the column has a default of its own; without one the
      // domain's source is taken. For a named domain that inherited text is dealt with again
      // below.
      f->DefaultValue = NormalizeDefaultSource(IsNull(c, "RDB$DEFAULT_VALUE") ? Raw(c, "F_DEFAULT_SOURCE")
                                                                              : Raw(c, "RDB$DEFAULT_SOURCE"));
      f->Nullable = Int(c, "RDB$NULL_FLAG") == 0;
      SetNumericPrecision(type, sub, HasFieldPrecision ? IntOrNull(c, "RDB$FIELD_PRECISION") : std::nullopt,
                          IntOrNull(c, "F_FIELD_SCALE"), *f, HasFieldPrecision);
      f->CheckText = Str(c, "F_VALIDATION_SOURCE");
      f->SetBody(Source(c, "RDB$COMPUTED_SOURCE"));
      f->SubType = sub;
      f->SegmentSize = Int(c, "F_SEGMENT_LENGTH");
      f->ByteLength = Int(c, "F_FLD_LENGTH");
      f->Length = Int(c, "F_CHR_LENGTH");
      // Without a character length the byte length stands in. This has to happen before DataType
      // can become dtDomainType, as the test works on the code of the storage type.
      if (IsCharType(f->DataType) && f->Length == 0) f->Length = f->ByteLength;
      if (f->CheckText.size() > 5) f->CheckText = rtl::Trim(f->CheckText.substr(5));
      if (source.rfind("RDB$", 0) != 0) {
        f->DomainName = source;
        // A default equal to the domain's is dropped, since the domain already supplies it. The
        // comparison needs the domain in the collection, so domains have to be extracted before
        // tables; otherwise the text stays on the column.
        if (TDmnData* d = objs->FindDomain(source)) {
          const std::string own = f->GetDefaultText();
          if (!own.empty() && own == d->TypeField->GetDefaultText()) f->DefaultValue.clear();
        }
        f->DataType = dtDomainType;
        f->CheckText.clear();
      }
      // Both IDs must be present, because a NULL would read as 0 and pass for a real character set
      // or collation.
      if (!IsNull(c, "F_CHARACTER_SET_ID") && !IsNull(c, "RDB$COLLATION_ID"))
        f->SetCharsetCollation(Int(c, "F_CHARACTER_SET_ID"), Str(c, "RDB$CHARACTER_SET_NAME"),
                               Str(c, "RDB$COLLATION_NAME"), Int(c, "RDB$COLLATION_ID"));
      // Only array columns have dimensions. Their bounds are filed under the domain's name and
      // come in the order of the dimensions: an array declared as [1:5, 0:3] gives {1, 5} and then
      // {0, 3}.
      if (!IsNull(c, "RDB$DIMENSIONS")) {
        f->ArrayBounds.clear();
        dims->ParamByName("FIELD_NAME")->SetAsString(source);
        dims->Open();
        for (; !dims->GetEof(); dims->Next())
          f->ArrayBounds.push_back({Int(*dims, "RDB$LOWER_BOUND"), Int(*dims, "RDB$UPPER_BOUND")});
        dims->Close();
      }
      // The flags are tested first, as reading an absent column would throw. An ordinary column
      // has NULL as its identity type, which reads as 0 and fails the test.
      if (HasIdentityGenerator && HasIdentityType && Int(c, "RDB$IDENTITY_TYPE") == 1 &&
          !IsNull(c, "RDB$GENERATOR_NAME"))
        f->Identity = true;
      t->AddField(std::move(f));
    }
    cols->Close();

    RowDone(name, ++number, count);
    if (ShowFullLog) Log("---" + name);
    if (AcceptDbObj(t.get())) objs->AddObj(std::move(t), true);
    // The host's messages are handled before Stopped is asked, so a stop request arriving with
    // them can end the loop at this row.
    ProcessHostMessages();
    if (Stopped()) break;
  }
}

// ---------------------------------------------------------------------------
// Views

void TIBDBExtract::ExtractViews() {
  Log("Extracting views...");
  TObjs* objs = Objs();
  std::unique_ptr<TXDSQuery> list = NewQuery(), cols = NewQuery(), sources = NewQuery();
  TQueryDone listDone(*list), colsDone(*cols), sourcesDone(*sources);
  SetLines(*list,
           {"select R.Rdb$Relation_Name, R.Rdb$View_Source, R.Rdb$Description ", "from Rdb$Relations R ",
            "where (R.Rdb$System_Flag <> 1 or R.Rdb$System_Flag is Null) ",
            "and not R.Rdb$View_BLR is null and R.Rdb$Flags = 1 ",
            IgnoreIBEObjects() ? " and R.Rdb$relation_name not like 'IBE$%' " : "", "Order by R.Rdb$Relation_Name "});
  SetLines(*cols, {"Select R.Rdb$Field_Name, R.Rdb$Field_Position, R.Rdb$Field_Source, R.Rdb$Description",
                   "from Rdb$Relation_Fields R", "where R.Rdb$Relation_Name = :NAME",
                   "order by R.Rdb$Field_Position, R.Rdb$Field_Name"});
  // A view column shares the implicit domain of the table column it shows
  // with that column, with the view itself and with views over the view, in
  // the order the catalogue happens to hold them: the link goes to the first
  // table of the collection in name order.
  SetLines(*sources, {"Select Rdb$Relation_Name, Rdb$Field_Name", "from Rdb$Relation_Fields",
                      "where Rdb$Field_Source = :FIELD_SOURCE", "order by Rdb$Relation_Name, Rdb$Field_Name"});
  list->Open();
  for (; !list->GetEof(); list->Next()) {
    auto v = std::make_unique<TViwData>(objs);
    const std::string name = Str(*list, "RDB$RELATION_NAME");
    v->SetObjName(name);
    v->SetDescription(Raw(*list, "RDB$DESCRIPTION"));
    std::string body = Source(*list, "RDB$VIEW_SOURCE");
    // A source that ends in WITH CHECK gets the missing OPTION: the last 10 characters are
    // replaced by the full clause in capitals. A text already ending in OPTION does not match. The
    // size test comes first because size() is unsigned and subtracting 10 from a smaller value
    // would wrap around.
    if (body.size() >= 10 && rtl::UpperCase(body.substr(body.size() - 10)) == "WITH CHECK")
      body = body.substr(0, body.size() - 10) + "WITH CHECK OPTION";
    v->SetBody(body);
    if (ShowFullLog) Log("---" + name);

    cols->ParamByName("NAME")->SetAsString(name);
    cols->Open();
    for (; !cols->GetEof(); cols->Next()) {
      auto f = std::make_unique<TFldData>(objs);
      f->SetObjName(Str(*cols, "RDB$FIELD_NAME"));
      f->SetDescription(Raw(*cols, "RDB$DESCRIPTION"));
      v->AddColumn(std::move(f));
      const std::string source = Str(*cols, "RDB$FIELD_SOURCE");
      if (source.find("RDB$") != std::string::npos) {
        sources->ParamByName("FIELD_SOURCE")->SetAsString(source);
        sources->Open();
        // Relations that FindTable does not know are passed over, and the break leaves one link
        // per column. If a domain is held by A_VIEW, T1 and T2, the link goes to T1. Tables must
        // have been extracted before, or no link is made.
        for (; !sources->GetEof(); sources->Next())
          if (TTblData* t = objs->FindTable(Str(*sources, "RDB$RELATION_NAME"))) {
            objs->RegisterDependency(v.get(), t, Str(*sources, "RDB$FIELD_NAME"), -1, -1);
            break;
          }
        sources->Close();
      } else if (TDmnData* d = objs->FindDomain(source)) {
        // A column typed by a named domain depends on the domain itself, so there is no column
        // name to pass.
        objs->RegisterDependency(v.get(), d, "", -1, -1);
      }
    }
    cols->Close();
    if (AcceptObj(name, dboView)) objs->AddObj(std::move(v), true);
    ProcessHostMessages();
    if (Stopped()) break;
  }
}

}  // namespace xds
