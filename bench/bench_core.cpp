// Benchmarks of the hot text paths: sorted name lists (every collection kind
// list is one) and literal quoting (the data comparer quotes every value).
#include <benchmark/benchmark.h>

#include "core/xdsTypes.h"

namespace {

void BM_SortedListAddFind(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("TABLE_" + std::to_string((i * 7919) % n));
  for (auto _ : state) {
    xds::rtl::TStringList l;
    l.SetSorted(true);
    for (const std::string& s : names) l.Add(s);
    int idx = 0;
    for (const std::string& s : names) benchmark::DoNotOptimize(l.Find(s, idx));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortedListAddFind)->Arg(1000)->Arg(10000);

void BM_QuoteLiteral(benchmark::State& state) {
  std::string text(4096, 'a');
  for (size_t i = 0; i < text.size(); i += 37) text[i] = '\'';
  auto kind = static_cast<xds::TDatabaseType>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(xds::QuoteLiteral(text, kind));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_QuoteLiteral)->Arg(xds::dbInterBase)->Arg(xds::dbMySQL)->Arg(xds::dbPostgreSQL);

}  // namespace
