// Columns and data types: the type text, the column definition of each
// server kind, the ADD/DROP statements of a table column and the handling of
// what depends on a column before it is dropped.
#include "schema/xdsFldData.h"

#include "core/xdsMsg.h"
#include "schema/xdsCompObj.h"

namespace xds {

using rtl::IntToStr;

// Indexed by the data type code, so the order of the included entries is the numbering itself.
// Inserting or moving an entry would change the type written for every code behind it.
const char* const DataTypeNames[DataTypeNameCount] = {
#include "schema/generated/xdsDataTypeNames.inc"
};
// The array takes its size from DataTypeNameCount, so this pins that constant to 95. The highest
// code with a name is then 94, which TypeFromIBFieldType returns.
static_assert(sizeof(DataTypeNames) / sizeof(DataTypeNames[0]) == 95);

// A code past the table gives an empty text instead of reading beyond the array; callers append
// the result without a check.
const char* DataTypeName(std::uint8_t Code) { return Code < DataTypeNameCount ? DataTypeNames[Code] : ""; }

namespace {

bool In(std::uint8_t Code, std::initializer_list<int> Codes) {
  for (int c : Codes)
    if (c == Code) return true;
  return false;
}

std::string Paren(std::int32_t V) { return "(" + IntToStr(V) + ")"; }

// The length of an MS SQL Server or ASE string or binary type: "(n)", "(MAX)"
// for -1, nothing for another type or no length.
std::string StringLength(std::uint8_t DataType, std::int32_t Length) {
  // Unlike DataTypeText, a length of 1 is written here as "(1)".
  if (!In(DataType, {14, 15, 41, 46, 47, 74})) return std::string();
  if (Length > 0) return Paren(Length);
  return Length == -1 ? "(MAX)" : std::string();
}

// "(P,S)" when both are set, "(P)" when only P is, else nothing.
std::string PrecScale(std::int32_t P, std::int32_t S) {
  // A scale without a precision is dropped: P = 0 with S = 2 gives an empty text.
  if (P != 0 && S != 0) return "(" + IntToStr(P) + "," + IntToStr(S) + ")";
  if (P != 0) return Paren(P);
  return std::string();
}

// A single-quoted SQL literal without its quotes (inner doubled quotes made
// single). A text without a closing quote gives everything after the opening.
std::string UnquoteLiteral(const std::string& S) {
  if (S.empty() || S[0] != '\'') return S;
  // The size check keeps a lone quote from serving as both the opening and the closing one; that
  // text gives an empty result.
  size_t end = (S.size() >= 2 && S.back() == '\'') ? S.size() - 1 : S.size();
  std::string r;
  for (size_t i = 1; i < end; ++i) {
    r += S[i];
    // Skips the second quote of a pair, so 'it''s' gives it's. The bound keeps the closing quote
    // from being taken as half of a pair.
    if (S[i] == '\'' && i + 1 < end && S[i + 1] == '\'') ++i;
  }
  return r;
}

// A computed expression in one pair of parentheses: as it is when one pair
// encloses all of it (quoted texts skipped), else wrapped in another.
std::string Enclosed(const std::string& Expression) {
  std::string s = rtl::Trim(Expression);
  // Matching outer characters alone prove nothing: "(a) + (b)" also starts and ends with
  // parentheses. Its depth is back at 0 at index 2, not at the last index 8, so it becomes "((a) +
  // (b))", while "(a + b)" is returned unchanged.
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    int depth = 0;
    char close = 0;
    size_t i = 0;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      if (close != 0) {
        // A doubled quote inside a quoted text closes it and opens it again at the next character,
        // so it needs no case of its own.
        if (c == close) close = 0;
      } else if (c == '\'' || c == '"' || c == '`') {
        close = c;
      } else if (c == '[') {
        close = ']';
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        break;
      }
    }
    // With an unclosed quote, bracket or parenthesis the loop runs to the end, i equals the size,
    // and the text is wrapped.
    if (i == s.size() - 1) return s;
  }
  return "(" + s + ")";
}

bool IsIB(TDatabaseType K) {
  // Any kind not listed counts as InterBase/Firebird. IBOctetsForm and DataTypeText repeat this
  // list and ColumnDefinitionText reaches the same result by its default case, so a new server
  // kind has to be added in all four places.
  return !(K == dbSybaseASA || K == dbMySQL || K == dbOracle || K == dbMSSQL || K == dbPostgreSQL || K == dbDB2 ||
           K == dbSybaseASE);
}

const TIBServerOptions& DefaultIBOptions() {
  // One shared default set, built on first use, for columns that have no server options of their
  // own.
  static const TIBServerOptions o;
  return o;
}

}  // namespace

TFldData::TFldData(TCustomObjs* AObjs) : TDbObj(AObjs) { FObjType = dboField; }

TFldData::~TFldData() {
  FIdentityGenerator.reset();
  TableType.reset();
  EnumValues.Clear();
  ArrayBounds.clear();
}

// --- effective settings -------------------------------------------------

TIBSQLServerVersionType TFldData::IBVersion() const {
  // The option readers below follow the same pattern: the options found for this object, else the
  // defaults, so callers never have to handle missing options.
  const TIBServerOptions* o = GetIBServerOptions();
  return (o != nullptr ? *o : DefaultIBOptions()).SQLServerVersion;
}

TIBSQLDialectType TFldData::IBDialect() const {
  const TIBServerOptions* o = GetIBServerOptions();
  return (o != nullptr ? *o : DefaultIBOptions()).SQLDialect;
}

bool TFldData::FldCharsetCompare() const {
  const TIBServerOptions* o = GetIBServerOptions();
  return (o != nullptr ? *o : DefaultIBOptions()).GetIBCompareOptions()->FldCharsetCompare;
}

std::string TFldData::IBDBCharSet() const {
  const TIBServerOptions* o = GetIBServerOptions();
  return (o != nullptr ? *o : DefaultIBOptions()).GetDBCharSet();
}

// Decided by the owner's class, not by ParamDirection or ParamNumber. The definition methods use
// it to choose between " = " and " DEFAULT " and to leave out column-only clauses.
bool TFldData::IsProcParam() const { return dynamic_cast<const TPrcData*>(OwnerObject) != nullptr; }

// True only when the server written for has the identity clause. IBDefinition then writes that
// clause and leaves the default out.
bool TFldData::IBIdentityForm() const {
  if (!Identity) return false;
  TIBSQLServerVersionType v = IBVersion();
  return v == st_Firebird_30 || v == st_Firebird_40;
}

bool TFldData::IBOctetsForm() const {
  TDatabaseType k = GetDatabaseType();
  bool ib = !(k == dbSybaseASA || k == dbMySQL || k == dbOracle || k == dbMSSQL || k == dbPostgreSQL ||
              k == dbDB2 || k == dbSybaseASE);
  // Firebird 4 is excluded because DataTypeText writes these two types there under their own names
  // with a length. Computed columns and numbered parameters are excluded because their text
  // contains no type name at all.
  return ib && (DataType == 41 || DataType == 74) && ParamNumber == 0 && !IsComputed() &&
         IBVersion() != st_Firebird_40;
}

// --- simple operations ----------------------------------------------------

std::string TFldData::GetDefaultText() const {
  const std::string& d = DefaultValue;
  // Only a text enclosed in double quotes is converted; numbers, keywords and single-quoted
  // literals come back as stored.
  if (d.size() < 2 || d.front() != '"' || d.back() != '"') return d;
  std::string text;
  for (size_t i = 1; i + 1 < d.size(); ++i) {
    text += d[i];
    // The bound stops before the closing quote, so only inner pairs are joined: "say ""hi""" gives
    // say "hi", which is then written between single quotes.
    if (d[i] == '"' && i + 2 < d.size() && d[i + 1] == '"') ++i;
  }
  return rtl::QuotedStr(text);
}

std::string TFldData::DefaultSQL() const {
  std::string def = GetDefaultText();
  // MySQL reads backslashes in literals: a literal is written in its form.
  if (GetDatabaseType() == dbMySQL && !def.empty() && def[0] == '\'') return QuoteLiteral(UnquoteLiteral(def), dbMySQL);
  return def;
}

// Returns an empty text when the definition can be written. The checks run from general to
// specific, and the length rules mirror what the definition methods of each server write.
// GetCreateStatement throws the message, EmitCreate reports it.
std::string TFldData::DefinitionError() const {
  const std::string where = "Column " + (TableName.empty() ? std::string() : TableName + ".") + GetObjName();
  if (GetObjName().empty()) return "A column of table " + TableName + " has no name";
  // A numbered parameter is written as PARAMETER n in the InterBase form, so it has no type to
  // check.
  if (ParamNumber != 0) return std::string();
  const TDatabaseType k = GetDatabaseType();
  // These forms write a computed column without its type.
  if (IsComputed() && (IsIB(k) || k == dbMSSQL || k == dbSybaseASE || k == dbOracle)) return std::string();
  // A type counts as known through a domain name, a Java type, a TYPE OF COLUMN reference or a
  // code between 0 and dtDomainType, both excluded.
  const bool typed = !DomainName.empty() || IsJavaType ||
                     (DataType == dtDomainType ? !TypeOfColumn.empty() : DataType > 0 && DataType < dtDomainType);
  if (!typed) return where + ": unknown data type code " + IntToStr(DataType);
  bool needsLength = false;
  if (IsIB(k)) needsLength = In(DataType, {14, 74}) && Length <= 0;
  // A negative length passes here because MySQLDefinition turns it into LONGTEXT or LONGBLOB. A
  // precision passes too, as it is written in the parentheses when there is no length.
  if (k == dbMySQL) needsLength = In(DataType, {14, 47, 74}) && Length == 0 && Precision == 0;
  // The same codes for which OracleDefinition writes the length without testing it; a length of 0
  // would come out there as "(0)".
  if (k == dbOracle) needsLength = In(DataType, {14, 15, 17, 46, 47, 48, 55}) && Length <= 0;
  if (k == dbDB2) needsLength = DataType == 14 && Length <= 0;
  if (needsLength)
    return where + ": " + DataTypeName(DataType) + (Length < 0 ? " of unlimited length" : " without a length");
  return std::string();
}

std::string TFldData::TableText() const {
  // A column without an owner object still knows its table by name; only the owner can add a
  // qualifier.
  if (OwnerObject == nullptr) return QuoteName(TableName);
  return OwnerObject->GetQualifiedName();
}

// The message goes to the running script's executor when there is one, so it appears with the
// script's other messages; otherwise the user sees a message box.
void ReportScriptError(const TDbObj& Obj, const std::string& Text) {
  if (TCustomSQLExec* exec = Obj.GetSQLExec())
    exec->DoErrorMessage(Text);
  else
    ShowMessageBox(Text);
}

// Maps the catalog's field type number to a data type code. Besides returning the code it may set
// WithTimeZone on this column, so it must be called on the column that is being filled. An unknown
// number gives 0, which DefinitionError rejects as a type code.
std::uint8_t TFldData::TypeFromIBFieldType(std::int32_t FieldType, std::int32_t ASubType) {
  switch (FieldType) {
    case 7: return 51;
    case 8: return 1;
    case 9: return 52;
    case 10: return 3;
    case 12: return 18;
    case 13: return 19;
    case 14: return ASubType == 1 ? 41 : 15;
    case 16: return 2;
    case 17:
    case 23: return 94;
    case 24:
    case 25: return 7;
    case 26: return 43;
    case 27: return 4;
    // The zone is kept as a flag beside the plain code; DataTypeText adds WITH TIME ZONE from it
    // for Firebird 4. The flag is set here but never cleared.
    case 28: WithTimeZone = true; return 19;
    case 29: WithTimeZone = true; return 20;
    // The same catalog number gives a different code depending on the dialect, so the server
    // options have to be in place before this call.
    case 35: return IBDialect() == 3 ? 20 : 18;
    case 37: return ASubType == 1 ? 74 : 14;
    case 40: return 53;
    case 261: return 38;
    default: return 0;
  }
}

TDmnData* TFldData::GetDomain() const {
  if (DataType != dtDomainType || Objs == nullptr) return nullptr;
  auto* objs = dynamic_cast<TObjs*>(Objs);
  if (objs == nullptr) return nullptr;
  TDmnData* d = objs->FindDomain(DomainName);
  // The bare name is tried first, and the schema-qualified name only when that finds nothing.
  // BeforeCreate looks up the master's domain in the same order.
  if (d == nullptr && !DomainSchema.empty()) d = objs->FindDomain(DomainSchema + "." + DomainName);
  return d;
}

bool TFldData::HasCharset() const {
  if (In(DataType, {14, 15, 46, 53})) return true;
  if (DataType == 38 && SubType == 1) return true;
  if (DataType == dtDomainType) {
    TDmnData* d = GetDomain();
    // A domain column answers through the domain's own type. A domain that cannot be found counts
    // as having no character set.
    return d != nullptr && d->TypeField != nullptr && d->TypeField->HasCharset();
  }
  return false;
}

std::string TFldData::GetCharset() const {
  // Order of choice: the column's own set, the domain's set, then for dbInterBase the set of the
  // database. Other servers get an empty text when nothing is named.
  if (!HasCharset()) return std::string();
  if (!CharSet.empty()) return CharSet;
  if (TDmnData* d = GetDomain(); d != nullptr && d->TypeField != nullptr && !d->TypeField->CharSet.empty())
    return d->TypeField->CharSet;
  if (GetDatabaseType() == dbInterBase) return IBDBCharSet();
  return std::string();
}

// Stores a character set and collation and then clears whatever equals an inherited value, so that
// implicit and spelled-out settings compare equal. The data type, subtype and domain must be set
// before the call, because HasCharset and GetDomain read them.
void TFldData::SetCharsetCollation(std::int32_t ACharSetId, const std::string& ACharSet,
                                   const std::string& ACollation, std::int32_t ACollationId) {
  if (HasCharset()) {
    CharSetId = ACharSetId;
    CharSet = ACharSet;
    Collation = ACollation;
    CollationId = ACollationId;
    TDmnData* d = GetDomain();
    if (d != nullptr) {
      // A collation that only repeats the domain's is not the column's own and is dropped.
      if (d->TypeField != nullptr && Collation == d->TypeField->Collation) {
        Collation.clear();
        CollationId = 0;
      }
    } else if (Collation == GetCharset()) {
      Collation.clear();
      CollationId = 0;
    }
    std::string db = IBDBCharSet();
    // NONE is equivalent to a database for which no character set is known.
    if (CharSet == db || (CharSet == "NONE" && db.empty())) {
      CharSet.clear();
      CharSetId = 0;
    }
  } else {
    Collation.clear();
    CollationId = 0;
  }
  // Runs last because it overrides both branches: a computed column takes its character set and
  // collation from its expression.
  if (IsComputed()) {
    CharSet.clear();
    CharSetId = 0;
    Collation.clear();
    CollationId = 0;
  }
}

// Copies what makes up the type and leaves the name, nullability and default alone. Body goes
// along because it holds the expression of a computed column.
void TFldData::AssignType(const TFldData& S) {
  DataType = S.DataType;
  ByteLength = S.ByteLength;
  Length = S.Length;
  IBFieldType = S.IBFieldType;
  Precision = S.Precision;
  Scale = S.Scale;
  DomainName = S.DomainName;
  CharSet = S.CharSet;
  CharSetId = S.CharSetId;
  Body = S.Body;
  Collation = S.Collation;
  CollationId = S.CollationId;
  SubType = S.SubType;
  SubTypeName = S.SubTypeName;
  SegmentSize = S.SegmentSize;
  TypeOf = S.TypeOf;
  TypeOfTable = S.TypeOfTable;
  TypeOfColumn = S.TypeOfColumn;
}

void TFldData::Assign(const TFldData& S) {
  SetObjName(S.GetObjName());
  AssignType(S);
  Nullable = S.Nullable;
  Position = S.Position;
  // Takes the converted text, not the raw one: a default stored in double quotes arrives in single
  // quotes.
  DefaultValue = S.GetDefaultText();
  Matched = S.Matched;
  Identical = S.Identical;
  DomainSchema = S.DomainSchema;
  CheckText = S.CheckText;
  CheckName = S.CheckName;
  Description = S.Description;
  ParamDirection = S.ParamDirection;
  ByValue = S.ByValue;
  ByDescriptor = S.ByDescriptor;
  ParamNumber = S.ParamNumber;
  SortOrder = S.SortOrder;
  BinaryFlag = S.BinaryFlag;
  AutoIncrement = S.AutoIncrement;
  CatalogPosition = S.CatalogPosition;
  Identity = S.Identity;
  IdentitySeed = S.IdentitySeed;
  IdentityIncrement = S.IdentityIncrement;
  GeneratedKind = S.GeneratedKind;
  GeneratedExpression = S.GeneratedExpression;
  NotForReplication = S.NotForReplication;
  RowGuidCol = S.RowGuidCol;
  BoundRule = S.BoundRule;
  Persisted = S.Persisted;
  XmlSchema = S.XmlSchema;
  IsRef = S.IsRef;
  WithTimeZone = S.WithTimeZone;
  WithLocalTimeZone = S.WithLocalTimeZone;
  Logged = S.Logged;
  Compact = S.Compact;
  ForBitData = S.ForBitData;
  IsJavaType = S.IsJavaType;
  JavaClassName = S.JavaClassName;
}

bool TFldData::ArrayBoundsDiffer(const TFldData& Other) const { return ArrayBounds != Other.ArrayBounds; }

TGnrData* TFldData::GetIdentityGenerator() {
  // Made on first request and owned by the column. DB2Definition reads the field directly, since a
  // const method cannot create it.
  if (!FIdentityGenerator) FIdentityGenerator = std::make_unique<TGnrData>(Objs);
  return FIdentityGenerator.get();
}

// --- type text --------------------------------------------------------------

std::string TFldData::DataTypeText() const {
  // The returned text also serves to compare two columns, so anything left out here is a
  // difference that is not seen. The early returns cover forms in which no type name appears.
  if (ParamNumber != 0) return "PARAMETER " + IntToStr(ParamNumber);
  TDatabaseType k = GetDatabaseType();
  if (DataType == dtDomainType) {
    std::string r = TypeOf ? "TYPE OF " : "";
    // TYPE OF COLUMN needs both the table and the column; with either one missing the domain name
    // is written.
    if (!TypeOfTable.empty() && !TypeOfColumn.empty())
      r += "COLUMN " + QuoteName(TypeOfTable) + "." + QuoteName(TypeOfColumn);
    else
      r += QuoteName(DomainName);
    return r;
  }
  if (IsComputed()) return (k == dbMSSQL ? "AS " : "COMPUTED BY ") + Body;

  bool ib = !(k == dbSybaseASA || k == dbMySQL || k == dbOracle || k == dbMSSQL || k == dbPostgreSQL ||
              k == dbDB2 || k == dbSybaseASE);
  std::string r = DataTypeName(DataType);
  if (k == dbPostgreSQL) {
    r = rtl::LowerCase(r);
    // The length is part of the type: without it a changed length would
    // compare equal and never be altered.
    if ((DataType == 14 || DataType == 15) && Length > 0) r += Paren(Length);
    // The precision has to go in before the zone suffix, giving "(3) with time zone".
    if (In(DataType, {19, 20, 21, 22}) && Precision != 0) r += Paren(Precision);
    if (DataType == 21 || DataType == 22) r += " with time zone";
  } else if (ib) {
    TIBSQLServerVersionType v = IBVersion();
    // InterBase 2020 gets the name of code 1 for code 2, so the two read the same there.
    if (DataType == 2 && v == st_InterBase_2020) r = DataTypeNames[1];
    // For these two codes a length of 1 is left out, so 0 and 1 give the same text; the codes on
    // the next line show a length of 1.
    if (In(DataType, {15, 46}) && Length > 1) r += Paren(Length);
    if (In(DataType, {14, 47, 53}) && Length > 0) r += Paren(Length);
    if (IBOctetsForm()) {
      // No BINARY/VARBINARY before Firebird 4: the same bytes as an OCTETS string.
      r = DataType == 41 ? "CHAR" : "VARCHAR";
      if (Length > 0) r += Paren(Length);
      r += " CHARACTER SET OCTETS";
    }
    if (v == st_Firebird_40) {
      if (DataType == 41 || DataType == 74) r += Paren(Length);
      if ((DataType == 19 || DataType == 20) && WithTimeZone) r += " WITH TIME ZONE";
    }
  } else {
    if (In(DataType, {14, 15, 17, 41, 46, 47, 53, 74})) {
      // Lengths 0 and 1 both give the bare type name here and so compare as equal; -1 gives
      // "(MAX)".
      if (Length > 1)
        r += Paren(Length);
      else if (Length == -1)
        r += "(MAX)";
    }
  }
  if (ib && !ArrayBounds.empty()) {
    r += " [";
    for (size_t i = 0; i < ArrayBounds.size(); ++i) {
      if (i > 0) r += ", ";
      // Bounds are written as lower:upper, so two dimensions 1:3 and 0:5 give " [1:3, 0:5]".
      r += IntToStr(ArrayBounds[i].Lower) + ":" + IntToStr(ArrayBounds[i].Upper);
    }
    r += "]";
  }
  if (DataType == 38) {
    if (SubType != 0) r += " SUB_TYPE " + IntToStr(SubType);
    // A segment size of 0 or 80 is not shown, nor is any size for a parameter of a UDF.
    if (SegmentSize != 0 && SegmentSize != 80 && dynamic_cast<const TUdfData*>(OwnerObject) == nullptr)
      r += " SEGMENT SIZE " + IntToStr(SegmentSize);
  }
  if (In(DataType, {11, 43, 44}) && Precision != 0) {
    r += "(" + IntToStr(Precision);
    if (Scale != 0) r += "," + IntToStr(Scale);
    r += ")";
  }
  // A precision of 34 reads the same as none.
  if (DataType == 7 && Precision != 0 && Precision != 34) r += Paren(Precision);
  // Has to stay last: outside dialect 3 it replaces the whole text, including a precision or zone
  // suffix added above.
  if (ib && IBDialect() != 3 && (DataType == 19 || DataType == 20)) r = "DATE";
  return r;
}

// --- column definitions -------------------------------------------------------

std::string TFldData::ColumnDefinitionText() const {
  // Each method returns everything that follows the column name, and GetCreateSQL puts the name in
  // front. The order of clauses differs by server, which is why the methods share helpers but not
  // a common skeleton.
  switch (GetDatabaseType()) {
    case dbSybaseASA: return ASADefinition();
    case dbMySQL: return MySQLDefinition();
    case dbOracle: return OracleDefinition();
    case dbMSSQL: return MSSQLDefinition();
    case dbPostgreSQL: return PGDefinition();
    case dbDB2: return DB2Definition();
    case dbSybaseASE: return ASEDefinition();
    default: return IBDefinition();
  }
}

std::string TFldData::IBDefinition() const {
  std::string r = DataTypeText();
  // A computed column takes no default, nullability, check or collation.
  if (ParamNumber != 0 || IsComputed()) return r;
  // Parameters branch off here because their default is written with "=" and their clauses come in
  // another order.
  if (IsProcParam()) return IBParamDefinition(r);
  if (ByDescriptor) r += " BY DESCRIPTOR";
  if (ByValue) r += " BY VALUE";
  bool charsets = FldCharsetCompare();
  // The OCTETS form carries its character set in the type text already.
  if (!CharSet.empty() && DomainName.empty() && !IsComputed() && charsets && !IBOctetsForm() &&
      (CharSet != IBDBCharSet() || !Collation.empty()))
    r += " CHARACTER SET " + CharSet;
  const bool identity = IBIdentityForm();
  if (identity)
    r += IBVersion() == st_Firebird_40 && GeneratedKind == 'A' ? " GENERATED ALWAYS AS IDENTITY"
                                                                : " GENERATED BY DEFAULT AS IDENTITY";
  std::string def = GetDefaultText();
  // An identity column takes no default.
  if (!def.empty() && !identity) {
    std::string domainDefault;
    if (TDmnData* d = GetDomain(); d != nullptr && d->TypeField != nullptr)
      domainDefault = d->TypeField->GetDefaultText();
    // A default equal to the domain's is inherited and left out. With TYPE OF it is written
    // regardless.
    if (def != domainDefault || TypeOf) r += " DEFAULT " + def;
  }
  if (!Identity && !Nullable) r += " NOT NULL";
  // CheckText is appended directly after the keyword, so it must bring its own parentheses. The
  // other definition methods rely on the same form.
  if (!CheckText.empty()) r += " CHECK" + CheckText;
  if (charsets && !Collation.empty()) r += " COLLATE " + Collation;
  return r;
}

std::string TFldData::IBParamDefinition(std::string Type) const {
  // The character set and collation are the routine's meaning: written
  // whatever the compare options, in the server's order: type, CHARACTER
  // SET, NOT NULL, COLLATE, default. A set left implicit is the routine's
  // own database's (when known), written where the default of the database
  // written for differs.
  std::string set;
  if (DomainName.empty() && DataType != dtDomainType && HasCharset() && !IBOctetsForm()) {
    const std::string target = IBDBCharSet();
    set = CharSet;
    // Objs is the collection the routine belongs to, so this is the set its types were declared
    // under, while target belongs to the database written for.
    if (set.empty() && Objs != nullptr) set = Objs->IBServerOptions.GetDBCharSet();
    // A WIN1252 routine written for a UTF8 database keeps CHARACTER SET WIN1252; for a WIN1252
    // database the clause is dropped, unless a collation is named.
    if (set == target && Collation.empty()) set.clear();
  }
  if (!set.empty()) Type += " CHARACTER SET " + set;
  if (!Nullable) Type += " NOT NULL";
  const TIBSQLServerVersionType v = IBVersion();
  // Parameters take a collation from Firebird 2.1 on.
  if (!Collation.empty() && v >= st_Firebird_21 && v != st_InterBase_2020) Type += " COLLATE " + Collation;
  const std::string def = GetDefaultText();
  // The three InterBase versions get no parameter default.
  if (!def.empty() && v != st_InterBase_7x && v != st_InterBase_75 && v != st_InterBase_2020) Type += " = " + def;
  return Type;
}

std::string TFldData::MySQLDefinition() const {
  // A domain has no MySQL form: its name is written as stored.
  std::string r = DataType == dtDomainType ? DomainName : std::string(DataTypeName(DataType));
  // This chain decides what stands in the parentheses, and the first matching branch wins. A
  // string type with length 0 therefore falls through to the precision branch at the end.
  if (In(DataType, {14, 15, 41, 46, 47, 54, 74}) && Length != 0) {
    if (Length > 0)
      r += Paren(Length);
    else if (In(DataType, {14, 47, 74}))
      r = DataType == 74 ? "LONGBLOB" : "LONGTEXT";  // the MAX length of another server
  } else if (DataType == 67 || DataType == 68) {
    r += "(";
    for (int i = 0; i < EnumValues.Count(); ++i) {
      if (i > 0) r += ", ";
      // The values are written as stored, so they must already be quoted literals.
      r += EnumValues.Strings(i);
    }
    r += ")";
  } else if (In(DataType, {4, 6, 9, 10})) {
    // The double types take a precision only together with a scale.
    if (Precision != 0 && Scale != 0) r += PrecScale(Precision, Scale);
  } else if (In(DataType, {3, 43, 44})) {
    r += PrecScale(Precision, Scale);
  } else if (Precision != 0) {
    r += Paren(Precision);
  }
  if (!CharSet.empty()) r += " CHARACTER SET " + CharSet;
  if (!Collation.empty()) r += " COLLATE " + Collation;
  if (Unsigned) r += " UNSIGNED";
  if (ZeroFill) r += " ZEROFILL";
  // BINARY picks the binary collation; a collation named already decides.
  if (BinaryFlag && Collation.empty()) r += " BINARY";
  // Generated and ordinary columns share the type part above but not the attributes. INVISIBLE
  // appears in both branches because its place differs: after STORED in one, after NOT NULL in the
  // other.
  if (IsComputed()) {
    // A generated column takes no nullability, default or AUTO_INCREMENT.
    r += " GENERATED ALWAYS AS " + Enclosed(Body);
    if (Persisted) r += " STORED";
    if (Invisible) r += " INVISIBLE";
  } else {
    if (!Nullable) r += " NOT NULL";
    if (Invisible) r += " INVISIBLE";
    std::string def = DefaultSQL();
    if (!def.empty()) r += " DEFAULT " + def;
    if (AutoIncrement) r += " AUTO_INCREMENT";
  }
  // The server names a column's check after the column.
  if (!CheckText.empty() && !IsProcParam()) r += " CHECK" + CheckText;
  return r;
}

std::string TFldData::PGDefinition() const {
  std::string r;
  if (DataType == dtDomainType) {
    r = QuoteName(DomainName);
  } else {
    r = rtl::LowerCase(DataTypeName(DataType));
    // A MAX length (-1) is the unbounded type.
    if ((DataType == 14 || DataType == 15) && Length > 0) r += Paren(Length);
    if (DataType == 43 || DataType == 44) r += PrecScale(Precision, Scale);
    if (In(DataType, {19, 20, 21, 22}) && Precision != 0) r += Paren(Precision);
    if (DataType == 21 || DataType == 22) r += " with time zone";
    // A column has no character set of its own; a collation is a name
    // (quoted unless it is written quoted already).
    if (!Collation.empty())
      r += " collate " + (Collation.find('"') != std::string::npos ? Collation : QuoteName(Collation));
  }
  // One pair of brackets is written per dimension, with the upper bound only: upper bounds 3 and 0
  // give "[3][]".
  for (const TArrayBound& b : ArrayBounds) r += "[" + (b.Upper != 0 ? IntToStr(b.Upper) : std::string()) + "]";
  if (IsComputed()) {
    r += " generated always as " + Enclosed(Body) + " stored";
  } else if (Identity) {
    r += GeneratedKind == 'A' ? " generated always as identity" : " generated by default as identity";
    // An increment of 0 means that no numbers are known; the seed is then left out as well and the
    // server's defaults apply.
    if (IdentityIncrement != 0)
      r += " (start with " + IntToStr(IdentitySeed) + " increment by " + IntToStr(IdentityIncrement) + ")";
  }
  if (!Nullable) r += " not null";
  std::string def = GetDefaultText();
  // A generated or identity column takes no default.
  if (!def.empty() && !IsComputed() && !Identity) r += " default " + def;
  if (!CheckText.empty()) {
    if (!CheckName.empty()) r += " CONSTRAINT " + CheckName;
    r += " CHECK" + CheckText;
  }
  return r;
}

std::string TFldData::ASADefinition() const {
  std::string r;
  // The domain is recognized by its name, not by the type code as in the PostgreSQL, ASE and SQL
  // Server forms.
  if (!DomainName.empty()) {
    r = QuoteName(DomainName);
  } else {
    r = DataTypeName(DataType);
    // A length of 1 is not written, because it is what the server assumes without one.
    if (In(DataType, {14, 15, 41, 46, 47, 74}) && Length >= 2) r += Paren(Length);
  }
  bool param = IsProcParam();
  // A computed column takes no default or identity.
  const bool computed = IsComputed() && !param;
  if (computed) r += " COMPUTE " + Enclosed(Body);
  std::string def = GetDefaultText();
  if (!def.empty() && !computed) r += (param ? " = " : " DEFAULT ") + def;
  if (ParamDirection == 2) r += " OUTPUT";
  if (!Collation.empty()) r += " COLLATE " + Collation;
  if (Identity && !computed)
    r += " IDENTITY (" + IntToStr(IdentitySeed) + ", " + IntToStr(IdentityIncrement) + ")";
  if (RowGuidCol) r += " ROWGUIDCOL";
  if (!param) r += Nullable ? " NULL" : " NOT NULL";
  return r;
}

std::string TFldData::ASEDefinition() const {
  std::string r;
  // Tested before the type code, so the Java class name wins over whatever DataType contains.
  if (IsJavaType) {
    r = "java.lang." + JavaClassName + PrecScale(Precision, Scale);
  } else if (DataType == dtDomainType) {
    r = QuoteName(DomainName);
  } else if (IsComputed()) {
    // Returns at once: no default, collation, identity or nullability may follow the expression.
    return "AS " + Body;
  } else if (DataType == 82) {
    // A table type is written as its full body; without one only the keyword TABLE remains.
    return TableType != nullptr ? TableType->CreateTableBody() : std::string("TABLE");
  } else {
    r = DataTypeName(DataType);
    r += StringLength(DataType, Length);
    if (In(DataType, {3, 43, 44})) r += PrecScale(Precision, Scale);
  }
  bool param = IsProcParam();
  std::string def = GetDefaultText();
  if (!def.empty()) r += (param ? " = " : " DEFAULT ") + def;
  if (!Collation.empty()) r += " COLLATE " + Collation;
  if (Identity) r += " IDENTITY";
  if (!param) r += Nullable ? " NULL" : " NOT NULL";
  return r;
}

std::string TFldData::MSSQLDefinition() const {
  std::string r;
  if (DataType == dtDomainType) {
    if (!DomainSchema.empty()) r = QuoteName(DomainSchema) + ".";
    r += QuoteName(DomainName);
  } else if (IsComputed()) {
    r = "AS " + Body;
    // PERSISTED belongs to the expression and comes before anything the shared part below adds.
    if (Persisted) r += " PERSISTED";
  } else if (DataType == 82) {
    return TableType != nullptr ? TableType->CreateTableBody() : std::string("TABLE");
  } else if (DataType == 83) {
    r = "XML";
    if (!XmlSchema.empty()) r += " " + XmlSchema;
  } else {
    r = DataTypeName(DataType);
    r += StringLength(DataType, Length);
    if (In(DataType, {3, 19, 43, 44})) r += PrecScale(Precision, Scale);
  }
  bool param = IsProcParam();
  std::string def = GetDefaultText();
  if (!def.empty()) r += (param ? " = " : " DEFAULT ") + def;
  if (ParamDirection == 2) r += " OUTPUT";
  // A column or parameter gets its collation, but the type inside a domain does not, as SQL Server
  // user types take no COLLATE clause.
  if (!Collation.empty() && dynamic_cast<const TDmnData*>(OwnerObject) == nullptr) r += " COLLATE " + Collation;
  if (Identity) {
    r += " IDENTITY";
    // As in PGDefinition, an increment of 0 drops the seed too and leaves a plain IDENTITY.
    if (IdentityIncrement != 0) r += " (" + IntToStr(IdentitySeed) + ", " + IntToStr(IdentityIncrement) + ")";
  }
  if (RowGuidCol) r += " ROWGUIDCOL";
  if (!IsComputed() && !param) r += Nullable ? " NULL" : " NOT NULL";
  return r;
}

std::string TFldData::OracleDefinition() const {
  std::string ref = IsRef ? "REF " : "";
  std::string r = ref;
  if (!DomainName.empty())
    r += DomainName;
  else if (DataType != 0)
    r += DataTypeName(DataType);
  // Written without a test; DefinitionError has to reject lengths of 0 or less for table columns
  // beforehand.
  if (In(DataType, {14, 15, 17, 46, 47, 48, 55})) r += Paren(Length);
  // The precision stands in the middle of the name, so the text is rebuilt from ref: precision 3
  // gives INTERVAL YEAR(3) TO MONTH.
  if (DataType == 84 && Precision != 0) r = ref + "INTERVAL YEAR(" + IntToStr(Precision) + ") TO MONTH";
  // Precision belongs to the days and Scale to the seconds: 2 and 6 give INTERVAL DAY(2) TO
  // SECOND(6). With both at 0 the plain type name stays.
  if (DataType == 85 && (Precision != 0 || Scale != 0)) {
    r = ref + "INTERVAL DAY";
    if (Precision != 0) r += Paren(Precision);
    r += " TO SECOND";
    if (Scale != 0) r += Paren(Scale);
  }
  if (In(DataType, {3, 11, 43, 44, 57})) r += PrecScale(Precision, Scale);
  if (DataType == 20) {
    if (Precision != 0) r += Paren(Precision);
    if (WithTimeZone)
      r += " WITH TIME ZONE";
    else if (WithLocalTimeZone)
      r += " WITH LOCAL TIME ZONE";
  }
  // The type may be missing here, as DefinitionError accepts a computed Oracle column without one.
  // That is why the separating space depends on r being empty.
  if (IsComputed()) {
    // A virtual column takes no default.
    r += (r.empty() ? "" : " ") + std::string("GENERATED ALWAYS AS ") + Enclosed(Body);
  } else {
    std::string def = GetDefaultText();
    if (!def.empty()) r += (r.empty() ? "" : " ") + std::string("DEFAULT ") + def;
  }
  if (!Nullable) r += " NOT NULL";
  return r;
}

std::string TFldData::DB2Definition() const {
  std::string r;
  if (DataType == dtDomainType) {
    r = DomainName;
  } else {
    if (DataType != 0) r = DataTypeName(DataType);
    if (In(DataType, {14, 15, 38, 39}) && Length > 0) r += Paren(Length);
    if ((DataType == 43 || DataType == 44) && Precision != 0)
      r += "(" + IntToStr(Precision) + "," + IntToStr(Scale) + ")";
  }
  if (ForBitData) r += " FOR BIT DATA";
  // Logged and Compact have three states: 0 writes the NOT form, 1 the positive form, and any
  // other value writes nothing and leaves the choice to the server.
  if (Logged == 0) r += " NOT LOGGED";
  if (Logged == 1) r += " LOGGED";
  if (Compact == 0) r += " NOT COMPACT";
  if (Compact == 1) r += " COMPACT";
  if (!Nullable) r += " NOT NULL";
  // A blank counts as not generated, just like a zero character.
  if (GeneratedKind != '\0' && GeneratedKind != ' ') {
    r += " GENERATED ";
    if (GeneratedKind == 'A') r += "ALWAYS ";
    if (GeneratedKind == 'D') r += "BY DEFAULT ";
    if (Identity)
      r += "AS IDENTITY" + (FIdentityGenerator != nullptr ? FIdentityGenerator->SequenceOptionsText()
                                                          : TGnrData(Objs).SequenceOptionsText());
    else
      r += "AS(" + GeneratedExpression + ")";
  } else if (IsComputed()) {
    r += " GENERATED ALWAYS AS " + Enclosed(Body);
  }
  std::string def = GetDefaultText();
  // A generated column takes no default.
  if (!def.empty() && !IsComputed()) r += " WITH DEFAULT " + def;
  return r;
}

// --- statements -------------------------------------------------------------

std::string TFldData::GetCreateSQL() const {
  std::string r;
  auto* proc = dynamic_cast<const TPrcData*>(OwnerObject);
  // A procedure with a language has the parameter mode in front of the name. For ASE without a
  // language the mode goes behind the definition instead, so it is written in one place or the
  // other.
  bool external = proc != nullptr && !proc->Language.empty();
  if (external) {
    if (ParamDirection == 1) r += "in ";
    if (ParamDirection == 2) r += "out ";
    if (ParamDirection == 3) r += "inout ";
  }
  TDatabaseType k = GetDatabaseType();
  if (!GetObjName().empty()) {
    // A SQL Server parameter name is written as stored, since quoting or qualifying it would not
    // give a valid parameter.
    if (k == dbMSSQL && proc != nullptr)
      r += GetObjName() + " ";
    else
      r += GetQualifiedName() + " ";
  }
  r += ColumnDefinitionText();
  if (!external && k == dbSybaseASE) {
    if (ParamDirection == 1) r += " in";
    if (ParamDirection == 2) r += " out";
    if (ParamDirection == 3) r += " inout";
  }
  return r;
}

// The ALTER TABLE text that adds the column. It is not a pure getter: on SQL Server it marks
// constraints as created, so call it only when the statement is really going into the script.
std::string TFldData::GetCreateStatement() const {
  TDatabaseType k = GetDatabaseType();
  if (dynamic_cast<const TTblData*>(OwnerObject) != nullptr) {
    std::string error = DefinitionError();
    // Stops an incomplete statement for callers that come here directly; EmitCreate makes the same
    // check earlier and reports the error instead.
    if (!error.empty()) throw rtl::Exception(error);
  }
  std::string r = "ALTER TABLE " + TableText() + " ADD " + GetCreateSQL();
  if (k == dbMSSQL && !Nullable) {
    for (int i = 0; i < UseIn.Count(); ++i) {
      auto* c = dynamic_cast<TCtrData*>(UseInLink(i)->LinkedObj);
      // Only a constraint over this single column can be part of the column's own definition.
      if (c == nullptr || c->ConstraintType != 5 || c->Fields.Count() != 1) continue;
      if (!rtl::SameText(c->Fields.Strings(0), GetObjName())) continue;
      r += " " + c->ConstraintBodyText(true);
      // The constraint is now contained in the ADD statement; without this mark it would be
      // created a second time.
      c->SetObjCreated(true);
    }
  }
  return r;
}

std::string TFldData::GetDropSQL() const {
  std::string name = QuoteName(GetObjName());
  switch (GetDatabaseType()) {
    case dbMSSQL: return "ALTER TABLE " + TableText() + " DROP COLUMN " + name;
    case dbOracle: return "ALTER TABLE " + TableText() + " DROP (" + name + ")";
    default: return "ALTER TABLE " + TableText() + " DROP " + name;
  }
}

void TFldData::EmitCreate() {
  auto* table = dynamic_cast<TTblData*>(OwnerObject);
  if (table == nullptr) {
    TDbObj::EmitCreate();
    return;
  }
  // An already created column is not checked again. A faulty one is never passed on to the base,
  // so it stays uncreated, and the flag keeps repeated calls from repeating the message.
  if (!GetObjCreated()) {
    std::string error = DefinitionError();
    if (!error.empty()) {
      if (!FErrorReported) ReportScriptError(*this, error);
      FErrorReported = true;
      return;
    }
  }
  // Has to be read before the base call, which may change the created state. A column of a table
  // that is itself not created yet does not count as added.
  const bool added = !GetObjCreated() && table->GetObjCreated();
  TDbObj::EmitCreate();
  // Added to an existing table: the column now stands last.
  if (added && GetObjCreated()) table->NoteColumnAdded(this);
}

void TFldData::BeforeCreate() {
  TDbObj::BeforeCreate();
  if (DataType == dtDomainType && Objs != nullptr) {
    if (auto* master = dynamic_cast<TObjs*>(Objs->GetMasterObjs())) {
      std::string key = DomainName;
      TDmnData* d = master->FindDomain(key);
      if (d == nullptr && !DomainSchema.empty()) d = master->FindDomain(DomainSchema + "." + DomainName);
      // The column's type must exist before the column does, so a domain still missing is created
      // first.
      if (d != nullptr && !d->GetObjCreated()) d->EmitCreate();
    }
  }
  if (IsComputed()) {
    for (int i = 0; i < UseOf.Count(); ++i) {
      TDependObj* link = UseOfLink(i);
      if (!link->Active) continue;
      if (auto* udf = dynamic_cast<TUdfData*>(link->LinkedObj)) {
        // Cleared before the call, so a path that leads back to this column does not follow the
        // same link again.
        link->Active = false;
        udf->EmitCreate();
      }
    }
  }
}

// Clears away what would block the drop. Procedures stay and only lose their body; computed
// columns, indexes, constraints and klPbl objects are dropped. Each link handled is made inactive
// so that nested drops do not return to it. The views follow in a second pass.
void TFldData::BeforeDrop() {
  TCustomSQLExec* exec = GetSQLExec();
  for (int i = 0; i < UseIn.Count(); ++i) {
    TDependObj* link = UseInLink(i);
    TDbObj* user = link->LinkedObj;
    // A link to the column itself must be skipped, or the drop would call itself.
    if (!link->Active || user == nullptr || user == this) continue;
    if (user->GetObjType() == dboProcedure) {
      // A procedure already emptied, for instance for another column, is neither commented nor
      // emptied again.
      if (user->Body != user->EmptyBodyText()) {
        if (exec != nullptr)
          exec->AddComment(MakeComment("Empty " + user->GetObjName() + " for drop " + TableName + "(" +
                                       GetObjName() + ")"));
        user->EmptyBody(true);
        link->Active = false;
      }
    } else if (auto* col = dynamic_cast<TFldData*>(user); col != nullptr && col->IsComputed()) {
      if (exec != nullptr)
        exec->AddComment(MakeComment("Drop " + col->TableName + "(" + col->GetObjName() + ") for drop " +
                                     TableName + "(" + GetObjName() + ")"));
      // Set before EmitDrop, which runs this same method for the computed column and may come back
      // here.
      link->Active = false;
      col->EmitDrop();
    } else if (user->GetKindList() == klIdx || user->GetKindList() == klCtr || user->GetKindList() == klPbl) {
      link->Active = false;
      user->EmitDrop();
    }
  }
  if (Objs != nullptr) {
    // The views are taken from the target collection and matched by table name, not by column: any
    // view with an active link to the table is dropped, even if it does not use this column.
    if (TCustomObjs* target = Objs->GetTargetObjs()) {
      rtl::TStringList& views = target->Viw;
      for (int v = 0; v < views.Count(); ++v) {
        auto* view = static_cast<TDbObj*>(views.Objects(v));
        bool over = false;
        for (int j = 0; j < view->UseOf.Count(); ++j) {
          TDependObj* link = view->UseOfLink(j);
          if (link->Active && link->LinkedObj != nullptr && link->LinkedObj->GetObjType() == dboTable &&
              link->LinkedObj->GetObjName() == TableName) {
            // The loop continues after a match, so all links of the view to this table are
            // inactive before its single drop.
            link->Active = false;
            over = true;
          }
        }
        if (over) view->EmitDrop();
      }
    }
  }
  TDbObj::BeforeDrop();
}

void TFldData::AfterDrop() {
  TDbObj::AfterDrop();
  // The columns behind the dropped one move up, so the table has to look at its column order
  // again.
  if (auto* t = dynamic_cast<TTblData*>(OwnerObject)) t->SetColumnOrderChanged(true);
}

}  // namespace xds
