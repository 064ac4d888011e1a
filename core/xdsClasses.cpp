// Schema object base: names, keys, captions, dependency links and the create
// and drop walks that add statements to the collection's script executor.
#include "core/xdsClasses.h"

#include <algorithm>
#include <cstdlib>

#include "core/xdsMsg.h"
#include "core/xdsQuoting.h"

namespace xds {

using rtl::TStringList;

namespace {
TDescriptionSQLFunc& DescriptionRoutine() {
  static TDescriptionSQLFunc f = nullptr;
  return f;
}

bool IsKind(TDatabaseType K, std::initializer_list<TDatabaseType> Kinds) {
  return std::find(Kinds.begin(), Kinds.end(), K) != Kinds.end();
}
}  // namespace

std::string DefaultServerPassword() {
  const char* v = std::getenv("XDS_DEFAULT_PASSWORD");
  return v != nullptr ? std::string(v) : std::string("quillpond");
}

std::string CommentSafeText(std::string_view Text) {
  std::string r;
  r.reserve(Text.size() + 4);
  for (size_t i = 0; i < Text.size(); ++i) {
    char c = Text[i];
    r += c;
    if (i + 1 < Text.size()) {
      char n = Text[i + 1];
      if ((c == '*' && n == '/') || (c == '/' && n == '*')) r += ' ';
    }
  }
  return r;
}

std::string QuoteDbName(const std::string& Name, TDatabaseType DbType, TIBSQLServerVersionType SQLServerVersion,
                        TIBSQLDialectType SQLDialect) {
  if (DbType == dbInterBase && SQLDialect != 3) return Name;
  TQuoteNameFunc f = DialectQuoteRoutine(DbType);
  return f != nullptr ? f(Name, SQLServerVersion) : Name;
}

void SetDescriptionSQLRoutine(TDescriptionSQLFunc Func) { DescriptionRoutine() = Func; }
TDescriptionSQLFunc DescriptionSQLRoutine() { return DescriptionRoutine(); }

// ---------------------------------------------------------------------------
// TDbObj

TDbObj::TDbObj(TCustomObjs* AObjs) : Objs(AObjs) {}

TDbObj::~TDbObj() {
  // Mirrored links: every peer forgets its links to this object.
  for (int i = 0; i < UseOf.Count(); ++i) {
    TDbObj* peer = UseOfLink(i)->LinkedObj;
    if (peer != nullptr && peer != this) peer->DropLinksTo(this);
  }
  for (int i = 0; i < UseIn.Count(); ++i) {
    TDbObj* peer = UseInLink(i)->LinkedObj;
    if (peer != nullptr && peer != this) peer->DropLinksTo(this);
  }
  UseIn.Clear();
  UseOf.Clear();
  // Counterpart references in both directions.
  for (TDbObj* r : FRefBy)
    if (r->FRefObj == this) r->FRefObj = nullptr;
  FRefBy.clear();
  SetRefObj(nullptr);
  FObjName.clear();
}

void TDbObj::DropLinksTo(const TDbObj* Peer) {
  for (TStringList* l : {&UseIn, &UseOf})
    for (int i = l->Count() - 1; i >= 0; --i)
      if (static_cast<TDependObj*>(l->Objects(i))->LinkedObj == Peer) l->Delete(i);
}

TDependObj* TDbObj::UseInLink(int Index) const { return static_cast<TDependObj*>(UseIn.Objects(Index)); }
TDependObj* TDbObj::UseOfLink(int Index) const { return static_cast<TDependObj*>(UseOf.Objects(Index)); }

void TDbObj::SetRefObj(TDbObj* Value) {
  if (FRefObj == Value) return;
  if (FRefObj != nullptr) {
    auto& v = FRefObj->FRefBy;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  FRefObj = Value;
  if (Value != nullptr) Value->FRefBy.push_back(this);
}

void TDbObj::SetObjCreated(bool Value) {
  FObjCreated = Value;
  if (FRefObj != nullptr) FRefObj->FObjCreated = Value;
}

void TDbObj::SetObjName(const std::string& Value) {
  if (Objs != nullptr && GetDatabaseType() == dbMSSQL &&
      !Objs->MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers)
    FObjName = rtl::UpperCase(Value);
  else
    FObjName = Value;
}

void TDbObj::SetSchemaName(const std::string& Value) {
  if (Objs != nullptr && GetDatabaseType() == dbMSSQL &&
      !Objs->MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers)
    FSchemaName = rtl::UpperCase(Value);
  else
    FSchemaName = Value;
}

TDatabaseType TDbObj::GetDatabaseType() const {
  if (Objs == nullptr) return dbAbstract;
  if (Objs->UseTargetDialect && Objs->GetCounterpart() != nullptr) return Objs->GetCounterpart()->GetDatabaseType();
  return Objs->GetDatabaseType();
}

TIBServerOptions* TDbObj::GetIBServerOptions() const {
  if (Objs == nullptr) return nullptr;
  if (Objs->UseTargetDialect && Objs->GetCounterpart() != nullptr) return &Objs->GetCounterpart()->IBServerOptions;
  return &Objs->IBServerOptions;
}

TCmpObjSetType TDbObj::GetCompareObjects() const { return Objs != nullptr ? Objs->CompareObjects : AllCmpObjTypes; }

TCustomSQLExec* TDbObj::GetSQLExec() const { return Objs != nullptr ? Objs->SQLExec : nullptr; }

TUpdateDescriptionType TDbObj::GetUpdateDescriptionMode() const {
  TIBServerOptions* o = GetIBServerOptions();
  if (GetDatabaseType() == dbInterBase && o != nullptr) return o->GetIBCompareOptions()->UpdateDescriptionMode;
  return udDescribe;
}

bool TDbObj::UseInActive() const {
  for (int i = 0; i < UseIn.Count(); ++i) {
    TDependObj* d = UseInLink(i);
    if (d->Active && d->LinkedObj != nullptr && d->LinkedObj != this && d->LinkedObj->GetObjCreated()) return true;
  }
  return false;
}

bool TDbObj::UseOfActive() const {
  for (int i = 0; i < UseOf.Count(); ++i) {
    TDependObj* d = UseOfLink(i);
    if (d->Active && d->LinkedObj != nullptr && d->LinkedObj != this && !d->LinkedObj->GetObjCreated()) return true;
  }
  return false;
}

std::string TDbObj::GetKeyName() const {
  switch (GetDatabaseType()) {
    case dbMSSQL:
    case dbPostgreSQL: {
      std::string r = FObjName;
      if (FObjType == dboIndex) r = GetTableName() + "." + r;
      if (!FSchemaName.empty()) r = FSchemaName + "." + r;
      return r;
    }
    case dbSybaseASA:
      return (CreatorName.empty() ? std::string("DBA") : CreatorName) + "." + FObjName;
    case dbOracle:
    case dbDB2:
      return QualifiedName(FSchemaName, FObjName);
    default:
      return FObjName;
  }
}

std::string TDbObj::GetQualifiedName() const {
  TDatabaseType k = GetDatabaseType();
  if (k == dbSybaseASA && (FObjType == dboTable || FObjType == dboProcedure || FObjType == dboView)) {
    if (!CreatorName.empty()) return QuoteName(CreatorName) + "." + QuoteName(FObjName);
    return "DBA." + QuoteName(FObjName);
  }
  if (!IsKind(k, {dbOracle, dbMSSQL, dbPostgreSQL, dbDB2})) return QuoteName(FObjName);
  if (FObjType == dboField || FSchemaName.empty()) return QuoteName(FObjName);
  return QuoteName(FSchemaName) + "." + QuoteName(FObjName);
}

std::string TDbObj::GetCaption() const {
  if (FObjName.empty()) return SysName.empty() ? GetCreateSQL() : SysName;
  TDatabaseType k = GetDatabaseType();
  if (k == dbSybaseASA) return CreatorName.empty() ? FObjName : CreatorName + "." + FObjName;
  if (IsKind(k, {dbMSSQL, dbPostgreSQL, dbDB2})) return FObjType == dboField ? FObjName : GetQualifiedName();
  return FObjName;
}

std::string TDbObj::GetCompareText() const {
  std::string s = GetCreateSQL();
  if (!(GetDatabaseType() == dbPostgreSQL && FObjType == dboView)) return s;
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      r += ' ';
      ++i;
    } else if (s[i] == '\r' || s[i] == '\n') {
      r += ' ';
    } else {
      r += s[i];
    }
  }
  std::string c;
  c.reserve(r.size());
  for (char ch : r)
    if (!(ch == ' ' && !c.empty() && c.back() == ' ')) c += ch;
  return c;
}

std::string TDbObj::GetCreateStatement() const {
  if (TCustomSQLExec* e = GetSQLExec()) e->SetSchema(FSchemaName);
  return GetCreateSQL();
}

std::string TDbObj::GetAlterSQL() const { return "/* Alter <...> */"; }

std::string TDbObj::GetSourceDefinition() { return SourceDefinition.empty() ? GetCreateSQL() : SourceDefinition; }

std::string TDbObj::MakeComment(const std::string& Text) const {
  if (GetDatabaseType() == dbSybaseASA) {
    // A line comment: every further line of the text is commented too.
    std::vector<std::string> lines = rtl::SplitLines(Text);
    std::string r = "% ";
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) r += "\r\n% ";
      r += lines[i];
    }
    return r;
  }
  return "/* " + CommentSafeText(Text) + " */";
}

std::string TDbObj::QuoteName(const std::string& Name) const {
  if (Objs == nullptr) return Name;
  TDatabaseType k = GetDatabaseType();
  if (k == dbCustomOLEDB) return Name;
  TIBServerOptions* o = GetIBServerOptions();
  return QuoteDbName(Name, k, o->SQLServerVersion, o->SQLDialect);
}

std::string TDbObj::GetDropSQL() const {
  std::string r = "/* " + CommentSafeText(std::string("Drop: ") + FObjName + " (" + ClassName() + ")") + " */\r\n";
  std::string q = QuoteName(FObjName);
  switch (FObjType) {
    case dboFunction: return r + "DROP EXTERNAL FUNCTION " + q;
    case dboException: return r + "DROP EXCEPTION " + q;
    case dboIndex: return r + "DROP INDEX " + q;
    case dboDomain: return r + "DROP DOMAIN " + q;
    case dboField: return r + "ALTER TABLE " + QuoteName(GetTableName()) + " DROP " + q;
    case dboCollation: return r + "DROP COLLATION " + q;
    case dboRule: return r + "DROP RULE " + q;
    case dboDefault: return r + "DROP DEFAULT " + q;
    default: return r;
  }
}

std::string TDbObj::GetDescriptionSQL() const {
  if (!GetCompareObjects().Contains(coDescription)) return std::string();
  TDescriptionSQLFunc f = DescriptionRoutine();
  return f != nullptr ? f(*this) : std::string();
}

bool TDbObj::IsTableColumn() const {
  TDbObj* o = GetOwnerObject();
  return FObjType == dboField && o != nullptr && o->GetObjType() == dboTable;
}

void TDbObj::ActivateLinks(TStringList& List, bool Value) {
  for (int i = 0; i < List.Count(); ++i) static_cast<TDependObj*>(List.Objects(i))->Active = Value;
}

// Create walk. A link is switched off before the nested call it causes and an
// object already in its walk is not entered again, so cycles terminate.
void TDbObj::EmitCreate() {
  if (FInCreateWalk) return;
  FInCreateWalk = true;
  struct Guard {
    bool& f;
    ~Guard() { f = false; }
  } guard{FInCreateWalk};

  BeforeCreate();
  TCustomSQLExec* exec = GetSQLExec();
  TDatabaseType kind = GetDatabaseType();
  if (kind == dbPostgreSQL && exec != nullptr) exec->SetSchema(FSchemaName);
  if (!GetObjCreated()) {
    if (FObjType == dboProcedure) {
      if (exec != nullptr) exec->Add(GetCreateStatement(), stProcedure, FObjName, dboProcedure, odbCreate, "", "");
    } else if (FObjType == dboTrigger) {
      if (exec != nullptr) exec->Add(GetCreateStatement(), stTrigger, FObjName, dboTrigger, odbCreate, "", "");
      SetRestorableBody(Body);
      ActivateLinks(UseIn, false);
    } else {
      if (exec != nullptr)
        exec->Add(GetCreateStatement(), stStatement, GetQualifiedName(), FObjType, odbCreate,
                  FObjType == dboField ? GetTableName() : std::string(), "");
      SetObjCreated(true);
    }
    if (exec != nullptr && GetCompareObjects().Contains(coDescription)) {
      if (FObjType == dboField && !Description.empty()) exec->AddDescription(this);
      if (FObjType == dboProcedure) {
        if (!Description.empty()) exec->AddDescription(this);
        std::vector<TDbObj*> params;
        GetParts(params);
        for (TDbObj* p : params)
          if (!p->Description.empty()) exec->AddDescription(p);
      }
    }
    SetObjCreated(true);
  }
  AfterCreate();
}

void TDbObj::BeforeCreate() {
  if (FObjType == dboField) {
    std::string table = GetTableName();
    for (int i = 0; i < UseOf.Count(); ++i)
      if (UseOf.Strings(i) == table) UseOfLink(i)->Active = false;
  }
  TCustomSQLExec* exec = GetSQLExec();
  TDatabaseType kind = GetDatabaseType();
  // Index-based: nested walks never change this object's list.
  for (int i = 0; i < UseOf.Count(); ++i) {
    TDependObj* link = UseOfLink(i);
    TDbObj* used = link->LinkedObj;
    if (!link->Active || used == nullptr || used == this) continue;

    if (used->GetObjType() == dboTable) {
      link->Active = false;
      if (FObjType == dboField && !Body.empty()) {
        bool skip = true;
        for (int j = 0; j < UseOf.Count(); ++j) {
          TDbObj* c = UseOfLink(j)->LinkedObj;
          if (c != nullptr && c->GetObjType() == dboField && c->GetOwnerObject() == used && !c->Body.empty())
            skip = false;
        }
        bool previous = used->GetSkipComputed();
        used->SetSkipComputed(skip);
        used->EmitCreate();
        used->SetSkipComputed(previous);
      } else if (FObjType == dboTable) {
        if (used->GetObjName() != FObjName) used->EmitCreate();
      } else {
        used->EmitCreate();
      }
      continue;
    }
    if (used->GetObjCreated()) continue;

    if (used->IsTableColumn()) {
      link->Active = false;
      if (FObjType == dboTable && used->GetOwnerObject() == this) continue;
      if (!used->GetObjCreated()) used->EmitCreate();
      continue;
    }
    if (FObjType == dboTrigger && used->GetObjType() == dboView) {
      link->Active = false;
      used->EmitCreate();
      continue;
    }
    if (used->GetObjType() == dboProcedure) {
      link->Active = false;
      TCustomObjs* target = Objs != nullptr ? Objs->GetTargetObjs() : nullptr;
      int idx = 0;
      bool inTarget = target != nullptr && target->Prc.Find(used->GetKeyName(), idx);
      if (!inTarget) {
        if (kind == dbPostgreSQL || kind == dbSybaseASE || (kind == dbMSSQL && used->ReturnsTable())) {
          used->EmitCreate();
        } else {
          if (exec != nullptr)
            exec->Add(used->EmptyCreateText(), stProcedure, used->GetObjName(), dboProcedure, odbEmptyCreate, "",
                      "");
          used->SetBodyEmptied(true);
          used->SetObjCreated(true);
        }
      }
      continue;
    }
    if (used->GetObjType() == dboView) {
      link->Active = false;
      if (!(FObjType == dboView && used->GetObjName() == FObjName)) used->EmitCreate();
      continue;
    }
  }
}

// Drop walk; an object already in its drop walk is not entered again (views
// that use each other re-activate their links).
void TDbObj::EmitDrop() {
  if (!GetObjCreated() || FInDropWalk) return;
  TCustomObjs* master = Objs != nullptr ? Objs->GetMasterObjs() : nullptr;
  int idx = 0;
  if (master != nullptr) {
    if (FObjType == dboTable && master->Tbl.Find(GetKeyName(), idx)) return;
    if (FObjType == dboGenerator && master->Gnr.Find(GetKeyName(), idx)) return;
  }
  FInDropWalk = true;
  struct Guard {
    bool& f;
    ~Guard() { f = false; }
  } guard{FInDropWalk};

  BeforeDrop();
  if (GetObjCreated()) {
    if (FObjType == dboTable || FObjType == dboView) {
      std::vector<TDbObj*> cols;
      GetParts(cols);
      for (TDbObj* c : cols) c->SetObjCreated(false);
    }
    std::string name = FObjName;
    if (name.empty() && GetKindList() == klCtr) name = SysName;
    if (TCustomSQLExec* exec = GetSQLExec())
      exec->Add(GetDropSQL(), stStatement, name, FObjType, odbDrop,
                FObjType == dboField ? GetTableName() : std::string(), "");
    SetObjCreated(false);
  }
  AfterDrop();
}

void TDbObj::BeforeDrop() {
  if (FObjType == dboField) {
    std::string table = GetTableName();
    for (int i = 0; i < UseIn.Count(); ++i)
      if (UseIn.Strings(i) == table) UseInLink(i)->Active = false;
  }
  for (int i = 0; i < UseIn.Count(); ++i) {
    TDependObj* link = UseInLink(i);
    TDbObj* user = link->LinkedObj;
    if (user == nullptr) continue;
    if (user->GetObjType() == dboView && user->GetObjCreated())
      link->Active = true;
    else if (!user->GetObjCreated())
      link->Active = false;
  }
  for (int i = 0; i < UseIn.Count(); ++i) {
    TDependObj* link = UseInLink(i);
    TDbObj* user = link->LinkedObj;
    if (!link->Active || user == nullptr || user == this) continue;
    if (user->FInDropWalk) {
      link->Active = false;  // an outer walk is dropping it already
      continue;
    }
    TDbObject k = user->GetObjType();
    if (k == dboProcedure) {
      link->Active = false;
      if (user->GetDatabaseType() != dbSybaseASE && user->Body != user->EmptyBodyText()) user->EmptyBody(true);
    } else if (FObjType == dboView && k == dboField && !user->Body.empty()) {
      link->Active = false;
      user->EmitDrop();
    } else if (k == dboView) {
      link->Active = false;
      user->EmitDrop();
      user->SetObjCreated(false);
    } else if (k == dboTrigger) {
      link->Active = false;
      TDatabaseType uk = user->GetDatabaseType();
      if (uk == dbPostgreSQL || uk == dbSybaseASE) {
        user->EmitDrop();
      } else if (user->Body != user->EmptyBodyText()) {
        // The trigger's kind writes the statements (MySQL has no ALTER
        // TRIGGER) and marks it for the restore.
        user->EmptyBody(true);
      }
    } else if (k == dboGrant) {
      link->Active = false;
      user->SetObjCreated(false);
    }
  }
  if (FObjType == dboProcedure) {
    std::string empty = EmptyBodyText();
    if (Body != empty) Body = empty;
    ActivateLinks(UseOf, false);
  }
  for (int i = 0; i < UseIn.Count(); ++i) {
    TDependObj* link = UseInLink(i);
    TDbObj* user = link->LinkedObj;
    if (!link->Active || user == nullptr || user == this) continue;
    if (user->GetObjCreated() && user->GetObjType() != dboField) {
      link->Active = false;
      user->EmitDrop();
    }
  }
}

std::string TDependObj::GetCaption() const { return LinkedObj != nullptr ? LinkedObj->GetCaption() : GetObjName(); }

}  // namespace xds
