// InterBase client components: facts of an attached database
// (database information requests) and the server-properties service (the
// service manager's version information).
#pragma once

#include <string>

#include "platform/ibx/IBDatabase.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

namespace xds::ibx {

// Reads facts of Database; each getter sends one information request and
// throws EIBError when the database is not connected or the server fails.
class TIBDatabaseInfo : public rtl::TComponent {
 public:
  explicit TIBDatabaseInfo(rtl::TComponent* AOwner = nullptr) : rtl::TComponent(AOwner) {}
  const char* ClassName() const override { return "TIBDatabaseInfo"; }

  TIBDatabase* GetDatabase() const { return FDatabase; }
  void SetDatabase(TIBDatabase* Value) { ReplaceLink(FDatabase, Value); }

  // The server's version text, e.g. "LI-V3.0.11.33703 Firebird 3.0".
  std::string Version();
  int ODSMajorVersion() { return IntItem(isc_info_ods_version); }
  int ODSMinorVersion() { return IntItem(isc_info_ods_minor_version); }
  int PageSize() { return IntItem(isc_info_page_size); }
  int ForcedWrites() { return IntItem(isc_info_forced_writes); }
  int SweepInterval() { return IntItem(isc_info_sweep_interval); }
  int ReadOnly() { return IntItem(isc_info_db_read_only); }
  int NumBuffers() { return IntItem(isc_info_num_buffers); }
  int DBImplementationNo();
  int DBImplementationClass();
  int DBSQLDialect();

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  std::string Request(char Item);
  int IntItem(char Item);
  TIBDatabase* FDatabase = nullptr;
};

enum TIBProtocol : std::uint8_t { TCP = 0, SPX = 1, NamedPipe = 2, Local = 3 };

struct TIBVersionInfo {
  std::string ServerVersion;
  std::string ServerImplementation;
  int ServiceVersion = 0;
};

// The service manager of a server: ServerName and Protocol name it (an
// empty server name attaches locally whatever the protocol says).
class TIBServerProperties : public rtl::TComponent {
 public:
  explicit TIBServerProperties(rtl::TComponent* AOwner = nullptr) : rtl::TComponent(AOwner) {}
  ~TIBServerProperties() override;
  const char* ClassName() const override { return "TIBServerProperties"; }

  std::string ServerName;
  TIBProtocol Protocol = Local;
  // "user_name=..." and "password=..." lines.
  rtl::TStringList Params;
  bool LoginPrompt = false;

  bool GetActive() const { return FHandle != 0; }
  // Attaches to the service manager; throws EIBError with the server's text.
  void SetActive(bool Value);
  void Attach();
  void Detach();
  // Fills VersionInfo; throws EIBError when not active or on a failure.
  void FetchVersionInfo();
  TIBVersionInfo VersionInfo;
  // The service-manager name that Attach uses.
  std::string ServiceName() const;

 private:
  isc_svc_handle FHandle = 0;
};

}  // namespace xds::ibx
