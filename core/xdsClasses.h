// The abstract engine classes: the schema object base with its dependency
// links and create/drop walks (TDbObj, TDependObj), the object collection of
// one database (TCustomObjs) with identifier quoting (QuoteDbName), script
// statements and the statement list (TStatement, TCustomSQLExec), the
// extractor base (TCustomExtract) and the structure base it links to.
//
// This is the core layer: it never includes the schema layer. Where the walks
// and the collection need a kind's knowledge (a table's columns, a procedure's
// empty body, the list an object is filed in) they call the kind hooks below,
// virtual operations of TDbObj that the kind classes of schema/ override.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/xdsDBOptions.h"
#include "core/xdsMsgMngr.h"
#include "core/xdsTypes.h"
#include "platform/rtl/RareString.h"
#include "platform/rtl/Rtl.h"

namespace xds {

namespace db {
class TParam;
}

class TDbObj;
class TDependObj;
class TCustomObjs;
class TStatement;
class TCustomSQLExec;
class TCustomExtract;
class TCustomDBStructure;

// Events declared with the engine classes; Sender first except the add veto.
using TStatementExecuteEvent = std::function<void(TObject* Sender, int index)>;
// The handler may supply the statement object; it hands over ownership.
using TStatementCreateEvent = std::function<void(TObject* Sender, std::unique_ptr<TStatement>& Statement)>;
using TStatementAddEvent = std::function<void(TStatement* st, bool& Accept)>;
using TGetParamValueEvent = std::function<void(TObject* Sender, db::TParam* Param)>;
using TAcceptObjEvent =
    std::function<void(TObject* Sender, const std::string& aObjName, TDbObject aObjType, bool& Accept)>;
using TAccept_ObjEvent = std::function<void(TObject* Sender, TDbObj* aObj, bool& Accept)>;
// Stage progress of an extractor (level 0 the step, level 1 the rows of a step).
using TStageProgressEvent =
    std::function<void(TObject* Sender, int Level, const std::string& StageText, int Position, int Max)>;
// The collection's accept hook, installed by the extractor that fills it.
using TAcceptHookEvent = std::function<void(TCustomObjs* Sender, TDbObj* Obj, bool& Accept)>;

// Role of a collection in a comparison (type-library values).
enum ECompareRoleType : std::uint8_t { crUnknownRole = 0, crMasterRole = 1, crTargetRole = 2 };
static_assert(crTargetRole == 2);

// Where a collection was filled from.
enum TSourceKind : std::uint8_t { skNone = 0, skDatabase = 1, skScript = 2 };

// The 28 kind lists of a collection, in their fixed order.
enum TKindList : std::int8_t {
  klNone = -1,
  klSch = 0, klDmn, klUdf, klTrg, klPrc, klTbl, klExc, klGnr, klIdx, klViw, klRol, klGnt, klCtr, klPrk,
  klFrk, klUnq, klChk, klRef, klCdf, klRul, klDef, klPkg, klPbl, klOpr, klOpc, klCnv, klEvt, klClt,
};
inline constexpr int KindListCount = 28;
static_assert(klClt == KindListCount - 1);

// The default server password of new connection settings: the environment
// variable XDS_DEFAULT_PASSWORD when set, else "quillpond". Never logged.
std::string DefaultServerPassword();

// Text made safe for the inside of a "/* ... */" comment: every "*/" and "/*"
// gets a blank between its two characters, so the text cannot close (or, for
// servers that nest comments, open) a comment.
std::string CommentSafeText(std::string_view Text);

// Identifier quoting by server kind: the dialect routine registered for the
// kind (core/xdsQuoting.h), with the InterBase rule that only dialect 3 quotes.
// Without a registered routine the name is returned unchanged.
std::string QuoteDbName(const std::string& Name, TDatabaseType DbType, TIBSQLServerVersionType SQLServerVersion,
                        TIBSQLDialectType SQLDialect);

// The statement that stores an object's description, per server kind, is
// supplied by the layer that knows the kinds' columns and parameters.
using TDescriptionSQLFunc = std::string (*)(const TDbObj& Obj);
void SetDescriptionSQLRoutine(TDescriptionSQLFunc Func);
TDescriptionSQLFunc DescriptionSQLRoutine();

// ---------------------------------------------------------------------------
// TDbObj: base of every schema object. Owns its two dependency lists and the
// links in them; is owned by its collection (or by its table, view or
// procedure for columns and parameters). Destroying it removes the mirrored
// links from every peer and clears every counterpart reference to it.
class TDbObj : public rtl::TObject {
 public:
  explicit TDbObj(TCustomObjs* AObjs = nullptr);
  ~TDbObj() override;
  TDbObj(const TDbObj&) = delete;
  TDbObj& operator=(const TDbObj&) = delete;
  const char* ClassName() const override { return "TDbObj"; }

  // The members are laid out for the walks over whole collections (pairing,
  // the created flags, the compare steps, freeing): what they read of every
  // object (the collection, the counterpart, the name, the kind, the flags)
  // comes first, in the first cache line or two, the texts the steps read
  // of most objects next, then the lists of links, the other texts last; one
  // number ends it, so that the kind classes fill the tail, and there is no
  // padding.
  TCustomObjs* Objs = nullptr;  // owning collection; null for free-standing objects

 private:
  TDbObj* FRefObj = nullptr;
  // The objects whose counterpart is this one: the first, then the others.
  TDbObj* FRefBy1 = nullptr;
  std::string FObjName;

 protected:
  TDbObject FObjType = dboUnknown;

 private:
  bool FObjCreated = true;
  bool FInCreateWalk = false;
  bool FInDropWalk = false;
  bool FGoing = false;  // freed with its collection: links to it are cut first

 public:
  bool MsQuotedIdent = false;
  bool MsAnsiNulls = false;
  std::int32_t ImageIndex = -1;
  std::int32_t ObjectId = 0;
  rtl::TRareString Body;
  rtl::TRareString Description;
  // Links to the users of this object / to the objects it uses, in insertion
  // order, keyed by the linked object's name; the lists own the links.
  rtl::TStringList UseIn{true};
  rtl::TStringList UseOf{true};
  // Texts that few objects have (links, columns, keys and indexes mostly
  // none): a pointer each while empty.
  rtl::TRareString SourceDefinition;
  rtl::TRareString CurrentDefinition;
  rtl::TRareString SysName;
  rtl::TRareString Text;
  rtl::TRareString CreatorName;

 private:
  std::unique_ptr<std::vector<TDbObj*>> FRefByMore;
  rtl::TRareString FSchemaName;

 public:
  std::int32_t Line = 0;

  // --- the 20 virtual operations ---
  virtual bool GetObjCreated() const { return FObjCreated; }
  // Sets the flag here and on the counterpart.
  virtual void SetObjCreated(bool Value);
  virtual std::string GetCaption() const;
  virtual std::int32_t GetImageIndex() const { return ImageIndex; }
  // Key in the kind list and pairing key; never quoted.
  virtual std::string GetKeyName() const;
  virtual std::string GetCreateSQL() const { return std::string(); }
  virtual std::string GetCompareText() const;
  // Create walk: creates what the object uses, then adds its CREATE statement
  // to the collection's executor when the object is not created.
  virtual void EmitCreate();
  // Drop walk: neutralises the users, then adds the DROP statement.
  virtual void EmitDrop();
  virtual void BeforeDrop();
  virtual void AfterDrop() { SetObjCreated(false); }
  virtual void BeforeCreate();
  virtual void AfterCreate() { SetObjCreated(true); }
  virtual std::string GetCreateStatement() const;
  virtual std::string GetDropSQL() const;
  virtual std::string GetAlterSQL() const;
  virtual std::string GetSourceDefinition();
  // The text as a comment of the effective dialect; "*/" cannot end it early.
  virtual std::string MakeComment(const std::string& Text) const;
  virtual std::string QuoteName(const std::string& Name) const;
  virtual std::string GetDescriptionSQL() const;

  // --- kind hooks: the schema classes override what their kind has ---
  // The list of the collection this class is filed in; klNone refuses it.
  virtual TKindList GetKindList() const { return klNone; }
  // Table (or view, procedure) name of a column, index, constraint, trigger.
  virtual std::string GetTableName() const { return std::string(); }
  // The table, view or procedure that owns a column or parameter.
  virtual TDbObj* GetOwnerObject() const { return nullptr; }
  // Column of a table or view by name; null when absent or not a table/view.
  virtual TDbObj* FindField(const std::string& /*Name*/) const { return nullptr; }
  // Columns of a table or view, parameters (in, then out) of a procedure.
  virtual void GetParts(std::vector<TDbObj*>& /*Parts*/) const {}
  virtual bool GetSkipComputed() const { return false; }
  virtual void SetSkipComputed(bool /*Value*/) {}
  // An MS SQL Server function that returns a table.
  virtual bool ReturnsTable() const { return false; }
  // Routine and trigger bodies: the empty body, the CREATE text built with
  // it, emptying with an optional ALTER statement, the body-emptied mark.
  virtual std::string EmptyBodyText() const { return std::string(); }
  virtual std::string EmptyCreateText() const { return std::string(); }
  virtual void EmptyBody(bool /*WithStatement*/) {}
  virtual void SetBodyEmptied(bool /*Value*/) {}
  virtual void SetRestorableBody(const std::string& /*Value*/) {}
  // Grants: merges this grant into Existing when the merge rule applies.
  virtual bool MergeGrantInto(TDbObj& /*Existing*/) { return false; }
  // Grants: equal for two grants that MergeGrantInto may merge (empty: any
  // grant may be merged with any, and MergeGrant tries them all).
  virtual std::string GetMergeKey() const { return std::string(); }
  // Constraints: the table a foreign key refers to.
  virtual std::string GetRefTableName() const { return std::string(); }

  // --- non-virtual operations ---
  const std::string& GetObjName() const { return FObjName; }
  // Upper-cased for an MS SQL Server collection without case-sensitive identifiers.
  void SetObjName(const std::string& Value);
  const std::string& GetSchemaName() const { return FSchemaName; }
  void SetSchemaName(const std::string& Value);
  void SetDescription(const std::string& Value) { Description = Value; }
  void SetBody(const std::string& Value) { Body = Value; }
  TDbObject GetObjType() const { return FObjType; }
  void SetObjType(TDbObject Value) { FObjType = Value; }
  TDbObj* GetRefObj() const { return FRefObj; }
  // Links the counterpart (not owned); cleared automatically when it goes.
  void SetRefObj(TDbObj* Value);
  // True when Obj's counterpart is this object; read on this side only, Obj
  // is not touched.
  bool IsRefObjOf(const TDbObj* Obj) const;
  std::string GetQualifiedName() const;
  TUpdateDescriptionType GetUpdateDescriptionMode() const;
  bool UseInActive() const;
  bool UseOfActive() const;
  TCmpObjSetType GetCompareObjects() const;
  TCustomSQLExec* GetSQLExec() const;
  // Effective server kind: the counterpart's while UseTargetDialect is set.
  TDatabaseType GetDatabaseType() const;
  // The collection whose settings the object writes with: the counterpart
  // while UseTargetDialect is set, else its own; null without a collection.
  const TCustomObjs* GetEffectiveObjs() const;
  TIBServerOptions* GetIBServerOptions() const;

  // Link entries of the two lists.
  TDependObj* UseInLink(int Index) const;
  TDependObj* UseOfLink(int Index) const;

 private:
  friend class TCustomObjs;
  bool IsTableColumn() const;
  void ActivateLinks(rtl::TStringList& List, bool Value);
  // The before-drop rules over the users in Users; with Table set, Users are
  // the users of a column of that dropped table (what goes with the table
  // itself is passed over).
  TDbObj* UserToNeutralise(TDependObj* Link, const TDbObj* Table) const;
  void NeutraliseUsers(rtl::TStringList& Users, const TDbObj* Table);
  void DropUsers(rtl::TStringList& Users, const TDbObj* Table);
  void DropLinksTo(const TDbObj* Peer);
  // Removes (and frees) the link from this object's lists; false when absent.
  bool DeleteLink(TDependObj* Link);
  friend class TDependObj;

  // Unpairs the links to objects marked going (both halves are cut, each by
  // its own object), so neither frees the other's half.
  void CutLinksToGoing();
};

// True for the objects that the name masks and the accept events judge by
// their table (with the kind dboTable): indexes, constraints, columns and the
// triggers of a table or view (not the "DATABASE" and "ALL SERVER" ones).
bool JudgedByTable(const TDbObj& Obj);

// One dependency link: in a UseIn list the user, in a UseOf list the used
// object. ObjName and ObjType are those of the linked object.
class TDependObj : public TDbObj {
 public:
  TDependObj() { FObjType = dboDepend; }
  // A link of a pair takes its mirror with it: the peer loses the other half.
  ~TDependObj() override;
  const char* ClassName() const override { return "TDependObj"; }
  std::string GetCaption() const override;

  bool Active = true;
  bool InUseOf = false;  // an entry of a UseOf list (its mirror is in a UseIn list)
  std::int32_t SourceColumn = -1;
  std::int32_t SourceLine = -1;
  TDbObj* LinkedObj = nullptr;  // not owned
  // The other half of the pair AddDependency makes (the used object's UseIn
  // entry for a UseOf entry, and the other way round), held by LinkedObj;
  // null for a link made by hand. Removing either half removes the pair, so
  // the peer's lists are never searched for it.
  TDependObj* Mirror = nullptr;
};

// ---------------------------------------------------------------------------
// TCustomObjs: the schema of one database. Owns its option objects, its 28
// kind lists and the schema objects filed in them; refers to (never owns) its
// structure, counterpart and script executor.
class TCustomObjs : public rtl::TObject {
 public:
  TCustomObjs();
  ~TCustomObjs() override;
  TCustomObjs(const TCustomObjs&) = delete;
  TCustomObjs& operator=(const TCustomObjs&) = delete;
  const char* ClassName() const override { return "TCustomObjs"; }

  TCustomDBStructure* Structure = nullptr;
  TCmpObjSetType CompareObjects = AllCmpObjTypes;
  TConnectionOptions ConnectionOptions;
  TIBServerOptions IBServerOptions;
  TMSSQLServerOptions MSSQLServerOptions;
  TMySQLServerOptions MySQLServerOptions;
  TASAServerOptions ASAServerOptions;
  TASEServerOptions ASEServerOptions;
  TOracleServerOptions OracleServerOptions;
  TPGSQLServerOptions PGSQLServerOptions;
  TDB2ServerOptions DB2ServerOptions;
  TCustomSQLExec* SQLExec = nullptr;
  TAcceptHookEvent AcceptHook;
  bool UseTargetDialect = false;

  // The kind lists (declared before the named references bound to them).
 private:
  std::array<rtl::TStringList, KindListCount> FLists;

 public:
  rtl::TStringList& List(TKindList Kind) { return FLists[static_cast<size_t>(Kind)]; }
  const rtl::TStringList& List(TKindList Kind) const { return FLists[static_cast<size_t>(Kind)]; }
  rtl::TStringList &Sch, &Dmn, &Udf, &Trg, &Prc, &Tbl, &Exc, &Gnr, &Idx, &Viw, &Rol, &Gnt, &Ctr, &Prk, &Frk,
      &Unq, &Chk, &Ref, &Cdf, &Rul, &Def, &Pkg, &Pbl, &Opr, &Opc, &Cnv, &Evt, &Clt;

  rtl::TStringList MetaData;
  std::uint8_t SourceKind = skNone;
  std::string ScriptTerminator;
  std::string DB2CurrentSchema;

  // Frees every schema object, empties the lists and MetaData, clears the
  // database facts, SourceKind 0.
  virtual void Clear();
  virtual void SaveDefinitions() {}
  virtual void BuildMetaData() {}
  virtual void GetMetaData() {}

  // Files an object in the list of its class under its key name. Returns
  // true when filed (Obj is then empty, the collection owns it). A refused
  // object (filter, IBE$ name, unknown class) is freed when FreeRejected,
  // else left in Obj; a duplicate key always leaves it in Obj.
  bool AddObj(std::unique_ptr<TDbObj>& Obj, bool FreeRejected = true);
  // Same contract: what is not filed stays in Obj (a temporary frees it).
  bool AddObj(std::unique_ptr<TDbObj>&& Obj, bool FreeRejected = true);
  bool AcceptDbObj(TDbObj* Obj);
  // Merges a grant into an equal one or files it. Returns the grant when it
  // was filed; null when merged or when its key was taken (it is freed then;
  // a taken key is reported as a warning of the filling extractor and a log
  // line). The grants that may take it are found by merge key, kept beside
  // the list (rebuilt when the list changes other than by AddObj and
  // MergeGrant): after changing the object, grantee, kinds or option of a
  // filed grant, call RekeyGrants before merging more.
  TDbObj* MergeGrant(std::unique_ptr<TDbObj> Grant);
  void RekeyGrants();

  void AddDependency(TDbObj* User, TDbObj* Used, const std::string& ColumnName, std::int32_t SourceColumn,
                     std::int32_t SourceLine);
  void RegisterDependency(TDbObj* User, TDbObj* Used, std::string ColumnName, std::int32_t SourceColumn,
                          std::int32_t SourceLine);
  // Removes the object's links to the column, and the column's links back.
  void RemoveDependenciesOnField(TDbObj* Obj, TDbObj* Column);
  void RemoveAllDependenciesOnField(TDbObj* Column);

  // The other collection of a comparison (not owned); cleared automatically
  // when that collection is destroyed.
  TCustomObjs* GetCounterpart() const { return FCounterpart; }
  void SetCounterpart(TCustomObjs* Value);
  TCustomObjs* GetMasterObjs();
  TCustomObjs* GetTargetObjs();
  std::int32_t GetTargetODSVersion() const;
  std::uint8_t GetCompareRole() const { return FCompareRole; }
  void SetCompareRole(std::uint8_t Role) { FCompareRole = Role; }
  TDatabaseType GetDatabaseType() const { return FDatabaseType; }
  // Sets the kind and the case rule of the lists.
  void SetDatabaseType(TDatabaseType Value);
  // The case rule of the kind lists for the kind and, for MS SQL Server, its
  // CaseSensitiveIdentifiers option; AddObj and MergeGrant apply it first.
  void ApplyCaseRule();

  void DoLogNextLine(const std::string& Text);
  void DoErrorMessage(const std::string& Text);

  // The objects of a kind list whose table (GetTableName; with Referenced,
  // also whose referenced table, GetRefTableName) is named Table, compared
  // without regard to case, in list order: what a step that works on one
  // table narrows by its own rule instead of walking the whole list.
  // Kept beside the list and rebuilt when the list changes other than by
  // AddObj; an object whose table name changes while it is filed is seen
  // after InvalidateIndexes (SaveDefinitions of the concrete collection and
  // Clear call it).
  std::vector<TDbObj*> ObjectsOfTable(TKindList Kind, const std::string& Table, bool Referenced = false);
  void InvalidateIndexes();

 protected:
  // Frees the objects of every list (in the fixed freeing order).
  void FreeObjects();

 private:
  // Objects by the hash of a name, beside one list; valid while the list's
  // change count is the one recorded.
  struct TNameIndex {
    std::unordered_multimap<std::uint64_t, TDbObj*> Own, Referenced;
    std::uint32_t Changes = 0;
    bool Built = false;
  };
  void BuildTableIndex(TKindList Kind);
  void BuildGrantIndex();
  // After AddObj filed Obj in list Kind whose change count was Before.
  void NoteFiled(TKindList Kind, TDbObj* Obj, std::uint32_t Before);
  // Sorts objects of a list into its order.
  void InListOrder(TKindList Kind, std::vector<TDbObj*>& Objs) const;

  std::array<TNameIndex, KindListCount> FTableIndex;
  TNameIndex FGrantIndex;  // grants by merge key (Own)
  TCustomObjs* FCounterpart = nullptr;
  std::vector<TCustomObjs*> FCounterpartOf;  // collections whose counterpart is this one
  TDatabaseType FDatabaseType = dbAbstract;
  std::uint8_t FCompareRole = crUnknownRole;
  bool FCaseRuleApplied = false;  // the lists follow FCaseInsensitive
  bool FCaseInsensitive = false;
};

// ---------------------------------------------------------------------------
// TStatement: one script statement, owned by the executor's list.
class TStatement : public rtl::TObject {
 public:
  TStatement() = default;
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  const char* ClassName() const override { return "TStatement"; }

  // ObjName with the operation's suffix; for a column "table (column): alter";
  // the first line, its password values masked, when that is empty.
  std::string GetCaption() const;

  TCustomSQLExec* Owner = nullptr;
  rtl::TStringList Text;
  TStatType Typ = stStatement;
  std::int32_t Line = 0;
  std::int32_t Len = 0;
  bool Disabled = false;
  TDbObject ObjType = dboUnknown;
  TDbOperation Operation = odbUnknown;
  std::string ObjName;
  std::string OwnName;
  std::string Description;
  bool Select = false;
  std::string ErrMsg;
  std::string Term;
};

// True for the statement kinds of an update script.
bool IsUpdateStatType(TStatType Typ);

// ---------------------------------------------------------------------------
// TCustomSQLExec: the script component. Owns its statements and its message
// list; the concrete executors render and run the list.
class TCustomSQLExec : public rtl::TComponent {
 public:
  explicit TCustomSQLExec(rtl::TComponent* AOwner = nullptr);
  ~TCustomSQLExec() override;
  const char* ClassName() const override { return "TCustomSQLExec"; }

  std::string CurrentSchema;
  std::string ScriptFileName;
  rtl::TObjectList<TStatement> Statements;
  bool IsUpdateScript = false;
  bool BreakOnError = false;
  TLogNextLineEvent OnLogNextLine;
  TProgressUpdateEvent OnProgressUpdate;
  TErrorMessageEvent OnErrorMessage;
  TStatementExecuteEvent OnBeforeStatementExecute;
  TStatementExecuteEvent OnAfterStatementExecute;
  TStatementCreateEvent OnStatementCreate;
  TStatementAddEvent OnStatementAdd;
  bool AutoDDL = true;
  std::int32_t Errors = 0;
  TDatabaseType DatabaseType = dbAbstract;
  TMsgManager Messages;
  TLoadScriptEvent OnLoadScript;

  virtual void DoLogNextLine(const std::string& Text);
  virtual void DoProgressUpdate(int Value, int Max);
  // The error event, or the host message box without a handler; counts the error.
  virtual void DoErrorMessage(const std::string& Text);
  virtual bool GetShowFullLog() const { return FShowFullLog; }
  virtual void DoStatementAdd(TStatement* Statement, bool& Accept);
  virtual void DoBeforeStatementExecute(int Index);
  virtual void DoAfterStatementExecute(int Index);
  // A statement from OnStatementCreate, or a new one; Owner is this component.
  virtual std::unique_ptr<TStatement> CreateStatement();
  virtual void SetSchema(const std::string& Name) { CurrentSchema = Name; }
  virtual void ConnectToDatabase() {}
  virtual void DisconnectFromDatabase() {}
  virtual void ExecuteIxStatement(int /*Index*/) {}
  virtual void ExecuteStatement(TStatement* /*Statement*/) {}
  // Loads a script through OnLoadScript or from the file; a missing or
  // unreadable file is reported through DoErrorMessage.
  virtual void LoadFromFile(const std::string& FileName);
  virtual void LoadFromStream(rtl::TStream* Stream);
  virtual void ParseScript(rtl::TStringList* /*Lines*/) {}
  // Adds a statement; returns it (owned by the list), or null when the text
  // is empty (except for comments) or OnStatementAdd refused it.
  virtual TStatement* Add(const std::string& aText, TStatType aTyp, const std::string& aObjName = std::string(),
                          TDbObject aObjType = dboUnknown, TDbOperation aOperation = odbUnknown,
                          const std::string& aOwnName = std::string(), const std::string& aTerm = std::string());
  virtual TStatement* AddComment(const std::string& /*Text*/) { return nullptr; }
  virtual void AddReConnect() {}
  virtual void ParseConnect(const std::string& /*Text*/) {}
  virtual void Clear();
  virtual void Delete(int Index);
  virtual void Add_Commit() {}
  // Adds the object's description statement; null when it has none.
  virtual TStatement* AddDescription(const TDbObj* Obj);
  virtual void GetScript(rtl::TStringList* /*Lines*/, bool /*LineReNumber*/) {}
  virtual bool ExecuteScript();

  TStatement* GetStatements(int Index) const { return Statements.Items(Index); }
  int GetStatementsCount() const { return Statements.Count(); }
  int IndexOf(const TStatement* Statement) const { return Statements.IndexOf(Statement); }
  void SelectAll(bool Value);

  // List (held by Holder) keeps statements of this executor as its objects:
  // each statement that Clear, Delete or the destructor frees is cleared
  // there, its line stays. The watch ends when Holder is destroyed.
  void WatchStatementRefs(rtl::TComponent* Holder, rtl::TStringList* List);

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  // Clears the watched objects that are Statement, or, for null, any
  // statement of the list.
  void ForgetStatementRefs(const TStatement* Statement);

  bool FShowFullLog = false;

 private:
  struct TStatementRefs {
    rtl::TComponent* Holder;
    rtl::TStringList* List;
  };
  std::vector<TStatementRefs> FStatementRefs;
};

// ---------------------------------------------------------------------------
// TCustomDBStructure: holds the collection of one database (created by the
// concrete structure) and knows the extractor that fills it. The extractor
// and the executor the collection writes to are links, never owned; both
// are cleared when that component is destroyed.
class TCustomDBStructure : public rtl::TComponent {
 public:
  explicit TCustomDBStructure(rtl::TComponent* AOwner = nullptr) : rtl::TComponent(AOwner) {}
  ~TCustomDBStructure() override;
  const char* ClassName() const override { return "TCustomDBStructure"; }

  // The owned collection; null in the abstract base.
  TCustomObjs* GetObjs() const { return FObjs.get(); }
  TCustomExtract* Extractor = nullptr;  // set by the extractor when linked

  // Clears the collection (its own Clear); nothing without one.
  virtual void Clear();
  // The collection's server kind (and the case rule of its lists).
  virtual void SetDatabaseType(TDatabaseType Value);
  virtual TDatabaseType GetDatabaseType() const;

  // Points the collection's script executor at Exec (null unlinks); the
  // link is cleared when that executor is destroyed.
  void SetSQLExec(TCustomSQLExec* Exec);
  TCustomSQLExec* GetSQLExec() const { return FObjs ? FObjs->SQLExec : nullptr; }

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  std::unique_ptr<TCustomObjs> FObjs;
};

// ---------------------------------------------------------------------------
// TCustomExtract: base of the live readers and script extractors. Keeps the
// name masks and accept events, and links itself to the structure whose
// collection it fills (installing the collection's accept hook).
class TCustomExtract : public rtl::TComponent {
 public:
  explicit TCustomExtract(rtl::TComponent* AOwner = nullptr);
  // Unlinks itself from its structure and the collection's accept hook.
  ~TCustomExtract() override;
  const char* ClassName() const override { return "TCustomExtract"; }

  TProgressUpdateEvent OnProgressUpdate;
  TStageProgressEvent OnStageProgress;
  TLogNextLineEvent OnLogNextLine;
  TErrorMessageEvent OnErrorMessage;
  TLogNextLineEvent OnDebugMessage;
  bool ShowFullLog = true;
  TDatabaseType DatabaseType = dbAbstract;
  TCmpObjSetType ExtractObjects = AllCmpObjTypes;
  TMsgManager Messages;
  rtl::TStringList IncludeObjsNames;
  rtl::TStringList ExcludeObjsNames;
  TAcceptObjEvent OnAcceptObj;
  TAccept_ObjEvent OnAccept_Obj;

  virtual void SetOnProgressUpdate(TProgressUpdateEvent Handler) { OnProgressUpdate = std::move(Handler); }
  virtual void SetOnErrorMessage(TErrorMessageEvent Handler) { OnErrorMessage = std::move(Handler); }
  virtual void SetOnLogNextLine(TLogNextLineEvent Handler) { OnLogNextLine = std::move(Handler); }
  virtual void SetDBStructure(TCustomDBStructure* Structure);
  virtual TCmpObjSetType GetExtractObjects() const { return ExtractObjects; }
  virtual void DoProgressUpdate(int Value, int Max);
  virtual void DoStageProgress(int Level, const std::string& StageText, int Position, int Max);
  virtual TMsgManager* GetMessages() { return &Messages; }
  virtual void DoDebugMessage(const std::string& Text);
  virtual void DoLogNextLine(const std::string& Text);
  // The error event, or the host message box; recorded as an error message.
  virtual void DoErrorMessage(const std::string& Text);
  // Clears the message list and returns false; extractors override it.
  virtual bool ExtractDatabase();

  TCustomDBStructure* GetDBStructure() const { return FDBStructure; }
  // Copy the list's text, trimmed as a whole.
  void SetIncludeObjsNames(const rtl::TStringList& List);
  void SetExcludeObjsNames(const rtl::TStringList& List);
  // Case-sensitive; "*" counts as "%"; only "prefix%" and "%suffix" match.
  static bool MatchMask(const std::string& Name, const std::string& Mask);
  bool IsIncluded(const std::string& Name) const;
  bool IsExcluded(const std::string& Name) const;
  bool AcceptObj(const std::string& Name, TDbObject Kind);
  // AcceptObj with the object's name and kind, or with its table's name and
  // dboTable for what is judged by its table (JudgedByTable).
  bool AcceptObjOf(const TDbObj& Obj);
  bool AcceptDbObj(TDbObj* Obj);
  // The collection's accept hook.
  void DoAcceptDbObj(TCustomObjs* Sender, TDbObj* Obj, bool& Accept);
  // Files an object in the structure's collection when it is accepted;
  // returns true when filed. What is not filed is freed.
  bool AddExtractedObj(std::unique_ptr<TDbObj> Obj);

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  void Unlink();
  TCustomDBStructure* FDBStructure = nullptr;
};

}  // namespace xds
