// The comparer base: links, pairing of the two collections, options and the
// own executor.
#include "core/xdsSchemaDiffBase.h"

#include "core/xdsMsg.h"

namespace xds {

TCustomSchemaDiff::TCustomSchemaDiff(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

// FSQLExec is nulled before the own executor is freed, so that nothing here still holds its
// address while it goes away. An executor that was only linked is left alone.
TCustomSchemaDiff::~TCustomSchemaDiff() {
  if (FOwnSQLExec) {
    UnlinkCollectionsFrom(FOwnSQLExec.get());
    if (FSQLExec == FOwnSQLExec.get()) FSQLExec = nullptr;
    FOwnSQLExec.reset();
  }
}

void TCustomSchemaDiff::ExtractAndCompareDatabases() {
  if (ExtractDatabases()) CompareDatabases();
}

TCustomObjs* TCustomSchemaDiff::GetMObj() const {
  return FDBStructureMaster != nullptr ? FDBStructureMaster->GetObjs() : nullptr;
}

TCustomObjs* TCustomSchemaDiff::GetTObj() const {
  return FDBStructureTarget != nullptr ? FDBStructureTarget->GetObjs() : nullptr;
}

// Side is a reference to the member itself, so one body serves both setters. The order matters:
// the old collection is reached through Side, so it must be unpaired before ReplaceLink overwrites
// that member. Setting the same structure again skips the unpairing but hands over the settings
// and pairs anew.
void TCustomSchemaDiff::SetStructure(TCustomDBStructure*& Side, TCustomDBStructure* Value, std::uint8_t Role) {
  if (Side != nullptr && Side != Value) {
    // Example: master A is paired with target B and C becomes the master. B forgets A, A forgets
    // B, and LinkStructures below then pairs C with B. Had B been paired with another collection
    // meanwhile, that pairing would stay.
    if (TCustomObjs* old = Side->GetObjs()) {
      // Neither collection keeps the pairing of the old structure.
      if (TCustomObjs* other = old->GetCounterpart(); other != nullptr && other->GetCounterpart() == old)
        other->SetCounterpart(nullptr);
      old->SetCounterpart(nullptr);
    }
  }
  ReplaceLink(Side, Value);
  if (Value == nullptr) return;
  // The two settings travel in opposite directions: the extractor receives the comparer's
  // ShowFullLog, while the comparer takes over the extractor's DatabaseType. Of two linked
  // structures with extractors, the one set last decides the type.
  if (TCustomExtract* x = Value->Extractor) {
    x->ShowFullLog = FShowFullLog;
    DatabaseType = x->DatabaseType;
  }
  // The role is set here as well because LinkStructures returns early while the other side is
  // missing.
  if (TCustomObjs* o = Value->GetObjs()) o->SetCompareRole(Role);
  LinkStructures();
}

void TCustomSchemaDiff::SetDBStructureMaster(TCustomDBStructure* Value) {
  SetStructure(FDBStructureMaster, Value, crMasterRole);
}

void TCustomSchemaDiff::SetDBStructureTarget(TCustomDBStructure* Value) {
  SetStructure(FDBStructureTarget, Value, crTargetRole);
}

void TCustomSchemaDiff::LinkStructures() {
  TCustomObjs* m = GetMObj();
  TCustomObjs* t = GetTObj();
  if (m == nullptr || t == nullptr) return;
  m->SetCompareRole(crMasterRole);
  t->SetCompareRole(crTargetRole);
  m->SetCounterpart(t);
  t->SetCounterpart(m);
}

void TCustomSchemaDiff::SetShowFullLog(bool Value) {
  FShowFullLog = Value;
  // FExtractorMaster and FExtractorTarget are not consulted. A structure linked later gets the
  // stored value in SetStructure.
  if (FDBStructureMaster != nullptr && FDBStructureMaster->Extractor != nullptr)
    FDBStructureMaster->Extractor->ShowFullLog = Value;
  if (FDBStructureTarget != nullptr && FDBStructureTarget->Extractor != nullptr)
    FDBStructureTarget->Extractor->ShowFullLog = Value;
}

TCustomSQLExec* TCustomSchemaDiff::GetSQLExec() const {
  return FSQLExec != nullptr ? FSQLExec : FOwnSQLExec.get();
}

void TCustomSchemaDiff::SetSQLExec(TCustomSQLExec* Value) {
  // The own executor is given up only while it is the linked one and Value differs; passing it
  // again keeps it alive. FSQLExec is nulled before the reset so that ReplaceLink does not start
  // from a freed pointer.
  if (FOwnSQLExec && FSQLExec == FOwnSQLExec.get() && Value != FSQLExec) {
    FSQLExec = nullptr;
    UnlinkCollectionsFrom(FOwnSQLExec.get());
    FOwnSQLExec.reset();
  }
  ReplaceLink(FSQLExec, Value);
}

TSQLExec* TCustomSchemaDiff::OwnSQLExec() {
  if (!FOwnSQLExec) {
    FOwnSQLExec = std::make_unique<TSQLExec>();
    // The handlers are copied now, so a handler assigned to the comparer later does not reach an
    // executor that already exists.
    FOwnSQLExec->OnErrorMessage = OnErrorMessage;
    FOwnSQLExec->OnLogNextLine = OnLogNextLine;
    FOwnSQLExec->OnProgressUpdate = OnProgressUpdate;
    // This displaces an executor linked before, so GetSQLExec now returns the own one.
    ReplaceLink(FSQLExec, static_cast<TCustomSQLExec*>(FOwnSQLExec.get()));
  }
  return FOwnSQLExec.get();
}

void TCustomSchemaDiff::PointCollectionsAt(TCustomSQLExec* Exec) {
  if (FDBStructureMaster != nullptr) FDBStructureMaster->SetSQLExec(Exec);
  if (FDBStructureTarget != nullptr) FDBStructureTarget->SetSQLExec(Exec);
}

void TCustomSchemaDiff::UnlinkCollectionsFrom(const TCustomSQLExec* Exec) {
  for (TCustomObjs* o : {GetMObj(), GetTObj()})
    if (o != nullptr && o->SQLExec == Exec) o->SQLExec = nullptr;
}

void TCustomSchemaDiff::AddWarning(const std::string& Text, TStatement* Statement) {
  if (Statement != nullptr && Statement->Owner == nullptr) Statement = nullptr;  // no executor clears it
  // WrnScript holds a bare pointer, so the executor that owns the statement is told of the list
  // and can clear the entry when it frees the statement.
  if (Statement != nullptr) Statement->Owner->WatchStatementRefs(this, &WrnScript);
  WrnScript.AddObject(Text, Statement);
}

std::string TCustomSchemaDiff::QuoteName(const std::string& Name) const {
  return QuoteDbName(Name, DatabaseType, FIBServerOptions->SQLServerVersion, FIBServerOptions->SQLDialect);
}

void TCustomSchemaDiff::DoLogNextLine(const std::string& Text) {
  if (OnLogNextLine) OnLogNextLine(this, Text);
}

void TCustomSchemaDiff::DoProgressUpdate(int Value, int Max) {
  if (OnProgressUpdate) OnProgressUpdate(this, Value, Max);
}

void TCustomSchemaDiff::DoErrorMessage(const std::string& Text) {
  if (OnErrorMessage)
    OnErrorMessage(this, Text);
  else
    ShowMessageBox(Text);
}

void TCustomSchemaDiff::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  if (Operation == rtl::opRemove && AComponent != nullptr) {
    // These are separate tests, since one component may fill more than one link. The structures
    // come first: GetMObj and GetTObj below then return null for a structure that is being
    // destroyed instead of asking it for its collection.
    if (AComponent == FDBStructureMaster) FDBStructureMaster = nullptr;
    if (AComponent == FDBStructureTarget) FDBStructureTarget = nullptr;
    if (AComponent == FExtractorMaster) FExtractorMaster = nullptr;
    if (AComponent == FExtractorTarget) FExtractorTarget = nullptr;
    if (FSQLExec != nullptr && AComponent == FSQLExec) {
      // Collections pointed at that executor by this comparer lose the link too.
      for (TCustomObjs* o : {GetMObj(), GetTObj()})
        if (o != nullptr && o->SQLExec != nullptr && AComponent == o->SQLExec) o->SQLExec = nullptr;
      FSQLExec = nullptr;
    }
  }
  rtl::TComponent::Notification(AComponent, Operation);
}

const rtl::TPropTable& TCustomSchemaDiff::PublishedProperties() const {
  using C = TCustomSchemaDiff;
  using rtl::TPropValue;
  static const rtl::TPropTable table = [] {
    std::vector<rtl::TPropInfo> props{
      rtl::PropInt("DatabaseType", dbAbstract, &C::DatabaseType, "TDatabaseType", rtl::pkEnum),
      rtl::TPropInfo{"CompareObjects", rtl::pkSet, "TCmpObjSetType", true,
                     TPropValue(static_cast<std::int64_t>(AllCmpObjTypes.Mask())),
                     [](const rtl::TPersistent& o) {
                       // The set travels as its bit mask in a 64-bit integer. The default 0x7FFFFF
                       // has 23 bits set, one for each kind from coDomain 0 to coDescription 22.
                       return TPropValue(static_cast<std::int64_t>(static_cast<const C&>(o).GetCompareObjects().Mask()));
                     },
                     [](rtl::TPersistent& o, const TPropValue& v) {
                       static_cast<C&>(o).SetCompareObjects(
                           TCmpObjSetType::FromMask(static_cast<std::uint32_t>(std::get<std::int64_t>(v))));
                     }},
      rtl::TPropInfo{"ShowFullLog", rtl::pkBoolean, "Boolean", true, TPropValue(true),
                     [](const rtl::TPersistent& o) { return TPropValue(static_cast<const C&>(o).GetShowFullLog()); },
                     [](rtl::TPersistent& o, const TPropValue& v) { static_cast<C&>(o).SetShowFullLog(std::get<bool>(v)); }},
    };
    for (rtl::TPropInfo& p : ServerOptionProperties<C>("TIBSchemaDiffOptions")) props.push_back(std::move(p));
    return rtl::TPropTable(nullptr, std::move(props));
  }();
  return table;
}

}  // namespace xds
