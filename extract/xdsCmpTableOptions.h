// TCmpTableOptions: one side (master or target) of the table data comparer:
// the table, its connection, the column lists the user gives and the working
// lists a run computes from them; column discovery from each server kind's
// catalogue, the select text that feeds the row merge, identifier quoting,
// and the SQL text of a row's values.
//
// Extraction layer; owned by TTableDataComparer (xdsTableDataComparer.h).
#pragma once

#include <string>
#include <vector>

#include "core/connection/xdsDBEngine.h"
#include "platform/db/DB.h"
#include "platform/rtl/Rtl.h"

namespace xds {

class TTableDataComparer;

// The database a message names: the connection's DatabaseName, else the
// database its connection string names, else "(the connection's default
// database)".
std::string DatabaseCaption(const TXDSCustomConnection* Connection);

class TCmpTableOptions : public rtl::TPersistent {
 public:
  // AComparer owns this object and outlives it.
  explicit TCmpTableOptions(TTableDataComparer* AComparer);
  TCmpTableOptions(const TCmpTableOptions&) = delete;
  TCmpTableOptions& operator=(const TCmpTableOptions&) = delete;
  const char* ClassName() const override { return "TCmpTableOptions"; }
  // From another TCmpTableOptions: the table name and the lists AllFields,
  // EffectiveDataFields, EffectiveKeyFields, DataFields, KeyFields and
  // ExcludeFields (not EffectiveExcludeFields, the connection or
  // AllowSystemTables). Any other class: EConvertError.
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;

  TTableDataComparer* GetComparer() const { return FComparer; }

  // Working lists of a run (look-ups ignore letter case).
  rtl::TStringList AllFields;
  rtl::TStringList EffectiveDataFields;
  rtl::TStringList EffectiveKeyFields;
  rtl::TStringList EffectiveExcludeFields;
  // The table of this side; normalised by ReadTableFields. A name may be
  // qualified by its schema or database ("s.t"); a part in double quotes is
  // taken as written.
  std::string TableName;
  // The connection of this side (kept equal to the comparer's); not owned.
  TXDSCustomConnection* Connection = nullptr;
  bool AllowSystemTables = false;  // stored only

  // Published lists given by the user; the writers copy.
  rtl::TStringList* GetKeyFields() const { return FKeyFields.get(); }
  rtl::TStringList* GetDataFields() const { return FDataFields.get(); }
  rtl::TStringList* GetExcludeFields() const { return FExcludeFields.get(); }
  void SetKeyFields(const rtl::TStringList* Value) { FKeyFields->Assign(Value); }
  void SetDataFields(const rtl::TStringList* Value) { FDataFields->Assign(Value); }
  void SetExcludeFields(const rtl::TStringList* Value) { FExcludeFields->Assign(Value); }

  // Decides the effective lists of this side (Query: this side's query, or
  // null for a side without a connection). False, reported through the
  // comparer, when the table is unknown or a list ends up empty.
  bool PrepareFields(TXDSQuery* Query);
  // Fills AllFields from the catalogue of the connection's server kind; true
  // at once without a query. Failures are reported and give false.
  bool ReadTableFields(TXDSQuery* Query);
  // The select text of this side: the data columns (and key columns the
  // data list lacks), ordered by the key columns.
  std::string BuildSelectSQL();
  // The names, each through QuoteFieldName unless empty or already in
  // double quotes, joined by ", ".
  std::string JoinFieldNames(const rtl::TStringList& List) const;
  std::string QuoteFieldName(const std::string& Name) const;
  // An identifier quoted for this side's server kind (the comparer's kind
  // for a side without a connection).
  std::string QuoteName(const std::string& Name) const;
  // The table name as written in statements (each part quoted).
  std::string QuotedTableName() const;

  // The SQL text of a field's current value for INSERT, UPDATE and WHERE
  // texts; for the master side OnGetDataValue may replace it.
  std::string FieldToSQL(const db::TField& Field);
  // The texts of the data columns of the query's current row, joined by ", ".
  std::string RowValuesToSQL(TXDSQuery* Query);

  // InterBase/Firebird: per effective key column, the ORDER BY term that
  // sorts it by the bytes of its UTF-8 text, the order the merge compares
  // (empty: the column sorts so as it is, or is not text). A text column
  // whose collation orders otherwise (case or accent folding, a language)
  // or whose character set's bytes do not follow its code points is cast to
  // UTF8 and then to OCTETS of that length.
  std::vector<std::string> IBByteOrderTerms(TXDSQuery* Query);

  // Server kind of this side's connection (dbAbstract without one).
  TDatabaseType DatabaseType() const;
  // Names as the result fields carry them (outer double quotes removed).
  static std::string FieldLookupName(const std::string& Name);

  // --- per-run state set by the comparer ---
  // Ordering expression per effective key column (empty: the quoted name).
  std::vector<std::string> KeyOrderTexts;
  // The select's fields of the current run: data columns by position, key
  // columns by key position (null while no select is open).
  std::vector<db::TField*> DataFieldRefs, KeyFieldRefs;
  // True when the lists of this side came from the catalogue (exact names).
  bool DataFromCatalogue = false, KeysFromCatalogue = false;

 private:
  friend class TTableDataComparer;
  void CopyFrom(const TCmpTableOptions& S);
  bool ReadColumns(TXDSQuery* Query, std::string& TableLiteral);
  bool DropBlobColumns(TXDSQuery* Query);
  void NormaliseTableName();
  void ReportMissingTable();

  TTableDataComparer* FComparer;
  std::unique_ptr<rtl::TStringList> FKeyFields = std::make_unique<rtl::TStringList>();
  std::unique_ptr<rtl::TStringList> FDataFields = std::make_unique<rtl::TStringList>();
  std::unique_ptr<rtl::TStringList> FExcludeFields = std::make_unique<rtl::TStringList>();
};

}  // namespace xds
