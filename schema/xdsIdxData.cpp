// Indexes (see xdsIdxData.h): CREATE / DROP INDEX per server kind and the
// three index compare steps.
#include "schema/xdsIdxData.h"

#include "schema/xdsComp_Tbl.h"
#include "schema/xdsCompObj.h"
#include "schema/xdsCtrData.h"

namespace xds {

namespace {

// The test works by exclusion: a server kind not listed here counts as InterBase/Firebird. A newly
// added kind must join the list, or its indexes get the leading DESC of GetCreateSQL and a
// reconnect in BeforeDrop.
bool IsIBKind(TDatabaseType K) {
  return !(K == dbSybaseASA || K == dbMySQL || K == dbOracle || K == dbMSSQL || K == dbPostgreSQL || K == dbDB2 ||
           K == dbSybaseASE);
}

}  // namespace

// MySQL, SQL Anywhere and ASE scope index names per table.
std::string TIdxData::GetKeyName() const {
  // The parts are joined unquoted. An index IX1 on ORDERS gives "ORDERS.IX1" for MySQL and ASE,
  // and "DBA.ORDERS.IX1" for SQL Anywhere without a creator. The DBA fallback matches the one in
  // the CREATE and DROP texts.
  switch (GetDatabaseType()) {
    case dbMySQL:
    case dbSybaseASE: return TableName + "." + GetObjName();
    case dbSybaseASA:
      return (CreatorName.empty() ? std::string("DBA") : CreatorName) + "." + TableName + "." + GetObjName();
    default: return TDbObj::GetKeyName();
  }
}

bool TIdxData::NotMadeOnServer() const { return !Body.empty() && GetDatabaseType() == dbMySQL; }

// Carries the whole CREATE statement, so the script still shows which index was left out.
std::string TIdxData::NotMadeComment() const {
  return MakeComment("Index on an expression, not supported by the server: " + CommentSafeText(GetCreateSQL()));
}

void TIdxData::EmitCreate() {
  if (!NotMadeOnServer()) {
    TDbObj::EmitCreate();
    return;
  }
  // Written as a comment and left not created.
  if (GetObjCreated()) return;
  // This path does not mark the index as created, and without an executor nothing is written.
  if (TCustomSQLExec* e = GetSQLExec()) e->AddComment(NotMadeComment());
}

void TIdxData::ClearColumns() {
  Fields.Clear();
  IncludeFields.Clear();
}

std::string TIdxData::ColumnListText() const {
  const TDatabaseType k = GetDatabaseType();
  const bool mysql = k == dbMySQL;
  // Only InterBase/Firebird have a descending index; elsewhere each column is.
  const bool allDesc = Descending && !IsIBKind(k);
  std::string r;
  for (int i = 0; i < Fields.Count(); ++i) {
    if (i > 0) r += ", ";
    r += QuoteName(Fields.Strings(i));
    // An entry without a column object gives null here and is written as its bare name, with DESC
    // only when allDesc holds.
    auto* f = dynamic_cast<TFldData*>(Fields.Objects(i));
    if (f != nullptr && mysql && f->Length > 0) r += "(" + rtl::IntToStr(f->Length) + ")";
    // One test covers both sources of DESC, so a column sorted descending inside a descending
    // index gets the word once. For MySQL, A with length 10 and B with sort order 2 give A(10), B
    // DESC, apart from the quoting.
    if ((f != nullptr && f->SortOrder == 2) || allDesc) r += " DESC";
  }
  return r;
}

std::string TIdxData::IncludeListText() const {
  std::string r;
  for (int i = 0; i < IncludeFields.Count(); ++i) r += (i > 0 ? ", " : "") + QuoteName(IncludeFields.Strings(i));
  return r;
}

// AlterIndexes compares the texts built here, so whatever this method writes can cause a drop and
// re-create. A property it leaves out, such as Active or SegmentCount, never does.
std::string TIdxData::GetCreateSQL() const {
  TDatabaseType k = GetDatabaseType();
  std::string r = "CREATE ";
  if (Unique) r += "UNIQUE ";
  if (Bitmap) r += "BITMAP ";
  if (k == dbMSSQL) {
    if (Clustered) r += "CLUSTERED ";
    if (PrimaryXml) r += "PRIMARY ";
    if (XmlIndex) r += "XML ";
  }
  if (FullText) r += "FULLTEXT ";
  if (Spatial) r += "SPATIAL ";
  // Here the direction belongs to the whole index and stands before INDEX, as in CREATE UNIQUE
  // DESC INDEX. ColumnListText therefore ignores Descending for these servers.
  if (Descending && IsIBKind(k)) r += "DESC ";

  std::string name = QuoteName(GetObjName());
  std::string table = QuoteName(TableName);
  const std::string& schema = GetSchemaName();
  switch (k) {
    // Only the table takes the schema; the index name stays bare.
    case dbMSSQL:
    case dbPostgreSQL:
      r += "INDEX " + name + " ON " + (schema.empty() ? std::string() : QuoteName(schema) + ".") + table;
      break;
    case dbSybaseASA:
      r += "INDEX " + name + " ON " + (CreatorName.empty() ? std::string("DBA") : QuoteName(CreatorName)) + "." +
           table;
      break;
    case dbOracle:
      // This branch returns early, so neither a column list nor the later Oracle clauses, such as
      // COMPRESS or NOLOGGING, are added.
      if (TableName.empty() && !ClusterName.empty()) {
        // A cluster index names its cluster and has no columns.
        r += "INDEX " + (schema.empty() ? std::string() : QuoteName(schema) + ".") + name + " ON CLUSTER " +
             (schema.empty() ? std::string() : QuoteName(schema) + ".") + QuoteName(ClusterName);
        std::string ts = TableSpaceClause(TableSpace);
        if (!TableSpaceName.empty()) r += "\r\nTABLESPACE " + TableSpaceName;
        if (!ts.empty()) r += "\r\n" + ts;
        return r;
      }
      if (!schema.empty())
        r += "INDEX " + QuoteName(schema) + "." + name + " ON " + QuoteName(schema) + "." + table;
      else
        r += "INDEX " + name + " ON " + table;
      break;
    case dbMySQL:
      r += "INDEX " + name;
      if (!IndexOptions.UsingText.empty()) r += " USING " + IndexOptions.UsingText;
      r += " ON " + table;
      break;
    default:
      r += "INDEX " + name + " ON " + table;
      break;
  }
  // A non-empty Body replaces the column list altogether. Oracle and the last branch append it as
  // it stands, so it must bring its own parentheses. For PostgreSQL, lower(name) on a descending
  // index becomes ((lower(name)) DESC).
  if (Body.empty())
    r += "(" + ColumnListText() + ")";
  else if (k == dbOracle)
    r += Body;
  else if (k == dbPostgreSQL || k == dbMySQL)
    // The expression in parentheses of its own, as one element of the list.
    r += "((" + rtl::Trim(Body) + ")" + (Descending ? " DESC" : "") + ")";
  else
    r += " COMPUTED BY" + Body;
  // MySQL has no included columns: the index is made without them.
  if (IncludeFields.Count() > 0 && k != dbMySQL) r += "\r\n  INCLUDE (" + IncludeListText() + ")";
  if (k == dbPostgreSQL && !WhereClause.empty()) r += "\r\nWHERE " + WhereClause;
  // The order is fixed: filter, then the WITH text, then the file group. WithClause is written as
  // stored, so it must hold its own keyword.
  if (k == dbMSSQL) {
    if (!WhereClause.empty()) r += "\r\nWHERE " + WhereClause;
    if (!WithClause.empty()) r += "\r\n   " + WithClause;
    if (!FileGroup.empty()) r += "\r\nON " + QuoteName(FileGroup);
  }
  if (k == dbOracle) {
    // These texts are written unquoted and as stored; IndexParameters must include its own
    // parentheses.
    if (!IndexTypeName.empty()) r += "\r\n   INDEXTYPE IS " + IndexTypeName;
    if (!IndexParameters.empty()) r += "\r\n   PARAMETERS " + IndexParameters;
    if (Compress) r += "\r\nCOMPRESS";
    if (NoCompress) r += "\r\nNOCOMPRESS";
    if (NoLogging) r += "\r\nNOLOGGING";
    if (!TableSpaceName.empty()) r += "\r\nTABLESPACE " + TableSpaceName;
  }
  std::string ts = TableSpaceClause(TableSpace);
  if (!ts.empty()) r += "\r\n" + ts;
  if (k == dbDB2 && AllowReverseScans) r += "\r\n  ALLOW REVERSE SCANS";
  return r;
}

std::string TIdxData::GetDropSQL() const {
  std::string name = QuoteName(GetObjName());
  std::string table = QuoteName(TableName);
  const std::string& schema = GetSchemaName();
  switch (GetDatabaseType()) {
    // The index is named through its table, for example dbo.ORDERS.IX1 before quoting.
    case dbMSSQL:
      return "DROP INDEX " + (schema.empty() ? std::string() : QuoteName(schema) + ".") + table + "." + name;
    case dbSybaseASE: return "DROP INDEX " + table + "." + name;
    case dbSybaseASA:
      return "DROP INDEX " + (CreatorName.empty() ? std::string("DBA") : QuoteName(CreatorName)) + "." + table +
             "." + name;
    case dbMySQL: return "DROP INDEX " + name + " ON " + table;
    case dbPostgreSQL:
      // Without a schema the name stands alone (no leading point).
      return "DROP INDEX " + (schema.empty() ? std::string() : QuoteName(schema) + ".") + name;
    default: return TDbObj::GetDropSQL();
  }
}

// An index on an expression has no column list for a foreign key to match, so no keys are dropped
// for it. A unique index with a WHERE clause is passed on as not unique, since it does not
// guarantee uniqueness over the whole table.
void TIdxData::BeforeDrop() {
  TDbObj::BeforeDrop();
  TDatabaseType k = GetDatabaseType();
  // A foreign key may stand on a unique index (not on InterBase/Firebird or
  // Oracle, whose foreign keys reference keys) or, in MySQL, on any index.
  if (Body.empty() && !IsIBKind(k) && k != dbOracle)
    DropForeignKeysNeeding(*this, TableName, Fields, false, Unique && WhereClause.empty());
  if (IsIBKind(k))
    if (TCustomSQLExec* e = GetSQLExec()) e->AddReConnect();
}

// --- compare steps ------------------------------------------------------------

namespace {

void AddIndexStatement(TCompareStepContext& Cmp, const std::string& Text, const TIdxData& Idx) {
  if (Cmp.SQLExec != nullptr) Cmp.SQLExec->Add(Text, stStatement, Idx.GetObjName(), dboIndex, odbAlter, "", "");
}

}  // namespace

void CreateMissingIndexes(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  TCustomSQLExec* exec = Cmp.SQLExec;
  rtl::TStringList& list = Cmp.MObj->Idx;
  bool any = false;
  for (int i = 0; i < list.Count(); ++i) {
    auto* idx = static_cast<TIdxData*>(list.Objects(i));
    // Skips only an index that is both paired with a target index and marked as created; a paired
    // one not yet created is still made here.
    if (idx->GetRefObj() != nullptr && idx->GetObjCreated()) continue;
    if (!any && exec != nullptr) exec->AddComment("/* Create index... */");
    any = true;
    idx->EmitCreate();
    // The CREATE text carries no state, so an inactive index needs this second statement.
    if (!idx->Active) AddIndexStatement(Cmp, "ALTER INDEX " + Cmp.QuoteName(idx->GetObjName()) + " INACTIVE", *idx);
    if (Cmp.CompareObjects.Contains(coDescription) && !idx->Description.empty() && exec != nullptr)
      exec->AddDescription(idx);
  }
  if (any && exec != nullptr) exec->AddComment("\r\n");
}

void AlterIndexes(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  TCustomSQLExec* exec = Cmp.SQLExec;
  rtl::TStringList& list = Cmp.MObj->Idx;
  bool commented = false;
  auto comment = [&]() {
    if (!commented && exec != nullptr) exec->AddComment("/* Alter index (Drop, Create)... */");
    commented = true;
  };
  for (int i = 0; i < list.Count(); ++i) {
    auto* idx = static_cast<TIdxData*>(list.Objects(i));
    auto* cp = dynamic_cast<TIdxData*>(idx->GetRefObj());
    // An index without a counterpart is left to CreateMissingIndexes.
    if (cp == nullptr) continue;
    std::string a = idx->GetCreateSQL();
    std::string b = cp->GetCreateSQL();
    // For SQL Server, texts differing only in letter case count as equal, so ix1 against IX1
    // causes no re-creation.
    bool same = cp->GetDatabaseType() == dbMSSQL ? rtl::SameText(a, b) : a == b;
    // An unchanged index needs its description only when the two differ, which includes clearing
    // it. A re-created one needs it whenever the master has one.
    bool described = same ? idx->Description != cp->Description : !idx->Description.empty();
    if (!same) {
      comment();
      // The drop must come first, because the new index usually takes the same name.
      cp->EmitDrop();
      idx->EmitCreate();
      // A re-created index comes back in the master's state.
      if (!idx->Active)
        AddIndexStatement(Cmp, "ALTER INDEX " + Cmp.QuoteName(idx->GetObjName()) + " INACTIVE", *idx);
      // Keeps the target object in step with the script just written.
      cp->Active = idx->Active;
    } else if (idx->Active != cp->Active) {
      // The texts are equal here, so switching the state is enough and the index is not rebuilt.
      comment();
      AddIndexStatement(Cmp, "ALTER INDEX " + idx->GetQualifiedName() + (idx->Active ? " ACTIVE" : " INACTIVE"),
                        *idx);
      cp->Active = idx->Active;
    }
    // The drop took the description with it.
    if (Cmp.CompareObjects.Contains(coDescription) && described && exec != nullptr) exec->AddDescription(idx);
  }
  if (commented && exec != nullptr) exec->AddComment("\r\n");
}

void DropExtraIndexes(TCompareStepContext& Cmp) {
  if (Cmp.TObj == nullptr) return;
  TCustomSQLExec* exec = Cmp.SQLExec;
  rtl::TStringList& list = Cmp.TObj->Idx;
  bool any = false;
  for (int i = 0; i < list.Count(); ++i) {
    auto* idx = static_cast<TIdxData*>(list.Objects(i));
    // A target index no longer marked as created is passed over, so no second DROP is written for
    // it.
    if (idx->GetRefObj() != nullptr || !idx->GetObjCreated()) continue;
    if (!any && exec != nullptr) exec->AddComment("/* Drop Index... */");
    any = true;
    idx->EmitDrop();
  }
  if (any && exec != nullptr) exec->AddComment("\r\n");
}

}  // namespace xds
