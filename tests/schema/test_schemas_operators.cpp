// Schemas, publications, operators and operator classes: their texts and
// compare steps, and their entries in the creation script.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "schema/xdsComp_Opr.h"
#include "schema/xdsComp_Sch.h"
#include "tests/schema/CompareRig.h"
#include "tests/schema/TableFixture.h"

namespace xds {
namespace {

using test::Compare;
using Texts = std::vector<std::string>;

// Files an object named Name in Schema after Set has filled it (its key may
// rest on what Set fills).
template <class T>
T* File(TObjs& O, const std::string& Name, const std::string& Schema = std::string(),
        const std::function<void(T&)>& Set = nullptr) {
  auto p = std::make_unique<T>(&O);
  p->SetSchemaName(Schema);
  p->SetObjName(Name);
  if (Set) Set(*p);
  // The raw pointer is read before the move, which leaves p empty. The collection takes the object
  // over, so callers must not delete it.
  T* r = p.get();
  EXPECT_TRUE(O.AddObj(std::unique_ptr<TDbObj>(std::move(p))));
  return r;
}

// Every operator here is called === in schema public, so two in one collection are told apart by
// their operand types alone. The operands are therefore set in the callback, before filing, and
// not on the returned object. An empty Left or Right means no operand on that side.
TOprData* Operator(TObjs& O, const std::string& Proc, const std::string& Left, const std::string& Right) {
  return File<TOprData>(O, "===", "public", [&](TOprData& R) {
    R.ProcedureName = Proc;
    R.LeftArg = Left;
    R.RightArg = Right;
  });
}

TEST(SchemaTexts, CreateAndDrop) {
  TObjs ms;
  ms.SetDatabaseType(dbMSSQL);
  auto* s = File<TSchData>(ms, "SALES");
  EXPECT_EQ(s->GetCreateSQL(), "CREATE SCHEMA SALES");
  s->SchemaOwner = "SALES";  // owned by a principal of its own name
  EXPECT_EQ(s->GetCreateSQL(), "CREATE SCHEMA SALES");
  // The clause appears only for an owner that differs from the schema's name: no owner and the
  // owner SALES both give the short text, BOB gives AUTHORIZATION BOB.
  s->SchemaOwner = "BOB";
  EXPECT_EQ(s->GetCreateSQL(), "CREATE SCHEMA SALES AUTHORIZATION BOB");
  EXPECT_EQ(s->GetDropSQL(), "DROP SCHEMA SALES");
  TObjs pg;
  pg.SetDatabaseType(dbPostgreSQL);
  // The mixed-case name is quoted, which keeps PostgreSQL from folding it to sales. The owner bob
  // does not show up in this CREATE text.
  auto* p = File<TSchData>(pg, "Sales");
  p->SchemaOwner = "bob";
  EXPECT_EQ(p->GetCreateSQL(), "CREATE SCHEMA \"Sales\"");
}

TEST(SchemaSteps, BuiltInSchemasAreNeverMadeOrDroppedAndNewOnesGetTheirDescription) {
  Compare c(dbPostgreSQL);
  c.cmp.DatabaseType = dbPostgreSQL;
  // Both schemas are marked new and described, yet only sales gets a CREATE and a COMMENT; public
  // gets neither.
  for (TSchData* s : {File<TSchData>(c.master, "public"), File<TSchData>(c.master, "sales")}) {
    s->Description = "described";
    c.MarkNew(s);
  }
  auto* kept = File<TSchData>(c.master, "kept");
  kept->Description = "new text";
  Compare::Pair(kept, File<TSchData>(c.target, "kept"));
  // Neither public nor legacy has a partner in the master, but DropExtraSchemas drops only legacy.
  File<TSchData>(c.target, "public");
  File<TSchData>(c.target, "legacy");
  c.master.UseTargetDialect = true;
  CreateMissingSchemas(c.cmp);
  AlterSchemas(c.cmp);
  DropExtraSchemas(c.cmp);
  EXPECT_EQ(c.Script(), (Texts{"CREATE SCHEMA sales", "COMMENT ON SCHEMA sales IS 'described'",
                               "COMMENT ON SCHEMA kept IS 'new text'", "DROP SCHEMA legacy"}));
}

TEST(SchemaSteps, MsSqlSystemSchemaIsOnlyDescribedAndFirebirdHasNoSchemaSteps) {
  Compare c(dbMSSQL);
  c.cmp.DatabaseType = dbMSSQL;
  c.target.MSSQLServerOptions.SQLServerVersion = st_MSSQL2008;
  auto* m = File<TSchData>(c.master, "DBO");
  m->SysName = "DBO";
  m->Description = "system";
  c.MarkNew(m);
  File<TSchData>(c.target, "GUEST")->SysName = "GUEST";
  c.master.UseTargetDialect = true;
  CreateMissingSchemas(c.cmp);
  DropExtraSchemas(c.cmp);
  // DBO is marked new and GUEST has no partner, which for ordinary schemas would mean a CREATE and
  // a DROP. The check stands before the pairing below, so the zero covers just these two steps.
  EXPECT_EQ(c.exec.GetStatementsCount(), 0);
  Compare::Pair(m, File<TSchData>(c.target, "DBO"));
  AlterSchemas(c.cmp);
  EXPECT_EQ(c.Script(), (Texts{"exec sys.sp_addextendedproperty @name=N'MS_Description', @value=N'system', "
                               "@level0type=N'SCHEMA', @level0name=N'DBO'"}));

  // S is new and T is extra, so PostgreSQL would get two statements from these calls; InterBase
  // gets none.
  Compare ib(dbInterBase);
  ib.MarkNew(File<TSchData>(ib.master, "S"));
  File<TSchData>(ib.target, "T");
  CreateMissingSchemas(ib.cmp);
  DropExtraSchemas(ib.cmp);
  EXPECT_EQ(ib.exec.GetStatementsCount(), 0);
}

// ORDERS is added first, yet ITEMS comes first in the texts and at index 0: the order of adding
// does not decide. ITEMS names two columns and is written as ITEMS(ID, QTY); ORDERS names none and
// gets no parentheses.
TPblData* Publication(TObjs& O, const std::string& Name) {
  auto* p = File<TPblData>(O, Name);
  p->CreatorName = "DBA";
  p->AddArticle("DBA", "ORDERS");
  TPblArtData* a = p->AddArticle("DBA", "ITEMS");
  a->Columns.Add("ID");
  a->Columns.Add("QTY");
  return p;
}

TEST(PublicationTexts, EachArticleOnItsOwnLine) {
  TObjs o;
  o.SetDatabaseType(dbSybaseASA);
  TPblData* p = Publication(o, "PUB");
  EXPECT_EQ(p->GetCreateSQL(), "CREATE PUBLICATION DBA.PUB (\r\n    TABLE DBA.ITEMS(ID, QTY), \r\n"
                               "    TABLE DBA.ORDERS\r\n)");
  EXPECT_EQ(p->GetDropSQL(), "DROP PUBLICATION DBA.PUB");
  EXPECT_EQ(p->AddArticle("DBA", "ITEMS"), p->Article(0));
}

TEST(PublicationSteps, ChangedIsDroppedAndMadeAgainAfterTheTablesItUses) {
  Compare c(dbSybaseASA);
  TPblData* m = Publication(c.master, "PUB");
  TPblData* t = Publication(c.target, "PUB");
  // Index 0 is ITEMS, so the target's PUB keeps only ORDERS and differs from the master's, which
  // costs it a DROP and a CREATE.
  t->Articles.Delete(0);
  Compare::Pair(m, t);
  TPblData* n = Publication(c.master, "NEW");
  c.MarkNew(n);
  TTblData* table = c.M.Table("ORDERS");
  c.M.Column(table, "ID", 1);
  c.MarkNew(table);
  // NEW uses a table that is itself still to be created. No table step is called in this test, so
  // it is this dependency that makes CreateMissingPublications write the table, ahead of the
  // publication.
  c.master.RegisterDependency(n, table, "", 0, 0);
  Publication(c.target, "OLD");
  DropExtraPublications(c.cmp);
  AlterPublications(c.cmp);
  CreateMissingPublications(c.cmp);
  Texts s = c.Script();
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0], "DROP PUBLICATION DBA.OLD");
  EXPECT_EQ(s[1], "DROP PUBLICATION DBA.PUB");
  EXPECT_EQ(s[2].substr(0, 28), "CREATE PUBLICATION DBA.PUB (");
  EXPECT_EQ(s[3].substr(0, 22), "CREATE TABLE DBA.ORDER");
  EXPECT_EQ(s[5].substr(0, 30), "CREATE PUBLICATION DBA.\"NEW\" (");
}

// --- operators ---------------------------------------------------------------

TEST(OperatorTexts, KeysArgumentsCreateAndDrop) {
  TObjs o;
  o.SetDatabaseType(dbPostgreSQL);
  // Without a left operand, ArgsText and the key print NONE in its place, while CREATE OPERATOR
  // leaves out the LEFTARG line altogether.
  TOprData* r = Operator(o, "int4_same", "", "int4");
  EXPECT_EQ(r->ArgsText(), "(NONE, int4)");
  EXPECT_EQ(r->GetKeyName(), "public.=== (NONE, int4)");
  EXPECT_EQ(r->GetCreateSQL(), "CREATE OPERATOR public.===(\r\nPROCEDURE = int4_same,\r\nRIGHTARG = int4)");
  TOprData* l = Operator(o, "int4_same", "int4", "int4");  // other operand types: another operator
  l->Commutator = "===";
  l->Negator = "!==";
  l->RestrictProc = "eqsel";
  l->JoinProc = "eqjoinsel";
  l->Hashes = true;
  l->Merges = true;
  EXPECT_EQ(o.Opr.Count(), 2);
  EXPECT_EQ(l->GetCreateSQL(), "CREATE OPERATOR public.===(\r\nPROCEDURE = int4_same,\r\nLEFTARG = int4,\r\n"
                               "RIGHTARG = int4,\r\nCOMMUTATOR = ===,\r\nNEGATOR = !==,\r\nRESTRICT = eqsel,\r\n"
                               "JOIN = eqjoinsel,\r\nHASHES,\r\nMERGES)");
  EXPECT_EQ(l->GetDropSQL(), "DROP OPERATOR public.===(int4, int4)");
  // The operand types are part of the key name, so changing one on a filed object changes that
  // too. It comes last, when the collection is no longer used.
  l->RightArg.clear();
  EXPECT_EQ(l->ArgsText(), "(int4, NONE)");
}

TEST(OperatorClassTexts, EntriesAndTheirSeparators) {
  TObjs o;
  o.SetDatabaseType(dbPostgreSQL);
  // The key is int4_same_ops(btree), so the index method has to be set before filing; the data
  // type is not in the key and can follow.
  auto* c = File<TOpcData>(o, "int4_same_ops", "public", [](TOpcData& X) { X.IndexMethod = "btree"; });
  c->DataTypeName = "int4";
  c->AddOperator(1, "<");
  c->AddOperator(3, "===", "int4", "");
  EXPECT_EQ(c->GetKeyName(), "int4_same_ops(btree)");
  EXPECT_EQ(c->GetCreateSQL(), "CREATE OPERATOR CLASS public.int4_same_ops FOR TYPE int4 USING btree AS\r\n"
                               "OPERATOR 1 <,\r\nOPERATOR 3 === (int4, NONE)");
  c->IsDefault = true;
  // Operators, functions and the storage type are written in that order, with a comma and a line
  // break between entries and nothing after the last. A function without argument types still gets
  // empty parentheses, an operator without operands gets none.
  c->AddFunction(1, "btint4cmp");
  c->StorageTypeName = "int4";
  EXPECT_EQ(c->GetCreateSQL(), "CREATE OPERATOR CLASS public.int4_same_ops DEFAULT FOR TYPE int4 USING btree AS\r\n"
                               "OPERATOR 1 <,\r\nOPERATOR 3 === (int4, NONE),\r\nFUNCTION 1 btint4cmp(),\r\n"
                               "STORAGE int4");
  c->Functions[0]->ArgTypes.Add("int4");
  c->Functions[0]->ArgTypes.Add("int4");
  EXPECT_EQ(c->Functions[0]->Text(), "FUNCTION 1 btint4cmp(int4, int4)");
  EXPECT_EQ(c->GetDropSQL(), "DROP OPERATOR CLASS public.int4_same_ops USING btree");
}

TEST(OperatorSteps, ChangedOnesAreDroppedAndMadeAgainNeverAltered) {
  Compare c(dbPostgreSQL);
  TOprData* m = Operator(c.master, "f_new", "int4", "int4");
  Compare::Pair(m, Operator(c.target, "f_old", "int4", "int4"));
  auto* n = File<TOpcData>(c.master, "new_ops", "public", [](TOpcData& X) { X.IndexMethod = "btree"; });
  n->DataTypeName = "int4";
  n->AddOperator(1, "<");
  c.MarkNew(n);
  File<TOpcData>(c.target, "old_ops", "public", [](TOpcData& X) { X.IndexMethod = "hash"; });
  c.master.UseTargetDialect = true;
  // Classes refer to operators, so they are made after them and dropped before them.
  // AlterOperators writes the first two statements, CreateMissingOperatorClasses the third and
  // DropExtraOperatorClasses the fourth; the other three calls find nothing to do.
  CreateMissingOperators(c.cmp);
  AlterOperators(c.cmp);
  CreateMissingOperatorClasses(c.cmp);
  AlterOperatorClasses(c.cmp);
  DropExtraOperatorClasses(c.cmp);
  DropExtraOperators(c.cmp);
  EXPECT_EQ(c.Script(), (Texts{"DROP OPERATOR public.===(int4, int4)",
                               "CREATE OPERATOR public.===(\r\nPROCEDURE = f_new,\r\nLEFTARG = int4,\r\nRIGHTARG = int4)",
                               "CREATE OPERATOR CLASS public.new_ops FOR TYPE int4 USING btree AS\r\nOPERATOR 1 <",
                               "DROP OPERATOR CLASS public.old_ops USING hash"}));
}

TEST(OperatorSteps, AClassTheDropOfItsOperatorTookIsMadeAgain) {
  Compare c(dbPostgreSQL);
  TOprData* m = Operator(c.master, "f_new", "", "");
  TOprData* t = Operator(c.target, "f_old", "", "");
  Compare::Pair(m, t);
  // The class is the same on both sides, so there is no difference to bring it into the script; it
  // is made again only because its target copy was dropped along the way.
  auto cls = [](TObjs& O) {
    auto* k = File<TOpcData>(O, "same_ops", "public", [](TOpcData& X) { X.IndexMethod = "btree"; });
    k->AddOperator(1, "===");
    return k;
  };
  TOpcData* mc = cls(c.master);
  TOpcData* tc = cls(c.target);
  Compare::Pair(mc, tc);
  // The dependency is registered on the target, where the drop takes place. The class must go
  // before the operator it uses, and can return only once the new operator exists, hence its place
  // at s[3].
  c.target.RegisterDependency(tc, t, "", 0, 0);
  c.master.UseTargetDialect = true;
  AlterOperators(c.cmp);
  AlterOperatorClasses(c.cmp);
  Texts s = c.Script();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0], "DROP OPERATOR CLASS public.same_ops USING btree");
  EXPECT_EQ(s[1], "DROP OPERATOR public.===(NONE, NONE)");
  EXPECT_EQ(s[3].substr(0, 42), "CREATE OPERATOR CLASS public.same_ops FOR ");
}

// --- creation script ---------------------------------------------------------

Texts Script(TObjs& O) {
  rtl::TStringList lines;
  O.GetMetaData(&lines);
  Texts r;
  for (int i = 0; i < lines.Count(); ++i)
    if (!lines.Strings(i).empty()) r.push_back(lines.Strings(i));
  return r;
}

TEST(CreationScript, OraclePackagesAndPostgreSQLOperatorsWithTheirOwners) {
  TObjs ora;
  ora.SetDatabaseType(dbOracle);
  ora.ScriptOptions.Connect = false;
  auto* p = File<TPkgData>(ora, "PKG");
  p->PackageHeader = "AS END;";
  // This package is filed second but written first. Having no body, it gets no PACKAGE BODY
  // statement, and the body of PKG follows only after both headers.
  File<TPkgData>(ora, "HEAD_ONLY")->PackageHeader = "AS END;";
  p->Body = "AS BEGIN NULL; END;";
  EXPECT_EQ(Script(ora), (Texts{"CREATE OR REPLACE PACKAGE HEAD_ONLY\r\nAS END;\r\n/",
                                "CREATE OR REPLACE PACKAGE PKG\r\nAS END;\r\n/",
                                "CREATE OR REPLACE PACKAGE BODY PKG\r\nAS BEGIN NULL; END;\r\n/"}));

  TObjs pg;
  pg.SetDatabaseType(dbPostgreSQL);
  // The owner is not part of the CREATE text but is set by an ALTER right after each object. The
  // operator precedes the class that lists it.
  Operator(pg, "f", "int4", "int4")->CreatorName = "bob";
  auto* c = File<TOpcData>(pg, "same_ops", "public", [](TOpcData& X) { X.IndexMethod = "btree"; });
  c->DataTypeName = "int4";
  c->AddOperator(1, "===");
  c->CreatorName = "bob";
  EXPECT_EQ(Script(pg), (Texts{"CREATE OPERATOR public.===(\r\nPROCEDURE = f,\r\nLEFTARG = int4,\r\nRIGHTARG = int4);",
                               "ALTER OPERATOR public.===(int4, int4) OWNER TO bob;",
                               "CREATE OPERATOR CLASS public.same_ops FOR TYPE int4 USING btree AS\r\nOPERATOR 1 ===;",
                               "ALTER OPERATOR CLASS public.same_ops USING btree OWNER TO bob;"}));
}

TEST(CreationScript, GrantsThatNameNoPrivilegeAreLeftOut) {
  TObjs ib;
  ib.SetDatabaseType(dbInterBase);
  test::WithoutScriptHeader(ib);
  auto add = [&ib](std::uint8_t Privilege) {
    auto g = std::make_unique<TGntData>(&ib);
    g->GrantObject = "T";
    g->ObjectKind = dboTable;
    // Each privilege has its own grantee, so a line wrongly written for gpCreateSession would show
    // up as a grant to V and not blend into U's.
    g->Grantee = Privilege == gpSelect ? "U" : "V";
    g->Privileges.Include(Privilege);
    ib.MergeGrant(std::move(g));
  };
  add(gpSelect);
  add(gpCreateSession);
  File<TRolData>(ib, "R");
  EXPECT_EQ(Script(ib), (Texts{"CREATE ROLE R;", "GRANT SELECT ON T TO U;"}));
}

}  // namespace
}  // namespace xds
