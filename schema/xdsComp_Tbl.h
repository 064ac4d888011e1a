// The table compare steps, in the order the comparer calls them: table and
// column matching, missing tables and columns, table alteration (with the
// column pass of the column-alteration work), extra columns and tables, and
// the column-order rewrite (InterBase/Firebird) or table re-creation (MS SQL
// Server). Each step is a free routine over what it reads from the comparer.
#pragma once

#include <functional>
#include <string>

#include "core/xdsSchemaDiffBase.h"
#include "schema/xdsCompObj.h"

namespace xds {

// What a compare step reads from the comparer: the master and target
// collections, the script executor, the compare set, the server kind of the
// comparison and the comparer's options. Comparer is the comparer itself
// (its warnings list and its error and log paths; null when a step runs
// without one); none of the links is owned. MakeCompareStepContext fills it
// from a comparer.
struct TCompareStepContext {
  TObjs* MObj = nullptr;
  TObjs* TObj = nullptr;
  TCustomSQLExec* SQLExec = nullptr;
  TCmpObjSetType CompareObjects = AllCmpObjTypes;
  TDatabaseType DatabaseType = dbAbstract;
  const TIBServerOptions* IBServerOptions = nullptr;        // SQLServerVersion, SQLDialect, compare options
  const TMSSQLServerOptions* MSSQLServerOptions = nullptr;  // UpdateColumnPosition
  TLogNextLineEvent OnLogNextLine;     // used when there is no comparer
  TErrorMessageEvent OnErrorMessage;  // used when there is no comparer
  TCustomSchemaDiff* Comparer = nullptr;

  // QuoteDbName with the comparison's kind and the InterBase options.
  std::string QuoteName(const std::string& Name) const;
  void DoLogNextLine(const std::string& Text) const;
  // The comparer's error path; without a comparer OnErrorMessage, else the
  // executor's, else the host message box.
  void DoErrorMessage(const std::string& Text) const;
};

// The view of a comparer: its collections (null when a collection is not a
// TObjs), executor, compare set, server kind and options.
TCompareStepContext MakeCompareStepContext(TCustomSchemaDiff& Comparer);

// The per-column pass that AlterTables runs: the column comparison and
// alteration (AlterPairedTableColumns, schema/xdsComp_Fld.h) unless another
// routine is set; setting an empty routine puts that one back.
using TAlterTableColumnsRoutine = std::function<void(TCompareStepContext& Cmp)>;
void SetAlterTableColumnsRoutine(TAlterTableColumnsRoutine Routine);
void AlterTableColumns(TCompareStepContext& Cmp);
// AlterTables drops the target table and creates the master's in its place
// (GLOBAL TEMPORARY or ON COMMIT differ): its columns need no alteration.
bool TableIsMadeAgain(const TTblData& M, const TTblData& T);

// Pairs the columns of each master table that has a counterpart and marks
// Matched / Identical.
void MatchTables(TCompareStepContext& Cmp);
void CreateMissingTables(TCompareStepContext& Cmp);
// Two passes of CreateTableFields: the tables with a counterpart with
// SkipComputed set, then every table with it cleared.
void CreateMissingFields(TCompareStepContext& Cmp);
// ALTER TABLE ADD of each column of the existing table that is not created; a
// column that fails is reported (DoErrorMessage) and skipped.
void CreateTableFields(TCompareStepContext& Cmp, TTblData& Table);
void AlterTables(TCompareStepContext& Cmp);
void DetectColumnOrderChange(TCompareStepContext& Cmp);
void DropExtraFieldsAndTables(TCompareStepContext& Cmp);
void UpdateFieldPositions(TCompareStepContext& Cmp);
void UpdateIBFieldPositions(TCompareStepContext& Cmp, TTblData& Table);
// Each master table whose column order the script leaves different from the
// master's (a column added last alone changes nothing) is made again.
void UpdateMSSQLColumnOrder(TCompareStepContext& Cmp);
// Copies the rows into a new table "xds$<name>" of the master's layout,
// drops the table only when the copy holds as many rows (else raises an
// error and keeps it), creates it again, copies the rows back and drops the
// copy only when they all came back. The foreign keys that refer to the
// table are dropped first; its keys, indexes, triggers and descriptions and
// those foreign keys are created again.
void RecreateMSSQLTable(TCompareStepContext& Cmp, TTblData& Table);

// The steps in the comparer form, as the comparer calls them.
void MatchTables(TCustomSchemaDiff& Comparer);
void CreateMissingTables(TCustomSchemaDiff& Comparer);
void CreateMissingFields(TCustomSchemaDiff& Comparer);
void AlterTables(TCustomSchemaDiff& Comparer);
void DropExtraFieldsAndTables(TCustomSchemaDiff& Comparer);
void UpdateFieldPositions(TCustomSchemaDiff& Comparer);

}  // namespace xds
