// Compare steps of roles, logins, users and grants (see xdsComp_Rol.h), over
// the step context.
#include "schema/xdsComp_Rol.h"

#include "schema/xdsKindSteps.h"

namespace xds {

namespace {

using steps::At;

// A grant of a class that the compare set leaves out.
bool GatedOut(const TCompareStepContext& Cmp, const TGntData& G) {
  // Only these three classes can be switched off by the compare set. A grant of another class
  // passes whatever the set holds, so the result is false for it.
  const TCmpObjType c = G.GrantClass;
  return (c == coRoleGrant || c == coUserGrant || c == coObjGrant) && !Cmp.CompareObjects.Contains(c);
}

// The object kinds whose DROP takes grants along. A REVOKE is recorded as odbDrop too, but with
// dboGrant, so it does not count as a dropped object.
bool DropsWithObject(TDbObject Kind) {
  return Kind == dboTable || Kind == dboView || Kind == dboProcedure || Kind == dboPackage || Kind == dboTrigger ||
         Kind == dboFunction;
}

// The objects the script drops (DROP statements so far), whose privileges the
// server drops with them; none for MySQL, which keeps them.
class TDroppedObjects {
 public:
  // The list is a snapshot of the statements present at construction; a DROP added later is not
  // seen. The object must therefore be built after the steps that drop tables, views and routines.
  explicit TDroppedObjects(const TCompareStepContext& Cmp) : FCase(Cmp.TObj != nullptr ? &Cmp.TObj->Tbl : nullptr) {
    if (Cmp.SQLExec == nullptr || Cmp.DatabaseType == dbMySQL) return;
    for (int i = 0; i < Cmp.SQLExec->GetStatementsCount(); ++i) {
      const TStatement* s = Cmp.SQLExec->GetStatements(i);
      if (s->Operation == odbDrop && DropsWithObject(s->ObjType)) FNames.push_back(s->ObjName);
    }
  }
  // The grant's object or its grantee object is among them.
  bool Concern(const TGntData& G) const {
    // Both ends of the grant are tested, since a routine, trigger or view can also be the grantee.
    // Dropping procedure P1 thus concerns a grant on P1 as well as a grant to P1.
    return (DropsWithObject(static_cast<TDbObject>(G.ObjectKind)) && Has(G.GrantObject)) ||
           (DropsWithObject(static_cast<TDbObject>(G.GranteeKind)) && Has(G.Grantee));
  }

 private:
  bool Has(const std::string& Name) const {
    for (const std::string& n : FNames)
      if (FCase != nullptr ? FCase->CompareStrings(n, Name) == 0 : n == Name) return true;
    return false;
  }
  // Not owned: it points into the target's table list, which must outlive this object. Null
  // without a target, and names are then compared exactly.
  const rtl::TStringList* FCase;  // the case rule of the target's names
  std::vector<std::string> FNames;
};

// The GRANT text serves as the statement's object name, for a REVOKE as well.
void AddGrant(const TCompareStepContext& Cmp, const std::string& Text, const TGntData& G, TDbOperation Op) {
  if (Cmp.SQLExec != nullptr) Cmp.SQLExec->Add(Text, stStatement, G.GetCreateSQL(), dboGrant, Op, "", "");
}

}  // namespace

// ---------------------------------------------------------------------------
// Roles

void CreateMissingRoles(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.SQLExec == nullptr) return;
  static const char* const Headers[] = {"/* Creating roles */", "/* Creating logins */", "/* Creating users */"};
  // One reach for all three passes, so that it covers roles, logins and users together.
  steps::TKeyReach reach;
  // The kind doubles as the index into Headers. DropExtraRoles walks the same kinds in the
  // opposite order, so that users go before logins and roles.
  for (std::uint8_t kind : {rkRole, rkLogin, rkUser}) {
    steps::TSection section(Cmp, Headers[kind]);
    for (int i = 0; i < Cmp.MObj->Rol.Count(); ++i) {
      auto* r = static_cast<TRolData*>(At(Cmp.MObj->Rol, i));
      if (r->RoleKind != kind || !reach.UseCounterpart(Cmp, *r)) continue;
      if (r->GetRefObj() != nullptr && r->GetObjCreated()) continue;
      section.Open();
      if (Cmp.DatabaseType == dbMSSQL && kind == rkUser) {
        // The login must come first, because database access is granted to an existing login.
        Cmp.SQLExec->Add(r->AddLoginText(), stStatement, r->GetObjName(), dboRole, odbCreate, "", "");
        Cmp.SQLExec->Add(r->GrantDbAccessText(), stStatement, r->GetObjName(), dboRole, odbCreate, "", "");
      } else {
        Cmp.SQLExec->Add(r->GetCreateStatement(), stStatement, r->GetObjName(), dboRole, odbCreate, "", "");
      }
      r->SetObjCreated(true);
      if (!r->Description.empty()) steps::Describe(Cmp, r);
    }
  }
}

void AlterRoles(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || !Cmp.CompareObjects.Contains(coDescription)) return;
  for (int i = 0; i < Cmp.MObj->Rol.Count(); ++i) {
    auto* r = static_cast<TRolData*>(At(Cmp.MObj->Rol, i));
    TDbObj* t = r->GetRefObj();
    // Any difference counts, including a description that is empty on one side only. Logins and
    // users are passed over.
    if (r->RoleKind != rkRole || t == nullptr || steps::ReachesOther(*r) || r->Description == t->Description) continue;
    steps::Describe(Cmp, r);
  }
}

void DropExtraRoles(TCompareStepContext& Cmp) {
  if (Cmp.TObj == nullptr) return;
  static const char* const Headers[] = {"/* Dropping roles */", "/* Dropping logins */", "/* Dropping users */"};
  // On these two servers a login belongs to the whole server and may serve other databases.
  const bool usersOnly = Cmp.DatabaseType == dbMSSQL || Cmp.DatabaseType == dbSybaseASE;
  for (std::uint8_t kind : {rkUser, rkLogin, rkRole}) {
    if (usersOnly && kind != rkUser) continue;
    steps::TSection section(Cmp, Headers[kind]);
    for (int i = 0; i < Cmp.TObj->Rol.Count(); ++i) {
      auto* r = static_cast<TRolData*>(At(Cmp.TObj->Rol, i));
      // An entry already marked not created has nothing left to drop.
      if (r->RoleKind != kind || r->GetRefObj() != nullptr || !r->GetObjCreated()) continue;
      section.Open();
      r->EmitDrop();
    }
  }
}

// ---------------------------------------------------------------------------
// Grants

void DropExtraGrants(TCompareStepContext& Cmp) {
  if (Cmp.TObj == nullptr || Cmp.SQLExec == nullptr) return;
  const TDroppedObjects dropped(Cmp);
  bool revoked = false;
  for (int i = 0; i < Cmp.TObj->Gnt.Count(); ++i) {
    auto* g = static_cast<TGntData*>(At(Cmp.TObj->Gnt, i));
    if (GatedOut(Cmp, *g) || !g->GetObjCreated()) continue;
    const TDbObj* m = g->GetRefObj();
    const std::string text = g->GetCreateSQL();
    // Grants are compared as whole GRANT texts: the same privilege with and without WITH GRANT
    // OPTION differs, so the old one is revoked first.
    if (m != nullptr && m->GetCreateSQL() == text) continue;
    // The DROP already took this privilege, and a REVOKE naming the missing object would fail.
    // Only the mark is updated.
    if (dropped.Concern(*g)) {
      g->SetObjCreated(false);
      continue;
    }
    const std::string revoke = g->GetDropSQL();
    // With no REVOKE to write, the mark stays as it is, and neither the comment nor the closing
    // line is added on its account.
    if (revoke.empty()) continue;
    Cmp.SQLExec->AddComment("/* " + CommentSafeText("DROP: -- " + text) + " */");
    AddGrant(Cmp, revoke, *g, odbDrop);
    // The master's version of the grant (if any) is granted again.
    g->SetObjCreated(false);
    revoked = true;
  }
  if (revoked) Cmp.SQLExec->AddComment("\r\n");
}

void CreateMissingGrants(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.SQLExec == nullptr) return;
  // Built anew rather than shared with DropExtraGrants, so that drops written in between are
  // counted.
  const TDroppedObjects dropped(Cmp);
  steps::TSection section(Cmp, "/* Create(Add) Crant */");
  steps::TKeyReach reach;
  for (int i = 0; i < Cmp.MObj->Gnt.Count(); ++i) {
    auto* g = static_cast<TGntData*>(At(Cmp.MObj->Gnt, i));
    if (GatedOut(Cmp, *g) || !reach.UseCounterpart(Cmp, *g)) continue;
    // The test on dropped objects is needed even for a grant equal on both sides: DropExtraGrants
    // passes it over before looking at drops. If table T1 was dropped and made again, its
    // unchanged grant is still written here.
    if (g->GetRefObj() != nullptr && g->GetObjCreated() && !dropped.Concern(*g)) continue;
    const std::string text = g->GetCreateStatement();
    // Tested before the section is opened, so that a grant without text leaves no header behind.
    if (text.empty()) continue;
    section.Open();
    AddGrant(Cmp, text, *g, odbCreate);
    g->SetObjCreated(true);
  }
}

}  // namespace xds
