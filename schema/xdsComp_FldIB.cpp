// InterBase/Firebird column alteration: ALTER COLUMN where the server has
// it, system-table rewrites where the server and the caller allow them
// (never from Firebird 3 on), and the comment naming the column and the
// change where neither can make it.
#include <initializer_list>
#include <memory>

#include "schema/xdsComp_Dmn.h"
#include "schema/xdsComp_FldSteps.h"
#include "schema/xdsKindSteps.h"

namespace xds {

using rtl::IntToStr;

namespace {

// Type codes arrive as std::uint8_t and are compared as int, so a caller holding an int code casts
// it first.
bool In(std::uint8_t Code, std::initializer_list<int> Codes) {
  for (int c : Codes)
    if (c == Code) return true;
  return false;
}

// Without server options in the comparison, the version, dialect and compare-option tests all run
// on one default-constructed set. It is static because a reference to it is returned.
const TIBServerOptions& Options(const TCompareStepContext& Cmp) {
  static const TIBServerOptions defaults;
  return Cmp.IBServerOptions != nullptr ? *Cmp.IBServerOptions : defaults;
}

TIBSQLServerVersionType Version(const TCompareStepContext& Cmp) { return Options(Cmp).SQLServerVersion; }

// InterBase 4 and 5 have no ALTER COLUMN ... TYPE.
bool OldServer(const TCompareStepContext& Cmp) {
  const TIBSQLServerVersionType v = Version(Cmp);
  return v == st_InterBase_4x || v == st_InterBase_5x;
}

// Gates both the character set branch and the collation step of AlterIBColumn; with it off,
// neither difference is reported.
bool FldCharsetCompare(const TCompareStepContext& Cmp) { return Options(Cmp).GetIBCompareOptions()->FldCharsetCompare; }

// Defined by exclusion: a database kind not listed here counts as InterBase/Firebird, so a new
// kind of server must be added to this list.
bool IsIBKind(TDatabaseType K) {
  return !(K == dbSybaseASA || K == dbMySQL || K == dbOracle || K == dbMSSQL || K == dbPostgreSQL || K == dbDB2 ||
           K == dbSybaseASE);
}

// A name inside a catalogue statement: a literal, its quotes doubled.
std::string Lit(const std::string& Name) { return rtl::QuotedStr(Name); }

// The RDB$FIELDS row of the column: its field source.
std::string FieldSourceOf(const TColumnAlter& A) {
  // The subquery goes from the column to the RDB$FIELDS row behind it. Columns of one named domain
  // share that row, so an UPDATE with this clause reaches all of them; for a plain column the row
  // is its own. The text starts with a line break, so it can follow a SET list directly.
  return "\r\n  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n  WHERE RDB$FIELD_NAME=" +
         Lit(A.Column()) + " AND RDB$RELATION_NAME=" + Lit(A.TableName()) + ")";
}
// The same row as FieldSourceOf, but this text ends with its own line break, so callers add none.
std::string FieldSourceSpaced(const TColumnAlter& A) {
  return "\r\n  WHERE RDB$FIELD_NAME = (SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n  WHERE RDB$FIELD_NAME = " +
         Lit(A.Column()) + " AND RDB$RELATION_NAME = " + Lit(A.TableName()) + ")\r\n";
}
// The RDB$RELATION_FIELDS row of the column.
std::string RelationFieldOf(const TColumnAlter& A) {
  // Picks the column's own row, so a change made through it stays with this column even when its
  // domain is shared. There is no leading blank or line break: the caller must end its text with
  // one.
  return "WHERE RDB$FIELD_NAME=" + Lit(A.Column()) + " AND RDB$RELATION_NAME=" + Lit(A.TableName());
}

// A change that only a system-table rewrite could make, where none may be
// written: the comment naming the column and the change, and its warning.
void NotPatched(const TColumnAlter& A, const std::string& Change, const std::string& WarningPrefix) {
  // Callers come here when CanPatchSystemTables is false. If the server's tables are writable, the
  // option must be what is missing; if both conditions fail, the read-only server is the reason
  // given.
  const std::string why = steps::SystemTablesWritable(A.Cmp) ? "AllowDataTypeConversion is off"
                                                             : "this server's system tables are read-only";
  TStatement* c = A.Comment(A.M, "Column " + A.QTable() + "." + A.QColumn() + " not altered: " + Change +
                                     "; only a system-table update makes this change and " + why);
  A.Warn(A.Where(WarningPrefix) + " not made", c);
}

// The column's type as its domain gives it, when it has one known here.
const TFldData& TypeOf(const TFldData& F) {
  // When the domain or its type is unknown, F itself is returned. Callers recognise that case by
  // comparing addresses, so this must go on returning a reference and not a copy.
  if (F.DataType == dtDomainType)
    if (TDmnData* d = F.GetDomain(); d != nullptr && d->TypeField != nullptr) return *d->TypeField;
  return F;
}

// Length compared by AlterIBColumnType: a character type's length, also
// through its domain; 0 for every other type.
std::int32_t ComparedLength(const TFldData& F) {
  // The 0 for other types keeps them out of the shortening test in AlterIBColumnType, which needs
  // both lengths above 0. Lengths 10 and 20 count as a shortening; an integer against a string of
  // 20 gives 0 and 20 and does not.
  if (In(F.DataType, {14, 15, 53}) && !F.IsComputed()) return F.Length;
  if (F.DataType == dtDomainType) {
    const TFldData& d = TypeOf(F);
    // The address test is false when TypeOf could not resolve the domain; the length then counts
    // as 0.
    if (&d != &F && In(d.DataType, {14, 15, 53})) return d.Length;
  }
  return 0;
}

bool IsBlob(const TFldData& F) { return F.DataType == 38 || TypeOf(F).DataType == 38; }

// Tested in both directions and on the columns' own codes, not through domains. AlterIBColumn
// sends such a pair to PatchIBColumn without looking at the safety result.
bool FloatAndTimestamp(const TFldData& M, const TFldData& T) {
  auto isFloat = [](const TFldData& F) { return In(F.DataType, {3, 4, 10}); };
  return (isFloat(M) && T.DataType == 20) || (isFloat(T) && M.DataType == 20);
}

// Writes only a comment and a warning, so the target column keeps its type. Used when the
// conversion is rated -1 and the caller does not allow type conversions.
void CannotConvertSafely(const TColumnAlter& A) {
  const std::string tt = A.T.DataTypeText(), mt = A.M.DataTypeText();
  TStatement* c = A.Comment(A.M, "WARNING:\r\nCannot perform safe conversion of " + A.QTable() + "." + A.QColumn() +
                                     " datatype from " + tt + " to " + mt);
  A.Warn(A.Where("DataType conversion: " + tt + " -> " + mt + " /") + " not made", c);
}

// The temporary domain QZTXXX carries the master's default into the
// column's RDB$RELATION_FIELDS row.
void PatchDefault(const TColumnAlter& A) {
  // RDB$DEFAULT_VALUE holds the compiled form of a default, which cannot be written as plain text.
  // Creating a domain makes the server compile it; both the source and the compiled value are then
  // copied from the domain's RDB$FIELDS row.
  TFldData& M = A.M;
  auto tmp = std::make_unique<TFldData>(M.Objs);
  tmp->Assign(M);
  tmp->OwnerObject = M.OwnerObject;
  tmp->TableName = M.TableName;
  // A domain cannot be based on another domain, so for a domain-typed column the underlying type
  // replaces the copied one. The name and default are set after both Assign calls, so neither copy
  // can overwrite them.
  if (TDmnData* d = M.GetDomain(); d != nullptr && d->TypeField != nullptr) tmp->Assign(*d->TypeField);
  tmp->SetObjName("QZTXXX");
  tmp->DefaultValue = M.GetDefaultText();
  A.Alter("CREATE DOMAIN " + tmp->GetCreateSQL());
  TStatement* s = A.Alter(
      "UPDATE RDB$RELATION_FIELDS SET RDB$DEFAULT_SOURCE=\r\n(SELECT RDB$DEFAULT_SOURCE FROM RDB$FIELDS where "
      "RDB$FIELD_NAME='QZTXXX'),\r\nRDB$DEFAULT_VALUE=\r\n(SELECT RDB$DEFAULT_VALUE FROM RDB$FIELDS where "
      "RDB$FIELD_NAME='QZTXXX')\r\n" +
      RelationFieldOf(A));
  // Must follow the UPDATE, whose subqueries read the temporary domain's row. The column keeps
  // copies of the values, not a link to the domain.
  A.Alter("DROP DOMAIN QZTXXX");
  // A plain column has its own RDB$FIELDS row, whose default is cleared so that the one in
  // RDB$RELATION_FIELDS stands alone. With a named domain the row is shared and is left as it is.
  if (M.DomainName.empty())
    A.Alter(
        "UPDATE RDB$FIELDS SET RDB$DEFAULT_VALUE = NULL,\r\nRDB$DEFAULT_SOURCE = '' WHERE RDB$FIELD_NAME =\r\n"
        "(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\nWHERE RDB$FIELD_NAME = " +
        Lit(A.Column()) + " AND RDB$RELATION_NAME = " + Lit(A.TableName()) + ")");
  A.Warn(A.Where("DataType conversion: DEFAULT difference /"), s);
}

// RDB$FIELDS type and length of the codes a type rewrite writes.
struct TIBStorage {
  int Type = 0;
  int Length = 0;
};

// Storage grows with the precision: 4 digits give {7, 2}, 9 give {8, 4}, and 10 give {16, 8} where
// dialect 3 is supported or {27, 8} where it is not.
TIBStorage NumericStorage(const TCompareStepContext& Cmp, const TFldData& M) {
  if (M.Precision <= 4) return {7, 2};
  if (M.Precision <= 9) return {8, 4};
  // The target object's own options decide when there is a target object; the comparison's options
  // are used only without one. With neither, the result is {27, 8}.
  const TIBServerOptions* target = Cmp.TObj != nullptr ? &Cmp.TObj->IBServerOptions : Cmp.IBServerOptions;
  if (target != nullptr && target->SupportsDialect3()) return {16, 8};
  return {27, 8};
}

}  // namespace

bool CanPatchSystemTables(const TCompareStepContext& Cmp) {
  return steps::AllowDataTypeConversion(Cmp) && steps::SystemTablesWritable(Cmp);
}

// Domains are resolved first, then the pair is rated by type code, and finally two vetoes can turn
// the rating into -1: differing array bounds and a possible loss of values.
int IBTypeConversionSafety(const TFldData& MCol, const TFldData& TCol) {
  // An unresolved domain leaves at once with 1, ahead of the array and loss checks, because there
  // is no type to rate.
  if ((MCol.DataType == dtDomainType && &TypeOf(MCol) == &MCol) ||
      (TCol.DataType == dtDomainType && &TypeOf(TCol) == &TCol))
    return 1;  // a domain not known here
  const TFldData& M = TypeOf(MCol);
  const TFldData& T = TypeOf(TCol);
  // A 43 or 44 column with a storage type is rated by that storage type. The raw storage types
  // must also match for a result of 0: a 43 stored as 1 against a plain 1 with no storage type has
  // equal codes but goes through the switch, and gets 1.
  auto code = [](const TFldData& F) -> int {
    return (F.DataType == 43 || F.DataType == 44) && F.StorageType != 0 ? F.StorageType : F.DataType;
  };
  const int mc = code(M), tc = code(T);
  int r;
  if (mc == tc && M.StorageType == T.StorageType) {
    r = 0;
    // For strings of the same type the length decides: 20 over 10 gives 1, 10 over 20 gives -1.
    if (In(M.DataType, {14, 15}) && M.DataType == T.DataType)
      r = M.Length > T.Length ? 1 : M.Length < T.Length ? -1 : 0;
  } else {
    bool allowed;
    // Switches on the target's present code, and each case tests the master's code, so the table
    // is not symmetric: from 1 to 2 is allowed, from 2 to 1 is not. Codes without a case pass here
    // and are left to the loss check below.
    switch (tc) {
      case 1: allowed = !In(static_cast<std::uint8_t>(mc), {3, 4, 51}); break;
      case 2: allowed = !In(static_cast<std::uint8_t>(mc), {1, 3, 4, 51}); break;
      case 3: allowed = mc == 4; break;
      case 4:
      case 38: allowed = false; break;
      case 14:
      case 15: allowed = mc == 14 || mc == 15; break;
      case 51: allowed = In(static_cast<std::uint8_t>(mc), {1, 2, 3, 4}); break;
      default: allowed = true; break;
    }
    r = allowed ? 1 : -1;
  }
  // Overrides every rating so far, even 0 for equal types.
  if (M.ArrayBounds != T.ArrayBounds) return -1;
  // Neither is a conversion that may lose values (fewer decimals, fewer
  // digits before the point, a string too short for a number).
  if (r >= 0 && M.DataTypeText() != T.DataTypeText() && ConversionLosesData(MCol, TCol)) return -1;
  return r;
}

// The tests run from the most to the least restrictive: BLOBs, shortened strings, the 1 to 51
// change, types the server refuses, and only then the ALTER statement. Equal type texts end the
// routine with nothing written.
void AlterIBColumnType(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T) {
  TColumnAlter a{Cmp, Table, M, T};
  const std::string mt = M.DataTypeText(), tt = T.DataTypeText();
  if (mt == tt) return;
  const bool allow = a.AllowConversion();
  const std::int32_t ml = ComparedLength(M), tl = ComparedLength(T);
  const std::string alter = "ALTER TABLE " + a.QTable() + " ALTER COLUMN " + a.QColumn() + " TYPE " + mt;
  // The statement or comment that the closing warning is attached to. Branches that return early
  // have their reporting done elsewhere or do it themselves.
  TStatement* carrier = nullptr;
  // Comes first because a BLOB on either side, also through a domain, is refused even when
  // conversions are allowed. The ALTER text is kept inside the comment.
  if (IsBlob(M) || IsBlob(T)) {
    carrier = a.Comment(M, "BLOB-datatype conversion not supported:\r\n" + alter);
  } else if (ml > 0 && tl > 0 && ml < tl) {
    // ALTER COLUMN does not shorten a string, so an allowed shortening, such as 20 to 10, goes to
    // PatchIBColumn. That routine checks the system tables itself and may still write only a
    // comment.
    if (allow) {
      PatchIBColumn(Cmp, Table, M, T);
      return;
    }
    carrier = a.Comment(M, "String-length truncation not supported:\r\n" + alter);
  } else {
    if (allow && M.DataType == 51 && T.DataType == 1) {
      T.BeforeDrop();
      PatchIBColumn(Cmp, Table, M, T);
      return;
    }
    // What ALTER COLUMN ... TYPE refuses is not written as a statement.
    if (const std::string refusal = IBDomainTypeRefusal(TypeOf(M), TypeOf(T)); !refusal.empty()) {
      // Returns here because this warning ends in "not made", unlike the shared one at the end.
      TStatement* c =
          a.Comment(M, "Column " + a.QTable() + "." + a.QColumn() + " not altered: the type cannot be changed from " +
                           tt + " to " + mt + " (" + refusal + ")");
      a.Warn(a.Where("DataType conversion: " + tt + " -> " + mt + " /") + " not made", c);
      return;
    }
    // Placed after the refusal test, so a refused type does not trigger it, and before the ALTER,
    // so that whatever it writes precedes the change in the script.
    T.BeforeDrop();
    // A string made of another type takes the master's character set (the
    // server would give it NONE).
    std::string text = alter;
    // A domain brings its own character set, so the clause is added only to a plain type, and only
    // when the target had none and the master names one.
    if (M.DataType != dtDomainType && M.HasCharset() && !T.HasCharset() && !M.GetCharset().empty())
      text += " CHARACTER SET " + M.GetCharset();
    if (M.ArrayBoundsDiffer(T))
      carrier = a.Comment(M, "Array conversion not supported:\r\n" + text);
    else
      carrier = a.Alter(text);
  }
  a.Warn("DataType conversion: " + tt + " -> " + mt + " /" + M.TableName + "(" + M.GetObjName() + ")" + "/", carrier);
}

// The domain names choose the route: a domain given to a plain column, a domain taken away, or a
// plain type changed in place. The first two repoint the column to another RDB$FIELDS row, the
// third rewrites the row it has.
void PatchIBColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T) {
  TColumnAlter a{Cmp, Table, M, T};
  const std::string mt = M.DataTypeText(), tt = T.DataTypeText();
  if (!CanPatchSystemTables(Cmp)) {
    if (!M.DomainName.empty() && !T.DomainName.empty()) return;
    NotPatched(a, "type " + tt + " -> " + mt, "DataType conversion: " + tt + " -> " + mt + " /");
    return;
  }
  // Catalogue queries match names as string literals, while DDL statements need quoted
  // identifiers; the two forms are not interchangeable.
  const std::string tbl = Lit(a.TableName()), col = Lit(a.Column());
  if (!M.DomainName.empty() && T.DomainName.empty()) {
    // Only the link changes: the column's field source becomes the master's domain, which must
    // exist in the target by the time the script gets here.
    TStatement* s =
        a.Alter("Update rdb$Relation_Fields set Rdb$Field_Source = " + Lit(M.DomainName) + "\r\n" + RelationFieldOf(a));
    a.Warn(a.Where("SimpleType > Domain conversion"), s);
    a.MarkViews();
    return;
  }
  if (M.DomainName.empty() && !T.DomainName.empty()) {
    // A plain type needs an RDB$FIELDS row outside the domain. Adding the temporary column QZTTEMP
    // makes the server create one from the master's definition, and the UPDATE then points the
    // real column at it.
    auto tmp = std::make_unique<TFldData>(M.Objs);
    tmp->Assign(M);
    tmp->OwnerObject = M.OwnerObject;
    tmp->TableName = M.TableName;
    tmp->SetObjName("QZTTEMP");
    a.Alter("Alter Table " + a.QTable() + " ADD " + tmp->GetCreateSQL());
    TStatement* s = a.Alter(
        "Update Rdb$Relation_Fields Set Rdb$Field_Source=\r\n(Select R.Rdb$Field_Source from Rdb$Relation_Fields R\r\n"
        "where R.Rdb$Relation_Name = " +
        tbl + " and R.Rdb$Field_Name='QZTTEMP')\r\n" + RelationFieldOf(a));
    // Has to come after the UPDATE, which finds the new field source through QZTTEMP's catalogue
    // row.
    a.Alter("Alter Table " + a.QTable() + " DROP QZTTEMP");
    a.Warn(a.Where("Domain > SimpleType conversion"), s);
    a.MarkViews();
    return;
  }
  // Past this point neither side has a named domain, so updates of the RDB$FIELDS row cannot reach
  // other columns through a shared domain.
  if (!M.DomainName.empty() || mt == tt || M.IsComputed()) return;

  const std::string line = "Alter Field: " + a.QTable() + "." + a.QColumn() + ": (" + T.ColumnDefinitionText() +
                           " -> " + M.ColumnDefinitionText() + ")";
  // The comment is the first carrier, so the warning has something to attach to even when no
  // UPDATE follows.
  TStatement* last = a.Comment(M, line);
  bool views = false;
  // Keeps the latest statement for the single warning at the end and remembers whether any update
  // asked for the views to be marked; once set, views stays set.
  auto update = [&](const std::string& Text, bool MarksViews) {
    last = a.Alter(Text);
    views = views || MarksViews;
  };
  const std::string head = "UPDATE RDB$FIELDS SET\r\n";
  // Type and length are written in one statement, because the server reads stored values by both.
  // Lengths are in bytes.
  switch (M.DataType) {
    case 4: update(head + " RDB$FIELD_LENGTH=8, RDB$FIELD_TYPE=27" + FieldSourceOf(a), false); break;
    case 3: update(head + " RDB$FIELD_LENGTH=4, RDB$FIELD_TYPE=10" + FieldSourceOf(a) + "\r\n", false); break;
    case 2: update(head + " RDB$FIELD_LENGTH=8, RDB$FIELD_TYPE=16" + FieldSourceOf(a), false); break;
    case 1: update(head + " RDB$FIELD_LENGTH=4, RDB$FIELD_TYPE=8" + FieldSourceOf(a), true); break;
    case 51: update(head + " RDB$FIELD_LENGTH=2, RDB$FIELD_TYPE=7" + FieldSourceOf(a), true); break;
    case 14:
    case 15:
      // Both lengths are needed: 10 characters of up to four bytes give RDB$FIELD_LENGTH 40 and
      // RDB$CHARACTER_LENGTH 10. With no byte length known, no UPDATE is written.
      if (M.ByteLength != 0)
        update(head + " RDB$FIELD_LENGTH=" + IntToStr(M.ByteLength) + "," +
                   " RDB$CHARACTER_LENGTH=" + IntToStr(M.Length) +
                   ",\r\n RDB$FIELD_TYPE=" + (M.DataType == 14 ? "37" : "14") + FieldSourceOf(a) + "\r\n",
               true);
      break;
    case 38:
      update("UPDATE RDB$FIELDS\r\n SET RDB$FIELD_LENGTH=8,\r\n RDB$FIELD_TYPE=261, RDB$FIELD_SUB_TYPE=" +
                 IntToStr(M.SubType) + FieldSourceOf(a) + "\r\n",
             true);
      break;
    case 18:
    case 19:
    case 20: {
      int code = M.DataType;
      // In dialect 1 a DATE also holds the time, so code 18 is stored like 20: type 35 with 8
      // bytes, where dialect 3 gives type 12 with 4.
      if (Options(Cmp).SQLDialect == 1 && code == 18) code = 20;
      const int type = code == 18 ? 12 : code == 19 ? 13 : 35;
      const int length = code == 20 ? 8 : 4;
      update("UPDATE RDB$FIELDS\r\n SET RDB$FIELD_LENGTH=" + IntToStr(length) +
                 ",\r\n  RDB$FIELD_TYPE = " + IntToStr(type) + FieldSourceSpaced(a),
             true);
      break;
    }
    case 43:
    case 44: {
      const TIBStorage s = NumericStorage(Cmp, M);
      // The catalogue keeps the scale as a negative number. Type 43 with precision 12 and scale 2
      // on a dialect 3 target gives length 8, type 16, precision 12, scale -2 and sub-type 1.
      update("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=" + IntToStr(s.Length) + ", RDB$FIELD_TYPE=" + IntToStr(s.Type) +
                 ",\r\nRDB$CHARACTER_LENGTH=0, RDB$FIELD_PRECISION=" + IntToStr(M.Precision) + ", RDB$FIELD_SCALE=" +
                 IntToStr(-M.Scale) + ", RDB$FIELD_SUB_TYPE=" + (M.DataType == 43 ? "1" : "2") + FieldSourceOf(a),
             false);
      break;
    }
    default: break;
  }
  if (In(M.DataType, {43, 44}) && In(T.DataType, {43, 44})) {
    // A scale difference is what makes a numeric change mark the views; the statement above does
    // not ask for it, and neither does a precision difference alone.
    if (M.Scale != T.Scale)
      update("UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = " + IntToStr(-M.Scale) + FieldSourceSpaced(a), true);
    if (M.Precision != T.Precision)
      update("UPDATE RDB$FIELDS SET RDB$FIELD_PRECISION = " + IntToStr(M.Precision) + FieldSourceSpaced(a), false);
  }
  if (M.ArrayBoundsDiffer(T)) {
    // With the same number of dimensions, only those whose bounds differ are updated.
    // RDB$DIMENSION counts from 0: going from [1:10, 1:5] to [1:10, 1:8] gives one UPDATE, for
    // dimension 1. A different number of dimensions is only commented on.
    if (M.ArrayBounds.size() == T.ArrayBounds.size()) {
      for (size_t i = 0; i < M.ArrayBounds.size(); ++i) {
        if (M.ArrayBounds[i] == T.ArrayBounds[i]) continue;
        update("update rdb$field_dimensions set rdb$lower_bound = " + IntToStr(M.ArrayBounds[i].Lower) +
                   ", rdb$upper_bound = " + IntToStr(M.ArrayBounds[i].Upper) +
                   "\r\nwhere rdb$field_name = (select rdb$field_source from rdb$relation_fields\r\n"
                   "where rdb$relation_name = " +
                   tbl + " and rdb$field_name = " + col + ")\r\nand rdb$dimension = " + IntToStr(static_cast<int>(i)),
               false);
      }
    } else {
      last = a.Comment(M, "Array conversion - not supported: " + a.QTable() + "(" + a.QColumn() + ")");
    }
  }
  a.Warn(line, last);
  if (views) a.MarkViews();
}

// Steps 1 and 2 form one else-if chain, so at most one of type, domain, computed body, length and
// character set is handled. The later steps are independent of each other and can each add a
// statement, except after the computed branch, which returns.
void AlterIBColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, bool& Changed, TFldData& T) {
  TColumnAlter a{Cmp, Table, M, T};
  const TIBSQLServerVersionType v = Version(Cmp);
  const bool old = OldServer(Cmp);
  const bool patch = CanPatchSystemTables(Cmp);
  const bool allow = a.AllowConversion();
  const bool charsets = FldCharsetCompare(Cmp);
  const std::string mt = M.DataTypeText(), tt = T.DataTypeText();
  const std::string tbl = Lit(a.TableName()), col = Lit(a.Column());
  const bool ibKind = IsIBKind(M.GetDatabaseType());

  // 1. The type; 2. what a type change leaves aside. A computed side is
  // never altered by type: the column is made again (2.2).
  if (mt != tt && !M.IsComputed() && !T.IsComputed() && M.DataType != dtDomainType) {
    const int safety = IBTypeConversionSafety(M, T);
    // A rating of 0 or 1 goes to ALTER COLUMN; -1 goes to the system-table rewrite if conversions
    // are allowed, and otherwise to a comment. A string widened from 10 to 20 is altered, while 20
    // to 10 rates -1.
    if (!old) {
      if (FloatAndTimestamp(M, T))
        PatchIBColumn(Cmp, Table, M, T);
      else if (safety >= 0)
        AlterIBColumnType(Cmp, Table, M, T);
      else if (allow)
        PatchIBColumn(Cmp, Table, M, T);
      else
        CannotConvertSafely(a);
    } else if (allow || safety >= 0) {
      // Old servers have only the rewrite, even for a harmless change. PatchIBColumn makes its own
      // check and writes a comment where it may not patch.
      PatchIBColumn(Cmp, Table, M, T);
    } else {
      CannotConvertSafely(a);
    }
  } else if (M.DataType == dtDomainType && T.DataType == dtDomainType && M.DomainName != T.DomainName) {
    // ALTER COLUMN ... TYPE takes a domain wherever the server has it.
    if (!old && (!allow || !patch)) {
      AlterIBColumnType(Cmp, Table, M, T);
    } else if (patch) {
      // Repoints only this column's row; the definitions of both domains stay as they are.
      TStatement* s = a.Alter("UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_SOURCE=" + Lit(M.DomainName) + " " +
                              RelationFieldOf(a) + "\r\n");
      a.Warn("DataType conversion: replace DOMAIN /" + a.TableName() + " (" + a.Column() + ")" + "/", s);
    } else {
      // Reached only on InterBase 4 or 5 when the system tables may not be patched.
      NotPatched(a, "domain " + T.DomainName + " -> " + M.DomainName, "DataType conversion: replace DOMAIN /");
    }
    a.MarkViews();
  } else if (M.Body != T.Body) {
    // A refused change also returns below, so none of the later steps touches a column whose
    // computed body differs.
    if (ConversionLosesData(M, T) && !allow) {
      a.RefuseLossy(a.RemakeText());
    } else {
      a.Comment(M, "Alter Field (Computed)...");
      Changed = true;
      // The old column has to be dropped first, because the new one takes its name. The created
      // mark is cleared before EmitCreate so that the master's column is written again.
      T.EmitDrop();
      M.SetObjCreated(false);
      M.EmitCreate();
      a.MarkViews();
    }
    return;  // the column is the master's now
  } else if (M.Length != T.Length && !M.IsComputed() && In(M.DataType, {14, 15, 53}) && T.DataType == M.DataType) {
    a.Comment(M, "Alter Field (Length): from " + IntToStr(T.Length) + " to " + IntToStr(M.Length) + "...");
    Changed = true;
    if (!old) {
      AlterIBColumnType(Cmp, Table, M, T);
    } else if (patch) {
      TStatement* s = a.Alter("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=" + IntToStr(M.ByteLength) + ", " +
                              "RDB$CHARACTER_LENGTH=" + IntToStr(M.Length) +
                              "\r\n  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
                              "  WHERE RDB$RELATION_NAME=" +
                              tbl + " AND  RDB$FIELD_NAME=" + col + ")\r\n");
      a.Warn(a.Where("DataType conversion: field LENGTH change /") + " from " + IntToStr(T.Length) + " to " +
                 IntToStr(M.Length),
             s);
    } else {
      NotPatched(a, "length " + IntToStr(T.Length) + " -> " + IntToStr(M.Length),
                 "DataType conversion: field LENGTH change /");
    }
    a.MarkViews();
  } else if (charsets && M.GetCharset() != T.GetCharset() && In(M.DataType, {14, 15, 38, 53})) {
    const std::string ms = M.GetCharset(), ts = T.GetCharset();
    if (!patch) {
      NotPatched(
          a,
          "character set " + (ts.empty() ? std::string("NONE") : ts) + " -> " + (ms.empty() ? std::string("NONE") : ms),
          "DataType conversion: Charset difference /");
    } else {
      T.BeforeDrop();
      TStatement* s = nullptr;
      // An empty master character set and NONE are treated alike and stored as a NULL ID; any
      // other name is looked up in RDB$CHARACTER_SETS. The UPDATE changes only the catalogue and
      // does not convert stored values.
      if ((ms.empty() || ms == "NONE") && ts != "NONE")
        s = a.Alter(
            "UPDATE RDB$FIELDS SET RDB$Character_Set_ID = NULL\r\n  WHERE RDB$FIELD_NAME=(SELECT "
            "RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n  WHERE RDB$RELATION_NAME=" +
            tbl + " and RDB$FIELD_NAME=" + col + ")\r\n");
      else if (!ms.empty() && ms != "NONE")
        s = a.Alter(
            "UPDATE RDB$FIELDS SET RDB$Character_Set_ID =\r\n(Select C.Rdb$Character_Set_ID from "
            "Rdb$Character_Sets C\r\nwhere C.Rdb$Character_Set_Name=" +
            Lit(ms) + ")" + FieldSourceOf(a) + "\r\n");
      a.Warn(a.Where("DataType conversion: Charset difference /"), s);
    }
    a.MarkViews();
  }

  // 3. Collation.
  if (charsets && M.Collation != T.Collation && !M.IsComputed() && M.HasCharset()) {
    if (!patch) {
      NotPatched(a,
                 "collation " + (T.Collation.empty() ? std::string("(default)") : T.Collation) + " -> " +
                     (M.Collation.empty() ? std::string("(default)") : M.Collation),
                 M.Collation.empty() ? "DataType conversion: Collation difference (clear) /"
                                     : "DataType conversion: Collation difference (replace) /");
    } else if (!M.Collation.empty()) {
      // Collation IDs are numbered within a character set, so the lookup needs both names; the ID
      // is written to the column's own row.
      TStatement* s = a.Alter(
          "UPDATE RDB$RELATION_FIELDS SET RDB$Collation_ID =\r\n(Select C.Rdb$Collation_ID from Rdb$Collations "
          "C\r\nwhere C.Rdb$Collation_Name=" +
          Lit(M.Collation) +
          "\r\n and C.Rdb$Character_Set_ID = (select Rdb$Character_Set_ID from Rdb$character_Sets where "
          "Rdb$character_set_name = " +
          Lit(M.GetCharset()) + "))\r\n  WHERE RDB$FIELD_NAME=" + col + " AND RDB$RELATION_NAME=" + tbl + "\r\n");
      a.Warn(a.Where("DataType conversion: Collation difference (replace) /"), s);
    } else {
      // A NULL collation ID returns the column to the default collation.
      TStatement* s =
          a.Alter("UPDATE RDB$RELATION_FIELDS SET RDB$Collation_ID = Null\r\n  WHERE RDB$FIELD_NAME=" + col +
                  " AND RDB$RELATION_NAME=" + tbl + "\r\n");
      a.Warn(a.Where("DataType conversion: Collation difference (clear) /"), s);
    }
    a.MarkViews();
  }

  // 4, 5. BLOB sub-type and segment size.
  if (M.DataType == 38 && T.DataType == 38) {
    if (M.SubType != T.SubType) {
      if (patch)
        a.Warn(
            a.Where("DataType conversion: Blob SUB_TYPE /"),
            a.Alter("UPDATE RDB$FIELDS SET RDB$FIELD_SUB_TYPE = " + IntToStr(M.SubType) + FieldSourceOf(a) + "\r\n"));
      else
        NotPatched(a, "BLOB sub-type " + IntToStr(T.SubType) + " -> " + IntToStr(M.SubType),
                   "DataType conversion: Blob SUB_TYPE /");
    }
    // A master segment size of 0 counts as not given, and the target keeps its own.
    if (M.SegmentSize != T.SegmentSize && M.SegmentSize != 0) {
      if (patch)
        a.Warn(a.Where("DataType conversion: Blob SEGMENT_SIZE /"),
               a.Alter("UPDATE RDB$FIELDS SET RDB$SEGMENT_LENGTH = " + IntToStr(M.SegmentSize) + FieldSourceOf(a) +
                       "\r\n"));
      else
        NotPatched(a, "BLOB segment size " + IntToStr(T.SegmentSize) + " -> " + IntToStr(M.SegmentSize),
                   "DataType conversion: Blob SEGMENT_SIZE /");
    }
  }

  // 6. Columns of no known type whose domains differ.
  if (M.DataType == 0 && T.DataType == 0 && M.DomainName != T.DomainName)
    a.Warn("-- Table: " + a.TableName() + " Field: " + a.Column() + " [Domain-defined Field's difference]", nullptr);

  // Identity: no ALTER form adds or removes it.
  if (ibKind && M.Identity != T.Identity && !M.IsComputed()) {
    // This is a report only, and the steps below still run, with their own identity tests.
    TStatement* c = a.Comment(M, "Column " + a.QTable() + "." + a.QColumn() + " not altered: identity " +
                                     (M.Identity ? "added" : "removed") + "; the server has no ALTER form for it");
    a.Warn(a.Where("DataType conversion: identity difference /") + " not made", c);
  }

  // 7. Nullability (an identity column is NOT NULL by itself).
  if (M.Nullable != T.Nullable && !M.IsComputed() && !M.Identity && ibKind) {
    a.Comment(M, "Alter Field (Null / Not Null)...");
    if (v >= st_Firebird_30) {
      Changed = true;
      // Comes before the NOT NULL change, so that NULLs in existing rows are dealt with before the
      // column forbids them.
      a.FillNulls(a.QTable());
      a.Alter("ALTER TABLE " + a.QTable() + " ALTER " + a.QColumn() +
              (M.Nullable ? " DROP NOT NULL" : " SET NOT NULL") + "\r\n");
    } else if (patch) {
      Changed = true;
      a.FillNulls(a.QTable());
      // In RDB$NULL_FLAG, 1 means NOT NULL and NULL means nullable. Unlike the DDL form, this
      // update does not make the server check existing rows.
      TStatement* s = a.Alter(std::string("UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = ") +
                              (M.Nullable ? "NULL" : "1") + " " + RelationFieldOf(a) + "\r\n");
      a.Warn(a.Where("DataType conversion: Nullable difference /"), s);
    } else {
      NotPatched(a, M.Nullable ? "NOT NULL removed" : "NOT NULL added", "DataType conversion: Nullable difference /");
    }
  }

  // 8. Default (an identity column takes none).
  if (M.GetDefaultText() != T.GetDefaultText() && !M.IsComputed() && ibKind && !M.Identity && !T.Identity) {
    const std::string def = M.GetDefaultText();
    // The test depends on the order of the version enumerators, and st_Firebird_20 itself still
    // takes the rewrite. On later versions an empty default gives DROP DEFAULT, and a default of 0
    // gives SET DEFAULT 0.
    if (v > st_Firebird_20) {
      T.BeforeDrop();
      a.Alter("ALTER TABLE " + a.QTable() + " ALTER COLUMN " + a.QColumn() + " " +
              (def.empty() ? std::string("DROP DEFAULT") : "SET DEFAULT " + def));
    } else if (patch) {
      PatchDefault(a);
    } else {
      NotPatched(a,
                 "default " + (T.GetDefaultText().empty() ? std::string("(none)") : T.GetDefaultText()) + " -> " +
                     (def.empty() ? std::string("(none)") : def),
                 "DataType conversion: DEFAULT difference /");
    }
  }

  // 9. A domain given to a column of a plain type.
  if (M.DataType == dtDomainType && T.DataType != dtDomainType && T.DomainName.empty()) {
    // The type branch above excludes a domain-typed master, and the domain branch needs domains on
    // both sides, so this pair is handled here. If the domain's type is not known, nothing is
    // written.
    TDmnData* d = M.GetDomain();
    if (d != nullptr && d->TypeField != nullptr) {
      // The domain's underlying type is rated against the plain type, since the domain's name says
      // nothing about conversion.
      const int safety = IBTypeConversionSafety(*d->TypeField, T);
      if (allow) {
        if (safety < 0 || old)
          PatchIBColumn(Cmp, Table, M, T);
        else
          AlterIBColumnType(Cmp, Table, M, T);
      } else if (safety < 0) {
        TStatement* c = a.Comment(T, "DataType conversion not supported: \r\nALTER TABLE " + a.QTable() +
                                         " ALTER COLUMN " + a.QColumn() + " TYPE " + mt);
        a.Warn(a.Where("DataType conversion: " + tt + " -> " + mt + " /") + " not made", c);
      } else if (old) {
        // No ALTER COLUMN ... TYPE exists here, so PatchIBColumn decides between relinking the
        // column and writing a comment.
        PatchIBColumn(Cmp, Table, M, T);
      } else {
        AlterIBColumnType(Cmp, Table, M, T);
      }
    }
  }
}

}  // namespace xds
