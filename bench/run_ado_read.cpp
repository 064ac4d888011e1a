// Reads rows (integer key, VARCHAR(40), NUMERIC(18,4), TIMESTAMP) of a table
// on the test servers' MariaDB or PostgreSQL through TXDSQuery (ODBC back
// end), each value converted to text, then lets the server's own client
// select the same rows into /dev/null, and prints both times, their ratio
// and how much the process's memory grew while the rows were read.
// Usage: run_ado_read mariadb|postgresql [rows] [--no-client]
// (--no-client: only the read through TXDSQuery, for timing whole processes
// against the client from outside). The servers come from
// scripts/servers/start (XDS_MYSQL_* / XDS_PGSQL_*).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "core/connection/xdsDB_ADO.h"

using namespace xds;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

std::string Env(const std::string& Name) {
  const char* v = std::getenv(Name.c_str());
  return v ? v : "";
}

// Kilobytes of a /proc/self/status line (VmRSS, VmHWM).
long StatusKb(const char* Key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(Key, 0) == 0) return std::atol(line.c_str() + std::strlen(Key) + 1);
  return -1;
}

void Run(TXDSConnection& C, const std::string& Sql) {
  std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
  q->SetParamCheck(false);
  q->GetSQL()->SetText(Sql);
  q->ExecSQL();
}

// True when the table holds exactly the keys 0 .. Rows-1 at its end (read
// through the key, so that the check costs nothing beside the read).
bool Filled(TXDSConnection& C, long Rows) {
  std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
  q->GetSQL()->SetText("select count(*) from xds_bench_read where id >= " + std::to_string(Rows - 1));
  try {
    q->Open();
  } catch (const std::exception&) {
    return false;  // no table yet
  }
  return q->GetFields()->Fields(0)->AsInteger() == 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (std::strcmp(argv[1], "mariadb") != 0 && std::strcmp(argv[1], "postgresql") != 0)) {
    std::fprintf(stderr, "usage: run_ado_read mariadb|postgresql [rows]\n");
    return 2;
  }
  const bool pg = std::strcmp(argv[1], "postgresql") == 0;
  const long rows = argc > 2 ? std::atol(argv[2]) : 1000000;
  const bool noClient = argc > 3 && std::strcmp(argv[3], "--no-client") == 0;
  const std::string p = pg ? "XDS_PGSQL_" : "XDS_MYSQL_";
  const std::string cs = Env(p + "ODBC");
  if (cs.empty()) {
    std::fprintf(stderr, "%sODBC is not set: start the test servers and source their env file\n", p.c_str());
    return 2;
  }
  TXDSConnection c;
  c.SetConnectionType(cnADO);
  c.SetDatabaseType(pg ? dbPostgreSQL : dbMySQL);
  c.GetConnectionOptions()->ConnectionString = cs;
  c.OnErrorMessage = [](TObject*, const std::string& t) { std::fprintf(stderr, "error: %s\n", t.c_str()); };
  c.SetConnected(true);
  if (!c.GetConnected()) return 1;

  if (!Filled(c, rows)) {
    Run(c, "drop table if exists xds_bench_read");
    Run(c, "create table xds_bench_read (id integer not null primary key, name varchar(40), amount numeric(18,4), "
           "stamp timestamp" + std::string(pg ? ")" : " null)"));
    const std::string n = std::to_string(rows - 1);
    Run(c, pg ? "insert into xds_bench_read select g, 'name of row ' || g, g * 1.2345, "
                "timestamp '2020-01-01 00:00:00' + g * interval '1 second' from generate_series(0, " + n + ") g"
              : "insert into xds_bench_read select seq, concat('name of row ', seq), seq * 1.2345, "
                "timestamp '2020-01-01 00:00:00' + interval seq second from seq_0_to_" + n);
  }

  const std::string select = "select id, name, amount, stamp from xds_bench_read";
  long rssBefore = StatusKb("VmRSS:");
  auto start = Clock::now();
  long n = 0;
  std::size_t bytes = 0;
  {
    std::unique_ptr<TXDSQuery> q(c.CreateQuery(nullptr));
    q->GetSQL()->SetText(select);
    q->Open();
    db::TField* f[4] = {q->FieldByName("id"), q->FieldByName("name"), q->FieldByName("amount"),
                        q->FieldByName("stamp")};
    while (!q->GetEof()) {
      bytes += static_cast<std::size_t>(f[0]->AsInteger()) & 1;
      bytes += f[1]->AsString().size() + f[2]->AsString().size() + f[3]->AsString().size();
      ++n;
      q->Next();
    }
    q->Close();
  }
  double ours = Seconds(start);
  long grown = StatusKb("VmHWM:") - rssBefore;
  c.SetConnected(false);
  int rc = n == rows ? 0 : 1;
  if (rc) std::fprintf(stderr, "read %ld rows of %ld\n", n, rows);
  if (noClient) {
    std::printf("rows: %ld\nTXDSQuery: %.3f s\nmemory grown while reading: %ld KB\n", n, ours, grown);
    return rc;
  }

  std::string cmd;
  if (pg) {
    ::setenv("PGPASSWORD", Env(p + "PASSWORD").c_str(), 1);
    cmd = "psql -X -h " + Env(p + "HOST") + " -p " + Env(p + "PORT") + " -U " + Env(p + "USER") + " -d " +
          Env(p + "DATABASE") + " -c \"" + select + "\" > /dev/null";
  } else {
    ::setenv("MYSQL_PWD", Env(p + "PASSWORD").c_str(), 1);
    cmd = "mariadb --no-defaults -h " + Env(p + "HOST") + " -P " + Env(p + "PORT") + " -u " + Env(p + "USER") + " " +
          Env(p + "DATABASE") + " -e \"" + select + "\" > /dev/null";
  }
  const char* client = pg ? "psql -c" : "mariadb -e";
  start = Clock::now();
  int theirs_rc = std::system(cmd.c_str());
  double theirs = Seconds(start);
  std::printf("rows: %ld\nTXDSQuery: %.3f s\n%s: %.3f s%s\nratio TXDSQuery/%s: %.2f\nmemory grown while reading: %ld KB\n",
              n, ours, client, theirs, theirs_rc == 0 ? "" : " (failed)", client, ours / theirs, grown);
  if (theirs_rc != 0) rc = 1;
  return rc;
}
