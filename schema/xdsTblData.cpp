// Tables: CREATE TABLE per server kind, the MySQL table with inline keys,
// the create walk that adds computed columns after the table, and the drop
// handling of what hangs on a table.
#include "schema/xdsTblData.h"

#include "core/xdsMsg.h"
#include "schema/xdsCompObj.h"

namespace xds {

TTblData::TTblData(TCustomObjs* AObjs) : TDbObj(AObjs) {
  FObjType = dboTable;
  SetFieldsCaseRule();
}

// Three rules applied in order, each overriding the one before: the default of the server kind,
// then the collection's own table list if the table belongs to one, then MySQL. Moving the MySQL
// line up would let a case-sensitive table list decide its column names.
void TTblData::SetFieldsCaseRule() {
  const TDatabaseType k = GetDatabaseType();
  bool caseless = k == dbMSSQL || k == dbSybaseASA || k == dbSybaseASE;
  if (Objs != nullptr) caseless = !Objs->Tbl.GetCaseSensitive();
  // MySQL column names never depend on case, whatever its table names do.
  if (k == dbMySQL) caseless = true;
  Fields.SetCaseSensitive(!caseless);
}

TFldData* TTblData::AddField(std::unique_ptr<TFldData> Fld) {
  // The collection's kind may have been set after the table was made.
  if (Fields.Count() == 0) SetFieldsCaseRule();
  // The position is the count before the append, so it is zero-based: the third column added gets
  // Position 2.
  Fld->TableName = GetObjName();
  Fld->OwnerObject = this;
  Fld->Position = Fields.Count();
  // The raw pointer is taken before the call below because the order in which arguments are
  // evaluated is unspecified. Reading the name through Fld there could happen after release() has
  // emptied it.
  TFldData* f = Fld.get();
  Fields.AddObject(f->GetObjName(), Fld.release());
  return f;
}

TTblData::~TTblData() {
  // The columns are freed here, in order, each in its own guard.
  Fields.SetOwnsObjects(false);
  for (int i = 0; i < Fields.Count(); ++i) {
    auto* f = static_cast<TFldData*>(Fields.Objects(i));
    if (f == nullptr) continue;
    // The class name is copied first because both handlers need it when the object can no longer
    // be asked.
    std::string cls = f->ClassName();
    try {
      delete f;
    } catch (const std::exception& e) {
      ShowMessageBox("Destroy " + cls + ": " + e.what());
    } catch (...) {
      ShowMessageBox("Destroy " + cls + ": unknown error");
    }
  }
  // Ownership was switched off at the top, so this drops the dangling pointers without deleting
  // the columns a second time.
  Fields.Clear();
}

void TTblData::SetColumnOrderChanged(bool Value) {
  ColumnOrderChanged = Value;
  // The counterpart's field is written directly. Going through its setter would bounce back here,
  // since paired objects refer to each other.
  if (auto* r = dynamic_cast<TTblData*>(GetRefObj())) r->ColumnOrderChanged = true;
}

// Inactive links count as well: unlike BeforeDrop, this walk does not look at Active.
void TTblData::MarkDependentViewsRecreate() {
  for (int i = 0; i < UseIn.Count(); ++i)
    if (auto* v = dynamic_cast<TViwData*>(UseInLink(i)->LinkedObj)) v->SetRecreate(true);
}

bool TTblData::HasIdentityColumn() const {
  for (int i = 0; i < Fields.Count(); ++i)
    if (Field(i)->Identity) return true;
  return false;
}

std::string TTblData::CreateTableBody() const {
  TDatabaseType k = GetDatabaseType();
  // Decided by exclusion: a kind missing from this list is treated as InterBase/Firebird and may
  // get the EXTERNAL FILE clause. A new server kind has to be added here.
  bool ib = !(k == dbSybaseASA || k == dbMySQL || k == dbOracle || k == dbMSSQL || k == dbPostgreSQL ||
              k == dbDB2 || k == dbSybaseASE);
  std::string r;
  if (GlobalTemporary) r += "GLOBAL TEMPORARY ";
  r += "TABLE " + GetQualifiedName();
  if (ib && !ExternalFile.empty()) r += "\r\nEXTERNAL FILE " + rtl::QuotedStr(ExternalFile) + "\r\n";
  if (k == dbOracle) {
    if (!OfType.empty()) r += " OF " + OfType;
    if (!NestedTable.empty()) r += "\r\nNESTED TABLE " + NestedTable;
  }
  if (Fields.Count() > 0) {
    std::string cols;
    for (int i = 0; i < Fields.Count(); ++i) {
      TFldData* f = Field(i);
      // Columns left out here are added later by EmitCreate, once the table is marked created and
      // SkipComputed is off.
      if (SkipComputed && f->IsComputed()) continue;
      cols += f->GetCreateSQL() + ",\r\n";
    }
    // Removes the last ",\r\n", which is three characters. The size test covers the case where
    // each column was skipped and cols is empty; the list then becomes "()".
    if (cols.size() >= 3) cols.resize(cols.size() - 3);
    r += "(" + cols + ")";
  } else if (k == dbPostgreSQL && AsQuery.empty() && OfType.empty()) {
    r += "()";  // PostgreSQL has tables without columns
  }
  if (!AsQuery.empty()) r += "\r\nAS " + AsQuery;
  if (WithOids) r += " WITH OIDS";
  if (OnCommit == 1 && k != dbSybaseASA) r += "\r\n ON COMMIT DELETE ROWS";
  if (OnCommit == 2) r += "\r\n ON COMMIT PRESERVE ROWS";
  if (k == dbOracle) {
    std::string ts = TableSpaceClause(TableSpace);
    if (!ts.empty()) r += "\r\n" + ts;
    if (!TableSpaceName.empty()) r += "\r\nTABLESPACE " + TableSpaceName;
    if (Compress) r += "\r\nCOMPRESS";
    if (NoLogging) r += "\r\nNOLOGGING";
    if (!Storage.empty()) r += "\r\nSTORAGE" + Storage;
    if (!ClusterName.empty()) r += "\r\nCLUSTER " + ClusterName + ClusterColumns;
    if (!LobClause.empty()) r += "\r\nLOB" + LobClause;
    if (!StoreAs.empty()) r += "\r\nSTORE AS " + StoreAs;
    if (!ExtraClause.empty()) r += "\r\n" + ExtraClause;
    if (!PartitionColumns.empty()) r += "\r\nPARTITION BY RANGE " + PartitionColumns + " " + PartitionText;
  }
  return r;
}

// Although const, this changes other objects: the keys and indexes it writes inline are marked
// created. Asking for the text through GetCreateSQL has the same effect, so it is more than a
// preview.
std::string TTblData::MySQLCreateTableText() const {
  std::string r = "CREATE TABLE " + QuoteName(GetObjName());
  if (Fields.Count() > 0) {
    std::string body;
    // Computed columns too, whatever SkipComputed says (LeavesComputedOut).
    for (int i = 0; i < Fields.Count(); ++i) body += Field(i)->GetCreateSQL() + ",\r\n";
    if (Objs != nullptr) {
      for (TDbObj* o : Objs->ObjectsOfTable(klCtr, GetObjName())) {
        auto* c = static_cast<TCtrData*>(o);
        if (c->TableName != GetObjName()) continue;
        const char* word = nullptr;
        if (c->ConstraintType == ctPrimaryKey) word = "PRIMARY KEY";
        if (c->ConstraintType == ctUnique) word = "UNIQUE";
        // Foreign keys and checks are passed over with their created flag untouched, so they still
        // count as not created.
        if (word == nullptr) continue;
        if (!c->GetObjName().empty())
          body += "CONSTRAINT " + QuoteName(c->GetObjName()) + " " + word;
        else
          body += word;
        // The key's index keeps its name (the server would name it after a column).
        if (c->ConstraintType == ctUnique && !c->IndexName.empty()) body += " " + QuoteName(c->IndexName);
        body += "(" + c->FieldListText() + "),\r\n";
        c->SetObjCreated(true);
      }
      for (TDbObj* o : Objs->ObjectsOfTable(klIdx, GetObjName())) {
        auto* x = static_cast<TIdxData*>(o);
        if (x->TableName != GetObjName() || x->NotMadeOnServer()) continue;
        // FULLTEXT and SPATIAL keep their kind inline.
        if (x->Unique) body += "UNIQUE ";
        if (x->FullText) body += "FULLTEXT ";
        if (x->Spatial) body += "SPATIAL ";
        body += "KEY " + QuoteName(x->GetObjName());
        if (!x->IndexOptions.UsingText.empty()) body += " USING " + x->IndexOptions.UsingText;
        body += " (" + x->ColumnListText() + "),\r\n";
        x->SetObjCreated(true);
      }
    }
    // Columns, keys and indexes each end in ",\r\n", so one cut of three characters fits whichever
    // came last. A new kind of entry must end the same way.
    if (body.size() >= 3) body.resize(body.size() - 3);
    r += "(" + body + ")";
  }
  return r + MySQLOptions.TableOptionsClause();
}

std::string TTblData::CreateError() const {
  if (GetObjName().empty()) return "A table has no name";
  int written = 0;
  for (int i = 0; i < Fields.Count(); ++i) {
    TFldData* f = Field(i);
    if (LeavesComputedOut() && f->IsComputed()) continue;
    std::string error = f->DefinitionError();
    if (!error.empty()) return error;
    ++written;
  }
  const TDatabaseType k = GetDatabaseType();
  // A query or an Oracle object type can supply the columns, so an empty list is accepted there.
  // MySQL is excluded because MySQLCreateTableText writes neither AsQuery nor OfType.
  const bool listFree = k != dbMySQL && (!AsQuery.empty() || (k == dbOracle && !OfType.empty()));
  // Counts written columns, not existing ones: a table with two computed columns and SkipComputed
  // set has written == 0 and is refused, except for PostgreSQL, where "()" is valid.
  if (written == 0 && k != dbPostgreSQL && !listFree) return "Table " + GetObjName() + " has no columns";
  return std::string();
}

std::string TTblData::GetCreateStatement() const {
  std::string error = CreateError();
  if (!error.empty()) throw rtl::Exception(error);
  if (GetDatabaseType() == dbMySQL) return MySQLCreateTableText();
  return "CREATE " + CreateTableBody();
}

// Works in two passes over the life of a table. The first call writes CREATE TABLE and sets the
// flag; later calls find the flag set and add the computed columns that had to wait.
void TTblData::EmitCreate() {
  if (FInCreate) return;
  FInCreate = true;
  // Clears the re-entry flag on each way out, early returns and exceptions included. Otherwise one
  // failed run would block later calls for this table.
  struct Guard {
    bool& f;
    ~Guard() { f = false; }
  } guard{FInCreate};
  TCustomSQLExec* exec = GetSQLExec();
  if (GetObjCreated()) {
    if (SkipComputed) return;
    for (int i = 0; i < Fields.Count(); ++i) {
      TFldData* f = Field(i);
      // A column whose UseOfActive is still true stays uncreated and is looked at again on the
      // next call.
      if (!f->IsComputed() || f->GetObjCreated() || f->UseOfActive()) continue;
      f->EmitCreate();
      // A column added by a separate statement stands last in the table, which can differ from its
      // place in Fields.
      SetColumnOrderChanged(true);
    }
    return;
  }
  BeforeCreate();
  if (!GetObjCreated()) {
    std::string text;
    try {
      text = GetCreateStatement();
    } catch (const rtl::Exception& e) {
      // Refused: nothing of the table exists.
      for (int i = 0; i < Fields.Count(); ++i) Field(i)->SetObjCreated(false);
      if (!FErrorReported) ReportScriptError(*this, e.what());
      FErrorReported = true;
      return;
    }
    if (exec != nullptr) {
      exec->Add(text, stStatement, GetObjName(), dboTable, odbCreate, "", "");
      exec->AddComment("\r\n");
    }
    SetObjCreated(true);
    AfterCreate();
  }
}

// Marks the columns that CREATE TABLE will contain. Computed columns left out keep a false flag,
// which is how the later pass of EmitCreate recognises them.
void TTblData::BeforeCreate() {
  for (int i = 0; i < Fields.Count(); ++i) {
    TFldData* f = Field(i);
    if (!f->IsComputed()) {
      f->SetObjCreated(true);
    } else if (!LeavesComputedOut()) {
      f->SetObjCreated(true);
      f->BeforeCreate();
    }
  }
}

void TTblData::BeforeDrop() {
  if (Objs != nullptr) {
    if (TCustomObjs* target = Objs->GetTargetObjs()) {
      // The target's triggers and indexes of this table, found by its name.
      for (TDbObj* o : target->ObjectsOfTable(klTrg, GetObjName())) {
        auto* t = static_cast<TTrgData*>(o);
        if (t->TableObj == this && t->GetObjCreated()) t->EmitDrop();
      }
      for (TDbObj* o : target->ObjectsOfTable(klIdx, GetObjName())) {
        auto* x = static_cast<TIdxData*>(o);
        if (x->TableName == GetObjName()) x->EmitDrop();
      }
    }
  }
  // Constraints, computed columns and klPbl objects that use the table are dropped ahead of it. A
  // link from the table to itself is just switched off, since following it would drop the table
  // from within its own preparation.
  for (int i = 0; i < UseIn.Count(); ++i) {
    TDependObj* link = UseInLink(i);
    TDbObj* user = link->LinkedObj;
    if (user == this) {
      link->Active = false;
      continue;
    }
    if (!link->Active || user == nullptr) continue;
    if (user->GetKindList() == klCtr) {
      user->EmitDrop();
      link->Active = false;
    } else if (auto* col = dynamic_cast<TFldData*>(user); col != nullptr && col->IsComputed()) {
      col->EmitDrop();
    } else if (user->GetKindList() == klPbl) {
      user->EmitDrop();
      link->Active = false;
    }
  }
  // The table's own computed columns get BeforeDrop but no drop statement, because DROP TABLE
  // removes them along with the table.
  for (int i = 0; i < Fields.Count(); ++i) {
    TFldData* f = Field(i);
    if (f->GetObjCreated() && f->IsComputed()) f->BeforeDrop();
  }
  TDbObj::BeforeDrop();
}

}  // namespace xds
