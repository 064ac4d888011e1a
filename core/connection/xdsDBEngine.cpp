// Connection component, back-end registry, database object and query
// facade bases, and the SQL parameter scanner.
#include "core/connection/xdsDBEngine.h"

#include <cmath>

#include "core/connection/xdsDB_ADO.h"
#include "core/connection/xdsDB_IBX.h"
#include "core/xdsMsg.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Text.h"

namespace xds {

// ---------------------------------------------------------------- parameters

db::TSQLDialect ParamDialectOf(TDatabaseType DbType) {
  // Only these two kinds get literal and comment rules of their own; every other kind, dbAbstract
  // included, is scanned by the standard rules.
  switch (DbType) {
    case dbMySQL: return db::sdMySQL;
    case dbPostgreSQL: return db::sdPostgreSQL;
    default: return db::sdStandard;
  }
}

// The marker text is the same whether or not names are collected: the scanner gets a null list
// unless DoCreate is on and Params is given. For "a = :x or b = :x" it returns "a = ? or b = ?",
// and a collecting call leaves two parameters, both named x.
std::string ParseSQLParams(db::TParams* Params, const std::string& SQL, bool DoCreate, TDatabaseType DbType) {
  std::vector<std::string> names;
  std::string out = db::ScanSQLParams(SQL, ParamDialectOf(DbType), DoCreate && Params ? &names : nullptr);
  if (DoCreate && Params) {
    // Cleared only after the scan, so a scan that throws leaves the caller's list as it was.
    Params->Clear();
    for (const std::string& n : names) Params->CreateParam(n);
  }
  return out;
}

std::string MaskSecret(std::string Text, const std::string& Secret) {
  if (Secret.empty()) return Text;
  auto alnum = [](char c) {
    char u = rtl::UpCase(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || c == '_';
  };
  // From six characters on, a secret is masked even inside a longer word.
  const bool anywhere = Secret.size() >= 6;
  size_t p = 0;
  while ((p = Text.find(Secret, p)) != std::string::npos) {
    size_t e = p + Secret.size();
    // An edge counts as inside a word only when the neighbour and the secret's own edge character
    // are both word characters. Secret "abc" is masked in "pwd=abc;" but stays in "xabc"; secret
    // "#ab" is masked even in "x#ab", since its first character is no word character.
    bool inWord = (p > 0 && alnum(Text[p - 1]) && alnum(Secret.front())) ||
                  (e < Text.size() && alnum(Text[e]) && alnum(Secret.back()));
    if (!anywhere && inWord) {
      // Moves on by one character, not by the whole secret, so that an overlapping match is still
      // tested. With secret "a-a", the text "xa-a-a" is refused at 1 but masked at 3, which gives
      // "xa-*******".
      ++p;
      continue;
    }
    Text.replace(p, Secret.size(), "*******");
    // Seven is the length of the mask. Resuming behind it keeps the mask from being searched
    // again; a secret made of asterisks would otherwise match its own replacement without end.
    p += 7;
  }
  return Text;
}

// ---------------------------------------------------------------- query

void TXDSQuery::SetDatabase(TXDSDatabase* Value) { ReplaceLink(FDatabase, Value); }

void TXDSQuery::SetConnection(TXDSCustomConnection* Value) { ReplaceLink(Connection, Value); }

// The database link goes through the virtual SetDatabase, so that a back end's override gets the
// chance to unbind as well. The connection link has no such hook and is just cleared.
void TXDSQuery::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  db::TDataSet::Notification(AComponent, Operation);
  if (Operation != rtl::opRemove) return;
  if (AComponent == FDatabase) SetDatabase(nullptr);
  if (AComponent == Connection) Connection = nullptr;
}

// ---------------------------------------------------------------- driver

void TXDSAbstractConnection::SetOwnerConnection(TXDSConnection* Value) {
  ReplaceLink(FOwnerConnection, Value);
}

// A registered driver outlives the connections that use it. Without this reset ReportError would
// look for its handler in a destroyed connection.
void TXDSAbstractConnection::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  rtl::TComponent::Notification(AComponent, Operation);
  if (Operation == rtl::opRemove && AComponent == FOwnerConnection) FOwnerConnection = nullptr;
}

bool TXDSAbstractConnection::CreateDatabase() {
  ReportError("CREATE DATABASE not implemented (TXDSAbstractConnection).");
  return false;
}

void TXDSAbstractConnection::ReportError(const std::string& Text) {
  // Calls the handler directly, with the driver as Sender, and not through the owner's
  // ReportError. A ConnectionErrorCapture replaces that same handler, so it collects the driver's
  // reports too while it lives.
  if (FOwnerConnection && FOwnerConnection->OnErrorMessage) FOwnerConnection->OnErrorMessage(this, Text);
  else ShowMessageBox(Text);
}

// ---------------------------------------------------------------- registry

namespace {

// Hands out the pointer without filling it, so that FreeConnections can reset it without first
// building a registry. Being a local static, it exists from the first call on, whatever the
// start-up order of the modules.
std::unique_ptr<rtl::TStringList>& RegistryPtr() {
  static std::unique_ptr<rtl::TStringList> list;
  return list;
}

// Builds the registry on first use, and again after FreeConnections. The list is stored before the
// built-in back ends are registered, because RegisterConnection comes back into this function and
// has to find it there; with a pointer that was still null the calls would recurse.
rtl::TStringList& Registry() {
  auto& r = RegistryPtr();
  if (!r) {
    r = std::make_unique<rtl::TStringList>(true);
    // Sorted while still empty: the search by name in RegisterConnection relies on the order, and
    // FindDriver takes its first match from it.
    r->SetSorted(true);
    // The built-in back ends of the library.
    RegisterIBXConnection();
    RegisterADOConnection();
  }
  return *r;
}

}  // namespace

bool RegisterConnection(const std::string& Name, std::unique_ptr<TXDSAbstractConnection>& Driver) {
  // A null driver is refused before the registry is touched, so false does not always mean that
  // the name is taken.
  if (!Driver) return false;
  rtl::TStringList& r = Registry();
  int idx;
  if (r.Find(Name, idx)) return false;
  // Ownership is released only here, after the name check, which is why a refused driver stays
  // with the caller.
  r.AddObject(Name, Driver.release());
  return true;
}

// Connections bound to a freed driver drop their link in TXDSConnection::Notification. Their
// CreateQuery then returns null until SetConnectionType binds a driver again.
void FreeConnections() { RegistryPtr().reset(); }

const rtl::TStringList& ConnectionRegistry() { return Registry(); }

TXDSAbstractConnection* FindDriver(TconnectionType Type) {
  rtl::TStringList& r = Registry();
  for (int i = 0; i < r.Count(); ++i) {
    // An entry that is no back-end driver casts to null and is passed over.
    auto* d = dynamic_cast<TXDSAbstractConnection*>(r.Objects(i));
    if (d && d->ConnectionType == Type) return d;
  }
  return nullptr;
}

std::string DriverUnitName(TconnectionType Type) {
  static const char* const names[] = {
      "xdsConnection_IBXDB",  "xdsConnection_FIBDB",   "xdsConnection_IBODB",   "xdsConnection_ADODB",
      "xdsConnection_ZEOSDB", "xdsConnection_BDEDB",   "xdsConnection_DBXDB",   "xdsConnection_AnyDACDB",
      "xdsConnection_UIBDB",  "xdsConnection_ODACDB",  "xdsConnection_SAVCLDB", "xdsConnection_MyDACDB",
      "xdsConnection_PGDACDB", "xdsConnection_IBDACDB", "xdsConnection_FireDACDB"};
  // The table follows the numeric order of TconnectionType, shifted by one: type 1 reads names[0],
  // type 4 reads names[3], "xdsConnection_ADODB". A new back end needs both its entry at the right
  // place and a higher upper bound here.
  if (Type >= 1 && Type <= 15) return names[Type - 1];
  return "xdsConnection_XXXDB";
}

// ---------------------------------------------------------------- custom connection

TXDSCustomConnection::TXDSCustomConnection(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

TXDSCustomConnection::~TXDSCustomConnection() = default;

// The back end comes first because its setter may throw when no driver is registered; the server
// kind and options of the target are then still untouched. The server kind that follows is passed
// on to the newly bound driver.
void TXDSCustomConnection::CopyFrom(const TXDSCustomConnection& S) {
  SetConnectionType(S.FConnectionType);
  SetDatabaseType(S.FDatabaseType);
  AssignServerOptions(S);
}

void TXDSCustomConnection::Assign(const rtl::TPersistent* Source) {
  if (auto* s = dynamic_cast<const TXDSCustomConnection*>(Source)) {
    if (s != this) CopyFrom(*s);
    return;
  }
  rtl::TComponent::Assign(Source);
}

// The mirror of Assign: the copy runs in the destination, so the destination's own virtual setters
// are used. Copying onto itself does nothing.
void TXDSCustomConnection::AssignTo(rtl::TPersistent* Dest) const {
  if (auto* d = dynamic_cast<TXDSCustomConnection*>(Dest)) {
    if (d != this) d->CopyFrom(*this);
    return;
  }
  rtl::TComponent::AssignTo(Dest);
}

const rtl::TPropTable& TXDSCustomConnection::PublishedProperties() const {
  using C = TXDSCustomConnection;
  using rtl::TPropValue;
  // Built once, on the first call, and shared by all instances. The accessors therefore capture no
  // object and take it as an argument.
  static const rtl::TPropTable table = [] {
    std::vector<rtl::TPropInfo> props{
      rtl::TPropInfo{"DatabaseType", rtl::pkEnum, "TDatabaseType", true, TPropValue(std::int64_t{dbAbstract}),
                     [](const rtl::TPersistent& o) {
                       return TPropValue(static_cast<std::int64_t>(static_cast<const C&>(o).GetDatabaseType()));
                     },
                     [](rtl::TPersistent& o, const TPropValue& v) {
                       static_cast<C&>(o).SetDatabaseType(static_cast<TDatabaseType>(std::get<std::int64_t>(v)));
                     }},
      rtl::TPropInfo{"ConnectionType", rtl::pkEnum, "TconnectionType", true, TPropValue(std::int64_t{cnAbstract}),
                     [](const rtl::TPersistent& o) {
                       return TPropValue(static_cast<std::int64_t>(static_cast<const C&>(o).GetConnectionType()));
                     },
                     [](rtl::TPersistent& o, const TPropValue& v) {
                       // Uses the virtual setter: writing this property on a TXDSConnection binds
                       // a driver, replaces the database object and may throw.
                       static_cast<C&>(o).SetConnectionType(
                           static_cast<TconnectionType>(std::get<std::int64_t>(v)));
                     }},
      rtl::PropObjOf<C>("ConnectionOptions", &C::GetConnectionOptions, "TConnectionOptions"),
    };
    for (rtl::TPropInfo& p : ServerOptionProperties<C>("TIBEngineOptions")) props.push_back(std::move(p));
    return rtl::TPropTable(nullptr, std::move(props));
  }();
  return table;
}

void TXDSCustomConnection::DoBeforeConnect() {
  if (OnBeforeConnect) OnBeforeConnect(this);
}
void TXDSCustomConnection::DoBeforeDisconnect() {
  if (OnBeforeDisconnect) OnBeforeDisconnect(this);
}
void TXDSCustomConnection::DoAfterDisconnect() {
  if (OnAfterDisconnect) OnAfterDisconnect(this);
}

namespace {

// Character-set names as MySQL reports them ("utf8" is "utf8mb3").
bool SameCharSet(const std::string& A, const std::string& B) {
  // Compares without regard to case, with "utf8" widened first: "UTF8" and "utf8mb3" are the same,
  // "utf8" and "utf8mb4" are not. An empty name matches only another empty one.
  auto norm = [](const std::string& S) { return rtl::SameText(S, "utf8") ? std::string("utf8mb3") : rtl::LowerCase(S); };
  return norm(A) == norm(B);
}

}  // namespace

// Set-up failures are reported and never stop the sequence: the connection stays open, later
// statements still run and OnAfterConnect is raised at the end in every case. Handlers of that
// event thus find the session already prepared.
void TXDSCustomConnection::DoAfterConnect() {
  if (FDatabaseType == dbMySQL && GetConnected()) {
    const std::string& cs = FMySQLServerOptions->CharSet;
    const std::string& names = FMySQLServerOptions->Names;
    if (!cs.empty() || !names.empty()) {
      std::unique_ptr<TXDSQuery> q(CreateQuery(nullptr));
      if (q) {
        auto run = [&](const std::string& sql) {
          // Logged before it runs, so the log also shows a statement that fails.
          LogNextLine(sql);
          try {
            q->GetSQL()->SetText(sql);
            q->ExecSQL();
          } catch (const std::exception& e) {
            ReportError(sql + "\r\n" + e.what());
          }
        };
        // SET NAMES comes second on purpose: both statements set the client and result character
        // sets in MySQL, so Names wins when both options are filled.
        if (!DriverSetsCharSet()) {
          if (!cs.empty()) run("SET CHARACTER SET " + cs);
          if (!names.empty()) run("SET NAMES " + names);
        } else {
          // What the server takes the incoming text to be. It stays empty when the query fails or
          // has no row; neither option can then match, and both are logged as not sent.
          std::string sent;
          try {
            q->GetSQL()->SetText("select @@character_set_client");
            q->Open();
            if (!q->GetEof()) sent = q->GetFields()->Fields(0)->AsString();
            q->Close();
          } catch (const std::exception& e) {
            ReportError(e.what());
          }
          auto notSent = [&](const std::string& sql) {
            LogNextLine(sql + " not sent: the ODBC driver sends text in " + (sent.empty() ? "its own character set" : sent) +
                        " (CHARSET in the connection string)");
          };
          if (!cs.empty()) {
            // With CharSet "utf8" and a driver sending "utf8mb3" the statement runs. With "latin1"
            // it is only logged, because the server would then misread the bytes the driver goes
            // on sending.
            if (SameCharSet(cs, sent)) run("SET CHARACTER SET " + cs);
            else notSent("SET CHARACTER SET " + cs);
          }
          if (!names.empty()) {
            if (SameCharSet(names, sent)) LogNextLine("SET NAMES " + names + " (by the ODBC driver)");
            else notSent("SET NAMES " + names);
          }
        }
      }
    }
  } else if (FDatabaseType == dbOracle && GetConnected()) {
    const TConnectionOptions& o = *FConnectionOptions;
    std::string user = rtl::UpperCase(o.UserName);
    // For the two administrative accounts DatabaseName is taken as a schema, unless it merely
    // repeats the host name. User "system", host "orcl" and database "HR" give "ALTER SESSION SET
    // CURRENT_SCHEMA = HR"; other users keep their own schema.
    if (!o.DatabaseName.empty() && o.DatabaseName != o.HostName && (user == "SYSTEM" || user == "SYS")) {
      std::string sql = "ALTER SESSION SET CURRENT_SCHEMA = " + o.DatabaseName;
      std::unique_ptr<TXDSQuery> q(CreateQuery(nullptr));
      if (q) {
        try {
          q->GetSQL()->SetText(sql);
          q->ExecSQL();
        } catch (const std::exception& e) {
          ReportError(sql + "\r\n" + e.what());
        }
      }
    }
  }
  if (OnAfterConnect) OnAfterConnect(this);
}

bool TXDSCustomConnection::CreateDatabase() {
  ReportError(std::string("CREATE DATABASE not implemented (") + ClassName() + ").");
  return false;
}

void TXDSCustomConnection::ReportError(const std::string& Text) {
  if (OnErrorMessage) OnErrorMessage(this, Text);
  else ShowMessageBox(Text);
}

void TXDSCustomConnection::LogNextLine(const std::string& Text) {
  if (OnLogNextLine) OnLogNextLine(this, Text);
}

// Only InterBase carries the host in the name; with an empty host the plain path is returned. The
// port counts only outside SPX and named pipes, and 0 means that none is written: host "srv", port
// 3051 and "/data/a.fdb" give "srv/3051:/data/a.fdb", with port 0 "srv:/data/a.fdb".
std::string TXDSCustomConnection::FullDatabaseName() const {
  const TConnectionOptions& o = *FConnectionOptions;
  if (FDatabaseType == dbInterBase && !o.HostName.empty()) {
    switch (o.Protocol) {
      case ptSPX: return o.HostName + "@" + o.DatabaseName;
      case ptNamedPipe: return "\\\\" + o.HostName + "\\" + o.DatabaseName;
      default:
        if (o.Port != 0) return o.HostName + "/" + rtl::IntToStr(o.Port) + ":" + o.DatabaseName;
        return o.HostName + ":" + o.DatabaseName;
    }
  }
  return o.DatabaseName;
}

namespace {

// Opens Sql on a new query of the connection and hands the query to Read.
template <class F>
void WithQuery(TXDSCustomConnection& C, const std::string& Sql, F Read) {
  // When no query can be made, Read is not called and the caller's result keeps its value.
  // Exceptions from Open or Read pass through to the caller, and the query is freed on that way
  // too.
  std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
  if (!q) return;
  q->GetSQL()->SetText(Sql);
  q->Open();
  Read(*q);
  q->Close();
}

void Exec(TXDSCustomConnection& C, const std::string& Sql) {
  std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
  if (!q) return;
  q->GetSQL()->SetText(Sql);
  q->ExecSQL();
}

std::string FirstField(TXDSQuery& q) {
  if (q.GetEof() || q.GetFields()->Count() == 0) return std::string();
  return q.GetFields()->Fields(0)->AsString();
}

// Unlike FieldByName, a missing column gives an empty string, so a server that does not return one
// leaves a gap in the report instead of ending it.
std::string Field(TXDSQuery& q, const char* Name) {
  db::TField* f = q.FindField(Name);
  return f ? f->AsString() : std::string();
}

}  // namespace

// InterBase is described from option values already held in memory, the other listed kinds by
// queries on this connection. Query errors are not caught here and reach the caller.
std::string TXDSCustomConnection::GetServerInfo() {
  if (!GetConnected()) return std::string();
  const std::string crlf = "\r\n";
  std::string r;
  switch (FDatabaseType) {
    case dbInterBase: {
      const TIBDatabaseOptions& f = *FIBServerOptions->GetIBDatabaseOptions();
      // Without a server version the rest of these values is not shown either, and the result is
      // empty.
      if (f.ServerVersion.empty()) break;
      r = f.ServerVersion;
      if (!f.ServerImplementation.empty()) r += " (" + f.ServerImplementation + ")";
      if (!FConnectionOptions->ClientLibrary.empty()) r += crlf + "Client library: " + FConnectionOptions->ClientLibrary;
      r += crlf + "Database name : " + FConnectionOptions->DatabaseName;
      if (!FIBServerOptions->GetDBCharSet().empty()) r += crlf + "Character set : " + FIBServerOptions->GetDBCharSet();
      r += crlf + "ODS version   : " + rtl::IntToStr(f.ODSMajorVersion) + "." + rtl::IntToStr(f.ODSMinorVersion);
      r += crlf + "SQL Dialect   : " + rtl::IntToStr(f.DBSQLDialect);
      r += crlf + "Sweep interval: " + rtl::IntToStr(f.SweepInterval);
      r += crlf + "Page size     : " + rtl::IntToStr(f.PageSize);
      r += crlf + "Read-only     : " + std::string(f.ReadOnly ? "True" : "False");
      r += crlf + "Forced writes : " + std::string(f.ForcedWrites ? "On" : "Off");
      // Pages times page size, in Kb: 2048 pages of 8192 bytes show as "2048 pages (16384 Kb)".
      // The product is formed in double because a large cache, such as 300000 such pages, exceeds
      // a 32-bit integer.
      r += crlf + "Buffers       : " + rtl::IntToStr(f.NumBuffers) + " pages " + "(" +
           rtl::IntToStr(std::llround(static_cast<double>(f.NumBuffers) * f.PageSize / 1024.0)) + " Kb)";
      break;
    }
    case dbSybaseASA:
      WithQuery(*this,
                "SELECT\r\nxp_msver( 'ProductName') PN,\r\nxp_msver( 'ProductVersion') PV,\r\n"
                "xp_msver( 'CompanyName') CN,\r\nxp_msver('FileDescription') FD,\r\n"
                "xp_msver('LegalCopyright') LC,\r\nxp_msver('LegalTrademarks') LT,\r\nxp_msver('Language') LG",
                [&](TXDSQuery& q) {
                  r = Field(q, "PN") + " v." + Field(q, "PV") + crlf + Field(q, "CN") + crlf + Field(q, "FD") +
                      crlf + Field(q, "LC") + crlf + Field(q, "LT");
                });
      break;
    case dbMySQL:
      WithQuery(*this, "Select version()", [&](TXDSQuery& q) { r = "MySQL " + FirstField(q); });
      break;
    case dbOracle:
      WithQuery(*this, "select * from v$version", [&](TXDSQuery& q) {
        for (; !q.GetEof(); q.Next()) {
          // The separator goes before every line but the first, so the text does not end in an
          // empty line.
          if (!r.empty()) r += crlf;
          r += FirstField(q);
        }
      });
      break;
    case dbMSSQL: {
      // This moves the session out of its current database. The Use at the end of the branch moves
      // it back to DatabaseName, so it has to stay the last statement.
      Exec(*this, "Use master");
      WithQuery(*this, "xp_msver 'ProductName'", [&](TXDSQuery& q) { r = Field(q, "CHARACTER_VALUE"); });
      WithQuery(*this,
                "Select ServerProperty('Edition') Edition, ServerProperty('ProductLevel') ProductLevel, "
                "ServerProperty('ProductVersion') ProductVersion, ServerProperty('Collation') Collation",
                [&](TXDSQuery& q) {
                  r += " [" + Field(q, "EDITION") + "] " + " v." + Field(q, "PRODUCTVERSION");
                  std::string level = Field(q, "PRODUCTLEVEL");
                  if (!level.empty()) r += " (" + level + ")";
                  std::string coll = Field(q, "COLLATION");
                  if (!coll.empty()) r += crlf + "Default collation: " + coll;
                });
      WithQuery(*this, "xp_msver 'Language'",
                [&](TXDSQuery& q) { r += crlf + "Language: " + Field(q, "CHARACTER_VALUE"); });
      const std::string& dbn = FConnectionOptions->DatabaseName;
      if (!dbn.empty()) {
        WithQuery(*this, "sp_helpdb " + dbn, [&](TXDSQuery& q) {
          r += crlf + "Database: " + Field(q, "NAME") + crlf + "Owner   : " + Field(q, "OWNER") + crlf +
               "Size    : " + rtl::Trim(Field(q, "DB_SIZE")) + crlf + "Created : " + Field(q, "CREATED") + crlf +
               "Options : " + Field(q, "STATUS");
        });
        Exec(*this, "Use " + dbn);
      }
      break;
    }
    case dbPostgreSQL:
      WithQuery(*this, "select version()", [&](TXDSQuery& q) { r = FirstField(q); });
      break;
    case dbSybaseASE: {
      // As for MSSQL, the session works in master until the closing Use returns it to
      // DatabaseName.
      Exec(*this, "Use master");
      WithQuery(*this, "select @@version", [&](TXDSQuery& q) { r = FirstField(q); });
      const std::string& dbn = FConnectionOptions->DatabaseName;
      if (!dbn.empty()) {
        WithQuery(*this, "exec sp_helpdb " + dbn, [&](TXDSQuery& q) {
          r += crlf + "  Database: " + Field(q, "NAME") + crlf + "  Size    : " + rtl::Trim(Field(q, "DB_SIZE")) +
               crlf + "  Owner   : " + Field(q, "OWNER") + crlf + "  Created : " + Field(q, "CREATED") + crlf +
               "  Status  : " + Field(q, "STATUS");
        });
        Exec(*this, "Use " + dbn);
      }
      break;
    }
    // The remaining kinds have no description, so an empty result does not prove that the
    // connection is closed.
    default:
      break;
  }
  return r;
}

// ---------------------------------------------------------------- connection

TXDSConnection::~TXDSConnection() {
  // The driver is shared and may by now serve another connection; only a link that still points
  // here is cleared.
  if (FDriver && FDriver->GetOwnerConnection() == this) FDriver->SetOwnerConnection(nullptr);
}

// Once FDatabase is cleared the connection counts as disconnected, and the transaction calls do
// nothing.
void TXDSConnection::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  TXDSCustomConnection::Notification(AComponent, Operation);
  if (Operation == rtl::opRemove) {
    if (AComponent == FDatabase) FDatabase = nullptr;
    if (AComponent == FDriver) FDriver = nullptr;
  }
}

// Call this before handing work to the driver, instead of using FDriver directly. If connection B
// used the shared driver last, a call from A would otherwise run with B's server kind and report
// to B's handler.
TXDSAbstractConnection* TXDSConnection::Driver() {
  if (FDriver) {
    FDriver->SetOwnerConnection(this);
    FDriver->SetDatabaseType(FDatabaseType);
  }
  return FDriver;
}

// Stored first, because Driver passes the stored value on.
void TXDSConnection::SetDatabaseType(TDatabaseType Value) {
  TXDSCustomConnection::SetDatabaseType(Value);
  Driver();
}

void TXDSConnection::SetConnectionType(TconnectionType Value) {
  // An unbound connection that is set to cnAbstract stops here too, so copying one unbound
  // connection to another needs no driver and does not throw.
  if (Value == FConnectionType && (FDriver != nullptr || Value == cnAbstract)) return;
  // Found first: a type without a driver leaves the connection as it was.
  TXDSAbstractConnection* d = FindDriver(Value);
  if (d == nullptr)
    throw rtl::Exception("\r\nNot supported connection select.\r\nAdd the back-end module to the program:\r\n" +
                         DriverUnitName(Value));
  FConnectionType = Value;
  ReplaceLink(FDriver, d);
  FDriver->SetOwnerConnection(this);
  delete FDatabase;  // its queries are told and drop their links
  // Stays null when the driver makes no database object; SetConnected then returns at once and
  // GetConnected is false.
  FDatabase = nullptr;
  // Set before the database object is made, so that the driver already knows the server kind when
  // it creates it.
  FDriver->SetDatabaseType(FDatabaseType);
  TXDSDatabase* db = FDriver->CreateDatabaseObject(this);
  if (db) {
    ReplaceLink(FDatabase, db);
    FDatabase->Connection = this;
  }
}

TDatabaseSetType TXDSConnection::GetSupportedDatabases() const {
  return {dbInterBase, dbSybaseASA, dbMySQL, dbOracle, dbMSSQL, dbPostgreSQL, dbDB2, dbSybaseASE, dbParadox, dbDBASE};
}

TConnectionSetType TXDSConnection::GetSupportedConnections() const {
  // Says what the component can work with, not what is registered: SetConnectionType still throws
  // for a type in this set that has no driver.
  return TConnectionSetType::Range(cnIBX, cnFireDAC) - TConnectionSetType{cnUIB};
}

bool TXDSConnection::GetConnected() { return FDatabase && FDatabase->GetConnected(); }

void TXDSConnection::SetConnected(bool Value) {
  // Asking for the present state raises no events and does not run the set-up statements again.
  if (FDatabase == nullptr || Value == GetConnected()) return;
  Value ? DoBeforeConnect() : DoBeforeDisconnect();
  try {
    FDatabase->SetConnected(Value);
  } catch (const std::exception& e) {
    ReportError(e.what());
  } catch (...) {
    ReportError("Unknown error");
  }
  // The event follows the state reached, not the one asked for. A failed connect raises
  // OnBeforeConnect, reports the error and ends in OnAfterDisconnect; a disconnect that fails and
  // leaves the link open runs DoAfterConnect.
  if (FDatabase && FDatabase->GetConnected()) DoAfterConnect();
  else DoAfterDisconnect();
}

TXDSQuery* TXDSConnection::CreateQuery(rtl::TComponent* AOwner) {
  TXDSAbstractConnection* d = Driver();
  if (d == nullptr) return nullptr;
  TXDSQuery* q = d->CreateQuery(AOwner);
  if (q) {
    // The connection is set before the database, so that a back end's SetDatabase can already
    // reach it.
    q->SetConnection(this);
    q->SetDatabase(FDatabase);
  }
  return q;
}

// The three transaction calls catch nothing: a failure reaches the caller as an exception, whereas
// SetConnected and ReConnect turn it into a report.
void TXDSConnection::StartTransaction() {
  if (FDatabase) FDatabase->StartTransaction();
}
void TXDSConnection::Commit() {
  if (FDatabase) FDatabase->Commit();
}
void TXDSConnection::Rollback() {
  if (FDatabase) FDatabase->Rollback();
}
bool TXDSConnection::InTransaction() { return FDatabase && FDatabase->InTransaction(); }

bool TXDSConnection::CreateDatabase() {
  TXDSAbstractConnection* d = Driver();
  // Without a driver the result is false and nothing is reported.
  return d ? d->CreateDatabase() : false;
}

// Raises none of the connect or disconnect events itself and does not call DoAfterConnect. After a
// failure the caller learns the state from GetConnected, as nothing is returned.
void TXDSConnection::ReConnect(const std::string& aCharSet) {
  if (FDatabase == nullptr) return;
  try {
    FDatabase->ReConnect(aCharSet);
  } catch (const std::exception& e) {
    ReportError(e.what());
  } catch (...) {
    ReportError("Reconnecting failed.");
  }
}

}  // namespace xds
