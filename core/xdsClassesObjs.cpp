// Object collection base: the 28 kind lists with their case rules, filing of
// objects, grant merging, dependency registration and the counterpart links.
#include <algorithm>

#include "core/xdsClasses.h"

namespace xds {

using rtl::TStringList;

namespace {
// FNV-1a over the name with A-Z folded: equal for names that differ in case.
std::uint64_t NameHash(const std::string& Name) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : Name) {
    // Folding covers the ASCII letters a to z and nothing else, so Emp and EMP give one hash.
    // ObjectsOfTable looks up by this hash before it compares with rtl::SameText: names that
    // SameText takes as equal must hash alike here, or a match is missed.
    const unsigned char u = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    h = (h ^ u) * 1099511628211ull;
  }
  return h;
}

// No folding here: MergeGrant compares merge keys with ==, so keys that differ in case count as
// different.
std::uint64_t KeyHash(const std::string& Key) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : Key) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// Lists whose case rule follows the server kind; the others stay case-sensitive.
constexpr TKindList kCaseFollowsKind[] = {klDmn, klUdf, klTrg, klPrc, klTbl, klExc, klGnr, klIdx,
                                          klViw, klRol, klGnt, klCtr, klPrk, klFrk, klUnq, klChk,
                                          klRef, klCdf, klRul, klDef, klPkg, klPbl, klClt};
// The order in which the objects are freed; the never-filled lists last.
constexpr TKindList kFreeOrder[] = {klUdf, klTrg, klPrc, klTbl, klExc, klCtr, klIdx, klDmn, klViw, klRol,
                                    klGnt, klGnr, klRul, klDef, klPbl, klSch, klOpr, klOpc, klCnv, klEvt,
                                    klClt, klPkg, klPrk, klFrk, klUnq, klChk, klRef, klCdf};
// The assertion checks the number of entries, not which they are. A kind entered twice in place of
// another still compiles, and FreeObjects would then leave the other kind's list unfreed.
static_assert(sizeof(kFreeOrder) / sizeof(kFreeOrder[0]) == KindListCount);
}  // namespace

// The named members are references to slots of FLists, so Tbl and FLists[klTbl] are one list, and
// a loop over FLists reaches whatever was filed through the names.
TCustomObjs::TCustomObjs()
    : Sch(FLists[klSch]), Dmn(FLists[klDmn]), Udf(FLists[klUdf]), Trg(FLists[klTrg]), Prc(FLists[klPrc]),
      Tbl(FLists[klTbl]), Exc(FLists[klExc]), Gnr(FLists[klGnr]), Idx(FLists[klIdx]), Viw(FLists[klViw]),
      Rol(FLists[klRol]), Gnt(FLists[klGnt]), Ctr(FLists[klCtr]), Prk(FLists[klPrk]), Frk(FLists[klFrk]),
      Unq(FLists[klUnq]), Chk(FLists[klChk]), Ref(FLists[klRef]), Cdf(FLists[klCdf]), Rul(FLists[klRul]),
      Def(FLists[klDef]), Pkg(FLists[klPkg]), Pbl(FLists[klPbl]), Opr(FLists[klOpr]), Opc(FLists[klOpc]),
      Cnv(FLists[klCnv]), Evt(FLists[klEvt]), Clt(FLists[klClt]) {
  for (TStringList& l : FLists) {
    l.SetSorted(true);
    l.SetCaseSensitive(true);
  }
  ConnectionOptions.UserName = "SYSDBA";
  ConnectionOptions.Password = DefaultServerPassword();
}

TCustomObjs::~TCustomObjs() {
  FreeObjects();
  // The pointers are reset directly. Calling SetCounterpart(nullptr) on each user would erase from
  // FCounterpartOf while this loop walks it.
  for (TCustomObjs* c : FCounterpartOf) c->FCounterpart = nullptr;
  FCounterpartOf.clear();
  // Takes this object out of its counterpart's FCounterpartOf, so that the peer's destructor does
  // not later write through a dangling pointer.
  SetCounterpart(nullptr);
}

// The link is one-way: Value records this object as a user, but its own FCounterpart is not set.
// Two collections that are to see each other need the call on both sides.
void TCustomObjs::SetCounterpart(TCustomObjs* Value) {
  if (FCounterpart == Value) return;
  if (FCounterpart != nullptr) {
    auto& v = FCounterpart->FCounterpartOf;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  FCounterpart = Value;
  if (Value != nullptr) Value->FCounterpartOf.push_back(this);
}

void TCustomObjs::FreeObjects() {
  // The links between two objects that both go are cut first: freeing then
  // touches no peer that goes too, and a list used by thousands is not
  // searched once per user.
  // Each object is marked while it is at hand (its parts right after it).
  std::vector<TDbObj*> going;
  for (TStringList& l : FLists)
    for (int i = 0; i < l.Count(); ++i) {
      auto* o = static_cast<TDbObj*>(l.Objects(i));
      if (o == nullptr) continue;
      const size_t first = going.size();
      going.push_back(o);
      o->GetParts(going);
      for (size_t p = first; p < going.size(); ++p) going[p]->FGoing = true;
    }
  // Runs as a second pass because it needs all the marks in place: an object in the first list may
  // be linked to one in the last.
  for (TDbObj* o : going) o->CutLinksToGoing();
  for (TKindList k : kFreeOrder) {
    TStringList& l = List(k);
    // Detach each entry before freeing it, so no list ever holds a freed object.
    while (l.Count() > 0) {
      TObject* o = l.Extract(l.Count() - 1);
      delete o;
    }
  }
}

void TCustomObjs::Clear() {
  FreeObjects();
  // The indexes hold raw pointers to the objects just freed, so they are emptied before the next
  // lookup. FDatabaseType and the compare options are not reset, so a refill works under the same
  // case rule.
  InvalidateIndexes();
  MetaData.Clear();
  IBServerOptions.GetIBDatabaseOptions()->Clear();
  MSSQLServerOptions.GetMSSQLDatabaseOptions()->Clear();
  ASAServerOptions.GetASADatabaseOptions()->Clear();
  SourceKind = skNone;
  DB2CurrentSchema.clear();
}

void TCustomObjs::SetDatabaseType(TDatabaseType Value) {
  FDatabaseType = Value;
  ApplyCaseRule();
  InvalidateIndexes();  // keys and table names may read the kind
}

void TCustomObjs::ApplyCaseRule() {
  // MS SQL Server names ignore case unless the database's identifiers are
  // case-sensitive; then names that differ in case are different objects.
  const bool insensitive =
      FDatabaseType == dbSybaseASA || FDatabaseType == dbSybaseASE ||
      (FDatabaseType == dbMSSQL && !MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers);
  // AddObj and MergeGrant call this for each object, so the unchanged case leaves early. Reading
  // the first list's own flag also catches lists that no longer match the remembered rule.
  if (FCaseRuleApplied && FCaseInsensitive == insensitive && List(kCaseFollowsKind[0]).GetCaseSensitive() == !insensitive)
    return;
  // Example: for dbMSSQL with CaseSensitiveIdentifiers false, insensitive is true, the keys Orders
  // and ORDERS clash, and AddObj keeps the first. With the option on, both are filed.
  for (TKindList k : kCaseFollowsKind) List(k).SetCaseSensitive(!insensitive);
  FCaseRuleApplied = true;
  FCaseInsensitive = insensitive;
}

bool TCustomObjs::AcceptDbObj(TDbObj* Obj) {
  bool accept = true;
  if (Structure != nullptr && Structure->Extractor != nullptr)
    accept = Structure->Extractor->AcceptObjOf(*Obj);
  // The hook runs last, and also for an object that the extractor has refused; accept holds the
  // verdict so far.
  if (AcceptHook) AcceptHook(this, Obj, accept);
  return accept;
}

// On true the list owns the object and Obj is empty. On false a refused object is destroyed if
// FreeRejected is set, but a duplicate stays in Obj whatever the flag says, so the caller can
// still use it or let it go.
bool TCustomObjs::AddObj(std::unique_ptr<TDbObj>& Obj, bool FreeRejected) {
  if (!Obj) return false;
  auto refuse = [&] {
    if (FreeRejected) Obj.reset();
    return false;
  };
  if (!AcceptDbObj(Obj.get())) return refuse();
  // Searching backwards from position 0 can match at the start and nowhere else: IBE$LOG gives 0
  // and is refused, MY_IBE$LOG gives npos and passes.
  if (FDatabaseType == dbInterBase && IBServerOptions.GetIBCompareOptions()->IgnoreIBEObjects &&
      Obj->GetObjName().rfind("IBE$", 0) == 0)
    return refuse();
  // Must come before Find: the compare options may have changed since the last call, and the
  // duplicate check has to follow the rule now in force.
  ApplyCaseRule();
  TKindList k = Obj->GetKindList();
  if (k == klNone) {
    DoErrorMessage(std::string("Unknown DbObject to add (") + Obj->ClassName() + ")");
    return refuse();
  }
  std::string key = Obj->GetKeyName();
  TStringList& l = List(k);
  int idx = 0;
  if (l.Find(key, idx)) return false;  // the first one stays; the caller keeps this one
  // Read before the insertion, so that NoteFiled can tell an index that was up to date from one
  // that had already fallen behind.
  const std::uint32_t before = l.ChangeCount();
  TDbObj* o = Obj.release();
  l.AddObject(key, o);
  NoteFiled(k, o, before);
  return true;
}

// --- indexes beside the lists ------------------------------------------------

void TCustomObjs::InvalidateIndexes() {
  for (TNameIndex& ix : FTableIndex) {
    ix.Own.clear();
    ix.Referenced.clear();
    ix.Built = false;
  }
  FGrantIndex.Own.clear();
  FGrantIndex.Built = false;
}

void TCustomObjs::BuildTableIndex(TKindList Kind) {
  TNameIndex& ix = FTableIndex[static_cast<size_t>(Kind)];
  const TStringList& l = List(Kind);
  ix.Own.clear();
  ix.Referenced.clear();
  ix.Own.reserve(static_cast<size_t>(l.Count()));
  for (int i = 0; i < l.Count(); ++i) {
    auto* o = static_cast<TDbObj*>(l.Objects(i));
    if (o == nullptr) continue;
    const std::string t = o->GetTableName();
    // An object can stand in both maps, under its own table and under the one it refers to. Empty
    // names are left out, which fits ObjectsOfTable returning nothing for an empty table name.
    if (!t.empty()) ix.Own.emplace(NameHash(t), o);
    const std::string r = o->GetRefTableName();
    if (!r.empty()) ix.Referenced.emplace(NameHash(r), o);
  }
  ix.Changes = l.ChangeCount();
  ix.Built = true;
}

void TCustomObjs::BuildGrantIndex() {
  FGrantIndex.Own.clear();
  FGrantIndex.Own.reserve(static_cast<size_t>(Gnt.Count()));
  for (int i = 0; i < Gnt.Count(); ++i) {
    auto* o = static_cast<TDbObj*>(Gnt.Objects(i));
    if (o == nullptr) continue;
    const std::string k = o->GetMergeKey();
    // Grants without a merge key stay out of the index, so an incoming grant that has a key is not
    // tried against them.
    if (!k.empty()) FGrantIndex.Own.emplace(KeyHash(k), o);
  }
  FGrantIndex.Changes = Gnt.ChangeCount();
  FGrantIndex.Built = true;
}

void TCustomObjs::NoteFiled(TKindList Kind, TDbObj* Obj, std::uint32_t Before) {
  const std::uint32_t now = List(Kind).ChangeCount();
  TNameIndex& ix = FTableIndex[static_cast<size_t>(Kind)];
  // Example: an index recorded at count 7 with Before 7 gets the new entry and moves on to the
  // current count. One recorded at 5 has missed a change; it is left alone, and its next use
  // rebuilds it.
  if (ix.Built && ix.Changes == Before) {
    const std::string t = Obj->GetTableName();
    if (!t.empty()) ix.Own.emplace(NameHash(t), Obj);
    const std::string r = Obj->GetRefTableName();
    if (!r.empty()) ix.Referenced.emplace(NameHash(r), Obj);
    ix.Changes = now;
  }
  if (Kind == klGnt && FGrantIndex.Built && FGrantIndex.Changes == Before) {
    const std::string k = Obj->GetMergeKey();
    if (!k.empty()) FGrantIndex.Own.emplace(KeyHash(k), Obj);
    FGrantIndex.Changes = now;
  }
}

// A hash lookup returns its matches in no useful order. Pairing each object with its list position
// and sorting makes the result repeatable, whatever the history of the index.
void TCustomObjs::InListOrder(TKindList Kind, std::vector<TDbObj*>& Objs) const {
  if (Objs.size() < 2) return;
  const TStringList& l = List(Kind);
  std::vector<std::pair<int, TDbObj*>> at;
  at.reserve(Objs.size());
  for (TDbObj* o : Objs) at.emplace_back(l.IndexOfObject(o), o);
  std::sort(at.begin(), at.end());
  for (size_t i = 0; i < at.size(); ++i) Objs[i] = at[i].second;
}

std::vector<TDbObj*> TCustomObjs::ObjectsOfTable(TKindList Kind, const std::string& Table, bool Referenced) {
  std::vector<TDbObj*> r;
  if (Kind == klNone || Table.empty()) return r;
  TNameIndex& ix = FTableIndex[static_cast<size_t>(Kind)];
  if (!ix.Built || ix.Changes != List(Kind).ChangeCount()) BuildTableIndex(Kind);
  const std::uint64_t h = NameHash(Table);
  // The hash finds the candidates; the names as they are now decide.
  for (auto [it, end] = ix.Own.equal_range(h); it != end; ++it)
    if (rtl::SameText(it->second->GetTableName(), Table)) r.push_back(it->second);
  // An object whose own table is also the one it refers to is already in r; the search keeps it
  // from being returned twice.
  if (Referenced)
    for (auto [it, end] = ix.Referenced.equal_range(h); it != end; ++it)
      if (rtl::SameText(it->second->GetRefTableName(), Table) &&
          std::find(r.begin(), r.end(), it->second) == r.end())
        r.push_back(it->second);
  InListOrder(Kind, r);
  return r;
}

bool TCustomObjs::AddObj(std::unique_ptr<TDbObj>&& Obj, bool FreeRejected) {
  // Obj itself, not a moved copy: a duplicate stays with the caller's pointer.
  return AddObj(Obj, FreeRejected);
}

// Returns the grant when it was filed as a new entry. The result is null when there was no grant,
// when a filed one absorbed it and when its key was taken; in these cases the passed grant is
// destroyed on return.
TDbObj* TCustomObjs::MergeGrant(std::unique_ptr<TDbObj> Grant) {
  if (!Grant) return nullptr;
  ApplyCaseRule();
  const std::string mergeKey = Grant->GetMergeKey();
  if (mergeKey.empty()) {
    // Without a merge key the search can't be narrowed, so the filed grants are tried in list
    // order until one absorbs it.
    for (int i = 0; i < Gnt.Count(); ++i)
      if (Grant->MergeGrantInto(*static_cast<TDbObj*>(Gnt.Objects(i)))) return nullptr;
  } else {
    // Only grants of the same merge key can take it, the first in list order.
    if (!FGrantIndex.Built || FGrantIndex.Changes != Gnt.ChangeCount()) BuildGrantIndex();
    std::vector<TDbObj*> candidates;
    for (auto [it, end] = FGrantIndex.Own.equal_range(KeyHash(mergeKey)); it != end; ++it)
      if (it->second->GetMergeKey() == mergeKey) candidates.push_back(it->second);
    InListOrder(klGnt, candidates);
    for (TDbObj* e : candidates)
      if (Grant->MergeGrantInto(*e)) return nullptr;
  }
  std::string key = Grant->GetKeyName();
  int idx = 0;
  if (Gnt.Find(key, idx)) {
    // Key taken (names that fold to one, say): neither merged nor filed, and said so.
    const std::string text = "Grant " + key + ": another grant has the same key; this one is left out";
    if (Structure != nullptr && Structure->Extractor != nullptr)
      Structure->Extractor->GetMessages()->AddMessage(text, mkWarning);
    DoLogNextLine(text);
    return nullptr;
  }
  const std::uint32_t before = Gnt.ChangeCount();
  TDbObj* g = Grant.release();
  Gnt.AddObject(key, g);
  NoteFiled(klGnt, g, before);
  return g;
}

void TCustomObjs::RekeyGrants() {
  // Sorting is off while the keys change, so entries keep their positions during the walk; turning
  // it on again restores the order that Find relies on.
  Gnt.SetSorted(false);
  for (int i = 0; i < Gnt.Count(); ++i) Gnt.SetString(i, static_cast<TDbObj*>(Gnt.Objects(i))->GetKeyName());
  Gnt.SetSorted(true);
}

void TCustomObjs::AddDependency(TDbObj* User, TDbObj* Used, const std::string& ColumnName,
                                std::int32_t SourceColumn, std::int32_t SourceLine) {
  if (User == nullptr || Used == nullptr) return;
  // A column name is resolved to the field object and registered again with an empty name, so the
  // recursion ends after one step. If Used is no table or view, or lacks the field, no link is
  // recorded.
  if (!ColumnName.empty()) {
    if (Used->GetObjType() == dboTable || Used->GetObjType() == dboView)
      if (TDbObj* col = Used->FindField(ColumnName))
        RegisterDependency(User, col, std::string(), SourceColumn, SourceLine);
    return;
  }
  auto link = [&](TDbObj* Linked) {
    auto d = std::make_unique<TDependObj>();
    d->SetObjName(Linked->GetObjName());
    d->SetObjType(Linked->GetObjType());
    d->LinkedObj = Linked;
    d->SourceColumn = SourceColumn;
    d->SourceLine = SourceLine;
    return d;
  };
  auto of = link(Used);
  auto in = link(User);
  // The two links know each other, and InUseOf marks the one held by the user. Example: for a view
  // SALES reading a table ORDERS, the UseOf of SALES names ORDERS and the UseIn of ORDERS names
  // SALES.
  of->Mirror = in.get();
  in->Mirror = of.get();
  of->InUseOf = true;
  User->UseOf.AddObject(Used->GetObjName(), of.release());
  Used->UseIn.AddObject(User->GetObjName(), in.release());
}

void TCustomObjs::RegisterDependency(TDbObj* User, TDbObj* Used, std::string ColumnName,
                                     std::int32_t SourceColumn, std::int32_t SourceLine) {
  if (User == nullptr || Used == nullptr) return;
  if (!ColumnName.empty()) {
    TDbObject uk = Used->GetObjType();
    TKindList ul = Used->GetKindList();
    if (uk == dboTable || uk == dboView) {
      if (TDbObj* col = Used->FindField(ColumnName)) {
        Used = col;
        ColumnName.clear();
      }
    } else if (User->GetObjType() == dboTable && (ul == klCtr || ul == klDmn)) {
      // The table as a whole is linked first, then its column if it exists, so one call can leave
      // two links to Used.
      RegisterDependency(User, Used, std::string(), SourceColumn, SourceLine);
      if (TDbObj* col = User->FindField(ColumnName)) {
        User = col;
        ColumnName.clear();
      }
    } else if (uk == dboProcedure) {
      // For a procedure the name is dropped and the link goes to the procedure itself.
      ColumnName.clear();
    }
  }
  // One link per pair: a repeated call returns here, and the source position of the first one
  // stays.
  if (ColumnName.empty())
    for (int i = 0; i < User->UseOf.Count(); ++i)
      if (User->UseOfLink(i)->LinkedObj == Used) return;
  AddDependency(User, Used, ColumnName, SourceColumn, SourceLine);
}

void TCustomObjs::RemoveDependenciesOnField(TDbObj* Obj, TDbObj* Column) {
  if (Obj == nullptr || Column == nullptr) return;
  // Links are dropped from both ends, so it does not matter which of the two was the user.
  Obj->DropLinksTo(Column);
  Column->DropLinksTo(Obj);
}

void TCustomObjs::RemoveAllDependenciesOnField(TDbObj* Column) {
  auto each = [&](TStringList& l, bool WithParts) {
    for (int i = 0; i < l.Count(); ++i) {
      TDbObj* o = static_cast<TDbObj*>(l.Objects(i));
      RemoveDependenciesOnField(o, Column);
      if (WithParts) {
        std::vector<TDbObj*> parts;
        o->GetParts(parts);
        for (TDbObj* p : parts) RemoveDependenciesOnField(p, Column);
      }
    }
  };
  each(Dmn, false);
  each(Udf, false);
  each(Viw, false);
  // Tables are the one kind visited with their parts, since a part can hold links of its own.
  each(Tbl, true);
  each(Prc, false);
  each(Trg, false);
  each(Ctr, false);
  each(Exc, false);
  each(Gnr, false);
  each(Idx, false);
}

// Null when this side has another role and no counterpart is set, so callers must test the result.
// The same holds for GetTargetObjs.
TCustomObjs* TCustomObjs::GetMasterObjs() { return FCompareRole == crMasterRole ? this : FCounterpart; }
TCustomObjs* TCustomObjs::GetTargetObjs() { return FCompareRole == crTargetRole ? this : FCounterpart; }

std::int32_t TCustomObjs::GetTargetODSVersion() const {
  // The counterpart counts only if its own role is target. With no target on either side the
  // result is 0.
  const TCustomObjs* t = FCompareRole == crTargetRole ? this : nullptr;
  if (t == nullptr && FCounterpart != nullptr && FCounterpart->FCompareRole == crTargetRole) t = FCounterpart;
  return t != nullptr ? t->IBServerOptions.GetIBDatabaseOptions()->ODSMajorVersion : 0;
}

void TCustomObjs::DoLogNextLine(const std::string& Text) {
  // One handler at most gets the line: the extractor's goes first, SQLExec's is used when that is
  // not set, and with neither the text is dropped.
  TCustomExtract* x = Structure != nullptr ? Structure->Extractor : nullptr;
  if (x != nullptr && x->OnLogNextLine)
    x->OnLogNextLine(this, Text);
  else if (SQLExec != nullptr && SQLExec->OnLogNextLine)
    SQLExec->OnLogNextLine(this, Text);
}

void TCustomObjs::DoErrorMessage(const std::string& Text) {
  if (Structure != nullptr && Structure->Extractor != nullptr) Structure->Extractor->DoErrorMessage(Text);
}

}  // namespace xds
