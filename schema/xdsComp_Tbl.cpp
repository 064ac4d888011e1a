// Table compare steps: matching, missing tables and columns, alteration,
// extra columns and tables, column order (InterBase/Firebird positions, MS SQL
// Server re-creation).
#include "schema/xdsComp_Tbl.h"

#include <exception>

#include "core/xdsMsg.h"

namespace xds {

namespace {

TAlterTableColumnsRoutine& AlterColumnsRoutine() {
  static TAlterTableColumnsRoutine r;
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

bool IsIBKind(TDatabaseType K) {
  return !(K == dbSybaseASA || K == dbMySQL || K == dbOracle || K == dbMSSQL || K == dbPostgreSQL || K == dbDB2 ||
           K == dbSybaseASE);
}

// The target table T is dropped and the master table M created in its place
// (GLOBAL TEMPORARY toggled). What the DROP takes with it is handled first:
// T's dependants are dropped or neutralised by T's own drop handling, the
// foreign keys of other tables that refer to T are dropped, and T's keys,
// indexes, triggers and the columns the master lacks are marked not created,
// so that the later compare steps create them again.
void RecreateToggledTable(TCompareStepContext& Cmp, TTblData& M, TTblData& T) {
  T.BeforeDrop();
  const std::string& name = T.GetObjName();
  if (Cmp.TObj != nullptr) {
    rtl::TStringList& ctrs = Cmp.TObj->Ctr;
    for (int i = 0; i < ctrs.Count(); ++i) {
      auto* c = static_cast<TCtrData*>(ctrs.Objects(i));
      if (c->ConstraintType == ctForeignKey && c->RefTableName == name && c->TableName != name &&
          c->GetObjCreated())
        c->EmitDrop();
    }
    for (int i = 0; i < ctrs.Count(); ++i) {
      auto* c = static_cast<TCtrData*>(ctrs.Objects(i));
      if (c->TableName == name && c->GetObjCreated()) c->SetObjCreated(false);
    }
    rtl::TStringList& idxs = Cmp.TObj->Idx;
    for (int i = 0; i < idxs.Count(); ++i) {
      auto* x = static_cast<TIdxData*>(idxs.Objects(i));
      if (x->TableName == name && x->GetObjCreated()) x->SetObjCreated(false);
    }
    rtl::TStringList& trgs = Cmp.TObj->Trg;
    for (int i = 0; i < trgs.Count(); ++i) {
      auto* t = static_cast<TTrgData*>(trgs.Objects(i));
      if ((t->TableObj == &T || t->TableName == name) && t->GetObjCreated()) t->SetObjCreated(false);
    }
  }
  for (int i = 0; i < T.Fields.Count(); ++i)
    if (M.Fields.IndexOf(T.Fields.Strings(i)) < 0) T.Field(i)->SetObjCreated(false);
  AddStatement(Cmp, T.GetDropSQL(), stStatement, M.GetObjName(), dboTable, odbDrop);
  AddStatement(Cmp, M.GetCreateSQL(), stStatement, M.GetObjName(), dboTable, odbCreate);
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

void SetAlterTableColumnsRoutine(TAlterTableColumnsRoutine Routine) { AlterColumnsRoutine() = std::move(Routine); }

void AlterTableColumns(TCompareStepContext& Cmp) {
  if (AlterColumnsRoutine()) AlterColumnsRoutine()(Cmp);
}

void MatchTables(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  for (int i = 0; i < Cmp.MObj->Tbl.Count(); ++i) {
    TTblData* m = TableAt(Cmp.MObj, i);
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
      int ti = t->Fields.IndexOf(mf->GetObjName());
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
    if (Gated(Cmp, coDescription)) {
      if (!m->Description.empty()) AddDescription(Cmp, m);
      for (int j = 0; j < m->Fields.Count(); ++j)
        if (!m->Field(j)->Description.empty()) AddDescription(Cmp, m->Field(j));
    }
  }
  if (any) AddComment(Cmp, "\r\n");
}

void CreateTableFields(TCompareStepContext& /*Cmp*/, TTblData& Table) {
  for (int i = 0; i < Table.Fields.Count(); ++i) {
    TFldData* f = Table.Field(i);
    if (f->GetObjCreated()) continue;
    try {
      f->EmitCreate();
      Table.SetColumnOrderChanged(true);
    } catch (const std::exception& e) {
      ShowMessageBox("Create field: " + f->TableName + "/" + f->GetObjName() + ": " + e.what());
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
    if (Gated(Cmp, coDescription) && m->Description != t->Description) AddDescription(Cmp, m);
    if (m->GlobalTemporary != t->GlobalTemporary) {
      RecreateToggledTable(Cmp, *m, *t);
      if (Gated(Cmp, coDescription))
        for (int j = 0; j < m->Fields.Count(); ++j)
          if (!m->Field(j)->Description.empty()) AddDescription(Cmp, m->Field(j));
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
      int ti = t->Fields.IndexOf(m->Fields.Strings(j));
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
      if (m->Fields.IndexOf(f->GetObjName()) >= 0 || !f->GetObjCreated()) continue;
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
  for (int i = 0; i < Table.Fields.Count(); ++i) {
    TFldData* f = Table.Field(i);
    if (!IsIBKind(f->GetDatabaseType())) continue;
    std::string n = rtl::IntToStr(i + 1);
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
  Table.SetColumnOrderChanged(false);
}

void UpdateMSSQLColumnOrder(TCompareStepContext& Cmp) {
  for (int i = 0; i < Cmp.MObj->Tbl.Count(); ++i) {
    TTblData* m = TableAt(Cmp.MObj, i);
    if (m->ColumnOrderChanged) m->BeforeDrop();
  }
  for (int i = 0; i < Cmp.MObj->Tbl.Count(); ++i) {
    TTblData* m = TableAt(Cmp.MObj, i);
    if (!m->ColumnOrderChanged) continue;
    RecreateMSSQLTable(Cmp, *m);
    m->SetColumnOrderChanged(false);
  }
}

namespace {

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
  AddStatement(Cmp, "insert into " + To + "(" + list + ")" + "\r\n" + "select " + list + " from " + From, stInsert,
               To, dboTable, odbInsert);
  if (identity) AddStatement(Cmp, "SET IDENTITY_INSERT " + To + " OFF", stStatement, To, dboTable, odbUnknown);
}

}  // namespace

void RecreateMSSQLTable(TCompareStepContext& Cmp, TTblData& Table) {
  Cmp.DoLogNextLine("ReCreate table (upd. column position): " + Table.GetQualifiedName());
  std::string q = Table.GetQualifiedName();
  std::string n = Table.GetObjName();
  Table.SetObjName("xds$" + n);
  std::string qt = Table.GetQualifiedName();
  AddStatement(Cmp, Table.GetCreateStatement(), stStatement, qt, dboTable, odbCreate);
  Table.SetObjName(n);
  CopyRows(Cmp, Table, q, qt);
  if (auto* cp = dynamic_cast<TTblData*>(Table.GetRefObj())) {
    // The drop walk without its guard for tables the master also has.
    cp->BeforeDrop();
    for (int i = 0; i < cp->Fields.Count(); ++i) cp->Field(i)->SetObjCreated(false);
    AddStatement(Cmp, cp->GetDropSQL(), stStatement, cp->GetObjName(), dboTable, odbDrop);
    cp->SetObjCreated(false);
    Table.SetObjCreated(false);
    cp->AfterDrop();
    Table.EmitCreate();
  }
  CopyRows(Cmp, Table, qt, q);
  Table.SetObjName("xds$" + n);
  AddStatement(Cmp, Table.GetDropSQL(), stStatement, qt, dboTable, odbDrop);
  Table.SetObjName(n);
}

}  // namespace xds
