// Masters of other server kinds converted for the private PostgreSQL and
// MariaDB servers: a Firebird master with a domain and a generator for
// PostgreSQL, a PostgreSQL master with SERIAL keys, BOOLEAN and TEXT for
// MariaDB, each built as its reader fills it and compared with a target made
// from a DDL fixture (holding rows) and with an empty one. The update script
// runs whole; the target's tables, columns, keys and indexes, read back into
// a collection, then match the converted master, and a second comparison
// writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_ADO.h"
#include "tests/fixtures/DdlFixture.h"
#include "tests/fixtures/OdbcServers.h"
#include "tests/schema/ConvergeRig.h"
#include "tests/schema/KeyFixture.h"
#include "tests/schema/TableFixture.h"
#include "tests/schema_odbc/OdbcConverge.h"

namespace xds {
namespace {

using test::OdbcServer;
using Texts = std::vector<std::string>;
using Rows = std::vector<Texts>;

using test::WithDatabase;

// Points C at the server by the connection string; its error reports are
// ignored.
void Connect(TXDSConnection& C, TDatabaseType Kind, const std::string& Cs) {
  // The options are only filled in here: no call in this function opens the connection, which is
  // left to whoever receives it.
  C.SetConnectionType(cnADO);
  C.SetDatabaseType(Kind);
  C.GetConnectionOptions()->ConnectionString = Cs;
  C.OnErrorMessage = [](TObject*, const std::string&) {};
}

// A database whose connection's error reports are ignored once it is open.
struct Database : test::OdbcDatabase {
  // The handler is replaced in the constructor body, after the base constructor has run, so it
  // doesn't cover errors raised while the base sets up the connection.
  Database(TDatabaseType Kind, const std::string& Cs) : OdbcDatabase(Kind, Cs) {
    C.OnErrorMessage = [](TObject*, const std::string&) {};
  }
};

// "name(a,b)": the numbers in parentheses.
void Args(const std::string& Type, std::int32_t& A, std::int32_t& B) {
  // For "numeric(12,2)" A becomes 12 and B becomes 2. A type without parentheses leaves both as
  // they were, and one with a single number, such as "character varying(40)", leaves B alone.
  const size_t open = Type.find('(');
  if (open == std::string::npos) return;
  // std::stoi stops at the first character that is not part of a number, so the comma or closing
  // parenthesis after it needs no cutting off.
  A = std::stoi(Type.substr(open + 1));
  const size_t comma = Type.find(',', open);
  if (comma != std::string::npos) B = std::stoi(Type.substr(comma + 1));
}

// ---------------------------------------------------------------------------
// PostgreSQL

void PGType(TFldData& F, const std::string& Type) {
  // Args needs a second target even for types with one number; a length has no scale, so whatever
  // lands here is dropped.
  std::int32_t unused = 0;
  // Only the start of the text is compared, so "numeric(12,2)" is found by "numeric" and its
  // numbers are left for Args.
  auto is = [&](const char* P) { return Type.rfind(P, 0) == 0; };
  // A type outside this list fails the test instead of leaving the field's code unset. The comma
  // operator keeps the code and the numbers of a sized type within one branch.
  if (is("integer")) F.DataType = 1;
  else if (is("smallint")) F.DataType = 51;
  else if (is("bigint")) F.DataType = 2;
  else if (is("text")) F.DataType = 45;
  else if (is("boolean")) F.DataType = 94;
  else if (is("date")) F.DataType = 18;
  else if (is("timestamp without time zone")) F.DataType = 20;
  else if (is("numeric")) F.DataType = 43, Args(Type, F.Precision, F.Scale);
  else if (is("character varying")) F.DataType = 14, Args(Type, F.Length, unused);
  else ADD_FAILURE() << "type not read: " << Type;
}

// A default as the catalogue writes it, without the casts of its literals
// and with the SQL date-time words in PostgreSQL's own lower case.
std::string PGDefault(std::string D) {
  // Only a default that begins with a quote loses its cast: 'x'::text becomes 'x'. A call such as
  // nextval('s'::regclass) doesn't begin with one, so the cast inside its parentheses stays.
  if (!D.empty() && D[0] == '\'') {
    const size_t cast = D.rfind("'::");
    // The position found is that of the closing quote, hence the one added to keep it. For
    // 'x'::text it is 2, and the first 3 characters remain.
    if (cast != std::string::npos) D.resize(cast + 1);
  }
  // The whole default must equal the word; an expression that merely contains one of them keeps
  // its case.
  for (const char* w : {"CURRENT_TIMESTAMP", "CURRENT_DATE", "CURRENT_TIME", "LOCALTIMESTAMP"})
    if (D == w) return rtl::LowerCase(D);
  return D;
}

// Domains, tables, constraints and indexes are read in turn, and the keys are linked at the end,
// when the collection holds all of them. ConvertOnOdbc calls this after the script has run as
// well, so it has to read whatever the script can create in these tests.
void ReadPostgreSQL(Database& D, TObjs& O) {
  test::Side s{O};
  // A domain's base type and its modifier are formatted together, so a length or precision arrives
  // inside the text, as in "numeric(12,2)", and PGType can take it apart.
  for (const Texts& r : D.Query("select t.typname, format_type(t.typbasetype, t.typtypmod), "
                                "case when t.typnotnull then 1 else 0 end, coalesce(t.typdefault, '') "
                                "from pg_type t join pg_namespace n on n.oid = t.typnamespace "
                                "where t.typtype = 'd' and n.nspname = 'public'")) {
    auto d = std::make_unique<TDmnData>(&O);
    d->SetObjName(r[0]);
    d->SetSchemaName("public");
    PGType(*d->TypeField, r[1]);
    d->TypeField->Nullable = r[2] == "0";
    d->TypeField->DefaultValue = PGDefault(r[3]);
    EXPECT_TRUE(O.AddObj(std::unique_ptr<TDbObj>(std::move(d))));
  }
  // The backslash makes the underscore literal in LIKE, where a bare one would match any
  // character. Only the tables of the test are read.
  for (const Texts& r : D.Query("select table_name from information_schema.tables where table_schema = 'public' "
                                "and table_type = 'BASE TABLE' and table_name like 'cv\\_%'")) {
    TTblData* t = s.Table(r[0], "public");
    // The type text comes from pg_attribute, since format_type puts the length or precision into
    // it. The order by ordinal_position matters: Signature writes the columns in the order they
    // were added.
    for (const Texts& c : D.Query("select column_name, coalesce(domain_name, ''), is_nullable, "
                                  "format_type(a.atttypid, a.atttypmod), coalesce(column_default, ''), is_identity "
                                  "from information_schema.columns join pg_attribute a on a.attrelid = "
                                  "('public.' || table_name)::regclass and a.attname = column_name "
                                  "where table_schema = 'public' and table_name = '" + r[0] +
                                  "' order by ordinal_position")) {
      // The type 0 is provisional: the branch below sets either the domain type or the code PGType
      // finds.
      TFldData* f = s.Column(t, c[0], 0);
      f->Nullable = c[2] == "YES";
      if (!c[1].empty()) {
        // A domain column is recorded by the domain's name and not by its base type, as
        // FirebirdMaster does for BALANCE.
        f->DataType = dtDomainType;
        f->DomainName = c[1];
      } else {
        PGType(*f, c[3]);
      }
      f->DefaultValue = PGDefault(c[4]);
      f->Identity = c[5] == "YES";
    }
  }
  // A key stores its columns as numbers in an array. Unnesting with ordinality and aggregating by
  // that ordinal keeps the key's own order, so a key on (b, a) comes back as "b,a" even if a
  // stands first in the table. The left join keeps primary and unique keys, which refer to no
  // table.
  for (const Texts& r : D.Query(
           "select c.conname, c.contype, t.relname, coalesce(rt.relname, ''), "
           "(select string_agg(a.attname, ',' order by k.n) from unnest(c.conkey) with ordinality k(att, n) "
           "join pg_attribute a on a.attrelid = c.conrelid and a.attnum = k.att), "
           "coalesce((select string_agg(a.attname, ',' order by k.n) from unnest(c.confkey) with ordinality k(att, n) "
           "join pg_attribute a on a.attrelid = c.confrelid and a.attnum = k.att), '') "
           "from pg_constraint c join pg_class t on t.oid = c.conrelid left join pg_class rt on rt.oid = c.confrelid "
           "where c.contype in ('p', 'u', 'f') and t.relname like 'cv\\_%'")) {
    // "a,b" gives a and b: the comma at 1 ends the first piece, the search resumes at 2 and finds
    // none, so the rest is the last piece. An empty list gives no pieces, as for the referenced
    // columns of a primary key.
    auto split = [](const std::string& L) {
      std::vector<std::string> v;
      size_t at = 0;
      while (!L.empty() && at <= L.size()) {
        const size_t comma = L.find(',', at);
        v.push_back(L.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
      return v;
    };
    // The query lets through only p, u and f, so what is neither p nor u is a foreign key.
    const std::uint8_t type = r[1] == "p" ? ctPrimaryKey : r[1] == "u" ? ctUnique : ctForeignKey;
    TCtrData* k = s.Constraint(r[0], type, r[2], split(r[4]));
    k->SetSchemaName("public");
    if (type == ctForeignKey) {
      k->SetRefTableName(r[3]);
      // Both column lists are ordered by position in the key, so the n-th name added here is the
      // one the n-th column of the key refers to.
      for (const std::string& f : split(r[5])) k->RefFields.Add(f);
    }
  }
  // PostgreSQL backs each primary and unique key with an index. Those are left out through
  // conindid, because they were already read as constraints and would otherwise turn up a second
  // time as plain indexes.
  for (const Texts& r : D.Query(
           "select i.relname, t.relname, case when x.indisunique then 1 else 0 end, "
           "(select string_agg(a.attname, ',' order by k.n) from unnest(x.indkey) with ordinality k(att, n) "
           "join pg_attribute a on a.attrelid = x.indrelid and a.attnum = k.att) "
           "from pg_index x join pg_class i on i.oid = x.indexrelid join pg_class t on t.oid = x.indrelid "
           "where t.relname like 'cv\\_%' and not exists (select 1 from pg_constraint c where c.conindid = i.oid)")) {
    // The column list goes in as a single entry; for an index on one column that is simply the
    // column's name.
    TIdxData* x = s.Index(r[0], r[1], {r[3]});
    x->SetSchemaName("public");
    x->Unique = r[2] == "1";
  }
  test::LinkKeysAsReader(O);
}

// ---------------------------------------------------------------------------
// MariaDB

void MySQLType(TFldData& F, const std::string& Type) {
  std::int32_t unused = 0;
  // Matching at position 0 only keeps "int" from catching "tinyint" or "smallint", which merely
  // contain it.
  auto is = [&](const char* P) { return Type.rfind(P, 0) == 0; };
  // The display width is kept as the precision, so "int(11)" gives 11, the number the expected
  // scripts write as INTEGER(11). A varchar's length is stored both as length and as precision.
  if (is("int")) F.DataType = 1, Args(Type, F.Precision, unused);
  else if (is("tinyint")) F.DataType = 8, Args(Type, F.Precision, unused);
  else if (is("smallint")) F.DataType = 51, Args(Type, F.Precision, unused);
  else if (is("varchar")) F.DataType = 14, Args(Type, F.Length, unused), F.Precision = F.Length;
  else if (is("text")) F.DataType = 45;
  else if (is("timestamp")) F.DataType = 20;
  else if (is("datetime")) F.DataType = 60;
  else ADD_FAILURE() << "type not read: " << Type;
}

// The database is shared, so each query is narrowed to the current database and to table names
// starting with P. A query added here without that condition would pick up tables of other tests.
void ReadMariaDB(Database& D, TObjs& O, const std::string& P) {
  test::Side s{O};
  for (const Texts& r : D.Query("SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM information_schema.TABLES "
                                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE '" + P + "%'")) {
    TTblData* t = s.Table(r[0]);
    t->MySQLOptions.Engine = r[1];
    // MariaDB can give the word NULL as the default of a nullable column that has none. COALESCE
    // turns a real SQL null into the same word, so one comparison below maps both to an empty
    // default.
    for (const Texts& c : D.Query("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COALESCE(COLUMN_DEFAULT, 'NULL'), "
                                  "EXTRA FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                  "TABLE_NAME = '" + r[0] + "' ORDER BY ORDINAL_POSITION")) {
      TFldData* f = s.Column(t, c[0], 0);
      MySQLType(*f, c[1]);
      f->Nullable = c[2] == "YES";
      // As SHOW CREATE TABLE of the servers the reader knows writes it.
      f->DefaultValue = c[3] == "NULL" ? "" : c[3] == "current_timestamp()" ? "CURRENT_TIMESTAMP" : c[3];
      // EXTRA can hold more than one attribute, so the word is searched for and not compared with
      // the whole text.
      f->AutoIncrement = c[4].find("auto_increment") != std::string::npos;
    }
  }
  // Primary keys here are all named PRIMARY, so the join and the grouping need the table name as
  // well as the constraint name; without it the key columns of different tables would mix. MAX
  // only satisfies the grouping, as the rows of one foreign key name the same table.
  for (const Texts& r : D.Query(
           "SELECT c.CONSTRAINT_NAME, c.CONSTRAINT_TYPE, c.TABLE_NAME, "
           "GROUP_CONCAT(k.COLUMN_NAME ORDER BY k.ORDINAL_POSITION), COALESCE(MAX(k.REFERENCED_TABLE_NAME), ''), "
           "COALESCE(GROUP_CONCAT(k.REFERENCED_COLUMN_NAME ORDER BY k.ORDINAL_POSITION), '') "
           "FROM information_schema.TABLE_CONSTRAINTS c JOIN information_schema.KEY_COLUMN_USAGE k ON "
           "k.CONSTRAINT_SCHEMA = c.CONSTRAINT_SCHEMA AND k.TABLE_NAME = c.TABLE_NAME AND "
           "k.CONSTRAINT_NAME = c.CONSTRAINT_NAME WHERE c.CONSTRAINT_SCHEMA = DATABASE() AND "
           "c.TABLE_NAME LIKE '" + P + "%' AND c.CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY') "
           "GROUP BY c.CONSTRAINT_NAME, c.CONSTRAINT_TYPE, c.TABLE_NAME")) {
    auto split = [](const std::string& L) {
      std::vector<std::string> v;
      size_t at = 0;
      // The loop takes the pieces that end in a comma and the line after it takes the last one, so
      // "a,b" gives a and b and an empty text gives nothing.
      for (size_t comma; (comma = L.find(',', at)) != std::string::npos; at = comma + 1)
        v.push_back(L.substr(at, comma - at));
      if (!L.empty()) v.push_back(L.substr(at));
      return v;
    };
    const bool primary = r[1] == "PRIMARY KEY";
    // The name PRIMARY says nothing about the key, so a primary key is added without a name.
    TCtrData* k = s.Constraint(primary ? "" : r[0], primary ? ctPrimaryKey : ctForeignKey, r[2], split(r[3]));
    if (!primary) {
      k->SetRefTableName(r[4]);
      for (const std::string& f : split(r[5])) k->RefFields.Add(f);
    }
  }
  // STATISTICS has one row per index column. The rows are folded into one per index, where MIN
  // merely picks the flag they share. The primary key's index is skipped because it was read as a
  // constraint.
  for (const Texts& r : D.Query("SELECT INDEX_NAME, TABLE_NAME, MIN(NON_UNIQUE), "
                                "GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM information_schema.STATISTICS "
                                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE '" + P + "%' AND "
                                "INDEX_NAME <> 'PRIMARY' GROUP BY INDEX_NAME, TABLE_NAME")) {
    TIdxData* x = s.Index(r[0], r[1], {r[3]});
    // The catalogue's flag is inverted: 0 means that the index is unique.
    x->Unique = r[2] == "0";
  }
  test::LinkKeysAsReader(O);
}

// ---------------------------------------------------------------------------
// Masters

// The Firebird master of fb_to_pg.sql, as the Firebird reader fills it.
void FirebirdMaster(TObjs& O) {
  O.IBServerOptions.SQLServerVersion = st_Firebird_30;
  O.IBServerOptions.SetDBCharSet("UTF8");
  test::Side s{O};
  // The type code is the one PGType gives numeric, so the domain has the shape of numeric(12,2).
  auto d = std::make_unique<TDmnData>(&O);
  d->SetObjName("D_MONEY");
  d->TypeField->DataType = 43;
  d->TypeField->Precision = 12;
  d->TypeField->Scale = 2;
  d->TypeField->StorageType = 2;
  // The collection takes the object over, and d is empty afterwards; later code has to look the
  // domain up again.
  O.AddObj(std::unique_ptr<TDbObj>(std::move(d)));
  auto g = std::make_unique<TGnrData>(&O);
  g->SetObjName("GEN_ORDERS");
  O.AddObj(std::unique_ptr<TDbObj>(std::move(g)));

  TTblData* c = s.Table("CV_CUSTOMERS");
  s.Column(c, "ID", 1)->Nullable = false;
  s.Column(c, "NAME", 14, 40)->Nullable = false;
  TFldData* balance = s.Column(c, "BALANCE", dtDomainType);
  balance->DomainName = "D_MONEY";
  s.Column(c, "NOTE", 38)->SubType = 1;
  s.Column(c, "CREATED", 20)->DefaultValue = "'NOW'";
  s.Constraint("PK_CV_CUSTOMERS", ctPrimaryKey, "CV_CUSTOMERS", {"ID"});
  TTblData* o = s.Table("CV_ORDERS");
  s.Column(o, "ID", 1)->Nullable = false;
  s.Column(o, "CUSTOMER_ID", 1);
  s.Column(o, "QTY", 51)->DefaultValue = "1";
  s.Constraint("PK_CV_ORDERS", ctPrimaryKey, "CV_ORDERS", {"ID"});
  s.ForeignKey("FK_CV_ORDERS_CUSTOMER", "CV_ORDERS", {"CUSTOMER_ID"}, "CV_CUSTOMERS", {"ID"});
  s.Index("IX_CV_ORDERS_QTY", "CV_ORDERS", {"QTY"});
  // FindDomain searches the collection, so this link can only be made after the domain has been
  // added. It ties the BALANCE column to D_MONEY.
  O.RegisterDependency(balance, O.FindDomain("D_MONEY"), "", -1, -1);
  test::LinkKeysAsReader(O);
}

// The PostgreSQL master of pg_to_mysql.sql, as a reader of that server fills it.
void PostgreSQLMaster(TObjs& O, const std::string& P) {
  test::Side s{O};
  // A SERIAL column is not a type of its own in the catalogue but an integer that can't be null, a
  // default drawing from a sequence, and that sequence. In the script expected for MariaDB the id
  // of the tags table becomes AUTO_INCREMENT.
  auto serial = [&](TTblData* T, const std::string& Seq) {
    TFldData* id = s.Column(T, "id", 1);
    id->Nullable = false;
    id->DefaultValue = "nextval('" + Seq + "'::regclass)";
    auto g = std::make_unique<TGnrData>(&O);
    g->SetObjName(Seq);
    g->SetSchemaName("public");
    O.AddObj(std::unique_ptr<TDbObj>(std::move(g)));
  };
  TTblData* i = s.Table(P + "items", "public");
  serial(i, P + "items_id_seq");
  s.Column(i, "title", 14, 60)->Nullable = false;
  s.Column(i, "body", 45);
  s.Column(i, "done", 94)->DefaultValue = "false";
  // The call now() appears in the expected MariaDB script as DEFAULT CURRENT_TIMESTAMP.
  s.Column(i, "added", 20)->DefaultValue = "now()";
  s.Constraint(P + "items_pkey", ctPrimaryKey, P + "items", {"id"})->SetSchemaName("public");
  TTblData* t = s.Table(P + "tags", "public");
  serial(t, P + "tags_id_seq");
  s.Column(t, "item_id", 1);
  s.Column(t, "label", 14, 20);
  s.Constraint(P + "tags_pkey", ctPrimaryKey, P + "tags", {"id"})->SetSchemaName("public");
  s.ForeignKey(P + "tags_item_id_fkey", P + "tags", {"item_id"}, P + "items", {"id"})->SetSchemaName("public");
  s.Index(P + "tags_label_ix", P + "tags", {"label"})->SetSchemaName("public");
  test::LinkKeysAsReader(O);
}

// Gives one text per table, with its columns in order, and one per domain, constraint and index.
// Sorting removes the order in which a catalogue returned the objects, while the column order
// inside a table still counts. Sequences are not included.
Texts Signature(TObjs& O) {
  Texts r;
  for (int i = 0; i < O.Tbl.Count(); ++i) {
    auto* t = static_cast<TTblData*>(O.Tbl.Objects(i));
    std::string line = "table " + t->GetKeyName() + ":";
    for (int j = 0; j < t->Fields.Count(); ++j) line += " " + t->Field(j)->GetCreateSQL() + ",";
    r.push_back(line);
  }
  for (TKindList k : {klDmn, klCtr, klIdx})
    for (int i = 0; i < O.List(k).Count(); ++i) r.push_back(static_cast<TDbObj*>(O.List(k).Objects(i))->GetCreateSQL());
  std::sort(r.begin(), r.end());
  return r;
}

// A test calls Make once to prepare the target and fill in Run, then ExpectConverged to update the
// target and check it. The functions stored in Run point back to this object and read its members
// when called, so Make must have set them before any comparison.
class ConvertOnOdbc : public ::testing::Test {
 protected:
  // The target: a database of its own on PostgreSQL; on MariaDB the shared
  // database, whose tables of the test are dropped first.
  void Make(TDatabaseType Kind, TDatabaseType MasterKind, std::function<void(TObjs&)> Master, const std::string& Cs,
            const std::string& Fixture, bool Empty) {
    Kind_ = Kind;
    // The prefix has to agree with the one the test passes to PostgreSQLMaster: "ce_" for an empty
    // target, "cv_" for one with tables. Otherwise the reader would look at other tables than the
    // master names.
    Prefix = Empty ? "ce_" : "cv_";
    TargetCs = Cs;
    if (Kind == dbPostgreSQL) {
      // This connection goes to the server's given database, since PostgreSQL does not drop or
      // create a database from a session inside it.
      Database admin(Kind, Cs);
      const std::string name = std::string("xds_convert_") + (Empty ? "e" : "t");
      admin.Run("drop database if exists " + name, true);
      admin.Run("create database " + name);
      TargetCs = WithDatabase(Cs, name);
    } else {
      Database d(Kind, Cs);
      // With the checks off, tables can be dropped in any order, even while a foreign key still
      // refers to one. The setting belongs to the session, so the drops must use this same
      // connection.
      d.Run("SET FOREIGN_KEY_CHECKS = 0");
      for (const Texts& r : d.Query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                    "DATABASE() AND TABLE_NAME LIKE '" + Prefix + "%'"))
        d.Run("DROP TABLE " + r[0]);
      d.Run("SET FOREIGN_KEY_CHECKS = 1");
    }
    if (!Empty) {
      Database t(Kind, TargetCs);
      for (const std::string& s : test::LoadDdlCase(Fixture).Target) t.Run(s);
    }
    Run.Kind = Kind;
    Run.MasterKind = MasterKind;
    Run.ReadMaster = std::move(Master);
    // Each reading opens a new connection and queries the catalogue again, so a comparison made
    // after the script sees the changed target.
    Run.ReadTarget = [this](TObjs& O) { Read(O); };
    Run.ConnectTarget = [this](TXDSConnection& C) { Connect(C, Kind_, TargetCs); };
  }

  void Read(TObjs& O) {
    Database d(Kind_, TargetCs);
    if (Kind_ == dbPostgreSQL)
      ReadPostgreSQL(d, O);
    else
      ReadMariaDB(d, O, Prefix);
  }

  // The object statements of the script that made the target.
  Texts ExpectConverged() {
    // The order matters: this call changes the target, and what follows compares against its new
    // state. An empty script is a failure, because the target is meant to differ at the start.
    const Texts script = Run.CompareAndRun();
    EXPECT_FALSE(script.empty());
    // A second comparison supplies the master's side in M(), which is set against a separate
    // reading of the target. The leftover check then confirms that the comparison itself also
    // finds nothing to write.
    test::CompareRig rig(Run.Kind, Run.MasterKind);
    Run.Compare(rig);
    TObjs read;
    read.SetDatabaseType(Kind_);
    Read(read);
    EXPECT_EQ(test::ConvergeRun::Joined(Signature(read)), test::ConvergeRun::Joined(Signature(rig.M())))
        << Run.Script;
    EXPECT_EQ(test::ConvergeRun::Joined(Run.Leftovers()), "") << Run.Script;
    return script;
  }

  Rows Query(const std::string& Sql) {
    Database d(Kind_, TargetCs);
    return d.Query(Sql);
  }

  TDatabaseType Kind_ = dbAbstract;
  std::string TargetCs;
  std::string Prefix;  // of the MariaDB tables of one test: the database is shared
  test::ConvergeRun Run;
};

TEST_F(ConvertOnOdbc, AFirebirdMasterWithADomainForPostgreSQL) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  Make(dbPostgreSQL, dbInterBase, FirebirdMaster, cs, "convert/fb_to_pg.sql", false);
  ExpectConverged();
  // The rows put in by the fixture must outlive the changes to their table.
  EXPECT_EQ(Query("select string_agg(name, ',' order by id) from cv_customers"), (Rows{{"Ann,Bob"}}));
}

TEST_F(ConvertOnOdbc, AFirebirdMasterIntoAnEmptyPostgreSQLDatabase) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  // With an empty target the fixture's statements are not run, so the script has to create
  // everything itself.
  Make(dbPostgreSQL, dbInterBase, FirebirdMaster, cs, "convert/fb_to_pg.sql", true);
  ExpectConverged();
}

TEST_F(ConvertOnOdbc, APostgreSQLMasterWithSerialKeysForMariaDB) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  Make(dbMySQL, dbPostgreSQL, [](TObjs& O) { PostgreSQLMaster(O, "cv_"); }, cs, "convert/pg_to_mysql.sql", false);
  Texts items, tags;
  for (const std::string& s : ExpectConverged()) {
    if (s.rfind("ALTER TABLE `cv_items`", 0) == 0) items.push_back(s);
    // The backtick right after ADD limits the match to added columns, so an added constraint or
    // index doesn't enter the list.
    if (s.rfind("ALTER TABLE `cv_tags` ADD `", 0) == 0 || s.rfind("ALTER TABLE `cv_tags` MODIFY", 0) == 0)
      tags.push_back(s);
  }
  // The columns move into the master's order, the title with its new type,
  // also where a column is only added.
  EXPECT_EQ(tags, (Texts{"ALTER TABLE `cv_tags` ADD `item_id` INTEGER(11)",
                         "ALTER TABLE `cv_tags` MODIFY COLUMN `id` INTEGER(11) NOT NULL AUTO_INCREMENT FIRST",
                         "ALTER TABLE `cv_tags` MODIFY COLUMN `item_id` INTEGER(11) AFTER `id`",
                         "ALTER TABLE `cv_tags` MODIFY COLUMN `label` VARCHAR(20) AFTER `item_id`"}))
      << Run.Script;
  EXPECT_EQ(items, (Texts{"ALTER TABLE `cv_items` ADD `added` TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP",
                          "ALTER TABLE `cv_items` MODIFY COLUMN `title` VARCHAR(60) NOT NULL AFTER `id`",
                          "ALTER TABLE `cv_items` MODIFY COLUMN `body` TEXT AFTER `title`",
                          "ALTER TABLE `cv_items` MODIFY COLUMN `added` TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP "
                          "AFTER `done`",
                          "ALTER TABLE `cv_items` DROP `old_flag`"}))
      << Run.Script;
  Database d(dbMySQL, TargetCs);
  // The title has 58 characters, beyond 40 but within the new VARCHAR(60). Leaving out id and done
  // also tests the automatic key and the default: the row read back below has 3 and 0.
  d.Run("INSERT INTO cv_items (title) VALUES ('a title longer than forty characters, as the master allows')");
  // CONCAT_WS leaves out nulls, which would shift the later values, so COALESCE puts a dash in
  // their place: the second row reads 2:second:-:0.
  EXPECT_EQ(Query("SELECT GROUP_CONCAT(CONCAT_WS(':', id, title, COALESCE(body, '-'), done) ORDER BY id) "
                  "FROM cv_items"),
            (Rows{{"1:first:one:1,2:second:-:0,3:a title longer than forty characters, as the master allows:-:0"}}));
  // The item_id column was added by the script, so the rows that were there before have no value
  // in it and show a dash.
  EXPECT_EQ(Query("SELECT GROUP_CONCAT(CONCAT_WS(':', id, COALESCE(item_id, '-'), label) ORDER BY id) FROM cv_tags"),
            (Rows{{"1:-:red,2:-:blue"}}));
}

TEST_F(ConvertOnOdbc, APostgreSQLMasterIntoAnEmptyMariaDBDatabase) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  Make(dbMySQL, dbPostgreSQL, [](TObjs& O) { PostgreSQLMaster(O, "ce_"); }, cs, "convert/pg_to_mysql.sql", true);
  ExpectConverged();
}

}  // namespace
}  // namespace xds
