// Test support: the links a dialect parser makes after reading a whole
// schema (indexes and constraints to their table and columns, foreign keys
// to the referenced table, its columns and the key they reference), for
// collections that tests fill from a catalogue.
#pragma once

#include "schema/xdsCompObj.h"

namespace xds::test {

inline void LinkKeysAsTheParserDoes(TObjs& O) {
  auto link = [&O](TDbObj* User, const std::string& Table, const std::string& Schema, const rtl::TStringList& Columns) {
    TDbObj* t = O.FindTable(Schema.empty() ? Table : Schema + "." + Table);
    if (t == nullptr) return;
    O.RegisterDependency(User, t, "", 0, 0);
    for (int i = 0; i < Columns.Count(); ++i) O.RegisterDependency(User, t, Columns.Strings(i), 0, 0);
  };
  for (int i = 0; i < O.Idx.Count(); ++i) {
    auto* x = static_cast<TIdxData*>(O.Idx.Objects(i));
    link(x, x->TableName, x->GetSchemaName(), x->Fields);
  }
  for (int i = 0; i < O.Ctr.Count(); ++i) {
    auto* c = static_cast<TCtrData*>(O.Ctr.Objects(i));
    link(c, c->TableName, c->GetSchemaName(), c->Fields);
    if (c->ConstraintType != ctForeignKey) continue;
    link(c, c->RefTableName, c->RefSchemaName.empty() ? c->GetSchemaName() : c->RefSchemaName, c->RefFields);
    for (int j = 0; j < O.Ctr.Count(); ++j) {
      auto* k = static_cast<TCtrData*>(O.Ctr.Objects(j));
      if ((k->ConstraintType == ctPrimaryKey || k->ConstraintType == ctUnique) && k->TableName == c->RefTableName &&
          k->FieldListText() == c->RefFieldListText())
        O.RegisterDependency(c, k, "", 0, 0);
    }
  }
}

}  // namespace xds::test
