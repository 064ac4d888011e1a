// TObjs: lookups, definition snapshot and clearing of one database's collection.
#include "schema/xdsCompObj.h"

namespace xds {

void TObjs::Clear() { TCustomObjs::Clear(); }

void TObjs::SaveDefinitions() {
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
