// Description statements per server kind and description mode: the text for
// tables, columns, parameters, indexes, triggers, constraints and functions,
// the quoting of the description, and the forms a Firebird 3 target needs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "schema/xdsCompObj.h"
#include "schema/xdsDescriptions.h"

namespace xds {
namespace {

// A small database with one described table, column, procedure and parameter. The pointers refer
// to objects that O owns, so they are valid for as long as the Db is.
struct Db {
  TObjs O;
  TTblData* Table = nullptr;
  TFldData* Column = nullptr;
  TPrcData* Proc = nullptr;
  TFldData* Param = nullptr;
  // Registers the description statements first, as the texts come from there, and sets the server
  // kind before any object is created. Doing this for every Db means that registration has to bear
  // being repeated.
  explicit Db(TDatabaseType Kind) {
    RegisterDescriptionStatements();
    O.SetDatabaseType(Kind);
    auto t = std::make_unique<TTblData>(&O);
    t->SetObjName("EMP");
    // The apostrophe is there to show how each server kind quotes it: doubled in most forms, with
    // a backslash for MySQL.
    t->Description = "Staff's table";
    auto f = std::make_unique<TFldData>(&O);
    f->SetObjName("NAME");
    // Type and length matter for MySQL, whose column comment has to repeat the whole column
    // definition.
    f->DataType = 14;
    f->Length = 20;
    f->Description = "Full name";
    Column = t->AddField(std::move(f));
    // Taken before the move below, which leaves t empty; the object itself stays at the same
    // address.
    Table = t.get();
    O.AddObj(std::move(t));
    auto p = std::make_unique<TPrcData>(&O);
    p->SetObjName("RAISE");
    p->Description = "Pay rise";
    auto a = std::make_unique<TFldData>(&O);
    a->SetObjName("PCT");
    a->Description = "Percent";
    Param = p->AddParam(std::move(a), false);
    Proc = p.get();
    O.AddObj(std::move(p));
  }
  // Creates an object of any kind with a name and a description, hands it to O and returns a
  // pointer that O keeps valid.
  template <class T>
  T* Add(const std::string& Name, const std::string& Description, const std::string& TableName = "") {
    auto o = std::make_unique<T>(&O);
    o->SetObjName(Name);
    o->Description = Description;
    // Compiled in just for types that have a TableName member. For other types the argument is
    // ignored, so passing one has no effect.
    if constexpr (requires { o->TableName; }) o->TableName = TableName;
    T* r = o.get();
    O.AddObj(std::move(o));
    return r;
  }
  // The default version is below Firebird 3, so the chosen mode decides the form; from Firebird 3
  // on the version can override it.
  void Mode(TUpdateDescriptionType M, TIBSQLServerVersionType V = st_Firebird_25) {
    O.IBServerOptions.GetIBCompareOptions()->UpdateDescriptionMode = M;
    O.IBServerOptions.SQLServerVersion = V;
  }
};

TEST(Descriptions, InterBaseByMode) {
  struct Case {
    TUpdateDescriptionType Mode;
    TIBSQLServerVersionType Version;
    // The expected statement per object, where an empty string means that none is written. For the
    // constraint, the system table mode in Firebird 2.5 gives a plain SQL comment, and the other
    // rows give nothing.
    std::string Table, Column, Param, Constraint;
  };
  // The first three rows show the modes in Firebird 2.5. The next two ask for system table updates
  // but get the same texts as the comment mode, including the empty one for the constraint.
  const Case cases[] = {
      {udSysTables, st_Firebird_25,
       "UPDATE RDB$RELATIONS SET RDB$DESCRIPTION = \r\n'Staff''s table'\r\nWHERE RDB$RELATION_NAME = 'EMP'",
       "UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION = \r\n'Full name'\r\nWHERE RDB$RELATION_NAME = 'EMP' AND "
       "RDB$FIELD_NAME = 'NAME'",
       "UPDATE RDB$PROCEDURE_PARAMETERS SET RDB$DESCRIPTION = \r\n'Percent'\r\nWHERE RDB$PROCEDURE_NAME = 'RAISE' "
       "AND RDB$PARAMETER_NAME = 'PCT'",
       "/* Key */"},
      {udDescribe, st_Firebird_25, "DESCRIBE TABLE EMP\r\n'Staff''s table'", "DESCRIBE FIELD NAME TABLE EMP\r\n'Full name'",
       "DESCRIBE PARAMETER PCT PROCEDURE RAISE\r\n'Percent'", ""},
      {udComment, st_Firebird_25, "COMMENT ON TABLE EMP IS\r\n'Staff''s table'", "COMMENT ON COLUMN EMP.NAME IS\r\n'Full name'",
       "COMMENT ON PARAMETER RAISE.PCT IS\r\n'Percent'", ""},
      // Firebird 3 and 4 refuse writes to their system tables.
      {udSysTables, st_Firebird_30, "COMMENT ON TABLE EMP IS\r\n'Staff''s table'",
       "COMMENT ON COLUMN EMP.NAME IS\r\n'Full name'", "COMMENT ON PARAMETER RAISE.PCT IS\r\n'Percent'", ""},
      {udSysTables, st_Firebird_40, "COMMENT ON TABLE EMP IS\r\n'Staff''s table'",
       "COMMENT ON COLUMN EMP.NAME IS\r\n'Full name'", "COMMENT ON PARAMETER RAISE.PCT IS\r\n'Percent'", ""},
      // InterBase 2020 whatever the mode; a constraint keeps the mode's form.
      {udDescribe, st_InterBase_2020, "ALTER DESCRIPTION FOR TABLE EMP SET\r\n'Staff''s table'",
       "ALTER DESCRIPTION FOR COLUMN EMP.\"NAME\" SET\r\n'Full name'",  // a reserved word there
       "ALTER DESCRIPTION FOR PARAMETER RAISE.PCT SET\r\n'Percent'", ""},
  };
  for (const Case& c : cases) {
    Db db(dbInterBase);
    db.Mode(c.Mode, c.Version);
    // Added per row after the mode is set; the statement is built when it is asked for, from the
    // options in force at that time.
    TCtrData* key = db.Add<TCtrData>("PK_EMP", "Key", "EMP");
    SCOPED_TRACE(testing::Message() << "mode " << int(c.Mode) << " version " << int(c.Version));
    EXPECT_EQ(db.Table->GetDescriptionSQL(), c.Table);
    EXPECT_EQ(db.Column->GetDescriptionSQL(), c.Column);
    EXPECT_EQ(db.Param->GetDescriptionSQL(), c.Param);
    EXPECT_EQ(key->GetDescriptionSQL(), c.Constraint);
  }
}

TEST(Descriptions, InterBaseKindWords) {
  // One Db is used for all modes, switched between the checks, so later objects get new names such
  // as G2 and F2.
  Db db(dbInterBase);
  db.Mode(udComment);
  EXPECT_EQ(db.Add<TIdxData>("IX", "i")->GetDescriptionSQL(), "COMMENT ON INDEX IX IS\r\n'i'");
  // The word depends on the mode as well as on the kind: an external function is EXTERNAL FUNCTION
  // in COMMENT ON but plain FUNCTION in DESCRIBE further down.
  EXPECT_EQ(db.Add<TUdfData>("F", "f")->GetDescriptionSQL(), "COMMENT ON EXTERNAL FUNCTION F IS\r\n'f'");
  EXPECT_EQ(db.Add<TGnrData>("G", "g")->GetDescriptionSQL(), "COMMENT ON GENERATOR G IS\r\n'g'");
  db.Mode(udSysTables);
  EXPECT_EQ(db.Add<TGnrData>("G2", "g")->GetDescriptionSQL(),
            "UPDATE RDB$GENERATORS SET RDB$DESCRIPTION = \r\n'g'\r\nWHERE RDB$GENERATOR_NAME = 'G2'");
  db.Mode(udDescribe);
  EXPECT_EQ(db.Add<TUdfData>("F2", "f")->GetDescriptionSQL(), "DESCRIBE FUNCTION F2\r\n'f'");
  auto v = std::make_unique<TViwData>(&db.O);
  v->SetObjName("V");
  auto vc = std::make_unique<TFldData>(&db.O);
  vc->SetObjName("C");
  vc->Description = "col";
  // The view owns the column, and moving the view into O moves just the owning pointer, so col can
  // still be used afterwards. Its statement must name the view with the word VIEW and not TABLE.
  TFldData* col = v->AddColumn(std::move(vc));
  db.O.AddObj(std::move(v));
  EXPECT_EQ(col->GetDescriptionSQL(), "DESCRIBE FIELD C VIEW V\r\n'col'");
}

TEST(Descriptions, OtherServerKinds) {
  {
    Db db(dbSybaseASA);
    // The flag changes the word in the statement from procedure to FUNCTION.
    db.Proc->IsFunction = true;
    EXPECT_EQ(db.Table->GetDescriptionSQL(), "COMMENT ON TABLE EMP IS\r\n'Staff''s table'");
    EXPECT_EQ(db.Column->GetDescriptionSQL(), "COMMENT ON COLUMN EMP.NAME IS\r\n'Full name'");
    EXPECT_EQ(db.Proc->GetDescriptionSQL(), "COMMENT ON FUNCTION RAISE IS\r\n'Pay rise'");
    EXPECT_EQ(db.Add<TGnrData>("S", "seq")->GetDescriptionSQL(), "COMMENT ON SEQUENCE S IS\r\n'seq'");
    // SQL Anywhere has no statement for this kind, which shows as an empty text. Oracle below
    // returns a placeholder comment for the same kind instead.
    EXPECT_EQ(db.Add<TExcData>("E", "x")->GetDescriptionSQL(), "");
  }
  {
    Db db(dbMySQL);
    EXPECT_EQ(db.Table->GetDescriptionSQL(), "ALTER TABLE EMP COMMENT = 'Staff\\'s table'");
    // MODIFY COLUMN replaces the definition, so an attribute left out would be lost. The expected
    // text takes the definition from the column itself and so checks just the frame around it.
    EXPECT_EQ(db.Column->GetDescriptionSQL(),
              "ALTER TABLE EMP MODIFY COLUMN NAME " + db.Column->ColumnDefinitionText() + " COMMENT 'Full name'");
    EXPECT_EQ(db.Proc->GetDescriptionSQL(), "");
  }
  {
    Db db(dbOracle);
    db.Table->SetSchemaName("HR");
    EXPECT_EQ(db.Table->GetDescriptionSQL(), "COMMENT ON TABLE HR.EMP IS\r\n'Staff''s table'");
    EXPECT_EQ(db.Column->GetDescriptionSQL(), "COMMENT ON COLUMN HR.EMP.NAME IS\r\n'Full name'");
    TTrgData* trg = db.Add<TTrgData>("TRG", "t", "EMP");
    // The trigger finds the schema and table in its name through this link; it has no schema of
    // its own here.
    trg->TableObj = db.Table;
    EXPECT_EQ(trg->GetDescriptionSQL(), "COMMENT ON TRIGGER HR.EMP.TRG IS\r\n't'");
    EXPECT_EQ(db.Add<TExcData>("E", "x")->GetDescriptionSQL(), "/* COMMENT ON... */");
  }
  {
    // Upper-case names are quoted for PostgreSQL.
    Db db(dbPostgreSQL);
    db.Table->SetSchemaName("hr");
    EXPECT_EQ(db.Table->GetDescriptionSQL(), "COMMENT ON TABLE hr.\"EMP\" IS 'Staff''s table'");
    EXPECT_EQ(db.Column->GetDescriptionSQL(), "COMMENT ON COLUMN hr.\"EMP\".\"NAME\" IS 'Full name'");
    // A function without a schema: the word, one blank, the name, then its
    // parameter list, which tells overloads apart.
    db.Param->DataType = 1;
    // Direction 1 is written as IN in the parameter list, and type 1 as integer.
    db.Param->ParamDirection = 1;
    EXPECT_EQ(db.Proc->GetDescriptionSQL(), "COMMENT ON FUNCTION \"RAISE\"(IN \"PCT\" integer) IS 'Pay rise'");
    // Every constraint type, as readers and parsers type them.
    for (std::uint8_t type : {ctPrimaryKey, ctUnique, ctForeignKey, ctCheck}) {
      // The constraint has a table name but neither a schema nor a link to the table, so the
      // statement says ON "EMP" without the hr prefix that the table's own statement has.
      TCtrData* key = db.Add<TCtrData>("PK" + std::to_string(type), "k", "EMP");
      key->SetConstraintType(type);
      EXPECT_EQ(key->GetDescriptionSQL(),
                "COMMENT ON CONSTRAINT \"PK" + std::to_string(type) + "\" ON \"EMP\" IS 'k'");
    }
    TSchData* schema = db.Add<TSchData>("hr", "Staff data");
    EXPECT_EQ(schema->GetDescriptionSQL(), "COMMENT ON SCHEMA hr IS 'Staff data'");
    // A parameter has no description statement for PostgreSQL, even though its function has one.
    EXPECT_EQ(db.Param->GetDescriptionSQL(), "");
  }
  // Kinds without description statements must give an empty text and not fall back to another
  // kind's form.
  for (TDatabaseType k : {dbAbstract, dbDB2, dbSybaseASE, dbMSAccess}) {
    Db db(k);
    EXPECT_EQ(db.Table->GetDescriptionSQL(), "") << k;
  }
}

TEST(Descriptions, MSSQLExtendedProperties) {
  struct Case {
    TMSSQLServerVersionType Version;
    // The compatibility level decides between the two procedure owners: 80 gives dbo, 100 gives
    // sys. A level of 0 does not count as an old one, so the 2008 row with 0 still gives sys.
    std::int32_t Level;
    std::string Proc;
  };
  // The path to a parameter has three levels: schema, procedure, parameter. The schema is set as
  // dbo below and expected in upper case here.
  const std::string tail =
      "@name=N'MS_Description', @value=N'Percent', @level0type=N'SCHEMA', @level0name=N'DBO', "
      "@level1type=N'PROCEDURE', @level1name=N'RAISE', @level2type=N'PARAMETER', @level2name=N'PCT'";
  const Case cases[] = {
      {st_MSSQL2000, 0, ""},
      {st_MSSQL2005, 80, "exec dbo.sp_addextendedproperty " + tail},
      {st_MSSQL2008, 100, "exec sys.sp_addextendedproperty " + tail},
      {st_MSSQL2008, 0, "exec sys.sp_addextendedproperty " + tail},
  };
  for (const Case& c : cases) {
    Db db(dbMSSQL);
    db.O.MSSQLServerOptions.SQLServerVersion = c.Version;
    db.O.MSSQLServerOptions.GetMSSQLDatabaseOptions()->CompatibilityLevel = c.Level;
    // Needed for the level 0 name; without it the parameter would get no statement in any row.
    db.Proc->SetSchemaName("dbo");
    EXPECT_EQ(db.Param->GetDescriptionSQL(), c.Proc) << c.Level;
  }
  Db db(dbMSSQL);
  db.O.MSSQLServerOptions.SQLServerVersion = st_MSSQL2008;
  // Without a schema there is no level 0 name: nothing.
  EXPECT_EQ(db.Table->GetDescriptionSQL(), "");
  // With a schema the same table now gets its statement, which stops at level 1 because a table
  // has nothing above it but the schema.
  db.Table->SetSchemaName("dbo");
  EXPECT_EQ(db.Table->GetDescriptionSQL(),
            "exec sys.sp_addextendedproperty @name=N'MS_Description', @value=N'Staff''s table', "
            "@level0type=N'SCHEMA', @level0name=N'DBO', @level1type=N'TABLE', @level1name=N'EMP'");
  // A schema is itself the level 0 object, so its own name is used and no schema name has to be
  // set.
  EXPECT_EQ(db.Add<TSchData>("SALES", "s")->GetDescriptionSQL(),
            "exec sys.sp_addextendedproperty @name=N'MS_Description', @value=N's', "
            "@level0type=N'SCHEMA', @level0name=N'SALES'");
}

TEST(Descriptions, FollowTheTargetDialectAndTheCompareSet) {
  Db master(dbPostgreSQL);
  Db target(dbInterBase);
  // With Firebird 3 as the target, the system table mode gives way to COMMENT ON, so the expected
  // text also proves that the target's version is the one consulted.
  target.Mode(udSysTables, st_Firebird_30);
  master.O.SetCounterpart(&target.O);
  // Makes the PostgreSQL master write for its counterpart: EMP appears without the quotes that
  // PostgreSQL would need for an upper-case name.
  master.O.UseTargetDialect = true;
  EXPECT_EQ(master.Table->GetDescriptionSQL(), "COMMENT ON TABLE EMP IS\r\n'Staff''s table'");
  master.O.UseTargetDialect = false;
  // Leaving descriptions out of the compare set suppresses the statement, although the table still
  // has its description.
  master.O.CompareObjects.Exclude(coDescription);
  EXPECT_EQ(master.Table->GetDescriptionSQL(), "");
}

}  // namespace
}  // namespace xds
