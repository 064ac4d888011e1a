// The per-column pass over the paired tables, what the alteration routines
// share (statements, comments, warnings, the test of changes that may lose
// data), and the alteration of the server kinds other than
// InterBase/Firebird (schema/xdsComp_FldIB.cpp), MySQL's column order among them.
#include "schema/xdsComp_Fld.h"

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "schema/xdsComp_FldSteps.h"

namespace xds {

namespace {

bool In(std::uint8_t Code, std::initializer_list<int> Codes) {
  for (int c : Codes)
    if (c == Code) return true;
  return false;
}

// --- type families --------------------------------------------------------

enum TTypeFamily : std::uint8_t {
  tfOther,
  tfInteger,
  tfExact,
  tfApprox,
  tfString,
  tfBinary,
  tfTemporal,
  tfBoolean,
  tfEnum,
};

TTypeFamily FamilyOf(const TFldData& F) {
  const std::uint8_t c = F.DataType;
  if (In(c, {8, 51, 90, 58, 1, 91, 86, 2, 92, 87})) return tfInteger;
  if (In(c, {43, 44, 11, 71, 72})) return tfExact;
  if (In(c, {3, 4, 5, 6, 7, 9, 10})) return tfApprox;
  if (In(c, {14, 15, 17, 46, 47, 48, 53, 54, 16, 45, 49, 39, 50, 12, 64, 65, 66, 78})) return tfString;
  if (c == 38) return F.SubType == 1 ? tfString : tfBinary;
  if (In(c, {41, 74, 55, 13, 42, 75, 88, 61, 62, 63})) return tfBinary;
  if (In(c, {18, 19, 20, 21, 22, 23, 60})) return tfTemporal;
  if (c == 94) return tfBoolean;
  if (c == 67 || c == 68) return tfEnum;
  return tfOther;
}

// Decimal digits of an integer type (the unsigned forms hold one more
// digit's worth where it matters: they are compared by rank and sign).
int IntegerRank(std::uint8_t C) {
  if (C == 8) return 1;
  if (C == 51 || C == 90) return 2;
  if (C == 58) return 3;
  if (C == 1 || C == 91 || C == 86) return 4;
  return 5;
}
int IntegerDigits(std::uint8_t C) {
  static const int digits[] = {0, 3, 5, 7, 10, 19};
  return digits[IntegerRank(C)];
}

constexpr int Unbounded = INT_MAX;

// Digits before the point and after it of an exact number; P 0 is a number
// of any size (PostgreSQL numeric, Oracle NUMBER).
int ExactIntDigits(const TFldData& F) {
  if (F.DataType == 71) return 15;
  if (F.DataType == 72) return 6;
  if (F.Precision == 0) return Unbounded;
  return F.Precision - F.Scale;
}
int ExactScale(const TFldData& F) {
  if (F.DataType == 71 || F.DataType == 72) return 4;
  if (F.Precision == 0 && F.DataType == 11) return Unbounded;
  return F.Scale;
}

// Significant decimal digits an approximate type keeps exactly.
int ApproxDigits(const TFldData& F) {
  const TDatabaseType k = F.GetDatabaseType();
  switch (F.DataType) {
    case 7: return F.Precision == 16 ? 16 : 34;
    case 4:
    case 6:
    case 10: return 15;
    case 3:
      // FLOAT is a double where the server's plain FLOAT is one, or by its precision.
      if (F.Precision > 24 || (F.Precision == 0 && (k == dbMSSQL || k == dbPostgreSQL || k == dbOracle))) return 15;
      return 7;
    default: return 7;
  }
}

// Characters or bytes a string or binary type holds.
int LengthOf(const TFldData& F) {
  const std::uint8_t c = F.DataType;
  if (c == 64 || c == 61) return 255;
  if (c == 65 || c == 62) return 16777215;
  if (c == 45 || (c == 38 && F.GetDatabaseType() == dbMySQL)) return F.GetDatabaseType() == dbMySQL ? 65535 : Unbounded;
  if (In(c, {16, 49, 39, 50, 12, 66, 13, 42, 75, 88, 63, 38})) return Unbounded;
  if (c == 78) return 128;
  if (F.Length < 0) return Unbounded;
  if (F.Length == 0) return In(c, {15, 46, 54, 41}) ? 1 : Unbounded;
  return F.Length;
}

bool National(const TFldData& F) { return In(F.DataType, {46, 47, 48, 49, 50, 54}); }
bool UnicodeCharset(const TFldData& F) { return rtl::UpperCase(F.CharSet).find("UTF") != std::string::npos; }

// Date, time of day and fractions of a second a temporal type keeps.
struct TTemporal {
  bool Date = false, Time = false, Fraction = false;
};
TTemporal TemporalOf(const TFldData& F) {
  const TDatabaseType k = F.GetDatabaseType();
  switch (F.DataType) {
    case 18: return k == dbOracle ? TTemporal{true, true, false} : TTemporal{true, false, false};
    case 19:
    case 21: return {false, true, !(k == dbMySQL && F.Precision == 0)};
    case 23: return {true, true, false};
    default: return {true, true, !(k == dbMySQL && F.Precision == 0)};
  }
}

// The characters a value of F's type takes as text.
int TextWidth(const TFldData& F) {
  switch (FamilyOf(F)) {
    case tfInteger: return IntegerDigits(F.DataType) + 1;
    case tfExact: return F.Precision == 0 ? Unbounded : F.Precision + 2;
    case tfApprox: return 24;
    case tfBoolean: return 5;
    case tfTemporal: {
      TTemporal t = TemporalOf(F);
      return t.Date && t.Time ? 29 : t.Date ? 10 : 18;
    }
    default: return Unbounded;
  }
}

// A domain-typed column counts as its domain's type.
const TFldData& Effective(const TFldData& F) {
  if (F.DataType == dtDomainType)
    if (TDmnData* d = F.GetDomain(); d != nullptr && d->TypeField != nullptr) return *d->TypeField;
  return F;
}

bool IntegerLoses(const TFldData& M, const TFldData& T) {
  if (M.Unsigned && !T.Unsigned) return true;
  if (T.Unsigned && !M.Unsigned) return IntegerRank(M.DataType) <= IntegerRank(T.DataType);
  return IntegerRank(M.DataType) < IntegerRank(T.DataType);
}

bool ExactLoses(const TFldData& M, const TFldData& T) {
  return ExactIntDigits(M) < ExactIntDigits(T) || ExactScale(M) < ExactScale(T);
}

bool SameCodeLoses(const TFldData& M, const TFldData& T) {
  switch (FamilyOf(M)) {
    case tfString:
    case tfBinary: return LengthOf(M) < LengthOf(T);
    case tfInteger: return IntegerLoses(M, T);
    case tfExact: return ExactLoses(M, T);
    case tfApprox: return M.DataType == 3 && ApproxDigits(M) < ApproxDigits(T);
    case tfTemporal: return M.Precision != 0 && T.Precision != 0 && M.Precision < T.Precision;
    case tfEnum:
      for (int i = 0; i < T.EnumValues.Count(); ++i)
        if (M.EnumValues.IndexOf(T.EnumValues.Strings(i)) < 0) return true;
      return false;
    default: return false;
  }
}

}  // namespace

bool ConversionLosesData(const TFldData& MCol, const TFldData& TCol) {
  if (TCol.IsComputed()) return false;  // nothing stored
  if (MCol.IsComputed()) return true;   // the stored values give way to the expression
  const TFldData& M = Effective(MCol);
  const TFldData& T = Effective(TCol);
  if (M.DataType == dtDomainType || T.DataType == dtDomainType) return false;  // a domain not known here
  if (M.ArrayBounds != T.ArrayBounds) return true;
  const TTypeFamily fm = FamilyOf(M), ft = FamilyOf(T);
  if (M.DataType == T.DataType) return SameCodeLoses(M, T);
  if (fm == tfString && ft != tfString && ft != tfBinary && ft != tfOther && ft != tfEnum)
    return LengthOf(M) < TextWidth(T);
  switch (ft) {
    case tfInteger:
      if (fm == tfInteger) return IntegerLoses(M, T);
      if (fm == tfExact) return ExactIntDigits(M) < IntegerDigits(T.DataType);
      if (fm == tfApprox) return ApproxDigits(M) < IntegerDigits(T.DataType);
      return true;
    case tfExact:
      if (fm == tfExact) return ExactLoses(M, T);
      if (fm == tfInteger) return T.Scale != 0 || ExactIntDigits(T) > IntegerDigits(M.DataType) || M.Unsigned;
      if (fm == tfApprox) return T.Precision == 0 || T.Precision > ApproxDigits(M);
      return true;
    case tfApprox: return fm != tfApprox || ApproxDigits(M) < ApproxDigits(T);
    case tfString:
      if (fm != tfString) return true;
      if (National(T) && !National(M) && !UnicodeCharset(M)) return true;
      return LengthOf(M) < LengthOf(T);
    case tfBinary: return fm != tfBinary || LengthOf(M) < LengthOf(T);
    case tfTemporal: {
      if (fm != tfTemporal) return true;
      TTemporal m = TemporalOf(M), t = TemporalOf(T);
      return (t.Date && !m.Date) || (t.Time && !m.Time) || (t.Fraction && !m.Fraction);
    }
    case tfBoolean: return fm != tfInteger && fm != tfExact;
    default: return true;
  }
}

// --- TColumnAlter -----------------------------------------------------------

TStatement* TColumnAlter::Alter(const std::string& Text) const {
  if (Cmp.SQLExec == nullptr) return nullptr;
  return Cmp.SQLExec->Add(Text, stStatement, M.GetObjName(), dboField, odbAlter, M.TableName, "");
}

TStatement* TColumnAlter::Update(const std::string& Text) const {
  if (Cmp.SQLExec == nullptr) return nullptr;
  return Cmp.SQLExec->Add(Text, stUpdate, M.TableName, dboTable, odbUpdate, "", "");
}

TStatement* TColumnAlter::Comment(const TDbObj& By, const std::string& Text) const {
  return RawComment(By.MakeComment(Text));
}

TStatement* TColumnAlter::RawComment(const std::string& Text) const {
  return Cmp.SQLExec != nullptr ? Cmp.SQLExec->AddComment(Text) : nullptr;
}

void TColumnAlter::Warn(const std::string& Text, TStatement* Statement) const {
  if (Cmp.Comparer != nullptr) Cmp.Comparer->AddWarning(Text, Statement);
}

bool TColumnAlter::AllowConversion() const {
  return Cmp.IBServerOptions != nullptr && Cmp.IBServerOptions->GetIBCompareOptions()->AllowDataTypeConversion;
}

void TColumnAlter::RefuseLossy(const std::string& Text) const {
  TStatement* c =
      Comment(M, "Datatype conversion may lose data, not made (AllowDataTypeConversion is off):\r\n" + Text);
  Warn(Where("DataType conversion: " + T.DataTypeText() + " -> " + M.DataTypeText() + " /") + " not made", c);
}

std::string TColumnAlter::RemakeText() const {
  const std::string error = M.DefinitionError();
  return T.GetDropSQL() + "\r\n" + (error.empty() ? M.GetCreateStatement() : error);
}

void TColumnAlter::FillNulls(const std::string& TableText) const {
  if (M.Nullable || !T.Nullable) return;
  std::string def = M.DefaultSQL();
  if (def.empty() && M.GetDatabaseType() == dbMSSQL) {
    // An MS SQL Server default is a constraint on the column.
    for (int i = 0; i < M.UseIn.Count(); ++i)
      if (auto* c = dynamic_cast<TCtrData*>(M.UseInLink(i)->LinkedObj);
          c != nullptr && c->ConstraintType == ctDefault && c->Fields.Count() == 1)
        def = c->Body;
  }
  // A MySQL default that also sets the value on update: its first part.
  if (size_t on = def.find(" ON UPDATE "); on != std::string::npos) def.resize(on);
  if (rtl::Trim(def).empty()) return;
  Update("UPDATE " + TableText + " SET " + QColumn() + " = " + def + " WHERE " + QColumn() + " IS NULL");
}

// --- Oracle -------------------------------------------------------------------

namespace {

// The type change of M over T, or the comment and warning when it may lose
// data and the caller did not allow it; true when the statement was written.
bool AlterTypeGuarded(const TColumnAlter& A, const std::string& Text) {
  if (ConversionLosesData(A.M, A.T)) {
    if (!A.AllowConversion()) {
      A.RefuseLossy(Text);
      return false;
    }
    TStatement* s = A.Alter(Text);
    A.Warn(A.Where("DataType conversion: " + A.T.DataTypeText() + " -> " + A.M.DataTypeText() + " /"), s);
    return true;
  }
  A.Alter(Text);
  return true;
}

// A pair of which a side is computed: no server alters the expression in
// place (or turns a stored column into a computed one), so the target's
// column is dropped and the master's added; a stored column becomes
// computed only where the caller allows conversions.
void RemakeColumn(const TColumnAlter& A) {
  if (ConversionLosesData(A.M, A.T) && !A.AllowConversion()) {
    A.RefuseLossy(A.RemakeText());
    return;
  }
  A.T.EmitDrop();
  A.M.SetObjCreated(false);
  A.M.EmitCreate();
  A.MarkViews();
}

}  // namespace

void AlterOracleColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T) {
  TColumnAlter a{Cmp, Table, M, T};
  const std::string table = M.TableText();
  const std::string col = a.QColumn();
  if (M.IsComputed() || T.IsComputed()) {
    RemakeColumn(a);
    return;
  }
  if (M.DataTypeText() != T.DataTypeText()) {
    if (AlterTypeGuarded(a, "ALTER TABLE " + table + " MODIFY(" + col + " " + M.DataTypeText() + ")")) a.MarkViews();
  }
  const std::string def = M.GetDefaultText();
  if (def != T.GetDefaultText())
    a.Alter("ALTER TABLE " + table + " MODIFY(" + col + " DEFAULT " + (def.empty() ? std::string("NULL") : def) + ")");
  if (M.Nullable != T.Nullable) {
    a.FillNulls(table);
    a.Alter("ALTER TABLE " + table + " MODIFY(" + col + (M.Nullable ? " NULL" : " NOT NULL") + ")");
  }
}

// --- MS SQL Server ----------------------------------------------------------------

namespace {

// clang-format off
// Codes of the MS SQL Server types in the implicit-conversion table.
constexpr int msInt = 1, msBigInt = 2, msFloat = 3, msTinyInt = 8, msReal = 9, msVarchar = 14, msChar = 15,
              msTimestamp = 20, msSmallDateTime = 23, msBinary = 41, msNumeric = 43, msDecimal = 44, msText = 45,
              msNChar = 46, msNVarchar = 47, msNText = 49, msSmallInt = 51, msDateTime = 60, msBit = 69,
              msMoney = 71, msSmallMoney = 72, msVarBinary = 74, msImage = 75, msGuid = 77, msVariant = 79;

struct TConversionRow {
  std::initializer_list<int> From;
  std::initializer_list<int> To;
};

const TConversionRow MSSQLConversions[] = {
    {{msBinary, msVarBinary},
     {msInt, msBigInt, msTinyInt, msVarchar, msChar, msTimestamp, msSmallDateTime, msBinary, msNumeric, msDecimal,
      msNChar, msNVarchar, msSmallInt, msDateTime, msBit, msMoney, msSmallMoney, msVarBinary, msImage, msGuid,
      msVariant}},
    {{msVarchar, msChar},
     {msInt, msBigInt, msFloat, msTinyInt, msReal, msVarchar, msChar, msSmallDateTime, msNumeric, msDecimal, msText,
      msNChar, msNVarchar, msNText, msSmallInt, msDateTime, msBit, msImage, msGuid, msVariant}},
    {{msNChar, msNVarchar},
     {msInt, msBigInt, msFloat, msTinyInt, msReal, msVarchar, msChar, msSmallDateTime, msNumeric, msDecimal, msText,
      msNChar, msNVarchar, msNText, msSmallInt, msDateTime, msBit, msGuid, msVariant}},
    {{msInt, msBigInt, msTinyInt, msNumeric, msDecimal, msSmallInt, msBit},
     {msInt, msBigInt, msFloat, msTinyInt, msReal, msVarchar, msChar, msTimestamp, msSmallDateTime, msBinary,
      msNumeric, msDecimal, msNChar, msNVarchar, msSmallInt, msDateTime, msBit, msMoney, msSmallMoney, msVarBinary,
      msVariant}},
    {{msFloat, msReal},
     {msInt, msBigInt, msFloat, msTinyInt, msReal, msVarchar, msChar, msSmallDateTime, msBinary, msNumeric,
      msDecimal, msNChar, msNVarchar, msSmallInt, msDateTime, msBit, msMoney, msSmallMoney, msVarBinary, msVariant}},
    {{msMoney, msSmallMoney},
     {msInt, msBigInt, msFloat, msTinyInt, msReal, msTimestamp, msSmallDateTime, msBinary, msNumeric, msDecimal,
      msSmallInt, msDateTime, msBit, msMoney, msSmallMoney, msVarBinary, msVariant}},
    {{msTimestamp},
     {msInt, msBigInt, msTinyInt, msVarchar, msChar, msTimestamp, msSmallDateTime, msBinary, msNumeric, msDecimal,
      msSmallInt, msDateTime, msBit, msMoney, msSmallMoney, msVarBinary, msImage}},
    {{msSmallDateTime, msDateTime},
     {msVarchar, msChar, msSmallDateTime, msNChar, msNVarchar, msDateTime, msVariant}},
    {{msGuid}, {msVarchar, msChar, msBinary, msNChar, msNVarchar, msVarBinary, msVariant}},
    {{msImage}, {msTimestamp, msBinary, msVarBinary}},
    {{msNText}, {msText, msNChar, msNVarchar}},
    {{msText}, {msVarchar, msChar, msNText}},
};
// clang-format on

bool Contains(std::initializer_list<int> Codes, int Code) {
  for (int c : Codes)
    if (c == Code) return true;
  return false;
}

bool IsDefaultConstraint(const TDbObj* O) {
  auto* c = dynamic_cast<const TCtrData*>(O);
  return c != nullptr && c->ConstraintType == ctDefault;
}

}  // namespace

bool MSSQLCanConvert(const TFldData& M, const TFldData& T) {
  if (M.DataType == T.DataType) return true;
  for (const TConversionRow& row : MSSQLConversions)
    if (Contains(row.From, T.DataType)) return Contains(row.To, M.DataType);
  return false;
}

void AlterMSSQLColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T) {
  TColumnAlter a{Cmp, Table, M, T};
  const std::string qtable = a.QTable();
  const std::string col = a.QColumn();
  // The column gets its default before it becomes NOT NULL.
  if (!M.Nullable && T.Nullable)
    for (int i = 0; i < M.UseIn.Count(); ++i) {
      TDbObj* user = M.UseInLink(i)->LinkedObj;
      if (IsDefaultConstraint(user) && !user->GetObjCreated()) user->EmitCreate();
    }
  const std::string def = M.GetDefaultText();
  if (def != T.GetDefaultText()) {
    T.BeforeDrop();
    // The column's own default first: a column takes one default, and a
    // master column without one never gets an empty DEFAULT clause.
    if (!T.GetDefaultText().empty()) {
      const std::string table = M.TableText();
      const std::string object = QuoteLiteral(table, dbMSSQL);
      a.Alter(
          "DECLARE @xds_default sysname\r\nSELECT @xds_default = d.name FROM sys.default_constraints d "
          "WHERE d.parent_object_id = OBJECT_ID(" +
          object + ") AND d.parent_column_id = COLUMNPROPERTY(OBJECT_ID(" + object + "), " +
          QuoteLiteral(M.GetObjName(), dbMSSQL) + ", 'ColumnId')\r\n" + "IF @xds_default IS NOT NULL EXEC(" +
          QuoteLiteral("ALTER TABLE " + table + " DROP CONSTRAINT ", dbMSSQL) + " + QUOTENAME(@xds_default))");
    }
    if (!def.empty()) a.Alter("ALTER TABLE " + qtable + " ADD DEFAULT " + def + " FOR " + col);
    a.MarkViews();
  }
  if (M.DataTypeText() != T.DataTypeText() || M.Collation != T.Collation || M.Nullable != T.Nullable) {
    if (M.IsComputed() || T.IsComputed()) {
      RemakeColumn(a);
      return;
    }
    T.BeforeDrop();
    const std::string table = M.TableText();
    std::string text = "ALTER TABLE " + table + " ALTER COLUMN " + col + " " + M.DataTypeText();
    if (!M.Collation.empty()) text += " COLLATE " + M.Collation;
    text += M.Nullable ? " NULL" : " NOT NULL";
    if (!MSSQLCanConvert(M, T)) {
      a.RawComment("/* Datatype conversion is not allowed: " + T.DataTypeText() + " -> " + M.DataTypeText() + "\r\n" +
                   text + " */");
    } else {
      a.FillNulls(table);
      if (AlterTypeGuarded(a, text)) a.MarkViews();
    }
  }
  if (M.RowGuidCol != T.RowGuidCol) {
    a.Alter("ALTER TABLE " + qtable + " ALTER COLUMN " + col + (M.RowGuidCol ? " ADD ROWGUIDCOL" : " DROP ROWGUIDCOL"));
    a.MarkViews();
  }
}

// --- MySQL ---------------------------------------------------------------------------

namespace {

// A type change of a column that keys use: MySQL refuses to change a column
// a foreign key uses, so what uses it goes first (and comes back with the
// later steps).
bool MySQLTypeChanges(const TFldData& M, const TFldData& T) {
  // The precision of an integer is its display width only.
  const bool sizes = FamilyOf(M) != tfInteger && (M.Precision != T.Precision || M.Scale != T.Scale);
  return M.DataTypeText() != T.DataTypeText() || M.Unsigned != T.Unsigned || M.CharSet != T.CharSet ||
         M.Collation != T.Collation || sizes;
}

// The COMMENT clause a MODIFY COLUMN repeats (MySQL drops a comment that the
// new definition leaves out): the master's when descriptions are compared,
// else the target column's own; a column the script has just added has none
// then.
std::string MySQLCommentClause(const TCompareStepContext& Cmp, const TFldData& M, const TFldData* T) {
  const bool compared = Cmp.CompareObjects.Contains(coDescription);
  const std::string text = compared ? M.Description : T != nullptr ? T->Description : std::string();
  return text.empty() ? std::string() : " COMMENT " + QuoteLiteral(text, dbMySQL);
}

std::string MySQLModify(const TColumnAlter& A, const std::string& Definition) {
  return "ALTER TABLE " + A.QTable() + " MODIFY COLUMN " + A.QColumn() + " " + Definition +
         MySQLCommentClause(A.Cmp, A.M, &A.T);
}

// The master column's definition with the move, when that change may be made.
bool TakesNewDefinition(const TColumnAlter& A) { return !ConversionLosesData(A.M, A.T) || A.AllowConversion(); }

// A column whose new definition the reordering wrote, with its statement.
struct TMoved {
  const TFldData* Column;
  TStatement* Statement;
};
using TMovedColumns = std::vector<TMoved>;

void Reorder(TCompareStepContext& Cmp, TTblData& Master, TTblData& Target, TMovedColumns* Moved);
void AlterMySQL(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T, TMovedColumns* Moved);

}  // namespace

void ReorderMySQLColumns(TCompareStepContext& Cmp, TTblData& Master, TTblData& Target) {
  Reorder(Cmp, Master, Target, nullptr);
}

void AlterMySQLColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T) {
  AlterMySQL(Cmp, Table, M, T, nullptr);
}

namespace {

// Over the master's columns the target has when the reordering runs (paired
// ones, and the ones the script added at the table's end), in master order:
// each that differs from the target's column at its place moves after the
// one before it. Target columns the master lacks are dropped later, so the
// columns end in the master's order also when the two counts differ.
void Reorder(TCompareStepContext& Cmp, TTblData& Master, TTblData& Target, TMovedColumns* Moved) {
  std::vector<int> present;
  for (int i = 0; i < Master.Fields.Count(); ++i)
    if (Master.Field(i)->GetObjCreated()) present.push_back(i);
  bool moves = false;
  for (size_t k = 0; k < present.size(); ++k) {
    const int i = present[k];
    if (static_cast<int>(k) < Target.Fields.Count() &&
        rtl::SameText(Master.Fields.Strings(i), Target.Fields.Strings(static_cast<int>(k))))
      continue;
    TFldData* m = Master.Field(i);
    int ti = Target.Fields.IndexOf(m->GetObjName());
    TFldData* t = ti >= 0 ? Target.Field(ti) : nullptr;
    std::string definition = m->ColumnDefinitionText();
    bool takes = true;
    if (t != nullptr) {
      TColumnAlter a{Cmp, Master, *m, *t};
      takes = TakesNewDefinition(a);
      if (!takes) definition = t->ColumnDefinitionText();
      if (takes && MySQLTypeChanges(*m, *t)) t->BeforeDrop();
      if (takes) a.FillNulls(a.QTable());
    }
    if (!moves && Cmp.SQLExec != nullptr) Cmp.SQLExec->AddComment(Master.MakeComment("Alter column position..."));
    moves = true;
    std::string text = "ALTER TABLE " + Cmp.QuoteName(Master.GetObjName()) + " MODIFY COLUMN " +
                       Cmp.QuoteName(m->GetObjName()) + " " + definition + MySQLCommentClause(Cmp, *m, t) +
                       (k == 0 ? std::string(" FIRST") : " AFTER " + Cmp.QuoteName(Master.Fields.Strings(present[k - 1])));
    TStatement* s = Cmp.SQLExec != nullptr ? Cmp.SQLExec->Add(text, stStatement, m->GetObjName(), dboField, odbAlter,
                                                              Master.GetObjName(), "")
                                           : nullptr;
    if (t != nullptr && takes && Moved != nullptr) Moved->push_back({m, s});
  }
  if (moves && Cmp.SQLExec != nullptr) Cmp.SQLExec->AddComment("\r\n");
}

void AlterMySQL(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T, TMovedColumns* Moved) {
  TColumnAlter a{Cmp, Table, M, T};
  const std::string definition = M.ColumnDefinitionText();
  if (definition == T.ColumnDefinitionText()) return;
  if (Moved != nullptr)
    for (const TMoved& moved : *Moved)
      if (moved.Column == &M) {
        // The reordering's MODIFY COLUMN wrote the new definition.
        a.Warn(a.Where("Modify column: "), moved.Statement);
        return;
      }
  if (M.IsComputed() != T.IsComputed()) {
    RemakeColumn(a);
    return;
  }
  const std::string text = MySQLModify(a, definition);
  if (ConversionLosesData(M, T) && !a.AllowConversion()) {
    a.RefuseLossy(text);
    return;
  }
  if (MySQLTypeChanges(M, T)) T.BeforeDrop();
  a.FillNulls(a.QTable());
  a.Warn(a.Where("Modify column: "), a.Alter(text));
  a.MarkViews();
}

// The description statement of a paired column. MySQL's repeats the whole
// column: where the change to the master's definition was refused, the
// target's, so that the comment does not make the change after all.
void AddColumnDescription(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T) {
  TColumnAlter a{Cmp, Table, M, T};
  if (Cmp.DatabaseType != dbMySQL || TakesNewDefinition(a)) {
    Cmp.SQLExec->AddDescription(&M);
    return;
  }
  TStatement* s = Cmp.SQLExec->Add(MySQLModify(a, T.ColumnDefinitionText()), stDescription, M.GetObjName(), dboField,
                                   odbDescription, Table.GetObjName(), "");
  if (s != nullptr) s->Description = M.Description;
}

}  // namespace

// --- PostgreSQL ---------------------------------------------------------------

namespace {

// The type as ALTER COLUMN ... TYPE takes it, with the collation when the
// collation changes.
std::string PGTypeText(const TFldData& M, const TFldData& T) {
  std::string r = M.DataTypeText();
  if (M.Collation != T.Collation && !M.Collation.empty())
    r += " collate " + (M.Collation.find('"') != std::string::npos ? M.Collation : M.QuoteName(M.Collation));
  return r;
}

}  // namespace

void AlterPGColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T) {
  TColumnAlter a{Cmp, Table, M, T};
  const std::string table = M.TableText();
  const std::string col = Cmp.QuoteName(T.GetObjName());
  const std::string alter = "ALTER TABLE " + table + " ALTER COLUMN " + col;
  if (M.IsComputed() || T.IsComputed()) {
    RemakeColumn(a);
    return;
  }
  if (M.DataTypeText() != T.DataTypeText() || M.Collation != T.Collation) {
    if (!ConversionLosesData(M, T) || a.AllowConversion()) T.BeforeDrop();
    AlterTypeGuarded(a, alter + " TYPE " + PGTypeText(M, T));
  }
  // An identity column takes no default and must be NOT NULL first.
  if (T.Identity && !M.Identity) {
    T.BeforeDrop();
    a.Alter(alter + " DROP IDENTITY");
  }
  const std::string def = M.Identity ? std::string() : M.GetDefaultText();
  if (def != T.GetDefaultText()) {
    T.BeforeDrop();
    a.Alter(alter + (def.empty() ? std::string(" DROP DEFAULT") : " SET DEFAULT " + def));
  }
  if (M.Nullable != T.Nullable) {
    T.BeforeDrop();
    a.FillNulls(table);
    a.Alter(alter + (M.Nullable ? " DROP NOT NULL" : " SET NOT NULL"));
  }
  if (M.Identity && !T.Identity) {
    T.BeforeDrop();
    a.Alter(alter +
            (M.GeneratedKind == 'A' ? " ADD GENERATED ALWAYS AS IDENTITY" : " ADD GENERATED BY DEFAULT AS IDENTITY"));
  }
}

// --- SQL Anywhere and ASE ---------------------------------------------------------

void AlterASAColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T) {
  TColumnAlter a{Cmp, Table, M, T};
  std::string table = Cmp.QuoteName(Table.GetObjName());
  if (!Table.CreatorName.empty()) table = Cmp.QuoteName(Table.CreatorName) + "." + table;
  const std::string col = Cmp.QuoteName(T.GetObjName());
  if (M.IsComputed() || T.IsComputed()) {
    RemakeColumn(a);
    return;
  }
  if (M.DataTypeText() != T.DataTypeText())
    AlterTypeGuarded(a, "ALTER TABLE " + table + " MODIFY " + col + " " + M.DataTypeText());
  if (M.Nullable != T.Nullable) {
    a.FillNulls(table);
    a.Alter("ALTER TABLE " + table + " MODIFY " + col + (M.Nullable ? " NULL" : " NOT NULL"));
  }
  const std::string def = M.GetDefaultText();
  const std::string old = T.GetDefaultText();
  if (def != old) {
    if (!def.empty() && !old.empty())
      a.Alter("ALTER TABLE " + table + " MODIFY " + col + " DEFAULT " + def);
    else if (!def.empty())
      a.Alter("ALTER TABLE " + table + " ALTER " + col + " SET DEFAULT " + def);
    else
      a.Alter("ALTER TABLE " + table + " ALTER " + col + " DROP DEFAULT");
  }
}

void AlterASEColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T) {
  TColumnAlter a{Cmp, Table, M, T};
  const std::string def = M.GetDefaultText();
  if (def == T.GetDefaultText()) return;
  a.Alter("ALTER TABLE " + a.QTable() + " REPLACE " + Cmp.QuoteName(T.GetObjName()) + " DEFAULT " +
          (def.empty() ? std::string("NULL") : def));
}

// --- the pass -----------------------------------------------------------------

void AlterPairedTableColumns(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  bool changed = false;
  for (int i = 0; i < Cmp.MObj->Tbl.Count(); ++i) {
    auto* m = static_cast<TTblData*>(Cmp.MObj->Tbl.Objects(i));
    auto* t = dynamic_cast<TTblData*>(m->GetRefObj());
    if (t == nullptr || TableIsMadeAgain(*m, *t)) continue;
    TMovedColumns moved;
    if (Cmp.DatabaseType == dbMySQL) Reorder(Cmp, *m, *t, &moved);
    for (int j = 0; j < m->Fields.Count(); ++j) {
      TFldData* mf = m->Field(j);
      int ti = t->Fields.IndexOf(mf->GetObjName());
      if (ti < 0) continue;
      TFldData* tf = t->Field(ti);
      // Dropped as a user of a column altered before it: added again later
      // with the master's definition.
      if (!tf->GetObjCreated()) continue;
      if (mf->GetCreateSQL() != tf->GetCreateSQL()) {
        switch (Cmp.DatabaseType) {
          case dbInterBase: AlterIBColumn(Cmp, *m, *mf, changed, *tf); break;
          case dbSybaseASA: AlterASAColumn(Cmp, *m, *mf, *tf); break;
          case dbMySQL: AlterMySQL(Cmp, *m, *mf, *tf, &moved); break;
          case dbOracle: AlterOracleColumn(Cmp, *m, *mf, *tf); break;
          case dbMSSQL: AlterMSSQLColumn(Cmp, *m, *mf, *tf); break;
          case dbPostgreSQL: AlterPGColumn(Cmp, *m, *mf, *tf); break;
          case dbSybaseASE: AlterASEColumn(Cmp, *m, *mf, *tf); break;
          default: break;
        }
      }
      if (Cmp.CompareObjects.Contains(coDescription) && mf->Description != tf->Description && Cmp.SQLExec != nullptr)
        AddColumnDescription(Cmp, *m, *mf, *tf);
    }
  }
  if (changed && Cmp.SQLExec != nullptr) Cmp.SQLExec->AddComment("\r\n");
}

}  // namespace xds
