// InterBase client components (see IBInfo.h): database information requests
// and the server-properties service.
#include "platform/ibx/IBInfo.h"

#include "platform/rtl/Text.h"

namespace xds::ibx {

// Queries the server in two independent ways: information items over an open database attachment,
// and version data over a service attachment. The database getters go through Request, which
// checks the connection and strips the reply's header, leaving them to decode the bare value. The
// service side needs Attach before FetchVersionInfo, and Detach ends it; its handle is zero while
// inactive. When the component framework reports that the assigned database is being removed, the
// pointer is cleared, so a later Request raises an error instead of using a destroyed object.
void TIBDatabaseInfo::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  rtl::TComponent::Notification(AComponent, Operation);
  if (Operation == rtl::opRemove && AComponent == FDatabase) FDatabase = nullptr;
}

std::string TIBDatabaseInfo::Request(char Item) {
  if (FDatabase == nullptr) throw EIBError("Database not assigned");
  if (!FDatabase->GetConnected()) throw EIBError("Database not connected");
  char items[] = {Item, isc_info_end};
  std::string buf(1024, '\0');
  ISC_STATUS_ARRAY status;
  if (isc_database_info(status, FDatabase->Handle(), sizeof items, items, static_cast<short>(buf.size()), buf.data()))
    CheckStatus(status);
  // An answered item is echoed as the first byte; anything else there, such as an error or
  // truncation marker, is refused.
  if (buf[0] != Item) throw EIBError("Database information item " + rtl::IntToStr(static_cast<unsigned char>(Item)) + " not answered");
  int len = static_cast<int>(isc_vax_integer(buf.data() + 1, 2));
  // The value starts after the item byte and the two length bytes, so a length of 4 returns bytes
  // 3 to 6 of the buffer.
  return buf.substr(3, static_cast<size_t>(len));
}

int TIBDatabaseInfo::IntItem(char Item) {
  std::string r = Request(Item);
  // The value is read low byte first: 0, 16, 0, 0 gives 4096.
  return static_cast<int>(isc_vax_integer(r.data(), static_cast<short>(r.size())));
}

std::string TIBDatabaseInfo::Version() {
  // A count of texts, then each text with a length byte; the first is the version.
  std::string r = Request(isc_info_version);
  if (r.size() < 2) return std::string();
  size_t len = static_cast<unsigned char>(r[1]);
  // Byte 0 is the count and byte 1 the length of the first text, which therefore starts at offset
  // 2.
  return r.substr(2, len);
}

int TIBDatabaseInfo::DBImplementationNo() {
  std::string r = Request(isc_info_implementation);
  // Byte 0 is a count, byte 1 the number and byte 2 the class of the first entry; a reply too
  // short to hold the byte gives 0.
  return r.size() >= 2 ? static_cast<unsigned char>(r[1]) : 0;
}

int TIBDatabaseInfo::DBImplementationClass() {
  std::string r = Request(isc_info_implementation);
  return r.size() >= 3 ? static_cast<unsigned char>(r[2]) : 0;
}

// Every EIBError from Request gives 1, including those for an unassigned or closed database.
int TIBDatabaseInfo::DBSQLDialect() {
  try {
    return IntItem(isc_info_db_sql_dialect);
  } catch (const EIBError&) {
    return 1;
  }
}

TIBServerProperties::~TIBServerProperties() {
  try {
    Detach();
  } catch (...) {
  }
}

void TIBServerProperties::SetActive(bool Value) { Value ? Attach() : Detach(); }

// For a server named srv the results are srv:service_mgr, srv@service_mgr and \\srv\service_mgr.
// Without a server name the protocol is ignored and the local service is used.
std::string TIBServerProperties::ServiceName() const {
  if (ServerName.empty()) return "service_mgr";
  switch (Protocol) {
    case TCP: return ServerName + ":service_mgr";
    case SPX: return ServerName + "@service_mgr";
    case NamedPipe: return "\\\\" + ServerName + "\\service_mgr";
    case Local: return "service_mgr";
  }
  return "service_mgr";
}

void TIBServerProperties::Attach() {
  if (GetActive()) return;
  std::string spb;
  spb += static_cast<char>(isc_spb_version);
  spb += static_cast<char>(isc_spb_current_version);
  for (int i = 0; i < Params.Count(); ++i) {
    std::string name = rtl::LowerCase(rtl::Trim(Params.Names(i)));
    std::string value = Params.ValueFromIndex(i);
    char tag;
    if (name == "user_name") tag = isc_spb_user_name;
    else if (name == "password") tag = isc_spb_password;
    else if (name.empty()) continue;
    else throw EIBError("Unknown service parameter: " + name);
    // The length goes into a single byte, so a longer value would corrupt the buffer's layout.
    if (value.size() > 255) throw EIBError("Service parameter value too long");
    spb += tag;
    spb += static_cast<char>(value.size());
    spb += value;
  }
  std::string service = ServiceName();
  ISC_STATUS_ARRAY status;
  isc_svc_handle h = 0;
  if (isc_service_attach(status, 0, service.c_str(), &h, static_cast<unsigned short>(spb.size()), spb.data()))
    CheckStatus(status);
  FHandle = h;
}

void TIBServerProperties::Detach() {
  if (!GetActive()) return;
  ISC_STATUS_ARRAY status;
  isc_svc_handle h = FHandle;
  // Cleared before the call, so the service counts as inactive even when detaching fails.
  FHandle = 0;
  if (isc_service_detach(status, &h)) CheckStatus(status);
}

void TIBServerProperties::FetchVersionInfo() {
  if (!GetActive()) throw EIBError("Service not active");
  char items[] = {isc_info_svc_server_version, isc_info_svc_implementation, isc_info_svc_version};
  std::string buf(2048, '\0');
  ISC_STATUS_ARRAY status;
  if (isc_service_query(status, &FHandle, nullptr, 0, nullptr, sizeof items, items, static_cast<unsigned short>(buf.size()),
                        buf.data()))
    CheckStatus(status);
  // Results of an earlier call are reset first, so an item missing from this reply does not keep
  // its old value.
  VersionInfo = TIBVersionInfo();
  size_t p = 0;
  while (p < buf.size() && buf[p] != isc_info_end) {
    char item = buf[p++];
    if (item == isc_info_svc_version) {
      // The service version is a bare four-byte number without a length in front, unlike the two
      // texts below.
      VersionInfo.ServiceVersion = static_cast<int>(isc_vax_integer(buf.data() + p, 4));
      p += 4;
    } else if (item == isc_info_svc_server_version || item == isc_info_svc_implementation) {
      // Each text has a two-byte length first: 10, 0 means ten characters follow, and p moves on
      // by 12 in all to the next item.
      size_t len = static_cast<size_t>(isc_vax_integer(buf.data() + p, 2));
      p += 2;
      std::string s = buf.substr(p, len);
      p += len;
      (item == isc_info_svc_server_version ? VersionInfo.ServerVersion : VersionInfo.ServerImplementation) = s;
    } else {
      break;  // truncated or unknown: stop reading
    }
  }
}

}  // namespace xds::ibx
