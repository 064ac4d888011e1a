// TSchemaDiff: the schema comparer. Fills the master and target structures
// through their extractors (target first), merges their messages, converts
// the master to the target's server kind, pairs the two collections by key
// name and sets the created flags; then writes the update script: the header
// of the target's server kind and the compare steps in one fixed order.
//
// Schema layer, the "compare" stage of the pipeline: the steps of each object
// kind live in that kind's files and are called from the step table in
// xdsSchemaDiff.cpp; the statements land in the script executor (core/).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/xdsMsgMngr.h"
#include "core/xdsSchemaDiffBase.h"
#include "schema/xdsComp_Tbl.h"
#include "schema/xdsCompObj.h"

namespace xds {

class TSchemaDiff;

using TNotifyEvent = std::function<void(TObject* Sender)>;

// When a compare step runs.
enum TStepGateKind : std::uint8_t {
  sgAlways = 0,         // every comparison
  sgServerKind = 1,     // the comparison's server kind is one of Servers
  sgObjectKind = 2,     // Kind is in the compare set
  sgAnyConstraint = 3,  // any of coPrimaryKey, coForeignKey, coUnique, coCheck
  sgGrants = 4,         // any of coGrant, coRoleGrant, coUserGrant (not coObjGrant)
};

// One entry of the compare order: the row of the order it belongs to, its
// gate, the routine and its name (the name is what the step seam reports).
struct TCompareStep {
  int Row;
  const char* Name;
  TStepGateKind Gate;
  TCmpObjType Kind;  // sgObjectKind
  std::vector<TDatabaseType> Servers;  // sgServerKind
  void (*Run)(TSchemaDiff& Diff);
  // An exception of the step is reported through OnErrorMessage and the
  // comparison goes on; every other step's exceptions end the comparison.
  bool ReportErrors = false;
};

// The compare order, the same for every server kind; the gates pick each
// kind's steps.
const std::vector<TCompareStep>& CompareStepOrder();

// Conversion of the master structure to the target's server kind, supplied
// by the conversion unit. Without one, a master of another server kind is
// compared unchanged.
using TConvertMasterFunc = void (*)(TSchemaDiff& Diff);
void SetConvertMasterRoutine(TConvertMasterFunc Func);
TConvertMasterFunc ConvertMasterRoutine();

class TSchemaDiff : public TCustomSchemaDiff {
 public:
  // The three switches true, an empty message list; registers the
  // description statements of the schema layer.
  explicit TSchemaDiff(rtl::TComponent* AOwner = nullptr);
  ~TSchemaDiff() override;
  const char* ClassName() const override { return "TSchemaDiff"; }

  TNotifyEvent OnBeforeExtractMaster;
  TNotifyEvent OnBeforeExtractTarget;
  TNotifyEvent OnAfterExtractMaster;
  TNotifyEvent OnAfterExtractTarget;
  TNotifyEvent OnBeforeCompare;
  TNotifyEvent OnAfterCompare;
  TNotifyEvent OnBeforeExtract;
  TNotifyEvent OnAfterExtract;

  // The merged messages of both extractions; cleared at the start of each
  // extraction and comparison.
  TMsgManager Messages;

  // Extracts the target, then the master (skipped after an error of the
  // target), converts the master when the kinds differ, pairs both
  // collections and sets the created flags. True when neither extraction
  // recorded an error. An extractor that fails without an error message of
  // its own (ExtractDatabase returned false) counts as an error too, so a
  // side that could not be read is never compared as an empty database.
  bool ExtractDatabases() override;
  // Writes the update script into the executor (the linked one, else the
  // comparer's own): the header, then the compare steps in their order.
  // Nothing while AllowCompare is false. Exceptions of a step (but the first
  // view creation) reach the caller; the statements added so far stay, and
  // the master's UseTargetDialect is cleared however the run ends.
  void CompareDatabases() override;

  // The header statements for DatabaseType.
  virtual void WriteScriptHeader();
  // The database character-set step (InterBase/Firebird targets only).
  void AlterDatabaseCharset();

  TObjs* MasterObjs() const { return dynamic_cast<TObjs*>(GetMObj()); }
  TObjs* TargetObjs() const { return dynamic_cast<TObjs*>(GetTObj()); }
  // The executor of the running comparison (null outside one).
  TCustomSQLExec* Exec() const { return FExec; }
  // What the compare steps of the kind files read: both collections, the
  // executor, the compare set, the server kind and the comparer's options.
  TCompareStepContext StepContext();

  // Internal steps, public for the compare steps of the kind files.
  void PairObjects();
  void InitCreatedFlags();
  void NormalizeStructures();
  bool CheckTargetAssigned();
  bool CheckMasterAssigned();
  // Calls the conversion routine when the two structures' kinds differ.
  void ConvertMaster();

 protected:
  void DoBeforeExtract();
  void DoAfterExtract();
  void DoBeforeCompare();
  void DoBeforeExtractTarget() { Notify(OnBeforeExtractTarget); }
  void DoAfterExtractTarget() { Notify(OnAfterExtractTarget); }
  void DoBeforeExtractMaster() { Notify(OnBeforeExtractMaster); }
  void DoAfterExtractMaster() { Notify(OnAfterExtractMaster); }
  void DoAfterCompare() { Notify(OnAfterCompare); }
  // Runs one compare step whose gate is open; the seam through which the
  // call sequence of a comparison can be observed.
  virtual void RunCompareStep(const TCompareStep& Step);
  bool StepGateOpen(const TCompareStep& Step) const;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  void Notify(const TNotifyEvent& Event) {
    if (Event) Event(this);
  }
  // Steps 4.2 to 4.5 of one side: link, options, kinds to read.
  void PrepareSide(TCustomExtract* Extractor, TCustomDBStructure* Structure, bool Master);
  // Runs one extractor and merges its messages; a failure without an error
  // message of its own is recorded as an error.
  void RunExtractor(TCustomExtract* Extractor, const char* Side);
  bool CheckAssigned(TCustomExtract* Extractor, TCustomDBStructure* Structure, const char* ExtractorProp,
                     const char* StructureProp);
  // Both structures with their collections, and (when Exec is given) that
  // executor, are still linked; otherwise the missing one is reported.
  bool CompareLinksStand(const TCustomSQLExec* Exec);

  TCustomSQLExec* FExec = nullptr;
};

// Pairs each object of list A with the object of the same key in list B
// (both ways), tables' and views' columns with them.
void PairLists(rtl::TStringList& A, rtl::TStringList& B);
// PairLists over the 22 paired kind lists of two collections.
void PairCollections(TCustomObjs& A, TCustomObjs& B);

}  // namespace xds
