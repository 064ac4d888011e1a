// Test support for the tests that read a real server's catalogue: the rows
// of one query and a run of statements over a connected connection, and a
// connection to an embedded Firebird database.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDBEngine.h"

namespace xds::test {

// The first column of every row of Sql, as text. The connection must be
// connected.
inline std::vector<std::string> QueryRows(TXDSConnection& C, const std::string& Sql) {
  std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
  q->GetSQL()->SetText(Sql);
  q->Open();
  std::vector<std::string> r;
  for (; !q->GetEof(); q->Next()) r.push_back(q->GetFields()->Fields(0)->AsBytes());
  q->Close();
  return r;
}

// Points C at the Firebird database of the options, through the client
// library.
inline void UseFirebird(TXDSConnection& C, const TConnectionOptions& Options) {
  C.SetDatabaseType(dbInterBase);
  C.SetConnectionType(cnIBX);
  C.SetConnectionOptions(&Options);
}

// QueryRows on a connection of its own to the Firebird database Path, with
// the other settings of Options.
inline std::vector<std::string> FirebirdRows(const TConnectionOptions& Options, const std::string& Path,
                                             const std::string& Sql) {
  TXDSConnection c;
  TConnectionOptions o;
  o.Assign(&Options);
  o.DatabaseName = Path;
  UseFirebird(c, o);
  c.SetConnected(true);
  EXPECT_TRUE(c.GetConnected());
  return QueryRows(c, Sql);
}

// Runs each statement in turn. The connection must be connected.
inline void RunStatements(TXDSConnection& C, const std::vector<std::string>& Statements) {
  std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
  for (const std::string& s : Statements) {
    q->GetSQL()->SetText(s);
    q->ExecSQL();
  }
}

}  // namespace xds::test
