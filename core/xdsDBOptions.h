// Settings of every server kind as persistent option classes, copied by
// value (Assign), with the server-version enumerations and the InterBase
// statement helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/xdsTypes.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Set.h"

namespace xds {

enum TIBSQLServerVersionType : std::uint8_t {
  st_InterBase_4x = 0,
  st_InterBase_5x = 1,
  st_InterBase_6x = 2,
  st_FireBird_1x = 3,
  st_Yaffil_1x = 4,
  st_FireBird_15 = 5,
  st_InterBase_7x = 6,
  st_InterBase_75 = 7,
  st_Firebird_20 = 8,
  st_Firebird_21 = 9,
  st_Firebird_25 = 10,
  st_Firebird_30 = 11,
  st_Firebird_40 = 12,
  st_InterBase_2020 = 13,
};
static_assert(st_InterBase_2020 == 13);

enum TMSSQLServerVersionType : std::uint8_t {
  st_MSSQL2000 = 0,
  st_MSSQL2005 = 1,
  st_MSSQL2008 = 2,
  st_MSSQL2012 = 3,
  st_MSSQL2014 = 4,
  st_MSSQL2016 = 5,
  st_MSSQL2017 = 6,
};
static_assert(st_MSSQL2017 == 6);

enum TASAServerVersionType : std::uint8_t { st_ASA5 = 0, st_ASA6 = 1, st_ASA7 = 2, st_ASA8 = 3, st_ASA9 = 4 };
static_assert(st_ASA9 == 4);

enum TASEServerVersionType : std::uint8_t { st_ASE12 = 0 };
static_assert(st_ASE12 == 0);

enum TPGSQLServerVersionType : std::uint8_t {
  st_PostgreSQL_7x = 0,
  st_PostgreSQL_8x = 1,
  st_PostgreSQL_9x = 2,
  st_PostgreSQL_12x = 3,
};
static_assert(st_PostgreSQL_12x == 3);

enum TMySQLServerVersionType : std::uint8_t { st_MySQL_3x = 0, st_MySQL_4x = 1, st_MySQL_5x = 2 };
static_assert(st_MySQL_5x == 2);

enum TOracleServerVersionType : std::uint8_t {
  st_Oracle_7x = 0,
  st_Oracle_8x = 1,
  st_Oracle_9x = 2,
  st_Oracle_10x = 3,
  st_Oracle_11x = 4,
};
static_assert(st_Oracle_11x == 4);

enum TDB2ServerVersionType : std::uint8_t { st_DB2_8x = 0 };
static_assert(st_DB2_8x == 0);

// SQL dialect of an InterBase/Firebird database: 1 to 3.
using TIBSQLDialectType = std::int32_t;

// Display name of an InterBase/Firebird server version ("FireBird 1.5", ...);
// empty for a value outside the enumeration.
std::string IBVersionName(TIBSQLServerVersionType Version);

// Every option class below copies by value: Assign(Source) accepts an object
// of the same class (or one derived from it) and copies every setting and
// fact, owned sub-objects included; any other class throws EConvertError
// "Cannot assign a X to a Y.". AssignTo is the same copy the other way.

// Connection settings of one database.
class TConnectionOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TConnectionOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;
  // Empties every text, Port 0, no Windows authentication, Protocol ptLocal.
  void Clear();

  std::string DatabaseName;  // path, name or (MS Access, custom OLE DB) connection string
  std::string UserName;
  std::string Password;  // never logged
  std::string RoleName;
  std::string DBUserName;  // further credentials, not published
  std::string DBPassword;
  std::string DBRoleName;
  std::int32_t Port = 0;  // 0 = the server's default port
  std::string HostName;
  TXDSProtocol Protocol = ptTCP;
  bool UseWindowsAuthentication = false;
  std::string ConnectionString;  // used as is by the ADO back end when set
  std::string ClientLibrary;

 private:
  void CopyFrom(const TConnectionOptions& S);
};

// InterBase/Firebird compare switches.
class TIBCompareOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TIBCompareOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;
  // Restores the defaults; ModifySystemTables, GenerateCOMMIT and
  // AllowDataTypeConversion keep their values.
  void Clear();

  bool DbCharsetCompare = false;
  bool FldCharsetCompare = false;
  TUpdateDescriptionType UpdateDescriptionMode = udSysTables;
  bool ModifySystemTables = false;
  bool GenerateCOMMIT = false;
  bool UseRECONNECT = true;
  bool AllowDataTypeConversion = false;
  bool UpdateFieldPosition = true;
  bool ExtractOnlyComparedObjects = true;
  bool IgnoreIBEObjects = true;

 private:
  void CopyFrom(const TIBCompareOptions& S);
};

// Facts read from a live InterBase/Firebird database (0 = unknown).
class TIBDatabaseOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TIBDatabaseOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  // Empties the texts and zeroes the numbers.
  void Clear();
  // The "/* Server version: ... */" comment of the facts; empty when no fact is known.
  std::string DatabaseInfoComment() const;

  std::string ServerVersion;
  std::string ServerImplementation;
  std::int32_t ODSMajorVersion = 0;
  std::int32_t ODSMinorVersion = 0;
  std::int32_t PageSize = 0;
  std::int32_t ForcedWrites = 0;
  std::int32_t SweepInterval = 0;
  std::int32_t ReadOnly = 0;
  std::int32_t NumBuffers = 0;
  std::int32_t DBImplementationNo = 0;
  std::int32_t DBImplementationClass = 0;
  std::int32_t DBSQLDialect = 0;

 private:
  void CopyFrom(const TIBDatabaseOptions& S);
};

// InterBase/Firebird server settings with the statement helpers. The four
// subclasses differ only in the properties they publish.
class TIBServerOptions : public rtl::TPersistent {
 public:
  TIBServerOptions();
  const char* ClassName() const override { return "TIBServerOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;
  // SQLDialect 3, empty DBCharSet, database facts and compare options
  // cleared; SQLServerVersion keeps its value.
  void Clear();

  TIBSQLServerVersionType SQLServerVersion = st_FireBird_15;
  TIBSQLDialectType SQLDialect = 3;

  const std::string& GetDBCharSet() const { return FDBCharSet; }
  // Stores the text upper-cased (A-Z only).
  void SetDBCharSet(const std::string& Value);
  // The owned sub-objects; the setters copy Value's settings into them.
  TIBCompareOptions* GetIBCompareOptions() const { return FIBCompareOptions.get(); }
  void SetIBCompareOptions(const TIBCompareOptions* Value);
  TIBDatabaseOptions* GetIBDatabaseOptions() const { return FIBDatabaseOptions.get(); }
  void SetIBDatabaseOptions(const TIBDatabaseOptions* Value);

  // True when the database's ODS is above 9 or the version is InterBase 6 or later.
  bool SupportsDialect3() const;
  // "SET NAMES <charset>"; empty for no character set or NONE.
  std::string SetNamesStatement() const;
  // "SET SQL DIALECT 3" for dialect 3, else empty.
  std::string SetDialectStatement() const;
  // "CONNECT 'db' USER 'user' ROLE 'role'" (user and role only when set;
  // texts quoted with inner quotes doubled). Never holds the password.
  // Empty without a database name or without options.
  std::string ConnectStatement(const TConnectionOptions* ConnectionOptions) const;
  // DatabaseInfoComment of the database facts.
  std::string GetDatabaseInfoComment() const;

 private:
  void CopyFrom(const TIBServerOptions& S);

  std::string FDBCharSet;
  std::unique_ptr<TIBCompareOptions> FIBCompareOptions;
  std::unique_ptr<TIBDatabaseOptions> FIBDatabaseOptions;
};

class TIBSchemaDiffOptions : public TIBServerOptions {
 public:
  const char* ClassName() const override { return "TIBSchemaDiffOptions"; }
  const rtl::TPropTable& PublishedProperties() const override;
};

class TIBSQLExecOptions : public TIBServerOptions {
 public:
  const char* ClassName() const override { return "TIBSQLExecOptions"; }
  const rtl::TPropTable& PublishedProperties() const override;
};

class TIBTableDataComparerOptions : public TIBServerOptions {
 public:
  const char* ClassName() const override { return "TIBTableDataComparerOptions"; }
  const rtl::TPropTable& PublishedProperties() const override;
};

class TIBEngineOptions : public TIBServerOptions {
 public:
  const char* ClassName() const override { return "TIBEngineOptions"; }
  const rtl::TPropTable& PublishedProperties() const override;
};

// MS SQL Server compare switches.
class TMSSQLCompareOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TMSSQLCompareOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;
  // Restores the defaults; UpdateColumnPosition keeps its value.
  void Clear();

  bool IgnoreFileGroup = false;
  bool IgnoreSysName = true;
  bool CaseSensitiveIdentifiers = false;
  bool UpdateColumnPosition = false;
  // The password of an application role a script creates; no built-in
  // value (unset, the script carries a placeholder). Not published, so
  // never persisted; never logged.
  std::string AppRolePassword;

 private:
  void CopyFrom(const TMSSQLCompareOptions& S);
};

// MS SQL Server database facts.
class TMSSQLDatabaseOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TMSSQLDatabaseOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  // Empties Collation, clears the flags and VersionNumber; CompatibilityLevel keeps its value.
  void Clear();

  std::string Collation;
  bool AnsiNullDefault = false;
  bool AnsiNulls = false;
  bool QuotedIdentifier = false;
  bool RecursiveTriggers = false;
  std::int32_t VersionNumber = 0;
  std::int32_t CompatibilityLevel = 0;  // 0 = unknown

 private:
  void CopyFrom(const TMSSQLDatabaseOptions& S);
};

class TMSSQLServerOptions : public rtl::TPersistent {
 public:
  TMSSQLServerOptions();
  const char* ClassName() const override { return "TMSSQLServerOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;
  // st_MSSQL2000, empty texts, database facts and compare options cleared.
  void Clear();

  TMSSQLServerVersionType SQLServerVersion = st_MSSQL2000;
  std::string Collation;
  std::string DBCharSet;

  TMSSQLCompareOptions* GetMSSQLCompareOptions() const { return FMSSQLCompareOptions.get(); }
  void SetMSSQLCompareOptions(const TMSSQLCompareOptions* Value);
  TMSSQLDatabaseOptions* GetMSSQLDatabaseOptions() const { return FMSSQLDatabaseOptions.get(); }

 private:
  void CopyFrom(const TMSSQLServerOptions& S);

  std::unique_ptr<TMSSQLCompareOptions> FMSSQLCompareOptions;
  std::unique_ptr<TMSSQLDatabaseOptions> FMSSQLDatabaseOptions;
};

class TMySQLCompareOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TMySQLCompareOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;
  void Clear();

  bool CaseSensitiveIdentifiers = true;

 private:
  void CopyFrom(const TMySQLCompareOptions& S);
};

class TMySQLServerOptions : public rtl::TPersistent {
 public:
  TMySQLServerOptions();
  const char* ClassName() const override { return "TMySQLServerOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;
  // st_MySQL_5x, empty CharSet and Names, compare options cleared.
  void Clear();

  TMySQLServerVersionType SQLServerVersion = st_MySQL_5x;
  std::string CharSet;
  std::string Names;

  TMySQLCompareOptions* GetMySQLCompareOptions() const { return FMySQLCompareOptions.get(); }
  void SetMySQLCompareOptions(const TMySQLCompareOptions* Value);

 private:
  void CopyFrom(const TMySQLServerOptions& S);

  std::unique_ptr<TMySQLCompareOptions> FMySQLCompareOptions;
};

class TASACompareOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TASACompareOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;
  void Clear();

  bool CaseSensitiveIdentifiers = false;

 private:
  void CopyFrom(const TASACompareOptions& S);
};

// SQL Anywhere database options set by the parser from SET OPTION.
class TASADatabaseOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TASADatabaseOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  void Clear();

  std::int32_t Statistics = 0;  // STATISTICS
  std::string DateOrder;        // DATE_ORDER

 private:
  void CopyFrom(const TASADatabaseOptions& S);
};

class TASAServerOptions : public rtl::TPersistent {
 public:
  TASAServerOptions();
  const char* ClassName() const override { return "TASAServerOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;
  // st_ASA9, compare and database options cleared.
  void Clear();

  TASAServerVersionType SQLServerVersion = st_ASA9;

  TASACompareOptions* GetASACompareOptions() const { return FASACompareOptions.get(); }
  void SetASACompareOptions(const TASACompareOptions* Value);
  TASADatabaseOptions* GetASADatabaseOptions() const { return FASADatabaseOptions.get(); }

 private:
  void CopyFrom(const TASAServerOptions& S);

  std::unique_ptr<TASACompareOptions> FASACompareOptions;
  std::unique_ptr<TASADatabaseOptions> FASADatabaseOptions;
};

class TASECompareOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TASECompareOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;
  void Clear();

  bool IgnoreFileGroup = false;
  bool IgnoreSysName = true;
  bool CaseSensitiveIdentifiers = false;
  bool CompareDBOptions = true;
  // The initial password of a login a script creates; no built-in value
  // (unset, the script carries a placeholder). Not published, so never
  // persisted; never logged.
  std::string InitialLoginPassword;

 private:
  void CopyFrom(const TASECompareOptions& S);
};

// The 15 ASE database options (bit n = option n, see OptionName).
using TASEDBOptionSet = rtl::Set<std::uint8_t, std::uint16_t>;
inline constexpr int ASEDBOptionCount = 15;

// ASE database facts.
class TASEDatabaseOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TASEDatabaseOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  // Empties the texts, zeroes the numbers and the flags; DBOptions keeps its value.
  void Clear();
  // The sp_dboption name of option Index (0..14); empty for other indexes.
  static std::string OptionName(int Index);
  // The "-- " comment lines that head a script for this database: server,
  // database name, size, owner, creation and options, each when not empty.
  std::vector<std::string> InfoCommentLines(const std::string& DatabaseName) const;

  std::string ServerText;
  std::int32_t DBID = 0;
  std::int32_t Status = 0;
  std::string OptionsText;
  std::string SizeText;
  std::string OwnerText;
  std::string CreatedText;
  std::string NameText;
  bool Flags[5] = {false, false, false, false, false};
  TASEDBOptionSet DBOptions;

 private:
  void CopyFrom(const TASEDatabaseOptions& S);
};

class TASEServerOptions : public rtl::TPersistent {
 public:
  TASEServerOptions();
  const char* ClassName() const override { return "TASEServerOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;
  // st_ASE12, compare and database options cleared.
  void Clear();

  TASEServerVersionType SQLServerVersion = st_ASE12;

  TASECompareOptions* GetASECompareOptions() const { return FASECompareOptions.get(); }
  void SetASECompareOptions(const TASECompareOptions* Value);
  TASEDatabaseOptions* GetASEDatabaseOptions() const { return FASEDatabaseOptions.get(); }

 private:
  void CopyFrom(const TASEServerOptions& S);

  std::unique_ptr<TASECompareOptions> FASECompareOptions;
  std::unique_ptr<TASEDatabaseOptions> FASEDatabaseOptions;
};

class TOracleServerOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TOracleServerOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;
  void Clear() { SQLServerVersion = st_Oracle_10x; }

  TOracleServerVersionType SQLServerVersion = st_Oracle_10x;

 private:
  void CopyFrom(const TOracleServerOptions& S) { SQLServerVersion = S.SQLServerVersion; }
};

class TPGSQLServerOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TPGSQLServerOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;
  void Clear() { SQLServerVersion = st_PostgreSQL_8x; }

  TPGSQLServerVersionType SQLServerVersion = st_PostgreSQL_8x;

 private:
  void CopyFrom(const TPGSQLServerOptions& S) { SQLServerVersion = S.SQLServerVersion; }
};

class TDB2ServerOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TDB2ServerOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;
  void Clear() { SQLServerVersion = st_DB2_8x; }

  TDB2ServerVersionType SQLServerVersion = st_DB2_8x;

 private:
  void CopyFrom(const TDB2ServerOptions& S) { SQLServerVersion = S.SQLServerVersion; }
};

// Output switches of the table data comparer.
class TScriptOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TScriptOptions"; }
  void Assign(const rtl::TPersistent* Source) override;
  void AssignTo(rtl::TPersistent* Dest) const override;
  const rtl::TPropTable& PublishedProperties() const override;

  bool GenerateScript = true;
  bool Connect = true;
  bool SQLDialect = true;
  bool DBCharSet = true;
  bool LocalSQL = false;
  std::string FloatFormat;
  std::string DateFormat;
  std::string TimeFormat;
  std::string DateTimeFormat;

 private:
  void CopyFrom(const TScriptOptions& S);
};

// Options of one MySQL table (no Assign of its own).
class TMySQLTableOptions : public rtl::TPersistent {
 public:
  const char* ClassName() const override { return "TMySQLTableOptions"; }
  // The options that are set, each on a line of its own (CR LF before each),
  // in the fixed MySQL order; empty when none is set.
  std::string TableOptionsClause() const;
  void SetDefaultCharset(const std::string& Value) { DefaultCharset = Value; }

  std::string DefaultCharset;
  std::string Engine;
  std::int32_t AvgRowLength = 0;
  std::int32_t Checksum = 0;
  std::string DefaultCollate;
  std::string Comment;
  std::string Connection;
  std::string DataDirectory;
  std::int32_t DelayKeyWrite = 0;
  std::string IndexDirectory;
  std::string InsertMethod;
  std::int32_t KeyBlockSize = 0;
  std::int32_t MaxRows = 0;
  std::int32_t MinRows = 0;
  std::string PackKeys;
  std::string Password;  // the table's own PASSWORD option
  std::string RowFormat;
};

// The connection settings and the eight server option objects that a
// connection, a script executor, a comparer and the table data comparer each
// own. IBOptions is the InterBase options class the holder uses. The readers
// hand out the owned objects; the writers copy into them (Assign).
template <class IBOptions>
class TServerOptionSet {
 public:
  TConnectionOptions* GetConnectionOptions() const { return FConnectionOptions.get(); }
  IBOptions* GetIBServerOptions() const { return FIBServerOptions.get(); }
  TMSSQLServerOptions* GetMSSQLServerOptions() const { return FMSSQLServerOptions.get(); }
  TMySQLServerOptions* GetMySQLServerOptions() const { return FMySQLServerOptions.get(); }
  TASAServerOptions* GetASAServerOptions() const { return FASAServerOptions.get(); }
  TASEServerOptions* GetASEServerOptions() const { return FASEServerOptions.get(); }
  TOracleServerOptions* GetOracleServerOptions() const { return FOracleServerOptions.get(); }
  TPGSQLServerOptions* GetPGSQLServerOptions() const { return FPGSQLServerOptions.get(); }
  TDB2ServerOptions* GetDB2ServerOptions() const { return FDB2ServerOptions.get(); }

  void SetConnectionOptions(const TConnectionOptions* Value) { FConnectionOptions->Assign(Value); }
  void SetIBServerOptions(const TIBServerOptions* Value) { FIBServerOptions->Assign(Value); }
  void SetMSSQLServerOptions(const TMSSQLServerOptions* Value) { FMSSQLServerOptions->Assign(Value); }
  void SetMySQLServerOptions(const TMySQLServerOptions* Value) { FMySQLServerOptions->Assign(Value); }
  void SetASAServerOptions(const TASAServerOptions* Value) { FASAServerOptions->Assign(Value); }
  void SetASEServerOptions(const TASEServerOptions* Value) { FASEServerOptions->Assign(Value); }
  void SetOracleServerOptions(const TOracleServerOptions* Value) { FOracleServerOptions->Assign(Value); }
  void SetPGSQLServerOptions(const TPGSQLServerOptions* Value) { FPGSQLServerOptions->Assign(Value); }
  void SetDB2ServerOptions(const TDB2ServerOptions* Value) { FDB2ServerOptions->Assign(Value); }

  // Copies all nine from another holder.
  template <class OtherIB>
  void AssignServerOptions(const TServerOptionSet<OtherIB>& S) {
    SetConnectionOptions(S.GetConnectionOptions());
    SetIBServerOptions(S.GetIBServerOptions());
    SetMSSQLServerOptions(S.GetMSSQLServerOptions());
    SetMySQLServerOptions(S.GetMySQLServerOptions());
    SetASAServerOptions(S.GetASAServerOptions());
    SetASEServerOptions(S.GetASEServerOptions());
    SetOracleServerOptions(S.GetOracleServerOptions());
    SetPGSQLServerOptions(S.GetPGSQLServerOptions());
    SetDB2ServerOptions(S.GetDB2ServerOptions());
  }
  // Clears all nine, each by its own Clear.
  void ClearServerOptions() {
    FConnectionOptions->Clear();
    FIBServerOptions->Clear();
    FMSSQLServerOptions->Clear();
    FMySQLServerOptions->Clear();
    FASAServerOptions->Clear();
    FASEServerOptions->Clear();
    FOracleServerOptions->Clear();
    FPGSQLServerOptions->Clear();
    FDB2ServerOptions->Clear();
  }

  // Published-property entries of the eight server option objects, in this
  // order, for the table of the holder class C (IBTypeName: its InterBase class).
  template <class C>
  static std::vector<rtl::TPropInfo> ServerOptionProperties(const char* IBTypeName) {
    using S = TServerOptionSet;
    return {
        rtl::PropObjOf<C>("IBServerOptions", &S::GetIBServerOptions, IBTypeName),
        rtl::PropObjOf<C>("MSSQLServerOptions", &S::GetMSSQLServerOptions, "TMSSQLServerOptions"),
        rtl::PropObjOf<C>("MySQLServerOptions", &S::GetMySQLServerOptions, "TMySQLServerOptions"),
        rtl::PropObjOf<C>("ASAServerOptions", &S::GetASAServerOptions, "TASAServerOptions"),
        rtl::PropObjOf<C>("ASEServerOptions", &S::GetASEServerOptions, "TASEServerOptions"),
        rtl::PropObjOf<C>("OracleServerOptions", &S::GetOracleServerOptions, "TOracleServerOptions"),
        rtl::PropObjOf<C>("PGSQLServerOptions", &S::GetPGSQLServerOptions, "TPGSQLServerOptions"),
        rtl::PropObjOf<C>("DB2ServerOptions", &S::GetDB2ServerOptions, "TDB2ServerOptions"),
    };
  }

 protected:
  std::unique_ptr<TConnectionOptions> FConnectionOptions = std::make_unique<TConnectionOptions>();
  std::unique_ptr<IBOptions> FIBServerOptions = std::make_unique<IBOptions>();
  std::unique_ptr<TMSSQLServerOptions> FMSSQLServerOptions = std::make_unique<TMSSQLServerOptions>();
  std::unique_ptr<TMySQLServerOptions> FMySQLServerOptions = std::make_unique<TMySQLServerOptions>();
  std::unique_ptr<TASAServerOptions> FASAServerOptions = std::make_unique<TASAServerOptions>();
  std::unique_ptr<TASEServerOptions> FASEServerOptions = std::make_unique<TASEServerOptions>();
  std::unique_ptr<TOracleServerOptions> FOracleServerOptions = std::make_unique<TOracleServerOptions>();
  std::unique_ptr<TPGSQLServerOptions> FPGSQLServerOptions = std::make_unique<TPGSQLServerOptions>();
  std::unique_ptr<TDB2ServerOptions> FDB2ServerOptions = std::make_unique<TDB2ServerOptions>();
};

}  // namespace xds
