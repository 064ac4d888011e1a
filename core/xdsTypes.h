// The engine's shared vocabulary: server kinds, back ends, object kinds,
// statement kinds and operations with their fixed numeric values (clients and
// stored state use the numbers: never insert, remove or reorder), the sets
// built on them, the shared event types, three value records of the schema
// objects, and the text helpers whose output depends on the server kind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/Rtl.h"

namespace xds {

using rtl::TObject;
using rtl::TStringList;

enum TDatabaseType : std::uint8_t {
  dbAbstract = 0,
  dbInterBase = 1,
  dbSybaseASA = 2,
  dbMySQL = 3,
  dbOracle = 4,
  dbMSSQL = 5,
  dbPostgreSQL = 6,
  dbDB2 = 7,
  dbSybaseASE = 8,
  dbPervasiveSQL = 9,
  dbMSAccess = 10,
  dbParadox = 11,
  dbDBASE = 12,
  dbCustomOLEDB = 13,
};
static_assert(dbCustomOLEDB == 13);
using TDatabaseSetType = rtl::Set<TDatabaseType, std::uint16_t>;

enum TconnectionType : std::uint8_t {
  cnAbstract = 0,
  cnIBX = 1,
  cnFIB = 2,
  cnIBO = 3,
  cnADO = 4,
  cnZEOS = 5,
  cnBDE = 6,
  cnDBX = 7,
  cnAnyDAC = 8,
  cnUIB = 9,
  cnODAC = 10,
  cnSAVCL = 11,
  cnMyDAC = 12,
  cnPostgresDAC = 13,
  cnIBDAC = 14,
  cnFireDAC = 15,
};
static_assert(cnFireDAC == 15);
using TConnectionSetType = rtl::Set<TconnectionType, std::uint16_t>;

enum TXDSProtocol : std::uint8_t { ptTCP = 0, ptSPX = 1, ptNamedPipe = 2, ptLocal = 3 };
static_assert(ptLocal == 3);

enum TCmpObjType : std::uint8_t {
  coDomain = 0,
  coFunction = 1,
  coGenerator = 2,
  coException = 3,
  coTable = 4,
  coView = 5,
  coProcedure = 6,
  coTrigger = 7,
  coIndex = 8,
  coRole = 9,
  coGrant = 10,
  coRoleGrant = 11,
  coUserGrant = 12,
  coObjGrant = 13,
  coPrimaryKey = 14,
  coForeignKey = 15,
  coUnique = 16,
  coCheck = 17,
  coRule = 18,
  coDefault = 19,
  coCtrDefault = 20,
  coPackage = 21,
  coDescription = 22,
};
static_assert(coDescription == 22);
using TCmpObjSetType = rtl::Set<TCmpObjType, std::uint32_t>;
// Every object kind (mask 0x7FFFFF): the default of every compare and extract set.
inline constexpr TCmpObjSetType AllCmpObjTypes = TCmpObjSetType::FromMask(0x7FFFFF);

enum TStatType : std::uint8_t {
  stConnect = 0,
  stReconnect = 1,
  stCreateDb = 2,
  stSet = 3,
  stSetBlobFile = 4,
  st_Commit = 5,
  stStatement = 6,
  stComment = 7,
  stProcedure = 8,
  stTrigger = 9,
  stSetNames = 10,
  stCharSet = 11,
  stSqlDialect = 12,
  stDescription = 13,
  stSelect = 14,
  stInsert = 15,
  stUpdate = 16,
  stDelete = 17,
  stExecuteBlock = 18,
  stPackage = 19,
};
static_assert(stPackage == 19);

enum TDbObject : std::uint8_t {
  dboUnknown = 0,
  dboTable = 1,
  dboProcedure = 2,
  dboTrigger = 3,
  dboFunction = 4,
  dboException = 5,
  dboIndex = 6,
  dboDomain = 7,
  dboView = 8,
  dboGenerator = 9,
  dboEvent = 10,
  dboField = 11,
  dboParam = 12,
  dboDatabase = 13,
  dboBlobFilter = 14,
  dboCollation = 15,
  dboConstraint = 16,
  dboPKey = 17,
  dboFKey = 18,
  dboUnique = 19,
  dboCheck = 20,
  dboReferences = 21,
  dboCtrDefault = 22,
  dboRole = 23,
  dboGrant = 24,
  dboRule = 25,
  dboDefault = 26,
  dboPackage = 27,
  dboPackageBody = 28,
  dboPublication = 29,
  dboSchema = 30,
  dboOperator = 31,
  dboOperatorClass = 32,
  dboConversion = 33,
  dboUser = 34,
  dboUserGroup = 35,
  dboValidation = 36,
  dboExprIndex = 37,
  dboCount = 38,
  dboComputed = 39,
  dboDepend = 40,
  dboPrkList = 41,
  dboFrkList = 42,
  dboUnqList = 43,
  dboChkList = 44,
  dboDefList = 45,
  dboRefList = 46,
  dboIdxList = 47,
  dboExcList = 48,
  dboRolList = 49,
  dboGntList = 50,
  dboCdfList = 51,
  dboPrcList = 52,
  dboTrgList = 53,
  dboFncList = 54,
  dboRulList = 55,
  dboGnrList = 56,
  dboPkgList = 57,
  dboDmnList = 58,
  dboViwList = 59,
  dboFldList = 60,
  dboTblLIst = 61,
  dboPblList = 62,
  dboOprList = 63,
  dboOpcList = 64,
  dboCnvList = 65,
  dboEvtList = 66,
  dboCltList = 67,
  dboUseInList = 68,
  dboUseOfList = 69,
};
static_assert(dboUseOfList == 69);

enum TDbOperation : std::uint8_t {
  odbUnknown = 0,
  odbCreate = 1,
  odbAlter = 2,
  odbDrop = 3,
  odbEmpty = 4,
  odbRestore = 5,
  odbEmptyCreate = 6,
  odbEmptyDrop = 7,
  odbSet = 8,
  odbCommit = 9,
  odbComment = 10,
  odbDescription = 11,
  odbInsert = 12,
  odbUpdate = 13,
  odbDelete = 14,
};
static_assert(odbDelete == 14);

enum TUpdateDescriptionType : std::uint8_t { udSysTables = 0, udDescribe = 1, udComment = 2 };
static_assert(udComment == 2);

// Oracle physical attributes of a table, index or constraint (0 / empty = not given).
class TTableSpace {
 public:
  std::int32_t PctFree = 0;
  std::int32_t PctUsed = 0;
  std::int32_t IniTrans = 0;
  std::int32_t MaxTrans = 0;
  std::string StorageClause;
  std::string ExtraClause;
};

// Directives of an Oracle object-type member.
class TTypeDirective {
 public:
  bool NotInstantiable = false;
  bool NotFinal = false;
  bool Final = false;
  bool Instantiable = false;
  bool Overriding = false;
};

// Options of an index (MS SQL Server WITH clause and catalogue).
class TIndexOptions {
 public:
  bool PadIndex = false;
  std::int32_t FillFactor = 0;
  bool IgnoreDupKey = false;
  bool StatisticsNoRecompute = false;
  bool AllowRowLocks = false;
  bool AllowPageLocks = false;
  bool SortInTempDb = false;
  bool DropExisting = false;
  bool Online = false;
  std::string UsingText;
};

// Shared event types; Sender first.
using TProgressUpdateEvent = std::function<void(TObject* Sender, int Value, int MaxValue)>;
using TLogNextLineEvent = std::function<void(TObject* Sender, const std::string& LogText)>;
using TErrorMessageEvent = std::function<void(TObject* Sender, const std::string& ErrText)>;
using TLoadScriptEvent =
    std::function<void(TObject* Sender, const std::string& FileName, TStringList* aScript, bool& Loaded)>;

// True when bit Code of the character set is on.
bool IsCharInSet(unsigned Code, const rtl::TByteSet& Chars);
// True when the whole text is a valid 32-bit integer (decimal, or hexadecimal
// with "$" or "0x"); Value is meaningful only on success.
bool ParseInteger(std::string_view Text, std::int32_t& Value);
// Owner "." Name when the owner is not empty, else Name; quotes nothing.
std::string QualifiedName(const std::string& Owner, const std::string& Name);
// The name between square brackets (MS SQL Server), an embedded "]" doubled
// so that the name cannot end the brackets early.
std::string BracketedName(std::string_view Name);
// The text that ends a script statement of the server kind.
std::string StatementTerminator(TDatabaseType DbType);
// The text as an SQL string literal of the server kind. Safe for any bytes:
// for every kind but InterBase/Firebird, whose client layer passes bytes
// through unchanged or converts them strictly, ill-formed UTF-8 is replaced
// by U+FFFD first, so that no decoder can read a quote or backslash the
// quoting did not see (an overlong C0 A7 is not a quote).
std::string QuoteLiteral(std::string_view Text, TDatabaseType DbType);
// The Oracle physical-attributes clause; empty for an all-empty record.
std::string TableSpaceClause(const TTableSpace& TS);
// Fills the unset attributes of each record from the other.
void MergeTableSpaces(TTableSpace& A, TTableSpace& B);
// The directive words, each group followed by one blank.
std::string TypeDirectiveText(const TTypeDirective& D);
// Zeroes every flag and number; UsingText stays.
void ResetIndexOptions(TIndexOptions& Options);

}  // namespace xds
