// Compare steps of packages (see xdsComp_Pkg.h), over the step context.
// Firebird and Oracle targets.
#include "schema/xdsComp_Pkg.h"

#include "schema/xdsKindSteps.h"

namespace xds {

namespace {

using steps::At;

TPkgData* ByName(const rtl::TStringList& L, const std::string& Name) {
  for (int i = 0; i < L.Count(); ++i)
    if (At(L, i)->GetObjName() == Name) return static_cast<TPkgData*>(At(L, i));
  return nullptr;
}

void AddPackageStatement(const TCompareStepContext& Cmp, const std::string& Text, const TPkgData& P,
                         TDbOperation Op) {
  if (Cmp.SQLExec != nullptr) Cmp.SQLExec->Add(Text, stPackage, P.GetObjName(), dboPackage, Op, "", "");
}

}  // namespace

void DropExtraPackages(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  steps::TSection section(Cmp, "/* Drop package... */");
  for (int i = 0; i < Cmp.TObj->Pkg.Count(); ++i) {
    TDbObj* p = At(Cmp.TObj->Pkg, i);
    if (ByName(Cmp.MObj->Pkg, p->GetObjName()) != nullptr || !p->GetObjCreated()) continue;
    section.Open();
    p->EmitDrop();
  }
}

void AlterPackages(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  steps::TSection section(Cmp, "/* Alter package... */");
  for (int i = 0; i < Cmp.MObj->Pkg.Count(); ++i) {
    auto* m = static_cast<TPkgData*>(At(Cmp.MObj->Pkg, i));
    TPkgData* t = ByName(Cmp.TObj->Pkg, m->GetObjName());
    if (t == nullptr || m->GetCreateSQL() == t->GetCreateSQL()) continue;
    section.Open();
    AddPackageStatement(Cmp, m->HeaderText(), *m, odbAlter);
    if (!m->Body.empty())
      AddPackageStatement(Cmp, m->BodyText(), *m, odbAlter);
    else if (!t->Body.empty())
      AddPackageStatement(Cmp, t->DropBodyText(), *m, odbAlter);
  }
}

void CreateMissingPackageHeaders(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr || Cmp.DatabaseType != dbInterBase) return;
  steps::TSection section(Cmp, "/* Create package... */");
  for (int i = 0; i < Cmp.MObj->Pkg.Count(); ++i) {
    auto* m = static_cast<TPkgData*>(At(Cmp.MObj->Pkg, i));
    if (ByName(Cmp.TObj->Pkg, m->GetObjName()) != nullptr) continue;
    section.Open();
    AddPackageStatement(Cmp, m->HeaderText(), *m, odbCreate);
  }
}

void CreateMissingPackages(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  // On InterBase/Firebird the headers stand already (CreateMissingPackageHeaders).
  const bool headed = Cmp.DatabaseType == dbInterBase;
  steps::TSection section(Cmp, "/* Create package... */");
  for (int i = 0; i < Cmp.MObj->Pkg.Count(); ++i) {
    auto* m = static_cast<TPkgData*>(At(Cmp.MObj->Pkg, i));
    if (ByName(Cmp.TObj->Pkg, m->GetObjName()) != nullptr || (headed && m->Body.empty())) continue;
    section.Open();
    if (!headed) AddPackageStatement(Cmp, m->HeaderText(), *m, odbCreate);
    if (!m->Body.empty()) AddPackageStatement(Cmp, m->BodyText(), *m, odbCreate);
  }
}

}  // namespace xds
