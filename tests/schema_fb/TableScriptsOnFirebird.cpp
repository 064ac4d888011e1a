// Whole update scripts of the table steps run by the executor on an embedded
// Firebird 3 target that holds rows; the target is then read back from its
// catalogue and compared again, which must leave nothing to do.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_IBX.h"
#include "tests/fixtures/Firebird.h"
#include "tests/schema/Catalogue.h"
#include "tests/schema/CompareRig.h"
#include "tests/schema/TableFixture.h"

namespace xds {
namespace {

using test::Joined;

using Texts = std::vector<std::string>;

class TableScriptsOnFirebird : public ::testing::Test {
 protected:
  void SetUp() override {
    Target = Dir.CreateDatabase("target.fdb");
    Opts.DatabaseName = Target;
    Opts.UserName = "SYSDBA";
    Opts.Protocol = ptLocal;
  }

  void Configure(TObjs& O) const {
    O.ConnectionOptions.Assign(&Opts);
    O.IBServerOptions.SQLServerVersion = st_Firebird_30;
    O.IBServerOptions.SQLDialect = 3;
    O.IBServerOptions.SetDBCharSet("UTF8");
  }

  // Compares Master with the target as Fill fills it (positions rewritten).
  void Compare(test::CompareRig& Rig, const std::function<void(test::Side&)>& Master,
               const std::function<void(TObjs&)>& Fill) const {
    Rig.diff.GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
    Rig.diff.GetIBServerOptions()->GetIBCompareOptions()->UpdateFieldPosition = true;
    Rig.mx.Fill = [&](TObjs& O) {
      O.IBServerOptions.SQLServerVersion = st_Firebird_30;
      test::Side s{O};
      Master(s);
    };
    Rig.tx.Fill = [&](TObjs& O) {
      Configure(O);
      Fill(O);
    };
    Rig.diff.ExtractAndCompareDatabases();
  }

  // Compares Master with the target as Target fills it and runs the script
  // on the target database; the script's lines.
  Texts CompareAndRun(const std::function<void(test::Side&)>& Master,
                      const std::function<void(test::Side&)>& Target) {
    test::CompareRig rig(dbInterBase);
    Compare(rig, Master, [&](TObjs& O) {
      test::Side s{O};
      Target(s);
    });
    rtl::TStringList lines;
    rig.exec.GetScript(&lines, false);
    Texts script;
    for (int i = 0; i < lines.Count(); ++i) script.push_back(lines.Strings(i));
    TXDSConnection conn;
    test::UseFirebird(conn, Opts);
    rig.exec.SetXDSConnection(&conn);
    EXPECT_TRUE(rig.exec.ExecuteScript()) << Joined(rig.errors) << Joined(script);
    EXPECT_TRUE(rig.errors.empty()) << Joined(rig.errors) << Joined(script);
    rig.exec.SetXDSConnection(nullptr);
    return script;
  }

  // The statements beyond the script header of a comparison of Master with
  // the target as its catalogue now reads.
  Texts Leftovers(const std::function<void(test::Side&)>& Master) {
    test::CompareRig rig(dbInterBase);
    Compare(rig, Master, [this](TObjs& O) { ReadTables(O); });
    Texts r;
    for (int i = 0; i < rig.exec.GetStatementsCount(); ++i) {
      const TStatement* st = rig.exec.GetStatements(i);
      if (st->ObjType != dboUnknown) r.push_back(st->Text.Text());
    }
    return r;
  }

  // Tables and columns as the catalogue holds them: names, type codes,
  // lengths, nullability, computed sources, defaults, temporary kinds.
  void ReadTables(TObjs& O) const {
    test::Side s{O};
    for (const Texts& t : Rows("SELECT TRIM(RDB$RELATION_NAME), RDB$RELATION_TYPE FROM RDB$RELATIONS "
                               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL",
                               2)) {
      TTblData* tbl = s.Table(t[0]);
      tbl->GlobalTemporary = t[1] == "4" || t[1] == "5";
      tbl->OnCommit = t[1] == "4" ? 2 : t[1] == "5" ? 1 : 0;
    }
    for (const Texts& c : Rows("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
                               "COALESCE(F.RDB$FIELD_SUB_TYPE, 0), COALESCE(F.RDB$CHARACTER_LENGTH, 0), "
                               "COALESCE(RF.RDB$NULL_FLAG, 0), CAST(F.RDB$COMPUTED_SOURCE AS VARCHAR(200)), "
                               "CAST(RF.RDB$DEFAULT_SOURCE AS VARCHAR(200)), COALESCE(RF.RDB$IDENTITY_TYPE, -1) "
                               "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                               "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                               "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL "
                               "ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION",
                               9)) {
      auto* tbl = static_cast<TTblData*>(O.FindTable(c[0]));
      TFldData* f = s.Column(tbl, c[1], 0, std::stoi(c[4]));
      f->DataType = f->TypeFromIBFieldType(std::stoi(c[2]), std::stoi(c[3]));
      f->Body = c[6];
      f->Nullable = c[5] == "0";
      if (c[7].rfind("DEFAULT ", 0) == 0) f->DefaultValue = c[7].substr(8);
      f->Identity = c[8] != "-1";
    }
  }

  std::vector<Texts> Rows(const std::string& Sql, int Columns) const {
    TXDSConnection c;
    test::UseFirebird(c, Opts);
    c.SetConnected(true);
    EXPECT_TRUE(c.GetConnected());
    std::unique_ptr<TXDSQuery> q(c.CreateQuery(nullptr));
    q->GetSQL()->SetText(Sql);
    q->Open();
    std::vector<Texts> r;
    for (; !q->GetEof(); q->Next()) {
      Texts row;
      for (int i = 0; i < Columns; ++i) row.push_back(rtl::Trim(q->GetFields()->Fields(i)->AsString()));
      r.push_back(row);
    }
    q->Close();
    return r;
  }
  Texts Column(const std::string& Sql) const {
    Texts r;
    for (const Texts& row : Rows(Sql, 1)) r.push_back(row[0]);
    return r;
  }

  test::FirebirdDir Dir;
  std::string Target;
  TConnectionOptions Opts;
};

// The tables of both sides. The target: T keeps its rows over a commit, W
// has a column X that its computed column reads. The master: T deletes its
// rows at commit (U's computed column reads it), W lost X and its computed
// column reads A; N is new, with an identity column, a double-quoted default
// and a computed column written with what a computed column cannot take.
void Tables(test::Side& s, bool Master) {
  TTblData* t = s.Table("T");
  s.Column(t, "ID", 1);
  t->GlobalTemporary = true;
  t->OnCommit = Master ? 1 : 2;
  TTblData* u = s.Table("U");
  s.Column(u, "ID", 1);
  s.Uses(s.Computed(u, "C", 2, "((SELECT COUNT(*) FROM T))"), t);
  u->GlobalTemporary = true;
  u->OnCommit = 1;
  TTblData* w = s.Table("W");
  s.Column(w, "A", 1);
  if (!Master) s.Column(w, "X", 1);
  s.Uses(s.Computed(w, "C", 2, Master ? "(A * 2)" : "(X * 2)"), w, {Master ? "A" : "X"});
  if (!Master) return;
  TTblData* n = s.Table("N");
  TFldData* id = s.Column(n, "ID", 1);
  id->Identity = true;
  id->Nullable = false;
  id->DefaultValue = "0";
  s.Column(n, "NAME", 14, 20)->DefaultValue = "\"say \"\"hi\"\"\"";
  TFldData* k = s.Computed(n, "K", 1, "(ID + 1)");
  k->Nullable = false;
  k->DefaultValue = "1";
  s.Uses(k, n, {"ID"});
}

void Master(test::Side& s) { Tables(s, true); }

TEST_F(TableScriptsOnFirebird, DroppedAndRemadeTablesBringBackTheComputedColumnsOfTheirUsers) {
  test::FirebirdDir::Execute(Target, {
                                         "CREATE GLOBAL TEMPORARY TABLE T (ID INTEGER) ON COMMIT PRESERVE ROWS",
                                         "CREATE GLOBAL TEMPORARY TABLE U (ID INTEGER, "
                                         "C COMPUTED BY ((SELECT COUNT(*) FROM T))) ON COMMIT DELETE ROWS",
                                         "CREATE TABLE W (A INTEGER, X INTEGER, C COMPUTED BY (X * 2))",
                                         "INSERT INTO W (A, X) VALUES (1, 10)",
                                         "INSERT INTO W (A, X) VALUES (2, 20)",
                                     });
  Texts script = CompareAndRun(Master, [](test::Side& s) { Tables(s, false); });
  const std::string context = Joined(script);
  EXPECT_EQ(Column("SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'"), (Texts{"5"}))
      << context;
  EXPECT_EQ(Column("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'U' "
                   "ORDER BY RDB$FIELD_POSITION"),
            (Texts{"ID", "C"}))
      << context;
  EXPECT_EQ(Column("SELECT A || ':' || C FROM W ORDER BY A"), (Texts{"1:2", "2:4"})) << context;
  test::FirebirdDir::Execute(Target, {"INSERT INTO N DEFAULT VALUES"});
  EXPECT_EQ(Column("SELECT NAME || '|' || K FROM N"), (Texts{"say \"hi\"|2"})) << context;
  EXPECT_EQ(Leftovers(Master), Texts{});
}

}  // namespace
}  // namespace xds
