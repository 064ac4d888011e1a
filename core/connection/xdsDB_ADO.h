// The ADO back end: the driver registered as "ADO", its database object over
// an ADO connection, the query facade over TADO_Query, the provider-string
// builder, and TXDSConnectionADO, a connection component over an ADO
// connection that the client owns. Built on the ADO components of
// platform/ado (unixODBC).
#pragma once

#include <string>

#include "core/connection/xdsDBEngine.h"
#include "platform/ado/ADO.h"

namespace xds {

// Registers the driver under "ADO" (once; a second call frees its driver).
void RegisterADOConnection();

// The provider string of the server kind from the connection settings
// (Provider=...;...;User ID=...;Password=...;). A value holding ";", or
// starting with a quote, a brace or a blank, or ending with a blank, is
// written in double quotes (inner quotes doubled), so that it reads back as
// it is and cannot add parts of its own; other values are written as they
// are.
std::string BuildADOConnectionString(TDatabaseType DbType, const std::string& HostName,
                                     const std::string& DatabaseName, const std::string& UserName,
                                     const std::string& Password, bool UseWindowsAuthentication, std::int32_t Port,
                                     TXDSProtocol Protocol);
// The string as it may be logged: every Password/PWD value (any letter case,
// quoted or braced, also inside a quoted value such as Extended Properties)
// replaced by "*******", and every occurrence of Password (the options'
// password, when given) masked as MaskSecret does.
std::string MaskADOConnectionString(const std::string& ConnectionString, const std::string& Password = std::string());

class TConnectionADO : public TXDSAbstractConnection {
 public:
  explicit TConnectionADO(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TConnectionADO"; }
  TXDSDatabase* CreateDatabaseObject(rtl::TComponent* AOwner) override;
  // A TXDSADOQuery whose ADO query reads forward only (server-side cursor),
  // block by block, so that a result read once never sits whole in memory;
  // First after moving runs the statement again. A caller that moves back
  // and forth sets the ADO query's CursorLocation to clUseClient.
  TXDSQuery* CreateQuery(rtl::TComponent* AOwner) override;
};

class TXDSADODatabase : public TXDSDatabase {
 public:
  explicit TXDSADODatabase(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TXDSADODatabase"; }

  bool GetConnected() override { return FADOConnection.GetConnected(); }
  // True: builds or takes the connection string from the connection's
  // options, logs it masked and opens the ADO connection (an unsupported
  // server kind is reported first; the attempt goes ahead). False: commits an
  // open transaction, then disconnects (also when the commit fails, whose
  // error is then thrown). Failures are thrown to the connection component.
  void SetConnected(bool Value) override;
  void StartTransaction() override { FADOConnection.BeginTrans(); }
  void Commit() override { FADOConnection.CommitTrans(); }
  void Rollback() override { FADOConnection.RollbackTrans(); }
  bool InTransaction() override { return FADOConnection.InTransaction(); }
  bool DriverSetsCharSet() override { return true; }

  // The owned ADO connection (read committed, read-write, no command time-out).
  ado::TADOConnection& GetADOConnection() { return FADOConnection; }

 private:
  ado::TADOConnection FADOConnection;
};

// The ADO query of the facade (no command time-out). Its statement text and
// parameter list are the facade's: one scan of the text (ParseSQLParams'
// scanner, with the dialect of the connection's server kind) makes both the
// parameters a caller sets and the markers the driver binds, by name.
class TADO_Query : public ado::TADOQuery {
 public:
  explicit TADO_Query(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TADO_Query"; }
};

class TXDSADOQuery : public TXDSQuery {
 public:
  explicit TXDSADOQuery(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TXDSADOQuery"; }

  db::TSQLStrings* GetSQL() override { return &FQuery.SQL(); }
  bool GetEof() const override { return FQuery.GetEof(); }
  void SetParamCheck(bool Value) override { FQuery.SetParamCheck(Value); }
  bool GetParamCheck() override { return FQuery.GetParamCheck(); }
  db::TParams* GetParams() override { return &FQuery.Parameters(); }
  bool IsActive() override { return FQuery.GetActive(); }
  db::TFields* GetFields() override { return FQuery.GetFields(); }
  // Stores the database object and gives the ADO query its ADO connection
  // (none for another kind of database object or null).
  void SetDatabase(TXDSDatabase* Value) override;
  void First() override { FQuery.First(); }
  void Last() override { FQuery.Last(); }
  void Next() override { FQuery.Next(); }
  db::TField* FieldByName(std::string_view Name) override { return FQuery.FieldByName(Name); }
  db::TField* FindField(std::string_view Name) override { return FQuery.FindField(Name); }
  // Open and ExecSQL first take the dialect of the connection's server kind
  // (the text is scanned again when it changed); failures are thrown
  // (EADOError with the driver's text).
  void Open() override;
  void Close() override { FQuery.Close(); }
  void ExecSQL() override;
  db::TParam* ParamByName(std::string_view Name) override { return FQuery.Parameters().ParamByName(Name); }
  void Prepare() override {}

  TADO_Query& GetADOQuery() { return FQuery; }

 private:
  void TakeDialect();
  TADO_Query FQuery;
};

// A connection component over an ADO connection owned by the client. Without
// a Connection every operation does nothing (CreateDatabase reports).
class TXDSConnectionADO : public TXDSCustomConnection {
 public:
  explicit TXDSConnectionADO(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TXDSConnectionADO"; }

  ado::TADOConnection* GetConnection() const { return FConnection; }
  // Not owned; the link is cleared when that connection is destroyed.
  void SetConnection(ado::TADOConnection* Value);

  TDatabaseSetType GetSupportedDatabases() const override;
  TConnectionSetType GetSupportedConnections() const override { return {cnADO}; }
  bool GetConnected() override { return FConnection != nullptr && FConnection->GetConnected(); }
  // Opens or closes the client's connection with the connection events;
  // failures go to ReportError. Closing commits an open transaction first.
  void SetConnected(bool Value) override;
  // Disconnects when connected, then connects (no events).
  void ReConnect(const std::string& aCharSet) override;
  // This back end cannot create databases: reports so and returns false
  // (without a Connection: "<class>(<name>): Database not assigned.").
  bool CreateDatabase() override;
  // A TXDSADOQuery on the client's connection; null without one.
  TXDSQuery* CreateQuery(rtl::TComponent* AOwner) override;
  void StartTransaction() override {}
  void Commit() override {}
  void Rollback() override {}
  bool InTransaction() override { return false; }
  bool DriverSetsCharSet() override { return true; }

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  ado::TADOConnection* FConnection = nullptr;
};

}  // namespace xds
