// Compares two tables of one million rows (integer key, VARCHAR(40),
// NUMERIC(18,4), TIMESTAMP) on embedded Firebird with the table data
// comparer (1 % of the rows changed, 1 % missing on each side; the script
// goes to a file), against reading both tables ordered by key through the
// same query layer. Prints both times, their ratio and the peak memory.
// Usage: run_data_compare [rows]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/connection/xdsDB_IBX.h"
#include "extract/xdsTableDataComparer.h"

using namespace xds;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

long PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

std::unique_ptr<TXDSConnection> Connect(const std::string& path) {
  auto c = std::make_unique<TXDSConnection>();
  c->SetDatabaseType(dbInterBase);
  c->SetConnectionType(cnIBX);
  c->GetConnectionOptions()->DatabaseName = path;
  c->GetConnectionOptions()->UserName = "SYSDBA";
  c->GetConnectionOptions()->Protocol = ptLocal;
  c->GetIBServerOptions()->SetDBCharSet("UTF8");
  c->OnErrorMessage = [](TObject*, const std::string& t) { std::fprintf(stderr, "error: %s\n", t.c_str()); };
  return c;
}

void Run(TXDSQuery& q, const std::string& sql) {
  q.GetSQL()->SetText(sql);
  q.ExecSQL();
}

// Reads every value of every row of the select; returns the row count.
long ReadAll(TXDSQuery& q, const std::string& sql, std::size_t& sink) {
  q.GetSQL()->SetText(sql);
  q.Open();
  long n = 0;
  for (; !q.GetEof(); q.Next(), ++n)
    for (int i = 0; i < q.GetFields()->Count(); ++i) sink += q.GetFields()->Fields(i)->Value().Kind();
  q.Close();
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  char tmpl[] = "/tmp/xds-bench-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) return 1;
  const std::string dir = tmpl, path = dir + "/data.fdb";
  ::setenv("FIREBIRD_LOCK", dir.c_str(), 1);
  ::setenv("FIREBIRD_TMP", dir.c_str(), 1);

  int rc = 0;
  {
    auto c = Connect(path);
    if (!c->CreateDatabase()) return 1;
    c->SetConnected(true);
    if (!c->GetConnected()) return 1;
    std::unique_ptr<TXDSQuery> q(c->CreateQuery(nullptr));
    q->SetParamCheck(false);
    for (const char* t : {"m", "t"}) {
      Run(*q, std::string("create table ") + t +
                  " (id integer not null primary key, name varchar(40), amount numeric(18,4), stamp timestamp)");
      c->Commit();
      Run(*q, std::string("execute block as declare i integer = 0; begin while (i < ") + std::to_string(rows) +
                  ") do begin insert into " + t +
                  " values (:i, 'name of row ' || :i, :i * 1.2345, "
                  "dateadd(:i second to timestamp '2020-01-01 00:00:00')); i = i + 1; end end");
      c->Commit();
    }
    Run(*q, "update t set name = 'changed' where mod(id, 100) = 1");
    Run(*q, "delete from t where mod(id, 100) = 2");
    Run(*q, "delete from m where mod(id, 100) = 3");
    c->Commit();
    long setupPeak = PeakKiB();

    // One untimed pass first: it lets the engine clean up the record versions
    // that the changes left, which would otherwise weigh on the first timed read.
    std::size_t sink = 0;
    ReadAll(*q, "select id, name, amount, stamp from m order by id", sink);
    ReadAll(*q, "select id, name, amount, stamp from t order by id", sink);
    c->Commit();
    auto start = Clock::now();
    long n = ReadAll(*q, "select id, name, amount, stamp from m order by id", sink);
    n += ReadAll(*q, "select id, name, amount, stamp from t order by id", sink);
    double read = Seconds(start);
    c->Commit();
    q.reset();
    long readPeak = PeakKiB();

    TTableDataComparer cmp;
    auto target = Connect(path);
    cmp.SetXDSConnectionMaster(c.get());
    cmp.SetXDSConnectionTarget(target.get());
    cmp.SetTableNameMaster("M");
    cmp.SetTableNameTarget("T");
    cmp.GetCustomKeyFields()->Add("ID");
    cmp.SetScriptFileName(dir + "/sync.sql");
    cmp.OnErrorMessage = [&rc](TObject*, const std::string& t) {
      std::fprintf(stderr, "%s\n", t.c_str());
      rc = 1;
    };
    start = Clock::now();
    bool ok = cmp.CompareData();
    double compare = Seconds(start);
    long expected = rows / 100;
    if (!ok || cmp.UpdatedCount != expected || cmp.InsertedCount != expected || cmp.DeletedCount != expected) {
      std::fprintf(stderr, "unexpected result: updated %lld, inserted %lld, deleted %lld\n",
                   static_cast<long long>(cmp.UpdatedCount), static_cast<long long>(cmp.InsertedCount),
                   static_cast<long long>(cmp.DeletedCount));
      rc = 1;
    }
    std::printf("rows per table: %ld (read %ld)\nread both ordered by key: %.3f s\ncompare: %.3f s\n"
                "ratio compare/read: %.2f\npeak memory: set-up %ld KiB, after reading %ld KiB, after comparing %ld KiB\n",
                rows, n, read, compare, compare / read, setupPeak, readPeak, PeakKiB());
    c->SetConnected(false);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
