// TIdxData: one index of a table: its columns (order, MySQL prefix length),
// uniqueness, the index kinds of each server, included columns, filters,
// storage clauses and the InterBase/Firebird ACTIVE state. Filed in the
// collection's index list; writes CREATE / DROP INDEX per server kind. A
// changed index is dropped and created again; a change of the active state
// alone is written as ALTER INDEX ... ACTIVE / INACTIVE.
#pragma once

#include <string>

#include "core/xdsClasses.h"

namespace xds {

struct TCompareStepContext;
class TCustomSchemaDiff;

class TIdxData : public TDbObj {
 public:
  explicit TIdxData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboIndex; }
  ~TIdxData() override { ClearColumns(); }
  const char* ClassName() const override { return "TIdxData"; }
  TKindList GetKindList() const override { return klIdx; }
  std::string GetTableName() const override { return TableName; }

  // MySQL and ASE: table "." name; SQL Anywhere: owner "." table "." name
  // (index names are unique per table); else the base key.
  std::string GetKeyName() const override;
  std::string GetCreateSQL() const override;
  std::string GetDropSQL() const override;
  // The base walk; an index the server cannot make (NotMadeOnServer) is
  // written as a comment (NotMadeComment) and stays not created.
  void EmitCreate() override;
  // The base handling, then the foreign keys that stand on the index
  // (DropForeignKeysNeeding), then a reconnect for InterBase/Firebird.
  void BeforeDrop() override;

  // An index on an expression for MySQL, which has none.
  bool NotMadeOnServer() const;
  std::string NotMadeComment() const;

  // Quoted column names, with the MySQL prefix length and " DESC" from each
  // column object (outside InterBase/Firebird also after every column of a
  // descending index), joined by ", ".
  std::string ColumnListText() const;
  std::string IncludeListText() const;
  // Frees the column objects of both lists and empties them.
  void ClearColumns();

  TTableSpace TableSpace;
  bool Unique = false;
  bool Bitmap = false;
  bool Descending = false;
  std::string TableName;          // the indexed table
  rtl::TStringList Fields{true};  // column names in order; an entry may carry an owned TFldData
  bool Active = true;
  std::int32_t SegmentCount = 0;
  bool Clustered = false;
  std::string FileGroup;
  bool PrimaryXml = false;
  bool XmlIndex = false;
  rtl::TStringList IncludeFields{true};
  std::string WithClause;
  TIndexOptions ExtraIndexOptions;
  std::string WhereClause;
  std::string IndexTypeName;
  std::string IndexParameters;
  std::string ClusterName;
  bool NoLogging = false;
  std::string TableSpaceName;
  bool Compress = false;
  bool NoCompress = false;
  TIndexOptions IndexOptions;  // UsingText is the method written after " USING " (MySQL)
  bool FullText = false;
  bool Spatial = false;
  bool AllowReverseScans = false;
};

// Compare steps: create the master's missing indexes (inactive ones set
// INACTIVE), re-create changed ones or switch their active state, drop the
// target's indexes that the master lacks.
void CreateMissingIndexes(TCompareStepContext& Cmp);
void AlterIndexes(TCompareStepContext& Cmp);
void DropExtraIndexes(TCompareStepContext& Cmp);
// The comparer form (schema/xdsComp_Tbl.cpp).
void CreateMissingIndexes(TCustomSchemaDiff& Comparer);
void AlterIndexes(TCustomSchemaDiff& Comparer);
void DropExtraIndexes(TCustomSchemaDiff& Comparer);

}  // namespace xds
