// Packages and rules of schema/ (xdsPkgData, xdsRulData): their texts per
// server kind and their compare steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schema/xdsComp_Pkg.h"
#include "schema/xdsComp_Rul.h"
#include "tests/schema/TableFixture.h"

namespace xds {
namespace {

using test::Compare;
using Texts = std::vector<std::string>;

// Neither text names the package or starts with AS, because the Firebird statement puts "CREATE OR
// ALTER PACKAGE name", a line break and "    AS" in front. The Oracle texts further down carry
// their own AS. Neither ends in a line break, so the expected strings can be joined without
// trimming.
const char* const kHeader = "BEGIN\r\n  FUNCTION F RETURNS INT;\r\nEND";
const char* const kBody = "BEGIN\r\n  FUNCTION F RETURNS INT AS BEGIN RETURN 1; END\r\nEND";

// Adds a package to O and returns a pointer to it that the caller does not own. O takes the object
// over, so the pointer must not be deleted or used after O is gone.
TPkgData* Package(TObjs& O, const std::string& Name, const std::string& Header, const std::string& Body) {
  auto p = std::make_unique<TPkgData>(&O);
  p->SetObjName(Name);
  p->PackageHeader = Header;
  p->Body = Body;
  // The raw pointer is taken before the move, as p is null afterwards.
  TPkgData* r = p.get();
  O.AddObj(std::unique_ptr<TDbObj>(std::move(p)));
  return r;
}

TEST(PackageTexts, FirebirdWritesCreateOrAlterAndRecreateBodyForEveryVersion) {
  for (TIBSQLServerVersionType v : {st_Firebird_30, st_Firebird_40}) {
    TObjs o;
    o.SetDatabaseType(dbInterBase);
    o.IBServerOptions.SQLServerVersion = v;
    // Dialect 3 is what makes the quoted "pkg" further down possible, since Firebird has quoted
    // identifiers only there. The upper-case PKG needs no quotes.
    o.IBServerOptions.SQLDialect = 3;
    TPkgData* p = Package(o, "PKG", kHeader, kBody);
    // Header and body are two statements in one text. A line holding only ^ parts them, because
    // both contain semicolons of their own and could not be split at those.
    EXPECT_EQ(p->GetCreateSQL(), std::string("CREATE OR ALTER PACKAGE PKG\r\n    AS\r\n") + kHeader +
                                     "\r\n^\r\n\r\nRECREATE PACKAGE BODY PKG\r\n    AS\r\n" + kBody);
    EXPECT_EQ(p->GetDropSQL(), "DROP PACKAGE PKG");
    EXPECT_EQ(p->DropBodyText(), "DROP PACKAGE BODY PKG");
    // A name the server keeps in lower case is quoted.
    p->SetObjName("pkg");
    // The first 30 characters are 24 for "CREATE OR ALTER PACKAGE " with its blank, 5 for the
    // quoted name and 1 for the carriage return, so the check also shows that nothing follows the
    // closing quote on that line.
    EXPECT_EQ(p->HeaderText().substr(0, 30), "CREATE OR ALTER PACKAGE \"pkg\"\r");
  }
}

TEST(PackageTexts, OraclePackageWithAndWithoutBody) {
  TObjs o;
  o.SetDatabaseType(dbOracle);
  // With an empty body the text is the header statement alone, without the "/" line that would
  // otherwise part it from the body.
  TPkgData* p = Package(o, "PKG", "AS\r\n  PROCEDURE P;\r\nEND;", "");
  EXPECT_EQ(p->GetCreateSQL(), "CREATE OR REPLACE PACKAGE PKG\r\nAS\r\n  PROCEDURE P;\r\nEND;");
  EXPECT_EQ(p->BodyText(), "");
  // The body is set on the same object after its text was already asked for once. The next
  // GetCreateSQL has to show it, so the text must be built anew on each call.
  p->Body = "AS\r\n  PROCEDURE P IS BEGIN NULL; END;\r\nEND;";
  EXPECT_EQ(p->GetCreateSQL(), "CREATE OR REPLACE PACKAGE PKG\r\nAS\r\n  PROCEDURE P;\r\nEND;\r\n/\r\n\r\n"
                               "CREATE OR REPLACE PACKAGE BODY PKG\r\nAS\r\n  PROCEDURE P IS BEGIN NULL; END;\r\nEND;");
}

// Statement kind, operation and text of each statement of the script.
Texts Statements(const Compare& C) {
  Texts r;
  for (int i = 0; i < C.exec.GetStatementsCount(); ++i) {
    const TStatement* s = C.exec.GetStatements(i);
    std::string t = s->Text.Text();
    // A statement's text ends in a line break of two characters, which is cut so that the expected
    // lists stay readable. The size check matters for a shorter text: size() is unsigned, so
    // subtracting 2 from 0 would wrap round and resize would throw.
    if (t.size() >= 2) t.resize(t.size() - 2);
    // An empty statement that closes a section reads "7/10 " with nothing after the blank.
    r.push_back(std::to_string(s->Typ) + "/" + std::to_string(s->Operation) + " " + t);
  }
  return r;
}

TEST(PackageSteps, MissingExtraAndChangedPackagesOnFirebird) {
  Compare c(dbInterBase);
  c.master.IBServerOptions.SQLDialect = 3;
  c.target.IBServerOptions.SQLDialect = 3;
  // Each package name is one case. Nothing is marked as new or paired beforehand, unlike in the
  // rule test below, so the steps have to match the two collections themselves. SAME is equal on
  // both sides and must not show up in the script.
  Package(c.master, "NEW_PKG", kHeader, kBody);
  Package(c.master, "SAME", kHeader, kBody);
  Package(c.target, "SAME", kHeader, kBody);
  Package(c.master, "BODY_CHANGED", kHeader, kBody);
  Package(c.target, "BODY_CHANGED", kHeader, "BEGIN\r\nEND");
  // The master has no body any more while the target still has one: the header is written again
  // and the target's body is dropped.
  Package(c.master, "NO_BODY_NOW", kHeader, "");
  Package(c.target, "NO_BODY_NOW", kHeader, kBody);
  Package(c.target, "OLD", kHeader, "");
  c.master.UseTargetDialect = true;
  // The steps run in script order. This one writes just the header of NEW_PKG, so that code
  // created in between can already refer to the package; CreateMissingPackages adds the body at
  // the end and does not repeat the header.
  CreateMissingPackageHeaders(c.cmp);
  DropExtraPackages(c.cmp);
  AlterPackages(c.cmp);
  CreateMissingPackages(c.cmp);
  const std::string pkg = std::to_string(stPackage) + "/";
  const std::string head = std::string(" CREATE OR ALTER PACKAGE ");
  const std::string body = std::string(" RECREATE PACKAGE BODY ");
  EXPECT_EQ(Statements(c),
            (Texts{// The header of a missing package comes early, its body with the others.
                   "7/10 /* Create package... */", pkg + "1" + head + "NEW_PKG\r\n    AS\r\n" + kHeader, "7/10 ",
                   "7/10 /* Drop package... */", "6/3 DROP PACKAGE OLD", "7/10 ",
                   "7/10 /* Alter package... */",
                   // The header and the body again, whichever of them changed.
                   pkg + "2" + head + "BODY_CHANGED\r\n    AS\r\n" + kHeader,
                   pkg + "2" + body + "BODY_CHANGED\r\n    AS\r\n" + kBody,
                   pkg + "2" + head + "NO_BODY_NOW\r\n    AS\r\n" + kHeader, pkg + "2 DROP PACKAGE BODY NO_BODY_NOW",
                   "7/10 ", "7/10 /* Create package... */", pkg + "1" + body + "NEW_PKG\r\n    AS\r\n" + kBody,
                   "7/10 "}));
}

// A changed header that declares a routine the target's lacks, or declares
// it otherwise, comes before the procedures that may call it, keeping the
// target's routines the master drops (still called until the procedures
// change); the master's header follows with the body. A header that only
// drops routines waits for the procedures.
TEST(PackageSteps, ChangedFirebirdHeaderComesEarlyWhenItGainsARoutine) {
  Compare c(dbInterBase);
  c.master.IBServerOptions.SQLDialect = 3;
  c.target.IBServerOptions.SQLDialect = 3;
  // Against the target's header A is the same, "b;" has one parameter more and NEWER is new. The
  // semicolon inside the quoted name must not be taken for the end of a declaration.
  const std::string gained =
      "BEGIN\r\n  FUNCTION A(X INT) RETURNS INT;\r\n"
      "  FUNCTION \"b;\"(X INT, Y INT) RETURNS VARCHAR(5) CHARACTER SET UTF8;\r\n  PROCEDURE NEWER;\r\nEND";
  Package(c.master, "GAINS", gained, "");
  // A differs only in case and line breaks, so it counts as unchanged. OLDER exists only here and
  // must survive in the early header; its default ';' checks that a semicolon within a string does
  // not cut the declaration short.
  Package(c.target, "GAINS",
          "BEGIN\r\n  function a (x int)\r\n    returns int;\r\n  FUNCTION \"b;\"(X INT) RETURNS VARCHAR(5);\r\n"
          "  PROCEDURE OLDER(S VARCHAR(3) = ';');\r\nEND",
          "");
  // Only a respelling of the same declaration, and a comment: no routine gained.
  const std::string respelt = "BEGIN\r\n  /* FUNCTION C; */ FUNCTION A(X INT) RETURNS INT; -- PROCEDURE D;\r\nEND";
  // C and D stand in comments and must not count as gained routines. The target does lose GONE, so
  // the header still has to change, but only in AlterPackages.
  Package(c.master, "SPACING", respelt, "");
  Package(c.target, "SPACING", "BEGIN\r\n  function a(x int)  returns int;\r\n  PROCEDURE GONE;\r\nEND", "");
  // Gains only: the early header is the master's, which then stands.
  Package(c.master, "ONLY_GAINS", kHeader, kBody);
  // The target declares no routine, so there is nothing to keep.
  Package(c.target, "ONLY_GAINS", "BEGIN\r\nEND", "BEGIN\r\nEND");
  c.master.UseTargetDialect = true;
  // This call must come before AlterPackages, which relies on what was written here: GAINS got a
  // mixed header and needs the master's afterwards, while ONLY_GAINS already has its final one.
  CreateMissingPackageHeaders(c.cmp);
  AlterPackages(c.cmp);
  const std::string head = std::to_string(stPackage) + "/2 CREATE OR ALTER PACKAGE ";
  // Packages come out by name and not in the order they were added: SPACING was added before
  // ONLY_GAINS but follows it here.
  EXPECT_EQ(Statements(c),
            (Texts{"7/10 /* Create package... */",
                   head + "GAINS\r\n    AS\r\nBEGIN\r\n  FUNCTION A(X INT) RETURNS INT;\r\n"
                          "  FUNCTION \"b;\"(X INT, Y INT) RETURNS VARCHAR(5) CHARACTER SET UTF8;\r\n"
                          "  PROCEDURE NEWER;\r\n  PROCEDURE OLDER(S VARCHAR(3) = ';');\r\nEND",
                   head + "ONLY_GAINS\r\n    AS\r\n" + kHeader, "7/10 ", "7/10 /* Alter package... */",
                   head + "GAINS\r\n    AS\r\n" + gained,
                   // ONLY_GAINS: its body alone.
                   std::to_string(stPackage) + "/2 RECREATE PACKAGE BODY ONLY_GAINS\r\n    AS\r\n" + kBody,
                   head + "SPACING\r\n    AS\r\n" + respelt,
                   "7/10 "}));
}

TEST(PackageSteps, OraclePackagesAreFoundByNameWhateverTheirSchema) {
  Compare c(dbOracle);
  TPkgData* m = Package(c.master, "PKG", "AS END;", "");
  Package(c.target, "PKG", "AS END;", "");
  // Only the master's package gets this schema. If the schema counted in the match, PKG would be
  // both missing and extra, and the script would create and drop it.
  m->SetSchemaName("OTHER");
  CreateMissingPackages(c.cmp);
  DropExtraPackages(c.cmp);
  AlterPackages(c.cmp);
  EXPECT_EQ(c.exec.GetStatementsCount(), 0);
}

// --- rules -------------------------------------------------------------------

TRulData* Rule(TObjs& O, const std::string& Name) {
  // Ownership works as in Package: O keeps the rule, the caller borrows it.
  auto r = std::make_unique<TRulData>(&O);
  r->SetObjName(Name);
  TRulData* p = r.get();
  O.AddObj(std::unique_ptr<TDbObj>(std::move(r)));
  return p;
}

TEST(RuleTexts, PerServerKind) {
  TObjs ms;
  ms.SetDatabaseType(dbMSSQL);
  TRulData* r = Rule(ms, "R]X");
  // Without a RuleText the stored Text is given back as it is, even though it names the rule
  // "stored" and not R]X. Once RuleText is set it wins, and the statement is built from the
  // object's own name.
  r->Text = "CREATE RULE stored AS @v > 0";
  EXPECT_EQ(r->GetCreateSQL(), "CREATE RULE stored AS @v > 0");
  r->RuleText = "@v > 0";
  // An embedded "]" is doubled: the name cannot end the brackets.
  EXPECT_EQ(r->GetCreateSQL(), "CREATE RULE [R]]X] AS @v > 0");
  EXPECT_EQ(r->GetDropSQL(), "/* Drop: R]X (TRulData) */\r\nDROP RULE [R]]X]");

  TObjs pg;
  pg.SetDatabaseType(dbPostgreSQL);
  TRulData* d = Rule(pg, "no_delete");
  d->SetSchemaName("sales");
  d->RuleEvent = reDelete;
  d->RuleTable = "orders";
  // The owner qualifies the table, giving sales.orders. The rule's own schema does not appear in
  // either statement, since a PostgreSQL rule belongs to its table and is named without one.
  d->RuleTableOwner = "sales";
  d->DoNothing = true;
  EXPECT_EQ(d->GetCreateSQL(), "CREATE RULE no_delete AS ON DELETE TO sales.orders DO NOTHING");
  EXPECT_EQ(d->GetDropSQL(), "DROP RULE IF EXISTS no_delete ON sales.orders");
  TRulData* i = Rule(pg, "log_insert");
  i->RuleEvent = reInsert;
  // No owner is set, so the table stands unqualified. Its capital letter calls for quotes, because
  // PostgreSQL folds unquoted names to lower case.
  i->RuleTable = "Orders";
  i->RuleKind = "ALSO";
  i->RuleText = "INSERT INTO log VALUES (NEW.id)";
  EXPECT_EQ(i->GetCreateSQL(), "CREATE RULE log_insert AS ON INSERT TO \"Orders\" DO ALSO\r\n "
                               "INSERT INTO log VALUES (NEW.id)");
  // No event word belongs to this value, so the word is left out together with its blank and the
  // text reads "ON TO".
  i->RuleEvent = 4;
  EXPECT_EQ(i->GetCreateSQL().substr(0, 35), "CREATE RULE log_insert AS ON TO \"Or");

  TObjs asa;
  asa.SetDatabaseType(dbSybaseASA);
  TRulData* a = Rule(asa, "R");
  a->RuleText = "x > 0";
  EXPECT_EQ(a->GetCreateSQL(), "CREATE RULE R AS x > 0");
}

TEST(RuleSteps, MissingChangedAndExtraRules) {
  Compare c(dbMSSQL);
  TRulData* n = Rule(c.master, "NEW");
  n->RuleText = "@v > 0";
  // The rule steps work from the result of a comparison, which is set by hand here: NEW is marked
  // as missing in the target, and CHANGED is paired below.
  c.MarkNew(n);
  TRulData* m = Rule(c.master, "CHANGED");
  m->RuleText = "@v > 1";
  TRulData* t = Rule(c.target, "CHANGED");
  t->RuleText = "@v > 2";
  Compare::Pair(m, t);
  // SAME is not paired, yet the target's rule is not dropped: a missing pair alone does not make a
  // rule extra.
  Rule(c.master, "SAME")->RuleText = "@v = 0";
  Rule(c.target, "SAME")->RuleText = "@v = 0";
  Rule(c.target, "OLD")->RuleText = "@v < 0";
  c.master.UseTargetDialect = true;
  CreateMissingRules(c.cmp);
  AlterRules(c.cmp);
  // The second run of the comparison opens its section again around nothing.
  CreateMissingRules(c.cmp);
  DropExtraRules(c.cmp);
  // A changed rule is dropped and then created, target's first. CREATE RULE brackets even a plain
  // name, while DROP RULE leaves CHANGED bare. The repeated create step writes its heading and
  // closing line, but not NEW a second time.
  EXPECT_EQ(c.Script(), (Texts{"/* Create Rule... */", "CREATE RULE [NEW] AS @v > 0", "",
                               "/* Alter Rule... */", "/* Drop: CHANGED (TRulData) */\r\nDROP RULE CHANGED",
                               "CREATE RULE [CHANGED] AS @v > 1", "", "/* Create Rule... */", "",
                               "/* Drop Rule... */", "/* Drop: OLD (TRulData) */\r\nDROP RULE OLD", ""}));
}

}  // namespace
}  // namespace xds
