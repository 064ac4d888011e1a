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
// The single process-wide slot for the description routine. It is returned by reference, so the
// setter and the getter below share it. It stays null until a routine is set, and
// GetDescriptionSQL then yields empty text.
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

// InterBase names are quoted only in dialect 3, because dialect 1 reads double quotes as string
// delimiters. A database type without a quoting routine also gets its name back unchanged.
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
  // Every peer forgets its links to this object: each link of a pair takes
  // its mirror with it; for a link made by hand the peer is searched.
  std::vector<TDbObj*> searched;
  // The peers must be gathered before the lists are cleared, since the links that name them are
  // gone afterwards. Peers of mirrored links are left out: the link's destructor removes the
  // mirror from the peer's list.
  for (TStringList* mine : {&UseOf, &UseIn})
    for (int i = 0; i < mine->Count(); ++i) {
      TDependObj* link = static_cast<TDependObj*>(mine->Objects(i));
      TDbObj* peer = link->LinkedObj;
      if (link->Mirror == nullptr && peer != nullptr && peer != this &&
          std::find(searched.begin(), searched.end(), peer) == searched.end())
        searched.push_back(peer);
    }
  UseIn.Clear();
  UseOf.Clear();
  for (TDbObj* peer : searched) peer->DropLinksTo(this);
  // Counterpart references in both directions.
  if (FRefBy1 != nullptr && FRefBy1->FRefObj == this) FRefBy1->FRefObj = nullptr;
  // The objects that refer to this one outlive it, so their pointers are cleared here. The test
  // leaves alone a referrer that points elsewhere by now.
  if (FRefByMore)
    for (TDbObj* r : *FRefByMore)
      if (r->FRefObj == this) r->FRefObj = nullptr;
  FRefBy1 = nullptr;
  FRefByMore.reset();
  // The other direction: takes this object out of the back references of the object it refers to.
  SetRefObj(nullptr);
  FObjName.clear();
}

// Runs backwards because each Delete moves the later entries down by one.
void TDbObj::DropLinksTo(const TDbObj* Peer) {
  for (TStringList* l : {&UseIn, &UseOf})
    for (int i = l->Count() - 1; i >= 0; --i)
      if (static_cast<TDependObj*>(l->Objects(i))->LinkedObj == Peer) l->Delete(i);
}

// For links whose peer has FGoing set. The entries stay in the lists, but with both pointers null
// the link's destructor returns at once and does not reach into that peer.
void TDbObj::CutLinksToGoing() {
  for (TStringList* l : {&UseIn, &UseOf})
    for (int i = 0; i < l->Count(); ++i) {
      auto* link = static_cast<TDependObj*>(l->Objects(i));
      if (link->LinkedObj != nullptr && link->LinkedObj->FGoing) {
        link->LinkedObj = nullptr;
        link->Mirror = nullptr;
      }
    }
}

// InUseOf only decides which list is searched first. Both are searched if need be, so a wrong flag
// costs time but still finds the link. False means that neither list holds it.
bool TDbObj::DeleteLink(TDependObj* Link) {
  // The list it belongs in first: a long list keeps an object map that a
  // search of the wrong list would build for nothing.
  TStringList* const lists[] = {Link->InUseOf ? &UseOf : &UseIn, Link->InUseOf ? &UseIn : &UseOf};
  for (TStringList* l : lists) {
    const int i = l->IndexOfObject(Link);
    if (i >= 0) {
      l->Delete(i);
      return true;
    }
  }
  return false;
}

TDependObj* TDbObj::UseInLink(int Index) const { return static_cast<TDependObj*>(UseIn.Objects(Index)); }
TDependObj* TDbObj::UseOfLink(int Index) const { return static_cast<TDependObj*>(UseOf.Objects(Index)); }

// Keeps the back references in step: the object referred to holds one referrer in FRefBy1 and
// further ones in FRefByMore. With A, B and C referring to X, FRefBy1 is A and FRefByMore holds B
// and C. When A leaves, FRefBy1 is null while B and C stay, so a null FRefBy1 does not mean that
// there are no referrers.
void TDbObj::SetRefObj(TDbObj* Value) {
  // Setting the same object again must stop here, or this object would be entered twice in the
  // back references.
  if (FRefObj == Value) return;
  if (TDbObj* old = FRefObj) {
    if (old->FRefBy1 == this) {
      old->FRefBy1 = nullptr;
    } else if (old->FRefByMore) {
      auto& v = *old->FRefByMore;
      v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
  }
  FRefObj = Value;
  if (Value == nullptr) return;
  // Mostly one object refers to another: no allocation for the first.
  if (Value->FRefBy1 == nullptr) {
    Value->FRefBy1 = this;
  } else {
    if (!Value->FRefByMore) Value->FRefByMore = std::make_unique<std::vector<TDbObj*>>();
    Value->FRefByMore->push_back(this);
  }
}

// True when Obj refers to this object, not the other way round. The null test matters because an
// empty FRefBy1 would otherwise match a null Obj.
bool TDbObj::IsRefObjOf(const TDbObj* Obj) const {
  if (Obj == nullptr) return false;
  if (FRefBy1 == Obj) return true;
  return FRefByMore && std::find(FRefByMore->begin(), FRefByMore->end(), Obj) != FRefByMore->end();
}

// The counterpart's flag is written directly, not through its setter, so two objects that refer to
// each other do not recurse. The change goes one step and no further.
void TDbObj::SetObjCreated(bool Value) {
  FObjCreated = Value;
  if (FRefObj != nullptr) FRefObj->FObjCreated = Value;
}

// Where SQL Server identifiers ignore case, names are stored in upper case, so that plain string
// comparisons and key searches match "Orders" with "ORDERS". The option is read when the name is
// set; changing it later does not convert names already stored.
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

// With UseTargetDialect on and a counterpart collection present, the counterpart's type is the
// answer, so the same object writes its SQL in the other dialect. GetEffectiveObjs and
// GetIBServerOptions choose by the same rule and must be changed together with this one.
TDatabaseType TDbObj::GetDatabaseType() const {
  if (Objs == nullptr) return dbAbstract;
  if (Objs->UseTargetDialect && Objs->GetCounterpart() != nullptr) return Objs->GetCounterpart()->GetDatabaseType();
  return Objs->GetDatabaseType();
}

const TCustomObjs* TDbObj::GetEffectiveObjs() const {
  if (Objs == nullptr) return nullptr;
  if (Objs->UseTargetDialect && Objs->GetCounterpart() != nullptr) return Objs->GetCounterpart();
  return Objs;
}

// Null only for an object without a collection; QuoteName relies on that.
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

// True while another object that is created still uses this one through an active link. Links to
// itself do not count.
bool TDbObj::UseInActive() const {
  for (int i = 0; i < UseIn.Count(); ++i) {
    TDependObj* d = UseInLink(i);
    if (d->Active && d->LinkedObj != nullptr && d->LinkedObj != this && d->LinkedObj->GetObjCreated()) return true;
  }
  return false;
}

// The opposite test to UseInActive: true while something this object uses is not created yet.
bool TDbObj::UseOfActive() const {
  for (int i = 0; i < UseOf.Count(); ++i) {
    TDependObj* d = UseOfLink(i);
    if (d->Active && d->LinkedObj != nullptr && d->LinkedObj != this && !d->LinkedObj->GetObjCreated()) return true;
  }
  return false;
}

// The unquoted name used to find an object in the collections' lists, as EmitDrop does in the
// master's. In PostgreSQL an index ix of table t in schema s gives "s.t.ix"; the table is part of
// the key so that indexes of the same name on different tables stay apart.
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
      // An empty creator counts as DBA, so the object has the same key as one whose creator is
      // given as "DBA".
      return (CreatorName.empty() ? std::string("DBA") : CreatorName) + "." + FObjName;
    case dbOracle:
    case dbDB2:
      return QualifiedName(FSchemaName, FObjName);
    default:
      return FObjName;
  }
}

// The quoted name for use in statements, unlike GetKeyName. A column does not get a schema, since
// it is named within its table.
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
  // An object without a name is shown by its system name, or failing that by its whole create
  // text.
  if (FObjName.empty()) return SysName.empty() ? GetCreateSQL() : SysName;
  TDatabaseType k = GetDatabaseType();
  if (k == dbSybaseASA) return CreatorName.empty() ? FObjName : CreatorName + "." + FObjName;
  if (IsKind(k, {dbMSSQL, dbPostgreSQL, dbDB2})) return FObjType == dboField ? FObjName : GetQualifiedName();
  return FObjName;
}

// The create text as used for comparison. For PostgreSQL views line breaks become spaces and runs
// of spaces shrink to one, so a different layout alone makes no difference: "SELECT a,", a line
// break and "  b" compare as "SELECT a, b".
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

// Although const, this changes the executor: it is given the object's schema before the text is
// built.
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
    // Only the first line gets its mark here; the loop puts one before each further line. A text
    // of two lines a and b gives "% a" and "% b".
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
  // Without a collection there are no server options either, so this return must come before they
  // are dereferenced below.
  if (Objs == nullptr) return Name;
  TDatabaseType k = GetDatabaseType();
  if (k == dbCustomOLEDB) return Name;
  TIBServerOptions* o = GetIBServerOptions();
  return QuoteDbName(Name, k, o->SQLServerVersion, o->SQLDialect);
}

// Kinds without a case, such as tables, views, procedures and triggers, get the comment line alone
// from this method.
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

// Empty both when descriptions are not compared and when no routine is set, so callers need not
// tell the two apart.
std::string TDbObj::GetDescriptionSQL() const {
  if (!GetCompareObjects().Contains(coDescription)) return std::string();
  TDescriptionSQLFunc f = DescriptionRoutine();
  return f != nullptr ? f(*this) : std::string();
}

// Columns of views are dboField as well, so the owner's type has to decide.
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
  // Clears the flag on each way out, early returns and exceptions included. A flag left set would
  // make later walks skip this object silently.
  struct Guard {
    bool& f;
    ~Guard() { f = false; }
  } guard{FInCreateWalk};

  // A column of a table that is not created comes with its CREATE TABLE:
  // the table is created instead, and no ADD is written for a missing table.
  if (FObjType == dboField && !GetObjCreated()) {
    TDbObj* owner = GetOwnerObject();
    if (owner != nullptr && owner->GetObjType() == dboTable && !owner->GetObjCreated()) {
      owner->EmitCreate();
      // Nothing is left to do if the table brought the column with it, or if the table is still
      // missing because its own walk is under way further up. Otherwise the table now exists
      // without this column, which is added below.
      if (GetObjCreated() || !owner->GetObjCreated()) return;
    }
  }

  BeforeCreate();
  TCustomSQLExec* exec = GetSQLExec();
  TDatabaseType kind = GetDatabaseType();
  // Has to follow BeforeCreate, whose nested walks set the executor to the schemas of other
  // objects.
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
    // Descriptions are added after the create statement because they refer to an object that must
    // exist by then. A procedure's parameters are described along with it.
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
    // The column's own table has been dealt with in EmitCreate, so its link is switched off before
    // the loop below could follow it.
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
        // The used table is created without its computed columns unless this column uses one of
        // them. If it reads only a column with an empty Body, skip stays true; if that column has
        // a Body itself, skip turns false and the table comes complete.
        bool skip = true;
        for (int j = 0; j < UseOf.Count(); ++j) {
          TDbObj* c = UseOfLink(j)->LinkedObj;
          if (c != nullptr && c->GetObjType() == dboField && c->GetOwnerObject() == used && !c->Body.empty())
            skip = false;
        }
        // The old value is put back because an outer walk may have set it for the same table.
        bool previous = used->GetSkipComputed();
        used->SetSkipComputed(skip);
        used->EmitCreate();
        used->SetSkipComputed(previous);
      } else if (FObjType == dboTable) {
        // A table that refers to itself, even through another object of the same name, must not
        // start its own creation again.
        if (used->GetObjName() != FObjName) used->EmitCreate();
      } else {
        used->EmitCreate();
      }
      continue;
    }
    // This test stands below the table branch on purpose: used tables are walked even when
    // created, while other kinds need nothing more once they exist.
    if (used->GetObjCreated()) continue;

    if (used->IsTableColumn()) {
      // Its table first when that is missing (the column's own walk does it).
      link->Active = false;
      // A table's own columns come with its CREATE TABLE.
      if (FObjType == dboTable && used->GetOwnerObject() == this) continue;
      if (!used->GetObjCreated()) used->EmitCreate();
      continue;
    }
    if (used->GetObjType() == dboField && used->GetOwnerObject() != nullptr &&
        used->GetOwnerObject()->GetObjType() == dboView) {
      // A view used through one of its columns is created first.
      link->Active = false;
      TDbObj* view = used->GetOwnerObject();
      if (view != this && !view->GetObjCreated()) view->EmitCreate();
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
      // A procedure the target already holds can be referred to as it is, so only a missing one is
      // created here.
      bool inTarget = target != nullptr && target->Prc.Find(used->GetKeyName(), idx);
      if (!inTarget) {
        // In these cases the procedure is created in full. Elsewhere a version with an empty body
        // is added first, which lets procedures that call each other be created in any order.
        if (kind == dbPostgreSQL || kind == dbSybaseASE || (kind == dbMSSQL && used->ReturnsTable())) {
          used->EmitCreate();
        } else {
          if (exec != nullptr)
            exec->Add(used->EmptyCreateText(), stProcedure, used->GetObjName(), dboProcedure, odbEmptyCreate, "",
                      "");
          // Marks that only the empty body has been written. Setting the created flag as well
          // keeps a later EmitCreate from adding a second create statement.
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
  // A table or generator that the master collection also has is kept. Returning before BeforeDrop
  // leaves its users untouched too.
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
  // Tested again because the nested walks in BeforeDrop can clear the flag, for instance by
  // dropping the view or table that owns a column.
  if (GetObjCreated()) {
    if (FObjType == dboTable || FObjType == dboView) {
      std::vector<TDbObj*> cols;
      GetParts(cols);
      // The columns go with their table or view. Left marked as created, they could later be
      // dropped by an ALTER TABLE on a table that is gone.
      for (TDbObj* c : cols) c->SetObjCreated(false);
    }
    std::string name = FObjName;
    // A constraint without a name of its own is entered under its system name.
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
    // Without this, DropUsers would take the column's own table for a user of it and drop the
    // whole table.
    for (int i = 0; i < UseIn.Count(); ++i)
      if (UseIn.Strings(i) == table) UseInLink(i)->Active = false;
  }
  // Comes before DropUsers: procedures are emptied and views dropped here and their links switched
  // off, so that DropUsers only meets what is left, such as constraints.
  NeutraliseUsers(UseIn, nullptr);
  if (FObjType == dboProcedure) {
    // The body is replaced in memory only, with no statement added. An empty body uses nothing, so
    // the links to what it used are switched off as well.
    std::string empty = EmptyBodyText();
    if (Body != empty) Body = empty;
    ActivateLinks(UseOf, false);
  }
  DropUsers(UseIn, nullptr);
  // What uses only a column of a dropped table goes first as well (a view
  // reading the column, a key of another table referring to it), so that
  // the server accepts the DROP TABLE.
  if (FObjType == dboTable) {
    std::vector<TDbObj*> cols;
    GetParts(cols);
    for (TDbObj* c : cols) {
      NeutraliseUsers(c->UseIn, this);
      DropUsers(c->UseIn, this);
    }
  }
}

// The user a link of Users stands for while Table (when set) is dropped:
// null for what goes with the table itself; a view column stands for its view.
TDbObj* TDbObj::UserToNeutralise(TDependObj* Link, const TDbObj* Table) const {
  TDbObj* user = Link->LinkedObj;
  // Without a table the linked object is returned as it is, null and this object included; the
  // callers test for both.
  if (user == nullptr || user == this || Table == nullptr) return user;
  if (user == Table || user->GetOwnerObject() == Table) return nullptr;
  switch (user->GetKindList()) {
    case klIdx:
    case klCtr:
    case klTrg:
      // Compared by table name. When ORDERS is dropped, a key on ORDERS gives null, while a key on
      // ITEMS that refers to a column of ORDERS is returned and has to be dropped first.
      if (user->GetTableName() == Table->GetObjName()) return nullptr;
      break;
    default: break;
  }
  if (user->GetObjType() == dboField && user->GetOwnerObject() != nullptr &&
      user->GetOwnerObject()->GetObjType() == dboView)
    return user->GetOwnerObject();
  return user;
}

void TDbObj::NeutraliseUsers(TStringList& Users, const TDbObj* Table) {
  // The first pass brings the links up to date: created views become active again even if an
  // earlier walk switched them off, and users that are not created become inactive. Other created
  // users keep their state.
  for (int i = 0; i < Users.Count(); ++i) {
    TDependObj* link = static_cast<TDependObj*>(Users.Objects(i));
    TDbObj* user = UserToNeutralise(link, Table);
    if (user == nullptr) continue;
    if (user->GetObjType() == dboView && user->GetObjCreated())
      link->Active = true;
    else if (!user->GetObjCreated())
      link->Active = false;
  }
  // The second pass acts on the active links and switches each one off before the nested call, so
  // that circular use ends.
  for (int i = 0; i < Users.Count(); ++i) {
    TDependObj* link = static_cast<TDependObj*>(Users.Objects(i));
    TDbObj* user = UserToNeutralise(link, Table);
    if (!link->Active || user == nullptr || user == this) continue;
    if (user->FInDropWalk) {
      link->Active = false;  // an outer walk is dropping it already
      continue;
    }
    TDbObject k = user->GetObjType();
    if (k == dboProcedure) {
      link->Active = false;
      // Emptying the procedure removes its references without dropping it. A body that is already
      // empty is not written again.
      if (user->GetDatabaseType() != dbSybaseASE && user->Body != user->EmptyBodyText()) user->EmptyBody(true);
    } else if ((FObjType == dboView || Table != nullptr) && k == dboField && !user->Body.empty()) {
      link->Active = false;
      // A column with a Body would keep the view or table column it reads from being dropped, so
      // it goes first.
      user->EmitDrop();
    } else if (k == dboView) {
      link->Active = false;
      user->EmitDrop();
      user->SetObjCreated(false);
    } else if (k == dboTrigger) {
      link->Active = false;
      TDatabaseType uk = user->GetDatabaseType();
      // In these two databases the trigger is dropped as a whole instead of being emptied.
      if (uk == dbPostgreSQL || uk == dbSybaseASE) {
        user->EmitDrop();
      } else if (user->Body != user->EmptyBodyText()) {
        // The trigger's kind writes the statements (MySQL has no ALTER
        // TRIGGER) and marks it for the restore.
        user->EmptyBody(true);
      }
    } else if (k == dboGrant) {
      link->Active = false;
      // No statement is added for a grant. It only counts as missing from now on, so a later
      // create walk writes it again.
      user->SetObjCreated(false);
    }
  }
}

// Drops the created users whose links are still active after NeutraliseUsers. Columns are passed
// over; the ones that had to go were handled there.
void TDbObj::DropUsers(TStringList& Users, const TDbObj* Table) {
  for (int i = 0; i < Users.Count(); ++i) {
    TDependObj* link = static_cast<TDependObj*>(Users.Objects(i));
    TDbObj* user = UserToNeutralise(link, Table);
    if (!link->Active || user == nullptr || user == this) continue;
    if (user->GetObjCreated() && user->GetObjType() != dboField) {
      link->Active = false;
      user->EmitDrop();
    }
  }
}

// True for what belongs to a table: indexes, constraints, columns and triggers on a table.
bool JudgedByTable(const TDbObj& Obj) {
  switch (Obj.GetKindList()) {
    case klIdx:
    case klCtr: return true;
    case klTrg: {
      const std::string t = Obj.GetTableName();
      // SQL Server triggers can also be declared ON DATABASE or ON ALL SERVER. Those words then
      // stand in place of a table name, so such a trigger has no table to be judged by.
      return !t.empty() && t != "DATABASE" && t != "ALL SERVER";
    }
    default: return Obj.GetObjType() == dboField;
  }
}

// Both sides are unpaired before DeleteLink, because deleting the mirror runs this same destructor
// for it, and it would otherwise come back to the link being destroyed. If LinkedObj is null the
// mirror stays in its list, merely unpaired.
TDependObj::~TDependObj() {
  TDependObj* mirror = Mirror;
  if (mirror == nullptr) return;
  Mirror = nullptr;
  mirror->Mirror = nullptr;
  if (LinkedObj != nullptr) LinkedObj->DeleteLink(mirror);
}

// A link without an object shows the name stored in the link itself.
std::string TDependObj::GetCaption() const { return LinkedObj != nullptr ? LinkedObj->GetCaption() : GetObjName(); }

}  // namespace xds
