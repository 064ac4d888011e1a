// Test support for keys: the dependency links the readers register for the
// constraints of a collection (a key on its table and columns, a foreign key
// also on the referenced table and columns, never on the referenced key).
#pragma once

#include <string>

#include "schema/xdsCompObj.h"

namespace xds::test {

// The table key of a constraint's table in its collection.
inline std::string TableKey(const TObjs& O, const std::string& Schema, const std::string& Table) {
  const TDatabaseType k = O.GetDatabaseType();
  return (k == dbPostgreSQL || k == dbMSSQL) && !Schema.empty() ? Schema + "." + Table : Table;
}

// Registers the links of every key of the collection as a reader does.
inline void LinkKeysAsReader(TObjs& O) {
  for (int i = 0; i < O.Ctr.Count(); ++i) {
    auto* c = static_cast<TCtrData*>(O.Ctr.Objects(i));
    TTblData* t = O.FindTable(TableKey(O, c->GetSchemaName(), c->TableName));
    O.RegisterDependency(c, t, "", -1, -1);
    for (int f = 0; f < c->Fields.Count(); ++f) O.RegisterDependency(c, t, c->Fields.Strings(f), -1, -1);
    if (c->ConstraintType != ctForeignKey) continue;
    const std::string& schema = c->RefSchemaName.empty() ? c->GetSchemaName() : c->RefSchemaName;
    TTblData* r = O.FindTable(TableKey(O, schema, c->RefTableName));
    O.RegisterDependency(c, r, "", -1, -1);
    for (int f = 0; f < c->RefFields.Count(); ++f) O.RegisterDependency(c, r, c->RefFields.Strings(f), -1, -1);
  }
}

}  // namespace xds::test
