// TTblData: a table: its ordered columns (TFldData) and the table options of
// each server kind. Writes CREATE TABLE (MySQL with its keys and indexes
// inline) and DROP TABLE, creates its computed columns after the table
// itself, and neutralises what hangs on it before it is dropped. The table
// compare steps are in schema/xdsComp_Tbl.h.
#pragma once

#include <memory>
#include <string>

#include "core/xdsClasses.h"
#include "schema/xdsFldData.h"

namespace xds {

class TTblData : public TDbObj {
 public:
  // The column list ignores case when the table's effective kind is MS SQL Server.
  explicit TTblData(TCustomObjs* AObjs = nullptr);
  // Frees each column in its own guard: a failure is shown in the message
  // box ("Destroy <class>: <text>") and the next column is freed.
  ~TTblData() override;
  const char* ClassName() const override { return "TTblData"; }
  TKindList GetKindList() const override { return klTbl; }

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
  std::string GetCreateStatement() const override;
  std::string GetCreateSQL() const override { return GetCreateStatement(); }
  std::string GetDropSQL() const override { return "DROP TABLE " + GetQualifiedName(); }
  // A created table adds its computed columns that can be created now; a
  // table not created writes its CREATE TABLE.
  void EmitCreate() override;
  void BeforeCreate() override;
  void BeforeDrop() override;

  // Column i of the table.
  TFldData* Field(int Index) const { return static_cast<TFldData*>(Fields.Objects(Index)); }
  // Appends a column (owned by the table) and makes the table its owner.
  TFldData* AddField(std::unique_ptr<TFldData> Fld) {
    Fld->TableName = GetObjName();
    Fld->OwnerObject = this;
    Fld->Position = Fields.Count();
    TFldData* f = Fld.get();
    Fields.AddObject(f->GetObjName(), Fld.release());
    return f;
  }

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
};

}  // namespace xds
