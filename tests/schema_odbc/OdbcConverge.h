// Test support for scripts run on the private MariaDB and PostgreSQL servers:
// a connection string pointed at another database, a session that keeps its
// error reports, a database reached through the ADO back end with its
// statements, rows and catalogue signature (one line per row of each query).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_ADO.h"

namespace xds::test {

// The connection string with another database.
inline std::string WithDatabase(const std::string& Cs, const std::string& Database) {
  const std::string key = "DATABASE=";
  const size_t at = Cs.find(key);
  if (at == std::string::npos) return Cs + ";DATABASE=" + Database;
  const size_t end = Cs.find(';', at);
  return Cs.substr(0, at + key.size()) + Database + (end == std::string::npos ? "" : Cs.substr(end));
}

// Any error report of the connection fails the test but the report of a kind
// the ADO back end does not support (MySQL is one of its kinds now, so a
// MySQL connection gives none).
inline void QuietAboutMySQL(TXDSConnection& C) {
  C.OnErrorMessage = [](TObject*, const std::string& Text) {
    if (Text != "Not supported DatabaseType select.") ADD_FAILURE() << Text;
  };
}

// Points C at a server of Kind through the ADO back end with the options;
// its error reports are ignored (the test checks the connection and the
// statements themselves).
inline void UseOdbc(TXDSConnection& C, TDatabaseType Kind, const TConnectionOptions& Options) {
  C.SetConnectionType(cnADO);
  C.SetDatabaseType(Kind);
  C.SetConnectionOptions(&Options);
  C.OnErrorMessage = [](TObject*, const std::string&) {};
}

// A connection to one server whose error reports are kept (Errors) for the
// test to show. Run fails the test when a statement fails, Try runs a
// statement whose failure does not matter (clean-up), Value gives the first
// column of the first row ("<none>" without a row).
struct OdbcSession {
  TXDSConnection C;
  std::vector<std::string> Errors;
  OdbcSession(TDatabaseType Kind, const std::string& Cs) {
    C.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
    C.SetConnectionType(cnADO);
    C.SetDatabaseType(Kind);
    C.GetConnectionOptions()->ConnectionString = Cs;
    C.SetConnected(true);
  }
  void Run(const std::string& Sql) {
    SCOPED_TRACE(Sql);
    std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
    q->GetSQL()->SetText(Sql);
    try {
      q->ExecSQL();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  void Try(const std::string& Sql) {
    std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
    q->GetSQL()->SetText(Sql);
    try {
      q->ExecSQL();
    } catch (const std::exception&) {
    }
  }
  std::string Value(const std::string& Sql) {
    std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
    q->GetSQL()->SetText(Sql);
    q->Open();
    return q->GetEof() ? "<none>" : q->GetFields()->Fields(0)->AsString();
  }
};

struct OdbcDatabase {
  using Texts = std::vector<std::string>;
  using Rows = std::vector<Texts>;

  TXDSConnection C;
  OdbcDatabase(TDatabaseType Kind, const std::string& Cs) {
    if (Kind == dbMySQL) QuietAboutMySQL(C);
    C.SetConnectionType(cnADO);
    C.SetDatabaseType(Kind);
    C.GetConnectionOptions()->ConnectionString = Cs;
    C.SetConnected(true);
    EXPECT_TRUE(C.GetConnected()) << Cs;
  }
  // Runs a statement; a failure fails the test unless MayFail.
  void Run(const std::string& Sql, bool MayFail = false) {
    std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
    q->GetSQL()->SetText(Sql);
    try {
      q->ExecSQL();
    } catch (const std::exception& e) {
      if (!MayFail) ADD_FAILURE() << Sql << ": " << e.what();
    }
  }
  Rows Query(const std::string& Sql) {
    std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
    q->GetSQL()->SetText(Sql);
    q->Open();
    Rows r;
    for (; !q->GetEof(); q->Next()) {
      Texts row;
      for (int i = 0; i < q->GetFields()->Count(); ++i) row.push_back(q->GetFields()->Fields(i)->AsString());
      r.push_back(row);
    }
    q->Close();
    return r;
  }
  // One line per row of each query: the columns, each followed by "|".
  Texts Signature(const std::vector<std::string>& Queries) {
    Texts r;
    for (const std::string& q : Queries)
      for (const Texts& row : Query(q)) {
        std::string line;
        for (const std::string& v : row) line += v + "|";
        r.push_back(line);
      }
    return r;
  }
};

}  // namespace xds::test
