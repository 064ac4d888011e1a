// Growth of the collection's costs with the size of the schema: each work is
// timed at two sizes and the ratio of the times is printed beside the ratio
// of the sizes (8 for 10,000 and 80,000 objects). Collections are filled in
// code with the links a reader makes (keys and indexes to their table and
// columns, columns to their domain).
//
//   run_growth                    every work at 10000 and 80000
//   run_growth WORK [N ...]       one work (compare, clear, fill, grants,
//                                 memory, indexed) at the given sizes
//
// compare: fill two collections of N tables (10 columns, a primary key and an
//          index each; 5 % only in the master, 5 % only in the target, 10 %
//          with a changed column), pair, compare and render the script.
// clear:   Clear of a collection whose N tables' columns all use one domain.
// fill:    filing N tables that arrive out of name order, as a script gives them.
// grants:  MergeGrant of N grants, every other one merged into an earlier one.
// memory:  heap bytes per schema object of a filled collection (tables,
//          columns, keys and indexes counted; links are not objects);
// indexed: the same with the by-table indexes that the compare steps build.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/xdsSQL_Exec.h"
#include "schema/xdsDBStructure.h"
#include "schema/xdsSchemaDiff.h"

namespace xds {
namespace {

// Fills the linked structure's collection by a function.
class TCodeExtract : public TCustomExtract {
 public:
  explicit TCodeExtract(TDatabaseType Kind) { DatabaseType = Kind; }
  const char* ClassName() const override { return "TCodeExtract"; }
  std::function<void(TObjs&)> Fill;
  bool ExtractDatabase() override {
    TCustomExtract::ExtractDatabase();
    auto* objs = GetDBStructure() ? dynamic_cast<TObjs*>(GetDBStructure()->GetObjs()) : nullptr;
    if (objs == nullptr) return false;
    objs->Clear();
    objs->SetDatabaseType(DatabaseType);
    if (Fill) Fill(*objs);
    return true;
  }
};

std::string TableName(int I) {
  char b[32];
  std::snprintf(b, sizeof b, "TBL_%06d", I);
  return b;
}

// A permutation of 0..N-1 that is far from name order.
std::vector<int> Scrambled(int N) {
  std::vector<int> r(static_cast<size_t>(N));
  std::uint64_t x = 88172645463325252ull;
  for (int i = 0; i < N; ++i) r[static_cast<size_t>(i)] = i;
  for (int i = N - 1; i > 0; --i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::swap(r[static_cast<size_t>(i)], r[static_cast<size_t>(x % static_cast<std::uint64_t>(i + 1))]);
  }
  return r;
}

// Table I with 10 columns (the last one VARCHAR(Len)), its primary key and an
// index, linked as a reader links them; Domain, when given, is the type of
// every column. Returns the number of objects made.
int AddTable(TObjs& O, int I, int Len, TDmnData* Domain) {
  const std::string name = TableName(I);
  auto t = std::make_unique<TTblData>(&O);
  t->SetObjName(name);
  TTblData* tbl = t.get();
  for (int c = 0; c < 10; ++c) {
    auto f = std::make_unique<TFldData>(&O);
    f->SetObjName("COL_" + std::to_string(c));
    f->DataType = c == 9 ? 14 : 1;
    f->Length = c == 9 ? Len : 0;
    f->Nullable = c != 0;
    if (Domain != nullptr) {
      f->DataType = dtDomainType;
      f->DomainName = Domain->GetObjName();
    }
    tbl->AddField(std::move(f));
  }
  O.AddObj(std::move(t));
  if (Domain != nullptr)
    for (int c = 0; c < 10; ++c) O.RegisterDependency(tbl->Field(c), Domain, "", -1, -1);
  auto k = std::make_unique<TCtrData>(&O);
  k->SetObjName("PK_" + name);
  k->SetConstraintType(ctPrimaryKey);
  k->SetTableName(name);
  k->Fields.Add("COL_0");
  TCtrData* key = k.get();
  O.AddObj(std::move(k));
  O.RegisterDependency(key, tbl, "", -1, -1);
  O.RegisterDependency(key, tbl, "COL_0", -1, -1);
  auto x = std::make_unique<TIdxData>(&O);
  x->SetObjName("IX_" + name);
  x->TableName = name;
  x->Fields.Add("COL_1");
  TIdxData* idx = x.get();
  O.AddObj(std::move(x));
  O.RegisterDependency(idx, tbl, "", -1, -1);
  O.RegisterDependency(idx, tbl, "COL_1", -1, -1);
  return 13;
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point T) { return std::chrono::duration<double>(Clock::now() - T).count(); }

// Each work returns the seconds of the part it measures.
double Compare(int N) {
  const auto start = Clock::now();
  TSchemaDiff diff;
  TDBStructure master, target;
  TCodeExtract mx(dbInterBase), tx(dbInterBase);
  TSQLExec exec;
  master.SetDatabaseType(dbInterBase);
  target.SetDatabaseType(dbInterBase);
  diff.SetDBStructureMaster(&master);
  diff.SetDBStructureTarget(&target);
  diff.SetExtractorMaster(&mx);
  diff.SetExtractorTarget(&tx);
  diff.SetSQLExec(&exec);
  diff.DatabaseType = dbInterBase;
  diff.GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
  const std::vector<int> order = Scrambled(N);
  // Of every 20 tables: one only in the master, one only in the target, two changed.
  mx.Fill = [&](TObjs& O) {
    O.IBServerOptions.SQLServerVersion = st_Firebird_30;
    for (int i : order)
      if (i % 20 != 1) AddTable(O, i, i % 20 == 2 || i % 20 == 3 ? 40 : 20, nullptr);
  };
  tx.Fill = [&](TObjs& O) {
    O.IBServerOptions.SQLServerVersion = st_Firebird_30;
    for (int i : order)
      if (i % 20 != 0) AddTable(O, i, 20, nullptr);
  };
  // Phases: fill (both extractions), pair (with the created flags), compare, render.
  Clock::time_point filled, paired, compared;
  diff.OnAfterExtractMaster = [&](TObject*) { filled = Clock::now(); };
  diff.OnBeforeCompare = [&](TObject*) { paired = Clock::now(); };
  diff.OnAfterCompare = [&](TObject*) { compared = Clock::now(); };
  diff.ExtractAndCompareDatabases();
  rtl::TStringList lines;
  exec.GetScript(&lines, false);
  const double s = Since(start);
  auto span = [](Clock::time_point A, Clock::time_point B) { return std::chrono::duration<double>(B - A).count(); };
  std::fprintf(stderr, "compare %d: fill %.3f s, pair %.3f s, compare %.3f s, render %.3f s\n", N,
               span(start, filled), span(filled, paired), span(paired, compared), span(compared, Clock::now()));
  if (lines.Count() < N / 10) std::fprintf(stderr, "compare: only %d script lines\n", lines.Count());
  return s;
}

double Clear(int N) {
  TObjs o;
  o.SetDatabaseType(dbInterBase);
  auto d = std::make_unique<TDmnData>(&o);
  d->SetObjName("D_SHARED");
  TDmnData* dom = d.get();
  o.AddObj(std::move(d));
  for (int i = 0; i < N; ++i) AddTable(o, i, 20, dom);
  const auto start = Clock::now();
  o.Clear();
  return Since(start);
}

double Fill(int N) {
  TObjs o;
  o.SetDatabaseType(dbInterBase);
  const std::vector<int> order = Scrambled(N);
  const auto start = Clock::now();
  for (int i : order) {
    auto t = std::make_unique<TTblData>(&o);
    t->SetObjName(TableName(i));
    o.AddObj(std::move(t));
  }
  const double s = Since(start);
  if (o.Tbl.Count() != N) std::fprintf(stderr, "fill: %d tables filed\n", o.Tbl.Count());
  return s;
}

double Grants(int N) {
  TObjs o;
  o.SetDatabaseType(dbInterBase);
  const std::vector<int> order = Scrambled(N / 2);
  const auto start = Clock::now();
  // Two rows per grant (SELECT, then INSERT), the second merged into the first.
  for (int pass = 0; pass < 2; ++pass)
    for (int i : order) {
      auto g = std::make_unique<TGntData>(&o);
      g->SetObjName("GRANT_" + std::to_string(i));
      g->GrantObject = TableName(i);
      g->ObjectKind = dboTable;
      g->Grantee = "USER_" + std::to_string(i % 97);
      g->Privileges.Include(pass == 0 ? 4 : 1);
      o.MergeGrant(std::move(g));
    }
  const double s = Since(start);
  if (o.Gnt.Count() != N / 2) std::fprintf(stderr, "grants: %d grants filed\n", o.Gnt.Count());
  return s;
}

// Bytes per object rather than seconds; Indexed: with the indexes beside the
// lists that the compare steps build (by table, by referenced table).
double MemoryOf(int N, bool Indexed) {
  const size_t before = mallinfo2().uordblks;
  auto o = std::make_unique<TObjs>();
  o->SetDatabaseType(dbInterBase);
  int objects = 0;
  for (int i : Scrambled(N)) objects += AddTable(*o, i, 20, nullptr);
  if (Indexed) {
    o->ObjectsOfTable(klIdx, TableName(0));
    o->ObjectsOfTable(klCtr, TableName(0), true);
  }
  const size_t after = mallinfo2().uordblks;
  return static_cast<double>(after - before) / objects;
}
double Memory(int N) { return MemoryOf(N, false); }
double Indexed(int N) { return MemoryOf(N, true); }

struct Work {
  const char* Name;
  double (*Run)(int);
  const char* Unit;
};
const Work kWorks[] = {
    {"compare", Compare, "s"}, {"clear", Clear, "s"}, {"fill", Fill, "s"},
    {"grants", Grants, "s"},   {"memory", Memory, "bytes/object"}, {"indexed", Indexed, "bytes/object"},
};

void Report(const Work& W, const std::vector<int>& Sizes) {
  std::vector<double> v;
  for (int n : Sizes) {
    v.push_back(W.Run(n));
    std::printf("%-8s %7d  %10.4f %s\n", W.Name, n, v.back(), W.Unit);
    std::fflush(stdout);
  }
  if (v.size() >= 2 && v.front() > 0)
    std::printf("%-8s growth %.2fx for %.0fx the objects\n", W.Name, v.back() / v.front(),
                static_cast<double>(Sizes.back()) / Sizes.front());
}

}  // namespace
}  // namespace xds

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 80000};
  bool any = false;
  for (const xds::Work& w : xds::kWorks) {
    if (argc >= 2 && std::strcmp(argv[1], w.Name) != 0) continue;
    xds::Report(w, sizes);
    any = true;
  }
  if (!any) {
    std::fprintf(stderr, "unknown work %s (compare, clear, fill, grants, memory, indexed)\n", argv[1]);
    return 2;
  }
  return 0;
}
