// Reads the schema of an embedded Firebird database of about 2,000 tables
// (19 columns each, a primary key, a foreign key and an index; 200
// procedures, 200 triggers) with TIBDBExtract, then lets isql-fb extract the
// same database (isql-fb -x into /dev/null), and prints both times and their
// ratio.
// Usage: run_ibx_extract [tables]        build, time both, print the ratio
//        run_ibx_extract build DIR [tables]  only build DIR/schema.fdb
//        run_ibx_extract read DB          only read DB (for whole-process timing)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/connection/xdsDB_IBX.h"
#include "extract/xdsIBDatabaseExtract.h"
#include "schema/xdsDBStructure.h"

using namespace xds;
using Clock = std::chrono::steady_clock;

namespace {

// The steady clock measures elapsed wall time, so the same helper can time work done in this
// process and a child process started through std::system.
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Pads to at least four digits: ("T", 7) gives T0007. Numbers above 9999 simply grow longer, so
// names with one prefix stay distinct.
std::string Name(const char* Prefix, int I) {
  char b[32];
  std::snprintf(b, sizeof b, "%s%04d", Prefix, I);
  return b;
}

// The creation script of the schema, for isql-fb.
std::string Script(const std::string& Path, int Tables) {
  std::string s = "create database '" + Path + "' user 'SYSDBA' page_size 8192 default character set UTF8;\n";
  s += "create domain d_amount as numeric(15,2) default 0 not null;\n";
  for (int i = 1; i <= Tables; ++i) {
    const std::string t = Name("T", i);
    s += "create table " + t +
         " (id integer not null, parent_id integer, name varchar(40), code char(10), amount d_amount, "
         "price numeric(12,4), qty smallint, total bigint, ratio double precision, created date, "
         "stamp timestamp default current_timestamp, at_time time, note varchar(200) character set win1252, "
         "flag boolean, memo blob sub_type text, raw blob sub_type binary, small numeric(4,1), "
         "label varchar(20) default 'none', score integer default 0 not null, constraint pk_" +
         t + " primary key (id));\n";
    // The foreign key points to the table before, whose primary key already exists at this point.
    // T0001 has no predecessor and gets none, so the tables form one long chain.
    if (i > 1)
      s += "alter table " + t + " add constraint fk_" + t + " foreign key (parent_id) references " + Name("T", i - 1) +
           " (id);\n";
    s += "create index ix_" + t + " on " + t + " (name, created);\n";
    s += "comment on table " + t + " is 'table number " + std::to_string(i) + "';\n";
  }
  // Routine bodies contain semicolons, so the terminator is changed first; otherwise isql-fb would
  // cut a body at its first inner semicolon.
  s += "set term ^;\n";
  // Spreads up to 200 routines over the tables. With 2000 tables the step is 10 (T0001, T0011 ..
  // T1991); with 2500 it is 12 and the limit on n stops the loop; with 150 it is 1 and there are
  // only 150 of each kind.
  const int step = Tables >= 200 ? Tables / 200 : 1;
  for (int i = 1, n = 0; i <= Tables && n < 200; i += step, ++n) {
    const std::string t = Name("T", i);
    s += "create procedure " + Name("P_", i) +
         " (a_id integer, a_name varchar(40) = 'x') returns (total bigint, "
         "amount numeric(15,2)) as begin select count(*), sum(amount) from " +
         t + " where id > :a_id and name <> :a_name into :total, :amount; suspend; end^\n";
    s += "create trigger " + Name("TR_", i) + " for " + t +
         " active before insert or update position 0 as begin if (new.qty is null) then new.qty = 0; "
         "new.total = coalesce(new.total, 0) + 1; end^\n";
  }
  // This statement must itself end with the old terminator; the commit after it uses the semicolon
  // again.
  s += "set term ;^\ncommit;\n";
  return s;
}

bool Build(const std::string& Dir, int Tables) {
  const std::string path = Dir + "/schema.fdb", script = Dir + "/schema.sql";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
  // script before isql-fb opens it.
  std::ofstream(script) << Script(path, Tables);
  const std::string cmd = "isql-fb -q -i " + script + " > " + Dir + "/build.log 2>&1";
  // The exit status alone does not decide: the database file must also be there.
  if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(path)) {
    std::fprintf(stderr, "building the database failed (see %s/build.log)\n", Dir.c_str());
    return false;
  }
  return true;
}

// Reads the database; the number of tables read, -1 after a failure.
int Read(const std::string& Path) {
  // Declared first and so destroyed last, because the extractor holds pointers to both the
  // connection and the structure. Nothing here opens the connection explicitly, so the cost of
  // connecting is part of the time measured around Read.
  TXDSConnection c;
  c.SetDatabaseType(dbInterBase);
  c.SetConnectionType(cnIBX);
  c.GetConnectionOptions()->DatabaseName = Path;
  c.GetConnectionOptions()->UserName = "SYSDBA";
  c.GetConnectionOptions()->Protocol = ptLocal;
  TDBStructure s;
  s.SetDatabaseType(dbInterBase);
  s.GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
  TIBDBExtract r;
  r.SetDBStructure(&s);
  r.SetXDSConnection(&c);
  r.OnErrorMessage = [](TObject*, const std::string& t) { std::fprintf(stderr, "error: %s\n", t.c_str()); };
  if (!r.ExtractDatabase()) return -1;
  return s.GetTObjs()->Tbl.Count();
}

// Must run before the engine is first used in this process. Children started through std::system
// inherit the variables, so isql-fb works with the same lock and temporary folders.
void SetEngineFolders(const std::string& Dir) {
  ::setenv("FIREBIRD_LOCK", Dir.c_str(), 1);
  ::setenv("FIREBIRD_TMP", Dir.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "build" && argc > 2) {
    SetEngineFolders(argv[2]);
    return Build(argv[2], argc > 3 ? std::atoi(argv[3]) : 2000) ? 0 : 1;
  }
  // Zero tables counts as a failure here, just like the -1 of a failed extraction.
  if (mode == "read" && argc > 2) return Read(argv[2]) > 0 ? 0 : 1;

  const int tables = argc > 1 ? std::atoi(argv[1]) : 2000;
  // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/xds-bench-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) return 1;
  const std::string dir = tmpl, path = dir + "/schema.fdb";
  SetEngineFolders(dir);
  int rc = 1;
  if (Build(dir, tables)) {
    auto start = Clock::now();
    const int read = Read(path);
    const double ours = Seconds(start);
    const std::string cmd = "isql-fb -user SYSDBA -x " + path + " > /dev/null 2>&1";
    start = Clock::now();
    const int isql = std::system(cmd.c_str());
    const double theirs = Seconds(start);
    std::printf("tables: %d read of %d\nTIBDBExtract: %.3f s\nisql-fb -x: %.3f s%s\nratio TIBDBExtract/isql-fb: %.2f\n",
                read, tables, ours, theirs, isql == 0 ? "" : " (isql-fb failed)", ours / theirs);
    // rc starts at 1, so a failed build also ends in failure. Success needs the full number of
    // tables and a zero status from isql-fb.
    rc = read == tables && isql == 0 ? 0 : 1;
  }
  // The error_code overload reports a failed removal without throwing, so it cannot change the
  // result.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
