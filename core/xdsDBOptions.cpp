// Option classes: defaults, Clear, copy by Assign/AssignTo, the published
// property tables, and the InterBase statement helpers.
#include "core/xdsDBOptions.h"

#include "platform/rtl/Properties.h"
#include "platform/rtl/Text.h"

namespace xds {

using rtl::PropBool;
using rtl::PropInt;
using rtl::PropObj;
using rtl::PropStr;
using rtl::PropStrRW;
using rtl::TPersistent;
using rtl::TPropTable;

// Assign/AssignTo over the class's CopyFrom: the class and those derived
// from it are accepted, anything else goes to the base, which throws.
#define XDS_OPTION_COPY(T)                                   \
  void T::Assign(const TPersistent* Source) {                \
    if (const auto* s = dynamic_cast<const T*>(Source)) {    \
      CopyFrom(*s);                                          \
      return;                                                \
    }                                                        \
    TPersistent::Assign(Source);                             \
  }                                                          \
  void T::AssignTo(TPersistent* Dest) const {                \
    if (auto* d = dynamic_cast<T*>(Dest)) {                  \
      d->CopyFrom(*this);                                    \
      return;                                                \
    }                                                        \
    TPersistent::AssignTo(Dest);                             \
  }

// The enum value is the index into names, so a new version needs its name at the matching
// position; the assertion checks the count, not the order. The unsigned conversion turns a
// negative value into a very large one, so a single comparison covers both ends and an unknown
// version gives an empty string.
std::string IBVersionName(TIBSQLServerVersionType Version) {
  static const char* const names[] = {
      "InterBase 4.x", "InterBase 5.x", "InterBase 6.x", "FireBird 1.x", "Yaffil 1.x",
      "FireBird 1.5",  "InterBase 7.x", "InterBase 7.5", "FireBird 2.0", "FireBird 2.1",
      "FireBird 2.5",  "FireBird 3.0",  "FireBird 4.0",  "InterBase 2020"};
  static_assert(sizeof(names) / sizeof(names[0]) == st_InterBase_2020 + 1);
  unsigned i = static_cast<unsigned>(Version);
  return i <= st_InterBase_2020 ? names[i] : "";
}

// ---- TConnectionOptions ----

XDS_OPTION_COPY(TConnectionOptions)

void TConnectionOptions::CopyFrom(const TConnectionOptions& S) {
  // Assign and AssignTo both end here. A new field has to be added to this list, or the
  // destination keeps its old value in either direction.
  DatabaseName = S.DatabaseName;
  UserName = S.UserName;
  Password = S.Password;
  RoleName = S.RoleName;
  DBUserName = S.DBUserName;
  DBPassword = S.DBPassword;
  DBRoleName = S.DBRoleName;
  Port = S.Port;
  HostName = S.HostName;
  Protocol = S.Protocol;
  UseWindowsAuthentication = S.UseWindowsAuthentication;
  ConnectionString = S.ConnectionString;
  ClientLibrary = S.ClientLibrary;
}

// UserName and Password end up empty, unlike in a new TCustomObjs, whose constructor fills both.
void TConnectionOptions::Clear() {
  DatabaseName.clear();
  UserName.clear();
  Password.clear();
  RoleName.clear();
  DBUserName.clear();
  DBPassword.clear();
  DBRoleName.clear();
  Port = 0;
  HostName.clear();
  Protocol = ptLocal;
  UseWindowsAuthentication = false;
  ConnectionString.clear();
  ClientLibrary.clear();
}

const TPropTable& TConnectionOptions::PublishedProperties() const {
  using C = TConnectionOptions;
  // The table is built on the first call and shared by all instances, since it holds member
  // pointers and not values. DBUserName, DBPassword and DBRoleName are copied and cleared but have
  // no entry, so code that works from the table does not see them.
  static const TPropTable table(nullptr, {
      PropStr("DatabaseName", &C::DatabaseName),
      PropStr("UserName", &C::UserName),
      PropStr("Password", &C::Password),
      PropStr("RoleName", &C::RoleName),
      PropInt("Port", 0, &C::Port),
      PropStr("HostName", &C::HostName),
      PropInt("Protocol", ptTCP, &C::Protocol, "TXDSProtocol", rtl::pkEnum),
      PropBool("UseWindowsAuthentication", false, &C::UseWindowsAuthentication),
      PropStr("ConnectionString", &C::ConnectionString),
      PropStr("ClientLibrary", &C::ClientLibrary),
  });
  return table;
}

// ---- TIBCompareOptions ----

XDS_OPTION_COPY(TIBCompareOptions)

void TIBCompareOptions::CopyFrom(const TIBCompareOptions& S) {
  DbCharsetCompare = S.DbCharsetCompare;
  FldCharsetCompare = S.FldCharsetCompare;
  UpdateDescriptionMode = S.UpdateDescriptionMode;
  ModifySystemTables = S.ModifySystemTables;
  GenerateCOMMIT = S.GenerateCOMMIT;
  UseRECONNECT = S.UseRECONNECT;
  AllowDataTypeConversion = S.AllowDataTypeConversion;
  UpdateFieldPosition = S.UpdateFieldPosition;
  ExtractOnlyComparedObjects = S.ExtractOnlyComparedObjects;
  IgnoreIBEObjects = S.IgnoreIBEObjects;
}

void TIBCompareOptions::Clear() {
  DbCharsetCompare = false;
  FldCharsetCompare = false;
  UpdateDescriptionMode = udSysTables;
  UseRECONNECT = true;
  UpdateFieldPosition = true;
  ExtractOnlyComparedObjects = true;
  IgnoreIBEObjects = true;
}

const TPropTable& TIBCompareOptions::PublishedProperties() const {
  using C = TIBCompareOptions;
  // For the fields that Clear sets, the defaults stated here are the same values. They are written
  // in both places, so a changed default has to be changed twice.
  static const TPropTable table(nullptr, {
      PropBool("DbCharsetCompare", false, &C::DbCharsetCompare),
      PropBool("FldCharsetCompare", false, &C::FldCharsetCompare),
      PropInt("UpdateDescriptionMode", udSysTables, &C::UpdateDescriptionMode, "TUpdateDescriptionType",
              rtl::pkEnum),
      PropBool("ModifySystemTables", false, &C::ModifySystemTables),
      PropBool("GenerateCOMMIT", false, &C::GenerateCOMMIT),
      PropBool("UseRECONNECT", true, &C::UseRECONNECT),
      PropBool("AllowDataTypeConversion", false, &C::AllowDataTypeConversion),
      PropBool("UpdateFieldPosition", true, &C::UpdateFieldPosition),
      PropBool("ExtractOnlyComparedObjects", true, &C::ExtractOnlyComparedObjects),
      PropBool("IgnoreIBEObjects", true, &C::IgnoreIBEObjects),
  });
  return table;
}

// ---- TIBDatabaseOptions ----

XDS_OPTION_COPY(TIBDatabaseOptions)

void TIBDatabaseOptions::CopyFrom(const TIBDatabaseOptions& S) {
  ServerVersion = S.ServerVersion;
  ServerImplementation = S.ServerImplementation;
  ODSMajorVersion = S.ODSMajorVersion;
  ODSMinorVersion = S.ODSMinorVersion;
  PageSize = S.PageSize;
  ForcedWrites = S.ForcedWrites;
  SweepInterval = S.SweepInterval;
  ReadOnly = S.ReadOnly;
  NumBuffers = S.NumBuffers;
  DBImplementationNo = S.DBImplementationNo;
  DBImplementationClass = S.DBImplementationClass;
  DBSQLDialect = S.DBSQLDialect;
}

// The defaults come from a newly made object, so they are stated once, in the class itself. This
// works only for fields that CopyFrom lists.
void TIBDatabaseOptions::Clear() { CopyFrom(TIBDatabaseOptions()); }

// Builds one block comment out of up to two parts, the server version and the figures of the
// database. Either can be missing; with both missing the result is an empty string and not an
// empty comment.
std::string TIBDatabaseOptions::DatabaseInfoComment() const {
  std::string r;
  if (!ServerVersion.empty()) r += "   Server version: " + ServerVersion + " \r\n";
  // An ODS major version of 0 means that no database figures are at hand, and the whole group is
  // left out.
  if (ODSMajorVersion > 0) {
    // Cache size in Kb: the product of two 32-bit fields, taken in 64 bits.
    long long cacheKb = static_cast<long long>(NumBuffers) * static_cast<long long>(PageSize) / 1024;
    // Example: 2048 pages of 4096 bytes give 8192 Kb. With 1000000 pages of 16384 bytes the
    // product is 16384000000, beyond 32 bits, and the result is 16000000 Kb. The %lld in the
    // format must stay matched to the long long argument.
    r += rtl::Format(
        "   SQLDialect: %d. ODS: %d.%d. Forced writes: %s. Sweep inteval: %d.\r\n"
        "   Page size: %d. Cache pages: %d (%lld Kb). Read-only: %s. ",
        DBSQLDialect, ODSMajorVersion, ODSMinorVersion, ForcedWrites != 0 ? "On" : "Off", SweepInterval, PageSize,
        NumBuffers, cacheKb, ReadOnly != 0 ? "True" : "False");
  }
  // Both parts start with three spaces. Two of them are cut to make room for the opening mark, so
  // the text keeps its column: three spaces and "Server version" become the mark, one space and
  // "Server version". A new first part needs at least two leading spaces, or its text is cut.
  if (!r.empty()) r = "/*" + r.substr(2) + "*/";
  return r;
}

// ---- TIBServerOptions and its published variants ----

TIBServerOptions::TIBServerOptions()
    : FIBCompareOptions(std::make_unique<TIBCompareOptions>()),
      FIBDatabaseOptions(std::make_unique<TIBDatabaseOptions>()) {}

// The variants with other published tables are accepted here too, and the full set of fields is
// copied between them, whether or not their tables show it.
XDS_OPTION_COPY(TIBServerOptions)

void TIBServerOptions::CopyFrom(const TIBServerOptions& S) {
  SQLServerVersion = S.SQLServerVersion;
  SQLDialect = S.SQLDialect;
  FDBCharSet = S.FDBCharSet;
  // The values are copied into the object already owned. The two sides never share a sub-object,
  // and a pointer taken from a getter earlier remains valid.
  FIBCompareOptions->Assign(S.FIBCompareOptions.get());
  FIBDatabaseOptions->Assign(S.FIBDatabaseOptions.get());
}

void TIBServerOptions::Clear() {
  SQLDialect = 3;
  FDBCharSet.clear();
  // The owned objects are reset in place and not replaced, for the same reason as in CopyFrom.
  FIBDatabaseOptions->Clear();
  FIBCompareOptions->Clear();
}

// Upper case is what makes the comparison in SetNamesStatement work: none is stored as NONE and
// gives no statement, win1251 is stored as WIN1251.
void TIBServerOptions::SetDBCharSet(const std::string& Value) { FDBCharSet = rtl::UpperCase(Value); }

// Value stays with the caller, since its contents are copied. A null Value fails the cast in
// Assign and goes on to TPersistent::Assign.
void TIBServerOptions::SetIBCompareOptions(const TIBCompareOptions* Value) { FIBCompareOptions->Assign(Value); }

void TIBServerOptions::SetIBDatabaseOptions(const TIBDatabaseOptions* Value) { FIBDatabaseOptions->Assign(Value); }

// Either source is enough: the ODS version read from a database, or the configured server version.
// With ODS 0 the setting decides alone. The second test relies on the order of the enum, where the
// versions from st_InterBase_6x on must stay behind the older ones.
bool TIBServerOptions::SupportsDialect3() const {
  return FIBDatabaseOptions->ODSMajorVersion > 9 || SQLServerVersion >= st_InterBase_6x;
}

// An empty result means that there is nothing to send, so callers must test for it. Otherwise the
// statement comes without a terminator, as in the other statement helpers here.
std::string TIBServerOptions::SetNamesStatement() const {
  if (FDBCharSet.empty() || FDBCharSet == "NONE") return "";
  return "SET NAMES " + FDBCharSet;
}

// A dialect other than 3 gives an empty string, not a statement that names it.
std::string TIBServerOptions::SetDialectStatement() const { return SQLDialect == 3 ? "SET SQL DIALECT 3" : ""; }

// Without options or a database name there is no statement at all. User and role are added when
// they are set; the password is not part of the text, so a script made from it does not carry one.
std::string TIBServerOptions::ConnectStatement(const TConnectionOptions* ConnectionOptions) const {
  if (ConnectionOptions == nullptr || ConnectionOptions->DatabaseName.empty()) return "";
  std::string r = "CONNECT " + rtl::QuotedStr(ConnectionOptions->DatabaseName);
  if (!ConnectionOptions->UserName.empty()) r += " USER " + rtl::QuotedStr(ConnectionOptions->UserName);
  if (!ConnectionOptions->RoleName.empty()) r += " ROLE " + rtl::QuotedStr(ConnectionOptions->RoleName);
  return r;
}

std::string TIBServerOptions::GetDatabaseInfoComment() const { return FIBDatabaseOptions->DatabaseInfoComment(); }

namespace {
using IB = TIBServerOptions;
// These helpers make the property entries for the base class and its variants, so that a name, a
// default or a type name is the same wherever it is published. Each call returns a new entry for
// the table that asks.
rtl::TPropInfo IBVersionProp() {
  return PropInt("SQLServerVersion", st_FireBird_15, &IB::SQLServerVersion, "TIBSQLServerVersionType", rtl::pkEnum);
}
rtl::TPropInfo IBDialectProp() { return PropInt("SQLDialect", 3, &IB::SQLDialect, "TIBSQLDialectType"); }
// Published through getter and setter, not as a plain field, so a value set by way of the table is
// put in upper case too.
rtl::TPropInfo IBCharSetProp() { return PropStrRW("DBCharSet", &IB::GetDBCharSet, &IB::SetDBCharSet); }
// The entry reaches the owned object through its getter.
rtl::TPropInfo IBCompareProp() { return PropObj("IBCompareOptions", &IB::GetIBCompareOptions, "TIBCompareOptions"); }
rtl::TPropInfo IBDatabaseProp() {
  return PropObj("IBDatabaseOptions", &IB::GetIBDatabaseOptions, "TIBDatabaseOptions");
}
}  // namespace

const TPropTable& TIBServerOptions::PublishedProperties() const {
  static const TPropTable table(nullptr,
                                {IBVersionProp(), IBDialectProp(), IBCharSetProp(), IBCompareProp(), IBDatabaseProp()});
  return table;
}

// Narrows what is published, not what is stored: dialect and character set still exist in the
// object and still take part in Assign.
const TPropTable& TIBSchemaDiffOptions::PublishedProperties() const {
  static const TPropTable table(nullptr, {IBVersionProp(), IBCompareProp()});
  return table;
}

const TPropTable& TIBSQLExecOptions::PublishedProperties() const {
  static const TPropTable table(nullptr, {IBVersionProp(), IBCompareProp()});
  return table;
}

// Without the compare options in the table, their values are not reachable through it.
const TPropTable& TIBTableDataComparerOptions::PublishedProperties() const {
  static const TPropTable table(nullptr, {IBDialectProp(), IBVersionProp()});
  return table;
}

// The order differs from that of the base table, so code must find entries by name and not by
// position.
const TPropTable& TIBEngineOptions::PublishedProperties() const {
  static const TPropTable table(nullptr, {IBDialectProp(), IBVersionProp(), IBCharSetProp()});
  return table;
}

// ---- MS SQL Server ----

XDS_OPTION_COPY(TMSSQLCompareOptions)

void TMSSQLCompareOptions::CopyFrom(const TMSSQLCompareOptions& S) {
  IgnoreFileGroup = S.IgnoreFileGroup;
  IgnoreSysName = S.IgnoreSysName;
  CaseSensitiveIdentifiers = S.CaseSensitiveIdentifiers;
  UpdateColumnPosition = S.UpdateColumnPosition;
  // AppRolePassword travels with a copy and is emptied by Clear, but the published table has no
  // entry for it.
  AppRolePassword = S.AppRolePassword;
}

void TMSSQLCompareOptions::Clear() {
  IgnoreFileGroup = false;
  IgnoreSysName = true;
  CaseSensitiveIdentifiers = false;
  AppRolePassword.clear();
}

const TPropTable& TMSSQLCompareOptions::PublishedProperties() const {
  using C = TMSSQLCompareOptions;
  static const TPropTable table(nullptr, {
      PropBool("IgnoreFileGroup", false, &C::IgnoreFileGroup),
      PropBool("IgnoreSysName", true, &C::IgnoreSysName),
      PropBool("CaseSensitiveIdentifiers", false, &C::CaseSensitiveIdentifiers),
      PropBool("UpdateColumnPosition", false, &C::UpdateColumnPosition),
  });
  return table;
}

// The database options have no published table of their own here, and TMSSQLServerOptions does not
// list them either; Assign is the way they pass from one object to another.
XDS_OPTION_COPY(TMSSQLDatabaseOptions)

void TMSSQLDatabaseOptions::CopyFrom(const TMSSQLDatabaseOptions& S) {
  Collation = S.Collation;
  AnsiNullDefault = S.AnsiNullDefault;
  AnsiNulls = S.AnsiNulls;
  QuotedIdentifier = S.QuotedIdentifier;
  RecursiveTriggers = S.RecursiveTriggers;
  VersionNumber = S.VersionNumber;
  CompatibilityLevel = S.CompatibilityLevel;
}

void TMSSQLDatabaseOptions::Clear() {
  Collation.clear();
  AnsiNullDefault = false;
  AnsiNulls = false;
  QuotedIdentifier = false;
  RecursiveTriggers = false;
  VersionNumber = 0;
}

// Both sub-objects exist from here on, which is why CopyFrom, Clear and the setter use them
// without a null test.
TMSSQLServerOptions::TMSSQLServerOptions()
    : FMSSQLCompareOptions(std::make_unique<TMSSQLCompareOptions>()),
      FMSSQLDatabaseOptions(std::make_unique<TMSSQLDatabaseOptions>()) {}

XDS_OPTION_COPY(TMSSQLServerOptions)

void TMSSQLServerOptions::CopyFrom(const TMSSQLServerOptions& S) {
  SQLServerVersion = S.SQLServerVersion;
  Collation = S.Collation;
  DBCharSet = S.DBCharSet;
  // This also carries CaseSensitiveIdentifiers, which TCustomObjs reads to choose the case rule of
  // its lists. A collection already filled takes up the new value at its next ApplyCaseRule.
  FMSSQLCompareOptions->Assign(S.FMSSQLCompareOptions.get());
  FMSSQLDatabaseOptions->Assign(S.FMSSQLDatabaseOptions.get());
}

void TMSSQLServerOptions::Clear() {
  SQLServerVersion = st_MSSQL2000;
  Collation.clear();
  DBCharSet.clear();
  FMSSQLDatabaseOptions->Clear();
  FMSSQLCompareOptions->Clear();
}

// Goes through Assign, so the owned object keeps its address and TCustomObjs reads the new values
// from the same place.
void TMSSQLServerOptions::SetMSSQLCompareOptions(const TMSSQLCompareOptions* Value) {
  FMSSQLCompareOptions->Assign(Value);
}

const TPropTable& TMSSQLServerOptions::PublishedProperties() const {
  using C = TMSSQLServerOptions;
  static const TPropTable table(nullptr, {
      PropInt("SQLServerVersion", st_MSSQL2000, &C::SQLServerVersion, "TMSSQLServerVersionType", rtl::pkEnum),
      PropStr("Collation", &C::Collation),
      PropStr("DBCharSet", &C::DBCharSet),
      PropObj("MSSQLCompareOptions", &C::GetMSSQLCompareOptions, "TMSSQLCompareOptions"),
  });
  return table;
}

// ---- MySQL ----

XDS_OPTION_COPY(TMySQLCompareOptions)

void TMySQLCompareOptions::CopyFrom(const TMySQLCompareOptions& S) {
  CaseSensitiveIdentifiers = S.CaseSensitiveIdentifiers;
}

// Names are case-sensitive by default here, the reverse of the SQL Server, SQL Anywhere and ASE
// options. The published table states the same default.
void TMySQLCompareOptions::Clear() { CaseSensitiveIdentifiers = true; }

const TPropTable& TMySQLCompareOptions::PublishedProperties() const {
  static const TPropTable table(
      nullptr, {PropBool("CaseSensitiveIdentifiers", true, &TMySQLCompareOptions::CaseSensitiveIdentifiers)});
  return table;
}

TMySQLServerOptions::TMySQLServerOptions() : FMySQLCompareOptions(std::make_unique<TMySQLCompareOptions>()) {}

XDS_OPTION_COPY(TMySQLServerOptions)

void TMySQLServerOptions::CopyFrom(const TMySQLServerOptions& S) {
  SQLServerVersion = S.SQLServerVersion;
  CharSet = S.CharSet;
  Names = S.Names;
  // Assign and not a pointer copy: the unique_ptr keeps its own object, so either side can be
  // destroyed first.
  FMySQLCompareOptions->Assign(S.FMySQLCompareOptions.get());
}

void TMySQLServerOptions::Clear() {
  SQLServerVersion = st_MySQL_5x;
  CharSet.clear();
  Names.clear();
  FMySQLCompareOptions->Clear();
}

void TMySQLServerOptions::SetMySQLCompareOptions(const TMySQLCompareOptions* Value) {
  FMySQLCompareOptions->Assign(Value);
}

const TPropTable& TMySQLServerOptions::PublishedProperties() const {
  using C = TMySQLServerOptions;
  static const TPropTable table(nullptr, {
      PropInt("SQLServerVersion", st_MySQL_5x, &C::SQLServerVersion, "TMySQLServerVersionType", rtl::pkEnum),
      PropStr("CharSet", &C::CharSet),
      PropStr("Names", &C::Names),
      PropObj("MySQLCompareOptions", &C::GetMySQLCompareOptions, "TMySQLCompareOptions"),
  });
  return table;
}

// Each option that is set goes on a line of its own, led by a line break, so the result can be put
// straight after the closing bracket of the table definition. With Engine InnoDB and Checksum 1 it
// is a break, ENGINE=InnoDB, a break and CHECKSUM=1; with nothing set it is empty.
std::string TMySQLTableOptions::TableOptionsClause() const {
  std::string r;
  auto text = [&r](const char* key, const std::string& v) {
    // For keywords and names that MySQL takes without quotes. The value is written as it stands,
    // so free text belongs in quoted instead.
    if (!v.empty()) r += std::string("\r\n") + key + v;
  };
  // MySQL reads backslashes in a literal as escapes.
  auto quoted = [&r](const char* key, const std::string& v) {
    if (!v.empty()) r += std::string("\r\n") + key + QuoteLiteral(v, dbMySQL);
  };
  auto number = [&r](const char* key, std::int32_t v) {
    // Zero stands for not set and is left out, so an explicit 0, as in CHECKSUM=0, can't be
    // written this way.
    if (v > 0) r += std::string("\r\n") + key + rtl::IntToStr(v);
  };
  text("ENGINE=", Engine);
  if (AvgRowLength != 0) r += "\r\nAVG_ROW_LENGTH=" + rtl::IntToStr(AvgRowLength);
  text("DEFAULT CHARSET=", DefaultCharset);
  number("CHECKSUM=", Checksum);
  text("DEFAULT COLLATE=", DefaultCollate);
  quoted("COMMENT=", Comment);
  quoted("CONNECTION=", Connection);
  quoted("DATA DIRECTORY=", DataDirectory);
  number("DELAY_KEY_WRITE=", DelayKeyWrite);
  quoted("INDEX DIRECTORY=", IndexDirectory);
  text("INSERT_METHOD=", InsertMethod);
  number("KEY_BLOCK_SIZE=", KeyBlockSize);
  number("MAX_ROWS=", MaxRows);
  number("MIN_ROWS=", MinRows);
  text("PACK_KEYS=", PackKeys);
  quoted("PASSWORD=", Password);
  text("ROW_FORMAT=", RowFormat);
  return r;
}

// ---- SQL Anywhere ----

XDS_OPTION_COPY(TASACompareOptions)

void TASACompareOptions::CopyFrom(const TASACompareOptions& S) { CaseSensitiveIdentifiers = S.CaseSensitiveIdentifiers; }

// The same default as in the published table below, so a cleared object equals one whose listed
// properties were all left at their defaults.
void TASACompareOptions::Clear() { CaseSensitiveIdentifiers = false; }

const TPropTable& TASACompareOptions::PublishedProperties() const {
  static const TPropTable table(
      nullptr, {PropBool("CaseSensitiveIdentifiers", false, &TASACompareOptions::CaseSensitiveIdentifiers)});
  return table;
}

XDS_OPTION_COPY(TASADatabaseOptions)

void TASADatabaseOptions::CopyFrom(const TASADatabaseOptions& S) {
  Statistics = S.Statistics;
  DateOrder = S.DateOrder;
}

void TASADatabaseOptions::Clear() {
  Statistics = 0;
  DateOrder.clear();
}

TASAServerOptions::TASAServerOptions()
    : FASACompareOptions(std::make_unique<TASACompareOptions>()),
      FASADatabaseOptions(std::make_unique<TASADatabaseOptions>()) {}

XDS_OPTION_COPY(TASAServerOptions)

void TASAServerOptions::CopyFrom(const TASAServerOptions& S) {
  // The version is a plain value, while the two owned objects are copied by content.
  SQLServerVersion = S.SQLServerVersion;
  FASACompareOptions->Assign(S.FASACompareOptions.get());
  FASADatabaseOptions->Assign(S.FASADatabaseOptions.get());
}

void TASAServerOptions::Clear() {
  // Sets the same version that the published table gives as its default; the two have to be
  // changed together.
  SQLServerVersion = st_ASA9;
  FASACompareOptions->Clear();
  FASADatabaseOptions->Clear();
}

// As with the other servers, the contents of Value are copied and the caller keeps the object.
void TASAServerOptions::SetASACompareOptions(const TASACompareOptions* Value) { FASACompareOptions->Assign(Value); }

const TPropTable& TASAServerOptions::PublishedProperties() const {
  using C = TASAServerOptions;
  static const TPropTable table(nullptr, {
      PropInt("SQLServerVersion", st_ASA9, &C::SQLServerVersion, "TASAServerVersionType", rtl::pkEnum),
      PropObj("ASACompareOptions", &C::GetASACompareOptions, "TASACompareOptions"),
  });
  return table;
}

// ---- ASE ----

XDS_OPTION_COPY(TASECompareOptions)

void TASECompareOptions::CopyFrom(const TASECompareOptions& S) {
  IgnoreFileGroup = S.IgnoreFileGroup;
  IgnoreSysName = S.IgnoreSysName;
  CaseSensitiveIdentifiers = S.CaseSensitiveIdentifiers;
  CompareDBOptions = S.CompareDBOptions;
  InitialLoginPassword = S.InitialLoginPassword;
}

// Goes back to the initial values of a new object, InitialLoginPassword included.
void TASECompareOptions::Clear() { CopyFrom(TASECompareOptions()); }

const TPropTable& TASECompareOptions::PublishedProperties() const {
  using C = TASECompareOptions;
  // InitialLoginPassword has no entry, so a value held there does not show up through the table,
  // though CopyFrom passes it on.
  static const TPropTable table(nullptr, {
      PropBool("IgnoreFileGroup", false, &C::IgnoreFileGroup),
      PropBool("IgnoreSysName", true, &C::IgnoreSysName),
      PropBool("CaseSensitiveIdentifiers", false, &C::CaseSensitiveIdentifiers),
      PropBool("CompareDBOptions", true, &C::CompareDBOptions),
  });
  return table;
}

XDS_OPTION_COPY(TASEDatabaseOptions)

void TASEDatabaseOptions::CopyFrom(const TASEDatabaseOptions& S) {
  ServerText = S.ServerText;
  DBID = S.DBID;
  Status = S.Status;
  OptionsText = S.OptionsText;
  SizeText = S.SizeText;
  OwnerText = S.OwnerText;
  CreatedText = S.CreatedText;
  NameText = S.NameText;
  // The bound is written out, so it must be kept equal to the declared length of Flags.
  for (int i = 0; i < 5; ++i) Flags[i] = S.Flags[i];
  DBOptions = S.DBOptions;
}

void TASEDatabaseOptions::Clear() {
  // DBOptions is put aside because CopyFrom overwrites it with the rest. The texts, the DBID, the
  // status and the flags are reset, while the chosen options survive; TASEServerOptions::Clear
  // therefore keeps them too.
  TASEDBOptionSet keep = DBOptions;
  CopyFrom(TASEDatabaseOptions());
  DBOptions = keep;
}

// Gives the lines of a script header in a fixed order, without line ends. DatabaseName comes from
// the caller, since this object has no such parameter of its own to fill that line.
std::vector<std::string> TASEDatabaseOptions::InfoCommentLines(const std::string& DatabaseName) const {
  std::vector<std::string> lines;
  auto line = [&lines](const char* Lead, const std::string& Value) {
    // A missing value drops its line, lead included, so no label stands without text: with just
    // OwnerText dbo, the result is the single line "-- Owner   : dbo".
    if (!Value.empty()) lines.push_back(Lead + Value);
  };
  line("-- ", ServerText);
  line("-- Database: ", DatabaseName);
  line("-- Size    : ", SizeText);
  line("-- Owner   : ", OwnerText);
  line("-- Created : ", CreatedText);
  line("-- Options : ", OptionsText);
  return lines;
}

std::string TASEDatabaseOptions::OptionName(int Index) {
  // The position is the option's index, so names must not be reordered by themselves. Too many
  // names fail to compile, but too few leave null pointers at the end, and making a std::string
  // from one is undefined: raise ASEDBOptionCount and add the name together.
  static const char* const names[ASEDBOptionCount] = {
      "abort tran on log full",  "allow nulls by default",       "async log service",
      "auto identity",           "dbo use only",                 "ddl in tran",
      "disable alias access",    "identity in nonunique index",  "no chkpt on recovery",
      "no free space acctg",     "read only",                    "select into/bulkcopy/pllsort",
      "single user",             "trunc log on chkpt",           "unique auto_identity index"};
  // The range test comes first, so -1 or ASEDBOptionCount gives an empty string and no read
  // outside the array.
  return Index >= 0 && Index < ASEDBOptionCount ? names[Index] : "";
}

TASEServerOptions::TASEServerOptions()
    : FASECompareOptions(std::make_unique<TASECompareOptions>()),
      FASEDatabaseOptions(std::make_unique<TASEDatabaseOptions>()) {}

XDS_OPTION_COPY(TASEServerOptions)

void TASEServerOptions::CopyFrom(const TASEServerOptions& S) {
  SQLServerVersion = S.SQLServerVersion;
  FASECompareOptions->Assign(S.FASECompareOptions.get());
  // This copy includes DBOptions, although Clear leaves that field alone.
  FASEDatabaseOptions->Assign(S.FASEDatabaseOptions.get());
}

void TASEServerOptions::Clear() {
  SQLServerVersion = st_ASE12;
  FASECompareOptions->Clear();
  FASEDatabaseOptions->Clear();
}

// Copies into the owned object; a null Value ends in TPersistent::Assign.
void TASEServerOptions::SetASECompareOptions(const TASECompareOptions* Value) { FASECompareOptions->Assign(Value); }

const TPropTable& TASEServerOptions::PublishedProperties() const {
  using C = TASEServerOptions;
  // Publishes the compare options but not the database options, which describe one database.
  static const TPropTable table(nullptr, {
      PropInt("SQLServerVersion", st_ASE12, &C::SQLServerVersion, "TASEServerVersionType", rtl::pkEnum),
      PropObj("ASECompareOptions", &C::GetASECompareOptions, "TASECompareOptions"),
  });
  return table;
}

// ---- Oracle, PostgreSQL, DB2 ----

XDS_OPTION_COPY(TOracleServerOptions)
XDS_OPTION_COPY(TPGSQLServerOptions)
XDS_OPTION_COPY(TDB2ServerOptions)

const TPropTable& TOracleServerOptions::PublishedProperties() const {
  // The version is the one published setting here. The entry holds the enum as a number together
  // with its type name.
  static const TPropTable table(nullptr, {PropInt("SQLServerVersion", st_Oracle_10x,
                                                  &TOracleServerOptions::SQLServerVersion,
                                                  "TOracleServerVersionType", rtl::pkEnum)});
  return table;
}

const TPropTable& TPGSQLServerOptions::PublishedProperties() const {
  // A separate table per class is needed even for a single entry, since each has its own member
  // pointer, default and enum type.
  static const TPropTable table(nullptr, {PropInt("SQLServerVersion", st_PostgreSQL_8x,
                                                  &TPGSQLServerOptions::SQLServerVersion,
                                                  "TPGSQLServerVersionType", rtl::pkEnum)});
  return table;
}

const TPropTable& TDB2ServerOptions::PublishedProperties() const {
  static const TPropTable table(nullptr, {PropInt("SQLServerVersion", st_DB2_8x, &TDB2ServerOptions::SQLServerVersion,
                                                  "TDB2ServerVersionType", rtl::pkEnum)});
  return table;
}

// ---- TScriptOptions ----

XDS_OPTION_COPY(TScriptOptions)

void TScriptOptions::CopyFrom(const TScriptOptions& S) {
  // Nine plain fields, none of them owned objects, so member-wise assignment makes a full copy.
  GenerateScript = S.GenerateScript;
  Connect = S.Connect;
  SQLDialect = S.SQLDialect;
  DBCharSet = S.DBCharSet;
  LocalSQL = S.LocalSQL;
  FloatFormat = S.FloatFormat;
  DateFormat = S.DateFormat;
  TimeFormat = S.TimeFormat;
  DateTimeFormat = S.DateTimeFormat;
}

const TPropTable& TScriptOptions::PublishedProperties() const {
  using C = TScriptOptions;
  // LocalSQL is the one switch that is off by default. The four format strings are listed without
  // a default, unlike the switches.
  static const TPropTable table(nullptr, {
      PropBool("GenerateScript", true, &C::GenerateScript),
      PropBool("Connect", true, &C::Connect),
      PropBool("SQLDialect", true, &C::SQLDialect),
      PropBool("DBCharSet", true, &C::DBCharSet),
      PropBool("LocalSQL", false, &C::LocalSQL),
      PropStr("FloatFormat", &C::FloatFormat),
      PropStr("DateFormat", &C::DateFormat),
      PropStr("TimeFormat", &C::TimeFormat),
      PropStr("DateTimeFormat", &C::DateTimeFormat),
  });
  return table;
}

}  // namespace xds
