// Compare steps of external functions (see xdsComp_Fnc.h), over the step
// context.
#include "schema/xdsComp_Fnc.h"

#include "schema/xdsKindSteps.h"

namespace xds {

namespace {

TUdfData* UdfAt(TObjs* O, int I) { return static_cast<TUdfData*>(O->Udf.Objects(I)); }

// Empties the body of a routine or trigger of the target that uses the
// function; the link is switched off whenever the user was found.
void EmptyUserBody(TCompareStepContext& Cmp, TDependObj& Link, TDbObj* User, const char* Comment) {
  if (User == nullptr) return;
  Link.Active = false;
  if (!User->GetObjCreated() || User->Body == User->EmptyBodyText()) return;
  steps::Comment(Cmp, Comment);
  User->EmptyBody(true);
}

// What uses the target function T is neutralised before T is dropped; the
// domains whose CHECK calls it are returned: they take their CHECK back once
// the function is declared again.
std::vector<TDmnData*> NeutraliseUsers(TCompareStepContext& Cmp, TUdfData& M, TUdfData& T) {
  std::vector<TDmnData*> domains;
  for (int i = 0; i < T.UseIn.Count(); ++i) {
    TDependObj* link = T.UseInLink(i);
    TDbObj* user = link->LinkedObj;
    if (user == nullptr) continue;
    switch (user->GetObjType()) {
      case dboDomain: {
        auto* d = static_cast<TDmnData*>(user);
        if (!link->Active || d->TypeField == nullptr || d->TypeField->CheckText.empty()) break;
        link->Active = false;
        steps::Add(Cmp, "ALTER DOMAIN " + Cmp.QuoteName(d->GetObjName()) + " DROP CONSTRAINT", d->GetObjName(),
                   dboDomain, odbAlter);
        domains.push_back(d);
        break;
      }
      case dboProcedure:
        EmptyUserBody(Cmp, *link, Cmp.TObj->FindProcedure(user->GetKeyName()),
                      "/* Empty dependent procedure body before Function Alter (Drop/Create) */");
        break;
      case dboTrigger:
        EmptyUserBody(Cmp, *link, Cmp.TObj->FindTrigger(user->GetKeyName()),
                      "/* Empty dependent trigger body before Function Alter (Drop/Create) */");
        break;
      case dboField: {
        auto* col = static_cast<TFldData*>(user);
        if (col->IsComputed()) {
          steps::Comment(Cmp, M.MakeComment("drop calc-field for UDF alter"));
          col->EmitDrop();
        } else if (TViwData* v = Cmp.TObj->FindView(col->TableName)) {
          steps::Comment(Cmp, M.MakeComment("drop view (field) for UDF alter"));
          v->EmitDrop();
          v->SetRecreate(true);
        }
        break;
      }
      case dboView:
        steps::Comment(Cmp, M.MakeComment("drop view for UDF alter"));
        user->EmitDrop();
        static_cast<TViwData*>(user)->SetRecreate(true);
        break;
      default: break;
    }
  }
  return domains;
}

}  // namespace

void CreateMissingUdfs(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  bool opened = false;
  for (int i = 0; i < Cmp.MObj->Udf.Count(); ++i) {
    TUdfData* f = UdfAt(Cmp.MObj, i);
    if (f->GetRefObj() != nullptr || f->GetObjCreated()) continue;  // a domain's CHECK may have declared it
    if (!opened) steps::Comment(Cmp, "/* Declare UDF */");
    opened = true;
    f->EmitCreate();
    if (steps::Described(Cmp) && !f->Description.empty()) steps::Description(Cmp, f);
  }
  steps::CloseSection(Cmp, opened);
}

void AlterUdfs(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  bool opened = false;
  for (int i = 0; i < Cmp.MObj->Udf.Count(); ++i) {
    TUdfData* m = UdfAt(Cmp.MObj, i);
    TUdfData* t = Cmp.TObj->FindUdf(m->GetKeyName());
    if (t == nullptr) continue;
    if (m->GetCreateSQL() != t->GetCreateSQL()) {
      if (!opened) steps::Comment(Cmp, "/* Alter UDF(Drop/Declare) */");
      opened = true;
      const std::vector<TDmnData*> domains = NeutraliseUsers(Cmp, *m, *t);
      steps::Add(Cmp, "DROP EXTERNAL FUNCTION " + Cmp.QuoteName(t->GetObjName()), t->GetObjName(), dboFunction,
                 odbDrop);
      steps::Add(Cmp, m->GetCreateSQL(), m->GetObjName(), dboFunction, odbCreate);
      // The target's own CHECK: the domain steps compare it with the master's.
      for (TDmnData* d : domains)
        steps::Add(Cmp, "ALTER DOMAIN " + Cmp.QuoteName(d->GetObjName()) + " ADD CHECK" + d->TypeField->CheckText,
                   d->GetObjName(), dboDomain, odbAlter);
    }
    if (steps::Described(Cmp) && m->Description != t->Description) steps::Description(Cmp, m);
  }
  steps::CloseSection(Cmp, opened);
}

void DropExtraUdfs(TCompareStepContext& Cmp) {
  if (Cmp.TObj == nullptr) return;
  bool opened = false;
  for (int i = 0; i < Cmp.TObj->Udf.Count(); ++i) {
    TUdfData* f = UdfAt(Cmp.TObj, i);
    if (f->GetRefObj() != nullptr || !f->GetObjCreated()) continue;
    if (!opened) steps::Comment(Cmp, "/* Drop UDF */");
    opened = true;
    f->EmitDrop();
  }
  steps::CloseSection(Cmp, opened);
}

}  // namespace xds
