// Statements and the statement list of the script component; the extractor
// base with its name masks and accept decisions; the structure base.
#include <algorithm>
#include <unordered_set>

#include "core/xdsClasses.h"
#include "core/xdsMsg.h"
#include "core/xdsSQLText.h"

namespace xds {

using rtl::TStringList;

// ---------------------------------------------------------------------------
// TStatement

std::string TStatement::GetCaption() const {
  std::string r;
  if (ObjType == dboField) {
    // Operation is not read for a column: OwnName "ORDERS" with ObjName "QTY" gives "ORDERS (QTY):
    // alter".
    r = OwnName + " (" + ObjName + ")" + ": alter";
  } else {
    const char* suffix = "";
    switch (Operation) {
      case odbCreate: suffix = ": create"; break;
      case odbAlter: suffix = ": alter"; break;
      case odbDrop: suffix = ": drop"; break;
      case odbEmpty: suffix = ": empty body"; break;
      case odbRestore: suffix = ": restore body"; break;
      case odbEmptyCreate: suffix = ": create empty"; break;
      case odbEmptyDrop: suffix = ": empty before drop"; break;
      case odbDescription: suffix = ": description"; break;
      case odbInsert: suffix = ": insert"; break;
      case odbUpdate: suffix = ": update"; break;
      case odbDelete: suffix = ": delete"; break;
      default: break;
    }
    // A known operation without a name still yields a caption, such as ": drop". Only when name
    // and suffix are both empty does r stay empty, and the first text line is then used.
    r = ObjName.empty() && *suffix == '\0' ? std::string() : ObjName + suffix;
  }
  // The first line may give a password (CONNECT ..., CREATE USER ...): it
  // never shows.
  if (r.empty() && Text.Count() > 0) r = MaskPasswords(Text.Strings(0), Owner ? Owner->DatabaseType : dbAbstract);
  return r;
}

// Add raises IsUpdateScript for these kinds; a kind not listed, such as stComment, leaves the flag
// as it was.
bool IsUpdateStatType(TStatType Typ) {
  switch (Typ) {
    case stStatement:
    case stProcedure:
    case stTrigger:
    case stDescription:
    case stInsert:
    case stUpdate:
    case stDelete:
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// TCustomSQLExec

TCustomSQLExec::TCustomSQLExec(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

// The watched lists are cleared before the statements are freed, because
// ForgetStatementRefs(nullptr) finds the pointers to clear by walking Statements.
TCustomSQLExec::~TCustomSQLExec() {
  ForgetStatementRefs(nullptr);
  Statements.Clear();
}

void TCustomSQLExec::WatchStatementRefs(rtl::TComponent* Holder, rtl::TStringList* List) {
  if (Holder == nullptr || List == nullptr) return;
  // A list is watched once. A second call for it is ignored even with another Holder, so the first
  // Holder decides when the watch ends.
  for (const TStatementRefs& r : FStatementRefs)
    if (r.List == List) return;
  FStatementRefs.push_back({Holder, List});
  // Makes the Holder's destruction arrive in Notification, which drops the entry. List must
  // therefore stay alive as long as its Holder, since ForgetStatementRefs dereferences it.
  FreeNotification(Holder);
}

void TCustomSQLExec::ForgetStatementRefs(const TStatement* Statement) {
  // The pointers to forget are gathered in a set first, so each watched line costs one lookup
  // instead of a walk over Statements. Objects in the watched lists that are not in the set are
  // left alone.
  std::unordered_set<const rtl::TObject*> gone;
  if (Statement != nullptr)
    gone.insert(Statement);
  else if (!FStatementRefs.empty())
    for (const TStatement* st : Statements) gone.insert(st);
  for (const TStatementRefs& r : FStatementRefs)
    for (int i = 0; i < r.List->Count(); ++i)
      if (r.List->Objects(i) != nullptr && gone.count(r.List->Objects(i)) != 0) r.List->SetObject(i, nullptr);
}

void TCustomSQLExec::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // One Holder may have registered several lists; all its entries go at once.
  if (Operation == rtl::opRemove && AComponent != nullptr)
    FStatementRefs.erase(std::remove_if(FStatementRefs.begin(), FStatementRefs.end(),
                                        [&](const TStatementRefs& r) { return r.Holder == AComponent; }),
                         FStatementRefs.end());
  rtl::TComponent::Notification(AComponent, Operation);
}

void TCustomSQLExec::DoLogNextLine(const std::string& Text) {
  if (OnLogNextLine) OnLogNextLine(this, Text);
}

void TCustomSQLExec::DoProgressUpdate(int Value, int Max) {
  if (OnProgressUpdate) OnProgressUpdate(this, Value, Max);
}

void TCustomSQLExec::DoErrorMessage(const std::string& Text) {
  if (OnErrorMessage)
    OnErrorMessage(this, Text);
  else
    ShowMessageBox(Text);
  // Counted whether a handler or the message box took the text; ExecuteScript sets the count back
  // to 0.
  ++Errors;
}

void TCustomSQLExec::DoStatementAdd(TStatement* Statement, bool& Accept) {
  if (OnStatementAdd) OnStatementAdd(Statement, Accept);
}

void TCustomSQLExec::DoBeforeStatementExecute(int Index) {
  if (OnBeforeStatementExecute) OnBeforeStatementExecute(this, Index);
}

void TCustomSQLExec::DoAfterStatementExecute(int Index) {
  if (OnAfterStatementExecute) OnAfterStatementExecute(this, Index);
}

std::unique_ptr<TStatement> TCustomSQLExec::CreateStatement() {
  std::unique_ptr<TStatement> st;
  if (OnStatementCreate) OnStatementCreate(this, st);
  if (!st) st = std::make_unique<TStatement>();
  // Set after the handler ran, so a supplied statement gets the right Owner too. GetCaption reads
  // the server kind through it when it masks passwords.
  st->Owner = this;
  return st;
}

TStatement* TCustomSQLExec::Add(const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                                const std::string& aTerm) {
  if (aText.empty() && aTyp != stComment) return nullptr;
  std::unique_ptr<TStatement> st = CreateStatement();
  // A statement supplied by the create handler may already hold lines; they are replaced, as are
  // its type, names, operation, length and terminator.
  st->Text.Clear();
  // Line breaks inside a literal are the literal's bytes: they stay.
  for (const std::string& l : SplitStatementLines(aText, DatabaseType)) st->Text.Add(l);
  st->Typ = aTyp;
  st->ObjName = aObjName;
  st->OwnName = aOwnName;
  st->ObjType = aObjType;
  st->Operation = aOperation;
  // Len counts lines, not characters: a text split into three lines gives 3.
  st->Len = st->Text.Count();
  // An explicit terminator wins, otherwise the server kind's default is taken. Comments get none
  // unless the caller passes one; AddDescription passes an empty one and so gets the default.
  if (!aTerm.empty())
    st->Term = aTerm;
  else if (aTyp != stComment)
    st->Term = StatementTerminator(DatabaseType);
  else
    st->Term.clear();
  bool accept = true;
  // The veto comes after all fields above are filled, so the handler can judge the whole
  // statement, and before the list takes it, so a refusal needs no removal.
  DoStatementAdd(st.get(), accept);
  if (!accept) return nullptr;  // freed here, also one the create handler supplied
  // The raw pointer is taken first because st is empty after the move.
  TStatement* r = st.get();
  Statements.Add(std::move(st));
  // Reached only for accepted statements, so a refused one does not mark the script. Clear resets
  // the flag.
  if (IsUpdateStatType(aTyp)) IsUpdateScript = true;
  return r;
}

void TCustomSQLExec::Clear() {
  // Must precede Statements.Clear: afterwards there would be no pointers left to look for, and the
  // watched lists would keep dangling ones.
  ForgetStatementRefs(nullptr);
  Statements.Clear();
  IsUpdateScript = false;
}

void TCustomSQLExec::Delete(int Index) {
  // The references are cleared while the statement can still be found by its index and before it
  // is freed.
  if (Index >= 0 && Index < Statements.Count()) ForgetStatementRefs(Statements.Items(Index));
  Statements.Delete(Index);
}

TStatement* TCustomSQLExec::AddDescription(const TDbObj* Obj) {
  if (Obj == nullptr) return nullptr;
  std::string owner;
  if (TDbObj* o = Obj->GetOwnerObject()) {
    TDbObject k = o->GetObjType();
    // The owner name is filled only for parts of a table, view or procedure, such as columns and
    // parameters; other objects keep it empty.
    if (k == dboTable || k == dboView || k == dboProcedure) owner = Obj->GetTableName();
  }
  std::string text = Obj->GetDescriptionSQL();
  if (text.empty()) return nullptr;
  TStatement* st = Add(text, stDescription, Obj->GetObjName(), Obj->GetObjType(), odbDescription, owner, "");
  // The statement's text holds the SQL; the plain description is kept beside it. st is null when
  // OnStatementAdd refused the statement.
  if (st != nullptr) st->Description = Obj->Description;
  return st;
}

bool TCustomSQLExec::ExecuteScript() {
  // The base runs nothing: it only resets the error count and reports success. Running the list is
  // left to the concrete executors.
  Errors = 0;
  return true;
}

void TCustomSQLExec::SelectAll(bool Value) {
  for (TStatement* s : Statements) s->Select = Value;
}

void TCustomSQLExec::LoadFromFile(const std::string& FileName) {
  if (OnLoadScript) {
    // With a handler the name need not be an existing file, so no file check is made. The name is
    // set before the call, so the handler can already read it here.
    ScriptFileName = FileName;
    TStringList lines;
    bool loaded = false;
    OnLoadScript(this, FileName, &lines, loaded);
    ParseScript(&lines);
    return;
  }
  // Cleared first, so a missing file or one that cannot be opened leaves no stale name behind; it
  // is set again once the stream is open.
  ScriptFileName.clear();
  if (!rtl::FileExists(FileName)) {
    DoErrorMessage("File not found: " + FileName);
    return;
  }
  // The try also covers reading, decoding and parsing: a std::exception from ParseScript is
  // reported through DoErrorMessage as well and does not reach the caller.
  try {
    rtl::TFileStream f(FileName, rtl::fmOpenRead);
    ScriptFileName = FileName;
    LoadFromStream(&f);
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
}

void TCustomSQLExec::LoadFromStream(rtl::TStream* Stream) {
  if (Stream == nullptr) return;
  std::string bytes;
  char buf[65536];
  // The stream is collected whole before decoding, since a block boundary could split a multi-byte
  // character. With full reads, 150000 bytes arrive as 65536, 65536 and 18928; a result of 0 or
  // less then ends the loop.
  for (;;) {
    std::int64_t n = Stream->Read(buf, sizeof buf);
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  TStringList lines;
  lines.SetText(rtl::DecodeTextBytes(bytes));
  ParseScript(&lines);
}

// ---------------------------------------------------------------------------
// TCustomDBStructure

TCustomDBStructure::~TCustomDBStructure() {
  // FObjs is destroyed after this body, so the back link is cut first and the dying collection
  // cannot reach a half-destroyed structure.
  if (FObjs && FObjs->Structure == this) FObjs->Structure = nullptr;
}

void TCustomDBStructure::Clear() {
  if (FObjs) FObjs->Clear();
}

void TCustomDBStructure::SetDatabaseType(TDatabaseType Value) {
  if (FObjs) FObjs->SetDatabaseType(Value);
}

// The server kind is stored in the collection alone: without one it reads dbAbstract, and a value
// given to SetDatabaseType is dropped.
TDatabaseType TCustomDBStructure::GetDatabaseType() const { return FObjs ? FObjs->GetDatabaseType() : dbAbstract; }

void TCustomDBStructure::SetSQLExec(TCustomSQLExec* Exec) {
  if (!FObjs) return;
  FObjs->SQLExec = Exec;
  // An executor replaced earlier may still send its notice; Notification compares it with the
  // current link, so such a notice changes nothing.
  if (Exec != nullptr) FreeNotification(Exec);
}

void TCustomDBStructure::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  if (Operation == rtl::opRemove && AComponent != nullptr) {
    if (AComponent == Extractor) {
      Extractor = nullptr;
      // The hook holds the extractor's pointer, so it has to go together with the extractor, or
      // the next accept call would use a freed object.
      if (FObjs) FObjs->AcceptHook = nullptr;
    }
    if (FObjs && FObjs->SQLExec != nullptr && AComponent == FObjs->SQLExec) FObjs->SQLExec = nullptr;
  }
  rtl::TComponent::Notification(AComponent, Operation);
}

// ---------------------------------------------------------------------------
// TCustomExtract

TCustomExtract::TCustomExtract(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

TCustomExtract::~TCustomExtract() { Unlink(); }

void TCustomExtract::Unlink() {
  // Acts only while the structure still names this extractor. If extractor B was linked after A,
  // unlinking A leaves B's link and hook in place. FDBStructure itself stays set, as
  // SetDBStructure still needs it.
  if (FDBStructure != nullptr && FDBStructure->Extractor == this) {
    FDBStructure->Extractor = nullptr;
    if (TCustomObjs* o = FDBStructure->GetObjs()) o->AcceptHook = nullptr;
  }
}

void TCustomExtract::SetDBStructure(TCustomDBStructure* Structure) {
  if (Structure == FDBStructure) return;
  // The old structure is released before the new one is linked: its Extractor and hook are cleared
  // first, then the destruction notice is cancelled, and both steps need the old pointer.
  Unlink();
  if (FDBStructure != nullptr) RemoveFreeNotification(FDBStructure);
  ReplaceLink(FDBStructure, Structure);
  if (Structure != nullptr) {
    Structure->Extractor = this;
    // The hook can be installed only on a collection that exists by now, so a structure has to
    // create its collection before it is linked.
    if (TCustomObjs* o = Structure->GetObjs())
      o->AcceptHook = [this](TCustomObjs* Sender, TDbObj* Obj, bool& Accept) { DoAcceptDbObj(Sender, Obj, Accept); };
  }
}

void TCustomExtract::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // Only the pointer is dropped. The structure is being destroyed, so its Extractor and hook are
  // not touched.
  if (Operation == rtl::opRemove && AComponent != nullptr && AComponent == FDBStructure) FDBStructure = nullptr;
  rtl::TComponent::Notification(AComponent, Operation);
}

void TCustomExtract::DoProgressUpdate(int Value, int Max) {
  if (OnProgressUpdate) OnProgressUpdate(this, Value, Max);
}

void TCustomExtract::DoStageProgress(int Level, const std::string& StageText, int Position, int Max) {
  if (OnStageProgress) OnStageProgress(this, Level, StageText, Position, Max);
}

void TCustomExtract::DoDebugMessage(const std::string& Text) {
  if (OnDebugMessage) OnDebugMessage(this, Text);
}

void TCustomExtract::DoLogNextLine(const std::string& Text) {
  if (OnLogNextLine) OnLogNextLine(this, Text);
}

void TCustomExtract::DoErrorMessage(const std::string& Text) {
  if (OnErrorMessage)
    OnErrorMessage(this, Text);
  else
    ShowMessageBox(Text);
  // Recorded even when a handler took the text. The list is reached through the virtual
  // GetMessages, so an extractor that overrides it gets the entry in its own list.
  GetMessages()->AddMessage(Text, mkError, nullptr);
}

bool TCustomExtract::ExtractDatabase() {
  GetMessages()->Clear();
  return false;
}

// Blank lines at both ends vanish, so a blank text leaves an empty list, which includes every
// name. Blanks around inner lines stay and count as part of the mask.
void TCustomExtract::SetIncludeObjsNames(const TStringList& List) { IncludeObjsNames.SetText(rtl::Trim(List.Text())); }

void TCustomExtract::SetExcludeObjsNames(const TStringList& List) { ExcludeObjsNames.SetText(rtl::Trim(List.Text())); }

bool TCustomExtract::MatchMask(const std::string& Name, const std::string& Mask) {
  std::string m = Mask;
  for (char& c : m)
    if (c == '*') c = '%';
  size_t count = static_cast<size_t>(std::count(m.begin(), m.end(), '%'));
  // Exactly one wildcard and at least one other character are required: "ORD", "%" and "%ORD%"
  // match nothing.
  if (count != 1 || m.size() < 2) return false;
  // "ORD*" becomes "ORD%", whose prefix "ORD" matches "ORDERS" but not "orders".
  if (m.back() == '%') {
    std::string prefix = m.substr(0, m.size() - 1);
    return Name.compare(0, prefix.size(), prefix) == 0 && Name.size() >= prefix.size();
  }
  if (m.front() == '%') {
    std::string suffix = m.substr(1);
    // The length test must come first: for "AB" and the suffix "_TMP" the unsigned 2 - 4 would
    // wrap to a huge position and compare would throw.
    return Name.size() >= suffix.size() && Name.compare(Name.size() - suffix.size(), suffix.size(), suffix) == 0;
  }
  return false;
}

bool TCustomExtract::IsIncluded(const std::string& Name) const {
  // An empty include list means no restriction, whereas an empty exclude list excludes nothing.
  if (IncludeObjsNames.Count() == 0) return true;
  for (int i = 0; i < IncludeObjsNames.Count(); ++i)
    if (MatchMask(Name, IncludeObjsNames.Strings(i))) return true;
  return false;
}

bool TCustomExtract::IsExcluded(const std::string& Name) const {
  for (int i = 0; i < ExcludeObjsNames.Count(); ++i)
    if (MatchMask(Name, ExcludeObjsNames.Strings(i))) return true;
  return false;
}

bool TCustomExtract::AcceptObj(const std::string& Name, TDbObject Kind) {
  // Exclusion wins: with "TMP_%" excluded and "%_A" included, "TMP_A" is refused. The handler gets
  // this verdict as its starting value and may overturn it either way.
  bool accept = !IsExcluded(Name) && IsIncluded(Name);
  if (OnAcceptObj) OnAcceptObj(this, Name, Kind, accept);
  return accept;
}

bool TCustomExtract::AcceptObjOf(const TDbObj& Obj) {
  // An index or column shares the verdict of its table, so parts of a refused table are refused
  // with it.
  if (JudgedByTable(Obj)) return AcceptObj(Obj.GetTableName(), dboTable);
  return AcceptObj(Obj.GetObjName(), Obj.GetObjType());
}

bool TCustomExtract::AcceptDbObj(TDbObj* Obj) {
  if (Obj == nullptr) return false;
  // This handler replaces the masks and OnAcceptObj altogether; an object it leaves untouched is
  // accepted.
  if (OnAccept_Obj) {
    bool accept = true;
    OnAccept_Obj(this, Obj, accept);
    return accept;
  }
  if (JudgedByTable(*Obj)) return AcceptObj(Obj->GetTableName(), dboTable);
  TDbObject kind;
  // The kind passed on comes from the list the object is filed in, not from its own ObjType as in
  // AcceptObjOf.
  switch (Obj->GetKindList()) {
    case klDmn: kind = dboDomain; break;
    case klUdf: kind = dboFunction; break;
    case klGnr: kind = dboGenerator; break;
    case klTbl: kind = dboTable; break;
    case klViw: kind = dboView; break;
    case klTrg: kind = dboTrigger; break;
    case klPrc: kind = dboProcedure; break;
    case klExc: kind = dboException; break;
    case klDef: kind = dboDefault; break;
    case klRul: kind = dboRule; break;
    case klPkg: kind = dboPackage; break;
    case klRol: kind = dboRole; break;
    case klPbl: kind = dboPublication; break;
    case klSch: kind = dboSchema; break;
    case klOpr: kind = dboOperator; break;
    case klOpc: kind = dboOperatorClass; break;
    case klCnv: kind = dboConversion; break;
    case klEvt: kind = dboEvent; break;
    case klClt: kind = dboCollation; break;
    default:
      // Lists without a case above, such as klGnt, are accepted without asking the masks or
      // OnAcceptObj.
      return true;
  }
  return AcceptObj(Obj->GetObjName(), kind);
}

void TCustomExtract::DoAcceptDbObj(TCustomObjs* /*Sender*/, TDbObj* Obj, bool& Accept) { Accept = AcceptDbObj(Obj); }

bool TCustomExtract::AddExtractedObj(std::unique_ptr<TDbObj> Obj) {
  if (!Obj) return false;
  // Tested before the structure is looked up, so a refused object raises no error about a missing
  // structure.
  if (!AcceptObjOf(*Obj)) return false;
  TCustomObjs* objs = FDBStructure != nullptr ? FDBStructure->GetObjs() : nullptr;
  if (objs == nullptr) {
    DoErrorMessage(std::string(ClassName()) + ": DBStructure property not assigned.");
    return false;
  }
  // AddObj leaves a duplicate key's object in Obj; this function owns the parameter, so the object
  // is freed on return.
  return objs->AddObj(std::move(Obj), true);
}

}  // namespace xds
