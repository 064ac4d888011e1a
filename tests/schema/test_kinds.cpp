// External functions, generators and sequences, exceptions, events, default
// objects, collations and conversions: their texts per server kind and what
// their compare steps write.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "schema/xdsComp_Def.h"
#include "schema/xdsComp_Dmn.h"
#include "schema/xdsComp_Exc.h"
#include "schema/xdsComp_Fnc.h"
#include "schema/xdsComp_Gnr.h"
#include "schema/xdsDescriptions.h"
#include "tests/schema/TableFixture.h"

namespace xds {
namespace {

using Texts = std::vector<std::string>;

// Creates an object, hands it to the collection and returns a plain pointer for the test to go on
// filling. The collection owns the object, so the pointer must not be deleted. Name and schema are
// set before AddObj, so that they are in place when the object is registered.
template <class T>
T* Add(TObjs& O, const std::string& Name, const std::string& Schema = std::string()) {
  auto o = std::make_unique<T>(&O);
  o->SetObjName(Name);
  o->SetSchemaName(Schema);
  // Taken before the move, because o is null afterwards.
  T* r = o.get();
  EXPECT_TRUE(O.AddObj(std::unique_ptr<TDbObj>(std::move(o))));
  return r;
}

// --- external functions ------------------------------------------------------

TFldData* Arg(TUdfData* F, std::uint8_t Type, std::int32_t Length = 0) {
  // Returns what AddArgument hands back, so that a caller can set more on the argument, as the
  // test does with ByDescriptor.
  auto a = std::make_unique<TFldData>(F->Objs);
  a->DataType = Type;
  a->Length = Length;
  return F->AddArgument(std::move(a));
}

TEST(UdfTexts, DeclareWithoutAndWithArgumentsAndAQuotedEntryPoint) {
  TObjs o;
  o.SetDatabaseType(dbInterBase);
  TUdfData* f = Add<TUdfData>(o, "RND");
  // Type 4 is written as DOUBLE PRECISION here, and ByValue adds BY VALUE after it.
  f->ReturnField->DataType = 4;
  f->ReturnField->ByValue = true;
  // The quote inside the name has to be doubled in the SQL literal: it's becomes 'it''s'.
  f->EntryPoint = "it's";
  f->ModuleName = "ib_udf";
  EXPECT_EQ(f->GetCreateSQL(),
            "DECLARE EXTERNAL FUNCTION RND\r\nRETURNS DOUBLE PRECISION BY VALUE\r\nENTRY_POINT 'it''s' MODULE_NAME "
            "'ib_udf'");
  // The same function now gets two arguments, which appear as a list before RETURNS: type 53 with
  // length 256 gives CSTRING(256), and type 1 gives INTEGER, followed by BY DESCRIPTOR.
  Arg(f, 53, 256);
  Arg(f, 1)->ByDescriptor = true;
  f->ReturnField->ByValue = false;
  // A parameter number replaces the return type in the text. The 2 points to the second of the two
  // arguments just added, giving RETURNS PARAMETER 2, and FreeIt adds FREE_IT behind it.
  f->ReturnField->ParamNumber = 2;
  f->FreeIt = true;
  EXPECT_EQ(f->GetCreateSQL(),
            "DECLARE EXTERNAL FUNCTION RND\r\nCSTRING(256), INTEGER BY DESCRIPTOR\r\nRETURNS PARAMETER 2 "
            "FREE_IT\r\nENTRY_POINT 'it''s' MODULE_NAME 'ib_udf'");
}

// Replaces both statements by short fixed texts, so that the step test can compare a whole entry
// without giving the view a query.
class TTestView : public TViwData {
 public:
  using TViwData::TViwData;
  std::string GetCreateSQL() const override { return "CREATE VIEW " + GetObjName(); }
  std::string GetDropSQL() const override { return "DROP VIEW " + GetObjName(); }
};
// Fixes what an emptied body looks like. A procedure whose Body already equals EmptyBodyText() has
// nothing left to empty.
class TTestProc : public TPrcData {
 public:
  using TPrcData::TPrcData;
  std::string EmptyBodyText() const override { return "EMPTY"; }
  void EmptyBody(bool) override { Body = EmptyBodyText(); }
};

// A function in use cannot be dropped, so the step first deals with the objects that depend on it.
// The view is dropped; the procedure already has the empty body and causes no entry.
TEST(UdfSteps, ChangedFunctionDropsItsViewFirstAndLeavesAnEmptyProcedureAlone) {
  test::Compare p(dbInterBase);
  TUdfData* m = Add<TUdfData>(p.master, "F");
  TUdfData* t = Add<TUdfData>(p.target, "F");
  test::Compare::Pair(m, t);
  m->ModuleName = "lib2";
  t->ModuleName = "lib1";
  TViwData* view = Add<TTestView>(p.target, "V");
  TPrcData* proc = Add<TTestProc>(p.target, "P");
  proc->Body = "EMPTY";
  // Registers V and then P as users of F. The order counts, because the last check reaches the
  // procedure's link as number 1.
  p.target.RegisterDependency(view, t, "", -1, -1);
  p.target.RegisterDependency(proc, t, "", -1, -1);
  AlterUdfs(p.cmp);
  const Texts s = p.Script();
  // Stops the test on a wrong size, since the lines below read entries up to index 5.
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0], "/* Alter UDF(Drop/Declare) */");
  EXPECT_EQ(s[1], "/* drop view for UDF alter */");
  EXPECT_EQ(s[2], "DROP VIEW V");
  EXPECT_EQ(s[3], "DROP EXTERNAL FUNCTION F");
  // rfind with position 0 tests for a prefix. The rest of the declaration is left open, as this
  // test gives the function no return type of its own.
  EXPECT_EQ(s[4].rfind("DECLARE EXTERNAL FUNCTION F", 0), 0u);
  EXPECT_EQ(s[5], "");
  // The step drops the view without creating it again; it leaves this mark to say that the view
  // still has to come back.
  EXPECT_TRUE(view->GetRecreate());
  EXPECT_FALSE(t->UseInLink(1)->Active);
}

// --- generators and sequences -------------------------------------------------

TEST(GeneratorTexts, CreateAndDropPerServerKind) {
  // Version makes a difference between the InterBase rows; the rows of the other kinds carry the
  // same value throughout.
  struct Case {
    TDatabaseType Kind;
    TIBSQLServerVersionType Version;
    std::function<void(TGnrData&)> Set;
    std::string Create, Drop;
  };
  // Unless a row says otherwise, the cache is 20, which Oracle and PostgreSQL write out. For
  // InterBase the version decides: the 6x row removes the generator by a DELETE on the system
  // table, the 1x row leaves the increment of 3 out, and the 3.0 row writes it together with the
  // start value.
  const std::vector<Case> cases = {
      {dbOracle, st_FireBird_15, [](TGnrData&) {}, "CREATE SEQUENCE S\r\ncache 20", "DROP SEQUENCE S"},
      {dbOracle, st_FireBird_15,
       [](TGnrData& g) {
         // A cache of 0 is written as nocache. The maximum set on the next line leaves no maxvalue
         // in the expected text.
         g.SetCacheValue("0");
         g.SetMaxValue("999999999999999999999999999");
         g.IncrementBy = "2";
         g.Cycle = true;
       },
       "CREATE SEQUENCE S\r\nincrement by 2\r\nnocache\r\ncycle", "DROP SEQUENCE S"},
      {dbPostgreSQL, st_FireBird_15,
       [](TGnrData& g) {
         // Renamed to lower case, which PostgreSQL takes without quotes. This happens after the
         // object was added, which is harmless here because the test never looks it up by name.
         g.SetObjName("s");
         g.IncrementBy = "5";
         g.StartWith = "10";
         g.Cycle = true;
       },
       "CREATE SEQUENCE s INCREMENT BY 5 START WITH 10 CACHE 20 CYCLE", "DROP SEQUENCE s"},
      {dbInterBase, st_InterBase_6x, [](TGnrData&) {}, "CREATE GENERATOR S",
       "/* Drop generator: S */\r\nDELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'S'"},
      {dbInterBase, st_FireBird_1x, [](TGnrData& g) { g.IncrementBy = "3"; }, "CREATE GENERATOR S",
       "DROP GENERATOR S"},
      {dbInterBase, st_Firebird_30,
       [](TGnrData& g) {
         g.StartWith = "100";
         g.IncrementBy = "3";
       },
       "CREATE GENERATOR S START WITH 100 INCREMENT BY 3", "DROP GENERATOR S"},
      {dbMySQL, st_FireBird_15, [](TGnrData&) {}, "CREATE GENERATOR S", ""},
  };
  for (const Case& c : cases) {
    TObjs o;
    o.SetDatabaseType(c.Kind);
    o.IBServerOptions.SQLServerVersion = c.Version;
    TGnrData* g = Add<TGnrData>(o, "S");
    c.Set(*g);
    EXPECT_EQ(g->GetCreateSQL(), c.Create) << c.Kind << "/" << int(c.Version);
    EXPECT_EQ(g->GetDropSQL(), c.Drop) << c.Kind << "/" << int(c.Version);
  }
}

// One set of differences is put through every server kind, and the expected scripts show which of
// them each kind can alter. These alterations come without a header or closing blank, so the row
// for Firebird 2.5 expects a completely empty script.
TEST(GeneratorSteps, SequenceAlterationWordsPerServerKind) {
  struct Case {
    TDatabaseType Kind;
    TIBSQLServerVersionType Version;
    Texts Script;
  };
  const std::vector<Case> cases = {
      {dbOracle, st_FireBird_15,
       {"ALTER SEQUENCE S increment by 2", "ALTER SEQUENCE S nocycle", "ALTER SEQUENCE S order",
        "ALTER SEQUENCE S nocache"}},
      {dbPostgreSQL, st_FireBird_15,
       {"ALTER SEQUENCE s INCREMENT BY 2", "ALTER SEQUENCE s NO CYCLE", "ALTER SEQUENCE s CACHE 1"}},
      {dbInterBase, st_Firebird_30, {"ALTER SEQUENCE S INCREMENT BY 2"}},
      {dbInterBase, st_Firebird_25, {}},
  };
  for (const Case& c : cases) {
    test::Compare p(c.Kind, c.Version);
    const std::string name = c.Kind == dbPostgreSQL ? "s" : "S";
    TGnrData* m = Add<TGnrData>(p.master, name);
    TGnrData* t = Add<TGnrData>(p.target, name);
    test::Compare::Pair(m, t);
    // The increment goes to 2 everywhere except on 2.5. Cycle is set on the target alone, so the
    // alteration switches it off. Order gives an entry on Oracle alone, and no cache reads nocache
    // on Oracle but CACHE 1 on PostgreSQL.
    m->IncrementBy = "2";
    m->MinValue = "5";  // a changed minimum writes nothing
    t->Cycle = true;
    m->Order = true;
    m->SetNoCache(true);
    // Points the comparer at the options held by p.target, which must therefore live as long as
    // the comparer uses them.
    p.cmp.IBServerOptions = &p.target.IBServerOptions;
    AlterGenerators(p.cmp);
    EXPECT_EQ(p.Script(), c.Script) << c.Kind;
  }
}

// The master's generator is marked as not yet created, and the target's has no partner in the
// master. The create step takes the first and the drop step the second.
TEST(GeneratorSteps, CreatedGeneratorIsMarkedAndTheExtraOneDropped) {
  test::Compare p(dbInterBase, st_Firebird_30);
  TGnrData* g = Add<TGnrData>(p.master, "NEW_G");
  g->SetObjCreated(false);
  Add<TGnrData>(p.target, "OLD_G");
  CreateMissingGenerators(p.cmp);
  EXPECT_TRUE(g->GetObjCreated());
  g->EmitCreate();  // a later step that needs it adds nothing
  DropExtraGenerators(p.cmp);
  EXPECT_EQ(p.Script(), (Texts{"/* Create generator... */", "CREATE GENERATOR NEW_G", "", "/* Drop generator... */",
                              "DROP GENERATOR OLD_G", ""}));
}

// --- exceptions and events ------------------------------------------------------

TEST(ExceptionSteps, MessagesAreAlteredByKeyAndADescriptionAloneHasNoHeader) {
  RegisterDescriptionStatements();
  test::Compare p(dbInterBase);
  p.master.IBServerOptions.GetIBCompareOptions()->UpdateDescriptionMode = udComment;
  // Builds an exception on either side. None of them is paired by hand, so the steps have to match
  // the two sides by name.
  auto exc = [](TObjs& O, const std::string& Name, const std::string& Message) {
    TExcData* e = Add<TExcData>(O, Name);
    e->ExceptionMessage = Message;
    return e;
  };
  exc(p.master, "E_NEW", "it's new");
  exc(p.master, "E_MSG", "new text");
  exc(p.target, "E_MSG", "old text");
  // The message is the same on both sides and only the master has a description, so a COMMENT ON
  // is expected but no ALTER EXCEPTION.
  exc(p.master, "E_DESC", "same")->Description = "described";
  exc(p.target, "E_DESC", "same");
  exc(p.target, "E_OLD", "gone");
  DropExtraExceptions(p.cmp);
  CreateMissingExceptions(p.cmp);
  AlterExceptions(p.cmp);
  // The alter header is written when the first changed message turns up, not at the start of the
  // step. That is why the comment for E_DESC stands before it, between the blank that closes the
  // create step and the header.
  EXPECT_EQ(p.Script(), (Texts{"/* Drop Exception... */", "/* Drop: E_OLD (TExcData) */\r\nDROP EXCEPTION E_OLD", "",
                              "/* Create Exception... */", "CREATE EXCEPTION E_NEW 'it''s new'", "",
                              "COMMENT ON EXCEPTION E_DESC IS\r\n'described'", "/* Alter Exception... */",
                              "ALTER EXCEPTION E_MSG 'new text'", ""}));
}

TEST(EventTexts, SchedulesDaysAndHandler) {
  TObjs o;
  o.SetDatabaseType(dbSybaseASA);
  TEvtData* e = Add<TEvtData>(o, "NIGHTLY");
  TEvtSdlData* a = e->AddSchedule("S1");
  a->StartTime = "01:00";
  a->EndTime = "02:00";
  a->EveryHours = 1;
  a->EveryMinutes = 30;
  // Bit n stands for day n + 1, and bit 31 for day 0, which is listed first. Bits 31, 0 and 14
  // therefore give ON(0, 1, 15). The constants are unsigned so that the shift by 31 stays within
  // the type.
  a->ScheduleDays = (1u << 31) | 1u | (1u << 14);
  // Without a name, nothing stands between SCHEDULE and its times. Without an end time the text
  // uses START TIME instead of BETWEEN.
  TEvtSdlData* b = e->AddSchedule();
  b->StartTime = "03:00";
  b->StartDate = "2024-01-01";
  e->EventEnabled = false;
  e->EventLocation = "ALL";
  e->Body = "BEGIN\r\nEND";
  EXPECT_EQ(e->GetCreateSQL(),
            "CREATE EVENT NIGHTLY\r\n SCHEDULE S1 BETWEEN '01:00' AND '02:00' EVERY 1 HOURS ON(0, 1, 15),\r\n "
            "SCHEDULE START TIME '03:00' START DATE '2024-01-01'\r\n DISABLE AT ALL\r\nHANDLER\r\nBEGIN\r\nEND");
  EXPECT_EQ(e->GetDropSQL(), "DROP EVENT NIGHTLY");
}

// --- defaults, collations, conversions -------------------------------------------

TEST(DefaultTexts, BracketedNamesAndTheStatementAsRead) {
  TObjs o;
  o.SetDatabaseType(dbMSSQL);
  // A closing bracket inside a bracketed name has to be doubled, so ZERO]X is written [ZERO]]X].
  TDefData* d = Add<TDefData>(o, "ZERO]X");
  d->SetSchemaName("SALES");
  d->DefaultExpression = "0";
  EXPECT_EQ(d->GetCreateSQL(), "CREATE DEFAULT [SALES].[ZERO]]X] AS 0");
  // The drop text has something in front of the DROP line, so the test searches for that line
  // instead of comparing the whole.
  EXPECT_NE(d->GetDropSQL().find("\r\nDROP DEFAULT [SALES].[ZERO]]X]"), std::string::npos);
  TDefData* r = Add<TDefData>(o, "RAW");
  // When Text holds a statement as read, it is returned word for word and nothing is built from
  // the name and expression.
  r->Text = "create default RAW as 1";
  EXPECT_EQ(r->GetCreateSQL(), "create default RAW as 1");
  TObjs ase;
  ase.SetDatabaseType(dbSybaseASE);
  TDefData* a = Add<TDefData>(ase, "ZERO");
  a->DefaultExpression = "0";
  EXPECT_EQ(a->GetCreateSQL(), "CREATE DEFAULT ZERO AS 0");
}

// Both defaults belong to the schema SALES, so the drop and the creation must both name
// [SALES].[D]. The old default is dropped before the new one takes its name.
TEST(DefaultSteps, AChangedDefaultOfASchemaIsFoundByItsKey) {
  test::Compare p(dbMSSQL);
  auto def = [](TObjs& O, const std::string& Expr) {
    TDefData* d = Add<TDefData>(O, "D", "SALES");
    d->DefaultExpression = Expr;
    return d;
  };
  TDefData* m = def(p.master, "1");
  TDefData* t = def(p.target, "2");
  test::Compare::Pair(m, t);
  AlterDefaults(p.cmp);
  const Texts s = p.Script();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0], "/* Alter Default... */");
  EXPECT_NE(s[1].find("DROP DEFAULT [SALES].[D]"), std::string::npos);
  EXPECT_EQ(s[2], "CREATE DEFAULT [SALES].[D] AS 1");
}

TEST(CollationSteps, TextAndOneHeaderForEveryChangedCollation) {
  test::Compare p(dbInterBase);
  auto clt = [](TObjs& O, const std::string& Name, bool Case) {
    TCltData* c = Add<TCltData>(O, Name);
    c->CollationCharset = "UTF8";
    // C2 gets no base collation, so its text has no FROM line, while C1 has FROM UNICODE.
    c->BaseCollation = Name == "C1" ? "UNICODE" : "";
    c->CaseSensitive = Case;
    return c;
  };
  // Master and target differ in case sensitivity for both names, so both collations have to be
  // rebuilt.
  for (const char* n : {"C1", "C2"}) test::Compare::Pair(clt(p.master, n, false), clt(p.target, n, true));
  EXPECT_EQ(static_cast<TCltData*>(p.master.Clt.Objects(1))->GetCreateSQL(),
            "CREATE COLLATION C2\r\nFOR UTF8\r\nNO PAD\r\nCASE INSENSITIVE\r\nACCENT SENSITIVE\r\n");
  AlterCollations(p.cmp);
  const Texts s = p.Script();
  // One header, a drop and a create for C1, the same for C2, and one closing blank make six. A
  // header per collation would give more.
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0], "/* Alter Collation... */");
  EXPECT_EQ(s[1], "/* Drop: C1 (TCltData) */\r\nDROP COLLATION C1");
  EXPECT_EQ(s[2], "CREATE COLLATION C1\r\nFOR UTF8\r\nFROM UNICODE\r\nNO PAD\r\nCASE INSENSITIVE\r\nACCENT SENSITIVE");
  EXPECT_EQ(s[5], "");
}

// Only the conversion function differs. The schema qualifies both the conversion and its function,
// and the step writes its drop and create without header or blank.
TEST(ConversionSteps, TextAndDropCreateOfAChangedConversion) {
  test::Compare p(dbPostgreSQL);
  auto cnv = [](TObjs& O, const std::string& Function) {
    TCnvData* c = Add<TCnvData>(O, "latin_to_utf");
    c->SetSchemaName("public");
    c->IsDefault = true;
    c->SourceEncoding = "LATIN1";
    c->TargetEncoding = "UTF8";
    c->ConversionFunction = Function;
    return c;
  };
  TCnvData* m = cnv(p.master, "iso8859_1_to_utf8");
  test::Compare::Pair(m, cnv(p.target, "old_fn"));
  EXPECT_EQ(m->GetCreateSQL(),
            "CREATE DEFAULT CONVERSION public.latin_to_utf FOR 'LATIN1' TO 'UTF8' FROM public.iso8859_1_to_utf8");
  AlterConversions(p.cmp);
  EXPECT_EQ(p.Script(), (Texts{"DROP CONVERSION public.latin_to_utf", m->GetCreateSQL()}));
}

TEST(KeyReach, TwoMastersOfOneTargetKeyAreReportedNotMerged) {
  test::Compare p(dbMSSQL);
  // A case-sensitive master: two defaults whose keys fold to one of the target.
  p.master.SetDatabaseType(dbPostgreSQL);
  // While the master counts as PostgreSQL, d and D are different keys, so both are accepted. The
  // next line switches the kind back, and from then on both lead to the target's D.
  for (const char* n : {"d", "D"}) Add<TDefData>(p.master, n)->DefaultExpression = "1";
  p.master.SetDatabaseType(dbMSSQL);
  Add<TDefData>(p.target, "D")->DefaultExpression = "2";
  AlterDefaults(p.cmp);
  const Texts s = p.Script();
  // The collision adds one entry, just before the closing blank: D is still altered, and d is
  // named in a comment instead of being applied to the same object a second time.
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[3], "/* d and D reach the same key D of the target: d is left out */");
}

}  // namespace
}  // namespace xds
