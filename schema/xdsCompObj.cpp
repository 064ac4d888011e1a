// TObjs (see xdsCompObj.h): lookups, the definition snapshot and clearing of
// one database's collection, and the creation script.
#include "schema/xdsCompObj.h"

#include <functional>
#include <unordered_set>
#include <vector>

#include "schema/xdsDescriptions.h"

namespace xds {

void TObjs::Clear() { TCustomObjs::Clear(); }

void TObjs::SaveDefinitions() {
  // After a pairing (and a conversion before it): names may have changed.
  InvalidateIndexes();
  for (TKindList k : {klViw, klPrc, klTrg}) {
    rtl::TStringList& l = List(k);
    for (int i = 0; i < l.Count(); ++i) {
      TDbObj* o = static_cast<TDbObj*>(l.Objects(i));
      o->SourceDefinition = o->GetCreateSQL();
      o->CurrentDefinition = o->GetCreateSQL();
    }
  }
}

TDbObj* TObjs::FindIn(TKindList Kind, const std::string& Key) const {
  const rtl::TStringList& l = List(Kind);
  int i = 0;
  return l.Find(Key, i) ? static_cast<TDbObj*>(l.Objects(i)) : nullptr;
}

TDmnData* TObjs::FindDomain(const std::string& Key) const { return static_cast<TDmnData*>(FindIn(klDmn, Key)); }
TTblData* TObjs::FindTable(const std::string& Key) const { return static_cast<TTblData*>(FindIn(klTbl, Key)); }
TViwData* TObjs::FindView(const std::string& Key) const { return static_cast<TViwData*>(FindIn(klViw, Key)); }
TPrcData* TObjs::FindProcedure(const std::string& Key) const { return static_cast<TPrcData*>(FindIn(klPrc, Key)); }
TTrgData* TObjs::FindTrigger(const std::string& Key) const { return static_cast<TTrgData*>(FindIn(klTrg, Key)); }
TGnrData* TObjs::FindGenerator(const std::string& Key) const { return static_cast<TGnrData*>(FindIn(klGnr, Key)); }
TExcData* TObjs::FindException(const std::string& Key) const { return static_cast<TExcData*>(FindIn(klExc, Key)); }
TIdxData* TObjs::FindIndex(const std::string& Key) const { return static_cast<TIdxData*>(FindIn(klIdx, Key)); }
TUdfData* TObjs::FindUdf(const std::string& Key) const { return static_cast<TUdfData*>(FindIn(klUdf, Key)); }
TPkgData* TObjs::FindPackage(const std::string& Key) const { return static_cast<TPkgData*>(FindIn(klPkg, Key)); }
TCtrData* TObjs::FindConstraint(const std::string& Key) const { return static_cast<TCtrData*>(FindIn(klCtr, Key)); }
TSchData* TObjs::FindSchema(const std::string& Key) const { return static_cast<TSchData*>(FindIn(klSch, Key)); }
TEvtData* TObjs::FindEvent(const std::string& Key) const { return static_cast<TEvtData*>(FindIn(klEvt, Key)); }

TFldData* TObjs::FindTableField(const std::string& TableKey, const std::string& FieldName) const {
  TTblData* t = FindTable(TableKey);
  if (t == nullptr) return nullptr;
  int i = t->Fields.IndexOf(FieldName);
  return i < 0 ? nullptr : t->Field(i);
}

TFldData* TObjs::FindViewField(const std::string& ViewKey, const std::string& ColumnName) const {
  TViwData* v = FindView(ViewKey);
  if (v == nullptr) return nullptr;
  int i = v->Columns.IndexOf(ColumnName);
  return i < 0 ? nullptr : v->Column(i);
}

TFldData* TObjs::FindProcParam(const std::string& ProcKey, const std::string& ParamName) const {
  TPrcData* p = FindProcedure(ProcKey);
  if (p == nullptr) return nullptr;
  int i = p->InParams.IndexOf(ParamName);
  if (i >= 0) return static_cast<TFldData*>(p->InParams.Objects(i));
  i = p->OutParams.IndexOf(ParamName);
  return i < 0 ? nullptr : static_cast<TFldData*>(p->OutParams.Objects(i));
}

TRolData* TObjs::FindRoleKind(const std::string& Name, std::uint8_t Kind) const {
  const rtl::TStringList& l = Rol;
  for (int i = 0; i < l.Count(); ++i) {
    auto* r = dynamic_cast<TRolData*>(static_cast<TDbObj*>(l.Objects(i)));
    if (r != nullptr && r->RoleKind == Kind && r->GetObjName() == Name) return r;
  }
  return nullptr;
}

TRolData* TObjs::FindRole(const std::string& Name) const { return FindRoleKind(Name, rkRole); }
TRolData* TObjs::FindLogin(const std::string& Name) const { return FindRoleKind(Name, rkLogin); }
TRolData* TObjs::FindUser(const std::string& Name) const { return FindRoleKind(Name, rkUser); }

}  // namespace xds

// ---------------------------------------------------------------------------
// The creation script of the collection.

namespace xds {

namespace {
const char* const MetaCRLF = "\r\n";

// The views of a list, each after the views it uses (views using each other
// keep their key order).
std::vector<TDbObj*> ViewsInDependencyOrder(const rtl::TStringList& Views) {
  std::vector<TDbObj*> order;
  std::unordered_set<const TDbObj*> seen;
  std::function<void(TDbObj*)> visit = [&](TDbObj* V) {
    if (!seen.insert(V).second) return;
    for (int i = 0; i < V->UseOf.Count(); ++i) {
      TDbObj* used = V->UseOfLink(i)->LinkedObj;
      if (used != nullptr && used != V && used->GetObjType() == dboView && used->Objs == V->Objs) visit(used);
    }
    order.push_back(V);
  };
  for (int i = 0; i < Views.Count(); ++i) visit(static_cast<TDbObj*>(Views.Objects(i)));
  return order;
}

// The collection's error path is its extractor's; without one the error
// goes to the collection's executor, else to the host.
void ReportUnwritable(TObjs& O, const TDbObj& Obj, const std::string& Text) {
  if (O.Structure != nullptr && O.Structure->Extractor != nullptr)
    O.DoErrorMessage(Text);
  else
    ReportScriptError(Obj, Text);
}
}  // namespace

void TObjs::GetMetaData(rtl::TStringList* Lines) {
  MetaData.Clear();
  BuildMetaData();
  if (Lines != nullptr)
    for (int i = 0; i < MetaData.Count(); ++i) Lines->Add(MetaData.Strings(i));
  MetaData.Clear();
}

void TObjs::BuildMetaData() {
  RegisterDescriptionStatements();
  TIBCompareOptions* ibc = IBServerOptions.GetIBCompareOptions();
  const TUpdateDescriptionType remembered = ibc->UpdateDescriptionMode;
  // The script runs through a client, not as system-table updates:
  // COMMENT ON where the server has it (Firebird 2 on), else DESCRIBE.
  if (GetDatabaseType() == dbInterBase && remembered == udSysTables) {
    const TIBSQLServerVersionType v = IBServerOptions.SQLServerVersion;
    const bool comment = v == st_Firebird_20 || v == st_Firebird_21 || v == st_Firebird_25 || v == st_Firebird_30 ||
                         v == st_Firebird_40;
    ibc->UpdateDescriptionMode = comment ? udComment : udDescribe;
  }
  // The script is written in the collection's own dialect, also while the
  // comparer has it write in the target's.
  struct Restore {
    TObjs& O;
    TIBCompareOptions* C;
    TUpdateDescriptionType Mode;
    bool TargetDialect;
    ~Restore() {
      O.QuotedIdentState = false;
      O.AnsiNullsState = false;
      C->UpdateDescriptionMode = Mode;
      O.UseTargetDialect = TargetDialect;
    }
  } restore{*this, ibc, remembered, UseTargetDialect};
  UseTargetDialect = false;

  MetaData.Clear();
  QuotedIdentState = false;
  AnsiNullsState = false;
  const TDatabaseType k = GetDatabaseType();
  ScriptTerminator = (k == dbSybaseASA || k == dbMSSQL || k == dbSybaseASE) ? "\r\ngo" : ";";

  WriteMetaDataHeader();
  AddEntry("");
  WriteSchemas();
  AddEntry("");
  WriteSection(klUdf, false, false, true);
  AddEntry("");
  WriteSection(klClt, true, true, false);
  AddEntry("");
  WriteSection(klDmn, true, false, true);
  WriteSection(klTbl, true, false, true);
  WriteSection(klIdx, true, false, false);
  WritePackages();
  WriteConstraints();
  WriteSection(klExc, true, false, true);
  AddEntry("");
  WriteSection(klGnr, true, false, false);
  AddEntry("");
  // Firebird checks what a body uses when the routine is created: one SET
  // TERM block holds the procedures with empty bodies, the views (which may
  // select from them), the package bodies and then the procedures' own
  // bodies, so that procedures, views and packages may use each other in
  // any order.
  const bool ibRoutines = k == dbInterBase && (Prc.Count() > 0 || HasPackageBodies());
  if (ibRoutines) {
    BeginTermBlock();
    WriteProcedureStubs();
  }
  for (TDbObj* v : ViewsInDependencyOrder(Viw)) {
    SetMsSqlSessionFlags(v->MsQuotedIdent, v->MsAnsiNulls);
    AddEntry(v->GetCreateSQL() + ScriptTerminator);
    AddEntry("");
    WriteObjectExtras(v);
  }
  WriteRoutines(klPrc);
  if (ibRoutines) EndTermBlock();
  // PostgreSQL operators and operator classes stand on the functions.
  if (k == dbPostgreSQL) {
    WriteSection(klOpr, false, false, true);
    WriteSection(klOpc, false, false, true);
  }
  WriteRoutines(klTrg);
  AddEntry("");
  WriteSection(klEvt, true, true, false);
  WriteSection(klRol, true, true, false);
  AddEntry("");
  WriteSection(klGnt, false, true, false);
  AddEntry("");
}

// A MySQL CREATE TABLE writes the table's primary and unique keys and its
// indexes inline; the script must not add them a second time.
bool TObjs::WrittenWithTable(const TDbObj* Obj) const {
  if (GetDatabaseType() != dbMySQL || Obj == nullptr) return false;
  const TTblData* t = FindTable(Obj->GetTableName());
  if (t == nullptr || t->Fields.Count() == 0) return false;
  if (Obj->GetKindList() == klIdx) return !static_cast<const TIdxData*>(Obj)->NotMadeOnServer();
  auto* c = dynamic_cast<const TCtrData*>(Obj);
  return c != nullptr && (c->ConstraintType == ctPrimaryKey || c->ConstraintType == ctUnique);
}

void TObjs::WriteSection(TKindList Kind, bool SessionFlags, bool UseCreateStatement, bool BlankAfter) {
  rtl::TStringList& l = List(Kind);
  for (int i = 0; i < l.Count(); ++i) {
    TDbObj* o = static_cast<TDbObj*>(l.Objects(i));
    if (WrittenWithTable(o)) continue;
    if (SessionFlags) SetMsSqlSessionFlags(o->MsQuotedIdent, o->MsAnsiNulls);
    if (Kind == klIdx && static_cast<TIdxData*>(o)->NotMadeOnServer()) {
      AddEntry(static_cast<TIdxData*>(o)->NotMadeComment());
      continue;
    }
    std::string text;
    try {
      text = UseCreateStatement ? o->GetCreateStatement() : o->GetCreateSQL();
    } catch (const rtl::Exception& e) {
      // An object no server can take is reported, marked in the script
      // and left out; the rest is written.
      ReportUnwritable(*this, *o, e.what());
      AddEntry("/* " + CommentSafeText(e.what()) + " */");
      continue;
    }
    // An object with nothing to write (a grant that names no privilege, a
    // built-in user) gets no entry.
    if (text.empty()) continue;
    AddEntry(text + ScriptTerminator);
    // An inactive index is made and then switched off.
    if (Kind == klIdx && !static_cast<TIdxData*>(o)->Active)
      AddEntry("ALTER INDEX " + o->QuoteName(o->GetObjName()) + " INACTIVE" + ScriptTerminator);
    if (BlankAfter) AddEntry("");
    WriteObjectExtras(o);
  }
}

void TObjs::WriteSchemas() {
  const TDatabaseType k = GetDatabaseType();
  for (int i = 0; i < Sch.Count(); ++i) {
    TDbObj* o = static_cast<TDbObj*>(Sch.Objects(i));
    const bool skip = (k == dbPostgreSQL && o->GetObjName() == "public") ||
                      (k == dbMSSQL && o->GetObjName() == o->SysName);
    if (!skip) {
      AddEntry(o->GetCreateSQL() + ScriptTerminator);
      AddEntry("");
    }
    WriteObjectExtras(o);
  }
}

void TObjs::WritePackages() {
  // Firebird: the headers, which use only domains and tables; the views and
  // routines may then call the packages' routines. The bodies come with the
  // procedures' bodies (WriteRoutines).
  if (GetDatabaseType() == dbInterBase) {
    if (Pkg.Count() == 0) return;
    BeginTermBlock();
    for (int i = 0; i < Pkg.Count(); ++i) {
      auto* o = static_cast<TPkgData*>(Pkg.Objects(i));
      AddEntry(o->HeaderText() + ScriptTerminator);
      AddEntry("");
      WriteObjectExtras(o);
    }
    EndTermBlock();
    return;
  }
  // Oracle packages: header and body, each closed by "/".
  if (GetDatabaseType() != dbOracle) return;
  for (int i = 0; i < Pkg.Count(); ++i) {
    auto* o = static_cast<TPkgData*>(Pkg.Objects(i));
    AddEntry(o->HeaderText() + MetaCRLF + "/");
    AddEntry("");
    if (o->Body.empty()) continue;
    AddEntry(o->BodyText() + MetaCRLF + "/");
    AddEntry("");
  }
}

void TObjs::WriteConstraints() {
  std::vector<std::uint8_t> passes;
  if (GetDatabaseType() == dbMSSQL) passes.push_back(5);
  for (std::uint8_t t : {0, 1, 2, 3}) passes.push_back(t);
  for (std::uint8_t type : passes) {
    for (int i = 0; i < Ctr.Count(); ++i) {
      auto* c = dynamic_cast<TCtrData*>(static_cast<TDbObj*>(Ctr.Objects(i)));
      if (c == nullptr || c->ConstraintType != type || WrittenWithTable(c)) continue;
      if (!c->GetObjName().empty()) AddEntry("/* " + CommentSafeText(c->GetObjName()) + " */");
      if (!c->SysName.empty()) AddEntry("/* " + CommentSafeText(c->SysName) + " */");
      SetMsSqlSessionFlags(c->MsQuotedIdent, c->MsAnsiNulls);
      AddEntry(c->GetCreateSQL() + ScriptTerminator);
      AddEntry("");
    }
  }
}

void TObjs::BeginTermBlock() {
  AddEntry(std::string("SET TERM ^ ;") + MetaCRLF);
  ScriptTerminator = "\r\n^";
}

void TObjs::EndTermBlock() {
  AddEntry(std::string("SET TERM ; ^") + MetaCRLF);
  ScriptTerminator = ";";
}

bool TObjs::HasPackageBodies() const {
  for (int i = 0; i < Pkg.Count(); ++i)
    if (!static_cast<TPkgData*>(Pkg.Objects(i))->Body.empty()) return true;
  return false;
}

void TObjs::WriteProcedureStubs() {
  for (int i = 0; i < Prc.Count(); ++i) {
    AddEntry(static_cast<TDbObj*>(Prc.Objects(i))->EmptyCreateText() + ScriptTerminator);
    AddEntry("");
  }
}

void TObjs::WriteRoutines(TKindList Kind) {
  rtl::TStringList& l = List(Kind);
  const TDatabaseType k = GetDatabaseType();
  // Firebird procedures stand as stubs already, inside the block that
  // BuildMetaData opened: the package bodies come first, then each
  // procedure's own body.
  const bool stubbed = k == dbInterBase && Kind == klPrc;
  const bool block = k == dbInterBase && !stubbed && l.Count() > 0;
  if (block) {
    BeginTermBlock();
  } else if (k == dbOracle) {
    ScriptTerminator = "\r\n/";
  }
  for (int i = 0; stubbed && i < Pkg.Count(); ++i) {
    auto* p = static_cast<TPkgData*>(Pkg.Objects(i));
    if (p->Body.empty()) continue;
    AddEntry(p->BodyText() + ScriptTerminator);
    AddEntry("");
  }
  // PostgreSQL checks the bodies of SQL functions unless told not to.
  if (k == dbPostgreSQL && Kind == klPrc && l.Count() > 0) {
    AddEntry("SET check_function_bodies = false" + ScriptTerminator);
    AddEntry("");
  }
  // Within DELIMITER // a MySQL routine ends with "//".
  const std::string term = k == dbMySQL ? std::string("\r\n//") : ScriptTerminator;
  for (int i = 0; i < l.Count(); ++i) {
    TDbObj* o = static_cast<TDbObj*>(l.Objects(i));
    SetMsSqlSessionFlags(o->MsQuotedIdent, o->MsAnsiNulls);
    if (k == dbMySQL) AddEntry("DELIMITER //");
    AddEntry((stubbed ? o->GetAlterSQL() : o->GetCreateSQL()) + term);
    if (k == dbMySQL) AddEntry("DELIMITER ;");
    AddEntry("");
    WriteObjectExtras(o);
  }
  if (block) {
    EndTermBlock();
  } else if (k == dbOracle) {
    ScriptTerminator = ";";
  }
}

void TObjs::WriteObjectExtras(TDbObj* Obj) {
  if (Obj == nullptr) return;
  if (GetDatabaseType() == dbPostgreSQL && !Obj->CreatorName.empty()) {
    std::string word;
    std::string tail;
    // A schema's own kind stays dboUnknown: it is known by its list.
    switch (Obj->GetKindList() == klSch ? dboSchema : Obj->GetObjType()) {
      case dboSchema:
        if (Obj->GetObjName() != "public") word = "ALTER SCHEMA";
        break;
      case dboTable: word = "ALTER TABLE"; break;
      case dboDomain: {
        auto* d = dynamic_cast<TDmnData*>(Obj);
        word = d != nullptr && d->IsPGType() ? "ALTER TYPE" : "ALTER DOMAIN";
        break;
      }
      case dboProcedure:
        word = "ALTER FUNCTION";
        if (auto* p = dynamic_cast<TPrcData*>(Obj)) tail = p->ParamListText(false);
        break;
      case dboOperator: word = "ALTER OPERATOR"; break;
      case dboOperatorClass:
        word = "ALTER OPERATOR CLASS";
        tail = " USING " + static_cast<TOpcData*>(Obj)->IndexMethod;
        break;
      case dboView: word = "ALTER VIEW"; break;
      default: break;
    }
    if (!word.empty()) {
      // An operator is named by its symbol (never quoted) and its operand types.
      auto* opr = dynamic_cast<TOprData*>(Obj);
      const std::string what = opr != nullptr ? opr->QualifiedSymbol() + opr->ArgsText() : Obj->GetQualifiedName();
      AddEntry(word + " " + what + tail + " OWNER TO " + Obj->CreatorName + ScriptTerminator);
      AddEntry("");
    }
  }
  if (!Obj->Description.empty()) {
    const std::string d = Obj->GetDescriptionSQL();
    if (!d.empty()) {
      AddEntry(d + ScriptTerminator);
      AddEntry("");
    }
  }
  std::vector<TDbObj*> parts;
  if (Obj->GetObjType() == dboTable || Obj->GetObjType() == dboProcedure) Obj->GetParts(parts);
  for (TDbObj* p : parts)
    if (!p->Description.empty()) WriteObjectExtras(p);
}

void TObjs::SetMsSqlSessionFlags(bool QuotedIdent, bool AnsiNulls) {
  if (GetDatabaseType() != dbMSSQL) return;
  if (QuotedIdent != QuotedIdentState) {
    AddEntry(std::string("SET QUOTED_IDENTIFIER ") + (QuotedIdent ? "ON" : "OFF") + ScriptTerminator + MetaCRLF);
    QuotedIdentState = QuotedIdent;
  }
  if (AnsiNulls != AnsiNullsState) {
    AddEntry(std::string("SET ANSI_NULLS ") + (AnsiNulls ? "ON" : "OFF") + ScriptTerminator + MetaCRLF);
    AnsiNullsState = AnsiNulls;
  }
}

void TObjs::WriteMetaDataHeader() {
  const std::string& T = ScriptTerminator;
  const std::string end = T + MetaCRLF;
  const TConnectionOptions& co = ConnectionOptions;
  switch (GetDatabaseType()) {
    case dbInterBase: {
      const TIBDatabaseOptions& db = *IBServerOptions.GetIBDatabaseOptions();
      const std::string names = IBServerOptions.SetNamesStatement();
      if (ScriptOptions.DBCharSet && !names.empty()) AddEntry(names + end);
      if (ScriptOptions.SQLDialect && IBServerOptions.SQLDialect == 3) AddEntry("SET SQL DIALECT 3" + end);
      if (ScriptOptions.Connect && !co.DatabaseName.empty()) {
        // The database is named by a string literal; no password is written.
        std::string s = "CREATE DATABASE " + rtl::QuotedStr(co.DatabaseName);
        if (!co.UserName.empty()) s += std::string(MetaCRLF) + " USER " + rtl::QuotedStr(co.UserName);
        if (db.PageSize != 0) s += std::string(MetaCRLF) + "PAGE_SIZE " + rtl::IntToStr(db.PageSize);
        if (!IBServerOptions.GetDBCharSet().empty())
          s += "  DEFAULT CHARACTER SET " + IBServerOptions.GetDBCharSet();
        AddEntry(s + end);
      }
      if (db.ODSMajorVersion != 0)
        AddEntry("/* Server Version: " + CommentSafeText(db.ServerVersion) + ".  ODS Version: " +
                 rtl::IntToStr(db.ODSMajorVersion) + "." + rtl::IntToStr(db.ODSMinorVersion) + ". */" + MetaCRLF);
      break;
    }
    case dbMySQL:
      if (ScriptOptions.Connect && !co.DatabaseName.empty()) AddEntry("USE " + co.DatabaseName + end);
      break;
    case dbOracle:
      if (ScriptOptions.Connect && !co.UserName.empty() && !co.Password.empty())
        AddEntry("-- CONNECT " + co.UserName + "/*****@" + co.DatabaseName + end);
      break;
    case dbMSSQL:
      if (ScriptOptions.Connect && !co.DatabaseName.empty()) AddEntry("USE " + co.DatabaseName + end);
      QuotedIdentState = true;
      AnsiNullsState = true;
      SetMsSqlSessionFlags(false, false);
      break;
    case dbPostgreSQL:
      if (!co.DatabaseName.empty()) AddEntry("/* Database: " + CommentSafeText(co.DatabaseName) + " */" + MetaCRLF);
      break;
    case dbSybaseASE: {
      const TASEDatabaseOptions& ase = *ASEServerOptions.GetASEDatabaseOptions();
      for (const std::string& l : ase.InfoCommentLines(co.DatabaseName)) AddEntry(l);
      if (!ase.ServerText.empty()) AddEntry("");
      if (ScriptOptions.Connect && !co.DatabaseName.empty()) {
        const std::string& n = co.DatabaseName;
        AddEntry("use " + n + end);
        AddEntry("use master" + end);
        AddEntry("if exists( select 1 from master.dbo.sysdatabases where name = " + rtl::QuotedStr(n) + ")" +
                 MetaCRLF + "  drop database " + n + end);
        AddEntry("create database " + n + end);
        AddEntry("use " + n + end);
        bool any = false;
        for (int i = 0; i < ASEDBOptionCount; ++i) {
          if (!ase.DBOptions.Contains(static_cast<std::uint8_t>(i))) continue;
          any = true;
          AddEntry("exec master.dbo.sp_dboption " + n + ", " + rtl::QuotedStr(TASEDatabaseOptions::OptionName(i)) +
                   ", True" + end);
        }
        if (any) AddEntry("checkpoint" + end);
      }
      break;
    }
    default: break;
  }
}

}  // namespace xds
