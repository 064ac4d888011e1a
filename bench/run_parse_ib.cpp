// Timed program: the InterBase/Firebird script parser over a generated script
// of a few MB (tables with keys and indexes, procedures and triggers as
// isql writes them), into a collection with every statement reported, the
// tokenizer alone over the same text, and the body parser alone over the
// stored bodies of the procedures and triggers (and the tokenizer over those
// bodies). Prints MB/s of each, best of the runs (XDS_BENCH_RUNS, default 5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "parsing/xdsIBExParser.h"
#include "schema/xdsCompObj.h"

namespace {

// The stored bodies (the text after AS; a trigger's from AS on) of the
// procedure and the trigger of table T.
std::string ProcedureBody(const std::string& T) {
  // The text starts after AS, which Script writes itself in the procedure header. Only the table
  // name varies, so the bodies differ in nothing but that name.
  return "  DECLARE VARIABLE N INTEGER;\nBEGIN\n  N = 0;\n"
         "  FOR SELECT ID, CODE, AMOUNT FROM " +
         T +
         " WHERE CUSTOMER_ID = :A_ID AND AMOUNT < :A_LIMIT\n"
         "    ORDER BY CREATED INTO :ID, :CODE, :AMOUNT DO\n  BEGIN\n    N = N + 1;\n"
         "    IF (N > 100) THEN EXIT;\n    SUSPEND;\n  END\nEND";
}

std::string TriggerBody() {
  // Unlike the procedure's body, this one brings its own AS, so Script must not write another
  // before it.
  return "AS\nBEGIN\n  IF (NEW.AMOUNT IS NULL) THEN NEW.AMOUNT = 0;\n  NEW.CODE = UPPER(NEW.CODE);\nEND";
}

// Writes all tables first and all routines after them, so that the terminator has to change only
// once and the routines find their tables already created.
std::string Script(int Tables) {
  std::string s = "SET SQL DIALECT 3;\nSET NAMES UTF8;\n\n";
  for (int i = 0; i < Tables; ++i) {
    const std::string t = "ORDERS_" + std::to_string(i);
    s += "/* Table: " + t + ", Owner: SYSDBA */\n";
    s += "CREATE TABLE " + t + " (ID INTEGER NOT NULL,\n";
    s += "        CUSTOMER_ID INTEGER NOT NULL,\n";
    // The columns from here on vary the syntax on purpose: character set with collation, a
    // negative default, a default beyond 32 bits, a quoted name with a space and a computed
    // column.
    s += "        CODE VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL NOT NULL,\n";
    s += "        AMOUNT NUMERIC(18, 4) DEFAULT 0 NOT NULL,\n";
    s += "        CREATED TIMESTAMP DEFAULT CURRENT_TIMESTAMP,\n";
    s += "        NOTE BLOB SUB_TYPE TEXT SEGMENT SIZE 80,\n";
    s += "        FLAGS SMALLINT DEFAULT -1,\n";
    s += "        BIG BIGINT DEFAULT 5000000000,\n";
    s += "        \"Mixed Case\" VARCHAR(40),\n";
    s += "        TOTAL COMPUTED BY (AMOUNT * 2),\n";
    s += "CONSTRAINT PK_" + t + " PRIMARY KEY (ID),\n";
    s += "CONSTRAINT UQ_" + t + " UNIQUE (CODE));\n";
    s += "CREATE INDEX IX_" + t + "_CUST ON " + t + " (CUSTOMER_ID, CREATED);\n";
    s += "CREATE DESCENDING INDEX IX_" + t + "_AMT ON " + t + " (AMOUNT);\n";
    // ORDERS_0 has no earlier table to refer to; ORDERS_5, for example, refers to ORDERS_4.
    if (i > 0)
      s += "ALTER TABLE " + t + " ADD CONSTRAINT FK_" + t + " FOREIGN KEY (CUSTOMER_ID) REFERENCES ORDERS_" +
           std::to_string(i - 1) + " (ID) ON DELETE CASCADE;\n";
    s += "COMMENT ON TABLE " + t + " IS 'Orders of part " + std::to_string(i) + "';\n\n";
  }
  // The bodies below contain semicolons, so statements end with ^ until the terminator is set back
  // at the end.
  s += "SET TERM ^ ;\n";
  for (int i = 0; i < Tables; ++i) {
    const std::string t = "ORDERS_" + std::to_string(i);
    s += "CREATE OR ALTER PROCEDURE P_" + t + " (A_ID INTEGER, A_LIMIT NUMERIC(18,4) = 100)\n";
    s += "RETURNS (ID INTEGER, CODE VARCHAR(20), AMOUNT NUMERIC(18,4))\nAS\n";
    // Both bodies come from the functions that also feed the body runs in main, so the two
    // measurements work on the same text.
    s += ProcedureBody(t) + " ^\n\n";
    s += "CREATE TRIGGER TR_" + t + " FOR " + t + "\nACTIVE BEFORE INSERT OR UPDATE POSITION 0\n";
    s += TriggerBody() + " ^\n\n";
  }
  s += "SET TERM ; ^\nCOMMIT WORK;\n";
  return s;
}

double Seconds(std::chrono::steady_clock::time_point From) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - From).count();
}

}  // namespace

int main() {
  const char* runsText = std::getenv("XDS_BENCH_RUNS");
  // atoi gives 0 for text that is not a number, and max raises that to 1. At least one run is
  // needed, since the times start at a placeholder and the later count check relies on the first
  // loop.
  const int runs = runsText != nullptr ? std::max(1, std::atoi(runsText)) : 5;
  const int tables = 3000;
  const std::string text = Script(tables);
  const double mb = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  xds::rtl::TStringList lines;
  // Splitting into lines happens once, outside the timed parts; both script parsing loops share
  // the result.
  lines.SetText(text);

  // Start values far above a real run, so the first measurement replaces them and min then keeps
  // the fastest run.
  double parse = 1e9, tokens = 1e9;
  std::size_t reports = 0, objects = 0;
  for (int r = 0; r < runs; ++r) {
    // A new collection and parser per run, so no run meets objects filed by an earlier one. Both
    // are destroyed after the time has been taken, so freeing them is not measured.
    xds::TObjs objs;
    objs.IBServerOptions.SQLServerVersion = xds::st_Firebird_30;
    xds::TIbExParser p;
    // Reset per run, so the figure printed and compared later is that of a single pass.
    reports = 0;
    p.OnStatement = [&](xds::TObject*, const std::string&, xds::TStatType, const std::string&, xds::TDbObject,
                        xds::TDbOperation, const std::string&, xds::TStatement*&) { ++reports; };
    const auto t0 = std::chrono::steady_clock::now();
    p.ParseScript(&lines, &objs);
    // Belongs to the timed work when a collection is filled; the loop without a collection does
    // not call it.
    p.AfterParse();
    parse = std::min(parse, Seconds(t0));
    objects = static_cast<std::size_t>(objs.Tbl.Count() + objs.Ctr.Count() + objs.Idx.Count() + objs.Prc.Count() +
                                        objs.Trg.Count());
    // The generated script is expected to parse without messages. A single one ends the program,
    // since the time would then describe a different path through the parser.
    if (p.Messages.Count() != 0) {
      std::fprintf(stderr, "unexpected message: %s\n", p.Messages[0]->Text.c_str());
      return 1;
    }
  }
  double alone = 1e9;
  for (int r = 0; r < runs; ++r) {
    xds::TIbExParser p;
    // With no collection to carry the server version, it is set on the parser itself.
    p.ServerOptions.SQLServerVersion = xds::st_Firebird_30;
    std::size_t seen = 0;
    p.OnStatement = [&](xds::TObject*, const std::string&, xds::TStatType, const std::string&, xds::TDbObject,
                        xds::TDbOperation, const std::string&, xds::TStatement*&) { ++seen; };
    const auto t0 = std::chrono::steady_clock::now();
    p.ParseScript(&lines, nullptr);
    alone = std::min(alone, Seconds(t0));
    // Both ways of parsing must report the same number of statements, or their times would not be
    // comparable.
    if (seen != reports) {
      std::fprintf(stderr, "%zu statements without a collection, %zu with one\n", seen, reports);
      return 1;
    }
  }
  std::size_t count = 0;
  for (int r = 0; r < runs; ++r) {
    xds::TIbParser p;
    p.ServerOptions.SQLServerVersion = xds::st_Firebird_30;
    p.SetTerminator("^");  // ";" is a token of its own
    const auto t0 = std::chrono::steady_clock::now();
    // Inside the timed part, so handing over the text counts as tokenizer work.
    p.SetSource(text);
    count = 0;
    // The first token is fetched before the first test, and the end marker itself is not counted.
    for (p.NextToken(); p.TokenKind != xds::tkEOF; p.NextToken()) ++count;
    tokens = std::min(tokens, Seconds(t0));
  }
  // The body parser as a reader uses it: over the collection the script
  // built, every stored body once, the links made anew each run.
  double bodies = 1e9;
  std::size_t bodyBytes = 0;
  for (int r = 0; r < runs; ++r) {
    xds::TObjs objs;
    objs.IBServerOptions.SQLServerVersion = xds::st_Firebird_30;
    // Rebuilds the tables for the bodies to refer to. This parse comes before the clock starts and
    // does not count.
    xds::TIbExParser sp;
    sp.ParseScript(&lines, &objs);
    // Owns the routines, which are built with a pointer to objs but never added to it. Being
    // declared after objs, the vector is destroyed first.
    std::vector<std::unique_ptr<xds::TDbObj>> routines;
    // Reset per run, so the size is that of one pass over the bodies and not the sum of all runs.
    bodyBytes = 0;
    for (int i = 0; i < tables; ++i) {
      const std::string t = "ORDERS_" + std::to_string(i);
      auto pr = std::make_unique<xds::TPrcData>(&objs);
      pr->SetObjName("P_" + t);
      pr->SetBody(ProcedureBody(t));
      auto tr = std::make_unique<xds::TTrgData>(&objs);
      tr->SetObjName("TR_" + t);
      tr->SetTableName(t);
      tr->SetBody(TriggerBody());
      bodyBytes += pr->Body.size() + tr->Body.size();
      routines.push_back(std::move(pr));
      routines.push_back(std::move(tr));
    }
    xds::TIbExParser bp;
    // ParseBody is called without a ParseScript before it on this parser, so the collection is
    // assigned directly.
    bp.Objs = &objs;
    bp.ShowProgress = false;
    const auto t0 = std::chrono::steady_clock::now();
    // One procedure and one trigger per table, so 3000 tables give 6000 bodies per run.
    for (auto& b : routines) bp.ParseBody(b.get());
    bodies = std::min(bodies, Seconds(t0));
    if (bp.Messages.Count() != 0) {
      std::fprintf(stderr, "unexpected body message: %s\n", bp.Messages[0]->Text.c_str());
      return 1;
    }
  }
  // The tokenizer alone over the same bodies: what the body parser's own
  // work adds to it.
  double bodyTokens = 1e9;
  std::size_t bodyTokenCount = 0;
  for (int r = 0; r < runs; ++r) {
    // The texts are built before the clock starts, so joining strings does not count as
    // tokenizing.
    std::vector<std::string> texts;
    for (int i = 0; i < tables; ++i) {
      texts.push_back(ProcedureBody("ORDERS_" + std::to_string(i)));
      texts.push_back(TriggerBody());
    }
    xds::TIbParser p;
    p.ServerOptions.SQLServerVersion = xds::st_Firebird_30;
    // The same terminator as in the run over the whole script; it does not occur in the bodies, so
    // their semicolons are counted as tokens.
    p.SetTerminator("^");
    bodyTokenCount = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (const std::string& t : texts) {
      // A new source for each body, so the cost of starting 6000 short texts is included, as it is
      // in the body parser's time.
      p.SetSource(t);
      for (p.NextToken(); p.TokenKind != xds::tkEOF; p.NextToken()) ++bodyTokenCount;
    }
    bodyTokens = std::min(bodyTokens, Seconds(t0));
  }
  // The size of the stored bodies serves as the base of both rates, body parser and tokenizer,
  // which keeps the two comparable.
  const double bodyMb = static_cast<double>(bodyBytes) / (1024.0 * 1024.0);
  std::printf("script: %.2f MB, %d tables with keys, indexes, procedures and triggers\n", mb, tables);
  // Rates divide the size of one pass by the fastest run: 4 MB in 0.5 s would print as 8.0 MB/s.
  std::printf("parse into a collection: %.3f s, %.1f MB/s (%zu statements, %zu objects)\n", parse, mb / parse, reports,
              objects);
  std::printf("parse, statements only (no collection): %.3f s, %.1f MB/s\n", alone, mb / alone);
  std::printf("tokenizer alone: %.3f s, %.1f MB/s (%zu tokens)\n", tokens, mb / tokens, count);
  std::printf("body parser alone: %.2f MB of %d bodies, %.3f s, %.1f MB/s\n", bodyMb, 2 * tables, bodies,
              bodyMb / bodies);
  std::printf("tokenizer over the bodies: %.3f s, %.1f MB/s (%zu tokens)\n", bodyTokens, bodyMb / bodyTokens,
              bodyTokenCount);
  return 0;
}
