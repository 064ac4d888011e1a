// Views: CREATE and DROP texts per server kind and the create and drop walks
// around a view (see xdsViwData.h).
#include "schema/xdsViwData.h"

#include "schema/xdsCompObj.h"

namespace xds {

namespace {
const char* const CRLF = "\r\n";
}  // namespace

TViwData::~TViwData() { Body.clear(); }

std::string TViwData::ColumnListText() const {
  if (Columns.Count() == 0) return std::string();
  std::string r = "(";
  for (int i = 0; i < Columns.Count(); ++i) {
    if (i > 0) r += ",";
    r += CRLF + QuoteName(Columns.Strings(i));
  }
  return r + ")";
}

std::string TViwData::GetCreateSQL() const {
  const std::string cl = ColumnListText();
  const std::string tail = std::string(CRLF) + " AS " + CRLF + Body;
  switch (GetDatabaseType()) {
    // Only Oracle gets a replacing form. The column list follows the OF and WITH OBJECT clauses
    // here, not the view name directly.
    case dbOracle: {
      std::string r = "CREATE OR REPLACE VIEW " + GetQualifiedName();
      if (!ObjectTypeName.empty()) r += " OF " + ObjectTypeName;
      if (ObjectIdColumns.Count() > 0) {
        r += std::string(CRLF) + "   WITH OBJECT " + (ObjectIdKind.empty() ? std::string("IDENTIFIER") : ObjectIdKind) +
             "(";
        for (int i = 0; i < ObjectIdColumns.Count(); ++i) r += (i > 0 ? ", " : "") + ObjectIdColumns.Strings(i);
        r += ")";
      }
      return r + cl + CRLF + "   AS " + CRLF + Body;
    }
    case dbMSSQL: {
      // Without a Body there is nothing to build a statement from, so Text is returned unchanged,
      // with no header, column list or options added.
      if (Body.empty()) return Text;
      std::string r = "CREATE VIEW " + GetQualifiedName() + cl + CRLF;
      std::string options;
      // The first option opens the clause and later ones are joined by commas: SchemaBinding and
      // ViewMetadata alone give "  WITH SCHEMABINDING, VIEW_METADATA"; with encryption preset,
      // both are appended after "ENCRYPTION".
      auto option = [&options](bool On, const char* Word) {
        if (!On) return;
        options += options.empty() ? "  WITH " : ", ";
        options += Word;
      };
      if (WithEncryption) options = "  WITH ENCRYPTION";
      option(SchemaBinding, "SCHEMABINDING");
      option(ViewMetadata, "VIEW_METADATA");
      if (!options.empty()) r += options + CRLF;
      return r + " AS " + CRLF + Body;
    }
    case dbMySQL: {
      std::string r = "CREATE";
      if (!Algorithm.empty()) r += " ALGORITHM=" + Algorithm;
      if (!SqlSecurity.empty()) r += " SQL SECURITY " + SqlSecurity;
      return r + " VIEW " + QuoteName(GetObjName()) + cl + tail;
    }
    case dbDB2:
    case dbPostgreSQL:
      return "CREATE VIEW " + GetQualifiedName() + cl + tail;
    default:
      return "CREATE VIEW " + QuoteName(GetObjName()) + cl + tail;
  }
}

void TViwData::EmitCreate() {
  if (GetObjCreated() || FInCreate) return;
  FInCreate = true;
  // Clears FInCreate on every way out, exceptions included; a flag left set would make each later
  // EmitCreate of this view return without doing anything.
  struct Guard {
    bool& f;
    ~Guard() { f = false; }
  } guard{FInCreate};

  BeforeCreate();
  TCustomSQLExec* exec = GetSQLExec();
  // Compared only after BeforeCreate, since a DB2 view created there may have switched
  // DB2CurrentSchema to its own schema. Unqualified names in the body resolve against the current
  // schema, so it must be right just before the CREATE.
  if (GetDatabaseType() == dbDB2 && Objs != nullptr && !GetSchemaName().empty() &&
      GetSchemaName() != Objs->DB2CurrentSchema) {
    Objs->DB2CurrentSchema = GetSchemaName();
    if (exec != nullptr)
      exec->Add("SET CURRENT SCHEMA = " + QuoteName(GetSchemaName()), stStatement, "", dboSchema, odbSet);
  }
  if (exec != nullptr) {
    exec->SetSchema(GetSchemaName());
    exec->AddComment(MakeComment("Create view: " + GetObjName() + " (ViwData.CreateDependDef)"));
    exec->Add(GetCreateStatement(), stStatement, GetObjName(), dboView, odbCreate);
  }
  SetObjCreated(true);
  // The target holds this view's text now.
  if (TDbObj* r = GetRefObj()) r->CurrentDefinition = CurrentDefinition;
  SetRecreate(false);

  // The master's triggers on the view come back as stubs; the trigger steps
  // restore their bodies.
  if (TCustomObjs* master = Objs != nullptr ? Objs->GetMasterObjs() : nullptr) {
    // A trigger's TableObj lies in the trigger's own collection, so triggers match only when this
    // view is the master's object.
    for (int i = 0; i < master->Trg.Count(); ++i) {
      auto* t = dynamic_cast<TTrgData*>(static_cast<TDbObj*>(master->Trg.Objects(i)));
      if (t == nullptr || t->TableObj != this || t->GetObjCreated()) continue;
      const std::string stub = t->EmptyCreateText();
      if (exec != nullptr) exec->Add(stub, stTrigger, t->GetObjName(), dboTrigger, odbEmptyCreate);
      t->SetBodyEmptied(true);
      t->SetObjCreated(true);
      // The counterpart records the stub, not the full trigger text, because the stub is what the
      // target holds at this point.
      if (TDbObj* r = t->GetRefObj()) r->CurrentDefinition = stub;
    }
  }
  AfterCreate();
}

// Walks what the view uses, so that used views, table columns and generators are in place before
// the CREATE statement is added.
void TViwData::BeforeCreate() {
  TDbObj::BeforeCreate();
  TCustomSQLExec* exec = GetSQLExec();
  auto* master = Objs != nullptr ? dynamic_cast<TObjs*>(Objs->GetMasterObjs()) : nullptr;
  auto* target = Objs != nullptr ? dynamic_cast<TObjs*>(Objs->GetTargetObjs()) : nullptr;
  auto comment = [&](const std::string& Text) {
    if (exec != nullptr) exec->AddComment(MakeComment(Text));
  };
  for (int i = 0; i < UseOf.Count(); ++i) {
    TDbObj* used = UseOfLink(i)->LinkedObj;
    if (used == nullptr || used == this) continue;
    switch (used->GetObjType()) {
      case dboView: {
        const std::string tail = used->GetObjName() + " for view: " + GetObjName();
        // This may recurse through further views; FInCreate ends the recursion when views use each
        // other.
        if (!used->GetObjCreated()) {
          comment("Create view: " + tail);
          used->EmitCreate();
        }
        TViwData* mv = master != nullptr ? master->FindView(used->GetKeyName()) : nullptr;
        TViwData* tv = target != nullptr ? target->FindView(used->GetKeyName()) : nullptr;
        // EmitCreate copies the definition to the counterpart, so a view just created above
        // compares equal and is not dropped again. A view found on one side only has nothing to be
        // compared with.
        if (mv == nullptr || tv == nullptr || mv->CurrentDefinition == tv->CurrentDefinition) break;
        comment("Alter view (drop/create): " + tail);
        comment("Alter view (drop): " + tail);
        tv->EmitDrop();
        comment("Alter view (create): " + tail);
        mv->EmitCreate();
        // With both definitions equal, another view that uses the same one stops at the comparison
        // above instead of dropping and creating it a second time.
        tv->CurrentDefinition = mv->CurrentDefinition;
        break;
      }
      case dboField: {
        // A column of a table that the script dropped is added back first.
        TDbObj* table = used->GetOwnerObject();
        if (table == nullptr || table->GetObjType() != dboTable || target == nullptr) break;
        TFldData* tf = target->FindTableField(table->GetKeyName(), used->GetObjName());
        // The column is added only when the target knows it, it is currently not created there,
        // and it is not the target's own object. A column that itself uses other objects is left
        // out.
        if (tf == nullptr || tf == used || tf->GetObjCreated() || used->UseOf.Count() > 0) break;
        used->EmitCreate();
        // Both sides are marked, so the next view that uses this column finds tf created and does
        // not add it twice.
        used->SetObjCreated(true);
        tf->SetObjCreated(true);
        break;
      }
      case dboGenerator:
        used->EmitCreate();
        break;
      default:
        break;
    }
  }
}

// A dependency is recorded at both ends, in this view's UseIn and in the user's UseOf, so both
// links are switched on again. Only views and domains are handled here; links of triggers and
// procedures stay as they are.
void TViwData::AfterCreate() {
  TDbObj::AfterCreate();
  for (int i = 0; i < UseIn.Count(); ++i) {
    TDependObj* link = UseInLink(i);
    TDbObj* user = link->LinkedObj;
    if (user == nullptr || (user->GetObjType() != dboView && user->GetObjType() != dboDomain)) continue;
    link->Active = true;
    for (int j = 0; j < user->UseOf.Count(); ++j)
      if (user->UseOfLink(j)->LinkedObj == this) user->UseOfLink(j)->Active = true;
  }
}

// Users are neutralised first, then the target's triggers on the view are dropped, and the base
// handling runs last.
void TViwData::BeforeDrop() {
  const bool ase = GetDatabaseType() == dbSybaseASE;
  for (int i = 0; i < UseIn.Count(); ++i) {
    TDependObj* link = UseInLink(i);
    TDbObj* user = link->LinkedObj;
    // A link from the view to itself is only switched off, because the user here is the view being
    // dropped.
    if (user == this) {
      link->Active = false;
      continue;
    }
    if (!link->Active || user == nullptr) continue;
    if (user->GetObjType() == dboTrigger || user->GetObjType() == dboProcedure) {
      // Switched off before the user is touched, so a walk that comes back to this view skips the
      // link. On Sybase ASE the user is dropped; on other kinds it stays, with an empty body.
      link->Active = false;
      if (ase)
        user->EmitDrop();
      else
        user->EmptyBody(true);
    } else if (user->GetKindList() == klCtr) {
      link->Active = false;
      user->EmitDrop();
    }
  }
  // Triggers defined on the view are found through TableObj, so they are dropped even when no
  // UseIn link names them.
  if (TCustomObjs* target = Objs != nullptr ? Objs->GetTargetObjs() : nullptr) {
    for (int i = 0; i < target->Trg.Count(); ++i) {
      auto* t = dynamic_cast<TTrgData*>(static_cast<TDbObj*>(target->Trg.Objects(i)));
      if (t != nullptr && t->TableObj == this && t->GetObjCreated()) t->EmitDrop();
    }
  }
  TDbObj::BeforeDrop();
}

// Dropping a view also removes the grants on it. The master's grants are matched by the view's
// plain object name and marked as not created, which makes them due again.
void TViwData::AfterDrop() {
  TDbObj::AfterDrop();
  if (TCustomObjs* master = Objs != nullptr ? Objs->GetMasterObjs() : nullptr) {
    for (int i = 0; i < master->Gnt.Count(); ++i) {
      auto* g = dynamic_cast<TGntData*>(static_cast<TDbObj*>(master->Gnt.Objects(i)));
      if (g != nullptr && g->GrantObject == GetObjName()) g->SetObjCreated(false);
    }
  }
}

}  // namespace xds
