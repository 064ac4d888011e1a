// Compare steps of procedures and functions (see xdsComp_Prc.h), over the
// step context, with the restore of the bodies the script emptied.
#include "schema/xdsComp_Prc.h"

#include "schema/xdsComp_Shared.h"

namespace xds {

using steps::CloseGroup;
using steps::Comment;
using steps::Description;
using steps::Gated;

namespace {

TPrcData* RoutineAt(const rtl::TStringList& L, int I) { return static_cast<TPrcData*>(L.Objects(I)); }

std::string Params(const TPrcData& P) { return P.ParamListText(true); }

TPrcData* FindRoutine(TObjs* Objs, const std::string& Key) {
  return Objs != nullptr ? Objs->FindProcedure(Key) : nullptr;
}

// The routine is created anew in the master's form: the target's is dropped
// (what uses it neutralised first), the target then holds the master's text.
void DropAndCreate(TPrcData& M, TPrcData& T) {
  T.EmitDrop();
  M.EmitCreate();
  T.CurrentDefinition = M.GetCreateSQL();
  M.SetBodyEmptied(false);
}

// Writes the master routine's description when it differs from the
// target's, then its parameters'; the target's then follow (so that the
// second run of AlterProcedures does not write them again). SQL Anywhere has
// its own COMMENT text; a MySQL description is part of the CREATE text.
void AlterDescriptions(TCompareStepContext& Cmp, TPrcData& M, TPrcData& T) {
  if (!Gated(Cmp, coDescription)) return;
  const TDatabaseType k = M.GetDatabaseType();
  if (M.Description != T.Description && k != dbMySQL) {
    if (k == dbSybaseASA) {
      if (Cmp.SQLExec != nullptr)
        Cmp.SQLExec->Add("COMMENT ON PROCEDURE " + M.GetObjName() + " IS " + rtl::QuotedStr(M.Description), stStatement,
                         M.GetObjName(), dboProcedure, odbDescription);
    } else {
      Description(Cmp, &M);
    }
    T.Description = M.Description;
  }
  for (const auto& [ml, tl] : {std::pair{&M.InParams, &T.InParams}, {&M.OutParams, &T.OutParams}}) {
    for (int i = 0; i < ml->Count(); ++i) {
      auto* mp = static_cast<TFldData*>(ml->Objects(i));
      int j = tl->IndexOf(ml->Strings(i));
      if (j < 0) continue;
      auto* tp = static_cast<TFldData*>(tl->Objects(j));
      if (mp->Description == tp->Description) continue;
      Description(Cmp, mp);
      tp->Description = mp->Description;
    }
  }
}

// Pass 1: routines whose kind or parameter list changes.
void AlterProceduresPass1(TCompareStepContext& Cmp) {
  const TDatabaseType k = Cmp.DatabaseType;
  for (int i = 0; i < Cmp.MObj->Prc.Count(); ++i) {
    TPrcData* m = RoutineAt(Cmp.MObj->Prc, i);
    auto* t = dynamic_cast<TPrcData*>(m->GetRefObj());
    if (t == nullptr) continue;
    // No body-replacing ALTER on MySQL and ASE: a routine whose text differs
    // from what the target holds is dropped and created, and nothing else is
    // written for it.
    if (k == dbMySQL || k == dbSybaseASE) {
      if (m->GetCreateSQL() != t->CurrentDefinition) DropAndCreate(*m, *t);
      continue;
    }
    // PostgreSQL cannot replace a function whose parameters or result change.
    if ((m->IsFunction != t->IsFunction || (k == dbPostgreSQL && Params(*m) != Params(*t))) &&
        m->GetCreateSQL() != t->CurrentDefinition) {
      DropAndCreate(*m, *t);
      continue;
    }
    if (m->IsFunction != t->IsFunction || k == dbPostgreSQL) continue;
    if (Params(*m) == Params(*t) || m->CurrentDefinition == t->CurrentDefinition) continue;
    for (int j = 0; j < t->UseIn.Count(); ++j) {
      TDependObj* link = t->UseInLink(j);
      TDbObj* user = link->LinkedObj;
      if (!link->Active || user == nullptr) continue;
      if (user->GetObjType() == dboProcedure && user->Body != user->EmptyBodyText()) {
        Comment(Cmp, *m, " Empty " + user->GetObjName() + " for " + t->GetObjName() + "(param list change) ");
        user->EmptyBody(true);
        user->CurrentDefinition = user->GetCreateSQL();
        link->Active = false;
      } else if (user->GetObjType() == dboTrigger) {
        user->EmptyBody(true);
        user->CurrentDefinition = user->GetCreateSQL();
        link->Active = false;
      }
    }
  }
}

// Pass 2: a routine whose parameter list changes and that other routines
// call is first given the new list with the empty body.
void AlterProceduresPass2(TCompareStepContext& Cmp) {
  for (int i = 0; i < Cmp.TObj->Prc.Count(); ++i) {
    TPrcData* t = RoutineAt(Cmp.TObj->Prc, i);
    auto* m = dynamic_cast<TPrcData*>(t->GetRefObj());
    if (m == nullptr || Params(*t) == Params(*m) || t->CurrentDefinition == m->CurrentDefinition) continue;
    bool called = false;
    for (int j = 0; j < m->UseIn.Count() && !called; ++j)
      called = m->UseInLink(j)->LinkedObj != nullptr && m->UseInLink(j)->LinkedObj->GetObjType() == dboProcedure;
    if (!called) continue;
    Comment(Cmp, *m, "Alter empty procedure " + m->GetObjName() + " with new param-list");
    if (Cmp.SQLExec != nullptr)
      Cmp.SQLExec->Add(m->EmptyAlterText(), stProcedure, m->GetObjName(), dboProcedure, odbEmpty);
    t->EmptyBody(false);
    t->CurrentDefinition = m->CreateTextWith(m->EmptyBodyText());
    AlterParamDescriptions(Cmp, *m);
  }
}

// Pass 3: every routine the target lacks or whose text differs from what the
// target holds as the script stands.
void AlterProceduresPass3(TCompareStepContext& Cmp) {
  bool header = false;
  for (int i = 0; i < Cmp.MObj->Prc.Count(); ++i) {
    TPrcData* m = RoutineAt(Cmp.MObj->Prc, i);
    auto* t = dynamic_cast<TPrcData*>(m->GetRefObj());
    const bool handled = t == nullptr || m->GetCreateSQL() != t->CurrentDefinition;
    if (handled) {
      if (!header) Comment(Cmp, *m, "Alter Procedure...");
      header = true;
      if (t != nullptr) {
        // A routine it calls changes its parameters: empty it first.
        for (int j = 0; j < t->UseOf.Count(); ++j) {
          TDbObj* u = t->UseOfLink(j)->LinkedObj;
          if (u == nullptr || u->GetObjType() != dboProcedure) continue;
          TPrcData* mu = FindRoutine(Cmp.MObj, u->GetKeyName());
          TPrcData* tu = FindRoutine(Cmp.TObj, u->GetKeyName());
          if (mu == nullptr || tu == nullptr || Params(*mu) == Params(*tu) || t->Body == t->EmptyBodyText()) continue;
          Comment(Cmp, *m, "Params list changed into " + Cmp.QuoteName(mu->GetObjName()) + "... ");
          Comment(Cmp, *m, "Empty: " + t->GetObjName());
          t->EmptyBody(true);
          t->CurrentDefinition = t->GetCreateSQL();
        }
        // The routines that call it are emptied while it changes.
        for (int j = 0; j < t->UseIn.Count(); ++j) {
          TDbObj* d = t->UseInLink(j)->LinkedObj;
          if (d == nullptr) continue;
          if (d->GetObjType() == dboProcedure) {
            TPrcData* p = FindRoutine(Cmp.TObj, d->GetKeyName());
            TPrcData* mp = p != nullptr ? FindRoutine(Cmp.MObj, p->GetKeyName()) : nullptr;
            if (mp == nullptr || p->Body == p->EmptyBodyText()) continue;
            Comment(Cmp, *m, "empty dependent procedure body");
            Comment(Cmp, *m, "Clear: " + p->GetObjName() + " for: " + m->GetObjName());
            p->EmptyBody(true);
            p->CurrentDefinition = p->GetCreateSQL();
          } else if (Cmp.DatabaseType == dbMSSQL && d->GetKindList() == klCtr) {
            d->EmitDrop();
          }
        }
      }
      // What it uses comes first.
      for (int j = 0; j < m->UseOf.Count(); ++j) {
        TDependObj* link = m->UseOfLink(j);
        TDbObj* u = link->LinkedObj;
        if (!link->Active || u == nullptr) continue;
        if ((u->GetObjType() == dboView || u->GetObjType() == dboTable) && !u->GetObjCreated()) {
          u->EmitCreate();
        } else if (u->GetObjType() == dboProcedure) {
          auto* mu = dynamic_cast<TPrcData*>(u);
          TPrcData* p = FindRoutine(Cmp.TObj, u->GetKeyName());
          if (mu == nullptr || p == nullptr || Params(*mu) == Params(*p) ||
              mu->CurrentDefinition == p->CurrentDefinition)
            continue;
          mu->AddAlterStatements(odbAlter);
          p->CurrentDefinition = mu->CurrentDefinition;
        }
      }
      if (t != nullptr && m->GetCreateSQL() != t->CurrentDefinition) {
        m->BeforeCreate();
        Comment(Cmp, *m, "Alter (" + m->GetObjName() + ")");
        if (Cmp.DatabaseType == dbSybaseASE) {
          t->EmitDrop();
          m->EmitCreate();
        } else {
          m->AddAlterStatements(odbAlter);
        }
        t->CurrentDefinition = m->GetCreateSQL();
        m->SetBodyEmptied(false);
        m->SetObjCreated(true);
      }
      AlterParamDescriptions(Cmp, *m);
    }
    if (t != nullptr) AlterDescriptions(Cmp, *m, *t);
  }
}

}  // namespace

void CreateMissingProcedures(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  const TDatabaseType k = Cmp.DatabaseType;
  // PostgreSQL and ASE routines are created whole, after what they use.
  if (k == dbPostgreSQL || k == dbSybaseASE) {
    for (int i = 0; i < Cmp.MObj->Prc.Count(); ++i) {
      TPrcData* m = RoutineAt(Cmp.MObj->Prc, i);
      if (m->GetRefObj() == nullptr && !m->GetObjCreated()) m->EmitCreate();
    }
    return;
  }
  bool header = false;
  for (int i = 0; i < Cmp.MObj->Prc.Count(); ++i) {
    TPrcData* m = RoutineAt(Cmp.MObj->Prc, i);
    if (m->GetRefObj() != nullptr || m->GetObjCreated()) continue;
    if (k == dbMSSQL && m->ReturnsTable()) {
      Comment(Cmp, *m, "Create Procedure (returns table)...");
      m->EmitCreate();
      continue;
    }
    if (!header) Comment(Cmp, *m, "Create Procedure...");
    header = true;
    if (Cmp.SQLExec != nullptr)
      Cmp.SQLExec->Add(m->EmptyCreateText(), stProcedure, m->GetQualifiedName(), dboProcedure, odbEmptyCreate);
    m->SetBodyEmptied(true);
    m->SetObjCreated(true);
    if (Gated(Cmp, coDescription)) {
      if (!m->Description.empty()) Description(Cmp, m);
      AlterParamDescriptions(Cmp, *m);
    }
  }
  if (header) CloseGroup(Cmp);
}

void AlterParamDescriptions(TCompareStepContext& Cmp, TPrcData& M) {
  if (!Gated(Cmp, coDescription)) return;
  for (const rtl::TStringList* l : {&M.InParams, &M.OutParams})
    for (int i = 0; i < l->Count(); ++i) {
      auto* p = static_cast<TFldData*>(l->Objects(i));
      if (!p->Description.empty()) Description(Cmp, p);
    }
}

void AlterProcedures(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  AlterProceduresPass1(Cmp);
  AlterProceduresPass2(Cmp);
  AlterProceduresPass3(Cmp);
  RestoreProcedureBodies(Cmp);
}

void RestoreProcedureBodies(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  const bool mysql = Cmp.TObj != nullptr && Cmp.TObj->GetDatabaseType() == dbMySQL;
  for (int i = 0; i < Cmp.MObj->Prc.Count(); ++i) {
    TPrcData* m = RoutineAt(Cmp.MObj->Prc, i);
    if (!m->BodyEmptied) continue;
    TDbObj* t = m->GetRefObj();
    if (t != nullptr && m->GetCreateSQL() == t->CurrentDefinition) {
      m->SetBodyEmptied(false);
      continue;
    }
    Comment(Cmp, *m, "Restore proc. body: " + m->GetObjName());
    if (Cmp.SQLExec != nullptr) {
      if (mysql) {
        Cmp.SQLExec->Add(m->GetDropSQL(), stProcedure, m->GetObjName(), dboProcedure, odbDrop);
        Cmp.SQLExec->Add(m->GetCreateStatement(), stProcedure, m->GetObjName(), dboProcedure, odbRestore);
      } else {
        Cmp.SQLExec->Add(m->GetAlterSQL(), stProcedure, m->GetObjName(), dboProcedure, odbRestore);
      }
    }
    m->SetBodyEmptied(false);
    if (t != nullptr) t->CurrentDefinition = m->GetCreateSQL();
    AlterParamDescriptions(Cmp, *m);
  }
}

void DropExtraProcedures(TCompareStepContext& Cmp) {
  if (Cmp.DatabaseType != dbSybaseASE) EmptyExtraProcedureBodies(Cmp);
  DropExtraProcedureObjects(Cmp);
}

void EmptyExtraProcedureBodies(TCompareStepContext& Cmp) {
  if (Cmp.TObj == nullptr) return;
  bool header = false;
  for (int i = 0; i < Cmp.TObj->Prc.Count(); ++i) {
    TPrcData* t = RoutineAt(Cmp.TObj->Prc, i);
    if (t->GetRefObj() != nullptr) continue;
    bool active = false;
    for (int j = 0; j < t->UseOf.Count() && !active; ++j) active = t->UseOfLink(j)->Active;
    if (!active) continue;
    if (rtl::Trim(t->CurrentDefinition) != rtl::Trim(t->EmptyCreateText())) {
      if (!header) Comment(Cmp, *t, "Alter Procedure (Before Drop)...");
      header = true;
      t->EmptyBody(true);
    }
    for (int j = 0; j < t->UseOf.Count(); ++j) t->UseOfLink(j)->Active = false;
  }
  if (header) CloseGroup(Cmp);
}

void DropExtraProcedureObjects(TCompareStepContext& Cmp) {
  if (Cmp.TObj != nullptr) steps::DropExtra(Cmp, Cmp.TObj->Prc, "Drop Procedure...", [](TDbObj&) {});
}

void RestoreEmptiedProcedures(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  // Routines outside the compare set come back as the target had them; of
  // the compared ones only those the master lacks. A routine whose own body
  // uses what the script dropped (a domain the master lacks) takes the
  // master's body where the master has the routine: its own could not be
  // written any more.
  const bool compared = Gated(Cmp, coProcedure);
  auto mastersBody = [compared](const TPrcData& T) {
    if (compared || T.GetRefObj() == nullptr) return false;
    for (int i = 0; i < T.UseOf.Count(); ++i) {
      const TDbObj* used = T.UseOfLink(i)->LinkedObj;
      if (used != nullptr && used != &T && !used->GetObjCreated()) return true;
    }
    return false;
  };
  for (int i = 0; i < Cmp.TObj->Prc.Count(); ++i) {
    TPrcData* t = RoutineAt(Cmp.TObj->Prc, i);
    if ((compared && t->GetRefObj() != nullptr) || !t->GetObjCreated() || !t->HasSavedBody() || mastersBody(*t))
      continue;
    Comment(Cmp, *t, "Restore proc. body: " + t->GetObjName());
    t->RestoreOwnBody();
  }
  if (!compared)
    for (int i = 0; i < Cmp.MObj->Prc.Count(); ++i) {
      TPrcData* m = RoutineAt(Cmp.MObj->Prc, i);
      auto* t = dynamic_cast<TPrcData*>(m->GetRefObj());
      if (t != nullptr && !mastersBody(*t)) m->SetBodyEmptied(false);
    }
  // The master's stubs (of routines the target lacks) and what is left.
  RestoreProcedureBodies(Cmp);
}

#define XDS_COMPARER_FORM(Step)                               \
  void Step(TCustomSchemaDiff& Comparer) {                    \
    TCompareStepContext c = MakeCompareStepContext(Comparer); \
    Step(c);                                                  \
  }
XDS_COMPARER_FORM(CreateMissingProcedures)
XDS_COMPARER_FORM(AlterProcedures)
XDS_COMPARER_FORM(DropExtraProcedures)
#undef XDS_COMPARER_FORM

}  // namespace xds
