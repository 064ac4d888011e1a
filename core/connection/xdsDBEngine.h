// Database access of the engine: the connection component and its back-end
// registry, the abstract database object and query facade that every back
// end implements, and the scanner that turns named SQL parameters into
// positional markers. Readers, executors and the data comparer use only
// these classes; back ends (xdsDB_IBX, the ADO back end) implement them.
#pragma once

#include <memory>
#include <string>

#include "core/xdsDBOptions.h"
#include "core/xdsTypes.h"
#include "platform/db/DB.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

namespace xds {

class TXDSCustomConnection;
class TXDSConnection;

// The SQL text with every parameter reference (":name", ':"quoted name"')
// replaced by "?", by the scanner of the data-set layer (db::ScanSQLParams)
// with the literal and comment rules of DbType's dialect. With DoCreate the
// list is cleared first and gets one parameter per reference, in order of
// appearance. Params may be null when DoCreate is off.
std::string ParseSQLParams(db::TParams* Params, const std::string& SQL, bool DoCreate,
                           TDatabaseType DbType = dbAbstract);
// The literal and comment rules of the server kind's SQL.
db::TSQLDialect ParamDialectOf(TDatabaseType DbType);

// Text with every occurrence of a non-empty Secret replaced by "*******".
// A secret shorter than six characters is masked only where it stands as a
// word of its own (not inside a longer run of letters, digits and
// underscores), so that a
// short password neither makes a message unreadable nor shows by the places
// it was cut from.
std::string MaskSecret(std::string Text, const std::string& Secret);

// The back end's database object, owned by its connection component.
class TXDSDatabase : public rtl::TComponent {
 public:
  explicit TXDSDatabase(rtl::TComponent* AOwner = nullptr) : rtl::TComponent(AOwner) {}
  const char* ClassName() const override { return "TXDSDatabase"; }

  // The connection component it serves (set by that component).
  TXDSCustomConnection* Connection = nullptr;

  virtual bool GetConnected() { return false; }
  // Connects or disconnects; failures are thrown to the connection component.
  virtual void SetConnected(bool Value) {}
  virtual void StartTransaction() {}
  virtual void Commit() {}
  virtual void Rollback() {}
  virtual bool InTransaction() { return false; }
  // Disconnects and connects again with that character set.
  virtual void ReConnect(const std::string& aCharSet) {}
  // True when the back end's driver converts the engine's text into the
  // connection character set itself (ODBC): statements that change that
  // character set on the server would make the bytes and the server's
  // reading of them disagree.
  virtual bool DriverSetsCharSet() { return false; }
};

// The query through which all SQL runs. The base is inert (no rows, an
// empty statement text and parameter list of its own); each back end's
// query delegates to a real query object that it owns.
class TXDSQuery : public db::TDataSet {
 public:
  explicit TXDSQuery(rtl::TComponent* AOwner = nullptr) : db::TDataSet(AOwner) {}
  const char* ClassName() const override { return "TXDSQuery"; }

  // The connection component that made the query. Set through
  // SetConnection, the link is cleared when that component is destroyed.
  TXDSCustomConnection* Connection = nullptr;
  void SetConnection(TXDSCustomConnection* Value);
  TXDSDatabase* GetDatabase() const { return FDatabase; }

  // The statement text; never null.
  virtual db::TSQLStrings* GetSQL() { return &FSQL; }
  bool GetEof() const override { return true; }
  virtual void SetParamCheck(bool Value) {}
  virtual bool GetParamCheck() { return true; }
  // The parameter list; never null.
  virtual db::TParams* GetParams() { return &FParams; }
  virtual bool IsActive() { return false; }
  db::TFields* GetFields() override { return &FFields; }
  // Binds to a database object (null unbinds); the link is cleared when
  // that object is destroyed.
  virtual void SetDatabase(TXDSDatabase* Value);
  void First() override {}
  virtual void Last() override {}
  void Next() override {}
  // Throws EDatabaseError "Field 'Name' not found" when absent.
  db::TField* FieldByName(std::string_view Name) override { return GetFields()->FieldByName(Name); }
  virtual void ExecSQL() {}
  // Throws EDatabaseError "Parameter 'Name' not found" when absent.
  virtual db::TParam* ParamByName(std::string_view Name) { return GetParams()->ParamByName(Name); }
  virtual void Prepare() {}

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  TXDSDatabase* FDatabase = nullptr;

 private:
  db::TSQLStrings FSQL;
  db::TParams FParams;
};

// One data-access back end, shared by every connection that binds it; its
// server kind and owner connection are those of the connection that used it
// last (the connection sets both before each call it delegates).
class TXDSAbstractConnection : public rtl::TComponent {
 public:
  explicit TXDSAbstractConnection(rtl::TComponent* AOwner = nullptr) : rtl::TComponent(AOwner) {}
  const char* ClassName() const override { return "TXDSAbstractConnection"; }

  TDatabaseType GetDatabaseType() const { return FDatabaseType; }
  virtual void SetDatabaseType(TDatabaseType Value) { FDatabaseType = Value; }
  TconnectionType ConnectionType = cnAbstract;
  TDatabaseSetType SupportedDatabases;
  TXDSConnection* GetOwnerConnection() const { return FOwnerConnection; }
  // The link is cleared when that connection is destroyed.
  void SetOwnerConnection(TXDSConnection* Value);

  // A new database object owned by AOwner; the base makes none (null).
  virtual TXDSDatabase* CreateDatabaseObject(rtl::TComponent* AOwner) { return nullptr; }
  // Creates the owner connection's database; the base reports "CREATE
  // DATABASE not implemented (TXDSAbstractConnection)." and returns false.
  virtual bool CreateDatabase();
  // The owner connection's OnErrorMessage with this driver as Sender when it
  // has a handler, else the host message box.
  virtual void ReportError(const std::string& Text);
  // A new query owned by AOwner (by the caller when AOwner is null); the base
  // makes none.
  virtual TXDSQuery* CreateQuery(rtl::TComponent* AOwner) { return nullptr; }

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  TDatabaseType FDatabaseType = dbAbstract;
  TXDSConnection* FOwnerConnection = nullptr;
};

// Adds Driver to the process-wide registry under Name and takes it (Driver
// is then null); false, leaving Driver with the caller, when the name is
// taken already.
bool RegisterConnection(const std::string& Name, std::unique_ptr<TXDSAbstractConnection>& Driver);
// Frees every registered driver and the registry (run at unload; a later
// use makes the registry again with the built-in back ends).
void FreeConnections();
// The registry: driver names, sorted, each with its driver object.
const rtl::TStringList& ConnectionRegistry();
// The first registered driver, in registry order, of that back end; null
// when there is none.
TXDSAbstractConnection* FindDriver(TconnectionType Type);
// The back-end module that provides a driver for Type.
std::string DriverUnitName(TconnectionType Type);

using TNotifyEvent = std::function<void(TObject* Sender)>;

// The connection component: server kind, back end, options and events, and
// the operations every user of a database relies on.
class TXDSCustomConnection : public rtl::TComponent, public TServerOptionSet<TIBEngineOptions> {
 public:
  explicit TXDSCustomConnection(rtl::TComponent* AOwner = nullptr);
  ~TXDSCustomConnection() override;
  const char* ClassName() const override { return "TXDSCustomConnection"; }
  // From another connection component: ConnectionType, then DatabaseType
  // (both through their setters), then the nine option objects.
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;

  TDatabaseType GetDatabaseType() const { return FDatabaseType; }
  virtual void SetDatabaseType(TDatabaseType Value) { FDatabaseType = Value; }
  TconnectionType GetConnectionType() const { return FConnectionType; }
  // May throw (TXDSConnection: no driver for the type).
  virtual void SetConnectionType(TconnectionType Value) { FConnectionType = Value; }
  virtual TDatabaseSetType GetSupportedDatabases() const { return {}; }
  virtual TConnectionSetType GetSupportedConnections() const { return {}; }
  virtual bool GetConnected() { return false; }
  // Connect or disconnect; failures go to ReportError, nothing is thrown.
  virtual void SetConnected(bool Value) {}
  virtual void DoBeforeConnect();
  virtual void DoBeforeDisconnect();
  // The set-up statements of the server kind, then OnAfterConnect. MySQL
  // through a driver that sets the character set itself: "SET CHARACTER SET
  // x" runs only when the driver sends text in x (the ADO back end gives the
  // driver Names, else CharSet); SET NAMES is the driver's; an option the
  // driver does not follow is logged as not sent.
  virtual void DoAfterConnect();
  virtual void DoAfterDisconnect();
  // A new query on this connection, owned by AOwner when given, else by the
  // caller; null when the connection cannot make one.
  virtual TXDSQuery* CreateQuery(rtl::TComponent* AOwner) { return nullptr; }
  virtual void StartTransaction() {}
  virtual void Commit() {}
  virtual void Rollback() {}
  virtual bool InTransaction() { return false; }
  // The base reports "CREATE DATABASE not implemented (<class>)." and
  // returns false.
  virtual bool CreateDatabase();
  virtual void ReConnect(const std::string& aCharSet) {}
  // See TXDSDatabase::DriverSetsCharSet; the base is false.
  virtual bool DriverSetsCharSet() { return false; }
  // OnErrorMessage (Self, Text) when assigned, else the host message box.
  virtual void ReportError(const std::string& Text);
  // The server description (CR LF lines); empty when not connected.
  virtual std::string GetServerInfo();

  // OnLogNextLine (Self, Text) when assigned.
  void LogNextLine(const std::string& Text);
  // The attachment name: for InterBase with a host, host@db (SPX),
  // \\host\db (named pipe), host/port:db or host:db; else DatabaseName.
  std::string FullDatabaseName() const;


  TNotifyEvent OnBeforeConnect;
  TNotifyEvent OnAfterConnect;
  TNotifyEvent OnBeforeDisconnect;
  TNotifyEvent OnAfterDisconnect;
  TErrorMessageEvent OnErrorMessage;
  TLogNextLineEvent OnLogNextLine;

 protected:
  TDatabaseType FDatabaseType = dbAbstract;
  TconnectionType FConnectionType = cnAbstract;

 private:
  void CopyFrom(const TXDSCustomConnection& S);
};

// The connection that binds a registered back-end driver and delegates to
// the database object that the driver makes for it.
class TXDSConnection : public TXDSCustomConnection {
 public:
  explicit TXDSConnection(rtl::TComponent* AOwner = nullptr) : TXDSCustomConnection(AOwner) {}
  ~TXDSConnection() override;
  const char* ClassName() const override { return "TXDSConnection"; }

  void SetDatabaseType(TDatabaseType Value) override;
  // Binds the driver of the back end and makes a new database object (the
  // old one is freed). Throws rtl::Exception "Not supported connection
  // select." (with the module to add) when no driver is registered; the
  // connection is then left as it was (type, driver, database, connected
  // state). Setting the current type again rebinds it when its driver has
  // gone, and otherwise does nothing.
  void SetConnectionType(TconnectionType Value) override;
  TDatabaseSetType GetSupportedDatabases() const override;
  TConnectionSetType GetSupportedConnections() const override;
  bool GetConnected() override;
  void SetConnected(bool Value) override;
  TXDSQuery* CreateQuery(rtl::TComponent* AOwner) override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() override;
  bool CreateDatabase() override;
  // The database object's ReConnect; a failure goes to ReportError.
  void ReConnect(const std::string& aCharSet) override;
  bool DriverSetsCharSet() override { return FDatabase && FDatabase->DriverSetsCharSet(); }

  TXDSAbstractConnection* GetDriver() const { return FDriver; }
  TXDSDatabase* GetDatabase() const { return FDatabase; }

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  // The driver, made to work for this connection (owner and server kind).
  TXDSAbstractConnection* Driver();
  TXDSAbstractConnection* FDriver = nullptr;
  TXDSDatabase* FDatabase = nullptr;
};

}  // namespace xds
