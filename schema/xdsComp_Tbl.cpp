// Table compare steps: matching, missing tables and columns, alteration,
// extra columns and tables, column order (InterBase/Firebird positions, MS SQL
// Server re-creation).
#include "schema/xdsComp_Tbl.h"

#include <algorithm>
#include <exception>

#include "core/xdsMsg.h"
#include "schema/xdsComp_Fld.h"

namespace xds {

namespace {

// Starts with the column pass of xdsComp_Fld: a registrar of that unit
// alone would not run in a program that the linker builds without it.
TAlterTableColumnsRoutine& AlterColumnsRoutine() {
  static TAlterTableColumnsRoutine r = AlterPairedTableColumns;
  return r;
}

TTblData* TableAt(TObjs* Objs, int I) { return static_cast<TTblData*>(Objs->Tbl.Objects(I)); }

void AddStatement(TCompareStepContext& Cmp, const std::string& Text, TStatType Typ, const std::string& Name,
                  TDbObject Kind, TDbOperation Op, const std::string& Owner = std::string()) {
  if (Cmp.SQLExec != nullptr) Cmp.SQLExec->Add(Text, Typ, Name, Kind, Op, Owner, "");
}

void AddComment(TCompareStepContext& Cmp, const std::string& Text) {
  if (Cmp.SQLExec != nullptr) Cmp.SQLExec->AddComment(Text);
}

void AddDescription(TCompareStepContext& Cmp, const TDbObj* Obj) {
  if (Cmp.SQLExec != nullptr) Cmp.SQLExec->AddDescription(Obj);
}

bool Gated(const TCompareStepContext& Cmp, TCmpObjType Kind) { return Cmp.CompareObjects.Contains(Kind); }

// With coDescription: the description statements of a table made by the
// script and of its columns, where they have one.
void AddTableDescriptions(TCompareStepContext& Cmp, const TTblData& Table) {
  if (!Gated(Cmp, coDescription)) return;
  if (!Table.Description.empty()) AddDescription(Cmp, &Table);
  for (int j = 0; j < Table.Fields.Count(); ++j)
    if (!Table.Field(j)->Description.empty()) AddDescription(Cmp, Table.Field(j));
}

bool IsIBKind(TDatabaseType K) {
  return !(K == dbSybaseASA || K == dbMySQL || K == dbOracle || K == dbMSSQL || K == dbPostgreSQL || K == dbDB2 ||
           K == dbSybaseASE);
}

// Index of the column Name in Table, its name compared by the case rule of
// the columns of Rule (the target table: the server the script runs on).
int ColumnIndex(const TTblData& Table, const std::string& Name, const TTblData& Rule) {
  const bool cs = Rule.Fields.GetCaseSensitive();
  if (Table.Fields.GetCaseSensitive() == cs) return Table.Fields.IndexOf(Name);
  for (int i = 0; i < Table.Fields.Count(); ++i)
    if (cs ? Table.Fields.Strings(i) == Name : rtl::SameText(Table.Fields.Strings(i), Name)) return i;
  return -1;
}

// ON COMMIT as the server keeps it: a global temporary table of
// InterBase/Firebird and SQL Anywhere deletes its rows by default.
std::uint8_t EffectiveOnCommit(const TTblData& T) {
  const TDatabaseType k = T.GetDatabaseType();
  if (T.OnCommit == 0 && T.GlobalTemporary && (IsIBKind(k) || k == dbSybaseASA)) return 1;
  return T.OnCommit;
}

// Name (with Schema, when both sides have one) names the table.
bool Names(const TTblData& Table, const std::string& Name, const std::string& Schema) {
  const bool cs = Table.Objs == nullptr || Table.Objs->Tbl.GetCaseSensitive();
  auto same = [cs](const std::string& A, const std::string& B) { return cs ? A == B : rtl::SameText(A, B); };
  if (!same(Name, Table.GetObjName())) return false;
  return Schema.empty() || Table.GetSchemaName().empty() || same(Schema, Table.GetSchemaName());
}

bool RefersTo(const TCtrData& C, const TTblData& Table) {
  return C.ConstraintType == ctForeignKey && Names(Table, C.RefTableName, C.RefSchemaName);
}

bool OnTable(const TDbObj& O, const TTblData& Table) { return Names(Table, O.GetTableName(), O.GetSchemaName()); }

template <typename F>
void EachCollection(TCompareStepContext& Cmp, F&& Each) {
  for (TObjs* o : {Cmp.TObj, Cmp.MObj})
    if (o != nullptr) Each(*o);
}

// Before Table is dropped: the foreign keys of other tables that refer to
// it (they keep the DROP from running) are dropped, in either collection;
// its own keys, indexes and triggers, which go with it, are marked not
// created, so that the compare steps, or the caller, create them again.
void DropWhatHangsOn(TCompareStepContext& Cmp, const TTblData& Table) {
  EachCollection(Cmp, [&](TObjs& O) {
    for (int i = 0; i < O.Ctr.Count(); ++i) {
      auto* c = static_cast<TCtrData*>(O.Ctr.Objects(i));
      if (RefersTo(*c, Table) && !OnTable(*c, Table) && c->GetObjCreated()) c->EmitDrop();
    }
  });
  EachCollection(Cmp, [&](TObjs& O) {
    for (rtl::TStringList* l : {&O.Ctr, &O.Idx, &O.Trg})
      for (int i = 0; i < l->Count(); ++i) {
        auto* o = static_cast<TDbObj*>(l->Objects(i));
        if (OnTable(*o, Table)) o->SetObjCreated(false);
      }
  });
}

// The target table T is dropped and the master table M created in its place
// (GLOBAL TEMPORARY toggled). What the DROP takes with it is handled first:
// T's dependants are dropped or neutralised by T's own drop handling, the
// foreign keys of other tables that refer to T are dropped, and T's keys,
// indexes, triggers and the columns the master lacks are marked not created,
// so that the later compare steps create them again. False when the
// master's table cannot be written (reported; nothing is dropped).
bool RecreateToggledTable(TCompareStepContext& Cmp, TTblData& M, TTblData& T) {
  std::string error = M.CreateError();
  if (!error.empty()) {
    Cmp.DoErrorMessage("Table " + T.GetObjName() + " is kept as it is: " + error);
    return false;
  }
  T.BeforeDrop();
  DropWhatHangsOn(Cmp, T);
  for (int i = 0; i < T.Fields.Count(); ++i)
    if (ColumnIndex(M, T.Fields.Strings(i), T) < 0) T.Field(i)->SetObjCreated(false);
  AddStatement(Cmp, T.GetDropSQL(), stStatement, M.GetObjName(), dboTable, odbDrop);
  AddStatement(Cmp, M.GetCreateSQL(), stStatement, M.GetObjName(), dboTable, odbCreate);
  return true;
}

}  // namespace

std::string TCompareStepContext::QuoteName(const std::string& Name) const {
  static const TIBServerOptions defaults;
  const TIBServerOptions& o = IBServerOptions != nullptr ? *IBServerOptions : defaults;
  return QuoteDbName(Name, DatabaseType, o.SQLServerVersion, o.SQLDialect);
}

void TCompareStepContext::DoLogNextLine(const std::string& Text) const {
  if (Comparer != nullptr)
    Comparer->DoLogNextLine(Text);
  else if (OnLogNextLine)
    OnLogNextLine(nullptr, Text);
}

void TCompareStepContext::DoErrorMessage(const std::string& Text) const {
  if (Comparer != nullptr)
    Comparer->DoErrorMessage(Text);
  else if (OnErrorMessage)
    OnErrorMessage(nullptr, Text);
  else if (SQLExec != nullptr)
    SQLExec->DoErrorMessage(Text);
  else
    ShowMessageBox(Text);
}

TCompareStepContext MakeCompareStepContext(TCustomSchemaDiff& Comparer) {
  TCompareStepContext c;
  c.MObj = dynamic_cast<TObjs*>(Comparer.GetMObj());
  c.TObj = dynamic_cast<TObjs*>(Comparer.GetTObj());
  c.SQLExec = Comparer.GetSQLExec();
  c.CompareObjects = Comparer.GetCompareObjects();
  c.DatabaseType = Comparer.DatabaseType;
  c.IBServerOptions = Comparer.GetIBServerOptions();
  c.MSSQLServerOptions = Comparer.GetMSSQLServerOptions();
  c.Comparer = &Comparer;
  return c;
}

#define XDS_COMPARER_FORM(Step)              \
  void Step(TCustomSchemaDiff& Comparer) {   \
    TCompareStepContext c = MakeCompareStepContext(Comparer); \
    Step(c);                                 \
  }
XDS_COMPARER_FORM(MatchTables)
XDS_COMPARER_FORM(CreateMissingTables)
XDS_COMPARER_FORM(CreateMissingFields)
XDS_COMPARER_FORM(AlterTables)
XDS_COMPARER_FORM(DropExtraFieldsAndTables)
XDS_COMPARER_FORM(UpdateFieldPositions)
XDS_COMPARER_FORM(CreateMissingIndexes)
XDS_COMPARER_FORM(AlterIndexes)
XDS_COMPARER_FORM(DropExtraIndexes)
XDS_COMPARER_FORM(DropExtraConstraints)
#undef XDS_COMPARER_FORM

void CreateMissingConstraints(TCustomSchemaDiff& Comparer, TConstraintTypeSet Types) {
  TCompareStepContext c = MakeCompareStepContext(Comparer);
  CreateMissingConstraints(c, Types);
}

void SetAlterTableColumnsRoutine(TAlterTableColumnsRoutine Routine) {
  AlterColumnsRoutine() = Routine ? std::move(Routine) : TAlterTableColumnsRoutine(AlterPairedTableColumns);
}

bool TableIsMadeAgain(const TTblData& M, const TTblData& T) {
  return M.GlobalTemporary != T.GlobalTemporary ||
         (M.GlobalTemporary && EffectiveOnCommit(M) != EffectiveOnCommit(T));
}

void AlterTableColumns(TCompareStepContext& Cmp) {
  if (AlterColumnsRoutine()) AlterColumnsRoutine()(Cmp);
}

void MatchTables(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  for (int i = 0; i < Cmp.MObj->Tbl.Count(); ++i) {
    TTblData* m = TableAt(Cmp.MObj, i);
    m->ClearAddedColumns();
    auto* t = dynamic_cast<TTblData*>(m->GetRefObj());
    if (t == nullptr) continue;
    m->Matched = true;
    m->SetObjCreated(true);
    t->SetObjCreated(true);
    m->Identical = true;
    TDatabaseType k = m->GetDatabaseType();
    if (m->Description != t->Description) m->Identical = false;
    if (Cmp.DatabaseType == dbMySQL && m->MySQLOptions.DefaultCharset != t->MySQLOptions.DefaultCharset)
      m->Identical = false;
    if ((k == dbInterBase || k == dbSybaseASA || k == dbMSSQL) &&
        (m->GlobalTemporary != t->GlobalTemporary || m->OnCommit != t->OnCommit))
      m->Identical = false;
    if (k == dbMySQL && m->MySQLOptions.Engine != t->MySQLOptions.Engine) m->Identical = false;
    for (int j = 0; j < m->Fields.Count(); ++j) {
      TFldData* mf = m->Field(j);
      int ti = ColumnIndex(*t, mf->GetObjName(), *t);
      if (ti < 0) {
        m->Identical = false;
        continue;
      }
      TFldData* tf = t->Field(ti);
      mf->Matched = true;
      mf->SetObjCreated(true);
      tf->SetObjCreated(true);
      mf->RefPosition = tf->Position;
      tf->RefPosition = mf->Position;
      bool same = mf->DataTypeText() == tf->DataTypeText() && mf->ByteLength == tf->ByteLength &&
                  mf->Nullable == tf->Nullable && mf->DomainName == tf->DomainName &&
                  mf->GetDefaultText() == tf->GetDefaultText();
      if (mf->IsComputed()) same = mf->Body == tf->Body;
      if (mf->DataType == dtDomainType && tf->DataType == dtDomainType) same = mf->DomainName == tf->DomainName;
      mf->Identical = same;
      if (!same) m->Identical = false;
    }
  }
}

void CreateMissingTables(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  bool any = false;
  for (int i = 0; i < Cmp.MObj->Tbl.Count(); ++i) {
    TTblData* m = TableAt(Cmp.MObj, i);
    if (m->GetObjCreated()) continue;
    if (!any) AddComment(Cmp, m->MakeComment("Create Table..."));
    any = true;
    m->SetSkipComputed(true);
    m->EmitCreate();
    m->SetSkipComputed(false);
    m->EmitCreate();
    AddTableDescriptions(Cmp, *m);
  }
  if (any) AddComment(Cmp, "\r\n");
}

void CreateTableFields(TCompareStepContext& Cmp, TTblData& Table) {
  // Nothing can be added to a table that is not there (one whose CREATE was refused).
  if (!Table.GetObjCreated()) return;
  for (int i = 0; i < Table.Fields.Count(); ++i) {
    TFldData* f = Table.Field(i);
    if (f->GetObjCreated()) continue;
    try {
      f->EmitCreate();
      Table.SetColumnOrderChanged(true);
    } catch (const std::exception& e) {
      Cmp.DoErrorMessage("Create field: " + f->TableName + "/" + f->GetObjName() + ": " + e.what());
    }
  }
}

void CreateMissingFields(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  for (int i = 0; i < Cmp.MObj->Tbl.Count(); ++i) {
    TTblData* m = TableAt(Cmp.MObj, i);
    if (m->GetRefObj() == nullptr) continue;
    m->SetSkipComputed(true);
    CreateTableFields(Cmp, *m);
  }
  for (int i = 0; i < Cmp.MObj->Tbl.Count(); ++i) {
    TTblData* m = TableAt(Cmp.MObj, i);
    m->SetSkipComputed(false);
    CreateTableFields(Cmp, *m);
  }
}

void AlterTables(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  for (int i = 0; i < Cmp.MObj->Tbl.Count(); ++i) {
    TTblData* m = TableAt(Cmp.MObj, i);
    auto* t = dynamic_cast<TTblData*>(m->GetRefObj());
    if (!m->Matched || m->Identical || t == nullptr) continue;
    // Neither GLOBAL TEMPORARY nor ON COMMIT has an ALTER form: the table is
    // made again, and with it its descriptions.
    if (TableIsMadeAgain(*m, *t)) {
      if (RecreateToggledTable(Cmp, *m, *t)) AddTableDescriptions(Cmp, *m);
    } else if (Gated(Cmp, coDescription) && m->Description != t->Description) {
      AddDescription(Cmp, m);
    }
    if (Cmp.DatabaseType == dbMySQL) {
      const TMySQLTableOptions& mo = m->MySQLOptions;
      const TMySQLTableOptions& to = t->MySQLOptions;
      std::string q = Cmp.QuoteName(m->GetObjName());
      if (!mo.Engine.empty() && !to.Engine.empty() && mo.Engine != to.Engine)
        AddStatement(Cmp, "ALTER TABLE " + q + " ENGINE=" + mo.Engine, stStatement, m->GetObjName(), dboTable,
                     odbAlter);
      if (!mo.DefaultCharset.empty() && mo.DefaultCharset != to.DefaultCharset)
        AddStatement(Cmp, "ALTER TABLE " + q + " DEFAULT CHARSET=" + mo.DefaultCharset, stStatement,
                     m->GetObjName(), dboTable, odbAlter);
    }
  }
  AlterTableColumns(Cmp);
  DetectColumnOrderChange(Cmp);
}

void DetectColumnOrderChange(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  for (int i = 0; i < Cmp.MObj->Tbl.Count(); ++i) {
    TTblData* m = TableAt(Cmp.MObj, i);
    auto* t = dynamic_cast<TTblData*>(m->GetRefObj());
    if (t == nullptr || t->Fields.Count() != m->Fields.Count()) continue;
    bool complete = true;
    bool differs = false;
    for (int j = 0; j < m->Fields.Count(); ++j) {
      int ti = ColumnIndex(*t, m->Fields.Strings(j), *t);
      if (ti < 0) {
        complete = false;
        break;
      }
      if (m->Field(j)->Position != t->Field(ti)->Position) differs = true;
    }
    if (complete && differs) m->SetColumnOrderChanged(true);
  }
}

void DropExtraFieldsAndTables(TCompareStepContext& Cmp) {
  if (Cmp.TObj == nullptr) return;
  bool any = false;
  for (int i = 0; i < Cmp.TObj->Tbl.Count(); ++i) {
    TTblData* t = TableAt(Cmp.TObj, i);
    auto* m = dynamic_cast<TTblData*>(t->GetRefObj());
    if (m == nullptr) continue;
    for (int j = 0; j < t->Fields.Count(); ++j) {
      TFldData* f = t->Field(j);
      if (ColumnIndex(*m, f->GetObjName(), *t) >= 0 || !f->GetObjCreated()) continue;
      if (!any) AddComment(Cmp, f->MakeComment("Drop table-fields..."));
      any = true;
      f->EmitDrop();
      m->SetColumnOrderChanged(true);
    }
  }
  if (any) AddComment(Cmp, "\r\n");
  any = false;
  for (int i = 0; i < Cmp.TObj->Tbl.Count(); ++i) {
    TTblData* t = TableAt(Cmp.TObj, i);
    if (t->GetRefObj() != nullptr || !t->GetObjCreated()) continue;
    if (!any) {
      if (Cmp.SQLExec != nullptr) Cmp.SQLExec->AddReConnect();
      AddComment(Cmp, t->MakeComment("Drop tables..."));
    }
    any = true;
    t->EmitDrop();
  }
  if (any) AddComment(Cmp, "\r\n");
  // Computed columns that went as users of what was dropped (a column they
  // use, a table they read that was made again) come back.
  if (Cmp.MObj == nullptr) return;
  for (int i = 0; i < Cmp.MObj->Tbl.Count(); ++i) {
    TTblData* m = TableAt(Cmp.MObj, i);
    if (m->GetRefObj() == nullptr) continue;
    m->SetSkipComputed(false);
    CreateTableFields(Cmp, *m);
  }
}

void UpdateFieldPositions(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  if (Cmp.DatabaseType == dbInterBase && Cmp.IBServerOptions != nullptr &&
      Cmp.IBServerOptions->GetIBCompareOptions()->UpdateFieldPosition) {
    for (int i = 0; i < Cmp.MObj->Tbl.Count(); ++i) UpdateIBFieldPositions(Cmp, *TableAt(Cmp.MObj, i));
  }
  if (Cmp.DatabaseType == dbMSSQL && Cmp.MSSQLServerOptions != nullptr &&
      Cmp.MSSQLServerOptions->GetMSSQLCompareOptions()->UpdateColumnPosition)
    UpdateMSSQLColumnOrder(Cmp);
}

void UpdateIBFieldPositions(TCompareStepContext& Cmp, TTblData& Table) {
  if (!Table.ColumnOrderChanged) return;
  int position = 0;
  for (int i = 0; i < Table.Fields.Count(); ++i) {
    TFldData* f = Table.Field(i);
    // A column the script could not create has no position to set.
    if (!IsIBKind(f->GetDatabaseType()) || !f->GetObjCreated()) continue;
    if (position == 0) AddComment(Cmp, Table.MakeComment("Alter column position..."));
    std::string n = rtl::IntToStr(++position);
    const TIBServerOptions* o = f->GetIBServerOptions();
    TIBSQLServerVersionType v = o != nullptr ? o->SQLServerVersion : st_FireBird_15;
    std::string text;
    if (v == st_InterBase_4x || v == st_InterBase_5x)
      text = "UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = " + n + "\r\n" +
             " WHERE RDB$RELATION_NAME = " + rtl::QuotedStr(Table.GetObjName()) +
             " AND RDB$FIELD_NAME = " + rtl::QuotedStr(Table.Fields.Strings(i));
    else
      text = "ALTER TABLE " + Cmp.QuoteName(Table.GetObjName()) + " ALTER COLUMN " + Cmp.QuoteName(f->GetObjName()) +
             " POSITION " + n;
    AddStatement(Cmp, text, stStatement, f->GetObjName(), dboField, odbAlter, Table.GetObjName());
  }
  if (position > 0) AddComment(Cmp, "\r\n");
  Table.SetColumnOrderChanged(false);
}

namespace {

// The master's columns in the order the target holds them once the script
// has run: the target's columns that stay, in their order, then the columns
// added to the table, in the order they were added.
bool ColumnOrderDiffers(const TTblData& M) {
  const std::vector<TFldData*>& added = M.AddedColumns();
  auto isAdded = [&](const TFldData* F) { return std::find(added.begin(), added.end(), F) != added.end(); };
  std::vector<const TFldData*> order;
  if (auto* t = dynamic_cast<const TTblData*>(M.GetRefObj())) {
    for (int i = 0; i < t->Fields.Count(); ++i) {
      int mi = ColumnIndex(M, t->Fields.Strings(i), *t);
      if (mi >= 0 && !isAdded(M.Field(mi))) order.push_back(M.Field(mi));
    }
  } else {
    for (int i = 0; i < M.Fields.Count(); ++i)
      if (!isAdded(M.Field(i))) order.push_back(M.Field(i));
  }
  order.insert(order.end(), added.begin(), added.end());
  if (static_cast<int>(order.size()) != M.Fields.Count()) return true;
  for (int i = 0; i < M.Fields.Count(); ++i)
    if (order[static_cast<size_t>(i)] != M.Field(i)) return true;
  return false;
}

void CopyRows(TCompareStepContext& Cmp, const TTblData& Table, const std::string& From, const std::string& To) {
  std::string list;
  for (int i = 0; i < Table.Fields.Count(); ++i) {
    TFldData* f = Table.Field(i);
    if (f->IsComputed()) continue;
    if (!list.empty()) list += ", ";
    list += Table.QuoteName(f->GetObjName());
  }
  bool identity = Table.HasIdentityColumn();
  if (identity) AddStatement(Cmp, "SET IDENTITY_INSERT " + To + " ON", stStatement, To, dboTable, odbUnknown);
  // Only into an empty table: one that was not dropped keeps its rows alone.
  AddStatement(Cmp,
               "IF NOT EXISTS (SELECT * FROM " + To + ")\r\n" + "insert into " + To + "(" + list + ")" + "\r\n" +
                   "select " + list + " from " + From,
               stInsert, To, dboTable, odbInsert);
  if (identity) AddStatement(Cmp, "SET IDENTITY_INSERT " + To + " OFF", stStatement, To, dboTable, odbUnknown);
}

// DROP TABLE Drop only when Kept holds as many rows; otherwise an error is
// raised and both tables stay.
void GuardedDrop(TCompareStepContext& Cmp, const std::string& Drop, const std::string& Kept,
                 const std::string& Message) {
  AddStatement(Cmp,
               "IF (SELECT COUNT_BIG(*) FROM " + Kept + ") = (SELECT COUNT_BIG(*) FROM " + Drop + ")\r\n" +
                   "  DROP TABLE " + Drop + "\r\nELSE\r\n  RAISERROR(" + QuoteLiteral(Message, dbMSSQL) +
                   ", 16, 1, " + QuoteLiteral(Drop, dbMSSQL) + ", " + QuoteLiteral(Kept, dbMSSQL) + ")",
               stStatement, Drop, dboTable, odbDrop);
}

}  // namespace

void UpdateMSSQLColumnOrder(TCompareStepContext& Cmp) {
  for (int i = 0; i < Cmp.MObj->Tbl.Count(); ++i) {
    TTblData* m = TableAt(Cmp.MObj, i);
    if (!m->ColumnOrderChanged) continue;
    if (ColumnOrderDiffers(*m)) RecreateMSSQLTable(Cmp, *m);
    m->SetColumnOrderChanged(false);
  }
}

void RecreateMSSQLTable(TCompareStepContext& Cmp, TTblData& Table) {
  Cmp.DoLogNextLine("ReCreate table (upd. column position): " + Table.GetQualifiedName());
  std::string error = Table.CreateError();
  if (!error.empty()) {
    Cmp.DoErrorMessage("Table " + Table.GetObjName() + " is kept as it is: " + error);
    return;
  }
  std::string q = Table.GetQualifiedName();
  std::string n = Table.GetObjName();
  Table.SetObjName("xds$" + n);
  std::string qt = Table.GetQualifiedName();
  AddStatement(Cmp, Table.GetCreateStatement(), stStatement, qt, dboTable, odbCreate);
  Table.SetObjName(n);
  CopyRows(Cmp, Table, q, qt);

  // Everything of the master's that the DROP takes comes back below.
  DropWhatHangsOn(Cmp, Table);
  GuardedDrop(Cmp, q, qt, "Rows of %s were not all copied to %s: the table is kept");
  for (int i = 0; i < Table.Fields.Count(); ++i) Table.Field(i)->SetObjCreated(false);
  if (auto* cp = dynamic_cast<TTblData*>(Table.GetRefObj())) {
    for (int i = 0; i < cp->Fields.Count(); ++i) cp->Field(i)->SetObjCreated(false);
    cp->SetObjCreated(false);
  }
  Table.SetObjCreated(false);
  Table.SetSkipComputed(false);
  Table.EmitCreate();
  CopyRows(Cmp, Table, qt, q);
  GuardedDrop(Cmp, qt, q, "Rows of %s were not all copied back to %s: the copy is kept");

  AddTableDescriptions(Cmp, Table);
  if (Cmp.MObj == nullptr) return;
  TObjs& m = *Cmp.MObj;
  auto create = [](TDbObj* O) {
    if (!O->GetObjCreated()) O->EmitCreate();
  };
  for (int i = 0; i < m.Ctr.Count(); ++i) {
    auto* c = static_cast<TCtrData*>(m.Ctr.Objects(i));
    if (OnTable(*c, Table) && c->ConstraintType != ctForeignKey) create(c);
  }
  for (int i = 0; i < m.Idx.Count(); ++i)
    if (OnTable(*static_cast<TDbObj*>(m.Idx.Objects(i)), Table)) create(static_cast<TDbObj*>(m.Idx.Objects(i)));
  for (int i = 0; i < m.Ctr.Count(); ++i) {
    auto* c = static_cast<TCtrData*>(m.Ctr.Objects(i));
    if (c->ConstraintType == ctForeignKey && (OnTable(*c, Table) || RefersTo(*c, Table))) create(c);
  }
  for (int i = 0; i < m.Trg.Count(); ++i)
    if (OnTable(*static_cast<TDbObj*>(m.Trg.Objects(i)), Table)) create(static_cast<TDbObj*>(m.Trg.Objects(i)));
}

}  // namespace xds
