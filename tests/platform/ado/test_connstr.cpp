// ADO connection strings (platform/ado/ADOConnStr): splitting, password
// masking and the translation of provider strings to the ODBC form.
#include <gtest/gtest.h>

#include "platform/ado/ADO.h"

using namespace xds::ado;

// Checks how an ADO connection string is taken apart, how it is shown without its password and how
// a provider string becomes an ODBC one. Each test feeds literal strings and compares exact text,
// so spaces, quoting and a final semicolon all count. Input that cannot be handled must end in
// EADOError, whose text names the problem but does not repeat a password.
TEST(ConnectionString, SplitsQuotedAndBracedValues) {
  auto parts = ParseConnectionString(
      " Provider = PostgreSQL ;Data Source=h;;Extended Properties=\"ServerName=a;b\";PWD={x;}}y};Flag");
  // The empty piece between the two semicolons gives no part, while Flag, which has no "=", still
  // counts as one with an empty value.
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[0].Key, "Provider");
  EXPECT_EQ(parts[0].Value, "PostgreSQL");
  EXPECT_EQ(parts[2].Key, "Extended Properties");
  EXPECT_EQ(parts[2].Value, "ServerName=a;b");
  // Inside braces a semicolon is plain text and "}}" stands for one "}", so {x;}}y} reads as x;}y.
  EXPECT_EQ(parts[3].Value, "x;}y");
  EXPECT_EQ(parts[4].Key, "Flag");
  EXPECT_EQ(parts[4].Value, "");
}

TEST(ConnectionString, UnclosedValueIsRefusedWithoutShowingIt) {
  try {
    // DRIVER is closed properly, so the message has to name the key whose brace stays open, not
    // merely the first braced one.
    ParseConnectionString("DRIVER={MariaDB Unicode};PWD={secret;UID=x");
    FAIL() << "no error";
  } catch (const EADOError& e) {
    EXPECT_NE(std::string(e.what()).find("\"PWD\""), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
  }
}

TEST(ConnectionString, MasksEverySpellingOfThePassword) {
  struct Case {
    const char* In;
    const char* Out;
  } cases[] = {
      {"Provider=SQLOLEDB;User ID=sa;Password=top;", "Provider=SQLOLEDB;User ID=sa;Password=*******;"},
      {"DRIVER={MariaDB Unicode};UID=xds;PWD=xds", "DRIVER={MariaDB Unicode};UID=xds;PWD=*******"},
      {"uid=a;pwd=b;", "uid=a;pwd=*******;"},
      {"PASSWORD=b;password=c", "PASSWORD=*******;password=*******"},
      {"Pwd = {a;b}}c} ;UID=u", "Pwd = ******* ;UID=u"},
      {"Password=\"a;\"\"b\";X=1", "Password=*******;X=1"},
      {"UID=u;PWD={never closed;X=1", "UID=u;PWD=*******"},
      {"Password=;UID=u", "Password=;UID=u"},
      {"DATABASE=pwd;UID=password", "DATABASE=pwd;UID=password"},
      {"Pasword=\"\";", "Pasword=\"\";"},
      // A password inside a quoted value that is itself a connection string.
      {"Provider=ASAProv;Extended Properties=\"ServerName=s;PWD=inner7\";UID=u",
       "Provider=ASAProv;Extended Properties=\"ServerName=s;PWD=*******\";UID=u"},
      {"Extended Properties='a=1;Password=\"q;r\"'", "Extended Properties='a=1;Password=*******'"},
      // An unbraced password holding ";" runs on into the parts without "=".
      {"UID=u;PWD=se;cret99;DATABASE=d", "UID=u;PWD=*******;DATABASE=d"},
      {"UID=u;PWD=se;cret99", "UID=u;PWD=*******"},
  };
  // The mask has seven stars whatever the password's length, and an empty value stays empty. Only
  // keys are matched, so DATABASE=pwd is kept. An unclosed brace is masked to the end of the
  // string instead of raising an error.
  for (const auto& c : cases) EXPECT_EQ(MaskConnectionString(c.In), c.Out) << c.In;
}

// The forms the PostgreSQL driver reads back exactly (each one is run on the
// real driver by the back end's tests): the password braced, a host,
// database or user that cannot be plain in the libpq option string.
TEST(ConnectionString, TranslatesThePostgreSQLProviderString) {
  struct Case {
    const char* In;
    const char* Out;
  } cases[] = {
      {"Provider=PostgreSQL;Data Source=db.local;Location=sales;User ID=me;Password=\"p;}q\";",
       "DRIVER={PostgreSQL Unicode};SERVER=db.local;DATABASE=sales;UID=me;PWD={p;}}q};"},
      {"Provider=PostgreSQL;Location=\"a;b}c\";Port=5433;User ID=\"{u}\"",
       "DRIVER={PostgreSQL Unicode};Port=5433;pqopt={dbname='a;b}}c' user='{u}}'};"},
      {"Provider=PostgreSQL;Location=it's\\here;Data Source=\" h\"",
       "DRIVER={PostgreSQL Unicode};DATABASE=it's\\here;pqopt={host=' h'};"},
      {"Provider=PostgreSQL;Location=\"a;'b\\\";Password={x}", "DRIVER={PostgreSQL Unicode};PWD={x};pqopt={dbname='a;\\'b\\\\'};"},
      {"Provider=PostgreSQL;Location=a}b", "DRIVER={PostgreSQL Unicode};DATABASE=a}b;"},
      {"Provider=PostgreSQL;", "DRIVER={PostgreSQL Unicode};"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToOdbcConnectionString(c.In), c.Out) << c.In;
}

TEST(ConnectionString, OdbcStringsPassUnchanged) {
  const char* s = "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=3306;UID=u;PWD=p";
  // No semicolon is appended and no key is renamed.
  EXPECT_EQ(ToOdbcConnectionString(s), s);
}

TEST(ConnectionString, ProvidersWithoutADriverHereAreRefused) {
  for (const char* s : {"Provider=SQLOLEDB;Initial Catalog=x;Data Source=h;Password=zz9;",
                        "Provider=ASAProv;DBN=demo;", "Provider=IBMDADB2;Location=h:50000;"}) {
    try {
      ToOdbcConnectionString(s);
      ADD_FAILURE() << s;
    } catch (const EADOError& e) {
      EXPECT_NE(std::string(e.what()).find("has no ODBC driver here"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("zz9"), std::string::npos);
    }
  }
}
