// Reads one million rows (integer key, VARCHAR(40), NUMERIC(18,4), TIMESTAMP)
// of an embedded Firebird database through TXDSQuery, then lets isql-fb
// select the same rows into /dev/null, and prints both times and their ratio.
// Usage: run_ibx_read [rows]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/connection/xdsDB_IBX.h"

using namespace xds;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Returns the connection still closed, because the caller has to create the database through it
// before connecting. The handler only prints; callers detect failure from CreateDatabase and
// GetConnected.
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

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  char tmpl[] = "/tmp/xds-bench-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) return 1;
  const std::string dir = tmpl, path = dir + "/read.fdb";
  ::setenv("FIREBIRD_LOCK", dir.c_str(), 1);
  ::setenv("FIREBIRD_TMP", dir.c_str(), 1);

  // The block below ends the life of the connection before the folder with its database is
  // removed.
  int rc = 0;
  {
    auto c = Connect(path);
    if (!c->CreateDatabase()) return 1;
    c->SetConnected(true);
    if (!c->GetConnected()) return 1;
    std::unique_ptr<TXDSQuery> q(c->CreateQuery(nullptr));
    // The insert block below uses :i for its own variable; with parameter checking on, it could be
    // taken for a query parameter.
    q->SetParamCheck(false);
    q->GetSQL()->SetText("create table t (id integer not null primary key, name varchar(40), amount numeric(18,4), stamp timestamp)");
    q->ExecSQL();
    // Firebird lets statements use a new table only after the creating transaction has committed.
    c->Commit();
    // The loop runs inside the engine, so filling needs one call instead of one per row. Keys run
    // from 0 to rows - 1; row 3 gets 'name of row 3', the amount 3.7035 and a stamp three seconds
    // after the first.
    q->GetSQL()->SetText(
        "execute block as declare i integer = 0; begin while (i < " + std::to_string(rows) +
        ") do begin insert into t values (:i, 'name of row ' || :i, :i * 1.2345, "
        "dateadd(:i second to timestamp '2020-01-01 00:00:00')); i = i + 1; end end");
    q->ExecSQL();
    c->Commit();

    // Started before the statement is set, so preparing and opening count as well as fetching.
    auto start = Clock::now();
    q->GetSQL()->SetText("select id, name, amount, stamp from t");
    q->Open();
    long n = 0;
    std::size_t bytes = 0;
    // Looked up once, outside the loop, so that finding fields by name does not weigh on the rows.
    // Firebird stores unquoted names in upper case.
    db::TField* f[4] = {q->FieldByName("ID"), q->FieldByName("NAME"), q->FieldByName("AMOUNT"), q->FieldByName("STAMP")};
    while (!q->GetEof()) {
      bytes += static_cast<std::size_t>(f[0]->AsInteger()) & 1;
      bytes += f[1]->AsString().size() + f[2]->AsString().size() + f[3]->AsString().size();
      ++n;
      q->Next();
    }
    q->Close();
    double ours = Seconds(start);
    // The transaction, the query and the connection are given up in this order before isql-fb,
    // another process, opens the same database file.
    c->Commit();
    q.reset();
    c->SetConnected(false);
    // A wrong count marks the run as failed, but the client is still timed and the figures
    // printed.
    if (n != rows) {
      std::fprintf(stderr, "read %ld rows of %ld\n", n, rows);
      rc = 1;
    }

    std::string script = dir + "/select.sql";
    std::FILE* s = std::fopen(script.c_str(), "w");
    std::fprintf(s, "select id, name, amount, stamp from t;\n");
    std::fclose(s);
    // Uses the character set that Connect sets. Only standard output is discarded, so errors of
    // isql-fb stay visible.
    std::string cmd = "isql-fb -user SYSDBA -ch UTF8 -i " + script + " " + path + " > /dev/null";
    start = Clock::now();
    int isql = std::system(cmd.c_str());
    double theirs = Seconds(start);
    std::printf("rows: %ld\nTXDSQuery: %.3f s\nisql-fb: %.3f s%s\nratio TXDSQuery/isql-fb: %.2f\n", n, ours, theirs,
                isql == 0 ? "" : " (isql-fb failed)", ours / theirs);
    if (isql != 0) rc = 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
