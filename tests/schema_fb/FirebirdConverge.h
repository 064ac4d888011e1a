// Test support for update scripts run on embedded Firebird 3: connections and
// queries of a database file; a master and a target database made from a DDL
// fixture, read into collections by the test's reader, the comparison run
// whole on the target, and the check that the catalogues then agree and a
// second comparison has nothing left to do.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_IBX.h"
#include "tests/fixtures/DdlFixture.h"
#include "tests/fixtures/Firebird.h"
#include "tests/schema/Catalogue.h"
#include "tests/schema/ConvergeRig.h"

namespace xds::test {

using Texts = std::vector<std::string>;
using Rows = std::vector<Texts>;

inline TConnectionOptions FirebirdOptions(const std::string& Path) {
  TConnectionOptions o;
  o.DatabaseName = Path;
  o.UserName = "SYSDBA";
  o.Protocol = ptLocal;
  return o;
}

// Every row of the query on the connected C, each column as text (NULL as
// ""), trimmed unless Trim is off.
inline Rows QueryTexts(TXDSConnection& C, const std::string& Sql, bool Trim = true) {
  std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
  q->GetSQL()->SetText(Sql);
  q->Open();
  Rows r;
  for (; !q->GetEof(); q->Next()) {
    Texts row;
    for (int i = 0; i < q->GetFields()->Count(); ++i) {
      const std::string v = q->GetFields()->Fields(i)->AsString();
      row.push_back(Trim ? rtl::Trim(v) : v);
    }
    r.push_back(row);
  }
  q->Close();
  return r;
}

// QueryTexts on a connection of its own to the database Path.
inline Rows FirebirdQuery(const std::string& Path, const std::string& Sql, bool Trim = true) {
  TXDSConnection c;
  UseFirebird(c, FirebirdOptions(Path));
  c.SetConnected(true);
  EXPECT_TRUE(c.GetConnected());
  return QueryTexts(c, Sql, Trim);
}

// The first column of each row.
inline Texts FirstColumn(const Rows& R) {
  Texts r;
  for (const Texts& row : R) r.push_back(row.empty() ? std::string() : row[0]);
  return r;
}

// One line per row of each query: the columns followed by "|", line breaks
// as CR LF (the form the readers give texts).
inline Texts FirebirdSignature(const std::string& Path, const std::vector<std::string>& Queries) {
  Texts r;
  for (const std::string& q : Queries)
    for (const Texts& row : FirebirdQuery(Path, q)) {
      std::string line;
      for (const std::string& v : row) line += rtl::NormalizeLineBreaks(v) + "|";
      r.push_back(line);
    }
  return r;
}

class FirebirdConverge : public ::testing::Test {
 protected:
  using Reader = void (*)(const std::string& Path, TObjs& O);

  // Makes both databases of the fixture and the run between them; Read
  // fills a collection from a database's catalogue. A client script (SET
  // TERM, CR LF kept) is read with LoadDdlFixture, else with LoadDdlCase.
  void Make(const std::string& Fixture, Reader Read, bool ClientScript = false) {
    const DdlCase ddl = ClientScript ? LoadDdlFixture(Fixture) : LoadDdlCase(Fixture);
    Master = Dir.CreateDatabase("master.fdb");
    Target = Dir.CreateDatabase("target.fdb");
    FirebirdDir::Execute(Master, ddl.Master);
    FirebirdDir::Execute(Target, ddl.Target);
    Run.Kind = dbInterBase;
    Run.Configure = [](CompareRig& Rig) { Rig.diff.GetIBServerOptions()->SQLServerVersion = st_Firebird_30; };
    Run.ReadMaster = [this, Read](TObjs& O) { Read(Master, O); };
    Run.ReadTarget = [this, Read](TObjs& O) {
      TConnectionOptions o = FirebirdOptions(Target);
      O.ConnectionOptions.Assign(&o);
      Read(Target, O);
    };
    Run.ConnectTarget = [this](TXDSConnection& C) { UseFirebird(C, FirebirdOptions(Target)); };
  }

  // After the run: the catalogues agree on the queries and a new
  // comparison writes nothing.
  void ExpectConverged(const std::vector<std::string>& Signature) {
    EXPECT_EQ(ConvergeRun::Joined(FirebirdSignature(Target, Signature)),
              ConvergeRun::Joined(FirebirdSignature(Master, Signature)))
        << Run.Script;
    EXPECT_EQ(ConvergeRun::Joined(Run.Leftovers()), "") << Run.Script;
  }

  FirebirdDir Dir;
  std::string Master, Target;
  ConvergeRun Run;
};

}  // namespace xds::test
