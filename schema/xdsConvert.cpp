// Master conversion: the dispatcher, its registration, the name rules and
// the conversion run that the five conversions share (xdsConvertSteps.h).
// The conversions themselves are in xdsConvertKinds.cpp.
#include "schema/xdsConvert.h"

#include <algorithm>

#include "core/xdsQuoting.h"
#include "schema/xdsConvertSteps.h"

namespace xds {

// ---------------------------------------------------------------------------
// Registration and dispatch

void RegisterMasterConversion() {
  // A routine that is already set stays, so repeated calls change nothing and a caller may install
  // its own first.
  if (ConvertMasterRoutine() == nullptr) SetConvertMasterRoutine(&ConvertMasterToTarget);
}

void ConvertMasterToTarget(TSchemaDiff& Diff) {
  TCustomDBStructure* m = Diff.GetDBStructureMaster();
  TCustomDBStructure* t = Diff.GetDBStructureTarget();
  // Needs both structures and two different kinds; otherwise the master is left untouched.
  if (m == nullptr || t == nullptr || m->GetDatabaseType() == t->GetDatabaseType()) return;
  switch (t->GetDatabaseType()) {
    case dbInterBase: ConvertMasterToIB(Diff); break;
    case dbSybaseASA: ConvertMasterToASA(Diff); break;
    case dbMySQL: ConvertMasterToMySQL(Diff); break;
    case dbMSSQL: ConvertMasterToMSSQL(Diff); break;
    case dbPostgreSQL: ConvertMasterToPGSQL(Diff); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Name rules

namespace {

// The words of the MySQL parser's keyword table.
constexpr const char* kMySQLKeywords[] = {
    "ADD",       "ALTER",    "AS",        "BIGINT",     "BINARY",    "BIT",       "BLOB",       "BOOL",
    "CALL",      "CASCADE",  "CHAR",      "CHARACTER",  "COLLATE",   "CONSTRAINT", "CREATE",    "DATABASE",
    "DATE",      "DATETIME", "DEC",       "DECIMAL",    "DEFAULT",   "DELETE",    "DOUBLE",     "DROP",
    "ENUM",      "EXISTS",   "FLOAT",     "FOREIGN",    "FROM",      "FULLTEXT",  "IF",         "INDEX",
    "INSERT",    "INT",      "INTEGER",   "INTO",       "KEY",       "LONGBLOB",  "LONGTEXT",   "MEDIUMBLOB",
    "MEDIUMINT", "MEDIUMTEXT", "NATIONAL", "NOT",       "NULL",      "NUMERIC",   "ON",         "OR",
    "PRECISION", "PRIMARY",  "REAL",      "REFERENCES", "REPLACE",   "RESTRICT",  "SELECT",     "SET",
    "SMALLINT",  "SPATIAL",  "SQL",       "TABLE",      "TEMPORARY", "TEXT",      "TIME",       "TINYBLOB",
    "TINYINT",   "TINYTEXT", "UNIQUE",    "UNSIGNED",   "UPDATE",    "USE",       "VARBINARY",  "VARCHAR",
    "YEAR",      "ZEROFILL",
};
// Guards the table against a lost or doubled entry: adding a keyword means raising this count as
// well.
static_assert(sizeof(kMySQLKeywords) / sizeof(kMySQLKeywords[0]) == 74);

// Expects text that is already in upper case, since the comparison is exact.
bool IsMySQLKeyword(const std::string& Upper) {
  for (const char* w : kMySQLKeywords)
    if (Upper == w) return true;
  return false;
}

// Bytes of the first Count UTF-8 characters of Text.
size_t Utf8Prefix(const std::string& Text, size_t Count) {
  // Each round takes one lead byte and then its continuation bytes (binary 10xxxxxx), so a
  // character is not split. For "aéb" and a count of 2 the index goes 0, 1, 3, and the result is 3
  // bytes. Shorter text gives its full size.
  size_t i = 0;
  for (size_t n = 0; i < Text.size() && n < Count; ++n) {
    ++i;
    while (i < Text.size() && (static_cast<unsigned char>(Text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

}  // namespace

std::string TruncateIBName(const std::string& Text) { return Text.substr(0, Utf8Prefix(Text, 31)); }

void TruncateObjectName(TDbObj& Obj) {
  Obj.SetObjName(TruncateIBName(Obj.GetObjName()));
  Obj.SetSchemaName(std::string());
}

std::string MySQLSafeName(const std::string& Name) {
  std::string r = Name;
  // The test ignores letter case but the name keeps its own: "Date" becomes "Date_", while "Unit
  // Price" is no keyword and becomes "Unit_Price".
  if (IsMySQLKeyword(rtl::UpperCase(Name))) r += "_";
  std::replace(r.begin(), r.end(), ' ', '_');
  return r;
}

std::string PGSQLName(const std::string& Name, TDatabaseType MasterKind, TIBSQLServerVersionType Version) {
  // Getting the name back unchanged from QuoteDbName is the sign that it needs no quotes, so its
  // letter case carries no meaning and can be folded. A name that does need quotes keeps its case.
  return QuoteDbName(Name, MasterKind, Version, 3) == Name ? rtl::LowerCase(Name) : Name;
}

std::string IBTargetName(const std::string& Name, TIBSQLServerVersionType Version) {
  const std::string upper = rtl::UpperCase(Name);
  // The upper-cased form is tested, not the name as given, so a mixed-case name without special
  // characters is not kept in quotes just for its case. The cut comes last and applies to both
  // outcomes.
  return TruncateIBName(QuoteDbName(upper, dbInterBase, Version, 3) == upper ? upper : Name);
}

namespace convert {

// ---------------------------------------------------------------------------
// Defaults

namespace {

// Index of the parenthesis that closes the one at Open; npos when none.
size_t ClosingParen(const std::string& S, size_t Open) {
  // Parentheses inside quoted text do not count: the scan jumps from a quote to the next one of
  // the same sort. A doubled quote, as in 'it''s', reads as two literals side by side, which gives
  // the same result. An unclosed literal gives npos.
  int depth = 0;
  for (size_t i = Open; i < S.size(); ++i) {
    const char c = S[i];
    if (c == '\'' || c == '"') {
      const size_t end = S.find(c, i + 1);
      if (end == std::string::npos) return std::string::npos;
      i = end;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return i;
    }
  }
  return std::string::npos;
}

bool StartsWith(const std::string& S, const char* Prefix) { return S.rfind(Prefix, 0) == 0; }

}  // namespace

std::string StripParens(const std::string& Text) {
  // Outer pairs are removed one at a time, and only while the first parenthesis closes at the last
  // character. "((0))" becomes "0", but "(1)+(2)" stays, because its first parenthesis closes at
  // index 2 and not at 6.
  std::string s = rtl::Trim(Text);
  while (s.size() >= 2 && s.front() == '(' && ClosingParen(s, 0) == s.size() - 1) s = rtl::Trim(s.substr(1, s.size() - 2));
  return s;
}

// Compares the text without outer parentheses and in upper case, so "(getdate())" is tested as
// "GETDATE()" and gives dkNow. Text that matches no known form, empty text included, gives
// dkOther.
TDefaultKind ClassifyDefault(const std::string& Text) {
  const std::string u = rtl::UpperCase(StripParens(Text));
  if (u.empty()) return dkOther;
  if (u == "NULL") return dkNull;
  for (const char* w : {"GETDATE()", "SYSDATETIME()", "CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP()", "NOW()",
                        "LOCALTIMESTAMP", "LOCALTIMESTAMP()", "'NOW'", "SYSDATE", "TRANSACTION_TIMESTAMP()",
                        "STATEMENT_TIMESTAMP()"})
    if (u == w) return dkNow;
  // The forms with a precision, such as CURRENT_TIMESTAMP(6), can only be matched by their
  // beginning.
  if (StartsWith(u, "CURRENT_TIMESTAMP(") || StartsWith(u, "LOCALTIMESTAMP(")) return dkNow;
  for (const char* w : {"CURRENT_DATE", "CURRENT_DATE()", "'TODAY'", "CURDATE()"})
    if (u == w) return dkToday;
  for (const char* w : {"CURRENT_TIME", "CURRENT_TIME()", "CURTIME()", "LOCALTIME"})
    if (u == w) return dkTime;
  if (StartsWith(u, "CURRENT_TIME(")) return dkTime;
  // Only the start is compared, because the sequence's name and any further arguments follow it.
  if (StartsWith(u, "NEXTVAL(") || StartsWith(u, "NEXT VALUE FOR ") || StartsWith(u, "GEN_ID(")) return dkSequence;
  for (const char* w : {"NEWID()", "NEWSEQUENTIALID()", "UUID()", "GEN_RANDOM_UUID()", "GEN_UUID()"})
    if (u == w) return dkNewId;
  return dkOther;
}

// Accepts an optional sign, digits with at most one point, and an optional exponent; the whole
// text must be used up. "-1.5e3", ".5" and "1." pass, while ".", "1e" and " 1" fail. Nothing is
// trimmed here, so callers must pass clean text.
bool IsNumber(const std::string& Text) {
  size_t i = 0;
  const std::string& s = Text;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t exp = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++exp;
    // An exponent mark needs at least one digit after it, so "1e+" is no number.
    if (exp == 0) return false;
  }
  return i == s.size();
}

std::string BooleanAsBit(const std::string& Text) {
  const std::string u = rtl::UpperCase(StripParens(Text));
  if (u == "TRUE" || u == "'T'" || u == "'TRUE'" || u == "'Y'") return "1";
  if (u == "FALSE" || u == "'F'" || u == "'FALSE'" || u == "'N'") return "0";
  // Unrecognized text goes back exactly as it came, with its parentheses, and not in the stripped
  // upper-case form used for the test.
  return Text;
}

// The reverse of BooleanAsBit: "((1))" gives "true" and "'0'" gives "false". A value such as 2 is
// returned unchanged.
std::string BitAsBoolean(const std::string& Text) {
  const std::string s = StripParens(Text);
  if (s == "1" || s == "'1'") return "true";
  if (s == "0" || s == "'0'") return "false";
  return Text;
}

// ---------------------------------------------------------------------------
// The conversion run

namespace {

const char* KindWord(TDatabaseType K) {
  switch (K) {
    case dbInterBase: return "InterBase/Firebird";
    case dbSybaseASA: return "SQL Anywhere";
    case dbMySQL: return "MySQL";
    case dbMSSQL: return "MS SQL Server";
    case dbPostgreSQL: return "PostgreSQL";
    default: return "the target";
  }
}

// The target's column names pair without regard to letter case.
bool CaselessColumns(TDatabaseType K) {
  return K == dbMySQL || K == dbMSSQL || K == dbSybaseASA || K == dbSybaseASE;
}

// The list's own case rule decides, so names pair here in the same way as in the list's lookups.
bool SameName(const rtl::TStringList& Rule, const std::string& A, const std::string& B) {
  return Rule.GetCaseSensitive() ? A == B : rtl::SameText(A, B);
}

}  // namespace

// Prepares a run: the kinds in Removed leave the compare set, the source kind and versions are
// recorded, and references are resolved to pointers while the names are still the master's.
// Conversions can then rename objects freely, and Finish writes the new names back through those
// pointers.
TConversion::TConversion(TSchemaDiff& ADiff, TDatabaseType ATo, const char* Line, TCmpObjSetType Removed)
    : Diff(ADiff), To(ATo) {
  Diff.DoLogNextLine(Line);
  Diff.SetCompareObjects(Diff.GetCompareObjects() - Removed);
  M = Diff.MasterObjs();
  T = Diff.TargetObjs();
  if (M == nullptr) return;
  // Must be read before SetDatabaseType(To) at the end of the constructor; FindTable and
  // TakeSnapshot build their keys by the source kind.
  From = M->GetDatabaseType();
  MasterIBVersion = M->IBServerOptions.SQLServerVersion;
  // Without a target collection the version comes from the comparer's own server options.
  TargetIBVersion = T != nullptr ? T->IBServerOptions.SQLServerVersion : Diff.GetIBServerOptions()->SQLServerVersion;
  TakeSnapshot();
  // MySQL keeps an index for each foreign key, named like the key: no other
  // server needs it, and the key makes its own.
  if (From == dbMySQL && To != dbMySQL)
    for (const TIndexRef& x : Idxs)
      for (const TConstraintRef& c : Ctrs)
        if (c.Ctr->ConstraintType == ctForeignKey && x.Table != nullptr && x.Table == c.Table &&
            !x.Idx->GetObjName().empty() && rtl::SameText(x.Idx->GetObjName(), c.Ctr->GetObjName()))
          LeaveOut(x.Idx);
  // Names set from here on follow the target's rules (an MS SQL Server
  // collection would upper-case them).
  M->SetDatabaseType(To);
}

TTblData* TConversion::FindTable(const std::string& Name, const std::string& Schema,
                                 const std::string& Creator) const {
  // The key has to take the form the source kind's table list uses: "dbo.Orders" for MS SQL Server
  // or PostgreSQL with a schema, "DBA.Orders" for SQL Anywhere when no creator is given, the bare
  // name for kinds not listed here.
  std::string key = Name;
  switch (From) {
    case dbMSSQL:
    case dbPostgreSQL: key = Schema.empty() ? Name : Schema + "." + Name; break;
    case dbSybaseASA: key = (Creator.empty() ? std::string("DBA") : Creator) + "." + Name; break;
    case dbOracle:
    case dbDB2: key = QualifiedName(Schema, Name); break;
    default: break;
  }
  if (TTblData* t = M->FindTable(key)) return t;
  // A name without its schema: the one table of that name.
  TTblData* found = nullptr;
  for (int i = 0; i < M->Tbl.Count(); ++i) {
    auto* t = static_cast<TTblData*>(M->Tbl.Objects(i));
    if (!SameName(M->Tbl, t->GetObjName(), Name)) continue;
    // An empty schema on either side counts as a match; two different schemas rule the table out.
    if (!Schema.empty() && !t->GetSchemaName().empty() && !SameName(M->Tbl, t->GetSchemaName(), Schema)) continue;
    // A second candidate makes the name ambiguous, so the reference stays unresolved rather than
    // pointing to a table picked by list order.
    if (found != nullptr) return nullptr;
    found = t;
  }
  return found;
}

// Records original captions and turns the names held by columns, constraints and indexes into
// pointers. It has to run before anything is renamed, since the lookups go by the master's old
// names.
void TConversion::TakeSnapshot() {
  auto column = [](TTblData* T, const std::string& Name) -> TFldData* {
    return T != nullptr ? static_cast<TFldData*>(T->FindField(Name)) : nullptr;
  };
  for (int k = 0; k < KindListCount; ++k) {
    rtl::TStringList& l = M->List(static_cast<TKindList>(k));
    for (int i = 0; i < l.Count(); ++i) {
      auto* o = static_cast<TDbObj*>(l.Objects(i));
      FOriginal[o] = o->GetCaption();
    }
  }
  EachColumn([&](TTblData& Table, TFldData& F) {
    // Builds on the table's entry, so the loop over the lists must come before this one.
    FOriginal[&F] = FOriginal[&Table] + "." + F.GetObjName();
    if (F.DomainName.empty()) return;
    std::string key = F.DomainName;
    if ((From == dbMSSQL || From == dbPostgreSQL) && !F.DomainSchema.empty()) key = F.DomainSchema + "." + key;
    TDmnData* d = M->FindDomain(key);
    // If the full key finds nothing, the first domain with the same bare name is taken, whatever
    // its schema.
    for (int i = 0; d == nullptr && i < M->Dmn.Count(); ++i) {
      auto* c = static_cast<TDmnData*>(M->Dmn.Objects(i));
      if (SameName(M->Dmn, c->GetObjName(), F.DomainName)) d = c;
    }
    if (d != nullptr) FDomains[&F] = d;
  });
  Each<TCtrData>(M->Ctr, [&](TCtrData& C) {
    TConstraintRef r;
    r.Ctr = &C;
    // A table that cannot be found leaves a null pointer, and its columns become null too;
    // WriteReferences then falls back on the name rules.
    r.Table = FindTable(C.TableName, C.GetSchemaName(), C.CreatorName);
    if (!C.RefTableName.empty())
      r.RefTable = FindTable(C.RefTableName, C.RefSchemaName.empty() ? C.GetSchemaName() : C.RefSchemaName,
                             C.RefOwner);
    // A null is stored for a column that is not found, so that position i here still belongs to
    // position i of Fields.
    for (int i = 0; i < C.Fields.Count(); ++i) r.Cols.push_back(column(r.Table, C.Fields.Strings(i)));
    for (int i = 0; i < C.RefFields.Count(); ++i) r.RefCols.push_back(column(r.RefTable, C.RefFields.Strings(i)));
    Ctrs.push_back(std::move(r));
  });
  Each<TIdxData>(M->Idx, [&](TIdxData& X) {
    TIndexRef r;
    r.Idx = &X;
    r.Table = FindTable(X.TableName, X.GetSchemaName(), X.CreatorName);
    // The same pairing by position as for constraints, with included columns kept in a list of
    // their own.
    for (int i = 0; i < X.Fields.Count(); ++i) r.Cols.push_back(column(r.Table, X.Fields.Strings(i)));
    for (int i = 0; i < X.IncludeFields.Count(); ++i) r.Incl.push_back(column(r.Table, X.IncludeFields.Strings(i)));
    Idxs.push_back(std::move(r));
  });
}

TDmnData* TConversion::DomainOf(const TFldData& Column) const {
  auto it = FDomains.find(&Column);
  // A domain that has been left out counts as no domain, so callers do not get one that Finish is
  // going to delete.
  return it == FDomains.end() || IsOut(it->second) ? nullptr : it->second;
}

std::string TConversion::OriginalName(const TDbObj* Obj) const {
  auto it = FOriginal.find(Obj);
  // An object that was not there at the snapshot has no entry and is known by its current caption.
  return it != FOriginal.end() ? it->second : Obj->GetCaption();
}

bool TConversion::SolePrimaryKeyColumn(const TFldData& Column) const {
  // A key over several columns does not qualify, nor does one that has been left out.
  for (const TConstraintRef& r : Ctrs)
    if (r.Ctr->ConstraintType == ctPrimaryKey && !IsOut(r.Ctr) && r.Cols.size() == 1 && r.Cols[0] == &Column)
      return true;
  return false;
}

// Covers the ways a source can mark a self-numbering column: the two flags, the data types 86 and
// 87, and a default that draws from a sequence.
bool TConversion::IdentityLike(const TFldData& Column) {
  return Column.Identity || Column.AutoIncrement || Column.DataType == 86 || Column.DataType == 87 ||
         ClassifyDefault(Column.GetDefaultText()) == dkSequence;
}

void TConversion::ConvertIdentity(TFldData& Column, bool Supported) const {
  if (!IdentityLike(Column)) return;
  // A sequence default is removed for each target, even one where Supported is false, because its
  // text is written in the source's syntax.
  if (ClassifyDefault(Column.GetDefaultText()) == dkSequence) Column.DefaultValue.clear();
  // Types 86 and 87 become the plain types 1 and 2; from here on the numbering is carried by the
  // flags alone.
  if (Column.DataType == 86) Column.DataType = 1;
  if (Column.DataType == 87) Column.DataType = 2;
  if (To == dbMySQL) {
    // MySQL accepts AUTO_INCREMENT only on a column that is a key, so the flag is kept just for a
    // column that forms the primary key alone. Supported plays no part in this branch.
    Column.AutoIncrement = SolePrimaryKeyColumn(Column);
    Column.Identity = false;
    return;
  }
  Column.AutoIncrement = false;
  Column.Identity = Supported;
  // An identity column gets its values from the server, and a default beside it would conflict
  // with that.
  if (Column.Identity) Column.DefaultValue.clear();
}

void TConversion::FoldDefaultConstraints() {
  for (TConstraintRef& r : Ctrs) {
    TCtrData& c = *r.Ctr;
    // Constraints of other types, and defaults that name no column, stay as they are.
    if (c.ConstraintType != ctDefault || c.Fields.Empty()) continue;
    if (TFldData* f = r.Cols.empty() ? nullptr : r.Cols[0]) {
      // For a body of "(N'abc')" the parentheses go first and then the N, which leaves 'abc' as
      // the column's default.
      std::string d = StripParens(c.Body);
      // A national literal is a plain literal outside MS SQL Server.
      if (d.size() >= 2 && (d[0] == 'N' || d[0] == 'n') && d[1] == '\'') d.erase(0, 1);
      f->DefaultValue = d;
    }
    LeaveOut(&c);
  }
}

// ---------------------------------------------------------------------------
// Finishing steps

void TConversion::Finish() {
  // Order matters here. Tables and columns take their final names first, then references copy
  // them, and only then can keys that contain table names be matched. Collisions are settled after
  // that, dependants of what was left out follow, and deletion waits until the snapshot's pointers
  // are no longer needed.
  AdoptTargetSpelling();
  WriteReferences();
  // Keys of indexes and constraints hold their tables' names: their target
  // spelling is taken once the references are written.
  if (T != nullptr && !T->Tbl.GetCaseSensitive()) {
    for (TKindList k : {klIdx, klCtr, klGnr, klExc, klViw, klPrc, klTrg, klUdf, klRul, klDef}) {
      rtl::TStringList& l = M->List(k);
      for (int i = 0; i < l.Count(); ++i) {
        auto* o = static_cast<TDbObj*>(l.Objects(i));
        int j = 0;
        // Objects without a name are passed over, since they have nothing to pair by; so are those
        // already left out.
        if (IsOut(o) || o->GetObjName().empty() || !T->List(k).Find(o->GetKeyName(), j)) continue;
        auto* t = static_cast<TDbObj*>(T->List(k).Objects(j));
        o->SetObjName(t->GetObjName());
        o->SetSchemaName(t->GetSchemaName());
      }
    }
  }
  RekeyColumns();
  // RekeyColumns may just have left out columns, and constraints or indexes over them must go
  // before their own keys are compared for collisions.
  LeaveOutDependants();
  RekeyLists();
  FreeLeftOut();
  const bool caseless = CaselessColumns(To) || !M->Tbl.GetCaseSensitive();
  Each<TTblData>(M->Tbl, [&](TTblData& Table) { Table.Fields.SetCaseSensitive(!caseless); });
  RefreshLinkNames();
  M->SetDatabaseType(To);
}

void TConversion::AdoptTargetSpelling() {
  if (T == nullptr) return;
  // Where the target's lists tell letter case apart, a different spelling is a different object
  // and must not be adopted.
  const bool caselessLists = !T->Tbl.GetCaseSensitive();
  if (caselessLists) {
    // Only domains and tables at this point: the keys of the other kinds can contain table names
    // that are not written yet, and Finish handles those afterwards.
    for (TKindList k : {klDmn, klTbl}) {
      rtl::TStringList& l = M->List(k);
      for (int i = 0; i < l.Count(); ++i) {
        auto* o = static_cast<TDbObj*>(l.Objects(i));
        int j = 0;
        if (IsOut(o) || !T->List(k).Find(o->GetKeyName(), j)) continue;
        auto* t = static_cast<TDbObj*>(T->List(k).Objects(j));
        o->SetObjName(t->GetObjName());
        o->SetSchemaName(t->GetSchemaName());
      }
    }
  }
  if (!CaselessColumns(To)) return;
  Each<TTblData>(M->Tbl, [&](TTblData& Table) {
    // Looked up by the key after the renaming above, so a table that has just taken the target's
    // spelling is found by it.
    TTblData* t = IsOut(&Table) ? nullptr : T->FindTable(Table.GetKeyName());
    if (t == nullptr) return;
    for (int i = 0; i < Table.Fields.Count(); ++i) {
      TFldData* f = Table.Field(i);
      for (int j = 0; j < t->Fields.Count(); ++j)
        if (rtl::SameText(t->Fields.Strings(j), f->GetObjName())) {
          // A master column "CustomerId" facing a target column "customerid" takes the target's
          // spelling, so the two do not differ by case alone.
          f->SetObjName(t->Fields.Strings(j));
          break;
        }
    }
  });
}

// Copies the current names of tables, columns and domains into whatever refers to them, using the
// snapshot's pointers. Until this has run, constraints and indexes may still hold the master's old
// names.
void TConversion::WriteReferences() {
  auto tableName = [&](TTblData* Table, const std::string& Old) {
    if (Table != nullptr) return Table->GetObjName();
    // An unresolved table has no object to copy from, so its name goes through the conversion's
    // TableRule, or stays as it is when there is none.
    return TableRule ? TableRule(Old) : Old;
  };
  auto columns = [&](rtl::TStringList& List, const std::vector<TFldData*>& Cols) {
    for (int i = 0; i < List.Count() && i < static_cast<int>(Cols.size()); ++i) {
      // A resolved column gives its current name; an unresolved one is converted by ColumnRule, if
      // set, to follow the same naming as the rest.
      if (Cols[static_cast<size_t>(i)] != nullptr)
        List.SetString(i, Cols[static_cast<size_t>(i)]->GetObjName());
      else if (ColumnRule)
        List.SetString(i, ColumnRule(List.Strings(i)));
    }
  };
  const bool schemas = To == dbMSSQL || To == dbPostgreSQL;
  for (TConstraintRef& r : Ctrs) {
    TCtrData& c = *r.Ctr;
    if (IsOut(&c)) continue;
    c.TableName = tableName(r.Table, c.TableName);
    if (r.Table != nullptr) {
      // The constraint takes the schema and creator of its table, so its key matches the table's
      // new place.
      c.SetSchemaName(r.Table->GetSchemaName());
      c.CreatorName = r.Table->CreatorName;
    }
    if (!c.RefTableName.empty()) {
      c.RefTableName = tableName(r.RefTable, c.RefTableName);
      if (r.RefTable != nullptr) {
        // For targets other than MS SQL Server and PostgreSQL the schema is emptied, so that no
        // source schema gets into the REFERENCES clause.
        c.RefSchemaName = schemas ? r.RefTable->GetSchemaName() : std::string();
        if (To == dbSybaseASA) c.RefOwner = r.RefTable->CreatorName;
      } else if (!schemas) {
        c.RefSchemaName.clear();
      }
    }
    columns(c.Fields, r.Cols);
    columns(c.RefFields, r.RefCols);
  }
  for (TIndexRef& r : Idxs) {
    TIdxData& x = *r.Idx;
    if (IsOut(&x)) continue;
    x.TableName = tableName(r.Table, x.TableName);
    if (r.Table != nullptr) {
      x.SetSchemaName(r.Table->GetSchemaName());
      x.CreatorName = r.Table->CreatorName;
    }
    columns(x.Fields, r.Cols);
    columns(x.IncludeFields, r.Incl);
  }
  for (auto& [f, d] : FDomains) {
    // The map's key is a const pointer only for lookups; the column belongs to the master
    // collection, which this run is changing.
    auto* col = const_cast<TFldData*>(f);
    // An empty DomainName stays empty, so a conversion that took the domain off a column is not
    // undone here.
    if (IsOut(d) || col->DomainName.empty()) continue;
    col->DomainName = d->GetObjName();
    col->DomainSchema = To == dbMSSQL ? d->GetSchemaName() : std::string();
  }
}

// Tells whether the object's kind is still in the compare set. RekeyLists uses it so that kinds
// which are not compared cannot cause a collision message or be left out for one.
bool TConversion::Compared(const TDbObj& Obj) const {
  const TCmpObjSetType s = Diff.GetCompareObjects();
  switch (Obj.GetKindList()) {
    case klDmn: return s.Contains(coDomain);
    case klTbl: return s.Contains(coTable);
    case klGnr: return s.Contains(coGenerator);
    case klExc: return s.Contains(coException);
    case klIdx: return s.Contains(coIndex);
    case klViw: return s.Contains(coView);
    case klPrc: return s.Contains(coProcedure);
    case klTrg: return s.Contains(coTrigger);
    case klUdf: return s.Contains(coFunction);
    case klRul: return s.Contains(coRule);
    case klDef: return s.Contains(coDefault);
    case klPkg: return s.Contains(coPackage);
    case klCtr:
      switch (static_cast<const TCtrData&>(Obj).ConstraintType) {
        case ctPrimaryKey: return s.Contains(coPrimaryKey);
        case ctUnique: return s.Contains(coUnique);
        case ctForeignKey: return s.Contains(coForeignKey);
        // A default constraint counts as compared when either checks or default constraints are
        // selected.
        case ctDefault: return s.Contains(coCheck) || s.Contains(coCtrDefault);
        default: return s.Contains(coCheck);
      }
    default: return false;
  }
}

void TConversion::Collision(const TDbObj& Kept, const TDbObj& Left, const std::string& Key) {
  // Messages use the names from the snapshot, since after conversion the two objects share a name
  // and could not be told apart.
  const std::string left = OriginalName(&Left);
  Diff.DoErrorMessage(std::string(Diff.ClassName()) + "(" + Diff.GetName() + "): conversion to " + KindWord(To) +
                      ": " + OriginalName(&Kept) + " and " + left + " both become " + Key + "; " + left +
                      " is left out");
}

void TConversion::RekeyColumns() {
  // The case rule must be the one Finish later sets on Table.Fields; otherwise names judged
  // different here could clash in the list.
  const bool caseless = CaselessColumns(To) || !M->Tbl.GetCaseSensitive();
  Each<TTblData>(M->Tbl, [&](TTblData& Table) {
    if (IsOut(&Table)) return;
    std::map<std::string, TFldData*> seen;
    for (int j = 0; j < Table.Fields.Count(); ++j) {
      TFldData* f = Table.Field(j);
      f->TableName = Table.GetObjName();
      // The list's string is brought in line with the object's name even for columns left out, so
      // list and object agree.
      Table.Fields.SetString(j, f->GetObjName());
      if (IsOut(f)) continue;
      const std::string key = caseless ? rtl::UpperCase(f->GetObjName()) : f->GetObjName();
      // The first column in list order keeps the name. With MySQL as the target, "Id" followed by
      // "ID" gives the key "ID" twice, and the second column is reported and left out.
      auto [it, fresh] = seen.emplace(key, f);
      if (fresh) continue;
      Collision(*it->second, *f, Table.GetObjName() + "." + f->GetObjName());
      LeaveOut(f);
    }
  });
}

// One missing column takes the whole constraint or index with it, since a shortened key would mean
// something else. Null pointers, meaning references that were never resolved, do not count as left
// out.
void TConversion::LeaveOutDependants() {
  auto out = [&](const std::vector<TFldData*>& Cols) {
    return std::any_of(Cols.begin(), Cols.end(), [&](TFldData* F) { return F != nullptr && IsOut(F); });
  };
  for (TConstraintRef& r : Ctrs)
    if ((r.Table != nullptr && IsOut(r.Table)) || (r.RefTable != nullptr && IsOut(r.RefTable)) || out(r.Cols) ||
        out(r.RefCols))
      LeaveOut(r.Ctr);
  for (TIndexRef& r : Idxs)
    if ((r.Table != nullptr && IsOut(r.Table)) || out(r.Cols) || out(r.Incl)) LeaveOut(r.Idx);
}

void TConversion::RekeyLists() {
  // Tables first: what hangs on a table left out goes with it.
  std::vector<TKindList> order = {klTbl};
  for (int k = 0; k < KindListCount; ++k)
    if (k != klTbl) order.push_back(static_cast<TKindList>(k));
  for (TKindList k : order) {
    rtl::TStringList& l = M->List(k);
    // Sorting is off while the keys change, so that positions hold still under the loop; turning
    // it on again orders the list by the new keys for later searches.
    l.SetSorted(false);
    std::map<std::string, TDbObj*> seen;
    for (int i = 0; i < l.Count(); ++i) {
      auto* o = static_cast<TDbObj*>(l.Objects(i));
      if (IsOut(o)) continue;
      const std::string key = o->GetKeyName();
      l.SetString(i, key);
      // The new key is set in any case, but only compared kinds are checked for duplicates.
      if (!Compared(*o)) continue;
      // The duplicate test follows the list's case rule: in a caseless list "Orders" and "ORDERS"
      // both give "ORDERS", and the later one is left out.
      auto [it, fresh] = seen.emplace(l.GetCaseSensitive() ? key : rtl::UpperCase(key), o);
      if (fresh) continue;
      Collision(*it->second, *o, key);
      LeaveOut(o);
    }
    l.SetSorted(true);
    // Runs before the constraint and index lists are visited, so that children of a dropped table
    // do not claim a key and push out a valid object.
    if (k == klTbl) LeaveOutDependants();
  }
}

void TConversion::FreeLeftOut() {
  // A table that is itself left out is skipped here, because the loop over the lists below deletes
  // it whole.
  Each<TTblData>(M->Tbl, [&](TTblData& Table) {
    if (IsOut(&Table)) return;
    for (int j = Table.Fields.Count() - 1; j >= 0; --j)
      if (IsOut(Table.Field(j))) Table.Fields.Delete(j);
    // Positions are numbered again from 0 without gaps: if the second of three columns goes, the
    // third moves from 2 to 1.
    for (int j = 0; j < Table.Fields.Count(); ++j) Table.Field(j)->Position = j;
  });
  for (int k = 0; k < KindListCount; ++k) {
    rtl::TStringList& l = M->List(static_cast<TKindList>(k));
    // Going backwards keeps the remaining indexes valid while entries are taken out. Extract hands
    // the object over, and it is deleted here.
    for (int i = l.Count() - 1; i >= 0; --i)
      if (IsOut(static_cast<TDbObj*>(l.Objects(i)))) delete static_cast<TDbObj*>(l.Extract(i));
  }
  // These hold pointers to objects that may just have been deleted, so they are emptied at once.
  // DomainOf and SolePrimaryKeyColumn find nothing after this point.
  FOut.clear();
  Ctrs.clear();
  Idxs.clear();
  FDomains.clear();
}

void TConversion::RefreshLinkNames() {
  auto refresh = [](TDbObj& O) {
    for (rtl::TStringList* l : {&O.UseIn, &O.UseOf}) {
      // The sorted state is remembered and put back, because renaming entries in a sorted list
      // could move them while the loop goes by position.
      const bool sorted = l->GetSorted();
      l->SetSorted(false);
      for (int i = 0; i < l->Count(); ++i) {
        auto* d = static_cast<TDependObj*>(l->Objects(i));
        // An entry without a linked object has no new name to take and keeps the one it has.
        if (d->LinkedObj == nullptr) continue;
        d->SetObjName(d->LinkedObj->GetObjName());
        l->SetString(i, d->LinkedObj->GetObjName());
      }
      l->SetSorted(sorted);
    }
  };
  for (int k = 0; k < KindListCount; ++k) {
    rtl::TStringList& l = M->List(static_cast<TKindList>(k));
    for (int i = 0; i < l.Count(); ++i) refresh(*static_cast<TDbObj*>(l.Objects(i)));
  }
  // Columns have dependency lists of their own and are not reached by the loop over the
  // collection's lists.
  EachColumn([&](TTblData&, TFldData& F) { refresh(F); });
}

}  // namespace convert
}  // namespace xds
