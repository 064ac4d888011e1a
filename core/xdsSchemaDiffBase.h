// TCustomSchemaDiff: base of the schema comparer. Holds the links to the
// master and target structures, their extractors and the script executor,
// the comparer's option objects, the kinds to compare, the warnings list and
// the switches that before-extract handlers may clear; pairs the two
// collections as master and target. Extraction and comparison themselves
// are made by the comparer of the schema layer.
#pragma once

#include <memory>
#include <string>

#include "core/xdsClasses.h"
#include "core/xdsSQL_Exec.h"

namespace xds {

class TCustomSchemaDiff : public rtl::TComponent, public TServerOptionSet<TIBSchemaDiffOptions> {
 public:
  explicit TCustomSchemaDiff(rtl::TComponent* AOwner = nullptr);
  // Frees the option objects, the own executor and the warnings; linked
  // components are never freed. Collections pointed at the own executor
  // lose that link first.
  ~TCustomSchemaDiff() override;
  const char* ClassName() const override { return "TCustomSchemaDiff"; }
  const rtl::TPropTable& PublishedProperties() const override;

  TLogNextLineEvent OnLogNextLine;
  TProgressUpdateEvent OnProgressUpdate;
  TErrorMessageEvent OnErrorMessage;
  TDatabaseType DatabaseType = dbAbstract;
  rtl::TStringList WrnScript;
  bool AllowExtractMaster = false;
  bool AllowExtractTarget = false;
  bool AllowCompare = false;

  // --- the long operations ---
  // False here; the comparer extracts the target, then the master.
  virtual bool ExtractDatabases() { return false; }
  // Nothing here; the comparer writes the update script.
  virtual void CompareDatabases() {}
  // ExtractDatabases, then CompareDatabases when it succeeded.
  virtual void ExtractAndCompareDatabases();

  // --- links (not owned; each is cleared when its target is destroyed) ---
  TCustomDBStructure* GetDBStructureMaster() const { return FDBStructureMaster; }
  TCustomDBStructure* GetDBStructureTarget() const { return FDBStructureTarget; }
  // Unpairs the old structure of that side, links the new one (its extractor
  // gives ShowFullLog and DatabaseType), sets its collection's role and
  // pairs both collections when both sides are linked.
  void SetDBStructureMaster(TCustomDBStructure* Value);
  void SetDBStructureTarget(TCustomDBStructure* Value);
  // Both linked: roles master 1 / target 2, each collection the other's counterpart.
  void LinkStructures();
  TCustomExtract* GetExtractorMaster() const { return FExtractorMaster; }
  TCustomExtract* GetExtractorTarget() const { return FExtractorTarget; }
  void SetExtractorMaster(TCustomExtract* Value) { ReplaceLink(FExtractorMaster, Value); }
  void SetExtractorTarget(TCustomExtract* Value) { ReplaceLink(FExtractorTarget, Value); }
  // The linked executor, else the own one (null when neither exists).
  TCustomSQLExec* GetSQLExec() const;
  // Links Exec; frees the own executor when it was the linked one and
  // another is linked now.
  void SetSQLExec(TCustomSQLExec* Value);
  TSQLExec* GetOwnSQLExec() const { return FOwnSQLExec.get(); }
  // Master's / target's collection; null without that structure.
  TCustomObjs* GetMObj() const;
  TCustomObjs* GetTObj() const;

  // --- settings ---
  bool GetShowFullLog() const { return FShowFullLog; }
  // Stores it and hands it to the extractors of both structures.
  void SetShowFullLog(bool Value);
  TCmpObjSetType GetCompareObjects() const { return FCompareObjects; }
  void SetCompareObjects(TCmpObjSetType Value) { FCompareObjects = Value; }

  // One line of the warnings list with the statement it concerns (may be
  // null). The link is cleared when the statement's executor frees it.
  void AddWarning(const std::string& Text, TStatement* Statement);

  // QuoteDbName with DatabaseType and the InterBase version and dialect.
  std::string QuoteName(const std::string& Name) const;
  void DoLogNextLine(const std::string& Text);
  void DoProgressUpdate(int Value, int Max);
  // The error event, or the host message box without a handler.
  void DoErrorMessage(const std::string& Text);

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  // The own executor, made on first use with the comparer's current error,
  // log and progress handlers, and linked.
  TSQLExec* OwnSQLExec();
  // Points the collections of both linked structures at Exec; each link is
  // cleared when Exec is destroyed.
  void PointCollectionsAt(TCustomSQLExec* Exec);

 private:
  void SetStructure(TCustomDBStructure*& Side, TCustomDBStructure* Value, std::uint8_t Role);
  void UnlinkCollectionsFrom(const TCustomSQLExec* Exec);

  std::unique_ptr<TSQLExec> FOwnSQLExec;
  TCustomSQLExec* FSQLExec = nullptr;
  TCustomDBStructure* FDBStructureMaster = nullptr;
  TCustomDBStructure* FDBStructureTarget = nullptr;
  TCustomExtract* FExtractorMaster = nullptr;
  TCustomExtract* FExtractorTarget = nullptr;
  bool FShowFullLog = true;
  TCmpObjSetType FCompareObjects = AllCmpObjTypes;
};

}  // namespace xds
