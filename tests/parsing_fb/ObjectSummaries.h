// Test support: one text per object of a Firebird 3 database, built once from
// its catalogue (rows read by isql in a child process) and once from what the
// InterBase/Firebird parser read into a collection, so that the two can be
// compared kind by kind. Each text holds the fields the collection keeps for
// the kind: types in one canonical form, defaults, checks, sources, flags,
// descriptions, parameters and columns in order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "schema/xdsCompObj.h"

namespace xds::test {

// Object name -> summary, per kind label ("domain", "column", "trigger" ...).
using TSummaries = std::map<std::string, std::map<std::string, std::string>>;

// A catalogue query: the text fields (SQL expressions) and the FROM clause.
struct TCatalogueQuery {
  std::vector<std::string> Fields;
  std::string From;
};

// The queries of every kind the summaries cover, by kind label.
const std::map<std::string, TCatalogueQuery>& CatalogueQueries();

// The summaries of the catalogue rows of each query (label -> rows), for a
// database of the SQL dialect and character set given.
TSummaries SummariesOfCatalogue(const std::map<std::string, std::vector<std::vector<std::string>>>& Rows, int Dialect,
                                const std::string& DBCharSet);

// The summaries of what a parser read into the collection.
TSummaries SummariesOfCollection(const TObjs& Objs, int Dialect, const std::string& DBCharSet);

}  // namespace xds::test
