// TPrcData: a stored procedure or function of every server kind with its
// parameters; TMemberPrcData: a member routine of an Oracle object type.
// Renders the CREATE, ALTER and DROP texts per server kind, and the two texts
// the dependency handling rests on: the empty body of the routine and the
// statement that creates it with that body. A routine whose body uses
// something about to change is given the empty body first (EmptyBody) and
// its real body is restored later by the procedure compare steps
// (schema/xdsComp_Prc.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/xdsClasses.h"
#include "schema/xdsEmptiedBody.h"
#include "schema/xdsFldData.h"

namespace xds {

// MySQL routine characteristics (bit n of TPrcData::Characteristics).
enum TMySQLCharacteristic : std::uint8_t {
  mcLanguageSQL = 0,
  mcDeterministic = 1,
  mcNotDeterministic = 2,
  mcContainsSQL = 3,
  mcNoSQL = 4,
  mcReadsSQLData = 5,
  mcModifiesSQLData = 6,
  mcSecurityDefiner = 7,
  mcSecurityInvoker = 8,
};
static_assert(mcSecurityInvoker == 8);
using TMySQLCharacteristics = rtl::Set<TMySQLCharacteristic, std::uint16_t>;

class TPrcData : public TDbObj {
 public:
  explicit TPrcData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboProcedure; }
  const char* ClassName() const override { return "TPrcData"; }
  TKindList GetKindList() const override { return klPrc; }

  // The key; PostgreSQL adds the parameter types (overloads get their own
  // keys), MS SQL Server the group number.
  std::string GetKeyName() const override;
  std::string GetCaption() const override { return GetKeyName(); }
  // CREATE text of the effective server kind with the current Body; empty
  // for the kinds without routines here (DB2 and the desktop kinds).
  std::string GetCreateSQL() const override;
  // The text that replaces the routine's body in place (PostgreSQL and
  // Oracle: CREATE OR REPLACE). MySQL has no such statement: the steps write
  // DROP and CREATE there (AddAlterStatements).
  std::string GetAlterSQL() const override;
  std::string GetDropSQL() const override;
  // Creates the views the routine uses first, re-creating a changed one.
  void BeforeCreate() override;
  // Drops the computed columns that use the routine.
  void BeforeDrop() override;

  void GetParts(std::vector<TDbObj*>& Parts) const override {
    for (const rtl::TStringList* l : {&InParams, &OutParams})
      for (int i = 0; i < l->Count(); ++i) Parts.push_back(static_cast<TDbObj*>(l->Objects(i)));
  }
  // An MS SQL Server function that returns a table.
  bool ReturnsTable() const override;
  // The body that uses nothing, in the routine's own language.
  std::string EmptyBodyText() const override;
  // The CREATE statement of the routine with its empty body (a stub).
  std::string EmptyCreateText() const override;
  // Gives a created routine its empty body (no statement when it has it
  // already): its links to what it uses go inactive, the master routine of
  // its name is marked body-emptied (a routine the master lacks is marked
  // itself, so that its own body is restored), and with WithStatement the
  // replacing statements are added and CurrentDefinition follows.
  void EmptyBody(bool WithStatement) override;
  // Sets the mark here and on the counterpart.
  void SetBodyEmptied(bool Value) override;

  // ALTER FUNCTION / ALTER PROCEDURE with the empty body.
  std::string EmptyAlterText() const;
  // The parameter list of the effective server kind; WithResult asks for
  // the result clause.
  std::string ParamListText(bool WithResult) const;
  // Adds the statements that give the target the routine with its current
  // Body: the ALTER text, or for MySQL DROP (odbDrop) and CREATE (Op). Every
  // statement has kind stProcedure and object name ObjName.
  void AddAlterStatements(TDbOperation Op) const;
  // True while the routine holds the empty body the script gave it and its
  // own body has not been written back (RestoreOwnBody).
  bool HasSavedBody() const { return FSavedBody.Saved(); }
  // Writes back the body the routine had before EmptyBody (a target routine
  // the master lacks and that stays); nothing without a saved body.
  void RestoreOwnBody();

  // Appends a parameter (owned by the routine) to InParams or OutParams.
  TFldData* AddParam(std::unique_ptr<TFldData> Fld, bool Output) {
    Fld->TableName = GetObjName();
    Fld->OwnerObject = this;
    TFldData* f = Fld.get();
    (Output ? OutParams : InParams).AddObject(f->GetObjName(), Fld.release());
    return f;
  }
  TFldData* InParam(int Index) const { return static_cast<TFldData*>(InParams.Objects(Index)); }
  TFldData* OutParam(int Index) const { return static_cast<TFldData*>(OutParams.Objects(Index)); }
  // Frees the parameters of both lists.
  void ClearParams() {
    InParams.Clear();
    OutParams.Clear();
  }

  bool BodyEmptied = false;          // the script emptied the body; it is restored later
  rtl::TStringList InParams{true};   // parameter name -> owned TFldData, in declaration order
  rtl::TStringList OutParams{true};  // result columns, or the return value of a function
  bool TableResult = false;          // MS SQL Server function RETURNS TABLE
  std::int32_t ProcNumber = 0;       // MS SQL Server / ASE group number; 0 none
  bool IsFunction = false;
  std::string ObjFile;  // PostgreSQL function in an object file
  std::string LinkSymbol;
  std::string Language;            // ASE external routine language; PostgreSQL LANGUAGE
  std::string FunctionAttributes;  // PostgreSQL words after LANGUAGE
  bool NullOnNullInput = false;    // ASE "returns null on null input"; PostgreSQL STRICT
  std::string ReturnTypeText;      // PostgreSQL result type; wins over OutParams
  bool ReturnsSet = false;         // PostgreSQL RETURNS SETOF
  std::string WithOptions;         // MS SQL Server / ASE WITH options as written
  bool ModifiesSqlData = false;    // ASE external routine
  std::int32_t DynamicResultSets = 0;
  bool ExtDeterministic = false;
  bool Exportable = false;
  std::string ParameterStyle;
  std::string ExternalName;
  TMySQLCharacteristics Characteristics;

  // The dialect texts, each with the given body.
  std::string IBCreateText(const std::string& ABody) const;
  std::string ASACreateText(const std::string& ABody) const;
  std::string MySQLCreateText(const std::string& ABody) const;
  std::string ServerCreateText(const std::string& ABody) const;
  std::string OracleCreateText(const std::string& ABody) const;
  std::string PGCreateText(const std::string& ABody) const;
  // CREATE text of the effective kind with the given body.
  std::string CreateTextWith(const std::string& ABody) const;

 private:
  // Owner "." name for the SQL Anywhere DROP text and stubs ("DBA" for no owner).
  std::string ASAOwnerName() const;

  TSavedBody FSavedBody;
};

// A member procedure or function of an Oracle object type.
class TMemberPrcData : public TPrcData {
 public:
  explicit TMemberPrcData(TCustomObjs* AObjs = nullptr) : TPrcData(AObjs) {}
  const char* ClassName() const override { return "TMemberPrcData"; }
  // The member declaration as written inside the type.
  std::string GetCreateSQL() const override;

  std::string OwnerTypeName;
  std::string ArgumentText;  // the parenthesised argument list as written
  TTypeDirective Directive;
};

// The text between the dollar quotes of a PostgreSQL body: "$$", or the
// first tag "$xds$", "$xds1$", ... that cannot end the body early.
std::string PGDollarTag(const std::string& Body);

}  // namespace xds
