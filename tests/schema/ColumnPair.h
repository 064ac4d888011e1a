// Test support for the column alteration: one table T with one column C on
// both sides of a comparison of one server kind, paired as the comparer
// pairs them, the comparer's options and its warnings list.
#pragma once

#include <string>
#include <vector>

#include "core/xdsSchemaDiffBase.h"
#include "schema/xdsComp_Fld.h"
#include "tests/schema/TableFixture.h"

namespace xds::test {

struct ColumnPair {
  Compare P;
  TCustomSchemaDiff Diff;
  TTblData* MTable;
  TTblData* TTable;
  TFldData* M;
  TFldData* T;

  // Allow: AllowDataTypeConversion; Charsets: FldCharsetCompare (both
  // collections and the comparer's options, database character set UTF8).
  ColumnPair(TDatabaseType Kind, TIBSQLServerVersionType Version, bool Allow = false, bool Charsets = false,
             const std::string& Table = "T", const std::string& Column = "C", std::uint8_t Type = 1)
      : P(Kind, Version) {
    for (TObjs* o : {&P.master, &P.target}) {
      o->IBServerOptions.GetIBCompareOptions()->AllowDataTypeConversion = Allow;
      o->IBServerOptions.GetIBCompareOptions()->FldCharsetCompare = Charsets;
      o->IBServerOptions.SetDBCharSet("UTF8");
    }
    P.cmp.Comparer = &Diff;
    Diff.DatabaseType = Kind;
    MTable = P.M.Table(Table);
    TTable = P.T.Table(Table);
    Compare::Pair(MTable, TTable);
    M = P.M.Column(MTable, Column, Type);
    T = P.T.Column(TTable, Column, Type);
    Compare::Pair(M, T);
  }

  // Table matching, then the per-column pass of AlterTables.
  std::vector<std::string> Run() {
    MatchTables(P.cmp);
    AlterTableColumns(P.cmp);
    return P.Script();
  }
  // The warnings, each with " @" and the first line of its statement, or
  // " @-" without one.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> r;
    for (int i = 0; i < Diff.WrnScript.Count(); ++i) {
      auto* s = static_cast<TStatement*>(Diff.WrnScript.Objects(i));
      r.push_back(Diff.WrnScript.Strings(i) + " @" + (s == nullptr ? "-" : s->Text.Strings(0)));
    }
    return r;
  }
};

}  // namespace xds::test
