// What the column alteration routines share (schema/xdsComp_Fld*.cpp): one
// column pair with the names its statements write, and the ways of adding a
// statement, a comment and a warning for it.
#pragma once

#include <string>

#include "schema/xdsComp_Fld.h"

namespace xds {

struct TColumnAlter {
  TCompareStepContext& Cmp;
  TTblData& Table;  // the master table
  TFldData& M;      // the master column: the new definition
  TFldData& T;      // its counterpart in the target: the current definition

  // Names as stored.
  const std::string& TableName() const { return M.TableName; }
  const std::string& Column() const { return M.GetObjName(); }
  // Names quoted by the comparison's rule.
  std::string QTable() const { return Cmp.QuoteName(M.TableName); }
  std::string QColumn() const { return Cmp.QuoteName(M.GetObjName()); }

  // Adds a statement on the column (stStatement, odbAlter); null without an
  // executor or when the executor refuses it.
  TStatement* Alter(const std::string& Text) const;
  // Adds a DML statement on the table (stUpdate, odbUpdate).
  TStatement* Update(const std::string& Text) const;
  // Adds Text as a comment of By's dialect.
  TStatement* Comment(const TDbObj& By, const std::string& Text) const;
  // Adds Text verbatim as a comment statement.
  TStatement* RawComment(const std::string& Text) const;
  // A line of the comparer's warnings list with the statement that carries
  // the change (or none).
  void Warn(const std::string& Text, TStatement* Statement) const;
  // Prefix, then the table name, "(", the column name, ")" and "/".
  std::string Where(const std::string& Prefix) const { return Prefix + TableName() + "(" + Column() + ")" + "/"; }
  void MarkViews() const { Table.MarkDependentViewsRecreate(); }

  // The comparer's AllowDataTypeConversion.
  bool AllowConversion() const;
  // A change the caller did not allow because it may lose data: Text as a
  // comment ("Datatype conversion may lose data: ..."), and the warning.
  void RefuseLossy(const std::string& Text) const;
  // The DROP of T and the ADD of M (the reason M cannot be written, when it
  // cannot), for the comment of a refused remake.
  std::string RemakeText() const;
  // A column that becomes NOT NULL: its NULLs take the master's default
  // first, so that the NOT NULL holds for the rows already there.
  void FillNulls(const std::string& TableText) const;
};

}  // namespace xds
