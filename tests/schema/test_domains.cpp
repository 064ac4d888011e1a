// Domains and user types: their texts per server kind, the InterBase/Firebird
// alteration by server version (ALTER DOMAIN where the server has it, the
// system-table rewrites only where they may be written, a comment for what
// cannot be changed), the PostgreSQL alteration, and the domain steps.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "schema/xdsComp_Dmn.h"
#include "schema/xdsDescriptions.h"
#include "tests/schema/CompareRig.h"
#include "tests/schema/TableFixture.h"

namespace xds {
namespace {

using Texts = std::vector<std::string>;

// Adds a domain to the collection and returns a raw pointer to it. The pointer is taken before the
// unique_ptr is moved into AddObj; from then on the collection holds the object, so the pointer
// must not be deleted or used after the collection is gone. Name, type and length are set before
// the hand-over.
TDmnData* AddDomain(TObjs& O, const std::string& Name, std::uint8_t Type, std::int32_t Length = 0) {
  auto d = std::make_unique<TDmnData>(&O);
  d->SetObjName(Name);
  d->TypeField->DataType = Type;
  d->TypeField->Length = Length;
  TDmnData* r = d.get();
  O.AddObj(std::unique_ptr<TDbObj>(std::move(d)));
  return r;
}

// Each case starts from a domain named D with type 0, lets Set change it, and compares the whole
// CREATE text and the DROP text. Whatever Set leaves alone shows the defaults: the Microsoft case
// with CreateTypeForm ends in NULL because Nullable was not touched.
TEST(DomainTexts, CreateAndDropPerServerKind) {
  struct Case {
    TDatabaseType Kind;
    std::function<void(TDmnData&)> Set;
    std::string Create, Drop;
  };
  const std::vector<Case> cases = {
      {dbInterBase,
       [](TDmnData& d) {
         // Type 14 with length 20 gives VARCHAR(20). The expected text also fixes the order of the
         // clauses: DEFAULT, then NOT NULL, then CHECK.
         d.TypeField->DataType = 14;
         d.TypeField->Length = 20;
         d.TypeField->DefaultValue = "'x'";
         d.TypeField->Nullable = false;
         // The check text brings its own parentheses and a leading blank; the keyword CHECK is not
         // part of it.
         d.TypeField->CheckText = " (VALUE <> '')";
       },
       "CREATE DOMAIN D AS VARCHAR(20) DEFAULT 'x' NOT NULL CHECK (VALUE <> '')", "DROP DOMAIN D"},
      {dbPostgreSQL,
       [](TDmnData& d) {
         // Replaces the name D given by AddDomain. With a schema name set, both the CREATE and the
         // DROP text are qualified as s.d.
         d.SetObjName("d");
         d.SetSchemaName("s");
         d.TypeField->DataType = 1;
         d.TypeField->DefaultValue = "0";
         d.TypeField->CheckName = "d_pos";
         d.TypeField->CheckText = " (VALUE >= 0)";
       },
       "CREATE DOMAIN s.d integer default 0 CONSTRAINT d_pos CHECK (VALUE >= 0)", "DROP DOMAIN s.d"},
      {dbPostgreSQL,
       [](TDmnData& d) {
         d.SetObjName("d");
         // IsType turns the object from a domain into a type, so both texts say TYPE. ALIGNMENT =
         // int4 and STORAGE = plain are not set here and come from the defaults of PGOptions.
         d.PGOptions->IsType = true;
         d.PGOptions->InputFunc = "d_in";
         d.PGOptions->OutputFunc = "d_out";
         d.PGOptions->InternalLength = 16;
         d.PGOptions->Delimiter = ",";
       },
       "CREATE TYPE d(\r\nINPUT = d_in,\r\nOUTPUT = d_out,\r\nINTERNALLENGTH = 16,\r\nALIGNMENT = int4,\r\n"
       "STORAGE = plain,\r\nDELIMITER = ',')",
       "DROP TYPE d"},
      {dbMSSQL,
       [](TDmnData& d) {
         d.BaseTypeText = "varchar(10)";
         d.TypeField->Nullable = false;
         // The server options live in the collection, reached through Objs. With the 2000 version
         // the type is made by sp_addtype, which takes the nullability as a quoted third argument,
         // here N'NOT NULL'.
         d.Objs->MSSQLServerOptions.SQLServerVersion = st_MSSQL2000;
       },
       "EXEC sp_addtype N'D', N'varchar(10)', N'NOT NULL'", "exec sp_droptype 'D'"},
      {dbMSSQL,
       [](TDmnData& d) {
         d.SetSchemaName("DBO");
         // Selects the CREATE TYPE ... FROM statement, whose base type is built from DataType and
         // Length instead of BaseTypeText: 14 and 10 give VARCHAR(10).
         d.CreateTypeForm = true;
         d.TypeField->DataType = 14;
         d.TypeField->Length = 10;
         d.Objs->MSSQLServerOptions.SQLServerVersion = st_MSSQL2008;
       },
       "CREATE TYPE DBO.D FROM VARCHAR(10) NULL", "DROP TYPE DBO.D"},
      {dbMSSQL,
       [](TDmnData& d) {
         d.SetSchemaName("DBO");
         d.BaseTypeText = "XML SCHEMA COLLECTION";
         // The body becomes an N'...' literal, so its single quote must be doubled: it's turns
         // into it''s.
         d.Body = "<xsd:schema it's/>";
         d.Objs->MSSQLServerOptions.SQLServerVersion = st_MSSQL2008;
       },
       "CREATE XML SCHEMA COLLECTION DBO.D AS N'<xsd:schema it''s/>'", "DROP XML SCHEMA COLLECTION DBO.D"},
      {dbSybaseASE, [](TDmnData& d) { d.BaseTypeText = "int"; }, "EXEC sp_addtype N'D', N'int', N'NULL'",
       "exec sp_droptype 'D'"},
      {dbOracle,
       [](TDmnData& d) {
         // TypeKind picks the Oracle form: 3 writes VARRAY with VarraySize as its limit, and 5 in
         // the next case writes TABLE OF. The element type comes from TypeField, so type 11 with
         // precision 5 gives NUMBER(5), without a scale.
         d.TypeKind = 3;
         d.VarraySize = 10;
         d.TypeField->DataType = 11;
         d.TypeField->Precision = 5;
       },
       "CREATE OR REPLACE TYPE D AS VARRAY(10) OF NUMBER(5)", "DROP TYPE D"},
      {dbOracle,
       [](TDmnData& d) {
         d.TypeKind = 5;
         d.TypeField->DataType = 17;
         d.TypeField->Length = 30;
       },
       "CREATE OR REPLACE TYPE D IS TABLE OF VARCHAR2(30)", "DROP TYPE D"},
  };
  for (const Case& c : cases) {
    // Every case needs its own collection, because some of the Set functions change the server
    // version on it as well as the domain.
    TObjs o;
    o.SetDatabaseType(c.Kind);
    TDmnData* d = AddDomain(o, "D", 0);
    c.Set(*d);
    EXPECT_EQ(d->GetCreateSQL(), c.Create) << c.Kind;
    const std::string drop = d->GetDropSQL();
    EXPECT_EQ(drop.substr(drop.find("DROP") == 0 || drop.find("exec") == 0 ? 0 : drop.find("\r\n") + 2), c.Drop)
        << c.Kind;
  }
}

// The attributes of an object type come from two lists. Those in Attributes go into CREATE OR
// REPLACE TYPE, those in AddAttributes into an ALTER TYPE ... ADD ATTRIBUTE after it, and
// GetCreateSQL returns both statements as one text.
TEST(DomainTexts, OracleObjectTypeWithAddedAttributesWritesAttribute) {
  TObjs o;
  o.SetDatabaseType(dbOracle);
  TDmnData* d = AddDomain(o, "T_ADDR", 0);
  d->TypeKind = 2;
  // The attributes are written in the order they are added, STREET before CITY.
  for (const char* n : {"STREET", "CITY"}) {
    auto f = std::make_unique<TFldData>(&o);
    f->SetObjName(n);
    f->DataType = 17;
    f->Length = 40;
    d->Attributes.Add(std::move(f));
  }
  auto zip = std::make_unique<TFldData>(&o);
  zip->SetObjName("ZIP");
  zip->DataType = 17;
  zip->Length = 10;
  d->AddAttributes.Add(std::move(zip));
  // Cascade shows up at the end of the ALTER TYPE part, while NotFinal belongs to the CREATE part.
  d->Cascade = true;
  d->Directive->NotFinal = true;
  EXPECT_EQ(d->GetCreateSQL(),
            "CREATE OR REPLACE TYPE T_ADDR AS OBJECT\r\n  (STREET VARCHAR2(40),\r\n   CITY VARCHAR2(40))\r\n"
            "   NOT FINAL ;\r\n\r\nALTER TYPE T_ADDR ADD ATTRIBUTE\r\n  (ZIP VARCHAR2(10))\r\n   CASCADE");
}

TEST(DomainTexts, DescriptionsAndCreationScriptOfTypes) {
  RegisterDescriptionStatements();
  TObjs ms;
  ms.SetDatabaseType(dbMSSQL);
  ms.MSSQLServerOptions.SQLServerVersion = st_MSSQL2008;
  TDmnData* xml = AddDomain(ms, "X", 0);
  xml->SetSchemaName("DBO");
  xml->BaseTypeText = "XML SCHEMA COLLECTION";
  xml->Description = "d";
  // Only the level-1 part of the description call is checked: the object kind must be XML SCHEMA
  // COLLECTION, taken from the base type text, and not the word for a plain type.
  EXPECT_NE(xml->GetDescriptionSQL().find("@level1type=N'XML SCHEMA COLLECTION', @level1name=N'X'"),
            std::string::npos)
      << xml->GetDescriptionSQL();

  TObjs pg;
  pg.SetDatabaseType(dbPostgreSQL);
  TDmnData* t = AddDomain(pg, "money2", 0);
  // IsType together with an attribute list gives the composite form CREATE TYPE ... AS (...), in
  // contrast to the INPUT/OUTPUT form of the test above. Type 43 with precision 12 and scale 2
  // becomes numeric(12,2).
  t->PGOptions->IsType = true;
  auto a = std::make_unique<TFldData>(&pg);
  a->SetObjName("amount");
  a->DataType = 43;
  a->Precision = 12;
  a->Scale = 2;
  t->PGOptions->Attributes.Add(std::move(a));
  t->CreatorName = "owner1";
  t->Description = "a type";
  EXPECT_EQ(t->GetCreateSQL(), "CREATE TYPE money2 AS (\r\namount numeric(12,2))");
  EXPECT_EQ(t->GetDescriptionSQL(), "COMMENT ON TYPE money2 IS 'a type'");
  rtl::TStringList lines;
  pg.GetMetaData(&lines);
  // The owner statement is not part of GetCreateSQL; it appears in the script of the whole
  // collection. IndexOf looks for the complete line, semicolon included, and gives a negative
  // index when it is absent.
  EXPECT_GE(lines.IndexOf("ALTER TYPE money2 OWNER TO owner1;"), 0) << lines.Text();
}

// --- InterBase / Firebird alteration --------------------------------------

struct IBAlter {
  test::Compare p;
  TDmnData* M;
  TDmnData* T;
  // Builds a master and a target that hold the same domain, type 14 with length 10, and pairs the
  // two. Before a test touches M or T there is nothing to alter, so each statement in the script
  // comes from a difference the test made.
  explicit IBAlter(TIBSQLServerVersionType Version, const std::string& Name = "D") : p(dbInterBase, Version) {
    M = AddDomain(p.master, Name, 14, 10);
    T = AddDomain(p.target, Name, 14, 10);
    test::Compare::Pair(M, T);
  }
  // Sets the compare switches, runs the alteration step and returns the script.
  // AllowDataTypeConversion is set on the master only, FldCharsetCompare on both sides. The
  // switches are written on every call, so a value from an earlier Run does not linger.
  Texts Run(bool AllowConversion = false, bool Charsets = false) {
    p.master.IBServerOptions.GetIBCompareOptions()->AllowDataTypeConversion = AllowConversion;
    p.master.IBServerOptions.GetIBCompareOptions()->FldCharsetCompare = Charsets;
    p.target.IBServerOptions.GetIBCompareOptions()->FldCharsetCompare = Charsets;
    AlterDomains(p.cmp);
    return p.Script();
  }
};

TEST(IBDomainAlteration, StatementsByServerVersion) {
  // Set receives the master field first and the target field second. The master is the wanted
  // state, so a case usually changes only the master and the script must bring the target to it.
  struct Case {
    const char* What;
    TIBSQLServerVersionType Version;
    bool Allow;
    std::function<void(TFldData& M, TFldData& T)> Set;
    Texts Script;
  };
  // The same difference is run against several versions. For the InterBase 5 default there is no
  // ALTER DOMAIN: a temporary domain QZT$TEMP is created with the wanted default, its source and
  // its compiled value are copied into the row of D, and the temporary domain is dropped last,
  // since the copy reads from it.
  const std::vector<Case> cases = {
      {"longer string", st_Firebird_30, false, [](TFldData& m, TFldData&) { m.Length = 20; },
       {"ALTER DOMAIN D TYPE VARCHAR(20)"}},
      {"shorter string on Firebird 3", st_Firebird_30, true, [](TFldData& m, TFldData&) { m.Length = 5; },
       {"/* Domain D: the length cannot be changed from 10 to 5 */"}},
      {"shorter string on Firebird 2.5 with conversion",
       st_Firebird_25, true,
       [](TFldData& m, TFldData&) {
         // Characters and bytes are separate values. Length 5 goes to RDB$CHARACTER_LENGTH and
         // ByteLength 20 to RDB$FIELD_LENGTH, as for a character set of four bytes per character.
         m.Length = 5;
         m.ByteLength = 20;
       },
       {"UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=20, RDB$CHARACTER_LENGTH=5\r\n  WHERE RDB$FIELD_NAME='D'"}},
      {"default only", st_Firebird_30, false, [](TFldData& m, TFldData&) { m.DefaultValue = "'a'"; },
       {"ALTER DOMAIN D SET DEFAULT 'a'"}},
      {"check replaced", st_Firebird_30, false,
       [](TFldData& m, TFldData& t) {
         // Both sides have a check, but with different texts. A Firebird domain holds a single
         // check constraint, so DROP CONSTRAINT has to precede ADD CHECK.
         m.CheckText = " (VALUE > 'a')";
         t.CheckText = " (VALUE > 'b')";
       },
       {"/* Alter Domain: D - Check(...) */", "ALTER DOMAIN D DROP CONSTRAINT", "ALTER DOMAIN D ADD CHECK (VALUE > 'a')"}},
      {"not null on Firebird 3", st_Firebird_30, false, [](TFldData& m, TFldData&) { m.Nullable = false; },
       {"ALTER DOMAIN D SET NOT NULL"}},
      {"not null on Firebird 2.5 without conversion", st_Firebird_25, false,
       [](TFldData& m, TFldData&) { m.Nullable = false; },
       {"/* Domain D: NOT NULL cannot be set without AllowDataTypeConversion */"}},
      {"not null on Firebird 2.5", st_Firebird_25, true, [](TFldData& m, TFldData&) { m.Nullable = false; },
       {"Update Rdb$Fields set Rdb$Null_Flag = 1\r\nwhere Rdb$Field_Name='D'"}},
      {"to integer", st_Firebird_30, false, [](TFldData& m, TFldData&) { m.DataType = 1; },
       {"/* Domain D: the type cannot be changed from VARCHAR(10) to INTEGER (a character type cannot become a "
        "non-character type) */"}},
      {"blob sub-type on Firebird 3", st_Firebird_30, true,
       [](TFldData& m, TFldData& t) {
         // Both sides become type 38, so only the sub-type differs. On Firebird 3 even an allowed
         // conversion gives just a comment; the 2.5 case below writes the system table with the
         // conversion switch off.
         m.DataType = t.DataType = 38;
         m.SubType = 1;
       },
       {"/* Domain D: BLOB sub-type and segment size cannot be changed (BLOB -> BLOB SUB_TYPE 1) */"}},
      {"blob sub-type on Firebird 2.5", st_Firebird_25, false,
       [](TFldData& m, TFldData& t) {
         m.DataType = t.DataType = 38;
         m.SubType = 1;
       },
       {"Update Rdb$Fields set RDB$FIELD_SUB_TYPE = 1\r\nwhere Rdb$Field_Name='D'"}},
      {"default on InterBase 5", st_InterBase_5x, false, [](TFldData& m, TFldData&) { m.DefaultValue = "'a'"; },
       {"CREATE DOMAIN QZT$TEMP AS VARCHAR(10) DEFAULT 'a'",
        "Update RDB$Fields set Rdb$Default_Source =\r\n(Select Rdb$Default_Source from Rdb$Fields where "
        "Rdb$Field_Name='QZT$TEMP'),\r\nRdb$Default_Value =\r\n(Select Rdb$Default_Value from Rdb$Fields where "
        "Rdb$Field_Name='QZT$TEMP')\r\nwhere RDB$FIELD_NAME='D'",
        "DROP DOMAIN QZT$TEMP"}},
  };
  for (const Case& c : cases) {
    IBAlter a(c.Version);
    c.Set(*a.M->TypeField, *a.T->TypeField);
    EXPECT_EQ(a.Run(c.Allow), c.Script) << c.What;
    for (const std::string& s : a.Run(c.Allow)) {
      // Relies on the version constants being ordered, with the InterBase 5 and Firebird 2.5
      // values below st_Firebird_30. From Firebird 3 on the system tables are read-only for users,
      // so an RDB$ statement would fail there.
      if (c.Version >= st_Firebird_30) {
        EXPECT_EQ(s.find("RDB$"), std::string::npos) << c.What;
      }
    }
  }
}

TEST(IBDomainAlteration, RetypedDomainKeepsItsCharacterSetAndReportsItsLostCollation) {
  IBAlter a(st_Firebird_30);
  // The default of the database differs from the WIN1252 of the domain. The TYPE clause must
  // therefore name WIN1252, or the altered domain would fall back to the default.
  a.p.target.IBServerOptions.SetDBCharSet("UTF8");
  // Both sides get the same character set and collation, so the length, changed from 10 to 20
  // below, is the only difference.
  for (TFldData* f : {a.M->TypeField.get(), a.T->TypeField.get()}) {
    f->CharSet = "WIN1252";
    f->Collation = "PXW_INTL";
  }
  a.M->TypeField->Length = 20;
  // Without charset comparison the set the domain has stays.
  EXPECT_EQ(a.Run(), (Texts{"ALTER DOMAIN D TYPE VARCHAR(20) CHARACTER SET WIN1252",
                            "/* Domain D: the collation PXW_INTL is reset by the type change and cannot be set "
                            "again by ALTER DOMAIN */"}));
}

// Three separate blocks: a character set difference alone, which retypes the domain at its
// unchanged length; a collation difference alone, which can only be reported; and a BLOB character
// set on Firebird 2.5, which is changed through the system table.
TEST(IBDomainAlteration, CharacterSetAndCollationChanges) {
  {
    IBAlter a(st_Firebird_30);
    a.M->TypeField->CharSet = "WIN1252";
    EXPECT_EQ(a.Run(false, true), (Texts{"ALTER DOMAIN D TYPE VARCHAR(10) CHARACTER SET WIN1252"}));
  }
  {
    IBAlter a(st_Firebird_30);
    a.M->TypeField->Collation = "UNICODE_CI";
    // The sets are made equal on both sides so that the collation is the only difference left.
    a.M->TypeField->CharSet = a.T->TypeField->CharSet = "UTF8";
    EXPECT_EQ(a.Run(false, true),
              (Texts{"/* Domain D: the collation cannot be changed by ALTER DOMAIN ( -> UNICODE_CI) */"}));
  }
  {
    // Names inside quotes of a system-table statement are literals.
    IBAlter a(st_Firebird_25, "O'K");
    a.p.master.IBServerOptions.SQLDialect = 1;
    a.M->TypeField->DataType = a.T->TypeField->DataType = 38;
    a.M->TypeField->CharSet = "WIN1252";
    // The domain name O'K stands inside a string literal in the WHERE clause, so it must come out
    // as 'O''K'. The character set is looked up by name because the row stores its ID.
    EXPECT_EQ(a.Run(false, true),
              (Texts{"Update Rdb$Fields set Rdb$Character_Set_ID =\r\n(Select C.Rdb$Character_Set_ID from "
                     "Rdb$Character_Sets C\r\nwhere C.Rdb$Character_Set_Name='WIN1252')\r\nwhere "
                     "Rdb$Field_Name='O''K'"}));
  }
}

// Uses the full comparer instead of IBAlter, because warnings are collected in its WrnScript. Two
// differences, length 10 to 20 and NOT NULL, must give two warnings in that order.
TEST(IBDomainAlteration, WarningsCarryTheirStatements) {
  test::CompareRig rig(dbInterBase);
  TObjs& m = rig.M();
  TObjs& t = rig.T();
  for (TObjs* o : {&m, &t}) {
    o->SetDatabaseType(dbInterBase);
    o->IBServerOptions.SQLServerVersion = st_Firebird_25;
  }
  // The version is set on the comparer as well as on both collections, so that all three agree on
  // Firebird 2.5.
  rig.diff.GetIBServerOptions()->SQLServerVersion = st_Firebird_25;
  rig.diff.GetIBServerOptions()->GetIBCompareOptions()->AllowDataTypeConversion = true;
  TDmnData* md = AddDomain(m, "D", 14, 20);
  TDmnData* td = AddDomain(t, "D", 14, 10);
  md->TypeField->Nullable = false;
  test::Compare::Pair(md, td);
  TCompareStepContext c = MakeCompareStepContext(rig.diff);
  AlterDomains(c);
  // An ASSERT, because the checks below index the list and must not run when it is shorter.
  ASSERT_EQ(rig.diff.WrnScript.Count(), 2);
  EXPECT_EQ(rig.diff.WrnScript.Strings(0), "Domain D: DataType conversion VARCHAR(10) -> VARCHAR(20)");
  EXPECT_EQ(rig.diff.WrnScript.Strings(1), "Convert: Domain D: Nullable difference");
  // A warning carries a pointer to its statement as the object of its line. It must be the very
  // statement the executor holds at index 1, not an equal copy.
  EXPECT_EQ(static_cast<TStatement*>(rig.diff.WrnScript.Objects(1)), rig.exec.GetStatements(1));
}

// A warning's statement belongs to the executor: once the executor frees it
// (Delete, Clear, destruction) the warning keeps its line and loses the link.
// The executor never touches the list of a comparer that is gone.
TEST(IBDomainAlteration, WarningsLoseStatementsTheExecutorFrees) {
  test::CompareRig rig(dbInterBase);
  for (TObjs* o : {&rig.M(), &rig.T()}) o->IBServerOptions.SQLServerVersion = st_Firebird_25;
  rig.diff.GetIBServerOptions()->SQLServerVersion = st_Firebird_25;
  rig.diff.GetIBServerOptions()->GetIBCompareOptions()->AllowDataTypeConversion = true;
  TDmnData* md = AddDomain(rig.M(), "D", 14, 20);
  TDmnData* td = AddDomain(rig.T(), "D", 14, 10);
  md->TypeField->Nullable = false;
  test::Compare::Pair(md, td);
  const rtl::TStringList& w = rig.diff.WrnScript;
  auto lines = [&] {
    Texts r;
    for (int i = 0; i < w.Count(); ++i) r.push_back(w.Strings(i));
    return r;
  };
  // A warning counts as linked while its line still has a statement pointer. The pointer is only
  // compared with null here, so the check itself never reads a freed statement.
  auto linked = [&](int i) { return w.Objects(i) != nullptr; };
  TCompareStepContext c = MakeCompareStepContext(rig.diff);
  AlterDomains(c);
  const Texts shown = lines();
  ASSERT_EQ(shown.size(), 2U);
  ASSERT_TRUE(linked(1));
  TStatement* kept = static_cast<TStatement*>(w.Objects(0));

  // Frees the statement of the second warning alone. Its link must go, while the first warning
  // keeps the same pointer as before.
  rig.exec.Delete(rig.exec.IndexOf(static_cast<TStatement*>(w.Objects(1))));
  EXPECT_FALSE(linked(1));
  EXPECT_EQ(w.Objects(0), kept);
  // Clear frees the remaining statements. The texts must still equal the copy taken in shown: only
  // the links are lost.
  rig.exec.Clear();
  EXPECT_EQ(lines(), shown);
  EXPECT_FALSE(linked(0));

  {
    // The comparer's executor is destroyed.
    auto exec = std::make_unique<TSQLExec>();
    rig.diff.SetSQLExec(exec.get());
    // The context is built again after SetSQLExec, because the old one was made while the comparer
    // still used rig.exec. The run adds new warnings, and the last of them is linked to a
    // statement of the temporary executor.
    AlterDomains(c = MakeCompareStepContext(rig.diff));
    ASSERT_TRUE(linked(w.Count() - 1));
    exec.reset();
    for (int i = 0; i < w.Count(); ++i) EXPECT_FALSE(linked(i)) << i;
    // The temporary executor is gone, so the comparer has to get the rig's own executor back
    // before the next block builds a context from it.
    rig.diff.SetSQLExec(&rig.exec);
  }
  {
    // The comparer is destroyed first; its executor clears afterwards.
    auto other = std::make_unique<TSchemaDiff>();
    c = MakeCompareStepContext(rig.diff);
    // Only the comparer in the context is replaced. The warnings go to other, while the statements
    // still go to rig.exec, so the comparer can be destroyed before the executor that holds the
    // linked statements.
    c.Comparer = other.get();
    AlterDomains(c);
    ASSERT_GT(other->WrnScript.Count(), 0);
    other.reset();
    // Clearing frees statements whose warnings lived in the destroyed list. The executor must
    // already have forgotten that list, or this call would write to freed memory.
    rig.exec.Clear();
    EXPECT_EQ(rig.exec.GetStatementsCount(), 0);
  }
}

// --- PostgreSQL alteration ---------------------------------------------------

TEST(PGDomainAlteration, NamedCheckIsDroppedBeforeTheNewOneAndDefaultAndNullabilityFollow) {
  test::Compare p(dbPostgreSQL);
  TDmnData* m = AddDomain(p.master, "qty", 1);
  TDmnData* t = AddDomain(p.target, "qty", 1);
  test::Compare::Pair(m, t);
  m->TypeField->CheckName = "qty_positive";
  m->TypeField->CheckText = " (VALUE > 0)";
  m->TypeField->DefaultValue = "1";
  m->TypeField->Nullable = false;
  // The target's check has no name. The DROP CONSTRAINT below then uses qty_check, which is the
  // name PostgreSQL gives to an unnamed check of a domain qty.
  t->TypeField->CheckText = " (VALUE >= 0)";
  // Type 2 is bigint on the target against 1, integer, on the master. ALTER DOMAIN in PostgreSQL
  // cannot change the base type, so this yields a comment while the other differences are still
  // altered.
  t->TypeField->DataType = 2;
  AlterDomains(p.cmp);
  EXPECT_EQ(p.Script(), (Texts{"/* Domain qty: the type cannot be changed by ALTER DOMAIN (bigint -> integer) */",
                              "ALTER DOMAIN qty SET DEFAULT 1", "ALTER DOMAIN qty SET NOT NULL",
                              "ALTER DOMAIN qty DROP CONSTRAINT qty_check",
                              "ALTER DOMAIN qty ADD CONSTRAINT qty_positive CHECK (VALUE > 0)"}));
}

// --- the domain steps ---------------------------------------------------------

class TTestView : public TViwData {
 public:
  using TViwData::TViwData;
  // Fixed one-line texts, so that the expected script depends on the view's name only and the test
  // needs no view body.
  std::string GetCreateSQL() const override { return "CREATE VIEW " + GetObjName(); }
  std::string GetDropSQL() const override { return "DROP VIEW " + GetObjName(); }
};

TEST(DomainSteps, SectionCommentsByServerKindAndDroppedDomainBringsItsViewsBack) {
  for (auto [kind, create, drop] :
       {std::tuple{dbMSSQL, "/* Create User datatypes... */", "/* Drop user datatypes... */"},
        std::tuple{dbOracle, "/* Create types... */", "/* Drop types... */"},
        std::tuple{dbInterBase, "/* Create Domains... */", "/* Drop domains... */"}}) {
    test::Compare p(kind);
    TDmnData* m = AddDomain(p.master, "NEWD", 1);
    // Marks the master domain as not yet created, which makes it a missing one for
    // CreateMissingDomains. OLDD has no partner in the master and is therefore the extra one to
    // drop.
    m->SetObjCreated(false);
    AddDomain(p.target, "OLDD", 1);
    CreateMissingDomains(p.cmp);
    DropExtraDomains(p.cmp);
    const Texts s = p.Script();
    // Four statements are expected: section comment and CREATE, then section comment and DROP. The
    // comments therefore sit at 0 and 2.
    ASSERT_EQ(s.size(), 4u) << kind;
    EXPECT_EQ(s[0], create);
    EXPECT_EQ(s[2], drop);
  }
  test::Compare p(dbInterBase);
  TDmnData* old = AddDomain(p.target, "OLDD", 1);
  auto add = [](TObjs& O) {
    auto v = std::make_unique<TTestView>(&O);
    v->SetObjName("V");
    TViwData* r = v.get();
    O.AddObj(std::unique_ptr<TDbObj>(std::move(v)));
    return r;
  };
  TViwData* mv = add(p.master);
  TViwData* tv = add(p.target);
  test::Compare::Pair(mv, tv);
  // Records that the target view uses OLDD. The domain cannot be dropped while the view exists, so
  // DropExtraDomains must drop V first, then OLDD, and create V again afterwards.
  p.target.RegisterDependency(tv, old, "", -1, -1);
  DropExtraDomains(p.cmp);
  EXPECT_EQ(p.Script(), (Texts{"/* Drop domains... */", "DROP VIEW V", "/* Drop: OLDD (TDmnData) */\r\nDROP DOMAIN OLDD",
                              "/* Create view: V (ViwData.CreateDependDef) */", "CREATE VIEW V"}));
  // Once the view is back its recreate mark must be cleared, or a later step could create it a
  // second time.
  EXPECT_FALSE(tv->GetRecreate());
}

}  // namespace
}  // namespace xds
