// Constraints: ADD and DROP texts per server kind, keys of unnamed and
// system-named constraints, and the create and drop compare steps.
#include <gtest/gtest.h>

#include <functional>

#include "tests/schema/KeyFixture.h"
#include "tests/schema/TableFixture.h"

namespace xds {
namespace {

using test::Compare;

// One row of the text table: a server kind, a change to a preset constraint, and the exact ADD and
// DROP statements expected from it. The texts are compared character by character, so CR LF breaks
// and spaces inside them count.
struct CtrCase {
  const char* What;
  TDatabaseType Kind;
  // Runs after the test has set the name C1, the table ORDERS and the columns ID and QTY, so a row
  // states only what differs from that. Fields.Add appends, so a row with other columns must clear
  // the list first; without that, adding cust_id would give (ID, QTY, cust_id).
  std::function<void(TCtrData&)> Set;
  const char* Add;
  // Expected from GetDropSQL on the same object, after GetCreateSQL has run. Where a drop begins
  // with a "drop constraint" comment, that comment repeats the whole ADD text, so a change to the
  // ADD format shows up here as well.
  const char* Drop;
};

// Rows that set no constraint type expect FOREIGN KEY, so they rely on that being the type of a
// new constraint. The DROP form depends on server and type: MySQL has three of them, DROP KEY,
// DROP PRIMARY KEY and DROP FOREIGN KEY, while a named InterBase constraint is dropped by DROP
// CONSTRAINT whatever its type.
const CtrCase kTexts[] = {
    {"ib primary key using index", dbInterBase,
     [](TCtrData& c) { c.SetConstraintType(ctPrimaryKey); c.IndexName = "PK_IDX"; c.DescIndex = true; },
     "ALTER TABLE ORDERS ADD CONSTRAINT C1 PRIMARY KEY (ID, QTY)\r\nUSING DESC INDEX PK_IDX",
     "ALTER TABLE ORDERS DROP CONSTRAINT C1"},
    {"ib foreign key with actions", dbInterBase,
     [](TCtrData& c) {
       // The actions are numeric codes: 2 is written as CASCADE and 4 as SET NULL. Code 1 depends
       // on the server: the next row expects NO ACTION for InterBase, a later PostgreSQL row
       // RESTRICT. Leaving RefFields empty drops the column list after the referenced table, as
       // the next row also shows.
       c.SetRefTableName("CUSTOMERS"); c.RefFields.Add("ID"); c.RefFields.Add("QTY"); c.OnUpdate = 2; c.OnDelete = 4;
     },
     "ALTER TABLE ORDERS ADD CONSTRAINT C1 FOREIGN KEY (ID, QTY) REFERENCES CUSTOMERS (ID, QTY) ON UPDATE CASCADE "
     "ON DELETE SET NULL",
     "ALTER TABLE ORDERS DROP CONSTRAINT C1"},
    {"ib foreign key restrict is no action", dbInterBase,
     [](TCtrData& c) { c.SetRefTableName("CUSTOMERS"); c.OnUpdate = 1; c.OnDelete = 1; },
     "ALTER TABLE ORDERS ADD CONSTRAINT C1 FOREIGN KEY (ID, QTY) REFERENCES CUSTOMERS ON UPDATE NO ACTION "
     "ON DELETE NO ACTION",
     "ALTER TABLE ORDERS DROP CONSTRAINT C1"},
    {"ib check", dbInterBase, [](TCtrData& c) { c.SetConstraintType(ctCheck); c.Body = " (ID > 0)"; },
     "ALTER TABLE ORDERS ADD CONSTRAINT C1 CHECK (ID > 0)", "ALTER TABLE ORDERS DROP CONSTRAINT C1"},
    {"ib unique", dbInterBase, [](TCtrData& c) { c.SetConstraintType(ctUnique); },
     "ALTER TABLE ORDERS ADD CONSTRAINT C1 UNIQUE (ID, QTY)", "ALTER TABLE ORDERS DROP CONSTRAINT C1"},
    {"mysql unique with key name", dbMySQL,
     [](TCtrData& c) { c.SetConstraintType(ctUnique); c.SetObjName(""); c.IndexName = "UQ_NO"; },
     "ALTER TABLE ORDERS ADD UNIQUE UQ_NO (ID, QTY)", "ALTER TABLE ORDERS DROP KEY UQ_NO"},
    {"mysql unique with a key name that needs quoting", dbMySQL,
     [](TCtrData& c) { c.SetConstraintType(ctUnique); c.SetObjName(""); c.IndexName = "UQ-NO"; },
     "ALTER TABLE ORDERS ADD UNIQUE `UQ-NO` (ID, QTY)", "ALTER TABLE ORDERS DROP KEY `UQ-NO`"},
    {"mysql primary key", dbMySQL, [](TCtrData& c) { c.SetConstraintType(ctPrimaryKey); },
     "ALTER TABLE ORDERS ADD CONSTRAINT C1 PRIMARY KEY (ID, QTY)", "ALTER TABLE ORDERS DROP PRIMARY KEY"},
    {"mysql foreign key", dbMySQL, [](TCtrData& c) { c.SetRefTableName("CUSTOMERS"); },
     "ALTER TABLE ORDERS ADD CONSTRAINT C1 FOREIGN KEY (ID, QTY) REFERENCES CUSTOMERS",
     "ALTER TABLE ORDERS DROP FOREIGN KEY C1"},
    {"pg cross-schema foreign key, quoted tables", dbPostgreSQL,
     [](TCtrData& c) {
       // The capital in Sales forces the quotes, while the lower-case names orders and crm go
       // without them. The referenced schema differs from the constraint's own, so it has to
       // appear in the REFERENCES part.
       c.SetObjName("fk_cust"); c.SetSchemaName("Sales"); c.SetTableName("orders"); c.Fields.Clear();
       c.Fields.Add("cust_id"); c.SetRefTableName("customers"); c.SetRefSchemaName("crm"); c.RefFields.Add("id");
       c.Deferrable = true;
     },
     "ALTER TABLE \"Sales\".orders ADD CONSTRAINT fk_cust FOREIGN KEY (cust_id) REFERENCES crm.customers (id)"
     "\r\nDEFERRABLE INITIALLY DEFERRED",
     "ALTER TABLE \"Sales\".orders DROP CONSTRAINT fk_cust"},
    {"pg foreign key in its own schema", dbPostgreSQL,
     [](TCtrData& c) {
       // No referenced schema is set here, yet the text expects sales.items: an empty one falls
       // back to the schema of the constraint itself.
       c.SetObjName("fk"); c.SetSchemaName("sales"); c.SetTableName("orders"); c.Fields.Clear(); c.Fields.Add("a");
       c.SetRefTableName("items"); c.OnDelete = 1;
     },
     "ALTER TABLE sales.orders ADD CONSTRAINT fk FOREIGN KEY (a) REFERENCES sales.items ON DELETE RESTRICT",
     "ALTER TABLE sales.orders DROP CONSTRAINT fk"},
    {"mssql nonclustered key with system name", dbMSSQL,
     [](TCtrData& c) {
       // IsSystemName is called for its side effect: on a match it moves the name to SysName and
       // empties the object name. That is why ADD carries no CONSTRAINT clause while DROP can
       // still use PK__ORDERS__A1B2C3D4. The type has to be set before the call, because the
       // name's prefix is checked against it.
       c.SetConstraintType(ctPrimaryKey); c.SetObjName("PK__ORDERS__A1B2C3D4"); c.IsSystemName();
     },
     "ALTER TABLE ORDERS ADD PRIMARY KEY NONCLUSTERED (ID, QTY)", "ALTER TABLE ORDERS DROP CONSTRAINT PK__ORDERS__A1B2C3D4"},
    {"mssql clustered unique, schema", dbMSSQL,
     [](TCtrData& c) { c.SetConstraintType(ctUnique); c.Clustered = true; c.SetSchemaName("SALES"); },
     "ALTER TABLE SALES.ORDERS ADD CONSTRAINT C1 UNIQUE CLUSTERED (ID, QTY)",
     "ALTER TABLE SALES.ORDERS DROP CONSTRAINT C1"},
    {"mssql default", dbMSSQL,
     [](TCtrData& c) { c.SetConstraintType(ctDefault); c.Fields.Clear(); c.Fields.Add("QTY"); c.Body = "(0)"; },
     "ALTER TABLE ORDERS ADD CONSTRAINT C1 DEFAULT (0) FOR QTY", "ALTER TABLE ORDERS DROP CONSTRAINT C1"},
    {"mssql check not for replication", dbMSSQL,
     [](TCtrData& c) { c.SetConstraintType(ctCheck); c.NotForReplication = true; c.Body = " (ID > 0)"; },
     "ALTER TABLE ORDERS ADD CONSTRAINT C1 CHECK NOT FOR REPLICATION (ID > 0)",
     "ALTER TABLE ORDERS DROP CONSTRAINT C1"},
    {"asa references spelled right", dbSybaseASA,
     [](TCtrData& c) {
       // The creator name becomes the table's prefix; with none set, a later row expects DBA. This
       // column-level form leaves out the constraint's own columns ID and QTY. With neither a name
       // nor a role to drop it by, the DROP text is the comment alone, with no statement after it.
       c.SetConstraintType(ctReferences); c.SetObjName(""); c.CreatorName = "APP"; c.SetRefTableName("CUSTOMERS");
       c.RefFields.Add("ID");
     },
     "ALTER TABLE APP.ORDERS ADD REFERENCES CUSTOMERS(ID)",
     "/* drop constraint: ALTER TABLE APP.ORDERS ADD REFERENCES CUSTOMERS(ID) */\r\n"},
    {"asa unnamed foreign key with role", dbSybaseASA,
     [](TCtrData& c) {
       // The role name stands in for the missing constraint name: R1 follows FOREIGN KEY in the
       // ADD text and is what the DROP statement refers to. RefOwner qualifies the referenced
       // table just as CreatorName qualifies the constrained one.
       c.SetObjName(""); c.CreatorName = "APP"; c.FKRoleName = "R1"; c.RefOwner = "APP"; c.SetRefTableName("CUSTOMERS");
       c.CheckOnCommit = true;
     },
     "ALTER TABLE APP.ORDERS ADD FOREIGN KEY R1 (ID, QTY) REFERENCES APP.CUSTOMERS CHECK ON COMMIT",
     "/* drop constraint: ALTER TABLE APP.ORDERS ADD FOREIGN KEY R1 (ID, QTY) REFERENCES APP.CUSTOMERS CHECK ON "
     "COMMIT */\r\nALTER TABLE APP.ORDERS DROP FOREIGN KEY R1"},
    {"asa clustered primary key unnamed", dbSybaseASA,
     [](TCtrData& c) { c.SetConstraintType(ctPrimaryKey); c.SetObjName(""); c.Clustered = true; },
     "ALTER TABLE DBA.ORDERS ADD PRIMARY KEY CLUSTERED (ID, QTY)",
     "/* drop constraint: ALTER TABLE DBA.ORDERS ADD PRIMARY KEY CLUSTERED (ID, QTY) */\r\n"
     "ALTER TABLE DBA.ORDERS DROP PRIMARY KEY"},
    {"oracle not null check", dbOracle, [](TCtrData& c) { c.SetConstraintType(ctNotNull); c.SetSchemaName("HR"); },
     "ALTER TABLE HR.ORDERS MODIFY (ID CONSTRAINT C1 NOT NULL)", "ALTER TABLE HR.ORDERS DROP CONSTRAINT C1"},
    {"oracle key storage", dbOracle,
     [](TCtrData& c) { c.SetConstraintType(ctPrimaryKey); c.TableSpace.PctFree = 10; c.IndexName = "USING INDEX"; },
     "ALTER TABLE ORDERS ADD CONSTRAINT C1 PRIMARY KEY (ID, QTY) USING INDEX\r\npctfree 10",
     "ALTER TABLE ORDERS DROP CONSTRAINT C1"},
};

// Builds the same basic constraint for each row, lets the row adjust it and compares both
// statements. The constraint is never filed in the collection; it needs the collection only as its
// owner, from which it learns the server kind.
TEST(ConstraintTexts, AddAndDropPerKind) {
  for (const CtrCase& c : kTexts) {
    SCOPED_TRACE(c.What);
    // A new collection per row keeps the server kind and options of one row from reaching the
    // next.
    TObjs objs;
    objs.SetDatabaseType(c.Kind);
    TCtrData k(&objs);
    k.SetObjName("C1");
    k.SetTableName("ORDERS");
    k.Fields.Add("ID");
    k.Fields.Add("QTY");
    c.Set(k);
    EXPECT_EQ(k.GetCreateSQL(), c.Add);
    EXPECT_EQ(k.GetDropSQL(), c.Drop);
  }
}

// One unnamed key is asked for its DROP text three times while the server options change between
// the calls. The text must therefore be built from the current options on each call and not be
// kept from an earlier one.
TEST(ConstraintTexts, UnnamedInterBasePrimaryKeyIsDroppedThroughTheSystemTableOrByTheServerName) {
  TObjs objs;
  objs.SetDatabaseType(dbInterBase);
  TCtrData k(&objs);
  k.SetConstraintType(ctPrimaryKey);
  k.SetTableName("ORDERS");
  k.Fields.Add("ID");
  // With no name to put in a DROP CONSTRAINT, the statement finds the key by table and constraint
  // type. That is enough to single it out, since a table has at most one primary key.
  EXPECT_EQ(k.GetDropSQL(),
            "/* drop constraint: ALTER TABLE ORDERS ADD PRIMARY KEY (ID) */\r\n"
            "Delete from Rdb$Relation_Constraints\r\nwhere Rdb$Relation_Name = 'ORDERS'\r\n"
            "and Rdb$Constraint_Type = 'PRIMARY KEY'");
  // Firebird 3 refuses writes to its system tables: the server's name is looked up.
  objs.IBServerOptions.SQLServerVersion = st_Firebird_30;
  // The block declares N without a value, so it stays NULL when the table has no primary key, and
  // the IF then skips the statement. The quotes put around the looked-up name keep a
  // case-sensitive name intact; TRIM removes the padding of the CHAR column.
  EXPECT_EQ(k.GetDropSQL(),
            "/* drop constraint: ALTER TABLE ORDERS ADD PRIMARY KEY (ID) */\r\n"
            "EXECUTE BLOCK AS\r\nDECLARE VARIABLE N CHAR(63);\r\nBEGIN\r\n"
            "  SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS\r\n"
            "  WHERE RDB$RELATION_NAME = 'ORDERS' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' INTO N;\r\n"
            "  IF (N IS NOT NULL) THEN EXECUTE STATEMENT 'ALTER TABLE ORDERS DROP CONSTRAINT \"' || TRIM(N) || '\"';"
            "\r\nEND");
  // In dialect 1 a double-quoted text is a string: the name goes unquoted.
  objs.IBServerOptions.SQLDialect = 1;
  std::string drop = k.GetDropSQL();
  EXPECT_NE(drop.find("EXECUTE STATEMENT 'ALTER TABLE ORDERS DROP CONSTRAINT ' || TRIM(N);\r\nEND"),
            std::string::npos)
      << drop;
  // Searches the whole text and not only the EXECUTE STATEMENT part, so a quoted table name in the
  // leading comment would fail here too.
  EXPECT_EQ(drop.find('"'), std::string::npos) << drop;
}

// The constraint is made on the master side, but the on-disk structure version is changed on the
// target: the statement is written for the database that will run it. Action code 2 disappears at
// version 8 and comes out as ON DELETE CASCADE at version 12.
TEST(ConstraintTexts, ForeignKeyActionsAreLeftOutUpToODS8) {
  Compare p(dbInterBase);
  TCtrData* fk = p.M.Constraint("FK", ctForeignKey, "A", {"X"});
  fk->SetRefTableName("B");
  fk->OnDelete = 2;
  p.target.IBServerOptions.GetIBDatabaseOptions()->ODSMajorVersion = 8;
  EXPECT_EQ(fk->GetCreateSQL(), "ALTER TABLE A ADD CONSTRAINT FK FOREIGN KEY (X) REFERENCES B");
  p.target.IBServerOptions.GetIBDatabaseOptions()->ODSMajorVersion = 12;
  EXPECT_EQ(fk->GetCreateSQL(), "ALTER TABLE A ADD CONSTRAINT FK FOREIGN KEY (X) REFERENCES B ON DELETE CASCADE");
}

// Covers two ways a constraint ends up without a name of its own: a server-generated name that is
// recognised and set aside, and a key that never had one and is identified by its text.
TEST(ConstraintKeys, SystemNamesAndUnnamedTwins) {
  struct Case {
    std::uint8_t Type;
    const char* Name;
    bool System;
  };
  // A system name has the prefix of its type with two underscores, and ends in two underscores and
  // eight upper-case hex digits. One pair may serve as both, so PK__ABCDEF12 matches, but
  // PK_ABCDEF12 and PK__T_ABCDEF12 lack a pair. PK__T__abcdef12 fails on lower case, and
  // PK__T__ABCDEF12 fails on a unique key because the prefix belongs to another type. Check
  // constraints are not recognised even when the pattern fits.
  const Case cases[] = {{ctPrimaryKey, "PK__T__01234567", true}, {ctUnique, "UQ__T__ABCDEF12", true},
                        {ctForeignKey, "FK__T__X__ABCDEF12", true},    {ctDefault, "DF__T__C__0000000A", true},
                        {ctCheck, "CK__T__ABCDEF12", false},          {ctPrimaryKey, "PK__T__abcdef12", false},
                        {ctPrimaryKey, "PK__T_ABCDEF12", false},        {ctUnique, "PK__T__ABCDEF12", false},
                        {ctPrimaryKey, "PK__ABCDEF12", true},           {ctDefault, "DF___0000000A", true},
                        {ctPrimaryKey, "PK_ABCDEF12", false},           {ctPrimaryKey, "PK_A__ABCDEF12", false}};
  for (const Case& c : cases) {
    TCtrData k;
    k.SetConstraintType(c.Type);
    k.SetObjName(c.Name);
    // This call must come before the two checks below, because it is what empties the object name
    // and fills SysName. On a mismatch the name stays in place and SysName stays empty.
    EXPECT_EQ(k.IsSystemName(), c.System) << c.Name;
    EXPECT_EQ(k.GetObjName().empty(), c.System) << c.Name;
    EXPECT_EQ(k.SysName, c.System ? c.Name : "") << c.Name;
  }
  // Unnamed InterBase keys pair by their CREATE text, quoted or not.
  TObjs d1, d3;
  d1.SetDatabaseType(dbInterBase);
  d3.SetDatabaseType(dbInterBase);
  d1.IBServerOptions.SQLDialect = 1;
  TCtrData a(&d1), b(&d3);
  for (TCtrData* k : {&a, &b}) {
    k->SetConstraintType(ctUnique);
    // Both names need quotes in dialect 3, as the CREATE text below shows. Names that never need
    // quoting would make the two keys equal without testing anything.
    k->SetTableName("order");
    k->Fields.Add("key");
  }
  // The two collections differ in dialect, so their CREATE texts may differ in quoting. The key
  // leaves the quotes out; otherwise the same constraint would look dropped on one side and new on
  // the other.
  EXPECT_EQ(a.GetKeyName(), b.GetKeyName());
  EXPECT_EQ(b.GetKeyName(), "ALTER TABLE order ADD UNIQUE (key)");
  EXPECT_EQ(b.GetCreateSQL(), "ALTER TABLE \"order\" ADD UNIQUE (\"key\")");
  // Nothing above sets the dialect of d3. The pairing check relies on this default, since it means
  // something only while the two dialects differ.
  EXPECT_EQ(d3.IBServerOptions.SQLDialect, 3);
}

// Runs the drop step and then the create step over two nearly equal databases and checks the whole
// script, including its order. The only paired constraint that differs is PK_A; CK_OLD and UQ_OLD
// exist on the target alone.
TEST(ConstraintSteps, ChangedPrimaryKeyDropsItsForeignKeysFirstAndBothComeBack) {
  // Foreign keys reach the key only through its table and columns, as the
  // readers link them; they come back also when the compare set leaves
  // foreign keys out, because this script dropped them.
  TCmpObjSetType noUnique = AllCmpObjTypes;
  noUnique.Exclude(coUnique);
  TCmpObjSetType noUniqueNoForeign = noUnique;
  noUniqueNoForeign.Exclude(coForeignKey);
  for (const TCmpObjSetType& set : {noUnique, noUniqueNoForeign}) {
    SCOPED_TRACE(set.Contains(coForeignKey) ? "foreign keys compared" : "foreign keys not compared");
    Compare p(dbInterBase);
    // This option accounts for the two RECONNECT entries in the expected script, one ahead of the
    // foreign key drops and one ahead of their re-creation.
    p.exec.GetIBServerOptions()->GetIBCompareOptions()->UseRECONNECT = true;
    for (test::Side* side : {&p.M, &p.T}) {
      TTblData* a = side->Table("A");
      side->Column(a, "ID", 1);
      side->Column(a, "QTY", 1);
      side->Column(side->Table("B"), "A_ID", 1);
      TTblData* c = side->Table("C");
      side->Column(c, "A_ID", 1);
      side->Column(c, "D_ID", 1);
      side->Column(side->Table("D"), "ID", 1);
      // FK_B names no columns (it references the primary key), FK_C names them.
      side->Constraint("FK_B", ctForeignKey, "B", {"A_ID"})->SetRefTableName("A");
      TCtrData* fkc = side->Constraint("FK_C", ctForeignKey, "C", {"A_ID"});
      fkc->SetRefTableName("A");
      fkc->RefFields.Add("ID");
      // FK_D is the control case: it sits on the same table as FK_C but refers to D, whose key
      // does not change. It must not appear in the script, so dependents have to be chosen by the
      // table they reference and not by the table they belong to.
      TCtrData* fkd = side->Constraint("FK_D", ctForeignKey, "C", {"D_ID"});
      fkd->SetRefTableName("D");
      fkd->RefFields.Add("ID");
      side->Constraint("PK_D", ctPrimaryKey, "D", {"ID"});
    }
    // The index name is the only difference between the two PK_A constraints, and it is enough to
    // have the key dropped and created again with USING INDEX PK_A_IDX.
    p.M.Constraint("PK_A", ctPrimaryKey, "A", {"ID"})->IndexName = "PK_A_IDX";
    p.T.Constraint("PK_A", ctPrimaryKey, "A", {"ID"});
    p.T.Constraint("CK_OLD", ctCheck, "A", {})->Body = " (ID > 0)";
    // Extra on the target just like CK_OLD, but unique keys are excluded from both compare sets,
    // so the script must leave it alone while CK_OLD is dropped.
    TCtrData* skipped = p.T.Constraint("UQ_OLD", ctUnique, "A", {"QTY"});
    // Pairing links each master constraint to its target twin. CK_OLD and UQ_OLD are left out
    // because they have no twin, which is what makes them extra.
    for (const char* key : {"FK_B", "FK_C", "FK_D", "PK_D", "PK_A"})
      Compare::Pair(p.master.FindConstraint(key), p.target.FindConstraint(key));
    test::LinkKeysAsReader(p.master);
    test::LinkKeysAsReader(p.target);

    p.cmp.CompareObjects = set;
    // The drop step has to run first: the create step brings back what it dropped, including FK_B
    // and FK_C when foreign keys are outside the compare set.
    DropExtraConstraints(p.cmp);
    TConstraintTypeSet all{ctPrimaryKey, ctUnique, ctForeignKey, ctCheck, ctNotNull, ctReferences};
    CreateMissingConstraints(p.cmp, all);
    // A server refuses to drop a key that foreign keys still refer to, and to create a foreign key
    // before the key it needs. So the foreign keys go first and come back last, with PK_A handled
    // in between.
    EXPECT_EQ(p.Script(), (std::vector<std::string>{
                              "RECONNECT",
                              "ALTER TABLE B DROP CONSTRAINT FK_B",
                              "ALTER TABLE C DROP CONSTRAINT FK_C",
                              "ALTER TABLE A DROP CONSTRAINT PK_A",
                              "ALTER TABLE A DROP CONSTRAINT CK_OLD",
                              "/* Create Primary Key... */",
                              "ALTER TABLE A ADD CONSTRAINT PK_A PRIMARY KEY (ID)\r\nUSING INDEX PK_A_IDX",
                              "/* Create Foreign Key... */",
                              "RECONNECT",
                              "ALTER TABLE B ADD CONSTRAINT FK_B FOREIGN KEY (A_ID) REFERENCES A",
                              "ALTER TABLE C ADD CONSTRAINT FK_C FOREIGN KEY (A_ID) REFERENCES A (ID)",
                          }))
        << "the unchanged foreign keys go with their key; FK_D references another table; the extra unique key "
           "is outside the compare set";
    EXPECT_TRUE(skipped->GetObjCreated());
  }
}

// Calls NeedsKey directly, one row per rule, to see whether a foreign key depends on a given key
// or index and so has to be dropped before it.
TEST(ConstraintSteps, ForeignKeysThatNeedAKeyOrIndex) {
  struct Case {
    const char* What;
    TDatabaseType Kind;
    // Both flags are false for a plain index. The primary key rows set both, since a primary key
    // is unique as well.
    bool Primary, Unique;
    std::vector<std::string> KeyColumns;  // of table A in schema S1
    const char* FkTable;
    std::vector<std::string> FkColumns;
    // Empty means the schema of the foreign key itself, here s1. That is why the PostgreSQL row
    // with an empty schema matches and the one with s2 does not.
    const char* RefSchema;
    const char* RefTable;
    std::vector<std::string> RefColumns;
    bool Needed;
  };
  // A key matches when its columns equal the referenced ones, ignoring case and order: (a, b)
  // serves a reference to (b, a). MySQL also counts plain indexes, but there the columns must
  // lead: ID leads (ID, QTY), and X leads (X, N) but not (N, X). It checks this on the foreign
  // key's own columns too, so an index on the referencing table can be needed.
  const Case cases[] = {
      {"references the key's columns", dbInterBase, true, true, {"ID"}, "B", {"X"}, "", "A", {"id"}, true},
      {"names no columns: the primary key", dbInterBase, true, true, {"ID"}, "B", {"X"}, "", "A", {}, true},
      {"names no columns: not a unique key", dbInterBase, false, true, {"ID"}, "B", {"X"}, "", "A", {}, false},
      {"same columns in another order", dbPostgreSQL, false, true, {"a", "b"}, "B", {"x", "y"}, "", "A", {"b", "a"},
       true},
      {"other columns", dbInterBase, true, true, {"ID"}, "B", {"X"}, "", "A", {"CODE"}, false},
      {"other table", dbInterBase, true, true, {"ID"}, "B", {"X"}, "", "Z", {"ID"}, false},
      {"table of another schema", dbPostgreSQL, true, true, {"id"}, "B", {"x"}, "s2", "A", {"id"}, false},
      {"table of its own schema", dbPostgreSQL, true, true, {"id"}, "B", {"x"}, "", "A", {"id"}, true},
      {"mysql: referenced columns lead the index", dbMySQL, false, false, {"ID", "QTY"}, "B", {"X"}, "", "A",
       {"ID"}, true},
      {"mysql: own columns lead the index", dbMySQL, false, false, {"X", "N"}, "A", {"X"}, "", "Z", {"ID"}, true},
      {"mysql: own columns not leading", dbMySQL, false, false, {"N", "X"}, "A", {"X"}, "", "Z", {"ID"}, false},
      {"pg: a plain index carries no foreign key", dbPostgreSQL, false, false, {"x", "n"}, "A", {"x"}, "", "Z",
       {"id"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TObjs objs;
    objs.SetDatabaseType(c.Kind);
    TCtrData key(&objs);
    // Rows for a plain index get ctUnique here as well; what they really are reaches NeedsKey
    // through the two flags. The key's own column list stays empty, because the columns are passed
    // separately too.
    key.SetConstraintType(c.Primary ? ctPrimaryKey : ctUnique);
    key.SetSchemaName("s1");
    key.SetTableName("A");
    rtl::TStringList columns;
    for (const std::string& f : c.KeyColumns) columns.Add(f);
    TCtrData fk(&objs);
    fk.SetSchemaName("s1");
    fk.SetTableName(c.FkTable);
    for (const std::string& f : c.FkColumns) fk.Fields.Add(f);
    fk.SetRefSchemaName(c.RefSchema);
    fk.SetRefTableName(c.RefTable);
    for (const std::string& f : c.RefColumns) fk.RefFields.Add(f);
    EXPECT_EQ(fk.NeedsKey(key, "A", columns, c.Primary, c.Unique), c.Needed);
  }
}

// Compares a foreign key that differs only in its rule code and checks whether the script stays
// empty. Treating equivalent rules as different would drop and re-create the key on each compare
// without ever making the two sides equal.
TEST(ConstraintSteps, RestrictAndNoRuleAreOneWhereTheServerKeepsThemAsOne) {
  // Rules 0 none, 1 RESTRICT (Firebird: NO ACTION), 2 CASCADE.
  struct Case {
    TDatabaseType Kind;
    std::uint8_t Master, Target;
    bool Kept;
  };
  // InterBase is tried in both directions, so the equivalence must not depend on which side holds
  // the 0. PostgreSQL keeps RESTRICT and NO ACTION apart, so 1 against 0 is a real change there.
  // CASCADE differs from both on the servers tried.
  const Case cases[] = {
      {dbInterBase, 1, 0, true}, {dbInterBase, 0, 1, true}, {dbInterBase, 2, 0, false},
      {dbMySQL, 1, 0, true},     {dbMySQL, 2, 1, false},    {dbPostgreSQL, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Kind) + ": " + std::to_string(c.Master) + " against " + std::to_string(c.Target));
    Compare p(c.Kind);
    TCtrData* m = p.M.Constraint("FK", ctForeignKey, "A", {"X"});
    TCtrData* t = p.T.Constraint("FK", ctForeignKey, "A", {"X"});
    for (TCtrData* k : {m, t}) k->SetRefTableName("B");
    m->OnDelete = m->OnUpdate = c.Master;
    t->OnDelete = t->OnUpdate = c.Target;
    Compare::Pair(m, t);
    p.cmp.CompareObjects = AllCmpObjTypes;
    DropExtraConstraints(p.cmp);
    CreateMissingConstraints(p.cmp, TConstraintTypeSet{ctForeignKey});
    // An empty script means the key was kept. The message checks for emptiness again because this
    // can also fail with nothing in the script, and then there is no first entry to print.
    EXPECT_EQ(p.Script().empty(), c.Kept) << (p.Script().empty() ? "" : p.Script()[0]);
    // The master still writes its own rule.
    EXPECT_EQ(m->GetCreateSQL().find(" ON DELETE ") != std::string::npos, c.Master != 0);
    // Unnamed twins pair the same way.
    m->SetObjName("");
    // Without names the keys come from the constraint's text. For InterBase rules 1 and 0 the keys
    // must be equal although only one CREATE statement has an ON DELETE part, so the key has to
    // level out the rules that GetCreateSQL still writes.
    t->SetObjName("");
    EXPECT_EQ(m->GetKeyName() == t->GetKeyName(), c.Kept);
  }
}

// The default is added before the primary key but comes after it in the script: the order of the
// two create calls decides, not the order in the collection. Each call writes the heading of its
// own constraint type.
TEST(ConstraintSteps, DefaultsComeInTheirOwnCallAndClosingLine) {
  Compare p(dbMSSQL);
  TCtrData* d = p.M.Constraint("DF_X", ctDefault, "T", {"X"});
  d->Body = "(1)";
  p.MarkNew(d);
  TCtrData* k = p.M.Constraint("PK_T", ctPrimaryKey, "T", {"X"});
  p.MarkNew(k);
  // Names each type used in these tests except ctDefault. With ctDefault in this set, DF_X would
  // already be due in the first call.
  TConstraintTypeSet noDefault{ctPrimaryKey, ctUnique, ctForeignKey, ctCheck, ctNotNull, ctReferences};
  CreateMissingConstraints(p.cmp, noDefault);
  CreateMissingConstraints(p.cmp, TConstraintTypeSet{ctDefault});
  EXPECT_EQ(p.Script(), (std::vector<std::string>{
                            "/* Create Primary Key... */",
                            "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY NONCLUSTERED (X)",
                            "/* Create Default... */",
                            "ALTER TABLE T ADD CONSTRAINT DF_X DEFAULT (1) FOR X",
                        }))
      << "an MS SQL Server default is created in the second section, so the seventh adds nothing";
}

}  // namespace
}  // namespace xds
