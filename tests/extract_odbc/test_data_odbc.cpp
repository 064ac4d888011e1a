// The table data comparer on the private MariaDB and PostgreSQL servers: a
// master and a target table of every column kind of the server, with rows
// missing, extra and changed, several MB of BLOB data, NULLs, non-ASCII
// text, quotes and backslashes; for each output (script file and BLOB file
// run by the executor, a linked executor, immediate execution) the
// statements run on the target, a second comparison finds nothing, and the
// server finds every value equal. Also character keys whose collation order
// is not byte order, null keys, and columns in another order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_ADO.h"
#include "extract/xdsTableDataComparer.h"
#include "tests/extract/ComparerRig.h"
#include "tests/extract/DataRig.h"
#include "tests/extract/ScriptRunner.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/OdbcServers.h"

namespace xds {
namespace {

using test::BigBinary;
using test::BigText;
using test::BlobParam;
using test::Rows;

using test::Output;
using test::OutputName;

// One row to insert: the value list with its parentheses, and the BLOB parameters it names, in the
// order :txt, :bin. Blobs stays empty for a row that writes NULL in their place.
struct Row {
  std::string Values;
  std::vector<BlobParam> Blobs;
};

// All that differs between the servers: the table's columns, the rows in the server's own
// literals, and the query that lets the server itself judge the result. A column added here has to
// go into Columns, InsertColumns, each row and Diff alike.
struct Server {
  const char* Name;
  test::OdbcServer Which;
  TDatabaseType Kind;
  const char* Columns;
  // Starts with a space and ends with VALUES, because Fill joins table name, this text and the
  // row's values without adding anything between them.
  const char* InsertColumns;
  // Each row's values; ":txt" and ":bin" are the BLOB parameters.
  std::vector<Row> MasterRows, TargetRows;
  // Rows of either table that the other lacks or holds differently.
  const char* Diff;
};

// The master has ids 1 to 5, the target 2, 3, 5 and 7. So 1 and 4 are inserted, 7 is deleted, 3 is
// equal, and 2 and 5 are updated. Row 5 differs just in the case of its BLOB, "five bin" against
// "five BIN", which a comparison blind to case would miss. MariaDB has to stay first, as the BIT
// test takes element 0.
std::vector<Server> Servers() {
  const BlobParam bigT{BigText(), db::ftMemo}, bigB{BigBinary(), db::ftBlob};
  auto T = [](const char* s) { return BlobParam{s, db::ftMemo}; };
  auto B = [](std::string s) { return BlobParam{std::move(s), db::ftBlob}; };
  // Backslashes are escaped twice here: four in the source are two in the SQL and one in the
  // stored value. The query at the end uses <=>, which takes two NULLs as equal, and BINARY, so
  // that no collation hides a difference. It gives two rows: the count of master rows missing or
  // different in the target, and the count of extra target rows.
  Server my{
      "MariaDB",
      test::OdbcServer::MySQL,
      dbMySQL,
      "(id INT NOT NULL PRIMARY KEY, ti TINYINT, si SMALLINT, mi MEDIUMINT, i INT, bi BIGINT, n18 DECIMAL(18,2), "
      "f FLOAT, d DOUBLE, dt DATE, tm TIME(4), ts DATETIME(4), b BOOLEAN, c CHAR(10), v VARCHAR(40), "
      "txt LONGTEXT, bin LONGBLOB, vb VARBINARY(8))",
      " (id, ti, si, mi, i, bi, n18, f, d, dt, tm, ts, b, c, v, txt, bin, vb) VALUES ",
      {
          {"(1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
           {}},
          {"(2, -128, -32768, -8388608, 2147483647, -9223372036854775808, 1234567890123456.78, 0.25, "
           "0.30000000000000004, '2024-02-29', '23:59:59.9999', '1999-12-31 23:59:59.1234', TRUE, 'ab', "
           "'it''s \\\\ \"q\"', :txt, :bin, X'00FF0A0D')",
           {bigT, bigB}},
          {"(3, 0, 0, 0, 0, 0, 0, -3.5, 1e300, '1000-01-01', '00:00:00', '1000-01-01 00:00:00', FALSE, "
           "'\xC3\x84\xC3\x96\xC3\x9C', 'caf\xC3\xA9 \xC3\xB1 \xE6\x97\xA5\xE6\x9C\xAC', :txt, :bin, X'')",
           {T(""), B("")}},
          {"(4, 127, 7, 8388607, -1, 9223372036854775807, -1234567890123456.78, 1048576.5, -1e-300, '9999-12-31', "
           "'12:00:00.0001', '2024-03-05 12:34:56.6543', TRUE, 'x', '', :txt, :bin, NULL)",
           {T("short"), B("\xDE\xAD\xBE\xEF")}},
          {"(5, 1, 1, 1, 2, 3, 4.5, 6.5, 7.5, '2000-01-01', '01:02:03', '2000-01-01 01:02:03', FALSE, 'five', "
           "'five', :txt, :bin, X'05')",
           {T("five text"), B("five bin")}},
      },
      {
          {"(2, 1, 1, 1, 1, 1, 1, 1, 1, '2024-01-01', '01:01:01', '2024-01-01 01:01:01', FALSE, 'old', 'old', "
           ":txt, :bin, X'01')",
           {T("old"), B("old")}},
          {"(3, 0, 0, 0, 0, 0, 0, -3.5, 1e300, '1000-01-01', '00:00:00', '1000-01-01 00:00:00', FALSE, "
           "'\xC3\x84\xC3\x96\xC3\x9C', 'caf\xC3\xA9 \xC3\xB1 \xE6\x97\xA5\xE6\x9C\xAC', :txt, :bin, X'')",
           {T(""), B("")}},
          {"(5, 1, 1, 1, 2, 3, 4.5, 6.5, 7.5, '2000-01-01', '01:02:03', '2000-01-01 01:02:03', FALSE, 'five', "
           "'five', :txt, :bin, X'05')",
           {T("five text"), B("five BIN")}},
          {"(7, 7, 7, 7, 7, 7, 7, 7, 7, '2007-07-07', '07:07:07', '2007-07-07 07:07:07', TRUE, 'extra', 'extra', "
           "NULL, NULL, NULL)",
           {}},
      },
      "select count(*) from xd_m m left join xd_t t on t.id = m.id where t.id is null or not (m.ti <=> t.ti and "
      "m.si <=> t.si and m.mi <=> t.mi and m.i <=> t.i and m.bi <=> t.bi and m.n18 <=> t.n18 and m.f <=> t.f and "
      "m.d <=> t.d and m.dt <=> t.dt and m.tm <=> t.tm and m.ts <=> t.ts and m.b <=> t.b and "
      "BINARY m.c <=> BINARY t.c and BINARY m.v <=> BINARY t.v and BINARY m.txt <=> BINARY t.txt and "
      "m.bin <=> t.bin and m.vb <=> t.vb) "
      "union all select count(*) from xd_t t where t.id not in (select id from xd_m)",
  };
  // Two backslashes in the source are enough here, as the SQL literal then has one and keeps it.
  // The column "Mixed Col" needs its quotes in any statement, for its capitals and its space. The
  // full join finds rows missing on either side, and "is distinct from" treats two NULLs as equal,
  // so a single count covers it all.
  Server pg{
      "PostgreSQL",
      test::OdbcServer::PostgreSQL,
      dbPostgreSQL,
      "(id INT NOT NULL PRIMARY KEY, si SMALLINT, i INT, bi BIGINT, n18 NUMERIC(18,2), f REAL, "
      "d DOUBLE PRECISION, dt DATE, tm TIME(4), ts TIMESTAMP(4), b BOOLEAN, c CHAR(10), v VARCHAR(40), "
      "txt TEXT, bin BYTEA, \"Mixed Col\" VARCHAR(10))",
      " (id, si, i, bi, n18, f, d, dt, tm, ts, b, c, v, txt, bin, \"Mixed Col\") VALUES ",
      {
          {"(1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)", {}},
          {"(2, -32768, 2147483647, -9223372036854775808, 1234567890123456.78, 0.25, 0.30000000000000004, "
           "'2024-02-29', '23:59:59.9999', '1999-12-31 23:59:59.1234', TRUE, 'ab', 'it''s \\ \"q\"', :txt, :bin, "
           "'M')",
           {bigT, bigB}},
          {"(3, 0, 0, 0, 0, -3.5, 1e300, '0001-01-01', '00:00:00', '0001-01-01 00:00:00', FALSE, "
           "'\xC3\x84\xC3\x96\xC3\x9C', 'caf\xC3\xA9 \xC3\xB1 \xE6\x97\xA5\xE6\x9C\xAC', :txt, :bin, 'x')",
           {T(""), B("")}},
          {"(4, 7, -1, 9223372036854775807, -1234567890123456.78, 1048576.5, -1e-300, '9999-12-31', "
           "'12:00:00.0001', '2024-03-05 12:34:56.6543', TRUE, 'x', '', :txt, :bin, NULL)",
           {T("short"), B("\xDE\xAD\xBE\xEF")}},
          {"(5, 1, 2, 3, 4.5, 6.5, 7.5, '2000-01-01', '01:02:03', '2000-01-01 01:02:03', FALSE, 'five', 'five', "
           ":txt, :bin, 'five')",
           {T("five text"), B("five bin")}},
      },
      {
          {"(2, 1, 1, 1, 1, 1, 1, '2024-01-01', '01:01:01', '2024-01-01 01:01:01', FALSE, 'old', 'old', :txt, "
           ":bin, 'old')",
           {T("old"), B("old")}},
          {"(3, 0, 0, 0, 0, -3.5, 1e300, '0001-01-01', '00:00:00', '0001-01-01 00:00:00', FALSE, "
           "'\xC3\x84\xC3\x96\xC3\x9C', 'caf\xC3\xA9 \xC3\xB1 \xE6\x97\xA5\xE6\x9C\xAC', :txt, :bin, 'x')",
           {T(""), B("")}},
          {"(5, 1, 2, 3, 4.5, 6.5, 7.5, '2000-01-01', '01:02:03', '2000-01-01 01:02:03', FALSE, 'five', 'five', "
           ":txt, :bin, 'five')",
           {T("five text"), B("five BIN")}},
          {"(7, 7, 7, 7, 7, 7, 7, '2007-07-07', '07:07:07', '2007-07-07 07:07:07', TRUE, 'extra', 'extra', NULL, "
           "NULL, NULL)",
           {}},
      },
      "select count(*) from xd_m m full join xd_t t on t.id = m.id where m.id is null or t.id is null or "
      "(m.si, m.i, m.bi, m.n18, m.f, m.d, m.dt, m.tm, m.ts, m.b, m.c, m.v, m.txt, m.bin, m.\"Mixed Col\") is "
      "distinct from (t.si, t.i, t.bi, t.n18, t.f, t.d, t.dt, t.tm, t.ts, t.b, t.c, t.v, t.txt, t.bin, "
      "t.\"Mixed Col\")",
  };
  return {my, pg};
}

// Adds the server's side to the shared rig: separate connections for master, target and the test's
// own statements, all to the same database, and a temporary directory for the files.
class Rig : public test::ComparerRig {
 public:
  Rig(const Server& S, const std::string& CS) : Srv(S) {
    // The three connections get the same settings, since both tables live in one database. Their
    // errors go to one list, marked as coming from a connection.
    for (TXDSConnection* c : {&Master, &Target, &Helper}) {
      c->SetConnectionType(cnADO);
      c->SetDatabaseType(S.Kind);
      c->GetConnectionOptions()->ConnectionString = CS;
      c->GetConnectionOptions()->DatabaseName = test::ServerSetting(S.Which, "DATABASE");
      c->OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back("connection: " + t); };
    }
    // Just the helper is opened here, because the tests create their tables through it before any
    // comparison runs.
    Helper.SetConnected(true);
    C.SetXDSConnectionMaster(&Master);
    C.SetXDSConnectionTarget(&Target);
    Hook(Dir.Path());
  }

  // Replaces the table's rows, so it can be called again to restore the starting state before each
  // output. With no rows it simply empties the table. Each row gets an INSERT of its own, as the
  // names :txt and :bin recur from row to row.
  void Fill(const std::string& Table, const std::vector<Row>& R) {
    D.Exec("DELETE FROM " + Table);
    for (const Row& r : R) D.Exec("INSERT INTO " + Table + Srv.InsertColumns + r.Values, r.Blobs);
  }

  // Hides the base method of the same name and fills in the target connection and server kind, so
  // the update statements run on the target side.
  void Run(Output Out) { ComparerRig::Run(Target, Srv.Kind, Out); }

  // A reference, not a copy: the server description has to outlive the rig.
  const Server& Srv;
  test::TempDir Dir;
  TXDSConnection Master, Target, Helper;
  test::Db D{&Helper};
};

// Builds a new rig for each server, so counts, log and errors of one server do not reach the next.
// The list from Servers() lives until the call ends, which keeps the rig's reference valid.
template <class F>
void ForEachServer(F Body) {
  test::ForEachOdbcServer(Servers(), [&](const Server& s, const std::string& cs) {
    Rig r(s, cs);
    Body(s, r);
  });
}

TEST(OdbcData, EachOutputConvergesWithEveryValueEqual) {
  ForEachServer([](const Server& s, Rig& r) {
    // Clears away what an earlier run that stopped halfway may have left, as the drops at the end
    // are then not reached.
    r.D.Exec("DROP TABLE IF EXISTS xd_m");
    r.D.Exec("DROP TABLE IF EXISTS xd_t");
    r.D.Exec(std::string("CREATE TABLE xd_m ") + s.Columns);
    r.D.Exec(std::string("CREATE TABLE xd_t ") + s.Columns);
    // Filled once for all outputs, since the update statements change the target alone.
    r.Fill("xd_m", s.MasterRows);
    r.C.SetTableNameMaster("XD_M");  // folds on PostgreSQL; MariaDB names ignore case here
    r.C.SetTableNameTarget("xd_t");
    // With id as the only key, rows of the same id and other values count as updates, not as a
    // delete and an insert.
    r.C.GetCustomKeyFields()->SetText("ID");
    for (Output out : {Output::Script, Output::Executor, Output::Immediate}) {
      SCOPED_TRACE(OutputName(out));
      // The previous output made the target equal to the master, so its differing rows have to be
      // put back first.
      r.Fill("xd_t", s.TargetRows);
      r.Run(out);
      // Inserted are ids 1 and 4, updated 2 and 5, deleted 7, equal 3; the five master rows are
      // then what the second comparison has to find.
      EXPECT_EQ(r.C.InsertedCount, 2);
      EXPECT_EQ(r.C.UpdatedCount, 2);
      EXPECT_EQ(r.C.DeletedCount, 1);
      EXPECT_EQ(r.C.EqualCount, 1);
      r.ExpectConverged(5);
      // The server's own comparison, independent of the comparer: each count it returns has to be
      // 0, two rows on MariaDB and one on PostgreSQL.
      for (const auto& row : r.D.Read(s.Diff)) EXPECT_EQ(row[0], "0") << s.Diff;
      EXPECT_EQ(r.D.Read("select * from xd_t order by id"), r.D.Read("select * from xd_m order by id"));
      if (out == Output::Script) {
        // The account's password is written nowhere (its user name may be).
        const std::string pwd = test::ServerSetting(s.Which, "PASSWORD");
        // If password and user name were the same, the search below would hit the user name, which
        // is allowed in the script. An empty password is ruled out next, since an empty text is
        // found in any file.
        ASSERT_NE(pwd, test::ServerSetting(s.Which, "USER")) << "the test account's password must differ from its name";
        ASSERT_FALSE(pwd.empty());
        EXPECT_EQ(test::ReadBytes(r.C.GetScriptFileName()).find(pwd), std::string::npos);
      }
    }
    r.D.Exec("DROP TABLE xd_m");
    r.D.Exec("DROP TABLE xd_t");
  });
}

// The keys are (k, n). ('B', 1) is equal, ('B', NULL) changes from 'old' to 'bn', ('z', 9) is
// deleted, and ('a', 1) and (NULL, 5) are inserted. So a NULL in a key has to match a NULL, and
// both sides have to be walked in the same order.
TEST(OdbcData, CharacterKeysInByteOrderNullKeysAndColumnsInAnotherOrder) {
  ForEachServer([](const Server& s, Rig& r) {
    r.D.Exec("DROP TABLE IF EXISTS xd_km");
    r.D.Exec("DROP TABLE IF EXISTS xd_kt");
    r.D.Exec("CREATE TABLE xd_km (k VARCHAR(10), n INT, v VARCHAR(10))");
    // The columns stand in another order than in the master, so pairing them by position would
    // compare k with v. The column extra has no partner at all.
    r.D.Exec("CREATE TABLE xd_kt (v VARCHAR(10), n INT, k VARCHAR(10), extra INT)");
    // Under a case-blind collation 'a' sorts before 'B'; byte order has 'B' first.
    for (const char* row : {"('a', 1, 'a1')", "('B', 1, 'b1')", "('B', NULL, 'bn')", "(NULL, 5, 'nn')"})
      r.D.Exec(std::string("INSERT INTO xd_km (k, n, v) VALUES ") + row);
    for (const char* row : {"('b1', 1, 'B', 0)", "('old', NULL, 'B', 0)", "('gone', 9, 'z', 0)"})
      r.D.Exec(std::string("INSERT INTO xd_kt (v, n, k, extra) VALUES ") + row);
    r.C.SetTableNameMaster("xd_km");
    r.C.SetTableNameTarget("xd_kt");
    // Key columns are given one per line. The tables have no primary key that could serve instead.
    r.C.GetCustomKeyFields()->SetText("k\r\nn");
    r.Run(Output::Executor);
    EXPECT_EQ(r.C.EqualCount, 1);
    EXPECT_EQ(r.C.InsertedCount, 2);
    EXPECT_EQ(r.C.UpdatedCount, 1);
    EXPECT_EQ(r.C.DeletedCount, 1);
    bool leftOut = false;
    // A column found on one side alone is left out of the comparison, and the log has to say so.
    for (const std::string& l : r.Log) leftOut = leftOut || l.find("column extra of table xd_kt") != std::string::npos;
    EXPECT_TRUE(leftOut);
    // The target ends with the master's four rows: one equal, one updated and two inserted.
    r.ExpectConverged(4);
    r.D.Exec("DROP TABLE xd_km");
    r.D.Exec("DROP TABLE xd_kt");
  });
}

// MariaDB BIT columns under the default key (every column): the DELETE of a
// changed row (its target form sorts first) finds it, so the INSERT that
// follows does not fail on the primary key.
TEST(OdbcData, MariaDBBitColumnsInTheDefaultKey) {
  XDS_REQUIRE_ODBC_SERVER(test::OdbcServer::MySQL, cs);
  // A copy, because the rig keeps a reference and the list returned by Servers() is gone after
  // this line.
  const Server s = Servers()[0];
  Rig r(s, cs);
  r.D.Exec("DROP TABLE IF EXISTS xd_bm");
  r.D.Exec("DROP TABLE IF EXISTS xd_bt");
  for (const char* t : {"xd_bm", "xd_bt"})
    r.D.Exec(std::string("CREATE TABLE ") + t +
             " (id INT NOT NULL PRIMARY KEY, name VARCHAR(10), t_bit BIT(5), b1 BIT(1), b64 BIT(64), vb VARBINARY(4))");
  r.C.SetTableNameMaster("xd_bm");
  r.C.SetTableNameTarget("xd_bt");
  for (Output out : {Output::Script, Output::Executor, Output::Immediate}) {
    SCOPED_TRACE(OutputName(out));
    // Used just to empty the tables: the insert columns of the server description do not fit them,
    // so the rows are written out below.
    r.Fill("xd_bm", {});
    r.Fill("xd_bt", {});
    // The BIT(64) value has all its bits set, which is beyond a signed 64-bit number; b'10101' is
    // 21, or 15 in hex.
    r.D.Exec("INSERT INTO xd_bm VALUES (1, 'uno', b'10101', 1, 0xFFFFFFFFFFFFFFFF, 0x00FF), "
             "(2, 'two', b'00000', 0, 1, X''), (3, 'three', NULL, NULL, NULL, NULL)");
    r.D.Exec("INSERT INTO xd_bt VALUES (1, 'one', b'10101', 1, 0xFFFFFFFFFFFFFFFF, 0x00FF), "
             "(2, 'two', b'00000', 0, 1, X''), (4, 'four', b'00001', 0, 5, 0x01)");
    r.Run(out);
    // No key is set, so a change of name makes another key: row 1 is deleted as 'one' and inserted
    // as 'uno'. With row 3 inserted and row 4 deleted that gives two of each, and row 2 is equal.
    EXPECT_EQ(r.C.InsertedCount, 2);
    EXPECT_EQ(r.C.DeletedCount, 2);
    EXPECT_EQ(r.C.EqualCount, 1);
    r.ExpectConverged(3);
    // hex() turns the bits into readable text and leaves NULL as NULL, so the two tables can be
    // compared as strings.
    EXPECT_EQ(r.D.Read("select id, name, hex(t_bit), hex(b1), hex(b64), hex(vb) from xd_bt order by id"),
              r.D.Read("select id, name, hex(t_bit), hex(b1), hex(b64), hex(vb) from xd_bm order by id"));
  }
  r.D.Exec("DROP TABLE xd_bm");
  r.D.Exec("DROP TABLE xd_bt");
}

// Other OLE DB sources: the columns come from the driver's column list.
TEST(OdbcData, CustomSourceColumnsFromTheSchemaRowset) {
  ForEachServer([](const Server& s, Rig& r) {
    r.D.Exec("DROP TABLE IF EXISTS xd_ole");
    r.D.Exec("CREATE TABLE xd_ole (k INT, v VARCHAR(10))");
    TXDSConnection ole;
    ole.SetConnectionType(cnADO);
    // The server is the same as before, but the connection claims another kind, so the fields have
    // to be read without the server's own catalogue queries.
    ole.SetDatabaseType(dbCustomOLEDB);
    ole.GetConnectionOptions()->ConnectionString = test::OdbcConnectionString(s.Which);
    ole.SetConnected(true);
    ASSERT_TRUE(ole.GetConnected());
    r.C.SetXDSConnectionMaster(&ole);
    TCmpTableOptions& side = *r.C.GetTableOptionsMaster();
    side.TableName = "xd_ole";
    std::unique_ptr<TXDSQuery> q(ole.CreateQuery(nullptr));
    EXPECT_TRUE(side.ReadTableFields(q.get()));
    ASSERT_EQ(side.AllFields.Count(), 2);
    // Names are compared without regard to case, as a driver may report them in another one.
    EXPECT_TRUE(rtl::SameText(side.AllFields[0], "k"));
    EXPECT_TRUE(rtl::SameText(side.AllFields[1], "v"));
    // The query is released while the connection that made it still exists, and before its table
    // is dropped.
    q.reset();
    // The local connection ends with this body while the rig lives on, so the rig's own master
    // connection is put back.
    r.C.SetXDSConnectionMaster(&r.Master);
    r.D.Exec("DROP TABLE xd_ole");
  });
}

}  // namespace
}  // namespace xds
