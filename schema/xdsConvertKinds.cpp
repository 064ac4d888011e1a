// The five master conversions: to InterBase/Firebird, SQL Anywhere, MySQL,
// MS SQL Server and PostgreSQL, each over the shared conversion run of
// xdsConvertSteps.h (snapshot, target spelling, references, keys).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "schema/xdsConvert.h"
#include "schema/xdsConvertSteps.h"

namespace xds {

using convert::TConversion;
using convert::TConstraintRef;

namespace {

using namespace convert;

// Length -2 is the mark for "keep the length the field has", so 0 stays usable as a real length,
// as the blob conversions pass it. Precision and scale are left alone here; the callers reset them
// afterwards where needed.
void Retype(TFldData& F, std::uint8_t Code, std::int32_t Length = -2) {
  F.DataType = Code;
  if (Length != -2) F.Length = Length;
}

// Sets code, precision and scale together, for target types whose size is fixed by the conversion,
// not by the column. Length keeps its old value.
void NumericType(TFldData& F, std::uint8_t Code, std::int32_t Precision, std::int32_t Scale) {
  F.DataType = Code;
  F.Precision = Precision;
  F.Scale = Scale;
}

// Precision and scale belong to the exact numeric types alone.
void KeepPrecisionOfNumerics(TFldData& F) {
  // Codes 43 and 44 keep their numbers, every other code loses them. It must therefore run after
  // the type has been changed: a column turned from 43 into something else would otherwise carry
  // its old precision along.
  if (F.DataType != 43 && F.DataType != 44) F.Precision = F.Scale = 0;
}

// Judges the value, not the spelling: "3" and "3.0" both pass, "2.5" fails, and text that is no
// number fails before strtod is reached.
bool IsWholeNumber(const std::string& Text) {
  if (!IsNumber(Text)) return false;
  const double v = std::strtod(Text.c_str(), nullptr);
  return std::floor(v) == v;
}

// The base type of an MS SQL Server or SQL Anywhere user type.
std::string BaseTypeText(const TFldData& F) {
  // Code 1 is spelled INT here instead of by DataTypeName. Only codes 14 and 15 get a length, so a
  // field of code 14 with Length 20 ends in "(20)". Callers convert the field first, because the
  // text is built from the code it holds now.
  std::string r = F.DataType == 1 ? std::string("INT") : std::string(DataTypeName(F.DataType));
  if (F.DataType == 14 || F.DataType == 15) r += "(" + rtl::IntToStr(F.Length) + ")";
  return r;
}

// The date-time default of the column's type: the timestamp form on
// timestamp columns, the date form on date columns, the time form on time
// columns; other columns keep the kind of the default.
TDefaultKind DateTimeKind(const TFldData& F, TDefaultKind Kind) {
  // Only the three date-time kinds depend on the column. Literals, NULL, new ids and sequences
  // pass through untouched.
  if (Kind != dkNow && Kind != dkToday && Kind != dkTime) return Kind;
  // On these types only the time form is widened to dkNow; a dkToday default stays dkToday.
  if (F.DataType == 20 || F.DataType == 22 || F.DataType == 60) return Kind == dkTime ? dkNow : Kind;
  if (F.DataType == 18) return dkToday;
  if (F.DataType == 19 || F.DataType == 21) return dkTime;
  return Kind;
}

// Foreign-key actions MS SQL Server and SQL Anywhere do not take.
void SimplifyActions(TCtrData& C) {
  // A refused action falls back to 0 and is not replaced by another one; the remaining codes pass
  // through as they are.
  if (C.OnDelete == 4 || C.OnDelete == 2) C.OnDelete = 0;
  if (C.OnUpdate == 2) C.OnUpdate = 0;
}

// ---------------------------------------------------------------------------
// InterBase/Firebird

struct TIBTarget {
  TConversion& C;
  TIBSQLServerVersionType Version;
  // The character set given to columns that were national character types on the master; it is
  // written back after Field has cleared the set.
  std::string National;
  bool Old;  // InterBase 4 and 5

  void Name(TDbObj& O) const {
    // The name is respelled for the target version and the schema is emptied, so objects are
    // matched by name alone.
    O.SetObjName(IBTargetName(O.GetObjName(), Version));
    O.SetSchemaName(std::string());
  }

  // Reads F.DataType through DateTimeKind, so the type must already be the target's. A time
  // default on a column of type 23 shows why: retyped to 20 first, it becomes dkNow and gives
  // CURRENT_TIMESTAMP; with the old code it would give CURRENT_TIME.
  std::string Default(const TFldData& F) const {
    const std::string d = StripParens(F.GetDefaultText());
    switch (DateTimeKind(F, ClassifyDefault(d))) {
      // The old servers take the quoted date literals, the later ones the context variables.
      case dkNow: return Old ? "'NOW'" : "CURRENT_TIMESTAMP";
      case dkToday: return Old ? "'TODAY'" : "CURRENT_DATE";
      case dkTime: return Old ? "'NOW'" : "CURRENT_TIME";
      case dkNewId:
      // An empty result removes the default: neither a generated id nor a sequence call is carried
      // over as a column default.
      case dkSequence: return std::string();
      default: return d;
    }
  }

  // Works in a fixed order: clear the character set, map the type, trim precision, then convert
  // the default, which depends on the mapped type. The national set is assigned inside the switch,
  // so clearing has to come first.
  void Field(TFldData& F) const {
    // Character sets of another server are names this one does not have.
    F.CharSet.clear();
    F.CharSetId = 0;
    auto national = [&] { F.CharSet = National; };
    auto textBlob = [&] {
      Retype(F, 38, 0);
      F.SubType = 1;
    };
    // A varying text without a positive length cannot be declared as such here and becomes a text
    // blob: code 38, length 0, subtype 1.
    auto varchar = [&] {
      if (F.Length <= 0) textBlob();
    };
    switch (F.DataType) {
      // Falls through on purpose: once its default is spelled as a bit, a boolean is handled like
      // type 69 and becomes 51.
      case 94: F.DefaultValue = BooleanAsBit(F.DefaultValue); [[fallthrough]];
      case 69:
        Retype(F, 51);
        // The column is now a whole-number type, so a default must be a whole number too. "(1)" is
        // tested as 1 and stays, while "0.5" or an expression is dropped.
        if (!F.DefaultValue.empty() && !IsWholeNumber(StripParens(F.GetDefaultText()))) F.DefaultValue.clear();
        break;
      case 8: case 59: case 90: Retype(F, 51); break;
      case 9: case 5: Retype(F, 3); break;
      case 10: case 6: Retype(F, 4); break;
      case 58: case 91: Retype(F, 1); break;
      case 92: case 52: Retype(F, 2); break;
      case 14: varchar(); break;
      case 45: case 64: case 65: case 66: textBlob(); break;
      case 61: case 62: case 63: case 88: case 74: case 75: Retype(F, 38, 0); break;
      case 46: Retype(F, 15); national(); break;
      // The length test runs after the retyping and may turn the column into a text blob; the
      // national character set is assigned in both cases.
      case 47: Retype(F, 14); varchar(); national(); break;
      case 49: case 83: textBlob(); national(); break;
      case 23: case 60: case 22: Retype(F, 20); break;
      case 21: Retype(F, 19); break;
      case 71: NumericType(F, 43, 18, 4); break;
      case 72: NumericType(F, 43, 9, 4); break;
      case 77: Retype(F, 14, 38); break;
      default: break;
    }
    // Caps the precision at 18, the most this conversion writes: 38 becomes 18. The scale is not
    // touched.
    if ((F.DataType == 43 || F.DataType == 44) && F.Precision > 18) F.Precision = 18;
    // Type 7 is exempt and keeps its precision and scale although it is not one of the two exact
    // numeric codes.
    if (F.DataType != 7) KeepPrecisionOfNumerics(F);
    if (!F.DefaultValue.empty()) F.DefaultValue = Default(F);
    F.Collation.clear();
    F.CollationId = 0;
  }
};

// ---------------------------------------------------------------------------
// MySQL

struct TMySQLTarget {
  TConversion& C;
  bool Dialect1;  // the InterBase master's dialect

  // Tables are folded to lower case before the name is adapted; columns and views go through
  // MySQLSafeName alone and keep their case.
  static std::string TableName(const std::string& Name) { return MySQLSafeName(rtl::LowerCase(Name)); }

  // Replaces a domain column by the domain's own type, as MySQL has no domains. It must run before
  // Type, which maps base types. When the domain cannot be found the type stays as it was, but the
  // domain name and schema are removed all the same.
  void Domain(TFldData& F) const {
    if (F.DataType != dtDomainType) return;
    if (TDmnData* d = C.DomainOf(F); d != nullptr && d->TypeField != nullptr) {
      const TFldData& t = *d->TypeField;
      F.DataType = t.DataType;
      F.ByteLength = t.ByteLength;
      F.Length = t.Length;
      F.Precision = t.Precision;
      F.Scale = t.Scale;
      // NOT NULL when the domain or the column says so.
      F.Nullable = F.Nullable && t.Nullable;
      F.CharSet = t.CharSet;
      F.Collation = t.Collation;
      F.SubType = t.SubType;
      F.SubTypeName = t.SubTypeName;
      // The column's own default wins; the domain's is taken only where the column has none.
      if (F.DefaultValue.empty()) F.DefaultValue = t.DefaultValue;
    }
    F.DomainName.clear();
    F.DomainSchema.clear();
  }

  // Maps the type in two steps: the switch changes the code, then a precision still 0 gets the
  // default for the new code. The order matters, because the second step reads the code the first
  // one wrote. A column of type 59 matches neither switch and passes unchanged.
  void Type(TFldData& F) const {
    auto utf8 = [&](std::uint8_t Code) {
      Retype(F, Code);
      F.CharSet = "UTF8";
    };
    switch (F.DataType) {
      case 4: case 6: case 71: Retype(F, 10); break;
      case 43: Retype(F, 44); break;
      case 46: utf8(15); break;
      case 47: utf8(14); break;
      case 49: utf8(45); break;
      // A bit gets width 1 unless it has one already, a boolean always gets 1. Setting it here
      // keeps the later step from giving them the default width 4 of type 8.
      case 69: Retype(F, 8); if (F.Precision == 0) F.Precision = 1; break;
      case 94:
        Retype(F, 8);
        F.Precision = 1;
        F.DefaultValue = BooleanAsBit(F.DefaultValue);
        break;
      case 75: case 88: Retype(F, 63); break;
      case 38:
        // A blob counts as text by either its subtype number or its subtype name and becomes 66;
        // all others become 63.
        Retype(F, F.SubType == 1 || rtl::SameText(F.SubTypeName, "TEXT") ? 66 : 63);
        F.SegmentSize = 0;
        break;
      // Under dialect 1 a column of type 18 also holds the time of day, so it becomes 20;
      // otherwise it stays 18.
      case 18: if (Dialect1) Retype(F, 20); break;
      case 22: Retype(F, 20); break;
      case 21: Retype(F, 19); break;
      case 9: case 5: Retype(F, 3); break;
      case 23: Retype(F, 60); break;
      case 72: NumericType(F, 44, 10, 4); break;
      case 77: Retype(F, 14, 38); break;
      case 83: Retype(F, 66); break;
      case 52: case 92: Retype(F, 2); break;
      case 53: Retype(F, 14); break;
      case 90: Retype(F, 51); break;
      case 91: Retype(F, 1); break;
      default: break;
    }
    // The display widths and the decimal precision MySQL reports for a type
    // declared without them.
    if (F.Precision == 0) {
      // An unsigned type needs no place for the sign and is one narrower, for example 10 instead
      // of 11 for code 1. Code 2 gets 20 either way.
      const bool u = F.Unsigned;
      switch (F.DataType) {
        case 8: F.Precision = u ? 3 : 4; break;
        case 51: F.Precision = u ? 5 : 6; break;
        case 58: F.Precision = u ? 8 : 9; break;
        case 1: F.Precision = u ? 10 : 11; break;
        case 2: F.Precision = 20; break;
        case 44: F.Precision = 10; break;
        default: break;
      }
    }
  }

  // Kept is shared by all columns of one table: the first current-timestamp default sets it and is
  // written, later ones come back empty. The call may also change the column, since the one that
  // keeps the default is made NOT NULL.
  std::string Default(TFldData& F, bool& Kept) const {
    std::string d = F.GetDefaultText();
    switch (DateTimeKind(F, ClassifyDefault(d))) {
      case dkNow:
        if (Kept) return std::string();
        Kept = true;
        F.Nullable = false;
        return "CURRENT_TIMESTAMP";
      case dkToday:
      // The kind is already adapted to the column, so a "now" default on a date column arrives
      // here as dkToday and is dropped.
      case dkTime:
      case dkNull:
      case dkNewId:
      case dkSequence: return std::string();
      default: break;
    }
    // Numbers are rewritten the way the column prints them, so that equal values compare as equal
    // text. On type 10 "1.0" becomes "1"; on type 44 with scale 2 "1.5" becomes "1.50". Quoted
    // literals are skipped even when they hold digits.
    if (!d.empty() && d[0] != '\'' && IsNumber(d)) {
      const double v = std::strtod(d.c_str(), nullptr);
      char buf[64];
      // Below 1e15 a double holds whole numbers exactly, so printing without decimals loses
      // nothing. Larger values keep their text.
      if (F.DataType == 10 && std::floor(v) == v && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
        d = buf;
      } else if (F.DataType == 44) {
        std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(F.Scale), v);
        d = buf;
      }
    }
    // Literals keep their quotes; numbers, NULL and expressions stay as they are.
    return d;
  }
};

// Prefix followed by one digit or more, the prefix compared without case.
bool NumberedName(const std::string& Name, const std::string& Prefix) {
  // The length test rejects the bare prefix, which all_of would accept because the rest is empty.
  // With prefix "orders_ibfk_" the name "ORDERS_IBFK_12" passes; "orders_ibfk_" and
  // "orders_ibfk_1a" do not.
  if (Name.size() <= Prefix.size() || !rtl::SameText(Name.substr(0, Prefix.size()), Prefix)) return false;
  return std::all_of(Name.begin() + static_cast<std::ptrdiff_t>(Prefix.size()), Name.end(),
                     [](char Ch) { return Ch >= '0' && Ch <= '9'; });
}

// A check text as MySQL compares it here: without backquotes, spacing and
// outer parentheses, letter case folded outside string literals.
std::string ComparableCheck(const std::string& Text) {
  // Turns (`qty` > 0) into QTY>0, while a literal such as 'a b' keeps its case and its space.
  std::string r;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char ch = Text[i];
    if (ch == '\'') {
      const size_t end = Text.find('\'', i + 1);
      // Copies the literal with both quotes. A doubled quote inside it reads as two adjacent
      // literals, which gives the same text; a literal without an end runs to the end of the text.
      const size_t stop = end == std::string::npos ? Text.size() : end + 1;
      r += Text.substr(i, stop - i);
      // Stops on the closing quote, because the loop's own increment moves past it.
      i = stop - 1;
    } else if (ch != '`' && static_cast<unsigned char>(ch) > ' ') {
      r += rtl::UpperCase(std::string(1, ch));
    }
  }
  return StripParens(r);
}

// What a live MySQL server makes of the keys of a converted master, so that
// they pair with what the target's reader reads: a unique constraint is a
// unique index; a foreign key whose columns lead no index gets one; an
// index or key the master leaves unnamed takes the name the server gives
// (a unique index or a foreign key's index its first column, then
// <column>_2 ...; a foreign key <table>_ibfk_<n>; a check CONSTRAINT_<n>, or
// <table>_chk_<n> on MySQL), the one the target's object of the same
// definition already carries where there is one.
struct TMySQLServerKeys {
  TConversion& C;
  bool Live;  // the target is a database, not a script
  std::map<TTblData*, std::set<std::string>> IndexNames;  // upper-cased, per master table
  std::set<const TDbObj*> Taken;                          // target objects whose name was given out

  // Live implies that C.T is not null, and the methods rely on that when they read the target. The
  // name sets start with the indexes still taking part, so a generated name cannot collide with
  // one of them.
  explicit TMySQLServerKeys(TConversion& AC) : C(AC), Live(AC.T != nullptr && AC.T->SourceKind != skScript) {
    for (const convert::TIndexRef& x : C.Idxs)
      if (x.Table != nullptr && !C.IsOut(x.Idx)) IndexNames[x.Table].insert(rtl::UpperCase(x.Idx->GetObjName()));
  }

  // Must hold before the columns are used: IndexName, AddIndex and SameColumns dereference each
  // column without a test of their own.
  static bool Resolved(const std::vector<TFldData*>& Cols) {
    return !Cols.empty() && std::none_of(Cols.begin(), Cols.end(), [](TFldData* F) { return F == nullptr; });
  }
  // Compares names in order and without case, so (a, b) does not match (b, a).
  static bool SameColumns(const rtl::TStringList& Names, const std::vector<TFldData*>& Cols) {
    if (Names.Count() != static_cast<int>(Cols.size())) return false;
    for (int i = 0; i < Names.Count(); ++i)
      if (!rtl::SameText(Names.Strings(i), Cols[static_cast<size_t>(i)]->GetObjName())) return false;
    return true;
  }

  // The name the server gives an unnamed index of these columns.
  std::string IndexName(TTblData& Table, const std::vector<TFldData*>& Cols, bool Unique) {
    std::string first = Cols.front()->GetObjName();
    // The column takes the target's spelling at the end: so does its name.
    if (TTblData* t = C.T != nullptr ? C.T->FindTable(Table.GetObjName()) : nullptr)
      if (TDbObj* f = t->FindField(first)) first = f->GetObjName();
    std::set<std::string>& used = IndexNames[&Table];
    if (Live)
      for (int i = 0; i < C.T->Idx.Count(); ++i) {
        auto* x = static_cast<TIdxData*>(C.T->Idx.Objects(i));
        const std::string& n = x->GetObjName();
        // A target index fits when nobody has taken it, its uniqueness, table and columns agree,
        // its name has the form the server would generate, and the master's table does not use
        // that name yet.
        if (Taken.count(x) == 0 && x->Unique == Unique && rtl::SameText(x->TableName, Table.GetObjName()) &&
            SameColumns(x->Fields, Cols) && (rtl::SameText(n, first) || NumberedName(n, first + "_")) &&
            used.count(rtl::UpperCase(n)) == 0) {
          Taken.insert(x);
          used.insert(rtl::UpperCase(n));
          return n;
        }
      }
    std::string name = first;
    // With USER_ID in use the next name is user_id_2, then user_id_3; the numbering starts at 2
    // because the bare column name counts as the first.
    for (int n = 2; used.count(rtl::UpperCase(name)) != 0; ++n) name = first + "_" + std::to_string(n);
    used.insert(rtl::UpperCase(name));
    return name;
  }

  // A new index of the master on Table, linked to it and its columns as a
  // reader links one.
  void AddIndex(TTblData& Table, const std::vector<TFldData*>& Cols, const std::string& Name, bool Unique) {
    auto x = std::make_unique<TIdxData>(C.M);
    // The object is handed over to the master's lists below; this pointer is what remains for
    // linking it.
    TIdxData* raw = x.get();
    raw->SetObjName(Name);
    raw->TableName = Table.GetObjName();
    raw->Unique = Unique;
    for (TFldData* f : Cols) raw->Fields.Add(f->GetObjName());
    std::unique_ptr<TDbObj> obj(std::move(x));
    // If the master does not accept the index, nothing is registered, and raw must not be used any
    // more.
    if (!C.M->AddObj(obj, true)) return;
    IndexNames[&Table].insert(rtl::UpperCase(Name));
    C.M->RegisterDependency(raw, &Table, std::string(), -1, -1);
    for (TFldData* f : Cols) C.M->RegisterDependency(raw, &Table, f->GetObjName(), -1, -1);
    convert::TIndexRef r;
    r.Idx = raw;
    r.Table = &Table;
    r.Cols = Cols;
    // Adding it to the conversion's list lets ForeignKeyIndexes see it: two foreign keys over the
    // same columns of a table get one index, not two.
    C.Idxs.push_back(std::move(r));
  }

  // Replaces each unique constraint by a unique index of the same columns. The name is the
  // constraint's, else that of its index, else the one the server would give. A script target
  // keeps the constraints as they are.
  void UniquesAsIndexes() {
    if (!Live) return;
    for (size_t i = 0; i < C.Ctrs.size(); ++i) {
      const TConstraintRef r = C.Ctrs[i];
      if (r.Ctr->ConstraintType != ctUnique || C.IsOut(r.Ctr) || r.Table == nullptr || !Resolved(r.Cols)) continue;
      std::string name = !r.Ctr->GetObjName().empty() ? r.Ctr->GetObjName() : r.Ctr->IndexName;
      if (name.empty()) name = IndexName(*r.Table, r.Cols, true);
      // The constraint leaves the comparison as the index enters it, so the same key is not
      // compared twice.
      C.LeaveOut(r.Ctr);
      AddIndex(*r.Table, r.Cols, name, true);
    }
  }

  // The index the server keeps for each foreign key whose columns lead no
  // other index, named like the key (or, unnamed on a live target, by the
  // server's rule).
  void ForeignKeyIndexes() {
    for (size_t i = 0; i < C.Ctrs.size(); ++i) {
      const TConstraintRef r = C.Ctrs[i];
      if (r.Ctr->ConstraintType != ctForeignKey || r.Table == nullptr || C.IsOut(r.Ctr) || !Resolved(r.Cols))
        continue;
      // The key's columns must be the first columns of the index, in the same order. A key on (a)
      // is covered by an index on (a, b), a key on (b) is not.
      auto leads = [&](const std::vector<TFldData*>& Cols) {
        if (Cols.size() < r.Cols.size()) return false;
        for (size_t j = 0; j < r.Cols.size(); ++j)
          if (Cols[j] != r.Cols[j]) return false;
        return true;
      };
      bool covered = false;
      for (const convert::TIndexRef& x : C.Idxs)
        if (x.Table == r.Table && !C.IsOut(x.Idx) && leads(x.Cols)) covered = true;
      // Primary keys and unique constraints bring an index of their own. Unique constraints are
      // still found here when the target is a script, because UniquesAsIndexes then leaves them in
      // place.
      for (const TConstraintRef& k : C.Ctrs)
        if (k.Table == r.Table && !C.IsOut(k.Ctr) &&
            (k.Ctr->ConstraintType == ctPrimaryKey || k.Ctr->ConstraintType == ctUnique) && leads(k.Cols))
          covered = true;
      // Without a live target there is no server naming to follow, so an unnamed key gets no
      // index.
      if (covered || (r.Ctr->GetObjName().empty() && !Live)) continue;
      const std::string name =
          r.Ctr->GetObjName().empty() ? IndexName(*r.Table, r.Cols, false) : r.Ctr->GetObjName();
      AddIndex(*r.Table, r.Cols, name, false);
    }
  }

  // MySQL keeps RESTRICT as no rule.
  static bool SameRule(std::uint8_t A, std::uint8_t B) { return (A == 1 ? 0 : A) == (B == 1 ? 0 : B); }

  // An unnamed foreign key or check takes the server's name of the target's
  // one of the same definition (a check also the server's spelling).
  void NameAsTarget() {
    if (!Live) return;
    for (TConstraintRef& r : C.Ctrs) {
      TCtrData& k = *r.Ctr;
      if (C.IsOut(&k) || !k.GetObjName().empty() || r.Table == nullptr) continue;
      if (k.ConstraintType != ctForeignKey && k.ConstraintType != ctCheck) continue;
      const std::string table = r.Table->GetObjName();
      for (int i = 0; i < C.T->Ctr.Count(); ++i) {
        auto* t = static_cast<TCtrData*>(C.T->Ctr.Objects(i));
        const std::string& n = t->GetObjName();
        if (Taken.count(t) != 0 || t->ConstraintType != k.ConstraintType || !rtl::SameText(t->TableName, table))
          continue;
        bool same = false;
        // For a foreign key the columns, the referenced table and columns and both rules must
        // agree, and the name must look generated. A name chosen by a user on the target is not
        // taken over.
        if (k.ConstraintType == ctForeignKey)
          same = NumberedName(n, table + "_ibfk_") && Resolved(r.Cols) && r.RefTable != nullptr &&
                 Resolved(r.RefCols) && SameColumns(t->Fields, r.Cols) &&
                 rtl::SameText(t->RefTableName, r.RefTable->GetObjName()) && SameColumns(t->RefFields, r.RefCols) &&
                 SameRule(t->OnUpdate, k.OnUpdate) && SameRule(t->OnDelete, k.OnDelete);
        else
          same = (NumberedName(n, "CONSTRAINT_") || NumberedName(n, table + "_chk_")) &&
                 ComparableCheck(t->Body) == ComparableCheck(k.Body);
        if (!same) continue;
        // Each target constraint is given out once, so two identical checks on the master pair
        // with two different ones on the target.
        Taken.insert(t);
        k.SetObjName(n);
        // The two bodies are equal apart from spelling; taking the target's text keeps a plain
        // text comparison from reporting a change.
        if (k.ConstraintType == ctCheck) k.Body = t->Body;
        break;
      }
    }
  }
};

// ---------------------------------------------------------------------------
// MS SQL Server

struct TMSSQLTarget {
  TConversion& C;

  // The character set decides between the plain and the national types, so it is cleared only
  // after the switch has read it.
  void Field(TFldData& F) const {
    const bool ib = C.From == dbInterBase;
    auto unicode = [](const std::string& Set) {
      const std::string s = rtl::UpperCase(rtl::Trim(Set));
      return s == "UNICODE_FSS" || s == "UTF8";
    };
    switch (F.DataType) {
      case 3: case 4: case 10: case 5: case 6: Retype(F, 3); break;
      case 14:
        // The column's own set decides; only a column that names none falls back to the character
        // set of the master database.
        if (ib && (unicode(F.CharSet) || (F.CharSet.empty() && unicode(C.M->IBServerOptions.GetDBCharSet()))))
          Retype(F, 47);
        break;
      case 18: case 19: case 20: case 21: case 22: Retype(F, 60); break;
      case 38:
        if (F.SubType == 1)
          Retype(F, rtl::UpperCase(rtl::Trim(F.CharSet)) == "UNICODE_FSS" ? 49 : 45);
        else
          Retype(F, 75);
        break;
      case 94: Retype(F, 69); F.DefaultValue = BooleanAsBit(F.DefaultValue); break;
      case 64: case 65: case 66: Retype(F, 45); break;
      case 61: case 62: case 63: case 88: Retype(F, 75); break;
      case 58: case 91: Retype(F, 1); break;
      case 59: case 90: Retype(F, 51); break;
      case 52: case 92: Retype(F, 2); break;
      case 53: Retype(F, 14); break;
      default: break;
    }
    F.Description.clear();
    F.CharSet.clear();
    F.Collation.clear();
    KeepPrecisionOfNumerics(F);
  }

  // The column's default becomes a default constraint of its table.
  void Default(TTblData& Table, TFldData& F) const {
    const std::string d = F.GetDefaultText();
    F.DefaultValue.clear();
    std::string body;
    const TDefaultKind k = ClassifyDefault(d);
    // Bodies are built by the form of the text: 5 becomes (5), -1 becomes ((-1)), and a text that
    // begins with a parenthesis loses its first and last character.
    if (k == dkNow || k == dkToday)
      body = "(getdate())";
    else if (k == dkNewId)
      body = "(newid())";
    else if (!d.empty() && d[0] == '(')
      body = d.substr(1, d.size() >= 2 ? d.size() - 2 : 0);
    else if (!d.empty() && d[0] == '-')
      body = "((" + d + "))";
    else
      body = "(" + d + ")";
    auto ctr = std::make_unique<TCtrData>(C.M);
    TCtrData* raw = ctr.get();
    raw->SetConstraintType(ctDefault);
    raw->SetTableName(Table.GetObjName());
    raw->SetSchemaName(Table.GetSchemaName());
    raw->Fields.Add(F.GetObjName());
    raw->Body = body;
    std::unique_ptr<TDbObj> obj(std::move(ctr));
    if (!C.M->AddObj(obj, true)) return;
    C.M->RegisterDependency(raw, &Table, std::string(), -1, -1);
    C.M->RegisterDependency(raw, &Table, F.GetObjName(), -1, -1);
    TConstraintRef r;
    r.Ctr = raw;
    r.Table = &Table;
    r.Cols.push_back(&F);
    // The new constraint joins the list of resolved ones, with its table and column, like those
    // read from the master.
    C.Ctrs.push_back(std::move(r));
  }
};

// ---------------------------------------------------------------------------
// SQL Anywhere

void FieldToASA(TFldData& F) {
  switch (F.DataType) {
    case 4: Retype(F, 10); break;
    case 38:
      if (F.SubType == 1)
        Retype(F, rtl::UpperCase(rtl::Trim(F.CharSet)) == "UNICODE_FSS" ? 49 : 16);
      else
        Retype(F, 42);
      break;
    default: break;
  }
  F.Description.clear();
  F.CharSet.clear();
  F.Collation.clear();
  F.Body.clear();
  KeepPrecisionOfNumerics(F);
}

// ---------------------------------------------------------------------------
// PostgreSQL

struct TPGTarget {
  TConversion& C;

  // The spelling depends on where the master comes from and, for InterBase, on its version, so
  // each name goes through the same two settings.
  std::string Name(const std::string& N) const { return PGSQLName(N, C.From, C.MasterIBVersion); }
  // An object without a schema lands in public, which is written as it is and not passed through
  // Name.
  std::string Schema(const std::string& S) const { return S.empty() ? std::string("public") : Name(S); }

  void Field(TFldData& F) const {
    F.CharSet.clear();
    F.Collation.clear();
    F.Body.clear();
    switch (F.DataType) {
      case 17: Retype(F, 14); break;
      case 66: case 64: case 65: case 49: Retype(F, 45); break;
      // Text blobs become 45, all other blobs 88.
      case 38: Retype(F, F.SubType == 1 ? 45 : 88); break;
      // With a scale the column becomes an exact numeric and keeps its precision and scale;
      // without one it becomes a plain integer, and KeepPrecisionOfNumerics resets both to 0.
      case 11: Retype(F, F.Scale != 0 ? 43 : 1); break;
      case 8: case 59: case 90: Retype(F, 51); break;
      case 69: Retype(F, 94); F.DefaultValue = BitAsBoolean(F.DefaultValue); break;
      case 60: case 23: Retype(F, 20); break;
      case 46: Retype(F, 15); break;
      case 47: Retype(F, 14); break;
      case 10: case 6: Retype(F, 4); break;
      // The same code is mapped by origin: from MS SQL Server it becomes 4, from the other masters
      // 9.
      case 3: Retype(F, C.From == dbMSSQL ? 4 : 9); break;
      case 5: Retype(F, 9); break;
      case 61: case 62: case 63: case 74: case 75: case 41: Retype(F, 88); break;
      case 72: NumericType(F, 43, 10, 4); break;
      case 77: Retype(F, 14, 38); break;
      case 58: case 91: Retype(F, 1); break;
      case 52: case 92: Retype(F, 2); break;
      case 53: Retype(F, 14); break;
      default: break;
    }
    KeepPrecisionOfNumerics(F);
  }

  // Like the other targets' versions it needs the converted type. Here a sequence default keeps
  // its text; only a new-id default is dropped.
  static std::string Default(const TFldData& F) {
    const std::string d = F.GetDefaultText();
    switch (DateTimeKind(F, ClassifyDefault(d))) {
      case dkNow: return "current_timestamp";
      case dkToday: return "current_date";
      case dkTime: return "current_time";
      case dkNewId: return std::string();
      default: return d;
    }
  }
};

}  // namespace

// ---------------------------------------------------------------------------

void ConvertMasterToIB(TSchemaDiff& Diff) {
  TConversion c(Diff, dbInterBase, "Convert master-database to IB/FB-database...",
                {coFunction, coView, coProcedure, coTrigger, coGrant, coDefault, coCtrDefault, coRule});
  // When the conversion is not ready, this function leaves before touching the master.
  if (!c.Ready()) return;
  const TIBSQLServerVersionType v = c.TargetIBVersion;
  TIBTarget ib{c, v,
               v == st_Firebird_20 || v == st_Firebird_21 || v == st_Firebird_25 ? "UTF8" : "UNICODE_FSS",
               v == st_InterBase_4x || v == st_InterBase_5x};
  c.TableRule = c.ColumnRule = [v](const std::string& N) { return IBTargetName(N, v); };
  c.FoldDefaultConstraints();
  TObjs& m = *c.M;
  // The master has no InterBase database of its own: it writes for the
  // target's server version and dialect, and its character set is the
  // target's (so that no character-set change is written for it).
  if (c.T != nullptr) {
    m.IBServerOptions.SQLServerVersion = c.T->IBServerOptions.SQLServerVersion;
    m.IBServerOptions.SQLDialect = c.T->IBServerOptions.SQLDialect;
    m.IBServerOptions.SetDBCharSet(c.T->IBServerOptions.GetDBCharSet());
  }

  c.Each<TDmnData>(m.Dmn, [&](TDmnData& D) {
    ib.Name(D);
    ib.Field(*D.TypeField);
    if (D.IsXmlSchemaCollection()) Retype(*D.TypeField, 38);
    D.TypeField->SubType = 1;
  });
  // Identity columns came with Firebird 3.0, so only these two versions pass true to
  // ConvertIdentity.
  const bool identity = v == st_Firebird_30 || v == st_Firebird_40;
  c.Each<TTblData>(m.Tbl, [&](TTblData& T) {
    ib.Name(T);
    for (int i = 0; i < T.Fields.Count(); ++i) {
      TFldData& f = *T.Field(i);
      f.SetObjName(IBTargetName(f.GetObjName(), v));
      // SYSNAME is a system type of MS SQL Server, not a domain that could be created on the
      // target. The column becomes text of length 256 and loses its domain reference.
      if (c.From == dbMSSQL && rtl::SameText(f.DomainName, "SYSNAME")) {
        Retype(f, 14, 256);
        f.DomainName.clear();
        f.DomainSchema.clear();
        ib.Field(f);
        // Has to follow Field, which clears the character set.
        f.CharSet = ib.National;
      } else {
        // Runs before Field, so it still sees the master's type and default.
        c.ConvertIdentity(f, identity);
        ib.Field(f);
      }
    }
  });
  c.Each<TCtrData>(m.Ctr, [&](TCtrData& C) {
    ib.Name(C);
    // The system name is only cut to length, not respelled like the two names beside it.
    C.SysName = TruncateIBName(C.SysName);
    C.IndexName = IBTargetName(C.IndexName, v);
  });
  for (rtl::TStringList* l : {&m.Idx, &m.Gnr, &m.Exc, &m.Viw}) c.Each<TDbObj>(*l, [&](TDbObj& O) { ib.Name(O); });
  c.Finish();
}

void ConvertMasterToASA(TSchemaDiff& Diff) {
  TConversion c(Diff, dbSybaseASA, "Convert master-database to Sybase-database...",
                {coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coGrant, coRule});
  if (!c.Ready()) return;
  c.FoldDefaultConstraints();
  TObjs& m = *c.M;
  c.Each<TDmnData>(m.Dmn, [&](TDmnData& D) {
    D.CreatorName = "DBA";
    FieldToASA(*D.TypeField);
    D.Description.clear();
    // Must follow FieldToASA, because the text describes the converted type.
    D.BaseTypeText = BaseTypeText(*D.TypeField);
  });
  c.Each<TTblData>(m.Tbl, [&](TTblData& T) {
    T.CreatorName = "DBA";
    for (int i = 0; i < T.Fields.Count(); ++i) {
      c.ConvertIdentity(*T.Field(i), true);
      FieldToASA(*T.Field(i));
    }
  });
  c.Each<TIdxData>(m.Idx, [&](TIdxData& X) {
    X.CreatorName = "DBA";
    X.Descending = false;
  });
  for (TConstraintRef& r : c.Ctrs) {
    TCtrData& k = *r.Ctr;
    if (c.IsOut(&k)) continue;
    k.CreatorName = "DBA";
    if (k.ConstraintType == ctPrimaryKey) k.Clustered = true;
    if (k.ConstraintType == ctForeignKey) {
      k.RefOwner = "DBA";
      SimplifyActions(k);
      // The key's name moves to its role name; copying has to come before the object name is
      // emptied.
      k.FKRoleName = k.GetObjName();
      k.SetObjName(std::string());
    }
    if (k.ConstraintType == ctUnique) {
      // SQL Anywhere does not allow NULL in the columns of a unique constraint.
      for (TFldData* f : r.Cols)
        if (f != nullptr) f->Nullable = false;
      if (r.Table != nullptr) {
        // The column list in the table's column order.
        std::vector<int> order(r.Cols.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        // An unresolved column gets a position beyond any real one and sorts last; the stable sort
        // keeps several of them in their old order. Positions 3, 1 and unresolved give the order
        // 1, 0, 2.
        auto pos = [&](int I) { return r.Cols[static_cast<size_t>(I)] ? r.Cols[static_cast<size_t>(I)]->Position : 1 << 30; };
        std::stable_sort(order.begin(), order.end(), [&](int A, int B) { return pos(A) < pos(B); });
        std::vector<std::string> names;
        std::vector<TObject*> objs;
        std::vector<TFldData*> cols;
        for (int i : order) {
          names.push_back(k.Fields.Strings(i));
          objs.push_back(k.Fields.Objects(i));
          cols.push_back(r.Cols[static_cast<size_t>(i)]);
        }
        // Clear would delete the attached objects if the list owns them, and they are added again
        // right after. Ownership is therefore switched off for the rebuild and then restored.
        const bool owns = k.Fields.GetOwnsObjects();
        k.Fields.SetOwnsObjects(false);
        k.Fields.Clear();
        for (size_t i = 0; i < names.size(); ++i) k.Fields.AddObject(names[i], objs[i]);
        k.Fields.SetOwnsObjects(owns);
        // Fields and Cols are read by the same index, so both must take the new order.
        r.Cols = cols;
      }
    }
  }
  c.Finish();
}

void ConvertMasterToMySQL(TSchemaDiff& Diff) {
  TConversion c(Diff, dbMySQL, "Convert master-database to MySQL-database...",
                {coDomain, coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant,
                 coRoleGrant, coUserGrant, coObjGrant, coRule});
  if (!c.Ready()) return;
  const TIBDatabaseOptions* db = c.M->IBServerOptions.GetIBDatabaseOptions();
  // The database options are read only for an InterBase master; the test of the origin comes first
  // and guards the pointer.
  TMySQLTarget my{c, c.From == dbInterBase && (db->DBSQLDialect == 1 || c.M->IBServerOptions.SQLDialect == 1)};
  c.TableRule = &TMySQLTarget::TableName;
  c.ColumnRule = &MySQLSafeName;
  c.FoldDefaultConstraints();
  TObjs& m = *c.M;

  // Primary-key columns are NOT NULL on MySQL.
  for (TConstraintRef& r : c.Ctrs)
    if (r.Ctr->ConstraintType == ctPrimaryKey && !c.IsOut(r.Ctr))
      for (TFldData* f : r.Cols)
        if (f != nullptr) f->Nullable = false;

  c.Each<TTblData>(m.Tbl, [&](TTblData& T) {
    T.SetObjName(TMySQLTarget::TableName(T.GetObjName()));
    T.SetSchemaName(std::string());
    bool kept = false;  // a column keeps CURRENT_TIMESTAMP
    for (int i = 0; i < T.Fields.Count(); ++i) {
      TFldData& f = *T.Field(i);
      f.SetObjName(MySQLSafeName(f.GetObjName()));
      f.Body.clear();
      // The order of these steps matters: the domain is resolved first so that the identity and
      // type steps see a base type, and the character set is cleared before Type, which sets UTF8
      // on national columns.
      my.Domain(f);
      c.ConvertIdentity(f, true);
      f.CharSet.clear();
      f.Collation.clear();
      my.Type(f);
      // Type 20 is kept for one column with a current-timestamp default; others become 60. With
      // two such columns, the first stays 20 and sets kept in Default, the second becomes 60 and
      // loses its default.
      if (f.DataType == 20 && (kept || DateTimeKind(f, ClassifyDefault(f.GetDefaultText())) != dkNow))
        Retype(f, 60);
      if (f.DataType == 14 || f.DataType == 15) f.Precision = f.Length;
      if (!f.DefaultValue.empty()) f.DefaultValue = my.Default(f, kept);
    }
  });
  c.Each<TViwData>(m.Viw, [&](TViwData& V) {
    V.SetObjName(MySQLSafeName(V.GetObjName()));
    V.SetSchemaName(std::string());
  });
  // MySQL calls every primary key PRIMARY whatever name it is given, so the name is dropped from
  // the comparison.
  for (TConstraintRef& r : c.Ctrs)
    if (r.Ctr->ConstraintType == ctPrimaryKey) r.Ctr->SetObjName(std::string());
  c.Each<TIdxData>(m.Idx, [&](TIdxData& X) {
    // Moves the direction from the index to its columns, reversing each: in a descending index on
    // (a, b) where b has order 2, a becomes 2 and b becomes 1. Ascending indexes are left as they
    // are.
    if (!X.Descending) return;
    for (int i = 0; i < X.Fields.Count(); ++i) {
      auto* col = static_cast<TFldData*>(X.Fields.Objects(i));
      if (col == nullptr) {
        col = new TFldData();
        X.Fields.SetObject(i, col);
      }
      col->SortOrder = col->SortOrder == 2 ? 1 : 2;
    }
    X.Descending = false;
  });
  // The keys as the server holds them (unique indexes, the indexes of the
  // foreign keys, the names of unnamed ones).
  TMySQLServerKeys keys(c);
  // Runs after the renaming, so new indexes copy the converted table and column names. The unique
  // indexes come first and claim their names before those of the foreign keys; all three steps
  // share the sets of names already given out.
  keys.UniquesAsIndexes();
  keys.ForeignKeyIndexes();
  keys.NameAsTarget();
  c.Finish();
}

void ConvertMasterToMSSQL(TSchemaDiff& Diff) {
  TConversion c(Diff, dbMSSQL, "Convert master-database to MSSQL-database...",
                {coFunction, coGenerator, coException, coProcedure, coTrigger, coGrant, coRoleGrant, coUserGrant,
                 coObjGrant});
  if (!c.Ready()) return;
  TMSSQLTarget ms{c};
  TObjs& m = *c.M;
  // Objects of a server without schemas land in the default schema.
  auto schema = [](TDbObj& O) {
    if (O.GetSchemaName().empty()) O.SetSchemaName("dbo");
  };
  c.Each<TDmnData>(m.Dmn, [&](TDmnData& D) {
    schema(D);
    ms.Field(*D.TypeField);
    D.Description.clear();
    D.BaseTypeText = BaseTypeText(*D.TypeField);
  });
  // A column default becomes a new constraint: the list grows during the walk.
  std::vector<TTblData*> tables;
  c.Each<TTblData>(m.Tbl, [&](TTblData& T) { tables.push_back(&T); });
  for (TTblData* t : tables) {
    schema(*t);
    for (int i = 0; i < t->Fields.Count(); ++i) {
      TFldData& f = *t->Field(i);
      c.ConvertIdentity(f, true);
      ms.Field(f);
      // Follows Field, which has already turned a boolean default into a bit, so the constraint
      // gets the converted text.
      if (!f.DefaultValue.empty()) ms.Default(*t, f);
    }
    t->Description.clear();
  }
  c.Each<TIdxData>(m.Idx, [&](TIdxData& X) { X.Descending = false; });
  c.Each<TCtrData>(m.Ctr, [&](TCtrData& K) {
    // MS SQL Server makes a primary key clustered unless told otherwise.
    if (K.ConstraintType == ctPrimaryKey) K.Clustered = true;
    if (K.ConstraintType == ctForeignKey) SimplifyActions(K);
  });
  c.Finish();
}

void ConvertMasterToPGSQL(TSchemaDiff& Diff) {
  TConversion c(Diff, dbPostgreSQL, "Convert master-database to PostgreSQL-database...",
                {coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant, coRoleGrant,
                 coUserGrant, coObjGrant});
  if (!c.Ready()) return;
  TPGTarget pg{c};
  // The rules hold pg by reference and are valid only while this function runs; Finish is called
  // before it ends.
  c.TableRule = c.ColumnRule = [&pg](const std::string& N) { return pg.Name(N); };
  c.FoldDefaultConstraints();
  TObjs& m = *c.M;
  auto name = [&](TDbObj& O) {
    O.SetObjName(pg.Name(O.GetObjName()));
    O.SetSchemaName(pg.Schema(O.GetSchemaName()));
  };
  c.Each<TDmnData>(m.Dmn, [&](TDmnData& D) {
    name(D);
    pg.Field(*D.TypeField);
    // Field comes first here and for the table columns below, since the default is chosen by the
    // converted type.
    if (!D.TypeField->DefaultValue.empty()) D.TypeField->DefaultValue = TPGTarget::Default(*D.TypeField);
  });
  c.Each<TTblData>(m.Tbl, [&](TTblData& T) {
    name(T);
    for (int i = 0; i < T.Fields.Count(); ++i) {
      TFldData& f = *T.Field(i);
      f.SetObjName(pg.Name(f.GetObjName()));
      // Only a domain name that matches no domain of the master is respelled at this point.
      if (!f.DomainName.empty() && c.DomainOf(f) == nullptr) f.DomainName = pg.Name(f.DomainName);
      c.ConvertIdentity(f, true);
      pg.Field(f);
      if (!f.DefaultValue.empty()) f.DefaultValue = TPGTarget::Default(f);
    }
  });
  c.Each<TIdxData>(m.Idx, [&](TIdxData& X) {
    X.SetObjName(pg.Name(X.GetObjName()));
    X.Descending = false;
  });
  c.Each<TCtrData>(m.Ctr, [&](TCtrData& K) { K.SetObjName(pg.Name(K.GetObjName())); });
  c.Finish();
}

}  // namespace xds
