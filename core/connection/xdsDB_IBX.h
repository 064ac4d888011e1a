// The InterBase/Firebird back end: the driver registered as "IBX", its
// database object (connect loop that adopts the database's character set
// and dialect, database facts) and its query facade over the client
// components of platform/ibx.
#pragma once

#include "core/connection/xdsDBEngine.h"
#include "platform/ibx/IBX.h"

namespace xds {

// Registers the driver under "IBX" (once; a second call frees its driver).
void RegisterIBXConnection();

class TConnectionIBX : public TXDSAbstractConnection {
 public:
  explicit TConnectionIBX(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TConnectionIBX"; }
  TXDSDatabase* CreateDatabaseObject(rtl::TComponent* AOwner) override;
  TXDSQuery* CreateQuery(rtl::TComponent* AOwner) override;
  // Creates the owner connection's database (CREATE DATABASE with the
  // connection's user, password, page size and character set, values
  // quoted). False without an owner connection or after a failure, which
  // goes to ReportError with the server's text.
  bool CreateDatabase() override;
};

class TXDSIBXDatabase : public TXDSDatabase {
 public:
  explicit TXDSIBXDatabase(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TXDSIBXDatabase"; }

  bool GetConnected() override { return FIBDatabase.GetConnected(); }
  // True: the connect loop; false: commit an open transaction, disconnect.
  // Failures are thrown (the attachment then ends closed).
  void SetConnected(bool Value) override;
  void StartTransaction() override { FIBTransaction.StartTransaction(); }
  void Commit() override { FIBTransaction.Commit(); }
  void Rollback() override { FIBTransaction.Rollback(); }
  bool InTransaction() override { return FIBTransaction.InTransaction(); }
  void ReConnect(const std::string& aCharSet) override;
  // The database's default character set, trimmed (empty when it has none).
  std::string GetDatabaseCharSet();

  ibx::TIBDatabase& IBDatabase() { return FIBDatabase; }
  ibx::TIBTransaction& IBTransaction() { return FIBTransaction; }

 private:
  void SetParams(const std::string& CharSet);
  void ConnectLoop();
  ibx::TIBDatabase FIBDatabase;
  ibx::TIBTransaction FIBTransaction;
  ibx::TIBDatabaseInfo FDatabaseInfo;
  ibx::TIBServerProperties FServerProperties;
};

// The client query whose parameters follow its text: after each change of
// the SQL (with parameter checking on) the parameter list is built anew from
// the named references, keeping the values of parameters of the same names;
// the text is sent with "?" in their places.
class T_IBQuery : public ibx::TIBQuery {
 public:
  explicit T_IBQuery(rtl::TComponent* AOwner = nullptr) : ibx::TIBQuery(AOwner) {}
  const char* ClassName() const override { return "T_IBQuery"; }

 protected:
  void SQLChanged() override;
  std::string StatementText() override;
};

class TXDSIBXQuery : public TXDSQuery {
 public:
  explicit TXDSIBXQuery(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TXDSIBXQuery"; }

  db::TSQLStrings* GetSQL() override { return FQuery.GetSQL(); }
  bool GetEof() const override { return FQuery.GetEof(); }
  void SetParamCheck(bool Value) override { FQuery.SetParamCheck(Value); }
  bool GetParamCheck() override { return FQuery.GetParamCheck(); }
  db::TParams* GetParams() override { return FQuery.GetParams(); }
  bool IsActive() override { return FQuery.GetActive(); }
  db::TFields* GetFields() override { return FQuery.GetFields(); }
  // Gives the client query the database object's attachment and transaction
  // (null clears both).
  void SetDatabase(TXDSDatabase* Value) override;
  void First() override { FQuery.First(); }
  void Last() override { FQuery.Last(); }
  void Next() override { FQuery.Next(); }
  db::TField* FieldByName(std::string_view Name) override { return FQuery.FieldByName(Name); }
  db::TField* FindField(std::string_view Name) override { return FQuery.FindField(Name); }
  void Open() override;
  void Close() override;
  void ExecSQL() override { FQuery.ExecSQL(); }
  db::TParam* ParamByName(std::string_view Name) override { return FQuery.ParamByName(Name); }
  void Prepare() override { FQuery.Prepare(); }

  T_IBQuery& IBQuery() { return FQuery; }

 private:
  T_IBQuery FQuery;
};

}  // namespace xds
