// Test support for keys: the dependency links the readers register for the
// constraints of a collection (a key on its table and columns, a foreign key
// also on the referenced table and columns, never on the referenced key), and
// a comparison whose script runs on a real target.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/connection/xdsDBEngine.h"
#include "schema/xdsCompObj.h"
#include "tests/schema/CompareRig.h"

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

// Compares the collections that Master and Target fill, with their keys
// linked as the readers link them, runs the script through Conn and returns
// it; a failed statement fails the test.
inline std::string CompareAndRun(CompareRig& Rig, TXDSConnection& Conn, const std::function<void(TObjs&)>& Master,
                                 const std::function<void(TObjs&)>& Target) {
  Rig.mx.Fill = [&](TObjs& O) {
    Master(O);
    LinkKeysAsReader(O);
  };
  Rig.tx.Fill = [&](TObjs& O) {
    Target(O);
    LinkKeysAsReader(O);
  };
  Rig.diff.ExtractAndCompareDatabases();
  rtl::TStringList lines;
  Rig.exec.GetScript(&lines, false);
  const std::string script = lines.Text();
  Rig.exec.SetXDSConnection(&Conn);
  const bool ran = Rig.exec.ExecuteScript();
  std::string errors;
  for (const std::string& e : Rig.errors) errors += e + "\n";
  EXPECT_TRUE(ran) << errors << script;
  EXPECT_TRUE(Rig.errors.empty()) << errors << script;
  return script;
}

}  // namespace xds::test
