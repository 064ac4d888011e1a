// TTblData: a table: its ordered columns (TFldData) and the table options of
// each server kind. Writes CREATE TABLE (MySQL with its keys, indexes and
// generated columns inline) and DROP TABLE, creates its computed columns
// after the table itself, and neutralises what hangs on it before it is
// dropped. The table
// compare steps are in schema/xdsComp_Tbl.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/xdsClasses.h"
#include "schema/xdsFldData.h"

namespace xds {

class TTblData : public TDbObj {
 public:
  // The column list pairs names by the case rule of the server's column
  // names: without case for MySQL, else by the rule of the collection's
  // table list (without case for MS SQL Server, SQL Anywhere and ASE).
  explicit TTblData(TCustomObjs* AObjs = nullptr);
  // Frees each column in its own guard: a failure is shown in the message
  // box ("Destroy <class>: <text>") and the next column is freed.
  ~TTblData() override;
  const char* ClassName() const override { return "TTblData"; }
  TKindList GetKindList() const override { return klTbl; }
  // A table without a name shows its SysName (never its CREATE text).
  std::string GetCaption() const override { return GetObjName().empty() ? SysName : TDbObj::GetCaption(); }

  TDbObj* FindField(const std::string& Name) const override {
    int i = Fields.IndexOf(Name);
    return i < 0 ? nullptr : static_cast<TDbObj*>(Fields.Objects(i));
  }
  void GetParts(std::vector<TDbObj*>& Parts) const override {
    for (int i = 0; i < Fields.Count(); ++i) Parts.push_back(static_cast<TDbObj*>(Fields.Objects(i)));
  }
  bool GetSkipComputed() const override { return SkipComputed; }
  void SetSkipComputed(bool Value) override { SkipComputed = Value; }

  // MySQL: MySQLCreateTableText; other kinds "CREATE " and CreateTableBody.
  // Throws rtl::Exception with CreateError when the table cannot be written.
  std::string GetCreateStatement() const override;
  std::string GetCreateSQL() const override { return GetCreateStatement(); }
  std::string GetDropSQL() const override { return "DROP TABLE " + GetQualifiedName(); }
  // A created table adds its computed columns that can be created now; a
  // table not created writes its CREATE TABLE, or reports CreateError once
  // through the executor's error path and writes nothing.
  void EmitCreate() override;
  void BeforeCreate() override;
  void BeforeDrop() override;

  // Column i of the table.
  TFldData* Field(int Index) const { return static_cast<TFldData*>(Fields.Objects(Index)); }
  // Appends a column (owned by the table) and makes the table its owner.
  TFldData* AddField(std::unique_ptr<TFldData> Fld);

  // Why the CREATE TABLE cannot be written in the effective server kind (no
  // name; no column, where the server needs one; a column's
  // DefinitionError); empty when it can.
  std::string CreateError() const;
  // Columns added to the existing table by this comparison, in the order
  // their ALTER TABLE ... ADD was written (each then stands last).
  void NoteColumnAdded(TFldData* Fld) { FAddedColumns.push_back(Fld); }
  const std::vector<TFldData*>& AddedColumns() const { return FAddedColumns; }
  void ClearAddedColumns() { FAddedColumns.clear(); }

  // Sets the flag; the counterpart's flag becomes true whatever the value.
  void SetColumnOrderChanged(bool Value);
  // Marks every view that uses the table for re-creation.
  void MarkDependentViewsRecreate();
  bool HasIdentityColumn() const;
  // "TABLE <name> (<columns>)" with the table options of the server kind.
  std::string CreateTableBody() const;
  // CREATE TABLE with the primary and unique keys and the indexes of the
  // table inline; marks them created.
  std::string MySQLCreateTableText() const;

  bool SkipComputed = false;
  bool ColumnOrderChanged = false;
  TTableSpace TableSpace;
  TMySQLTableOptions MySQLOptions;
  rtl::TStringList Fields{true};  // columns in order, keyed by name, owned
  bool Matched = false;
  bool Identical = false;
  std::string ExternalFile;
  bool GlobalTemporary = false;
  std::uint8_t OnCommit = 0;  // 0 none, 1 DELETE ROWS, 2 PRESERVE ROWS
  bool Temporary = false;
  std::string OfType;
  std::string AsQuery;
  std::string NestedTable;
  std::string ExtraClause;
  std::string StoreAs;
  std::string Storage;
  std::string ClusterName;
  std::string ClusterColumns;
  std::string LobClause;
  bool NoLogging = false;
  bool Compress = false;
  std::string TableSpaceName;
  std::string PartitionColumns;
  std::string PartitionText;
  bool WithOids = false;

 private:
  bool FInCreate = false;  // in its own create walk: not entered again
  bool FErrorReported = false;  // CreateError went to the error path once
  std::vector<TFldData*> FAddedColumns;  // owned by Fields
  void SetFieldsCaseRule();
  // SkipComputed applies: a MySQL generated column uses nothing that could
  // still wait for its creation, so a MySQL CREATE TABLE writes it in place.
  bool LeavesComputedOut() const { return SkipComputed && GetDatabaseType() != dbMySQL; }
};

}  // namespace xds
