// Constraints: the clause and the ALTER TABLE ... ADD / DROP text of each
// server kind, keys of unnamed constraints, and the two constraint compare steps.
#include "schema/xdsCtrData.h"

#include "schema/xdsComp_Tbl.h"
#include "schema/xdsCompObj.h"

namespace xds {

namespace {

// InterBase/Firebird have no RESTRICT: NO ACTION is their form of it.
const char* ActionWord(std::uint8_t A, bool IB) {
  // The codes are those of OnUpdate and OnDelete. 0 and unknown codes give an empty word, so the
  // caller has to test for 0 before it writes the clause in front.
  switch (A) {
    case 1: return IB ? "NO ACTION" : "RESTRICT";
    case 2: return "CASCADE";
    case 3: return "SET DEFAULT";
    case 4: return "SET NULL";
    default: return "";
  }
}

// Lower-case a to f do not count, so a name with a lower-case tail stays an ordinary name in
// IsSystemName.
bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The collection is tested first because the server options are read through it: an object without
// one keeps Value as given. A name has to go through the setters to get this treatment; assigning
// the public fields directly skips it.
std::string CaseRule(const TDbObj& O, const std::string& Value) {
  if (O.Objs != nullptr && O.GetDatabaseType() == dbMSSQL &&
      !O.Objs->MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers)
    return rtl::UpperCase(Value);
  return Value;
}

}  // namespace

TCtrData::TCtrData(TCustomObjs* AObjs) : TDbObj(AObjs) {
  SetConstraintType(ctForeignKey);
  // Has to follow SetConstraintType, which has just set the kind to dboFKey. The object stays a
  // plain dboConstraint until a reader sets a type itself.
  FObjType = dboConstraint;
}

TCtrData::~TCtrData() {
  RefFields.Clear();
  Fields.Clear();
}

void TCtrData::SetTableName(const std::string& Value) { TableName = CaseRule(*this, Value); }
void TCtrData::SetRefTableName(const std::string& Value) { RefTableName = CaseRule(*this, Value); }
void TCtrData::SetRefSchemaName(const std::string& Value) { RefSchemaName = CaseRule(*this, Value); }

// The value is stored without a range check. A type with no case here, ctNotNull among them,
// leaves the object kind as it was before the call.
void TCtrData::SetConstraintType(std::uint8_t Value) {
  ConstraintType = Value;
  switch (Value) {
    case ctPrimaryKey: FObjType = dboPKey; break;
    case ctUnique: FObjType = dboUnique; break;
    case ctForeignKey: FObjType = dboFKey; break;
    case ctCheck: FObjType = dboCheck; break;
    case ctDefault: FObjType = dboDefault; break;
    case ctReferences: FObjType = dboReferences; break;
    default: break;
  }
}

// Names the server made up differ between databases, so two equal constraints would not pair by
// them. With the name cleared, GetKeyName falls back to the constraint's text, while GetDropSQL
// still finds the real name in SysName. CHECK and the remaining types return false and keep their
// names.
bool TCtrData::IsSystemName() {
  const std::string& n = GetObjName();
  const char* prefix = nullptr;
  switch (ConstraintType) {
    case ctPrimaryKey: prefix = "PK__"; break;
    case ctUnique: prefix = "UQ__"; break;
    case ctForeignKey: prefix = "FK__"; break;
    case ctDefault: prefix = "DF__"; break;
    default: return false;
  }
  // The prefix and the ten-character tail may share their "__".
  if (n.size() < 12 || n.compare(0, 4, prefix) != 0) return false;
  // PK__Orders__3214EC07 has 20 characters: the second "__" stands at 10 and the eight digits
  // start at 12. In the shortest form, PK__3214EC07 with 12 characters, the test looks at position
  // 2, which is the prefix's own "__".
  if (n.compare(n.size() - 10, 2, "__") != 0) return false;
  for (size_t i = n.size() - 8; i < n.size(); ++i)
    if (!IsUpperHex(n[i])) return false;
  // Copied before the name is cleared, since n may refer to the very string that SetObjName
  // empties.
  SysName = n;
  SetObjName(std::string());
  return true;
}

// Decided by exclusion: a kind that is not listed, dbAbstract included, is written in the
// InterBase/Firebird form. A new server kind has to be added here, or its constraints get that
// syntax.
bool TCtrData::IsIBKind() const {
  TDatabaseType k = GetDatabaseType();
  return !(k == dbSybaseASA || k == dbMySQL || k == dbOracle || k == dbMSSQL || k == dbPostgreSQL || k == dbDB2 ||
           k == dbSybaseASE);
}

std::string TCtrData::GetKeyName() const {
  // MySQL names checks per table (MariaDB's CONSTRAINT_1 in each of them).
  if (!GetObjName().empty() && ConstraintType == ctCheck && GetDatabaseType() == dbMySQL)
    return TableName + "." + GetObjName();
  if (!GetObjName().empty()) return TDbObj::GetKeyName();
  // Only InterBase has a dialect that changes the quoting of the key; for other kinds the compare
  // text is the key as it stands.
  TIBServerOptions* o = GetDatabaseType() == dbInterBase ? GetIBServerOptions() : nullptr;
  if (o == nullptr) return CompareSQL();
  // The dialect is switched in the options object itself, because the text builders take no
  // dialect argument. It must be put back on both ways out, normal and by exception, or later
  // scripts would be written in dialect 1.
  TIBSQLDialectType saved = o->SQLDialect;
  o->SQLDialect = 1;
  std::string r;
  try {
    r = CompareSQL();
  } catch (...) {
    o->SQLDialect = saved;
    throw;
  }
  o->SQLDialect = saved;
  return r;
}

// The system name comes before the text, so a constraint that IsSystemName stripped of its name
// still shows the one the server knows.
std::string TCtrData::GetCaption() const {
  if (!GetObjName().empty()) return GetObjName();
  if (!SysName.empty()) return SysName;
  return GetCreateSQL();
}

std::string TCtrData::FieldListText() const {
  std::string r;
  for (int i = 0; i < Fields.Count(); ++i) r += (i > 0 ? ", " : "") + QuoteName(Fields.Strings(i));
  return r;
}

std::string TCtrData::RefFieldListText() const {
  std::string r;
  for (int i = 0; i < RefFields.Count(); ++i) r += (i > 0 ? ", " : "") + QuoteName(RefFields.Strings(i));
  return r;
}

std::string TCtrData::UsingIndexText() const {
  if (IndexName.empty()) return std::string();
  if (IsIBKind()) return std::string("\r\n") + (DescIndex ? "USING DESC INDEX " : "USING INDEX ") + QuoteName(IndexName);
  // MySQL takes the index name ahead of the column list, where ConstraintBodyText writes it for a
  // unique key, so nothing is added behind the list.
  if (GetDatabaseType() == dbMySQL) return std::string();
  return " " + IndexName;
}

// Oracle sets NOT NULL by changing the column, so this stands in place of the ADD clause. Column C
// with constraint name N gives MODIFY (C CONSTRAINT N NOT NULL). Only the first entry of Fields is
// used.
std::string TCtrData::NotNullText() const {
  std::string r = " MODIFY (" + (Fields.Count() > 0 ? QuoteName(Fields.Strings(0)) : std::string());
  if (!GetObjName().empty()) r += " CONSTRAINT " + QuoteName(GetObjName());
  return r + " NOT NULL)";
}

// The referenced table: PostgreSQL and Oracle name it in its own schema
// (the referencing table's when none is given).
std::string TCtrData::RefTableText() const {
  switch (GetDatabaseType()) {
    case dbSybaseASA: return QuoteName(RefOwner) + "." + QuoteName(RefTableName);
    case dbMSSQL:
      // Unlike the case below, an empty schema is not replaced by the constraint's own: the table
      // is then written without one.
      return (RefSchemaName.empty() ? std::string() : QuoteName(RefSchemaName) + ".") + QuoteName(RefTableName);
    case dbPostgreSQL:
    case dbOracle: {
      const std::string& schema = RefSchemaName.empty() ? GetSchemaName() : RefSchemaName;
      return (schema.empty() ? std::string() : QuoteName(schema) + ".") + QuoteName(RefTableName);
    }
    default: return QuoteName(RefTableName);
  }
}

// Builds the clause from left to right: the optional name, the part for the type, then the
// deferral, the MS SQL Server or ASE default and the table space. CreateText uses it for both the
// script and the compare text, so a change here also changes which constraints count as equal and
// the keys of unnamed ones.
std::string TCtrData::ConstraintBodyText(bool Inline, bool Compared) const {
  TDatabaseType k = GetDatabaseType();
  std::string r;
  if (!GetObjName().empty()) r += "CONSTRAINT " + QuoteName(GetObjName()) + " ";
  switch (ConstraintType) {
    case ctForeignKey: {
      r += "FOREIGN KEY ";
      if (k == dbSybaseASA && !FKRoleName.empty()) r += QuoteName(FKRoleName) + " ";
      r += "(" + FieldListText() + ")" + " REFERENCES " + RefTableText();
      if (RefFields.Count() > 0) r += " (" + RefFieldListText() + ")";
      std::int32_t ods = Objs != nullptr ? Objs->GetTargetODSVersion() : 0;
      // For on-disk structure versions 1 to 8 the rules are left out altogether. Version 0, which
      // also stands for an object without a collection, still writes them.
      if (!(IsIBKind() && ods >= 1 && ods <= 8)) {
        // A MySQL key with OnDelete 1 is created with ON DELETE RESTRICT, but its compare text has
        // no rule. It therefore equals the same key read back with OnDelete 0 and is not dropped
        // and added on every run.
        const bool restrictIsNone = Compared && (IsIBKind() || k == dbMySQL);
        auto rule = [&](const char* Clause, std::uint8_t A) {
          if (A != 0 && !(A == 1 && restrictIsNone)) r += std::string(Clause) + ActionWord(A, IsIBKind());
        };
        rule(" ON UPDATE ", OnUpdate);
        rule(" ON DELETE ", OnDelete);
      }
      if (NotForReplication) r += " NOT FOR REPLICATION";
      r += UsingIndexText();
      if (CheckOnCommit) r += " CHECK ON COMMIT";
      break;
    }
    case ctCheck:
      r += "CHECK";
      if (NotForReplication) r += " NOT FOR REPLICATION";
      // Body is joined without a blank, so it has to bring its own parenthesis or leading space.
      r += Body;
      break;
    case ctPrimaryKey:
      r += "PRIMARY KEY ";
      if (k == dbSybaseASA && Clustered) r += "CLUSTERED ";
      // MS SQL Server clusters a primary key unless told otherwise, so the exception is what gets
      // written. A unique key is nonclustered by default, which is why its case below writes
      // CLUSTERED instead.
      if (k == dbMSSQL && !Clustered) r += "NONCLUSTERED ";
      r += "(" + FieldListText() + ")" + UsingIndexText();
      break;
    case ctUnique:
      r += "UNIQUE ";
      if (k == dbMSSQL && Clustered) r += "CLUSTERED ";
      if (k == dbMySQL && !IndexName.empty()) r += QuoteName(IndexName) + " ";
      r += "(" + FieldListText() + ")" + UsingIndexText();
      break;
    case ctReferences:
      r += "REFERENCES " + QuoteName(RefTableName);
      if (RefFields.Count() > 0) r += "(" + RefFieldListText() + ")";
      break;
    default:
      break;
  }
  if (Deferrable) r += "\r\nDEFERRABLE INITIALLY DEFERRED";
  // Defaults are written only for these two servers; for others a ctDefault constraint adds no
  // DEFAULT text. Body 0 on column C gives DEFAULT 0 FOR C, and just DEFAULT 0 inside the
  // definition of that column.
  if (ConstraintType == ctDefault && (k == dbMSSQL || k == dbSybaseASE)) {
    r += "DEFAULT " + Body;
    if (Fields.Count() > 0 && !(Inline && Fields.Count() == 1)) r += " FOR " + FieldListText();
  }
  std::string ts = TableSpaceClause(TableSpace);
  if (!ts.empty()) r += "\r\n" + ts;
  return r;
}

// The constrained table as written after ALTER TABLE: SQL Anywhere with its
// owner, Oracle, MS SQL Server and PostgreSQL with their schema, both quoted.
std::string TCtrData::TableText() const {
  TDatabaseType k = GetDatabaseType();
  if (k == dbSybaseASA)
    return (CreatorName.empty() ? std::string("DBA") : QuoteName(CreatorName)) + "." + QuoteName(TableName);
  if ((k == dbOracle || k == dbMSSQL || k == dbPostgreSQL) && !GetSchemaName().empty())
    return QuoteName(GetSchemaName()) + "." + QuoteName(TableName);
  return QuoteName(TableName);
}

std::string TCtrData::CreateText(bool Compared) const {
  std::string r = "ALTER TABLE " + TableText();
  // Returns before ADD is written, as MODIFY is itself the action of the ALTER TABLE.
  if (GetDatabaseType() == dbOracle && ConstraintType == ctNotNull) return r + NotNullText();
  return r + " ADD " + ConstraintBodyText(false, Compared);
}

std::string TCtrData::GetCreateSQL() const { return CreateText(false); }

std::string TCtrData::CompareSQL() const { return CreateText(true); }

// Takes the surest way of naming the constraint first: its own name, then the system name. Without
// either, the text depends on the server, headed by a comment that shows what is meant to go.
std::string TCtrData::GetDropSQL() const {
  TDatabaseType k = GetDatabaseType();
  std::string prefix = "ALTER TABLE " + TableText();
  const std::string& name = GetObjName();
  if (k == dbMySQL) {
    std::string r = prefix + " DROP ";
    switch (ConstraintType) {
      case ctPrimaryKey: return r + "PRIMARY KEY";
      case ctUnique:
        if (!name.empty()) return r + "CONSTRAINT " + QuoteName(name);
        if (!IndexName.empty()) return r + "KEY " + QuoteName(IndexName);
        return r + "UNIQUE";
      case ctForeignKey: return r + "FOREIGN KEY " + QuoteName(name);
      default: return r + "CONSTRAINT " + QuoteName(name);
    }
  }
  if (!name.empty()) return prefix + " DROP CONSTRAINT " + QuoteName(name);
  if (!SysName.empty()) return prefix + " DROP CONSTRAINT " + QuoteName(SysName);
  // The CREATE text passes through CommentSafeText because a check body can contain comment marks
  // that would end this comment early. Where no case below fits, the comment is all that is
  // returned.
  std::string r = "/* drop constraint: " + CommentSafeText(GetCreateSQL()) + " */" + "\r\n";
  if (k == dbSybaseASA) {
    switch (ConstraintType) {
      case ctPrimaryKey: return r + prefix + " DROP PRIMARY KEY";
      case ctUnique: return r + prefix + " DROP UNIQUE(" + FieldListText() + ")";
      case ctForeignKey:
        // SQL Anywhere names a foreign key without a role after the table it references, so that
        // table's name serves as the role.
        return r + prefix + " DROP FOREIGN KEY" + " " +
               (FKRoleName.empty() ? QuoteName(RefTableName) : QuoteName(FKRoleName));
      case ctCheck: return r + prefix + " DROP CHECK";
      default: return r;
    }
  }
  if (IsIBKind() && ConstraintType == ctPrimaryKey) {
    const TIBServerOptions* o = GetIBServerOptions();
    // Missing options count as Firebird 1.5 and lead to the delete from the system table below.
    // The branch for 3.0 and 4.0 can therefore use o without testing it again.
    TIBSQLServerVersionType v = o != nullptr ? o->SQLServerVersion : st_FireBird_15;
    if (v == st_Firebird_30 || v == st_Firebird_40) {
      // The system tables are read-only from Firebird 3 on: the key is
      // dropped by the name the server gave it. Dialect 1 reads a double-
      // quoted text as a string, so the name goes unquoted there.
      const bool dialect3 = o->SQLDialect == 3;
      std::string alter = "ALTER TABLE " + QuoteName(TableName) + " DROP CONSTRAINT ";
      // For table T in dialect 3 the statement is built as 'ALTER TABLE "T" DROP CONSTRAINT "' ||
      // TRIM(N) || '"'. TRIM is needed because a CHAR(63) is padded with blanks, which would
      // become part of the quoted name. A table without a primary key leaves N null and nothing is
      // executed.
      return r + "EXECUTE BLOCK AS\r\nDECLARE VARIABLE N CHAR(63);\r\nBEGIN\r\n" +
             "  SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS\r\n  WHERE RDB$RELATION_NAME = " +
             rtl::QuotedStr(TableName) + " AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' INTO N;\r\n" +
             "  IF (N IS NOT NULL) THEN EXECUTE STATEMENT " +
             (dialect3 ? rtl::QuotedStr(alter + "\"") + " || TRIM(N) || '\"'" : rtl::QuotedStr(alter) + " || TRIM(N)") +
             ";\r\nEND";
    }
    return r + "Delete from Rdb$Relation_Constraints\r\nwhere Rdb$Relation_Name = " + rtl::QuotedStr(TableName) +
           "\r\n" + "and Rdb$Constraint_Type = " + rtl::QuotedStr("PRIMARY KEY");
  }
  return r;
}

void TCtrData::BeforeCreate() {
  for (int i = 0; i < UseOf.Count(); ++i) {
    TDbObj* used = UseOfLink(i)->LinkedObj;
    // A link may have no object or lead back to the constraint itself, which would start its own
    // creation again.
    if (used == nullptr || used == this) continue;
    if (used->GetObjType() == dboTable) {
      used->EmitCreate();
    } else if (used->GetObjType() == dboField) {
      // A column counts only when a table owns it; fields of other owners are passed over.
      TDbObj* owner = used->GetOwnerObject();
      if (owner != nullptr && owner->GetObjType() == dboTable) used->EmitCreate();
    }
  }
}

void TCtrData::BeforeDrop() {
  if (ConstraintType != ctPrimaryKey && ConstraintType != ctUnique) return;
  TCustomSQLExec* exec = GetSQLExec();
  // Asked for before the foreign keys are dropped, so the request comes ahead of their DROP
  // statements in the script.
  if (IsIBKind() && exec != nullptr) exec->AddReConnect();
  // Two passes: first the foreign keys linked to this key, then those found by table and column
  // names. Other types have left above, so the key is passed on as unique.
  for (int i = 0; i < UseIn.Count(); ++i) {
    auto* fk = dynamic_cast<TCtrData*>(UseInLink(i)->LinkedObj);
    if (fk != nullptr && fk != this && fk->ConstraintType == ctForeignKey) fk->EmitDrop();
  }
  // Readers link a foreign key to its tables and columns, not to the key.
  DropForeignKeysNeeding(*this, TableName, Fields, ConstraintType == ctPrimaryKey, true);
}

namespace {

// Order does not matter: (A, B) equals (b, a). Two empty lists are not equal, so missing columns
// never count as a match. With equal counts one direction is enough, provided a list names no
// column twice.
bool SameColumnSet(const rtl::TStringList& A, const rtl::TStringList& B) {
  if (A.Count() != B.Count() || A.Count() == 0) return false;
  for (int i = 0; i < A.Count(); ++i) {
    bool found = false;
    for (int j = 0; j < B.Count() && !found; ++j) found = rtl::SameText(A.Strings(i), B.Strings(j));
    if (!found) return false;
  }
  return true;
}

// Names compare without case, and a schema or owner only when both sides
// have one: a foreign key dropped in excess is created again, one kept in
// error makes the server refuse the drop.
bool SameOwner(const std::string& A, const std::string& B) {
  return A.empty() || B.empty() || rtl::SameText(A, B);
}

}  // namespace

bool LeadingColumns(const rtl::TStringList& Lead, const rtl::TStringList& Columns) {
  // An empty Lead is refused, so a foreign key without referenced columns does not match every
  // index. (A, B) leads (A, B, C) but not (B, A, C).
  if (Lead.Count() == 0 || Lead.Count() > Columns.Count()) return false;
  for (int i = 0; i < Lead.Count(); ++i)
    if (!rtl::SameText(Lead.Strings(i), Columns.Strings(i))) return false;
  return true;
}

bool TCtrData::NeedsKey(const TDbObj& Key, const std::string& Table, const rtl::TStringList& Columns, bool Primary,
                        bool Unique) const {
  if (ConstraintType != ctForeignKey || &Key == this) return false;
  const TDatabaseType k = GetDatabaseType();
  // A reference without a schema is taken to mean the foreign key's own schema, as RefTableText
  // writes it for PostgreSQL and Oracle.
  const std::string& refSchema = RefSchemaName.empty() ? GetSchemaName() : RefSchemaName;
  const bool refOwner = k == dbSybaseASA ? SameOwner(RefOwner, Key.CreatorName) : true;
  const bool referenced = rtl::SameText(RefTableName, Table) && SameOwner(refSchema, Key.GetSchemaName()) && refOwner;
  // A foreign key that lists no referenced columns means the primary key, so it matches a primary
  // key and not a unique one.
  if (referenced && Unique && (RefFields.Count() == 0 ? Primary : SameColumnSet(RefFields, Columns))) return true;
  if (k != dbMySQL) return false;
  // InnoDB keeps both sides of a foreign key on an index that leads with
  // their columns, and refuses to drop it while the key stands.
  if (referenced && LeadingColumns(RefFields, Columns)) return true;
  // The foreign key's own side: one on ORDERS (CUST_ID) matches an index of ORDERS on (CUST_ID,
  // DAY). Unique is not asked for, as a plain index serves here too.
  return rtl::SameText(TableName, Table) && SameOwner(GetSchemaName(), Key.GetSchemaName()) &&
         LeadingColumns(Fields, Columns);
}

void DropForeignKeysNeeding(const TDbObj& Key, const std::string& Table, const rtl::TStringList& Columns,
                            bool Primary, bool Unique) {
  if (Key.Objs == nullptr) return;
  // Only a key that refers to Table, or (MySQL) one of Table's own, can need it.
  for (TDbObj* o : Key.Objs->ObjectsOfTable(klCtr, Table, true)) {
    auto* fk = static_cast<TCtrData*>(o);
    // Foreign keys that do not exist at this point are passed over, so no DROP is written for
    // them.
    if (fk->GetObjCreated() && fk->NeedsKey(Key, Table, Columns, Primary, Unique)) fk->EmitDrop();
  }
}

// --- compare steps ------------------------------------------------------------

void CreateMissingConstraints(TCompareStepContext& Cmp, TConstraintTypeSet Types) {
  if (Cmp.MObj == nullptr) return;
  struct Section {
    TCmpObjType Gate;
    TConstraintTypeSet Kinds;
    bool MSSQLOnly;
    const char* Comment;
  };
  // The order matters: unique and primary keys come before the foreign keys that may reference
  // them. ctNotNull and ctDefault appear in two sections, and the created test in the loop keeps
  // what already exists out of the second. ctReferences is in none, so this step does not create
  // it.
  const Section sections[] = {
      {coCheck, {ctNotNull}, false, "/* Create check(not null)... */"},
      {coCheck, {ctDefault}, true, "/* Create Default... */"},
      {coPrimaryKey, {ctPrimaryKey}, false, "/* Create Primary Key... */"},
      {coUnique, {ctUnique}, false, "/* Create Unique... */"},
      {coForeignKey, {ctForeignKey}, false, "/* Create Foreign Key... */"},
      {coCheck, {ctCheck, ctNotNull}, false, "/* Create Check... */"},
      {coCheck, {ctDefault}, false, "/* Create Default... */"},
  };
  TCustomSQLExec* exec = Cmp.SQLExec;
  rtl::TStringList& list = Cmp.MObj->Ctr;
  bool lastCreated = false;
  for (size_t s = 0; s < std::size(sections); ++s) {
    const Section& sec = sections[s];
    // Outside the compare set a section still adds the paired constraints
    // that this script dropped (the foreign keys of a changed key or index).
    const bool compared = Cmp.CompareObjects.Contains(sec.Gate);
    // The early default section runs only for an MS SQL Server target; for other targets, or
    // without one, defaults wait for the last section.
    if (sec.MSSQLOnly && (Cmp.TObj == nullptr || Cmp.TObj->GetDatabaseType() != dbMSSQL)) continue;
    bool first = true;
    for (int i = 0; i < list.Count(); ++i) {
      auto* c = static_cast<TCtrData*>(list.Objects(i));
      auto t = static_cast<TConstraintType>(c->ConstraintType);
      // The range is tested before the sets are asked, since a set has one bit for each type from
      // 0 to 7.
      if (c->ConstraintType > ctReferences || !sec.Kinds.Contains(t) || !Types.Contains(t) || c->GetObjCreated())
        continue;
      if (!compared && c->GetRefObj() == nullptr) continue;
      // The heading, and the reconnect for foreign keys, are written with the first constraint
      // that is really created, so an empty section leaves no trace in the script.
      if (first) {
        first = false;
        if (exec != nullptr) {
          exec->AddComment(sec.Comment);
          if (sec.Gate == coForeignKey) exec->AddReConnect();
        }
      }
      c->EmitCreate();
      if (s == std::size(sections) - 1) lastCreated = true;
    }
  }
  if (lastCreated && exec != nullptr) exec->AddComment("\r\n");
}

void DropExtraConstraints(TCompareStepContext& Cmp) {
  const TCmpObjSetType& co = Cmp.CompareObjects;
  if (!co.Contains(coPrimaryKey) && !co.Contains(coForeignKey) && !co.Contains(coUnique) && !co.Contains(coCheck) &&
      !co.Contains(coCtrDefault))
    return;
  if (Cmp.TObj == nullptr) return;
  rtl::TStringList& list = Cmp.TObj->Ctr;
  for (int i = list.Count() - 1; i >= 0; --i) {
    // Dropping a key first drops the foreign keys that need it, so the index is checked again in
    // case the list has become shorter than i.
    if (i >= list.Count()) continue;
    auto* c = static_cast<TCtrData*>(list.Objects(i));
    switch (c->ConstraintType) {
      case ctPrimaryKey:
        if (!co.Contains(coPrimaryKey)) continue;
        break;
      case ctUnique:
        if (!co.Contains(coUnique)) continue;
        break;
      case ctForeignKey:
        if (!co.Contains(coForeignKey)) continue;
        break;
      case ctCheck:
      case ctDefault:
      case ctNotNull:
        if (!co.Contains(coCheck)) continue;
        break;
      default:
        break;
    }
    // A pair stays when the compare texts agree, even if the stored fields differ in a rule that
    // CompareSQL reads as none. Without a counterpart m is null and the constraint goes on to be
    // dropped.
    if (auto* m = dynamic_cast<TCtrData*>(c->GetRefObj()); m != nullptr && m->CompareSQL() == c->CompareSQL())
      continue;
    // A foreign key may already have gone along with the key it needs; the test avoids a second
    // DROP for it.
    if (c->GetObjCreated()) c->EmitDrop();
  }
}

}  // namespace xds
