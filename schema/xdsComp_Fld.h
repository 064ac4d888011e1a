// Column comparison and alteration: the per-column pass that AlterTables
// runs over the paired tables, and the alteration of one column pair in the
// way the target server kind allows it. InterBase/Firebird alters with
// ALTER COLUMN, or rewrites its system tables where the server and the
// caller allow it; the other kinds use their ALTER forms, MySQL also
// restores the column order. A change that cannot be made is written into
// the script as a comment; a change that may lose data or that rewrites
// system tables is reported in the comparer's warnings list, with the
// statement (or comment) that carries it.
#pragma once

#include "schema/xdsComp_Tbl.h"

namespace xds {

// The per-column pass: over the master's tables with a counterpart (not
// those the table step made again), the columns present on both sides whose
// name-and-definition texts differ are altered by the routine of the
// comparison's server kind (none for DB2 and the kinds without a routine),
// then their descriptions are written when they differ. This is the routine
// that AlterTables runs (see SetAlterTableColumnsRoutine).
void AlterPairedTableColumns(TCompareStepContext& Cmp);

// Whether a change may lose values of the target column T in the master
// column M's definition (domain-typed sides by their domain's type): a
// shorter or national-to-plain string, a narrower number or fewer decimals,
// a wider to a narrower date or time, a number or date into a string too
// short for it, any other change of type family, or a stored column made
// computed. Such a change is made only where the caller allows type
// conversions (the comparer's AllowDataTypeConversion); otherwise it is
// written as a comment with a warning.
bool ConversionLosesData(const TFldData& M, const TFldData& T);

// --- InterBase/Firebird --------------------------------------------------

// AllowDataTypeConversion is on and the server lets its system tables be
// written: never on Firebird 3 or 4.
bool CanPatchSystemTables(const TCompareStepContext& Cmp);
// 1 the conversion from T's type to M's is allowed, 0 same type, -1 not
// allowed (among them every conversion that may lose data).
int IBTypeConversionSafety(const TFldData& M, const TFldData& T);
// The alteration of one pair; sets Changed when it wrote a change comment
// that the pass closes with a blank line.
void AlterIBColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, bool& Changed, TFldData& T);
// ALTER TABLE ... ALTER COLUMN ... TYPE, or the comment why not.
void AlterIBColumnType(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T);
// The system-table rewrite of a column's type or domain where
// CanPatchSystemTables holds; otherwise a comment naming the column and the
// change, and a warning.
void PatchIBColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T);

// --- the other server kinds ----------------------------------------------

void AlterOracleColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T);
void AlterMSSQLColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T);
void AlterMySQLColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T);
void AlterPGColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T);
void AlterASAColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T);
void AlterASEColumn(TCompareStepContext& Cmp, TTblData& Table, TFldData& M, TFldData& T);
// MS SQL Server converts T's type to M's implicitly.
bool MSSQLCanConvert(const TFldData& M, const TFldData& T);
// Each master column the target has by now (paired, or added at its end)
// whose position among them the target holds another name at is moved
// there (MODIFY COLUMN ... AFTER / FIRST, names quoted); target columns the
// master lacks are dropped later. A moved column that also changes takes
// its new definition with the move unless that change is refused.
void ReorderMySQLColumns(TCompareStepContext& Cmp, TTblData& Master, TTblData& Target);

}  // namespace xds
