// Test support for the MariaDB and PostgreSQL server tests: databases of
// their own made from a DDL fixture, and the catalogue read into a collection the way a reader and its parser fill
// it (tables, columns, keys, checks and indexes, with the parser's links).
#pragma once

#include <string>
#include <vector>

#include "schema/xdsCompObj.h"
#include "tests/schema_odbc/OdbcConverge.h"

namespace xds::test {

using Texts = std::vector<std::string>;
using Rows = std::vector<Texts>;

// Drops and makes the databases Name + "_m" and Name + "_t" of the server
// Cs reaches and runs the fixture's scripts in them; their connection
// strings.
struct TDatabasePair {
  std::string MasterCs, TargetCs;
};
TDatabasePair MakeDatabases(TDatabaseType Kind, const std::string& Cs, const std::string& Name,
                            const std::string& Fixture);

// The tables of the connected MariaDB database as the MySQL reader fills
// them from their CREATE texts (the tables named like Like): columns (types with their sizes, character
// set and collation where they differ from the table's, UNSIGNED, NOT NULL,
// defaults, AUTO_INCREMENT, generated columns), the primary key, foreign
// keys and checks as constraints, unique and plain keys as indexes; then the
// parser's links.
void ReadMySQLTables(OdbcDatabase& D, TObjs& O, const std::string& Like = "%");
// The domains and the tables named like Like of the connected PostgreSQL
// database: columns (types, domains, collations, NOT NULL, defaults, identity,
// generated columns linked to the columns they read), primary, unique,
// foreign and check constraints and the other indexes; then the links.
void ReadPGTables(OdbcDatabase& D, TObjs& O, const std::string& Like = "%");

}  // namespace xds::test
