// Two collections built in code for the end-to-end comparisons: a master and
// a target that differ by a missing table, a missing and an extra column, a
// missing foreign key, a changed index, and an extra table with its index;
// and what the target's catalogue must hold once the update script has run.
#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "schema/xdsCompObj.h"

namespace xds::test {

// Names as the server kind spells them in its catalogue: tables, keys and
// indexes get Prefix (servers shared by several test programs), and all
// names are lower case where the server folds to it.
struct Names {
  bool Lower = false;
  std::string Prefix;
  std::string Case(const std::string& Upper) const { return Lower ? rtl::LowerCase(Upper) : Upper; }
  std::string Obj(const std::string& Upper) const { return Case(Prefix + Upper); }
  std::string Col(const std::string& Upper) const { return Case(Upper); }
};

class SchemaBuilder {
 public:
  SchemaBuilder(TObjs& O, Names N) : O_(O), N_(N) {}

  TTblData* Table(const std::string& Name) {
    auto t = std::make_unique<TTblData>(&O_);
    t->SetObjName(N_.Obj(Name));
    TTblData* r = t.get();
    O_.AddObj(std::move(t));
    return r;
  }
  void Int(TTblData* T, const std::string& Name, bool NotNull = false) { Column(T, Name, 1, 0, NotNull); }
  void VarChar(TTblData* T, const std::string& Name, int Length) { Column(T, Name, 14, Length, false); }
  void Key(const std::string& Name, std::uint8_t Type, const std::string& Table, std::vector<std::string> Cols,
           const std::string& RefTable = "", std::vector<std::string> RefCols = {}) {
    auto c = std::make_unique<TCtrData>(&O_);
    c->SetObjName(N_.Obj(Name));
    c->SetConstraintType(Type);
    c->SetTableName(N_.Obj(Table));
    for (const std::string& f : Cols) c->Fields.Add(N_.Col(f));
    if (!RefTable.empty()) c->SetRefTableName(N_.Obj(RefTable));
    for (const std::string& f : RefCols) c->RefFields.Add(N_.Col(f));
    O_.AddObj(std::move(c));
  }
  void Index(const std::string& Name, const std::string& Table, std::vector<std::string> Cols, bool Unique = false) {
    auto i = std::make_unique<TIdxData>(&O_);
    i->SetObjName(N_.Obj(Name));
    i->TableName = N_.Obj(Table);
    i->Unique = Unique;
    for (const std::string& f : Cols) i->Fields.Add(N_.Col(f));
    O_.AddObj(std::move(i));
  }

 private:
  void Column(TTblData* T, const std::string& Name, std::uint8_t Type, int Length, bool NotNull) {
    auto f = std::make_unique<TFldData>(&O_);
    f->SetObjName(N_.Col(Name));
    f->DataType = Type;
    f->Length = Length;
    f->Nullable = !NotNull;
    T->AddField(std::move(f));
  }
  TObjs& O_;
  Names N_;
};

// DEPT, EMP (with EMAIL and DEPT_ID), PROJ; keys PK_DEPT, PK_EMP, PK_PROJ,
// FK_EMP_DEPT, UQ_PROJ_TITLE; indexes IX_EMP_NAME (NAME, ID), IX_PROJ_TITLE.
inline void BuildMaster(TObjs& O, Names N) {
  SchemaBuilder b(O, N);
  TTblData* dept = b.Table("DEPT");
  b.Int(dept, "ID", true);
  b.VarChar(dept, "NAME", 30);
  TTblData* emp = b.Table("EMP");
  b.Int(emp, "ID", true);
  b.VarChar(emp, "NAME", 20);
  b.VarChar(emp, "EMAIL", 50);
  b.Int(emp, "DEPT_ID");
  TTblData* proj = b.Table("PROJ");
  b.Int(proj, "ID", true);
  b.VarChar(proj, "TITLE", 40);
  b.Key("PK_DEPT", 0, "DEPT", {"ID"});
  b.Key("PK_EMP", 0, "EMP", {"ID"});
  b.Key("PK_PROJ", 0, "PROJ", {"ID"});
  b.Key("FK_EMP_DEPT", 2, "EMP", {"DEPT_ID"}, "DEPT", {"ID"});
  b.Index("IX_EMP_NAME", "EMP", {"NAME", "ID"});
  b.Index("IX_PROJ_TITLE", "PROJ", {"TITLE"}, true);
}

// DEPT as the master's; EMP with OLDCOL instead of EMAIL and DEPT_ID, the
// index IX_EMP_NAME on NAME alone; the extra table JUNK with IX_JUNK_ID.
inline void BuildTarget(TObjs& O, Names N) {
  SchemaBuilder b(O, N);
  TTblData* dept = b.Table("DEPT");
  b.Int(dept, "ID", true);
  b.VarChar(dept, "NAME", 30);
  TTblData* emp = b.Table("EMP");
  b.Int(emp, "ID", true);
  b.VarChar(emp, "NAME", 20);
  b.Int(emp, "OLDCOL");
  TTblData* junk = b.Table("JUNK");
  b.Int(junk, "ID");
  b.Key("PK_DEPT", 0, "DEPT", {"ID"});
  b.Key("PK_EMP", 0, "EMP", {"ID"});
  b.Index("IX_EMP_NAME", "EMP", {"NAME"});
  b.Index("IX_JUNK_ID", "JUNK", {"ID"});
}

// What the catalogue holds for the master: "TABLE.COLUMN" in table and
// column order, "INDEX(COL,COL)" with "unique " before unique ones (sorted),
// and "CONSTRAINT:kind:TABLE" (sorted; MySQL names every primary key PRIMARY).
inline std::vector<std::string> MasterColumns(Names N) {
  std::vector<std::string> r;
  for (auto [t, c] : {std::pair{"DEPT", "ID"}, {"DEPT", "NAME"}, {"EMP", "ID"}, {"EMP", "NAME"}, {"EMP", "EMAIL"},
                      {"EMP", "DEPT_ID"}, {"PROJ", "ID"}, {"PROJ", "TITLE"}})
    r.push_back(N.Obj(t) + "." + N.Col(c));
  return r;
}
inline std::vector<std::string> MasterIndexes(Names N) {
  return {N.Obj("IX_EMP_NAME") + "(" + N.Col("NAME") + "," + N.Col("ID") + ")",
          "unique " + N.Obj("IX_PROJ_TITLE") + "(" + N.Col("TITLE") + ")"};
}
inline std::vector<std::string> MasterKeys(Names N, bool PrimaryNamedPRIMARY = false) {
  auto pk = [&](const char* Name, const char* Table) {
    return (PrimaryNamedPRIMARY ? std::string("PRIMARY") : N.Obj(Name)) + ":PRIMARY KEY:" + N.Obj(Table);
  };
  std::vector<std::string> r = {N.Obj("FK_EMP_DEPT") + ":FOREIGN KEY:" + N.Obj("EMP"), pk("PK_DEPT", "DEPT"),
                                pk("PK_EMP", "EMP"), pk("PK_PROJ", "PROJ")};
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace xds::test
