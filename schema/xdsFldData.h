// TFldData: the one typed value of the schema model: a table or view column,
// a routine parameter or result, an external-function argument, the type of a
// domain, a key or index column. Holds the data-type code with its sizes and
// the clauses of every server kind, and renders its type text and its whole
// column definition per server kind; as a table column it writes its own
// ALTER TABLE ... ADD / DROP and neutralises its users before a drop.
// The data-type names come from schema/generated/ (scripts/gen_datatype_names.py).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/xdsClasses.h"
#include "schema/xdsGnrData.h"

namespace xds {

class TTblData;
class TDmnData;

// Codes 0..94 index DataTypeNames; code 95 is the domain or user type named
// in DomainName.
inline constexpr int DataTypeNameCount = 95;
inline constexpr std::uint8_t dtDomainType = 95;
extern const char* const DataTypeNames[DataTypeNameCount];
// The name of a code; empty for code 95 and anything above.
const char* DataTypeName(std::uint8_t Code);

// One InterBase/Firebird array dimension.
struct TArrayBound {
  std::int32_t Lower = 0;
  std::int32_t Upper = 0;
  bool operator==(const TArrayBound&) const = default;
};

class TFldData : public TDbObj {
 public:
  // Kind dboField, Nullable, RefPosition/Logged/Compact -1.
  explicit TFldData(TCustomObjs* AObjs = nullptr);
  ~TFldData() override;
  const char* ClassName() const override { return "TFldData"; }
  // Not filed in a kind list: a column belongs to its table, view or routine.
  TKindList GetKindList() const override { return klNone; }
  std::string GetTableName() const override { return TableName; }
  TDbObj* GetOwnerObject() const override { return OwnerObject; }

  std::string GetCaption() const override { return GetObjName(); }
  // Name and definition as written in a column or parameter list.
  std::string GetCreateSQL() const override;
  // ALTER TABLE ... ADD of this column (an MS SQL Server NOT NULL column
  // carries its single-column default constraint inline and marks it created).
  // Throws rtl::Exception with DefinitionError when the column cannot be written.
  std::string GetCreateStatement() const override;
  std::string GetDropSQL() const override;
  // A table column whose definition cannot be written (DefinitionError) is
  // reported once through the script executor's error path and not added;
  // otherwise the base create walk.
  void EmitCreate() override;
  void BeforeCreate() override;
  void BeforeDrop() override;
  void AfterDrop() override;

  // DefaultValue; a double-quoted text (inner double quotes doubled) reads
  // back as a single-quoted literal.
  std::string GetDefaultText() const;
  // The default as the column definition of the effective server kind
  // writes it (a MySQL literal in MySQL's quoting); empty without one.
  std::string DefaultSQL() const;
  // Why this column cannot be written in its table's CREATE TABLE or ADD in
  // the effective server kind (no name, no known type, a varying length type
  // without a length the server needs); empty when it can.
  std::string DefinitionError() const;
  // The table as every statement on it names it: the owner's qualified name,
  // or the quoted TableName without an owner.
  std::string TableText() const;
  // Type code of an InterBase/Firebird RDB$FIELD_TYPE (sets WithTimeZone for
  // the time-zone types).
  std::uint8_t TypeFromIBFieldType(std::int32_t FieldType, std::int32_t SubType);
  void SetCharsetCollation(std::int32_t ACharSetId, const std::string& ACharSet, const std::string& ACollation,
                           std::int32_t ACollationId);
  bool IsComputed() const { return !Body.empty(); }
  // Copies the column's properties, name included (not the owner, positions
  // of matching, array bounds, enumeration members or identity generator).
  void Assign(const TFldData& Source);
  // Copies only the type.
  void AssignType(const TFldData& Source);
  // The type as compared between master and target and as written after
  // ALTER ... TYPE.
  std::string DataTypeText() const;
  // The domain of a code-95 column in the collection; null when absent.
  TDmnData* GetDomain() const;
  bool HasCharset() const;
  std::string GetCharset() const;
  // The definition after the name, in the form of the effective server kind.
  std::string ColumnDefinitionText() const;
  bool ArrayBoundsDiffer(const TFldData& Other) const;
  // The DB2 identity options, owned: made in the column's collection on
  // first use, so a column that never sets them carries no generator.
  TGnrData* GetIdentityGenerator();
  // Null until GetIdentityGenerator made it (its options are then the
  // defaults of a new generator).
  const TGnrData* FindIdentityGenerator() const { return FIdentityGenerator.get(); }

  // The members are laid out for the compare steps, which read most of them
  // for every column of both sides: the flags that fill the base's tail, the
  // numbers and the other flags, the owner and the array bounds, the texts
  // that most columns have, then the rarer ones and the owned parts. No
  // padding but the end of the flags.
  std::uint8_t DataType = 0;
  std::uint8_t StorageType = 0;
  bool Nullable = true;
  bool Unsigned = false;

  std::int32_t ByteLength = 0;
  std::int32_t Length = 0;  // -1 means MAX
  std::int32_t IBFieldType = 0;
  std::int32_t Precision = 0;
  std::int32_t Scale = 0;
  std::int32_t Position = 0;
  std::int32_t RefPosition = -1;
  std::int32_t CatalogPosition = 0;
  std::int32_t CharSetId = 0;
  std::int32_t CollationId = 0;
  std::int32_t SubType = 0;
  std::int32_t SegmentSize = 0;
  std::int32_t ParamNumber = 0;
  std::int32_t SortOrder = 0;  // 1 ascending, 2 descending
  std::int32_t IdentitySeed = 0;
  std::int32_t IdentityIncrement = 0;
  std::int32_t Logged = -1;
  std::int32_t Compact = -1;

  bool ZeroFill = false;
  bool BinaryFlag = false;
  bool AutoIncrement = false;
  bool Invisible = false;  // MySQL/MariaDB: left out of SELECT *
  bool Matched = false;
  bool Identical = false;
  bool TypeOf = false;
  std::uint8_t ParamDirection = 0;  // 0 none, 1 in, 2 out, 3 inout
  bool ByValue = false;
  bool ByDescriptor = false;
  bool Deterministic = false;
  bool Identity = false;
  char GeneratedKind = '\0';  // 'A' ALWAYS, 'D' BY DEFAULT
  bool NotForReplication = false;
  bool RowGuidCol = false;
  bool Persisted = false;
  bool IsRef = false;
  bool WithTimeZone = false;
  bool WithLocalTimeZone = false;
  bool ForBitData = false;
  bool IsJavaType = false;

 private:
  mutable bool FErrorReported = false;  // DefinitionError went to the error path once

 public:
  TDbObj* OwnerObject = nullptr;  // the owning object, not owned
  std::vector<TArrayBound> ArrayBounds;

  std::string DomainName;
  std::string DefaultValue;
  std::string CharSet;
  std::string Collation;
  std::string CheckText;  // written directly after CHECK
  std::string TableName;  // owning table, view, procedure, function or domain
  // The texts of rarer column forms: a pointer each while empty.
  rtl::TRareString DomainSchema;
  rtl::TRareString CheckName;
  rtl::TRareString SubTypeName;
  rtl::TRareString TypeOfTable;
  rtl::TRareString TypeOfColumn;
  rtl::TRareString GeneratedExpression;
  rtl::TRareString BoundRule;
  rtl::TRareString XmlSchema;
  rtl::TRareString JavaClassName;

  rtl::TStringList EnumValues;          // MySQL ENUM/SET members, quotes included
  std::unique_ptr<TTblData> TableType;  // layout of a TABLE-typed field, owned, may be empty

 private:
  bool IsProcParam() const;
  // Firebird 3 and 4 write the identity clause (and then no default).
  bool IBIdentityForm() const;
  TIBSQLServerVersionType IBVersion() const;
  TIBSQLDialectType IBDialect() const;
  bool FldCharsetCompare() const;
  std::string IBDBCharSet() const;
  // The IB form writes CHAR/VARCHAR ... CHARACTER SET OCTETS for the binary
  // codes before Firebird 4.
  bool IBOctetsForm() const;
  std::string IBDefinition() const;
  // The IB form of a routine's parameter or result.
  std::string IBParamDefinition(std::string Type) const;
  std::string MySQLDefinition() const;
  std::string PGDefinition() const;
  std::string ASADefinition() const;
  std::string ASEDefinition() const;
  std::string MSSQLDefinition() const;
  std::string OracleDefinition() const;
  std::string DB2Definition() const;

  std::unique_ptr<TGnrData> FIdentityGenerator;
};

// Reports a fault of an object's script text through the error path of the
// object's script executor (its error event, counted), or the host message
// box when there is none.
void ReportScriptError(const TDbObj& Obj, const std::string& Text);

}  // namespace xds
