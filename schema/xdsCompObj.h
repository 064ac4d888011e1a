// TObjs: the concrete collection of one database, created by every structure
// component: the typed lookups by kind and key, the snapshot of definitions
// before a comparison, the script options of the creation script. Also the
// process-wide stop flag that long loops test between steps.
#pragma once

#include <atomic>

#include "core/xdsClasses.h"
#include "schema/xdsCltData.h"
#include "schema/xdsCnvData.h"
#include "schema/xdsCtrData.h"
#include "schema/xdsDefData.h"
#include "schema/xdsDmnData.h"
#include "schema/xdsEvtData.h"
#include "schema/xdsExcData.h"
#include "schema/xdsFldData.h"
#include "schema/xdsGnrData.h"
#include "schema/xdsGntData.h"
#include "schema/xdsIdxData.h"
#include "schema/xdsOpcData.h"
#include "schema/xdsOprData.h"
#include "schema/xdsPblData.h"
#include "schema/xdsPkgData.h"
#include "schema/xdsPrcData.h"
#include "schema/xdsRolData.h"
#include "schema/xdsRulData.h"
#include "schema/xdsSchData.h"
#include "schema/xdsTblData.h"
#include "schema/xdsTrgData.h"
#include "schema/xdsUdfData.h"
#include "schema/xdsViwData.h"

namespace xds {

// The stop flag: nothing in the library sets it; loops end early while it is true.
inline std::atomic<bool>& StopRequested() { return rtl::StopRequest(); }

class TObjs : public TCustomObjs {
 public:
  TObjs() = default;
  ~TObjs() override = default;
  const char* ClassName() const override { return "TObjs"; }

  // Frees every schema object, then the inherited clearing.
  void Clear() override;
  // Stores the CREATE text of every view, procedure and trigger as its
  // SourceDefinition and CurrentDefinition.
  void SaveDefinitions() override;

  // Lookups by key (the text the object is filed under); null when absent.
  // They follow the case rule of the searched list.
  TDmnData* FindDomain(const std::string& Key) const;
  TTblData* FindTable(const std::string& Key) const;
  TViwData* FindView(const std::string& Key) const;
  TPrcData* FindProcedure(const std::string& Key) const;
  TTrgData* FindTrigger(const std::string& Key) const;
  TFldData* FindTableField(const std::string& TableKey, const std::string& FieldName) const;
  TFldData* FindViewField(const std::string& ViewKey, const std::string& ColumnName) const;
  // The input parameter of that name, else the output parameter.
  TFldData* FindProcParam(const std::string& ProcKey, const std::string& ParamName) const;
  TGnrData* FindGenerator(const std::string& Key) const;
  TExcData* FindException(const std::string& Key) const;
  TIdxData* FindIndex(const std::string& Key) const;
  TUdfData* FindUdf(const std::string& Key) const;
  TPkgData* FindPackage(const std::string& Key) const;
  // By exact name (letter case counts) and role kind.
  TRolData* FindRole(const std::string& Name) const;
  TRolData* FindLogin(const std::string& Name) const;
  TRolData* FindUser(const std::string& Name) const;
  TCtrData* FindConstraint(const std::string& Key) const;
  TSchData* FindSchema(const std::string& Key) const;
  TEvtData* FindEvent(const std::string& Key) const;

  // The creation script: clears MetaData and writes the header of the
  // collection's server kind and every object, kind by kind, each statement
  // followed by the terminator, in the collection's own dialect.
  void BuildMetaData() override;
  // Builds the creation script and appends its entries to Lines (null:
  // nothing is appended); MetaData is left empty.
  void GetMetaData(rtl::TStringList* Lines);
  using TCustomObjs::GetMetaData;

  TScriptOptions ScriptOptions;
  bool QuotedIdentState = false;  // QUOTED_IDENTIFIER last written by the creation script
  bool AnsiNullsState = false;    // ANSI_NULLS last written by the creation script

 private:
  // Pieces of the creation script.
  void WriteMetaDataHeader();
  void WriteSection(TKindList Kind, bool SessionFlags, bool UseCreateStatement, bool BlankAfter);
  void WriteSchemas();
  void WritePackages();
  void WriteConstraints();
  void WriteRoutines(TKindList Kind);
  void WriteProcedureStubs();
  bool HasPackageBodies() const;
  void BeginTermBlock();
  void EndTermBlock();
  void WriteObjectExtras(TDbObj* Obj);
  void SetMsSqlSessionFlags(bool QuotedIdent, bool AnsiNulls);
  bool WrittenWithTable(const TDbObj* Obj) const;
  void AddEntry(const std::string& Text) { MetaData.Add(Text); }

  TDbObj* FindIn(TKindList Kind, const std::string& Key) const;
  TRolData* FindRoleKind(const std::string& Name, std::uint8_t Kind) const;
};

}  // namespace xds
