// Test support for tables, columns, constraints and indexes: a master and a
// target collection of one server kind, paired, both writing to one script
// executor, with builders for the objects and the script as lines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/xdsSQL_Exec.h"
#include "schema/xdsComp_Tbl.h"

namespace xds::test {

struct Side {
  TObjs& Objs;

  TTblData* Table(const std::string& Name, const std::string& Schema = std::string()) {
    auto t = std::make_unique<TTblData>(&Objs);
    t->SetSchemaName(Schema);
    t->SetObjName(Name);
    TTblData* r = t.get();
    Objs.AddObj(std::unique_ptr<TDbObj>(std::move(t)));
    return r;
  }
  // A column of the table; Type is the data-type code.
  TFldData* Column(TTblData* T, const std::string& Name, std::uint8_t Type, std::int32_t Length = 0) {
    auto f = std::make_unique<TFldData>(&Objs);
    f->SetObjName(Name);
    f->DataType = Type;
    f->Length = Length;
    return T->AddField(std::move(f));
  }
  TCtrData* Constraint(const std::string& Name, std::uint8_t Type, const std::string& Table,
                       std::vector<std::string> Fields) {
    auto c = std::make_unique<TCtrData>(&Objs);
    c->SetObjName(Name);
    c->SetConstraintType(Type);
    c->SetTableName(Table);
    for (const std::string& f : Fields) c->Fields.Add(f);
    TCtrData* r = c.get();
    Objs.AddObj(std::unique_ptr<TDbObj>(std::move(c)));
    return r;
  }
  TFldData* Computed(TTblData* T, const std::string& Name, std::uint8_t Type, const std::string& Body) {
    TFldData* f = Column(T, Name, Type);
    f->Body = Body;
    return f;
  }
  // The links a reader makes for what User's text names: the table, or
  // each of its columns.
  void Uses(TDbObj* User, TDbObj* Table, std::vector<std::string> Columns = {}) {
    if (Columns.empty()) Objs.RegisterDependency(User, Table, "", 0, 0);
    for (const std::string& c : Columns) Objs.RegisterDependency(User, Table, c, 0, 0);
  }
  TCtrData* ForeignKey(const std::string& Name, const std::string& Table, std::vector<std::string> Fields,
                       const std::string& RefTable, std::vector<std::string> RefFields) {
    TCtrData* c = Constraint(Name, ctForeignKey, Table, std::move(Fields));
    c->SetRefTableName(RefTable);
    for (const std::string& f : RefFields) c->RefFields.Add(f);
    return c;
  }
  TIdxData* Index(const std::string& Name, const std::string& Table, std::vector<std::string> Fields) {
    auto x = std::make_unique<TIdxData>(&Objs);
    x->SetObjName(Name);
    x->TableName = Table;
    for (const std::string& f : Fields) x->Fields.Add(f);
    TIdxData* r = x.get();
    Objs.AddObj(std::unique_ptr<TDbObj>(std::move(x)));
    return r;
  }
};

struct Compare {
  TObjs master, target;
  TSQLExec exec;
  Side M{master}, T{target};
  TCompareStepContext cmp;

  explicit Compare(TDatabaseType Kind, TIBSQLServerVersionType Version = st_Firebird_30) {
    for (TObjs* o : {&master, &target}) {
      o->SetDatabaseType(Kind);
      o->IBServerOptions.SQLServerVersion = Version;
      o->SQLExec = &exec;
    }
    master.SetCompareRole(crMasterRole);
    target.SetCompareRole(crTargetRole);
    master.SetCounterpart(&target);
    target.SetCounterpart(&master);
    exec.DatabaseType = Kind;
    cmp.MObj = &master;
    cmp.TObj = &target;
    cmp.SQLExec = &exec;
    cmp.DatabaseType = Kind;
    cmp.IBServerOptions = &master.IBServerOptions;
    cmp.MSSQLServerOptions = &master.MSSQLServerOptions;
  }
  // Pairs two objects and marks both as they are in the target (created) or not.
  static void Pair(TDbObj* A, TDbObj* B) {
    A->SetRefObj(B);
    B->SetRefObj(A);
  }
  // Master objects without counterpart are not created; everything else is.
  void MarkNew(TDbObj* MasterObj) { MasterObj->SetObjCreated(false); }
  // Each statement's text with CR LF between its lines; a blank comment is "".
  std::vector<std::string> Script() const {
    std::vector<std::string> r;
    for (int i = 0; i < exec.GetStatementsCount(); ++i) {
      const TStatement* s = exec.GetStatements(i);
      std::string t;
      for (int l = 0; l < s->Text.Count(); ++l) t += (l > 0 ? "\r\n" : "") + s->Text.Strings(l);
      if (s->Typ == stComment && rtl::Trim(t).empty()) t.clear();
      r.push_back(t);
    }
    return r;
  }
};

}  // namespace xds::test
