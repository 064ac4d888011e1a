// Test support for procedures, triggers and views: a builder that files the
// objects as the readers do (names as the server spells them, bodies as the
// catalogue stores them, only the links a reader or its body parser makes),
// the collections of the comparison cases kept as DDL fixtures in
// tests/fixtures/ddl/routines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "schema/xdsComp_Tbl.h"

namespace xds::test {

class RoutineBuilder {
 public:
  explicit RoutineBuilder(TObjs& O) : O_(O) {}

  TTblData* Table(const std::string& Name, const std::string& Schema = "") {
    auto t = std::make_unique<TTblData>(&O_);
    t->SetObjName(Name);
    t->SetSchemaName(Schema);
    TTblData* r = t.get();
    O_.AddObj(std::move(t));
    return r;
  }
  TFldData* Column(TTblData* T, const std::string& Name, std::uint8_t Type, std::int32_t Length = 0,
                   bool Nullable = true) {
    auto f = std::make_unique<TFldData>(&O_);
    f->SetObjName(Name);
    f->DataType = Type;
    f->Length = Length;
    f->Nullable = Nullable;
    return T->AddField(std::move(f));
  }
  TViwData* View(const std::string& Name, const std::string& Body, std::vector<std::string> Columns = {},
                 const std::string& Schema = "") {
    auto v = std::make_unique<TViwData>(&O_);
    v->SetObjName(Name);
    v->SetSchemaName(Schema);
    v->Body = Body;
    for (const std::string& c : Columns) {
      auto f = std::make_unique<TFldData>(&O_);
      f->SetObjName(c);
      v->AddColumn(std::move(f));
    }
    TViwData* r = v.get();
    O_.AddObj(std::move(v));
    return r;
  }
  // A routine; Params are added with Param before it is filed (a
  // PostgreSQL key holds the parameter types), so File files it.
  std::unique_ptr<TPrcData> Routine(const std::string& Name, const std::string& Body, bool Function = false,
                                    const std::string& Schema = "") {
    auto p = std::make_unique<TPrcData>(&O_);
    p->SetObjName(Name);
    p->SetSchemaName(Schema);
    p->Body = Body;
    p->IsFunction = Function;
    return p;
  }
  TFldData* Param(TPrcData* P, const std::string& Name, std::uint8_t Type, bool Output, std::uint8_t Direction = 0,
                  std::int32_t Length = 0) {
    auto f = std::make_unique<TFldData>(&O_);
    f->SetObjName(Name);
    f->SetObjType(dboParam);
    f->DataType = Type;
    f->Length = Length;
    f->ParamDirection = Direction;
    return P->AddParam(std::move(f), Output);
  }
  TPrcData* File(std::unique_ptr<TPrcData> P) {
    TPrcData* r = P.get();
    O_.AddObj(std::move(P));
    return r;
  }
  TTrgData* Trigger(const std::string& Name, const std::string& Table, const std::string& Body) {
    auto t = std::make_unique<TTrgData>(&O_);
    t->SetObjName(Name);
    t->SetTableName(Table);
    t->Body = Body;
    t->SourceBody = Body;
    TTrgData* r = t.get();
    O_.AddObj(std::move(t));
    return r;
  }
  // A link as the reader records it; with a column name the used table's
  // or view's column.
  void Uses(TDbObj* User, TDbObj* Used, const std::string& Column = "") {
    O_.RegisterDependency(User, Used, Column, -1, -1);
  }

 private:
  TObjs& O_;
};

// The case of tests/fixtures/ddl/routines/fb_changed_column.sql as the
// Firebird reader fills it. Master: QTY BIGINT and P_CALL calling P_TOTAL;
// target: QTY INTEGER and P_CALL with a body of its own.
inline void BuildFbChangedColumn(TObjs& O, bool Master) {
  RoutineBuilder b(O);
  TTblData* items = b.Table("ITEMS");
  b.Column(items, "ID", 1, 0, false);
  b.Column(items, "QTY", Master ? 2 : 1);
  b.Column(items, "NAME", 14, 20);
  TViwData* vItems = b.View("V_ITEMS", "select ID, QTY from ITEMS", {"ID", "QTY"});
  TViwData* vBig = b.View("V_BIG", "select ID from V_ITEMS where QTY > 10", {"ID"});
  auto total = b.Routine("P_TOTAL", "BEGIN\r\n  SELECT SUM(QTY) FROM ITEMS INTO :T;\r\n  SUSPEND;\r\nEND");
  b.Param(total.get(), "T", 2, true);
  TPrcData* pTotal = b.File(std::move(total));
  auto call = b.Routine("P_CALL", Master ? "BEGIN\r\n\t/* the total of every item */   \r\n\r\n"
                                           "  EXECUTE PROCEDURE P_TOTAL RETURNING_VALUES :X;\r\n  SUSPEND;\r\nEND"
                                         : "BEGIN\r\n  X = 0;\r\n  SUSPEND;\r\nEND");
  b.Param(call.get(), "X", 2, true);
  TPrcData* pCall = b.File(std::move(call));
  TTrgData* trg = b.Trigger("TR_ITEMS", "ITEMS", "AS\r\nBEGIN\r\n  NEW.QTY = COALESCE(NEW.QTY, 0);\r\nEND");
  trg->TypeCode = 1;
  // The view columns' sources, then the bodies.
  b.Uses(vItems, items, "ID");
  b.Uses(vItems, items, "QTY");
  b.Uses(vBig, items, "ID");
  b.Uses(vItems, items);
  b.Uses(vBig, vItems);
  b.Uses(vBig, vItems, "ID");
  b.Uses(vBig, vItems, "QTY");
  b.Uses(pTotal, items);
  b.Uses(pTotal, items, "QTY");
  if (Master) b.Uses(pCall, pTotal);
  b.Uses(trg, items, "QTY");
}

// The case of tests/fixtures/ddl/routines/fb_missing_and_extra.sql.
inline void BuildFbMissingAndExtra(TObjs& O, bool Master) {
  RoutineBuilder b(O);
  TTblData* items = b.Table("ITEMS");
  b.Column(items, "ID", 1, 0, false);
  b.Column(items, "QTY", 1);
  // Two procedures calling each other.
  auto cycle = [&b](const char* A, const char* B) {
    auto a = b.Routine(A, std::string("BEGIN\r\n  IF (N > 0) THEN EXECUTE PROCEDURE ") + B + " (N - 1);\r\nEND");
    b.Param(a.get(), "N", 1, false);
    auto c = b.Routine(B, std::string("BEGIN\r\n  IF (N > 0) THEN EXECUTE PROCEDURE ") + A + " (N - 1);\r\nEND");
    b.Param(c.get(), "N", 1, false);
    TPrcData* pa = b.File(std::move(a));
    TPrcData* pb = b.File(std::move(c));
    b.Uses(pa, pb);
    b.Uses(pb, pa);
  };
  if (Master) {
    TTblData* orders = b.Table("ORDERS");
    b.Column(orders, "ID", 1, 0, false);
    b.Column(orders, "ITEM_ID", 1);
    TViwData* v = b.View("V_ORDERS", "select ID, ITEM_ID from ORDERS", {"ID", "ITEM_ID"});
    b.Uses(v, orders, "ID");
    b.Uses(v, orders, "ITEM_ID");
    b.Uses(v, orders);
    auto count = b.Routine("P_COUNT", "BEGIN\r\n  SELECT COUNT(*) FROM V_ORDERS INTO :N;\r\n  SUSPEND;\r\nEND");
    b.Param(count.get(), "N", 1, true);
    b.Uses(b.File(std::move(count)), v);
    cycle("P_A", "P_B");
    TTrgData* t = b.Trigger("TR_V_ORDERS", "V_ORDERS",
                            "AS\r\nBEGIN\r\n  INSERT INTO ORDERS (ID, ITEM_ID) VALUES (NEW.ID, NEW.ITEM_ID);\r\nEND");
    t->TypeCode = 1;
    b.Uses(t, orders);
    b.Uses(t, orders, "ID");
    b.Uses(t, orders, "ITEM_ID");
    b.Uses(t, v, "ID");
    b.Uses(t, v, "ITEM_ID");
  } else {
    TViwData* v = b.View("V_OLD", "select ID from ITEMS", {"ID"});
    b.Uses(v, items, "ID");
    b.Uses(v, items);
    cycle("Q_A", "Q_B");
    TTrgData* t = b.Trigger("TR_V_OLD", "V_OLD", "AS\r\nBEGIN\r\n  INSERT INTO ITEMS (ID) VALUES (NEW.ID);\r\nEND");
    t->TypeCode = 1;
    b.Uses(t, items);
    b.Uses(t, items, "ID");
    b.Uses(t, v, "ID");
    TTrgData* u = b.Trigger("TR_ITEMS_OLD", "ITEMS", "AS\r\nBEGIN\r\n  NEW.QTY = 0;\r\nEND");
    u->TypeCode = 3;
    u->Position = 3;
    b.Uses(u, items, "QTY");
  }
}

// The case of tests/fixtures/ddl/routines/fb_changed_domain.sql as the
// Firebird reader fills it: the domain of ITEMS.QTY is INTEGER in the
// target and BIGINT in the master; a view, a procedure, a trigger and a
// computed column (not the last column) use the column. The reader links the column to its
// domain, and the view to the domain of its column.
inline void BuildFbChangedDomain(TObjs& O, bool Master) {
  RoutineBuilder b(O);
  auto d = std::make_unique<TDmnData>(&O);
  d->SetObjName("D_QTY");
  d->TypeField->SysName = "D_QTY";
  d->TypeField->DataType = Master ? 2 : 1;
  TDmnData* qtyType = d.get();
  O.AddObj(std::move(d));
  TTblData* items = b.Table("ITEMS");
  b.Column(items, "ID", 1, 0, false);
  TFldData* qty = b.Column(items, "QTY", dtDomainType);
  qty->DomainName = "D_QTY";
  qty->SysName = "D_QTY";
  TFldData* dbl = b.Column(items, "DBL", 2);
  dbl->Body = "(QTY * 2)";
  b.Column(items, "NAME", 14, 20);
  TViwData* v = b.View("V_ITEMS", "select ID, QTY from ITEMS", {"ID", "QTY"});
  auto total = b.Routine("P_TOTAL", "BEGIN\r\n  SELECT SUM(QTY) FROM ITEMS INTO :T;\r\n  SUSPEND;\r\nEND");
  b.Param(total.get(), "T", 2, true);
  TPrcData* p = b.File(std::move(total));
  TTrgData* trg = b.Trigger("TR_ITEMS", "ITEMS", "AS\r\nBEGIN\r\n  NEW.QTY = COALESCE(NEW.QTY, 0);\r\nEND");
  trg->TypeCode = 1;
  b.Uses(qty, qtyType);
  b.Uses(v, items, "ID");
  b.Uses(v, qtyType);
  b.Uses(v, items);
  b.Uses(v, items, "QTY");
  b.Uses(p, items);
  b.Uses(p, items, "QTY");
  b.Uses(trg, items, "QTY");
  b.Uses(dbl, items, "QTY");
}

// The case of tests/fixtures/ddl/routines/fb_changed_udf.sql: the external
// function F_ROUND, declared with another entry point in the target, used
// by a procedure and by a computed column.
inline void BuildFbChangedUdf(TObjs& O, bool Master) {
  RoutineBuilder b(O);
  auto f = std::make_unique<TUdfData>(&O);
  f->SetObjName("F_ROUND");
  f->EntryPoint = Master ? "IB_UDF_ceiling" : "IB_UDF_floor";
  f->ModuleName = "ib_udf";
  f->ReturnField->DataType = 4;
  f->ReturnField->ByValue = true;
  auto arg = std::make_unique<TFldData>(&O);
  arg->DataType = 4;
  f->AddArgument(std::move(arg));
  TUdfData* round = f.get();
  O.AddObj(std::move(f));
  TTblData* nums = b.Table("NUMS");
  b.Column(nums, "ID", 1, 0, false);
  b.Column(nums, "X", 4);
  TFldData* rx = b.Column(nums, "RX", 4);
  rx->Body = "(F_ROUND(X))";
  auto proc = b.Routine("P_ROUND", "BEGIN\r\n  R = F_ROUND(A);\r\n  SUSPEND;\r\nEND");
  b.Param(proc.get(), "A", 4, false);
  b.Param(proc.get(), "R", 4, true);
  TPrcData* p = b.File(std::move(proc));
  b.Uses(p, round);
  b.Uses(rx, round);
  b.Uses(rx, nums, "X");
}

// The case of tests/fixtures/ddl/routines/mysql_changed_column.sql as the
// MySQL reader fills it from the server's CREATE texts (views as the server
// stores them, without a column list).
inline void BuildMySQLChangedColumn(TObjs& O, bool Master) {
  RoutineBuilder b(O);
  TTblData* items = b.Table("items");
  b.Column(items, "id", 1, 0, false);
  b.Column(items, "qty", Master ? 2 : 1);
  b.Column(items, "name", 14, 20);
  for (TViwData* v : {b.View("v_items", "select `items`.`id` AS `id`,`items`.`qty` AS `qty` from `items`"),
                      b.View("v_big", "select `v_items`.`id` AS `id` from `v_items` where `v_items`.`qty` > 10")}) {
    v->Algorithm = "UNDEFINED";
    v->SqlSecurity = "DEFINER";
    v->Definer = "`xds`@`%`";
  }
  TViwData* vItems = O.FindView("v_items");
  b.Uses(vItems, items);
  b.Uses(vItems, items, "id");
  b.Uses(vItems, items, "qty");
  b.Uses(O.FindView("v_big"), vItems);
  auto total = b.Routine("p_total", "BEGIN\r\n  SELECT SUM(qty) INTO t FROM items;\r\nEND");
  b.Param(total.get(), "t", 2, false, 2);
  TPrcData* pTotal = b.File(std::move(total));
  b.Uses(pTotal, items);
  b.Uses(pTotal, items, "qty");
  auto call = b.Routine("p_call", Master ? "BEGIN\r\n\t-- the total of every item   \r\n\r\n  CALL p_total(x);\r\nEND"
                                         : "BEGIN\r\n  SET x = 0;\r\nEND");
  b.Param(call.get(), "x", 2, false, 2);
  TPrcData* pCall = b.File(std::move(call));
  if (Master) b.Uses(pCall, pTotal);
  auto max = b.Routine("f_max", "BEGIN\r\n  RETURN (SELECT MAX(qty) FROM items) + a;\r\nEND", true);
  b.Param(max.get(), "a", 2, false);
  b.Param(max.get(), "", 2, true);
  max->Characteristics.Include(mcReadsSQLData);
  TPrcData* fMax = b.File(std::move(max));
  b.Uses(fMax, items);
  b.Uses(fMax, items, "qty");
  if (Master) {
    auto twice = b.Routine("f_twice", "BEGIN\r\n  RETURN a * 2;\r\nEND", true);
    b.Param(twice.get(), "a", 2, false);
    b.Param(twice.get(), "", 2, true);
    twice->Characteristics.Include(mcDeterministic);
    b.File(std::move(twice));
  }
  TTrgData* trg = b.Trigger("tr_items", "items", "BEGIN\r\n  SET NEW.qty = COALESCE(NEW.qty, 0);\r\nEND");
  trg->Timing = 1;
  trg->Events = teInsert;
  trg->ForEachRow = true;
  b.Uses(trg, items, "qty");
}

// The case of tests/fixtures/ddl/routines/pg_changed_column.sql: every object
// in schema public, function bodies as the catalogue stores them (prosrc).
inline void BuildPGChangedColumn(TObjs& O, bool Master) {
  RoutineBuilder b(O);
  const std::string s = "public";
  TTblData* items = b.Table("items", s);
  b.Column(items, "id", 1, 0, false);
  b.Column(items, "qty", Master ? 2 : 1);
  b.Column(items, "name", 14, 20);
  TViwData* vItems = b.View("v_items", "SELECT items.id,\r\n    items.qty\r\n   FROM items", {"id", "qty"}, s);
  TViwData* vBig = b.View("v_big", "SELECT v_items.id\r\n   FROM v_items\r\n  WHERE v_items.qty > 10", {"id"}, s);
  b.Uses(vItems, items);
  b.Uses(vItems, items, "id");
  b.Uses(vItems, items, "qty");
  b.Uses(vBig, vItems);
  b.Uses(vBig, vItems, "id");
  b.Uses(vBig, vItems, "qty");
  auto function = [&b, &s](const std::string& Name, const std::string& Body, const char* Returns, const char* Language,
                           std::vector<std::pair<std::string, std::uint8_t>> Params = {}) {
    auto p = b.Routine(Name, Body, true, s);
    for (const auto& [n, t] : Params) b.Param(p.get(), n, t, false, 1);
    p->ReturnTypeText = Returns;
    p->Language = Language;
    return b.File(std::move(p));
  };
  TPrcData* total =
      function("f_total", "\r\nBEGIN\r\n  RETURN (SELECT sum(qty) FROM items);\r\nEND", "bigint", "plpgsql");
  b.Uses(total, items);
  b.Uses(total, items, "qty");
  TPrcData* call = function(
      "f_call", Master ? "\r\n\t-- twice the total   \r\n\r\n  SELECT f_total() * 2" : "\r\n  SELECT 0::bigint",
      "bigint", "sql");
  if (Master) b.Uses(call, total);
  b.Uses(function("f_scale", " SELECT a * f_total() ", "bigint", "sql", {{"a", 1}}), total);
  if (Master) {
    b.Uses(function("f_scale", " SELECT a * f_total() + 1 ", "bigint", "sql", {{"a", 2}}), total);
    function("f_tag", " BEGIN RETURN '$$'; END ", "text", "plpgsql");
  }
  TPrcData* trgFn = function("f_items_trg", "\r\nBEGIN\r\n  NEW.qty := COALESCE(NEW.qty, 0);\r\n  RETURN NEW;\r\nEND",
                             "trigger", "plpgsql");
  b.Uses(trgFn, items, "qty");
  auto t = std::make_unique<TTrgData>(&O);
  t->SetObjName("tr_items");
  t->SetSchemaName(s);
  t->SetTableName("items");
  t->Body = "EXECUTE FUNCTION f_items_trg()";
  t->Timing = 1;
  t->Events = teInsert;
  t->ForEachRow = true;
  TTrgData* trg = t.get();
  O.AddObj(std::move(t));
  b.Uses(trg, trgFn);
}

// The case of tests/fixtures/ddl/routines/pg_changed_domain.sql: d_qty
// changes its check, default and NOT NULL; the target's d_old is gone in
// the master. A column, a view and a function parameter typed by a domain
// are linked to it, and so is what casts to it.
inline void BuildPGChangedDomain(TObjs& O, bool Master) {
  RoutineBuilder b(O);
  const std::string s = "public";
  auto domain = [&O, &s](const std::string& Name) {
    auto d = std::make_unique<TDmnData>(&O);
    d->SetObjName(Name);
    d->SetSchemaName(s);
    d->TypeField->DataType = 1;
    TDmnData* r = d.get();
    O.AddObj(std::move(d));
    return r;
  };
  TDmnData* qtyType = domain("d_qty");
  TFldData& q = *qtyType->TypeField;
  q.CheckName = Master ? "d_qty_positive" : "d_qty_check";
  q.CheckText = Master ? " ((VALUE > 0))" : " ((VALUE >= 0))";
  if (Master) {
    q.DefaultValue = "1";
    q.Nullable = false;
  }
  TDmnData* old = nullptr;
  if (!Master) {
    old = domain("d_old");
    old->TypeField->CheckName = "d_old_check";
    old->TypeField->CheckText = " ((VALUE > '-100'::integer))";
  }
  TTblData* items = b.Table("items", s);
  b.Column(items, "id", 1, 0, false);
  TFldData* qty = b.Column(items, "qty", dtDomainType);
  qty->DomainName = "d_qty";
  b.Column(items, "name", 14, 20);
  b.Uses(qty, qtyType);
  TViwData* vItems = b.View("v_items", "SELECT items.id,\r\n    items.qty\r\n   FROM items", {"id", "qty"}, s);
  b.Uses(vItems, items);
  b.Uses(vItems, items, "id");
  b.Uses(vItems, items, "qty");
  b.Uses(vItems, qtyType);
  TViwData* vOld = b.View("v_old",
                          std::string("SELECT items.id,\r\n    (items.qty)::") + (Master ? "integer" : "d_old") +
                              " AS q\r\n   FROM items",
                          {"id", "q"}, s);
  b.Uses(vOld, items);
  b.Uses(vOld, items, "id");
  b.Uses(vOld, items, "qty");
  if (old != nullptr) b.Uses(vOld, old);
  auto twice = b.Routine("f_twice", " SELECT a * 2 ", true, s);
  TFldData* a = b.Param(twice.get(), "a", dtDomainType, false, 1);
  a->DomainName = "d_qty";
  twice->ReturnTypeText = "integer";
  twice->Language = "sql";
  b.Uses(b.File(std::move(twice)), qtyType);
  auto f = b.Routine("f_old", Master ? " SELECT a " : " SELECT a::d_old ", true, s);
  b.Param(f.get(), "a", 1, false, 1);
  f->ReturnTypeText = "integer";
  f->Language = "sql";
  TPrcData* fOld = b.File(std::move(f));
  if (old != nullptr) b.Uses(fOld, old);
}

}  // namespace xds::test
