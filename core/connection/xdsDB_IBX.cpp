// The InterBase/Firebird back end of the connection layer (see xdsDB_IBX.h):
// the connect loop, database facts and the query facade over platform/ibx.
#include "core/connection/xdsDB_IBX.h"

#include "platform/rtl/Text.h"

namespace xds {

namespace {

// The text with a non-empty secret masked (MaskSecret).
std::string HideSecret(std::string Text, const std::string& Secret) { return MaskSecret(std::move(Text), Secret); }

// Character-set names go into statement text unquoted: only a plain name.
bool IsPlainName(const std::string& S) {
  // An empty name is refused here, so a caller for whom "no character set" is valid has to test
  // for that first, as CreateDatabase does.
  if (S.empty()) return false;
  for (char c : S) {
    // Upper-casing lets lower-case letters pass: "win1252" is accepted, while "UTF8 X" fails on
    // its blank.
    char u = rtl::UpCase(c);
    if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$')) return false;
  }
  return true;
}

}  // namespace

void RegisterIBXConnection() {
  std::unique_ptr<TXDSAbstractConnection> d = std::make_unique<TConnectionIBX>();
  RegisterConnection("IBX", d);  // a refused driver is freed here
}

// ---------------------------------------------------------------- driver

TConnectionIBX::TConnectionIBX(rtl::TComponent* AOwner) : TXDSAbstractConnection(AOwner) {
  FDatabaseType = dbInterBase;
  ConnectionType = cnIBX;
  SupportedDatabases = {dbInterBase};
}

TXDSDatabase* TConnectionIBX::CreateDatabaseObject(rtl::TComponent* AOwner) { return new TXDSIBXDatabase(AOwner); }

// The inner query gets its InterBase database and transaction in TXDSIBXQuery::SetDatabase; here
// only the connection component is linked.
TXDSQuery* TConnectionIBX::CreateQuery(rtl::TComponent* AOwner) {
  auto* q = new TXDSIBXQuery(AOwner);
  q->Connection = FOwnerConnection;
  return q;
}

// Works through a local TIBDatabase, so the connection's own database object is neither opened nor
// changed. Failures are reported and turned into false; without an owner connection it returns
// false with no report.
bool TConnectionIBX::CreateDatabase() {
  TXDSConnection* c = FOwnerConnection;
  if (c == nullptr) return false;
  const TConnectionOptions& o = *c->GetConnectionOptions();
  const TIBEngineOptions& ib = *c->GetIBServerOptions();
  try {
    ibx::TIBDatabase db;
    db.DatabaseName = c->FullDatabaseName();
    db.SQLDialect = ib.SQLDialect;
    db.LoginPrompt = o.UserName.empty() || o.Password.empty();
    // These parameters are clauses of the CREATE DATABASE statement, not the "user_name=" pairs
    // that SetParams writes, so the values need quoting: O'Neil becomes 'O''Neil'.
    if (!o.UserName.empty()) db.Params.Add("USER " + rtl::QuotedStr(o.UserName));
    if (!o.Password.empty()) db.Params.Add("PASSWORD " + rtl::QuotedStr(o.Password));
    if (ib.GetIBDatabaseOptions()->PageSize != 0)
      db.Params.Add("PAGE_SIZE " + rtl::IntToStr(ib.GetIBDatabaseOptions()->PageSize));
    if (!ib.GetDBCharSet().empty()) {
      // The throw goes to the handler below, so a bad name is reported like a server error and no
      // database is created.
      if (!IsPlainName(ib.GetDBCharSet())) throw ibx::EIBError("Invalid character set name: " + ib.GetDBCharSet());
      db.Params.Add("DEFAULT CHARACTER SET " + ib.GetDBCharSet());
    }
    db.CreateDatabase();
    // Creating leaves the new database attached; it is closed here because connecting is a
    // separate step.
    db.Close();
    return true;
  } catch (const std::exception& e) {
    ReportError(HideSecret(e.what(), o.Password));
  } catch (...) {
    ReportError("Unknown error");
  }
  return false;
}

// ---------------------------------------------------------------- database object

TXDSIBXDatabase::TXDSIBXDatabase(rtl::TComponent* AOwner) : TXDSDatabase(AOwner) {
  // Snapshot isolation without lock waits: a conflicting update fails at once instead of blocking
  // the caller.
  FIBTransaction.Params.Add("concurrency");
  FIBTransaction.Params.Add("nowait");
  FIBTransaction.SetDefaultDatabase(&FIBDatabase);
  FDatabaseInfo.SetDatabase(&FIBDatabase);
}

// Callers must have checked that Connection is set. The list is rebuilt from empty because
// ConnectLoop calls this on every pass, and old entries would otherwise pile up beside the new
// ones.
void TXDSIBXDatabase::SetParams(const std::string& CharSet) {
  const TConnectionOptions& o = *Connection->GetConnectionOptions();
  FIBDatabase.Params.Clear();
  if (!o.UserName.empty()) FIBDatabase.Params.Add("user_name=" + o.UserName);
  if (!o.Password.empty()) FIBDatabase.Params.Add("password=" + o.Password);
  if (!o.RoleName.empty()) FIBDatabase.Params.Add("sql_role_name=" + o.RoleName);
  if (!CharSet.empty()) FIBDatabase.Params.Add("lc_ctype=" + CharSet);
}

// Needs an open database and a running transaction, so ConnectLoop calls it only after
// StartTransaction. The system column is blank-padded, hence the trim; without a row the result is
// empty.
std::string TXDSIBXDatabase::GetDatabaseCharSet() {
  ibx::TIBSQL q;
  q.SetDatabase(&FIBDatabase);
  q.SetTransaction(&FIBTransaction);
  q.SQL.SetText("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE");
  q.ExecQuery();
  std::string r = q.GetEof() ? std::string() : rtl::Trim(q.Fields[0]->AsString());
  q.Close();
  return r;
}

// Connects with the configured character set and dialect, then compares them with what the
// database reports. With dialect 3 configured and a dialect 1 database, the first pass stores 1 in
// the options and disconnects; the second connects with 1, finds a match and returns. On return
// the database is open and its transaction is running.
void TXDSIBXDatabase::ConnectLoop() {
  TConnectionOptions& o = *Connection->GetConnectionOptions();
  TIBEngineOptions& ib = *Connection->GetIBServerOptions();
  TIBDatabaseOptions& facts = *ib.GetIBDatabaseOptions();
  // A pass that reads back the values it connected with ends the loop; the
  // second pass does, unless the server changes its answer. The last pass
  // keeps its connection whatever it reads, so the loop never ends closed.
  const int passes = 3;
  for (int pass = 0; pass < passes; ++pass) {
    // Checked inside the loop so that a dialect taken over from the server on the previous pass is
    // tested too.
    if (ib.SQLDialect < 1 || ib.SQLDialect > 3)
      throw ibx::EIBError("Invalid SQL dialect: " + rtl::IntToStr(ib.SQLDialect));
    FIBDatabase.DatabaseName = Connection->FullDatabaseName();
    FIBDatabase.LoginPrompt = o.UserName.empty() || o.Password.empty();
    SetParams(ib.GetDBCharSet());
    FIBDatabase.SQLDialect = ib.SQLDialect;
    FIBDatabase.Open();
    FIBTransaction.StartTransaction();

    FServerProperties.ServerName = o.HostName;
    // The port is appended for TCP only: host "db1" with port 3051 gives "db1/3051".
    if (o.Port != 0 && o.Protocol == ptTCP && !o.HostName.empty())
      FServerProperties.ServerName = o.HostName + "/" + rtl::IntToStr(o.Port);
    FServerProperties.Params.Clear();
    if (!o.UserName.empty()) FServerProperties.Params.Add("user_name=" + o.UserName);
    if (!o.Password.empty()) FServerProperties.Params.Add("password=" + o.Password);
    FServerProperties.LoginPrompt = false;
    switch (o.Protocol) {
      case ptTCP: FServerProperties.Protocol = ibx::TCP; break;
      case ptSPX: FServerProperties.Protocol = ibx::SPX; break;
      case ptNamedPipe: FServerProperties.Protocol = ibx::NamedPipe; break;
      default: FServerProperties.Protocol = ibx::Local; break;
    }
    // The service attachment is needed only for the server implementation text and is dropped
    // again at once. An error here fails the whole connect, through the handler in SetConnected.
    FServerProperties.SetActive(true);
    FServerProperties.FetchVersionInfo();
    facts.ServerImplementation = FServerProperties.VersionInfo.ServerImplementation;
    FServerProperties.SetActive(false);

    facts.ServerVersion = FDatabaseInfo.Version();
    facts.ODSMajorVersion = FDatabaseInfo.ODSMajorVersion();
    facts.ODSMinorVersion = FDatabaseInfo.ODSMinorVersion();
    facts.PageSize = FDatabaseInfo.PageSize();
    facts.ForcedWrites = FDatabaseInfo.ForcedWrites();
    facts.SweepInterval = FDatabaseInfo.SweepInterval();
    facts.ReadOnly = FDatabaseInfo.ReadOnly();
    facts.NumBuffers = FDatabaseInfo.NumBuffers();
    facts.DBImplementationNo = FDatabaseInfo.DBImplementationNo();
    facts.DBImplementationClass = FDatabaseInfo.DBImplementationClass();
    facts.DBSQLDialect = FDatabaseInfo.DBSQLDialect();

    std::string dbcs = GetDatabaseCharSet();
    // The name comparison is case-sensitive, so "utf8" against a stored "UTF8" costs one more
    // pass, which then connects with the server's spelling.
    if ((dbcs == ib.GetDBCharSet() && facts.DBSQLDialect == ib.SQLDialect) || pass == passes - 1) return;
    ib.SetDBCharSet(dbcs);
    ib.SQLDialect = facts.DBSQLDialect;
    // The transaction started in this pass has to end before its database is closed.
    FIBTransaction.Commit();
    FIBDatabase.Close();
  }
}

// Asking for the current state does nothing. Disconnecting commits the running transaction, so
// pending work is kept, not rolled back.
void TXDSIBXDatabase::SetConnected(bool Value) {
  if (Value == GetConnected()) return;
  if (!Value) {
    if (FIBTransaction.InTransaction()) FIBTransaction.Commit();
    FIBDatabase.Close();
    return;
  }
  if (Connection == nullptr) throw ibx::EIBError(std::string(ClassName()) + ": Connection not assigned");
  try {
    ConnectLoop();
  } catch (const std::exception& e) {
    // Leave nothing half open; the password never reaches the message.
    std::string msg = HideSecret(e.what(), Connection->GetConnectionOptions()->Password);
    // Each cleanup step has its own handler, so a failing one neither skips the next nor replaces
    // the connect error saved in msg.
    try {
      FServerProperties.SetActive(false);
    } catch (...) {
    }
    try {
      if (FIBTransaction.InTransaction()) FIBTransaction.Rollback();
    } catch (...) {
    }
    try {
      FIBDatabase.Close();
    } catch (...) {
    }
    throw ibx::EIBError(msg);
  }
}

// Opens once with the database name and dialect already set on FIBDatabase, without reading the
// database facts again or comparing character sets.
void TXDSIBXDatabase::ReConnect(const std::string& aCharSet) {
  // Goes through SetConnected, which commits an open transaction before closing.
  if (GetConnected()) SetConnected(false);
  if (Connection == nullptr) throw ibx::EIBError(std::string(ClassName()) + ": Connection not assigned");
  // The given character set applies to the attachment only; the options keep theirs. When it is
  // empty, the parameters of the previous connect stay in use.
  if (!aCharSet.empty()) SetParams(aCharSet);
  FIBDatabase.Open();
  FIBTransaction.StartTransaction();
}

// ---------------------------------------------------------------- queries

void T_IBQuery::SQLChanged() {
  ibx::TIBQuery::SQLChanged();
  if (!FParamCheck) return;
  db::TParams fresh;
  ParseSQLParams(&fresh, FSQL.Text(), true);
  // Values already set carry over to the new list, so editing the statement text does not lose
  // them.
  fresh.AssignValues(FParams);
  FParams.Assign(&fresh);
}

// Scans the text again with the scanner SQLChanged uses, so the markers sent match the parameter
// list. With FParamCheck off the text goes out untouched, colons included.
std::string T_IBQuery::StatementText() {
  std::string text = FSQL.Text();
  return FParamCheck ? ParseSQLParams(nullptr, text, false) : text;
}

// Forward-only reading keeps fetched rows from piling up in memory.
TXDSIBXQuery::TXDSIBXQuery(rtl::TComponent* AOwner) : TXDSQuery(AOwner) { FQuery.Unidirectional = true; }

void TXDSIBXQuery::SetDatabase(TXDSDatabase* Value) {
  TXDSQuery::SetDatabase(Value);
  // Another kind of database object, or null, gives a null cast, which detaches the query from
  // both database and transaction.
  auto* db = dynamic_cast<TXDSIBXDatabase*>(Value);
  FQuery.SetDatabase(db ? &db->IBDatabase() : nullptr);
  FQuery.SetTransaction(db ? &db->IBTransaction() : nullptr);
}

void TXDSIBXQuery::Open() { FQuery.Open(); }
void TXDSIBXQuery::Close() { FQuery.Close(); }

}  // namespace xds
