// The ADO back end: driver, database object, query facade, provider strings
// and the connection component over a client's ADO connection.
#include "core/connection/xdsDB_ADO.h"

#include <algorithm>

#include "platform/rtl/Text.h"

namespace xds {

namespace {

const TDatabaseSetType kADODatabases = {dbSybaseASA, dbOracle, dbMSSQL, dbPostgreSQL,
                                        dbDB2,       dbSybaseASE, dbCustomOLEDB};

// A value as a part of a provider string: as it is, or double-quoted when it
// would otherwise end its part early or be read as quoted.
std::string Val(const std::string& V) {
  bool quote = V.find(';') != std::string::npos ||
               (!V.empty() && (V.front() == '"' || V.front() == '\'' || V.front() == '{' ||
                               static_cast<unsigned char>(V.front()) <= 0x20 ||
                               static_cast<unsigned char>(V.back()) <= 0x20));
  if (!quote) return V;
  return rtl::QuotedStr(V, '"');
}

bool HasPart(const std::vector<ado::TConnStrPart>& Parts, const char* Key) {
  for (const auto& p : Parts)
    if (rtl::SameText(p.Key, Key)) return true;
  return false;
}

// The string with the driver settings the engine relies on, each added only
// when the string does not set it itself. PostgreSQL: the driver leaves
// failed statements to the engine (rollback level 0), whose savepoints decide
// what a failure undoes; its own statement-level rollback loses the whole
// transaction when the server's parser refuses a statement; results come
// through a cursor in blocks of rows (UseDeclareFetch) instead of whole into
// the driver's memory, so that reading a result keeps memory flat. MySQL: the
// driver converts text into the character set of the options (Names, else
// CharSet), so that the bytes sent and the connection's character set agree;
// it runs with its multi-statement flag (OPTION 67108864), without which it
// crashes reading the results of a CREATE TRIGGER whose BEGIN ... END body
// holds more than one statement.
std::string WithDriverSettings(TDatabaseType Kind, const std::string& CS, const TMySQLServerOptions& My) {
  std::vector<ado::TConnStrPart> parts = ado::ParseConnectionString(CS);
  std::string extra;
  if (Kind == dbPostgreSQL && !HasPart(parts, "Protocol")) extra += "Protocol=7.4-0;";
  if (Kind == dbPostgreSQL && !HasPart(parts, "UseDeclareFetch")) extra += "UseDeclareFetch=1;Fetch=4096;";
  const std::string& charSet = !My.Names.empty() ? My.Names : My.CharSet;
  if (Kind == dbMySQL && !charSet.empty() && !HasPart(parts, "CHARSET"))
    extra += "CHARSET=" + ado::OdbcValue(charSet) + ";";
  if (Kind == dbMySQL && !HasPart(parts, "OPTION")) extra += "OPTION=67108864;";
  if (extra.empty()) return CS;
  std::string r = rtl::TrimRight(CS);
  if (!r.empty() && r.back() != ';') r += ';';
  return r + extra;
}

}  // namespace

void RegisterADOConnection() {
  std::unique_ptr<TXDSAbstractConnection> d = std::make_unique<TConnectionADO>();
  RegisterConnection("ADO", d);  // a refused driver is freed here
}

std::string BuildADOConnectionString(TDatabaseType DbType, const std::string& HostName,
                                     const std::string& DatabaseName, const std::string& UserName,
                                     const std::string& Password, bool UseWindowsAuthentication, std::int32_t Port,
                                     TXDSProtocol Protocol) {
  std::string s;
  bool credentials = true;
  switch (DbType) {
    case dbSybaseASA: {
      s = "Provider=ASAProv;";
      if (!HostName.empty())
        s += "Extended Properties=\"ServerName=" + rtl::StringReplace(HostName, "\"", "\"\"", rtl::rfReplaceAll) + "\";";
      if (!DatabaseName.empty()) {
        bool plainName = rtl::ExtractFilePath(DatabaseName).empty() && rtl::ExtractFileExt(DatabaseName).empty();
        s += (plainName ? "DBN=" : "DBF=") + Val(DatabaseName) + ";";
      }
      break;
    }
    case dbOracle:
      s = "Provider=OraOLEDB.Oracle;";
      if (!HostName.empty())
        s += "Data Source=" + Val(HostName) + ";";
      else if (!DatabaseName.empty())
        s += "Data Source=" + Val(DatabaseName) + ";";
      break;
    case dbMSSQL:
      s = "Provider=SQLOLEDB;Initial Catalog=" + Val(DatabaseName) + ";" + "Data Source=" + Val(HostName) + ";";
      if (Protocol == ptTCP) s += "Network Library=DBMSSOCN;";
      if (UseWindowsAuthentication) {
        s += "Integrated Security=SSPI;Persist Security Info=False;";
        credentials = false;
      } else {
        s += "Persist Security Info=True;";
      }
      break;
    case dbPostgreSQL:
      s = "Provider=PostgreSQL;";
      if (!HostName.empty()) s += "Data Source=" + Val(HostName) + ";";
      if (!DatabaseName.empty()) s += "Location=" + Val(DatabaseName) + ";";
      break;
    case dbDB2:
      s = "Provider=IBMDADB2;";
      if (!HostName.empty()) {
        s += "Location=" + Val(HostName);
        s += Port != 0 ? ":" + rtl::IntToStr(Port) + ";" : ":50000;";
      }
      s += "Persist Security Info=True;";
      if (!DatabaseName.empty()) s += "Data Source=" + Val(DatabaseName) + ";";
      break;
    case dbSybaseASE:
      s = "Provider=Sybase.ASEOLEDBProvider;";
      if (!HostName.empty()) {
        s += "Server Name=" + Val(HostName);
        if (Port != 0) s += "," + rtl::IntToStr(Port);
        s += ";";
      }
      if (!DatabaseName.empty()) s += "Initial Catalog=" + Val(DatabaseName) + ";";
      s += "Optimize Prepare=Partial;";
      s += "Select Method=Direct;Raise Error Behavior=MS Compatible;";
      s += "Print Statement Behavior=MS Compatible;";
      s += "Extended ErrorInfo=FALSE;Stored Proc Row Count=Last Statement Only;";
      break;
    case dbPervasiveSQL:
      s = "Provider=PervasiveOLEDB;";
      if (!HostName.empty()) s += "Location=" + Val(HostName) + ";";
      if (!DatabaseName.empty()) s += "Data Source=" + Val(DatabaseName) + ";";
      s += "Persist Security Info=False;";
      break;
    case dbMSAccess:
    case dbCustomOLEDB:
      return DatabaseName;
    default:
      break;
  }
  if (!credentials) return s;
  if (!UserName.empty()) s += "User ID=" + Val(UserName) + ";";
  if (!Password.empty())
    s += "Password=" + Val(Password) + ";";
  else if (DbType == dbSybaseASE)
    s += "Pasword=\"\";";
  return s;
}

std::string MaskADOConnectionString(const std::string& ConnectionString, const std::string& Password) {
  return ado::MaskConnectionString(MaskSecret(ConnectionString, Password), "*******");
}

// ---------------------------------------------------------------- driver

TConnectionADO::TConnectionADO(rtl::TComponent* AOwner) : TXDSAbstractConnection(AOwner) {
  FDatabaseType = dbMSSQL;
  ConnectionType = cnADO;
  SupportedDatabases = kADODatabases;
}

TXDSDatabase* TConnectionADO::CreateDatabaseObject(rtl::TComponent* AOwner) { return new TXDSADODatabase(AOwner); }

TXDSQuery* TConnectionADO::CreateQuery(rtl::TComponent* AOwner) {
  auto* q = new TXDSADOQuery(AOwner);
  q->GetADOQuery().SetParamDialect(ParamDialectOf(FDatabaseType));
  q->Connection = FOwnerConnection;
  return q;
}

// ---------------------------------------------------------------- database object

TXDSADODatabase::TXDSADODatabase(rtl::TComponent* AOwner) : TXDSDatabase(AOwner) {
  FADOConnection.IsolationLevel = ado::ilReadCommitted;
  FADOConnection.CommandTimeout = 0;
  FADOConnection.Mode = ado::cmReadWrite;
}

void TXDSADODatabase::SetConnected(bool Value) {
  if (!Value) {
    if (!FADOConnection.GetConnected()) return;
    try {
      if (FADOConnection.InTransaction()) FADOConnection.CommitTrans();
    } catch (...) {
      FADOConnection.Close();
      throw;
    }
    FADOConnection.Close();
    return;
  }
  if (FADOConnection.GetConnected()) return;
  if (Connection == nullptr) throw ado::EADOError("TXDSADODatabase: no connection component");
  TDatabaseType kind = Connection->GetDatabaseType();
  // MySQL is reached through this back end here (with a given ODBC string).
  static const TDatabaseSetType supported = {dbSybaseASA, dbMySQL,        dbOracle,   dbMSSQL,      dbPostgreSQL,
                                             dbDB2,       dbSybaseASE, dbPervasiveSQL, dbMSAccess, dbCustomOLEDB};
  if (!supported.Contains(kind)) Connection->ReportError("Not supported DatabaseType select.");
  const TConnectionOptions& o = *Connection->GetConnectionOptions();
  std::string cs = !o.ConnectionString.empty()
                       ? o.ConnectionString
                       : BuildADOConnectionString(kind, o.HostName, o.DatabaseName, o.UserName, o.Password,
                                                  o.UseWindowsAuthentication, o.Port, o.Protocol);
  Connection->LogNextLine(MaskADOConnectionString(cs, o.Password));
  FADOConnection.LoginPrompt = kind == dbInterBase && (o.UserName.empty() || o.Password.empty());
  FADOConnection.CursorLocation = kind == dbSybaseASE ? ado::clUseServer : ado::clUseClient;
  FADOConnection.ConnectionString = WithDriverSettings(kind, cs, *Connection->GetMySQLServerOptions());
  try {
    FADOConnection.Open();
  } catch (const ado::EADOError& e) {
    throw ado::EADOError(MaskSecret(e.what(), o.Password), e.SQLState, e.NativeError);
  }
}

// ---------------------------------------------------------------- queries

TADO_Query::TADO_Query(rtl::TComponent* AOwner) : ado::TADOQuery(AOwner) { CommandTimeout = 0; }

TXDSADOQuery::TXDSADOQuery(rtl::TComponent* AOwner) : TXDSQuery(AOwner) { FQuery.CursorLocation = ado::clUseServer; }

void TXDSADOQuery::SetDatabase(TXDSDatabase* Value) {
  TXDSQuery::SetDatabase(Value);
  auto* adoDb = dynamic_cast<TXDSADODatabase*>(Value);
  FQuery.SetConnection(adoDb ? &adoDb->GetADOConnection() : nullptr);
}

void TXDSADOQuery::TakeDialect() {
  if (Connection) FQuery.SetParamDialect(ParamDialectOf(Connection->GetDatabaseType()));
}

void TXDSADOQuery::Open() {
  TakeDialect();
  FQuery.Open();
}

void TXDSADOQuery::ExecSQL() {
  TakeDialect();
  FQuery.ExecSQL();
}

// ---------------------------------------------------------------- client connection component

TXDSConnectionADO::TXDSConnectionADO(rtl::TComponent* AOwner) : TXDSCustomConnection(AOwner) {
  FDatabaseType = dbMSSQL;
  FConnectionType = cnADO;
}

void TXDSConnectionADO::SetConnection(ado::TADOConnection* Value) { ReplaceLink(FConnection, Value); }

void TXDSConnectionADO::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  TXDSCustomConnection::Notification(AComponent, Operation);
  if (Operation == rtl::opRemove && AComponent == FConnection) FConnection = nullptr;
}

TDatabaseSetType TXDSConnectionADO::GetSupportedDatabases() const { return kADODatabases; }

void TXDSConnectionADO::SetConnected(bool Value) {
  if (FConnection == nullptr || Value == FConnection->GetConnected()) return;
  if (Value) {
    DoBeforeConnect();
    try {
      FConnection->Open();
    } catch (const std::exception& e) {
      ReportError(e.what());
    }
    if (GetConnected()) DoAfterConnect();
    return;
  }
  DoBeforeDisconnect();
  try {
    if (FConnection->InTransaction()) FConnection->CommitTrans();
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  try {
    FConnection->Close();
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  DoAfterDisconnect();
}

void TXDSConnectionADO::ReConnect(const std::string& aCharSet) {
  if (FConnection == nullptr) return;
  try {
    if (FConnection->GetConnected()) FConnection->Close();
    FConnection->Open();
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
}

bool TXDSConnectionADO::CreateDatabase() {
  if (FConnection == nullptr) {
    ReportError(std::string(ClassName()) + "(" + GetName() + "): Database not assigned.");
    return false;
  }
  // Nothing can be created through a client's connection: say so.
  return TXDSCustomConnection::CreateDatabase();
}

TXDSQuery* TXDSConnectionADO::CreateQuery(rtl::TComponent* AOwner) {
  if (FConnection == nullptr) return nullptr;
  auto* q = new TXDSADOQuery(AOwner);
  q->SetConnection(this);
  q->GetADOQuery().SetParamDialect(ParamDialectOf(FDatabaseType));
  q->GetADOQuery().SetConnection(FConnection);
  return q;
}

}  // namespace xds
