// Provider strings of every server kind, their masked logged form, and the
// ADO driver in the back-end registry.
#include <gtest/gtest.h>

#include "core/connection/xdsDB_ADO.h"

using namespace xds;

// Every row is compared as a whole string, so the order of the parts and the closing semicolon
// count too. Windows login wins over a given user: the first row passes sa and pw, yet gets
// Integrated Security=SSPI and neither of them. Port 0 means none was given: DB2 then gets 50000,
// while 50001 is kept, and ASE writes "ase,5000" but plain "ase" for 0. For Access and custom OLE
// DB the database field is itself the finished string, and nothing is added to it.
TEST(ADOConnectionString, EveryServerKind) {
  struct Case {
    TDatabaseType Kind;
    const char* Host;
    const char* Db;
    const char* User;
    const char* Pwd;
    bool Win;
    int Port;
    TXDSProtocol Proto;
    const char* Expected;
  } cases[] = {
      {dbMSSQL, "srv", "sales", "sa", "pw", true, 0, ptTCP,
       "Provider=SQLOLEDB;Initial Catalog=sales;Data Source=srv;Network Library=DBMSSOCN;"
       "Integrated Security=SSPI;Persist Security Info=False;"},
      {dbMSSQL, "srv", "sales", "sa", "pw", false, 0, ptLocal,
       "Provider=SQLOLEDB;Initial Catalog=sales;Data Source=srv;Persist Security Info=True;User ID=sa;Password=pw;"},
      {dbMSSQL, "", "", "", "", false, 0, ptNamedPipe,
       "Provider=SQLOLEDB;Initial Catalog=;Data Source=;Persist Security Info=True;"},
      {dbSybaseASA, "asa1", "demo", "dba", "sql", false, 0, ptTCP,
       "Provider=ASAProv;Extended Properties=\"ServerName=asa1\";DBN=demo;User ID=dba;Password=sql;"},
      {dbSybaseASA, "", "demo.db", "", "", false, 0, ptTCP, "Provider=ASAProv;DBF=demo.db;"},
      {dbSybaseASA, "", "/data/demo", "", "", false, 0, ptTCP, "Provider=ASAProv;DBF=/data/demo;"},
      {dbOracle, "orahost", "orcl", "scott", "tiger", false, 0, ptTCP,
       "Provider=OraOLEDB.Oracle;Data Source=orahost;User ID=scott;Password=tiger;"},
      {dbOracle, "", "orcl", "", "", false, 0, ptTCP, "Provider=OraOLEDB.Oracle;Data Source=orcl;"},
      {dbPostgreSQL, "pg", "app", "u", "p", false, 5433, ptTCP,
       "Provider=PostgreSQL;Data Source=pg;Location=app;User ID=u;Password=p;"},
      {dbPostgreSQL, "", "", "", "", false, 0, ptTCP, "Provider=PostgreSQL;"},
      {dbDB2, "db2h", "SAMPLE", "db2admin", "x", false, 0, ptTCP,
       "Provider=IBMDADB2;Location=db2h:50000;Persist Security Info=True;Data Source=SAMPLE;User ID=db2admin;"
       "Password=x;"},
      {dbDB2, "db2h", "", "", "", false, 50001, ptTCP,
       "Provider=IBMDADB2;Location=db2h:50001;Persist Security Info=True;"},
      {dbSybaseASE, "ase", "pubs", "sa", "", false, 5000, ptTCP,
       "Provider=Sybase.ASEOLEDBProvider;Server Name=ase,5000;Initial Catalog=pubs;Optimize Prepare=Partial;"
       "Select Method=Direct;Raise Error Behavior=MS Compatible;Print Statement Behavior=MS Compatible;"
       "Extended ErrorInfo=FALSE;Stored Proc Row Count=Last Statement Only;User ID=sa;Pasword=\"\";"},
      {dbSybaseASE, "ase", "", "", "pw", false, 0, ptTCP,
       "Provider=Sybase.ASEOLEDBProvider;Server Name=ase;Optimize Prepare=Partial;"
       "Select Method=Direct;Raise Error Behavior=MS Compatible;Print Statement Behavior=MS Compatible;"
       "Extended ErrorInfo=FALSE;Stored Proc Row Count=Last Statement Only;Password=pw;"},
      {dbPervasiveSQL, "pv", "DEMODATA", "u", "", false, 0, ptTCP,
       "Provider=PervasiveOLEDB;Location=pv;Data Source=DEMODATA;Persist Security Info=False;User ID=u;"},
      {dbMSAccess, "h", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\x.mdb", "admin", "pw", false, 0, ptTCP,
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\x.mdb"},
      {dbCustomOLEDB, "h", "Provider=X;Data Source=y", "u", "p", false, 0, ptTCP, "Provider=X;Data Source=y"},
      {dbMySQL, "my", "db", "root", "pw", false, 3306, ptTCP, "User ID=root;Password=pw;"},
      {dbInterBase, "", "", "", "", false, 0, ptTCP, ""},
      // Values that would end their part early are quoted.
      {dbPostgreSQL, "pg", "app", "u", "p;Data Source=elsewhere", false, 0, ptTCP,
       "Provider=PostgreSQL;Data Source=pg;Location=app;User ID=u;Password=\"p;Data Source=elsewhere\";"},
      {dbMSSQL, "srv", "a\"b", "\"x\"", "pw", false, 0, ptLocal,
       "Provider=SQLOLEDB;Initial Catalog=a\"b;Data Source=srv;Persist Security Info=True;User ID=\"\"\"x\"\"\";"
       "Password=pw;"},
      // Values that would read back without their braces or blanks are quoted.
      {dbPostgreSQL, "pg", "{otherdb}", "u", "{pw}", false, 0, ptTCP,
       "Provider=PostgreSQL;Data Source=pg;Location=\"{otherdb}\";User ID=u;Password=\"{pw}\";"},
      {dbPostgreSQL, "pg", "db ", "u", "p", false, 0, ptTCP,
       "Provider=PostgreSQL;Data Source=pg;Location=\"db \";User ID=u;Password=p;"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BuildADOConnectionString(c.Kind, c.Host, c.Db, c.User, c.Pwd, c.Win, c.Port, c.Proto), c.Expected)
        << "kind " << int(c.Kind) << " host " << c.Host << " db " << c.Db;
}

// The password contains a semicolon and what looks like a second Data Source part. Building puts
// it in double quotes; the translation has to read it back as one value and wrap it in ODBC
// braces. Were it split at the semicolon, the tail would become a setting of its own and could
// name another server.
TEST(ADOConnectionString, QuotedValuesSurviveTheTranslation) {
  std::string s = BuildADOConnectionString(dbPostgreSQL, "pg", "app", "u", "p;Data Source=elsewhere", false, 0, ptTCP);
  EXPECT_EQ(ado::ToOdbcConnectionString(s),
            "DRIVER={PostgreSQL Unicode};SERVER=pg;DATABASE=app;UID=u;PWD={p;Data Source=elsewhere};");
}

// A value under a password key is replaced whole, whatever the case of the key and including
// quotes or braces, so pwd={b;c} leaves no "c}" behind. The password given as second argument is
// also replaced as plain text: unquoted, PWD=se;cret99=1 reads as PWD=se and a part named cret99,
// and masking by key alone would leave that second half in the log. UID=xds stays, although the
// password there is xds too.
TEST(ADOConnectionString, LoggedFormMasksEveryPasswordSpelling) {
  struct Case {
    const char* In;
    const char* Password;
    const char* Out;
  } cases[] = {
      {"Provider=SQLOLEDB;User ID=sa;Password=s3cret;", "", "Provider=SQLOLEDB;User ID=sa;Password=*******;"},
      {"DRIVER={MariaDB Unicode};SERVER=h;UID=xds;PWD=xds", "", "DRIVER={MariaDB Unicode};SERVER=h;UID=xds;PWD=*******"},
      {"uid=a;pwd={b;c}", "", "uid=a;pwd=*******"},
      {"PASSWORD=\"q;r\";x=1", "", "PASSWORD=*******;x=1"},
      // The options' password is masked wherever it stands.
      {"DRIVER={X};PWD=se;cret99=1;UID=u", "se;cret99=1", "DRIVER={X};PWD=*******;UID=u"},
      {"DSN=d;Extended Properties=\"a=se;cret99=1\"", "se;cret99=1", "DSN=d;Extended Properties=\"a=*******\""},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskADOConnectionString(c.In, c.Password), c.Out) << c.In;
}

// A short password is masked only where it stands as a word of its own: the
// message stays readable and the cuts do not spell the password.
TEST(ADOConnectionString, MaskSecretKeepsMessagesReadable) {
  // With the secret "a", the letters inside "name" and "failed" stay, while the quoted one and the
  // one that ends the text go. "ab$" ends in a character that is not part of a word and must still
  // be found. An empty secret has to return the text as it came.
  struct Case {
    const char* Text;
    const char* Secret;
    const char* Out;
  } cases[] = {
      {"Your user name and password are not defined", "a", "Your user name and password are not defined"},
      {"login 'a' failed for a", "a", "login '*******' failed for *******"},
      {"CONNECT 'db' PASSWORD 'pw1'", "pw1", "CONNECT 'db' PASSWORD '*******'"},
      {"token:ab$", "ab$", "token:*******"},
      {"value xTopSecret9y", "TopSecret9", "value x*******y"},  // long enough: masked anywhere
      {"nothing to hide", "", "nothing to hide"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskSecret(c.Text, c.Secret), c.Out) << c.Text;
}

namespace {

// A connection bound to the ADO back end that records what it logs and reports.
struct Recorder {
  TXDSConnection Conn;
  std::vector<std::string> Log, Errors;
  // The handlers capture this, so a Recorder has to stay where it was built. They are set before
  // SetConnectionType so that anything reported while the back end is bound is recorded as well.
  Recorder() {
    Conn.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(t); };
    Conn.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
    Conn.SetConnectionType(cnADO);
  }
  // The newline after each report keeps a search from matching across two of them.
  std::string AllErrors() const {
    std::string s;
    for (const auto& e : Errors) s += e + "\n";
    return s;
  }
};

}  // namespace

TEST(ADOBackEnd, DriverIsRegisteredOnceAsADO) {
  TXDSAbstractConnection* d = FindDriver(cnADO);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->ClassName(), "TConnectionADO");
  EXPECT_EQ(d->SupportedDatabases.Mask(), 0x21F4u);
  std::unique_ptr<TXDSAbstractConnection> second = std::make_unique<TConnectionADO>();
  // A refused registration leaves ownership with the caller: second still holds the unused driver
  // and frees it at the end of the test, while the first one stays registered.
  EXPECT_FALSE(RegisterConnection("ADO", second));
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(FindDriver(cnADO), d);

  Recorder r;
  EXPECT_STREQ(r.Conn.GetDatabase()->ClassName(), "TXDSADODatabase");
  // CreateQuery returns a raw pointer that the caller has to free. Declared after r, q is
  // destroyed first, while the connection it points to still exists.
  std::unique_ptr<TXDSQuery> q(r.Conn.CreateQuery(nullptr));
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q->ClassName(), "TXDSADOQuery");
  EXPECT_EQ(q->Connection, &r.Conn);
  EXPECT_EQ(q->GetDatabase(), r.Conn.GetDatabase());
  EXPECT_FALSE(r.Conn.CreateDatabase());  // the driver creates no databases
}

// Cursor and time-out are already set when CreateQuery returns, so the test opens no connection.
// In ADO a CommandTimeout of 0 means waiting without limit, so a long statement is not cut off.
TEST(ADOBackEnd, QueriesReadForwardOnlyWithoutTimeOut) {
  for (TDatabaseType kind : {dbSybaseASE, dbMSSQL}) {
    Recorder r;
    r.Conn.SetDatabaseType(kind);
    std::unique_ptr<TXDSQuery> q(r.Conn.CreateQuery(nullptr));
    auto* aq = dynamic_cast<TXDSADOQuery*>(q.get());
    ASSERT_NE(aq, nullptr);
    EXPECT_EQ(aq->GetADOQuery().CursorLocation, ado::clUseServer);
    EXPECT_EQ(aq->GetADOQuery().CommandTimeout, 0);
  }
}

// No server is needed, because opening already fails when no ODBC driver is found for the
// provider. The caller learns of it through OnErrorMessage and GetConnected; an exception out of
// SetConnected would fail the test.
TEST(ADOBackEnd, KindWithoutADriverHereFailsToOpenWithAClearReport) {
  Recorder r;
  r.Conn.SetDatabaseType(dbMSSQL);
  auto* o = r.Conn.GetConnectionOptions();
  o->HostName = "srv";
  o->DatabaseName = "sales";
  o->UserName = "sa";
  o->Password = "TopSecret9";
  r.Conn.SetConnected(true);
  EXPECT_FALSE(r.Conn.GetConnected());
  ASSERT_EQ(r.Log.size(), 1u);
  // Logged even though opening fails. Protocol and Windows login are not set here, so the line
  // also shows their defaults: the Network Library part is the one that ptTCP gives, and the login
  // goes by user name.
  EXPECT_EQ(r.Log[0],
            "Provider=SQLOLEDB;Initial Catalog=sales;Data Source=srv;Network Library=DBMSSOCN;"
            "Persist Security Info=True;User ID=sa;Password=*******;");
  EXPECT_NE(r.AllErrors().find("Provider \"SQLOLEDB\" has no ODBC driver here."), std::string::npos) << r.AllErrors();
  EXPECT_EQ(r.AllErrors().find("TopSecret9"), std::string::npos);
}

// A ConnectionString in the options replaces the one built from the single fields, so the HostName
// must have no effect. The braced password contains a semicolon; a mask that ended there would
// leave "42}" in the log.
TEST(ADOBackEnd, GivenStringIsUsedUnchangedAndLoggedMasked) {
  Recorder r;
  r.Conn.SetDatabaseType(dbPostgreSQL);
  r.Conn.GetConnectionOptions()->ConnectionString = "DRIVER={No Such Driver Here};UID=u;pwd={Hidden;42}";
  r.Conn.GetConnectionOptions()->HostName = "ignored";
  r.Conn.SetConnected(true);
  EXPECT_FALSE(r.Conn.GetConnected());
  ASSERT_EQ(r.Log.size(), 1u);
  EXPECT_EQ(r.Log[0], "DRIVER={No Such Driver Here};UID=u;pwd=*******");
  EXPECT_NE(r.AllErrors().find("No Such Driver Here"), std::string::npos) << r.AllErrors();
  EXPECT_EQ(r.AllErrors().find("Hidden"), std::string::npos);
  // A malformed string is refused before the driver sees it.
  r.Errors.clear();
  // The brace after DRIVER= is never closed and swallows the rest, so there is no PWD part that
  // could be masked by its key. The report must therefore not repeat the string.
  r.Conn.GetConnectionOptions()->ConnectionString = "DRIVER={MariaDB Unicode;PWD=Hidden42";
  r.Conn.SetConnected(true);
  EXPECT_FALSE(r.Conn.GetConnected());
  EXPECT_NE(r.AllErrors().find("Malformed connection string"), std::string::npos) << r.AllErrors();
  EXPECT_EQ(r.AllErrors().find("Hidden42"), std::string::npos);
}

TEST(ADOBackEnd, ClientConnectionComponentWithoutConnection) {
  TXDSConnectionADO c;
  c.SetName("Cmp1");
  std::vector<std::string> errors;
  c.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
  EXPECT_EQ(c.GetDatabaseType(), dbMSSQL);
  EXPECT_EQ(c.GetConnectionType(), cnADO);
  EXPECT_EQ(c.GetSupportedDatabases().Mask(), 0x21F4u);
  EXPECT_FALSE(c.GetConnected());
  // This call and the two after it run without a client connection, and together they leave
  // exactly one report. Its text includes the name given with SetName.
  c.SetConnected(true);
  EXPECT_EQ(c.CreateQuery(nullptr), nullptr);
  EXPECT_FALSE(c.CreateDatabase());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "TXDSConnectionADO(Cmp1): Database not assigned.");
  {
    // The client lives only in this block and is not owned by c. When it is destroyed at the
    // closing brace, c has to drop its pointer, or GetConnection would return the address of a
    // dead object.
    ado::TADOConnection client;
    c.SetConnection(&client);
    EXPECT_FALSE(c.CreateDatabase());  // reports instead of claiming success
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "CREATE DATABASE not implemented (TXDSConnectionADO).");
  }
  EXPECT_EQ(c.GetConnection(), nullptr);  // cleared when the client's connection went
}
