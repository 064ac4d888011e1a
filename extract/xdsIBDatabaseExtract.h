// TIBDBExtract: the live reader of an InterBase/Firebird database. It
// connects through a connection component, probes which catalogue columns
// and relations the server has, runs one catalogue reader per object kind in
// a fixed order (collations, functions, domains, tables, views, generators,
// procedures and packages, triggers, indexes, exceptions, keys, checks,
// roles, grants) and hands every stored body to the body parser at the end.
// Everything it reads goes through the collection's AddObj, so the name masks
// and accept events filter every object.
//
// Extraction layer: reads the catalogue (extract/) into the schema model
// (schema/). The readers are split by kind: xdsIBExtractTables.cpp (types,
// functions, domains, tables, views), xdsIBExtractRoutines.cpp (generators,
// procedures, packages, exceptions), xdsIBExtractKeys.cpp (triggers,
// indexes, constraints, roles, grants).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/connection/xdsDBEngine.h"
#include "core/xdsClasses.h"
#include "schema/xdsCompObj.h"

namespace xds {

class TIBDBExtract;

// The parser that ParseBodies hands the stored bodies to: it links what each
// body uses (ParseBody), then links indexes, constraints, foreign-key
// targets, grants and roles and settles the grant classes (AfterParse).
class TIBBodyParser {
 public:
  virtual ~TIBBodyParser() = default;
  virtual void ParseBody(TDbObj* Obj) = 0;
  virtual void AfterParse() = 0;
  // The messages the parser recorded (appended to the extractor's list).
  virtual const TMsgManager* GetMessages() const = 0;
};

// Makes the body parser of one extraction, working on the extractor's
// collection with its error and log handlers and without progress lines.
using TIBBodyParserFactory = std::function<std::unique_ptr<TIBBodyParser>(TIBDBExtract& Extractor)>;
// Registers the factory (an empty one unregisters); returns the previous.
// Without a factory ParseBodies uses the InterBase/Firebird body parser
// (TIbExParser).
TIBBodyParserFactory SetIBBodyParserFactory(TIBBodyParserFactory Factory);

class TIBDBExtract : public TCustomExtract {
 public:
  // Progress maximum 16, position 0, DatabaseType dbInterBase.
  explicit TIBDBExtract(rtl::TComponent* AOwner = nullptr);
  ~TIBDBExtract() override;
  const char* ClassName() const override { return "TIBDBExtract"; }
  const rtl::TPropTable& PublishedProperties() const override;

  // The connection the catalogue is read through (not owned); cleared when
  // that component is destroyed.
  TXDSCustomConnection* GetXDSConnection() const { return FXDSConnection; }
  void SetXDSConnection(TXDSCustomConnection* Value);
  void SetDBStructure(TCustomDBStructure* Structure) override { TCustomExtract::SetDBStructure(Structure); }

  // Reads the database into the structure's collection (cleared first).
  // Returns true when every reader ran to its end (also when the stop flag
  // ended it early). False, with the error reported through DoErrorMessage
  // and recorded in the message list, when a link is missing, the connection
  // cannot be opened or a catalogue query fails; the objects read so far
  // stay. The connection is left disconnected in every case.
  bool ExtractDatabase() override;

  // A line to OnLogNextLine (not recorded in the message list).
  void Log(const std::string& Text);

  // The shared query; exists only during ExtractDatabase.
  TXDSQuery* GetQuery() const { return FQuery.get(); }

  // Catalogue features found by the probe; all false before it.
  bool HasRoles = false;
  bool HasFieldPrecision = false;
  bool HasArgumentPrecision = false;
  bool HasGeneratorDescription = false;
  bool HasRoleDescription = false;
  bool HasRoleSystemFlag = false;
  bool HasRelationType = false;
  bool HasUpdateRule = false;
  bool HasDeleteRule = false;
  bool HasParameterMechanism = false;
  bool HasParameterDefault = false;
  bool HasParameterCollation = false;
  bool HasParameterNullFlag = false;
  bool HasIdentityGenerator = false;
  bool HasIdentityType = false;
  bool HasParameterRelation = false;
  bool HasGeneratorIncrement = false;
  bool HasFunctionSource = false;
  bool HasArgumentName = false;
  bool HasArgumentDescription = false;
  bool HasPackages = false;
  bool HasProcedurePackageName = false;
  bool HasBaseCollation = false;

  // The step loop's progress; the position never passes the maximum.
  int ProgressMax() const { return FProgressMax; }
  int ProgressPosition() const { return FProgressPosition; }

  // The texts of the catalogue queries that depend on the probe's flags.
  std::string ProbeSQL() const;
  std::string BuildArgumentSQL(const std::string& FunctionName) const;
  std::string BuildForeignKeySQL() const;

  // Precision and scale of an exact numeric type (T field type, S sub-type,
  // P catalogue precision, C scale, K: the catalogue has a precision column);
  // NUMERIC or DECIMAL for the sub-types 1 and 2 and for a negative scale.
  void SetNumericPrecision(std::int32_t T, std::int32_t S, std::optional<std::int32_t> P, std::optional<std::int32_t> C,
                           TFldData& F, bool K) const;

  // The steps of ExtractDatabase.
  void ProbeCatalogFeatures();
  void ExtractKinds();
  void CopyConnectionOptions();
  void ParseBodies();

  // The catalogue readers, in step order.
  void ExtractCollations();
  void ExtractFunctions();
  void ExtractDomains();
  void ExtractTables();
  void ExtractViews();
  void ExtractGenerators();
  void ExtractProcedures();
  void ExtractPackages();
  void ExtractTriggers();
  void ExtractIndexes();
  void ExtractExceptions();
  void ExtractUniqueConstraints();
  void ExtractPrimaryKeys();
  void ExtractForeignKeys();
  void ExtractCheckConstraints();
  void ExtractRoles();
  void ExtractGrants();

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  // One function row of the functions query.
  void ExtractUdf(TXDSQuery& Row);
  void ExtractPsqlFunction(TXDSQuery& Row);
  // The argument query of a function, open on its first row.
  std::unique_ptr<TXDSQuery> OpenArguments(const std::string& FunctionName) const;
  // One argument row into F.
  void ReadArgument(TXDSQuery& Row, TFldData& F) const;

  TObjs* Objs() const;
  // A new query on the connection, owned by the caller; throws when the
  // connection makes none.
  std::unique_ptr<TXDSQuery> NewQuery() const;
  // The shared query, empty and closed; throws outside an extraction.
  TXDSQuery& Shared() const;
  bool IgnoreIBEObjects() const;
  // Per object: the full-log line, acceptance by name and kind, AddObj.
  // Returns true when the object was filed.
  bool AcceptAndAdd(std::unique_ptr<TDbObj> Obj, TDbObject Kind, const std::string& Name);
  // Level-1 stage events of a reader that counts its rows.
  int CountRows(const std::string& Caption, std::initializer_list<const char*> CountLines);
  void RowDone(const std::string& Name, int Number, int Count);
  void Advance();
  // Ends a reader's loop: true when the stop flag is set.
  static bool Stopped();

  TXDSCustomConnection* FXDSConnection = nullptr;
  std::unique_ptr<TXDSQuery> FQuery;
  int FProgressMax = 16;
  int FProgressPosition = 0;
};

// A copy of Text without its block comments ("/* */") and, with
// StripLineComments, its line comments ("--" to the line end); string
// literals and quoted names are copied whole. The copy ends at a #0.
std::string StripSQLComments(std::string_view Text, bool StripLineComments);
// A default source without its block comments and its leading "DEFAULT "
// (or "="), trimmed.
std::string NormalizeDefaultSource(std::string_view Text);
// The TDbObject of an object-type code of RDB$USER_PRIVILEGES.
TDbObject IBObjectTypeToDbObject(std::int32_t Code);

}  // namespace xds
