// TDmnData: a named type of the schema: an InterBase/Firebird or PostgreSQL
// domain, an MS SQL Server or ASE user type (or MS SQL XML schema
// collection), an Oracle object, VARRAY or nested-table type, a PostgreSQL
// base or composite type. Its type is an owned TFldData, so a domain renders
// its definition with the column machinery. TPGTypeOptions holds the options
// of a PostgreSQL CREATE TYPE. The compare steps are in xdsComp_Dmn.
#pragma once

#include <memory>
#include <string>

#include "core/xdsClasses.h"
#include "schema/xdsFldData.h"
#include "schema/xdsPrcData.h"

namespace xds {

class TDmnData;

// Options of a PostgreSQL CREATE TYPE; owned by its domain.
class TPGTypeOptions : public rtl::TObject {
 public:
  explicit TPGTypeOptions(TDmnData* Owner) : OwnerDomain(Owner) {}
  const char* ClassName() const override { return "TPGTypeOptions"; }

  // " AS (attributes)" for a composite type, else "(option list)".
  std::string OptionsText() const;

  TDmnData* OwnerDomain = nullptr;  // not owned
  bool IsType = false;              // a PostgreSQL type, not a domain
  std::string InputFunc;
  std::string OutputFunc;
  std::string ReceiveFunc;
  std::string SendFunc;
  std::string AnalyzeFunc;
  std::int32_t InternalLength = -1;  // -1 unset
  std::int32_t ExternalLength = -1;
  bool PassedByValue = false;
  std::uint8_t Alignment = 91;  // a data-type code; 0 unset
  std::string StorageKind = "plain";
  std::string TypeDefault;
  std::unique_ptr<TFldData> Element;          // may be empty
  std::string Delimiter;
  rtl::TObjectList<TFldData> Attributes;      // of a composite type
};

class TDmnData : public TDbObj {
 public:
  explicit TDmnData(TCustomObjs* AObjs = nullptr);
  ~TDmnData() override;
  const char* ClassName() const override { return "TDmnData"; }
  TKindList GetKindList() const override { return klDmn; }

  // The domain's name.
  std::string GetCaption() const override { return GetObjName(); }
  std::string GetCreateSQL() const override;
  std::string GetDropSQL() const override;
  // The base walk, then every other domain this one uses.
  void BeforeCreate() override;
  // The base walk, then the domains and views that use it are dropped and
  // each column typed by it neutralises its own users.
  void BeforeDrop() override;
  void AfterDrop() override { TDbObj::AfterDrop(); }

  bool IsXmlSchemaCollection() const { return BaseTypeText == "XML SCHEMA COLLECTION"; }
  std::string OracleTypeText() const;
  std::string PGTypeText() const;
  bool IsPGType() const { return PGOptions != nullptr && PGOptions->IsType; }

  // The type: code, sizes, default, NOT NULL, CHECK, character set,
  // collation; owned, bound to the domain, without a name of its own.
  std::unique_ptr<TFldData> TypeField;
  std::string BaseTypeText;   // MS SQL / ASE sp_addtype base type, or "XML SCHEMA COLLECTION"
  std::uint8_t TypeKind = 0;  // Oracle: 2 OBJECT, 3 VARRAY, 4 and 5 nested table
  std::int32_t VarraySize = 0;
  rtl::TObjectList<TFldData> Attributes;     // Oracle object attributes
  rtl::TObjectList<TPrcData> Methods;        // Oracle member routines
  rtl::TObjectList<TFldData> AddAttributes;  // Oracle ALTER TYPE ... ADD
  bool Cascade = false;
  std::string TypeTimestamp;
  std::string TypeOid;
  std::string SuperType;
  std::unique_ptr<TTypeDirective> Directive;
  std::unique_ptr<TPGTypeOptions> PGOptions;
  bool CreateTypeForm = false;  // MS SQL CREATE TYPE ... FROM instead of sp_addtype

 private:
  // The InterBase/Firebird definition of the type: type, character set,
  // default, NOT NULL, CHECK, collation.
  std::string IBTypeText() const;
  std::string OracleAttributeList(const rtl::TObjectList<TFldData>& List, bool AddList) const;
  std::string OracleMethodList() const;
};

}  // namespace xds
