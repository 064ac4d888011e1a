// TSchemaDiff: extraction flow, pairing, created flags, script header and the
// compare order (see xdsSchemaDiff.h).
#include "schema/xdsSchemaDiff.h"

#include "core/xdsSQL_Exec.h"
#include "schema/xdsComp_Def.h"
#include "schema/xdsComp_Dmn.h"
#include "schema/xdsComp_Exc.h"
#include "schema/xdsComp_Fnc.h"
#include "schema/xdsComp_Gnr.h"
#include "schema/xdsComp_Opr.h"
#include "schema/xdsComp_Pkg.h"
#include "schema/xdsComp_Prc.h"
#include "schema/xdsComp_Rol.h"
#include "schema/xdsComp_Rul.h"
#include "schema/xdsComp_Sch.h"
#include "schema/xdsComp_Tbl.h"
#include "schema/xdsComp_Trg.h"
#include "schema/xdsComp_Viw.h"
#include "schema/xdsConvert.h"
#include "schema/xdsDescriptions.h"
#include "schema/xdsMySQLServerForms.h"

namespace xds {

namespace {

// Holds the one conversion pointer as a function-local static, made on first use, so a
// registration during static initialisation in another source finds it ready. It is returned by
// reference, so the setter and the getter below work on the same variable. It stays null until a
// routine is set.
TConvertMasterFunc& ConvertRoutine() {
  static TConvertMasterFunc f = nullptr;
  return f;
}

// The kind lists that pairing and the created flags walk, in their order.
constexpr TKindList PairedLists[] = {klSch, klDmn, klTbl, klPrc, klTrg, klGnr, klExc, klUdf, klViw, klIdx, klRol,
                                     klGnt, klCtr, klPkg, klDef, klRul, klPbl, klOpr, klOpc, klCnv, klEvt, klClt};
// Pins the number of kinds. A kind list left out of the array is neither paired by PairCollections
// nor flagged by InitCreatedFlags, so a change of the array has to be made here too.
static_assert(sizeof(PairedLists) / sizeof(PairedLists[0]) == 22);

// The downcast is unchecked: the lists given here must hold TDbObj entries. An empty entry comes
// back as null, which the walks below test for.
TDbObj* At(const rtl::TStringList& L, int I) { return static_cast<TDbObj*>(L.Objects(I)); }

// A walk over a whole list waits mostly on memory, each object being far
// from the last: the object a few entries ahead is asked for early.
constexpr int kAhead = 8;
// The bound keeps the look-ahead inside the list: with 9 entries, I = 0 asks for entry 8 and I = 1
// asks for nothing. The prefetch is a hint to the processor and has no effect on the result.
void FetchAhead(const rtl::TStringList& L, int I) {
  if (I + kAhead < L.Count()) __builtin_prefetch(L.Objects(I + kAhead));
}

}  // namespace

// The last routine set wins, and nullptr turns the conversion off, as ConvertMaster tests the
// pointer before it calls.
void SetConvertMasterRoutine(TConvertMasterFunc Func) { ConvertRoutine() = Func; }
TConvertMasterFunc ConvertMasterRoutine() { return ConvertRoutine(); }

// ---------------------------------------------------------------------------
// Compare steps. Each entry of the order calls one routine of a kind's files
// through the small adapters below.

namespace {

// Gives the member function the plain signature a step entry needs. The header goes to the
// executor that CompareDatabases has put into FExec before the steps start.
void WriteHeaderStep(TSchemaDiff& D) { D.WriteScriptHeader(); }

// The steps of tables, columns, constraints and indexes take the step context.
template <void (*Step)(TCompareStepContext&)>
void WithContext(TSchemaDiff& D) {
  // The context is built anew for each step, so it carries the links as they stand at that moment.
  // Keeping one context for the whole run would leave it with pointers that an event handler may
  // have made invalid. Changes a step makes to the context's own members end with the step.
  TCompareStepContext c = D.StepContext();
  Step(c);
}
// Runs at row 29 with a set that leaves out ctDefault. Default constraints go through the adapter
// below at row 30, so the two passes do not overlap.
void CreateMissingConstraintsButDefaults(TCompareStepContext& C) {
  CreateMissingConstraints(C, TConstraintTypeSet{ctPrimaryKey, ctUnique, ctForeignKey, ctCheck, ctNotNull,
                                                 ctReferences});
}
// The second half of the split: its set holds ctDefault alone. It comes after the AlterProcedures
// step of row 30.
void CreateMissingDefaultConstraints(TCompareStepContext& C) {
  CreateMissingConstraints(C, TConstraintTypeSet{ctDefault});
}
void AlterCharsetStep(TSchemaDiff& D) { D.AlterDatabaseCharset(); }

// The computed columns of paired tables that the script dropped as users of
// what it changed (a domain, an external function) and no table step added
// again (tables outside the compare set, or dropped after their steps ran):
// the master's when tables are compared, else the target's own. On
// InterBase/Firebird the table's columns then take their places again.
void RestoreDroppedComputedColumns(TCompareStepContext& C) {
  if (C.MObj == nullptr) return;
  // Decides whose definition is written: the master's if tables are compared, otherwise the
  // target's, so that a table outside the compare set gets back what it had.
  const bool master = C.CompareObjects.Contains(coTable);
  // The context may come without InterBase options, so the pointer is tested before the option is
  // read.
  const bool positions = C.DatabaseType == dbInterBase && C.IBServerOptions != nullptr &&
                         C.IBServerOptions->GetIBCompareOptions()->UpdateFieldPosition;
  for (int i = 0; i < C.MObj->Tbl.Count(); ++i) {
    auto* m = static_cast<TTblData*>(C.MObj->Tbl.Objects(i));
    auto* t = dynamic_cast<TTblData*>(m->GetRefObj());
    // Unpaired tables are passed over, and so are paired ones whose flag a step has cleared:
    // InitCreatedFlags sets the flag to true for a paired master table.
    if (t == nullptr || !m->GetObjCreated()) continue;
    TTblData& table = master ? *m : *t;
    bool added = false;
    for (int j = 0; j < m->Fields.Count(); ++j) {
      TFldData* f = m->Field(j);
      auto* tf = dynamic_cast<TFldData*>(f->GetRefObj());
      // The flag is read from the master's column on purpose, before f may be switched to the
      // target's. A paired column starts with true, so false here means the script took it away. A
      // column without a partner is not a dropped one and is left alone.
      if (tf == nullptr || f->GetObjCreated()) continue;
      if (!master) f = tf;
      // Tested after the switch, so it is the definition about to be written that has to be
      // computed.
      if (!f->IsComputed()) continue;
      // The catch sits inside the column loop: a column that fails is reported with its table and
      // name, and the remaining columns and tables still get their turn.
      try {
        f->EmitCreate();
        added = added || f->GetObjCreated();
      } catch (const std::exception& e) {
        C.DoErrorMessage("Create field: " + f->TableName + "/" + f->GetObjName() + ": " + e.what());
      }
    }
    // Positions are rewritten once per table, after its last column is back, and not for a table
    // that got nothing back.
    if (!added || !positions) continue;
    table.SetColumnOrderChanged(true);
    UpdateIBFieldPositions(C, table);
  }
}

// What the walks neutralised and no step of the order gave back (a kind
// outside the compare set, or neutralised after its steps ran): computed
// columns, dropped views, emptied routines and triggers, dropped triggers.
// Computed columns first (views may read them), views before the triggers
// on them.
void RestoreNeutralisedObjects(TCompareStepContext& C) {
  RestoreDroppedComputedColumns(C);
  RestoreDroppedViews(C);
  RestoreEmptiedProcedures(C);
  RestoreEmptiedTriggers(C);
}

// The coDomain here only fills the Kind field. StepGateOpen does not read it for sgAlways, so the
// step does not depend on domains being compared.
TCompareStep Always(int Row, const char* Name, void (*Run)(TSchemaDiff&)) {
  return {Row, Name, sgAlways, coDomain, {}, Run};
}
// The step runs when DatabaseType equals one of Kinds; the compare set plays no part. As above,
// coDomain is a filler that this gate does not read.
TCompareStep Server(int Row, std::vector<TDatabaseType> Kinds, const char* Name, void (*Run)(TSchemaDiff&)) {
  return {Row, Name, sgServerKind, coDomain, std::move(Kinds), Run};
}
// The opposite case: Kind is what the gate looks up in the compare set, and the server list stays
// empty because it is not read. Such a step is reached on all server kinds, so its routine has to
// cope with kinds that lack the object.
TCompareStep Object(int Row, TCmpObjType Kind, const char* Name, void (*Run)(TSchemaDiff&)) {
  return {Row, Name, sgObjectKind, Kind, {}, Run};
}
// Opens when primary keys, foreign keys, unique or check constraints are in the compare set; one
// of the four is enough.
TCompareStep AnyConstraint(int Row, const char* Name, void (*Run)(TSchemaDiff&)) {
  return {Row, Name, sgAnyConstraint, coDomain, {}, Run};
}

// The position in the vector is the run order; Row is a label that several steps may share, as the
// four table steps of row 20 do. Some routines stand in the order twice, such as
// CreateMissingViews at rows 23 and 32 and AlterProcedures at rows 30 and 35, so they must bear
// being run again in the same compare. Moving an entry changes the order of the statements in the
// script.
std::vector<TCompareStep> BuildOrder() {
  std::vector<TCompareStep> o = {
      Always(1, "MatchTables", WithContext<MatchTables>),
      Always(2, "WriteScriptHeader", WriteHeaderStep),
      Always(3, "AlterDatabaseCharset", AlterCharsetStep),
      Always(4, "CreateMissingCollations", WithContext<CreateMissingCollations>),
      Always(4, "AlterCollations", WithContext<AlterCollations>),
      Always(5, "CreateMissingSchemas", WithContext<CreateMissingSchemas>),
      Always(5, "AlterSchemas", WithContext<AlterSchemas>),
      Server(6, {dbPostgreSQL}, "CreateMissingConversions", WithContext<CreateMissingConversions>),
      Server(6, {dbPostgreSQL}, "AlterConversions", WithContext<AlterConversions>),
      Server(6, {dbPostgreSQL}, "CreateMissingOperators", WithContext<CreateMissingOperators>),
      Server(6, {dbPostgreSQL}, "AlterOperators", WithContext<AlterOperators>),
      Server(6, {dbPostgreSQL}, "CreateMissingOperatorClasses", WithContext<CreateMissingOperatorClasses>),
      Server(6, {dbPostgreSQL}, "AlterOperatorClasses", WithContext<AlterOperatorClasses>),
      Server(7, {dbMSSQL}, "CreateMissingRules", WithContext<CreateMissingRules>),
      Server(7, {dbMSSQL}, "CreateMissingDefaults", WithContext<CreateMissingDefaults>),
      Server(7, {dbMSSQL}, "AlterRules", WithContext<AlterRules>),
      Server(7, {dbMSSQL}, "AlterDefaults", WithContext<AlterDefaults>),
      AnyConstraint(8, "DropExtraConstraints", WithContext<DropExtraConstraints>),
      Object(9, coDomain, "CreateMissingDomains", WithContext<CreateMissingDomains>),
      Object(10, coFunction, "CreateMissingUdfs", WithContext<CreateMissingUdfs>),
      Object(11, coTrigger, "EmptyExtraViewTriggerBodies", WithContext<EmptyExtraViewTriggerBodies>),
      Object(12, coProcedure, "DropExtraProcedures", WithContext<DropExtraProcedures>),
      Object(13, coTrigger, "DropExtraTriggers", WithContext<DropExtraTriggers>),
      Object(14, coIndex, "DropExtraIndexes", WithContext<DropExtraIndexes>),
      Object(15, coView, "DropExtraViews", WithContext<DropExtraViews>),
      Object(16, coFunction, "AlterUdfs", WithContext<AlterUdfs>),
      Object(17, coException, "DropExtraExceptions", WithContext<DropExtraExceptions>),
      Object(18, coFunction, "DropExtraUdfs", WithContext<DropExtraUdfs>),
      Object(19, coDomain, "AlterDomains", WithContext<AlterDomains>),
      Object(20, coTable, "CreateMissingTables", WithContext<CreateMissingTables>),
      Object(20, coTable, "CreateMissingFields", WithContext<CreateMissingFields>),
      Object(20, coTable, "AlterTables", WithContext<AlterTables>),
      Object(20, coTable, "DropExtraFieldsAndTables", WithContext<DropExtraFieldsAndTables>),
      // Not in the design's order: a Firebird routine or view may call a
      // routine of a package that is missing or whose header gains it.
      Server(21, {dbInterBase}, "CreateMissingPackageHeaders", WithContext<CreateMissingPackageHeaders>),
      Object(21, coProcedure, "CreateMissingProcedures", WithContext<CreateMissingProcedures>),
      Object(22, coDomain, "DropExtraDomains", WithContext<DropExtraDomains>),
      Object(23, coView, "CreateMissingViews", WithContext<CreateMissingViews>),
      Object(24, coView, "AlterViews", WithContext<AlterViews>),
      Object(25, coRule, "CreateMissingRules", WithContext<CreateMissingRules>),
      Object(26, coIndex, "CreateMissingIndexes", WithContext<CreateMissingIndexes>),
      Object(26, coIndex, "AlterIndexes", WithContext<AlterIndexes>),
      Object(27, coGenerator, "CreateMissingGenerators", WithContext<CreateMissingGenerators>),
      Object(28, coException, "CreateMissingExceptions", WithContext<CreateMissingExceptions>),
      Object(28, coException, "AlterExceptions", WithContext<AlterExceptions>),
      // Always: outside the compare set the constraint steps add only the
      // paired constraints the script dropped (the foreign keys of a changed
      // index, a default constraint of a changed column), so what the script
      // drops comes back whatever the set holds.
      Always(29, "CreateMissingConstraints (all but defaults)", WithContext<CreateMissingConstraintsButDefaults>),
      Object(30, coProcedure, "AlterProcedures", WithContext<AlterProcedures>),
      Always(30, "CreateMissingConstraints (defaults)", WithContext<CreateMissingDefaultConstraints>),
      Object(31, coTrigger, "CreateMissingTriggers", WithContext<CreateMissingTriggers>),
      Object(32, coView, "CreateMissingViews", WithContext<CreateMissingViews>),
      Object(33, coTrigger, "AlterTriggers", WithContext<AlterTriggers>),
      Object(34, coGenerator, "AlterGenerators", WithContext<AlterGenerators>),
      Object(34, coGenerator, "DropExtraGenerators", WithContext<DropExtraGenerators>),
      Object(35, coProcedure, "AlterProcedures", WithContext<AlterProcedures>),
      Server(36, {dbMSSQL}, "DropExtraDefaults", WithContext<DropExtraDefaults>),
      Server(36, {dbMSSQL}, "DropExtraRules", WithContext<DropExtraRules>),
      Server(37, {dbInterBase, dbOracle}, "DropExtraPackages", WithContext<DropExtraPackages>),
      Server(37, {dbInterBase, dbOracle}, "AlterPackages", WithContext<AlterPackages>),
      Server(37, {dbInterBase, dbOracle}, "CreateMissingPackages", WithContext<CreateMissingPackages>),
      Object(38, coTable, "UpdateFieldPositions", WithContext<UpdateFieldPositions>),
      Always(38, "RestoreNeutralisedObjects", WithContext<RestoreNeutralisedObjects>),
      Object(39, coTable, "DropExtraPublications", WithContext<DropExtraPublications>),
      Object(39, coTable, "AlterPublications", WithContext<AlterPublications>),
      Object(39, coTable, "CreateMissingPublications", WithContext<CreateMissingPublications>),
      Object(40, coRole, "CreateMissingRoles", WithContext<CreateMissingRoles>),
      Object(40, coRole, "AlterRoles", WithContext<AlterRoles>),
      Server(41, {dbPostgreSQL}, "DropExtraOperatorClasses", WithContext<DropExtraOperatorClasses>),
      Server(41, {dbPostgreSQL}, "DropExtraOperators", WithContext<DropExtraOperators>),
      Server(41, {dbPostgreSQL}, "DropExtraConversions", WithContext<DropExtraConversions>),
      Server(41, {dbPostgreSQL}, "AlterRules", WithContext<AlterRules>),
      Server(41, {dbPostgreSQL}, "DropExtraRules", WithContext<DropExtraRules>),
      Always(42, "CreateMissingEvents", WithContext<CreateMissingEvents>),
      Always(42, "AlterEvents", WithContext<AlterEvents>),
      Always(42, "DropExtraEvents", WithContext<DropExtraEvents>),
      Always(42, "DropExtraSchemas", WithContext<DropExtraSchemas>),
      Always(42, "DropExtraCollations", WithContext<DropExtraCollations>),
      {43, "DropExtraGrants", sgGrants, coDomain, {}, WithContext<DropExtraGrants>},
      {43, "CreateMissingGrants", sgGrants, coDomain, {}, WithContext<CreateMissingGrants>},
      Object(44, coRole, "DropExtraRoles", WithContext<DropExtraRoles>),
  };
  // Row 23 is the first CreateMissingViews pass. An exception there is reported and the run goes
  // on, and row 32 calls the same routine again when views are compared. The match is by row
  // number, so renumbering that entry would make its exceptions end the whole run.
  for (TCompareStep& s : o)
    if (s.Row == 23) s.ReportErrors = true;
  return o;
}

}  // namespace

// Built on the first call and kept for the life of the program. Callers share one constant list,
// so the loop in CompareDatabases can hold references to its entries.
const std::vector<TCompareStep>& CompareStepOrder() {
  static const std::vector<TCompareStep> order = BuildOrder();
  return order;
}

// ---------------------------------------------------------------------------
// Pairing

void PairLists(rtl::TStringList& A, rtl::TStringList& B) {
  // Looks up each object of A in B by its key name and links the two in both directions. An object
  // without a match keeps whatever link it had, as nothing is cleared here.
  for (int i = 0; i < A.Count(); ++i) {
    FetchAhead(A, i);
    TDbObj* a = At(A, i);
    if (a == nullptr) continue;
    const std::string key = a->GetKeyName();
    int j = -1;
    // Find relies on a sorted list, while IndexOf also works on one that is not. Columns and
    // constraints therefore take the slower search.
    if (a->GetObjType() == dboField || a->GetKindList() == klCtr) {
      j = B.IndexOf(key);
    } else if (!B.Find(key, j)) {
      // On a miss Find leaves the insert position in its index, so it must be reset. With the keys
      // A and C in B, a search for B gives 1, and without the reset it would be paired with C.
      j = -1;
    }
    if (j < 0) continue;
    TDbObj* b = At(B, j);
    if (b == nullptr) continue;
    // Paired already (again on the way back, and when pairing again): b is
    // not touched, which saves a visit of every object of the other side.
    if (a->GetRefObj() != b || !a->IsRefObjOf(b)) {
      // Both links are needed: the test above looks at both sides, and the steps read the partner
      // from the master's object as well as from the target's.
      a->SetRefObj(b);
      b->SetRefObj(a);
    }
    // The cheap type test spares the other kinds the dynamic casts below, which matters on long
    // lists.
    if (a->GetObjType() != dboTable && a->GetObjType() != dboView) continue;
    if (auto* ta = dynamic_cast<TTblData*>(a)) {
      // Columns are matched inside an already paired table, so columns of the same name in
      // different tables do not meet. A column whose table has no partner is not paired here.
      if (auto* tb = dynamic_cast<TTblData*>(b)) PairLists(ta->Fields, tb->Fields);
    } else if (auto* va = dynamic_cast<TViwData*>(a)) {
      if (auto* vb = dynamic_cast<TViwData*>(b)) PairLists(va->Columns, vb->Columns);
    }
  }
}

// Lists are matched kind by kind, so a table and a view of the same name are not paired with each
// other. This goes one way; PairObjects calls it for both directions.
void PairCollections(TCustomObjs& A, TCustomObjs& B) {
  for (TKindList k : PairedLists) PairLists(A.List(k), B.List(k));
}

// ---------------------------------------------------------------------------
// TSchemaDiff

TSchemaDiff::TSchemaDiff(rtl::TComponent* AOwner) : TCustomSchemaDiff(AOwner) {
  // ExtractDatabases sets these three back to true when it starts, so a value given before that
  // call does not last. To skip a side or the compare, clear them from the events the extraction
  // raises.
  AllowExtractMaster = true;
  AllowExtractTarget = true;
  AllowCompare = true;
  RegisterDescriptionStatements();
  // Done in the constructor, ahead of any extraction this object can run: ConvertMaster does
  // nothing as long as no routine is registered.
  RegisterMasterConversion();
}

TSchemaDiff::~TSchemaDiff() = default;

// Tests both links before it returns, so two missing properties give two messages in one call. A
// message reads like "TSchemaDiff(Diff1): property ExtractorTarget not assigned."
bool TSchemaDiff::CheckAssigned(TCustomExtract* Extractor, TCustomDBStructure* Structure, const char* ExtractorProp,
                                const char* StructureProp) {
  const std::string who = std::string(ClassName()) + "(" + GetName() + "): property ";
  if (Extractor == nullptr) DoErrorMessage(who + ExtractorProp + " not assigned.");
  if (Structure == nullptr) DoErrorMessage(who + StructureProp + " not assigned.");
  return Extractor != nullptr && Structure != nullptr;
}

bool TSchemaDiff::CheckTargetAssigned() {
  return CheckAssigned(GetExtractorTarget(), GetDBStructureTarget(), "ExtractorTarget", "DBStructureTarget");
}

bool TSchemaDiff::CheckMasterAssigned() {
  return CheckAssigned(GetExtractorMaster(), GetDBStructureMaster(), "ExtractorMaster", "DBStructureMaster");
}

// Ties the extractor to its structure and hands the comparer's settings down before anything is
// read. Both pointers must be set; the callers run the matching check first.
void TSchemaDiff::PrepareSide(TCustomExtract* Extractor, TCustomDBStructure* Structure, bool Master) {
  Extractor->SetDBStructure(Structure);
  Extractor->ShowFullLog = GetShowFullLog();
  if (TCustomObjs* objs = Structure->GetObjs()) {
    objs->IBServerOptions.SetIBCompareOptions(GetIBServerOptions()->GetIBCompareOptions());
    objs->MSSQLServerOptions.SetMSSQLCompareOptions(GetMSSQLServerOptions()->GetMSSQLCompareOptions());
    // The ASA compare options go to the master's collection alone; the other options are handed to
    // both sides.
    if (Master) objs->ASAServerOptions.SetASACompareOptions(GetASAServerOptions()->GetASACompareOptions());
    objs->MySQLServerOptions.SetMySQLCompareOptions(GetMySQLServerOptions()->GetMySQLCompareOptions());
    objs->ASEServerOptions.SetASECompareOptions(GetASEServerOptions()->GetASECompareOptions());
    objs->CompareObjects = GetCompareObjects();
  }
  // The side prepared last decides this for the time being. When both sides are read that is the
  // master, and ExtractDatabases puts the target's kind back at the end.
  DatabaseType = Extractor->DatabaseType;
  // The switch is read from the InterBase options whatever the server kind is. When it is off,
  // everything is extracted, even kinds outside the compare set.
  Extractor->ExtractObjects =
      GetIBServerOptions()->GetIBCompareOptions()->ExtractOnlyComparedObjects ? GetCompareObjects() : AllCmpObjTypes;
}

void TSchemaDiff::RunExtractor(TCustomExtract* Extractor, const char* Side) {
  const bool ok = Extractor->ExtractDatabase();
  // Fetched after the run, so it holds what the extractor recorded while reading. The pointer may
  // be null, which the test below allows for.
  TMsgManager* msgs = Extractor->GetMessages();
  Messages.AppendMessages(msgs);
  // A side that could not be read must not be compared as an empty one:
  // a failure without an error of the extractor's own is recorded here.
  if (!ok && (msgs == nullptr || !msgs->HasErrors())) {
    const std::string text = std::string(ClassName()) + "(" + GetName() + "): extraction of the " + Side +
                             " database failed (" + Extractor->ClassName() + ").";
    // The entry in Messages is what stops the compare, since ExtractDatabases decides by
    // Messages.HasErrors. The call after it reports the same text through the error event.
    Messages.AddMessage(text, mkError);
    DoErrorMessage(text);
  }
}

// Every event handler may free a linked component (Notification clears the
// link): links are read again after each event, never kept past one.
bool TSchemaDiff::ExtractDatabases() {
  // The target is read first, then the master; after that the server kind is settled, the master
  // is converted and DoAfterExtract pairs the objects. A missing link returns false at once, so
  // neither the pairing nor the closing event takes place then. Otherwise the result tells whether
  // Messages is free of errors.
  Messages.Clear();
  AllowExtractTarget = true;
  AllowExtractMaster = true;
  AllowCompare = true;
  DoBeforeExtract();

  // The kinds the extractors gave, for a side whose extractor a handler
  // freed after its extraction.
  TDatabaseType targetKind = DatabaseType, masterKind = DatabaseType;
  if (AllowExtractTarget) DoBeforeExtractTarget();
  // Tested a second time because the handler called just above may have cleared the flag to skip
  // this side.
  if (AllowExtractTarget) {
    if (!CheckTargetAssigned()) return false;
    PrepareSide(GetExtractorTarget(), GetDBStructureTarget(), false);
    RunExtractor(GetExtractorTarget(), "target");
    if (GetExtractorTarget() != nullptr) targetKind = GetExtractorTarget()->DatabaseType;
    // What the extraction found out about the target database is taken over into the comparer's
    // own options, where later code such as the MySQL part of the script header reads it.
    if (TCustomObjs* t = GetTObj()) {
      SetConnectionOptions(&t->ConnectionOptions);
      GetIBServerOptions()->SetIBDatabaseOptions(t->IBServerOptions.GetIBDatabaseOptions());
      GetMSSQLServerOptions()->GetMSSQLDatabaseOptions()->Assign(t->MSSQLServerOptions.GetMSSQLDatabaseOptions());
      SetMySQLServerOptions(&t->MySQLServerOptions);
      GetASAServerOptions()->GetASADatabaseOptions()->Assign(t->ASAServerOptions.GetASADatabaseOptions());
    }
    DoAfterExtractTarget();
  }

  // The master is prepared here but read further down, so that errors of the target's extraction
  // can still prevent the longer work.
  if (AllowExtractMaster) {
    DoBeforeExtractMaster();
    if (AllowExtractMaster) {
      if (!CheckMasterAssigned()) return false;
      PrepareSide(GetExtractorMaster(), GetDBStructureMaster(), true);
    }
  }
  // With errors so far, the master is not read at all, and its after-extract event is not raised
  // although its before-extract event was.
  if (Messages.HasErrors()) {
    AllowCompare = false;
  } else if (AllowExtractMaster && CheckMasterAssigned()) {
    RunExtractor(GetExtractorMaster(), "master");
    if (GetExtractorMaster() != nullptr) masterKind = GetExtractorMaster()->DatabaseType;
    DoAfterExtractMaster();
  }
  // Asked again because the master's own extraction may have added errors since the test above.
  if (Messages.HasErrors()) AllowCompare = false;

  // The target's kind wins when both sides are read, since the script is meant to run there. For a
  // MySQL master and a PostgreSQL target, DatabaseType goes from dbMySQL, left by PrepareSide, to
  // dbPostgreSQL. If neither side is read it keeps its value.
  if (AllowExtractTarget) {
    DatabaseType = GetExtractorTarget() != nullptr ? GetExtractorTarget()->DatabaseType : targetKind;
    if (TCustomObjs* t = GetTObj()) SetConnectionOptions(&t->ConnectionOptions);
  } else if (AllowExtractMaster) {
    DatabaseType = GetExtractorMaster() != nullptr ? GetExtractorMaster()->DatabaseType : masterKind;
    if (TCustomObjs* m = GetMObj()) SetConnectionOptions(&m->ConnectionOptions);
  }
  if (DatabaseType == dbInterBase) {
    // The same preference as above: the target if it was extracted, else the master. The dialect
    // and the character set are taken along with the database options.
    TCustomObjs* from = AllowExtractTarget ? GetTObj() : AllowExtractMaster ? GetMObj() : nullptr;
    if (from != nullptr) {
      GetIBServerOptions()->SetIBDatabaseOptions(from->IBServerOptions.GetIBDatabaseOptions());
      GetIBServerOptions()->SQLDialect = from->IBServerOptions.SQLDialect;
      GetIBServerOptions()->SetDBCharSet(from->IBServerOptions.GetDBCharSet());
    }
  }
  // The conversion has to come before DoAfterExtract, which pairs by key name and saves the
  // definitions. It may add errors itself, which is why the return value asks once more.
  if (!Messages.HasErrors()) ConvertMaster();
  DoAfterExtract();
  return !Messages.HasErrors();
}

void TSchemaDiff::ConvertMaster() {
  TCustomDBStructure* m = GetDBStructureMaster();
  TCustomDBStructure* t = GetDBStructureTarget();
  // Two sides of the same server kind need no conversion. For different kinds without a registered
  // routine, the master stays as it was read.
  if (m == nullptr || t == nullptr || m->GetDatabaseType() == t->GetDatabaseType()) return;
  if (TConvertMasterFunc f = ConvertMasterRoutine()) f(*this);
}

void TSchemaDiff::DoBeforeExtract() {
  WrnScript.Clear();
  Messages.Clear();
  Notify(OnBeforeExtract);
}

void TSchemaDiff::DoAfterExtract() {
  // A MySQL script compared with a live database: the script side as the
  // server would hold it.
  TObjs* m = MasterObjs();
  TObjs* t = TargetObjs();
  TObjs* script = nullptr;
  if (m != nullptr && t != nullptr && m->GetDatabaseType() == dbMySQL && t->GetDatabaseType() == dbMySQL) {
    // Set when exactly one side is a script and the other a live database. Two scripts or two
    // databases leave it null, and both MySQL steps below are skipped.
    if (m->SourceKind == skScript && t->SourceKind == skDatabase) script = m;
    if (t->SourceKind == skScript && m->SourceKind == skDatabase) script = t;
  }
  // The order counts: the completion gets both sides and runs before the pairing, while the
  // spelling step gets the script side alone and runs when the pairs stand.
  if (script != nullptr) CompleteMySQLScriptSide(*script, script == m ? *t : *m);
  PairObjects();
  if (script != nullptr) AdoptMySQLServerSpelling(*script);
  // Saved before NormalizeStructures, which fills in and clears values on both sides, so what is
  // saved is the state ahead of those changes.
  if (TCustomObjs* m = GetMObj()) m->SaveDefinitions();
  if (TCustomObjs* t = GetTObj()) t->SaveDefinitions();
  // Must follow the pairing, because a master object's flag is taken from its partner link.
  InitCreatedFlags();
  NormalizeStructures();
  Notify(OnAfterExtract);
}

// Prepares a run so that it does not depend on an earlier one: the steps change the created flags,
// and pairs may have changed since the extraction, so both are set up again before the event is
// raised.
void TSchemaDiff::DoBeforeCompare() {
  WrnScript.Clear();
  Messages.Clear();
  // Cleared on both sides, so that a run does not start from the schema left over by the one
  // before it.
  if (TCustomObjs* m = GetMObj()) m->DB2CurrentSchema.clear();
  if (TCustomObjs* t = GetTObj()) t->DB2CurrentSchema.clear();
  PairObjects();
  if (TCustomObjs* m = GetMObj()) m->SaveDefinitions();
  if (TCustomObjs* t = GetTObj()) t->SaveDefinitions();
  InitCreatedFlags();
  Notify(OnBeforeCompare);
}

void TSchemaDiff::PairObjects() {
  TCustomObjs* m = GetMObj();
  TCustomObjs* t = GetTObj();
  if (m == nullptr || t == nullptr) return;
  // The second call walks from the target's side. Pairs linked by the first are recognised there
  // and left as they are.
  PairCollections(*m, *t);
  PairCollections(*t, *m);
  if (m->GetDatabaseType() != dbInterBase || t->GetDatabaseType() != dbInterBase) return;
  // A difference in the letter case of WITH CHECK OPTION alone is no change.
  static const std::string clause = "WITH CHECK OPTION";
  for (int i = 0; i < m->Viw.Count(); ++i) {
    TDbObj* mv = At(m->Viw, i);
    TDbObj* tv = mv != nullptr ? mv->GetRefObj() : nullptr;
    // The clause has 17 characters. On a shorter body the unsigned subtraction below would wrap
    // round and substr would throw, so such bodies are passed over first.
    if (tv == nullptr || mv->Body.size() < clause.size() || tv->Body.size() < clause.size()) continue;
    const std::string mt = mv->Body.substr(mv->Body.size() - clause.size());
    const std::string tt = tv->Body.substr(tv->Body.size() - clause.size());
    // If the master ends in "with check option" and the target in "WITH CHECK OPTION", the
    // target's last 17 characters are replaced by the master's. The change is made to the body in
    // memory, so that the two compare as equal; a different letter case elsewhere in the body
    // still counts.
    if (rtl::UpperCase(mt) == clause && rtl::UpperCase(tt) == clause && mt != tt)
      tv->Body.replace(tv->Body.size() - clause.size(), clause.size(), mt);
  }
}

void TSchemaDiff::InitCreatedFlags() {
  auto walk = [](TCustomObjs* Objs, bool Master) {
    if (Objs == nullptr) return;
    // The flag says whether an object stands in the target database. A master object is there if
    // it has a partner; the target's own objects are there by definition. A master table T without
    // a partner starts with false, which marks it as missing.
    auto set = [Master](TDbObj* O) { O->SetObjCreated(Master ? O->GetRefObj() != nullptr : true); };
    for (TKindList k : PairedLists) {
      rtl::TStringList& l = Objs->List(k);
      for (int i = 0; i < l.Count(); ++i) {
        FetchAhead(l, i);
        TDbObj* o = At(l, i);
        if (o == nullptr) continue;
        set(o);
        // Columns hang below their table and are not in a list of their own, so they are reached
        // from here. Indexes and constraints have their own entries in PairedLists.
        if (o->GetObjType() != dboTable) continue;
        if (auto* t = dynamic_cast<TTblData*>(o))
          for (int f = 0; f < t->Fields.Count(); ++f) set(t->Field(f));
      }
    }
  };
  walk(GetMObj(), true);
  walk(GetTObj(), false);
}

// Evens out values that one side knows and the other does not, so that a gap is not taken for a
// difference. It changes the collections, and only when both are there.
void TSchemaDiff::NormalizeStructures() {
  TCustomObjs* m = GetMObj();
  TCustomObjs* t = GetTObj();
  if (m == nullptr || t == nullptr) return;
  if (DatabaseType == dbMySQL) {
    for (int i = 0; i < m->Tbl.Count(); ++i) {
      auto* mt = dynamic_cast<TTblData*>(At(m->Tbl, i));
      auto* tt = mt != nullptr ? dynamic_cast<TTblData*>(mt->GetRefObj()) : nullptr;
      if (tt == nullptr) continue;
      TMySQLTableOptions& mo = mt->MySQLOptions;
      TMySQLTableOptions& to = tt->MySQLOptions;
      // An empty value is filled from the other side, in both directions: with "" on the master
      // and "InnoDB" on the target, both end with "InnoDB". Two different values that are both set
      // are left alone and remain a difference. The charset and the collation follow the same
      // rule.
      if (to.Engine.empty()) to.Engine = mo.Engine;
      if (mo.Engine.empty()) mo.Engine = to.Engine;
      if (to.DefaultCharset.empty()) to.SetDefaultCharset(mo.DefaultCharset);
      if (mo.DefaultCharset.empty()) mo.SetDefaultCharset(to.DefaultCharset);
      if (to.DefaultCollate.empty()) to.DefaultCollate = mo.DefaultCollate;
      if (mo.DefaultCollate.empty()) mo.DefaultCollate = to.DefaultCollate;
    }
  } else if (DatabaseType == dbOracle) {
    const TConnectionOptions& co = t->ConnectionOptions;
    // The schema is taken from DatabaseName, unless that merely repeats the host name.
    // WriteScriptHeader uses the same test before it writes CURRENT_SCHEMA, so the two should be
    // kept alike.
    if (!co.DatabaseName.empty() && co.DatabaseName != co.HostName) {
      for (TKindList k : {klGnr, klTbl, klViw, klCtr, klIdx, klTrg}) {
        rtl::TStringList& l = m->List(k);
        // The keys are rewritten in place, which a sorted list does not allow and which would
        // upset its order halfway through the loop.
        l.SetSorted(false);
        for (int i = 0; i < l.Count(); ++i) {
          TDbObj* o = At(l, i);
          if (o == nullptr) continue;
          o->SetSchemaName(co.DatabaseName);
          // The list's string has to follow the object's new key name, because PairLists searches
          // by these strings. With the old string left in place, the pairing before the next
          // compare would miss the object.
          l.SetString(i, o->GetKeyName());
        }
        // Sorting again restores the order that Find depends on.
        l.SetSorted(true);
      }
    }
    for (int i = 0; i < m->Tbl.Count(); ++i) {
      auto* mt = dynamic_cast<TTblData*>(At(m->Tbl, i));
      auto* tt = mt != nullptr ? dynamic_cast<TTblData*>(mt->GetRefObj()) : nullptr;
      if (tt == nullptr) continue;
      MergeTableSpaces(mt->TableSpace, tt->TableSpace);
      MergeTableSpaces(tt->TableSpace, mt->TableSpace);
      // Unlike the MySQL options, a value set on one side alone is cleared here, not copied. With
      // an empty Storage on the master, the conditional picks the target and empties it, so the
      // two are equal. The table space name is treated the same way.
      if (mt->Storage.empty() != tt->Storage.empty()) (mt->Storage.empty() ? tt : mt)->Storage.clear();
      if (mt->TableSpaceName.empty() != tt->TableSpaceName.empty())
        (mt->TableSpaceName.empty() ? tt : mt)->TableSpaceName.clear();
    }
  }
}

TCompareStepContext TSchemaDiff::StepContext() {
  TCompareStepContext c;
  c.MObj = MasterObjs();
  c.TObj = TargetObjs();
  // During a run this is the executor CompareDatabases chose, which may be the comparer's own;
  // outside a run it is the linked one and may be null.
  c.SQLExec = FExec != nullptr ? FExec : GetSQLExec();
  c.CompareObjects = GetCompareObjects();
  c.DatabaseType = DatabaseType;
  c.IBServerOptions = GetIBServerOptions();
  c.MSSQLServerOptions = GetMSSQLServerOptions();
  c.OnLogNextLine = OnLogNextLine;
  c.Comparer = this;
  return c;
}

// ---------------------------------------------------------------------------
// CompareDatabases

bool TSchemaDiff::StepGateOpen(const TCompareStep& Step) const {
  const TCmpObjSetType set = GetCompareObjects();
  // A gate reads just the fields it needs from the step, so the fillers set by the small builder
  // functions have no effect. A value outside the listed gates falls through to false and the step
  // is skipped.
  switch (Step.Gate) {
    case sgAlways: return true;
    case sgServerKind:
      for (TDatabaseType k : Step.Servers)
        if (k == DatabaseType) return true;
      return false;
    case sgObjectKind: return set.Contains(Step.Kind);
    case sgAnyConstraint:
      // Not-null and default constraints do not open this gate, even though the constraint steps
      // handle them as well.
      return set.Contains(coPrimaryKey) || set.Contains(coForeignKey) || set.Contains(coUnique) ||
             set.Contains(coCheck);
    case sgGrants: return set.Contains(coGrant) || set.Contains(coRoleGrant) || set.Contains(coUserGrant);
  }
  return false;
}

void TSchemaDiff::RunCompareStep(const TCompareStep& Step) { Step.Run(*this); }

// Tells whether the run can go on. The structures are asked for anew, so a structure freed by a
// handler shows up as a missing link. Passing null for Exec leaves out the executor test, for the
// time before FExec is set.
bool TSchemaDiff::CompareLinksStand(const TCustomSQLExec* Exec) {
  const std::string who = std::string(ClassName()) + "(" + GetName() + "): property ";
  if (GetDBStructureTarget() == nullptr || GetTObj() == nullptr) {
    DoErrorMessage(who + "DBStructureTarget not assigned.");
    return false;
  }
  if (GetDBStructureMaster() == nullptr || GetMObj() == nullptr) {
    DoErrorMessage(who + "DBStructureMaster not assigned.");
    return false;
  }
  // Compares the addresses and does not touch the object, which may be gone. Notification sets
  // FExec to null when the executor is removed, and that is how the loss is seen here.
  if (Exec != nullptr && FExec != Exec) {
    DoErrorMessage(who + "SQLExec not assigned.");
    return false;
  }
  return true;
}

void TSchemaDiff::CompareDatabases() {
  // Ends without a message: the flag is cleared after extraction errors, which have been reported
  // by then, or by the user's own handler.
  if (!AllowCompare) return;
  const std::string who = std::string(ClassName()) + "(" + GetName() + "): property ";
  if (GetDBStructureTarget() == nullptr) {
    DoErrorMessage(who + "DBStructureTarget not assigned.");
    return;
  }
  if (GetDBStructureMaster() == nullptr) {
    DoErrorMessage(who + "DBStructureMaster not assigned.");
    return;
  }
  if (GetMObj() == nullptr || GetTObj() == nullptr) return;
  DoBeforeCompare();
  // A handler of OnBeforeCompare may have freed a structure.
  if (!CompareLinksStand(nullptr)) return;
  // Read after DoBeforeCompare and not earlier, because the handler may have replaced or freed the
  // structures.
  TCustomObjs* m = GetMObj();
  TCustomObjs* t = GetTObj();

  TCustomSQLExec* exec = GetSQLExec();
  // Without a linked executor the comparer writes into one of its own, so a script is produced in
  // either case.
  if (exec == nullptr) exec = OwnSQLExec();
  // Drops the statements of the previous run; otherwise the new script would be added behind the
  // old one.
  exec->Clear();
  exec->DatabaseType = DatabaseType;
  // A plain TCustomSQLExec has no server options to set. The pointers handed over lie inside the
  // target's collection, so they are good no longer than that collection lives.
  if (auto* sx = dynamic_cast<TSQLExec*>(exec)) {
    sx->SetIBServerOptions(&t->IBServerOptions);
    sx->SetMSSQLServerOptions(&t->MSSQLServerOptions);
    sx->SetMySQLServerOptions(&t->MySQLServerOptions);
    sx->SetConnectionOptions(&t->ConnectionOptions);
  }
  // Set once more at this point, as the options may have been exchanged since the extraction, or
  // the structures may not come from an extraction by this object.
  m->IBServerOptions.SetIBCompareOptions(GetIBServerOptions()->GetIBCompareOptions());
  t->IBServerOptions.SetIBCompareOptions(GetIBServerOptions()->GetIBCompareOptions());
  PointCollectionsAt(exec);
  SetConnectionOptions(&t->ConnectionOptions);

  // The master writes in the target's dialect for the run, and never after
  // it, however it ends (the master of then: a handler may have freed the
  // structure of the start).
  struct DialectGuard {
    TSchemaDiff& D;
    // Runs on the early returns in the loop and on an exception from a step as well. Clearing
    // FExec makes StepContext and the header fall back to the linked executor.
    ~DialectGuard() {
      if (TCustomObjs* M = D.GetMObj()) M->UseTargetDialect = false;
      D.FExec = nullptr;
    }
  } guard{*this};
  // Set after the guard exists, so there is no way out of the function that would leave the flag
  // on.
  m->UseTargetDialect = true;
  // Has to be in place before the loop, as the first check there compares FExec with exec and
  // would otherwise end the run.
  FExec = exec;

  // From here every event (the log line, the error reports of the steps) may
  // free a structure or the executor: the links are checked before each step.
  DoLogNextLine("Comparing databases...");
  for (const TCompareStep& step : CompareStepOrder()) {
    if (!CompareLinksStand(exec)) return;
    // The gate is evaluated step by step, not in advance, so a change of the compare set by a
    // handler takes effect from the next step.
    if (!StepGateOpen(step)) continue;
    if (step.ReportErrors) {
      try {
        RunCompareStep(step);
      } catch (const std::exception& e) {
        DoErrorMessage(e.what());
      }
    } else {
      // An exception from one of these steps leaves the function: the steps after it and
      // DoAfterCompare do not run, and the guard resets the state on the way out.
      RunCompareStep(step);
    }
  }
  // Checked once more because the last step's own events come after the check at the top of the
  // loop.
  if (!CompareLinksStand(exec)) return;
  DoAfterCompare();
}

void TSchemaDiff::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // FExec is a second reference beside the linked property, so it has to be cleared here as well;
  // the base class is then told of the removal too.
  if (Operation == rtl::opRemove && AComponent != nullptr && AComponent == FExec) FExec = nullptr;
  TCustomSchemaDiff::Notification(AComponent, Operation);
}

// ---------------------------------------------------------------------------
// Script header

void TSchemaDiff::WriteScriptHeader() {
  TCustomSQLExec* exec = FExec != nullptr ? FExec : GetSQLExec();
  TCustomObjs* t = GetTObj();
  TCustomObjs* m = GetMObj();
  // The master is not required: the branches that use it test it themselves, and the rest of the
  // header comes from the target.
  if (exec == nullptr || t == nullptr) return;
  const TConnectionOptions& co = *GetConnectionOptions();
  switch (DatabaseType) {
    case dbInterBase: {
      const TIBServerOptions& ib = t->IBServerOptions;
      const std::string info = ib.GetDatabaseInfoComment();
      if (!rtl::Trim(info).empty()) exec->AddComment(info + "\r\n");
      const std::string names = ib.SetNamesStatement();
      if (!rtl::Trim(names).empty()) exec->Add(names, stSetNames, ib.GetDBCharSet());
      // Any other dialect value, such as 1 or an unset one, gets no statement.
      if (ib.SQLDialect == 2 || ib.SQLDialect == 3) {
        const std::string dialect = ib.SetDialectStatement();
        if (!dialect.empty()) exec->Add(dialect, stSqlDialect, rtl::IntToStr(ib.SQLDialect));
      }
      const std::string connect = ib.ConnectStatement(&t->ConnectionOptions);
      if (!connect.empty()) exec->Add(connect, stConnect);
      // Without COMMIT statements in the script, AUTODDL has isql commit the DDL statements as
      // they run, so that later statements can use what earlier ones made.
      if (!GetIBServerOptions()->GetIBCompareOptions()->GenerateCOMMIT) exec->Add("SET AUTODDL ON", stSet);
      break;
    }
    case dbMySQL: {
      const TMySQLServerOptions& my = *GetMySQLServerOptions();
      if (!my.CharSet.empty()) exec->Add("SET CHARACTER SET " + my.CharSet, stCharSet);
      if (!my.Names.empty()) exec->Add("SET NAMES " + my.Names, stSetNames);
      if (!co.DatabaseName.empty()) exec->Add("USE " + co.DatabaseName, stConnect);
      break;
    }
    case dbOracle:
      // The password is never written.
      if (!co.UserName.empty()) exec->AddComment("-- CONNECT " + co.UserName + "/*****@" + co.DatabaseName + ";");
      // Unqualified names in the script then resolve to this schema, without logging in as its
      // owner. It is the schema that NormalizeStructures gives to the master's objects.
      if (!co.DatabaseName.empty() && co.DatabaseName != co.HostName)
        exec->Add("ALTER SESSION SET CURRENT_SCHEMA = " + co.DatabaseName, stSet);
      break;
    case dbMSSQL: {
      const TMSSQLServerOptions& ms = t->MSSQLServerOptions;
      if (!ms.DBCharSet.empty()) exec->Add("-- Default character set: " + ms.DBCharSet + "\r\n", stComment);
      if (!ms.Collation.empty()) exec->Add("-- Default collation: " + ms.Collation + "\r\n", stComment);
      if (!co.DatabaseName.empty()) exec->Add("USE " + co.DatabaseName, stConnect);
      if (m != nullptr && m->MSSQLServerOptions.GetMSSQLDatabaseOptions()->RecursiveTriggers &&
          !ms.GetMSSQLDatabaseOptions()->RecursiveTriggers)
        exec->Add("ALTER DATABASE " + QuoteName(co.DatabaseName) + " SET RECURSIVE_TRIGGERS ON", stStatement,
                  co.DatabaseName, dboDatabase, odbAlter);
      break;
    }
    case dbSybaseASE: {
      const TASEDatabaseOptions& ase = *t->ASEServerOptions.GetASEDatabaseOptions();
      for (const std::string& l : ase.InfoCommentLines(co.DatabaseName)) exec->AddComment(l);
      if (!ase.ServerText.empty()) exec->AddComment("\r\n");
      if (!co.DatabaseName.empty()) exec->Add("use " + co.DatabaseName, stConnect);
      if (m != nullptr && GetASEServerOptions()->GetASECompareOptions()->CompareDBOptions &&
          !co.DatabaseName.empty()) {
        const TASEDBOptionSet& mo = m->ASEServerOptions.GetASEDatabaseOptions()->DBOptions;
        const TASEDBOptionSet& to = ase.DBOptions;
        // Comparing the sets as a whole first keeps the checkpoint out of the script when there is
        // nothing to change.
        if (!(mo == to)) {
          for (int i = 0; i < ASEDBOptionCount; ++i) {
            const auto bit = static_cast<std::uint8_t>(i);
            // An option that is on in both databases, or in neither, needs no statement. One that
            // is on in the master alone is written with True, one that is on in the target alone
            // with False.
            if (mo.Contains(bit) == to.Contains(bit)) continue;
            exec->Add("exec master.dbo.sp_dboption " + co.DatabaseName + ", " +
                          rtl::QuotedStr(TASEDatabaseOptions::OptionName(i)) + ", " +
                          (mo.Contains(bit) ? "True" : "False"),
                      stStatement, co.DatabaseName, dboDatabase, odbAlter);
          }
          // On ASE, options changed by sp_dboption take effect with a checkpoint in that database.
          // One is enough after the last option, and it runs in the right place because of the
          // "use" written above.
          exec->Add("checkpoint", stStatement, co.DatabaseName, dboDatabase, odbUnknown);
        }
      }
      break;
    }
    // Server kinds not listed above get no header.
    default: break;
  }
}

void TSchemaDiff::AlterDatabaseCharset() {
  if (DatabaseType != dbInterBase || !GetIBServerOptions()->GetIBCompareOptions()->DbCharsetCompare) return;
  TCustomSQLExec* exec = FExec != nullptr ? FExec : GetSQLExec();
  TCustomObjs* m = GetMObj();
  TCustomObjs* t = GetTObj();
  if (exec == nullptr || m == nullptr || t == nullptr) return;
  const std::string& mc = m->IBServerOptions.GetDBCharSet();
  // The names are compared exactly, so a different letter case counts as a difference.
  if (mc == t->IBServerOptions.GetDBCharSet()) return;
  const TIBSQLServerVersionType v = GetIBServerOptions()->SQLServerVersion;
  // Firebird 3 and later refuse writes to their system tables: they get
  // ALTER DATABASE in both directions.
  const bool alterForm = v >= st_Firebird_30;
  const bool firebird3 = v == st_Firebird_30 || v == st_Firebird_40;
  std::string charset;
  // An empty name on the master means it has no default character set. The target is then set to
  // none, and "NONE" is used for the connection.
  if (!mc.empty()) {
    if (alterForm) {
      exec->Add("ALTER DATABASE SET DEFAULT CHARACTER SET " + mc, stStatement);
      exec->AddComment("/* Database charset: " + mc + " */\r\n");
    } else {
      exec->Add("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = " + rtl::QuotedStr(mc), stStatement);
    }
    charset = mc;
  } else {
    if (firebird3) {
      exec->Add("ALTER DATABASE SET DEFAULT CHARACTER SET NONE", stStatement);
      exec->AddComment("/* Database charset: <none> */\r\n");
    } else {
      exec->Add("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = Null", stStatement);
    }
    charset = "NONE";
  }
  // SET NAMES acts on connections made after it, so the reconnect has to come second. The rest of
  // the script then runs with the new character set.
  exec->Add("SET NAMES " + charset, stCharSet);
  exec->AddReConnect();
}

}  // namespace xds
