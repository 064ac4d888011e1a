// Registers each dialect's identifier quoting routine with the core's
// registration table, so QuoteDbName reaches the dialect units without the
// core including them. A static registrar does it when the library loads.
#include "parsing/xdsDialectQuoting.h"

#include <string>

#include "core/xdsQuoting.h"
#include "parsing/xdsASAParser.h"
#include "parsing/xdsDB2Parser.h"
#include "parsing/xdsIBParser.h"
#include "parsing/xdsLocalSQLParser.h"
#include "parsing/xdsMSSQLParser.h"
#include "parsing/xdsMySQLParser.h"
#include "parsing/xdsOracleParser.h"
#include "parsing/xdsPGSQLParser.h"

namespace xds {

void RegisterDialectQuoting() {
  // InterBase/Firebird: the core applies it in SQL dialect 3 only.
  SetDialectQuoteRoutine(dbInterBase, [](const std::string& Name, TIBSQLServerVersionType Version) {
    return IBQuoteName(Name, Version);
  });
  SetDialectQuoteRoutine(dbSybaseASA,
                         [](const std::string& Name, TIBSQLServerVersionType) { return ASAQuoteName(Name); });
  SetDialectQuoteRoutine(dbMySQL,
                         [](const std::string& Name, TIBSQLServerVersionType) { return MySQLQuoteName(Name); });
  SetDialectQuoteRoutine(dbOracle,
                         [](const std::string& Name, TIBSQLServerVersionType) { return OracleQuoteName(Name); });
  SetDialectQuoteRoutine(dbMSSQL,
                         [](const std::string& Name, TIBSQLServerVersionType) { return MSSQLQuoteName(Name); });
  SetDialectQuoteRoutine(dbPostgreSQL,
                         [](const std::string& Name, TIBSQLServerVersionType) { return PGSQLQuoteName(Name); });
  SetDialectQuoteRoutine(dbDB2,
                         [](const std::string& Name, TIBSQLServerVersionType) { return DB2QuoteName(Name); });
  SetDialectQuoteRoutine(dbParadox,
                         [](const std::string& Name, TIBSQLServerVersionType) { return LocalSQLQuoteName(Name); });
  SetDialectQuoteRoutine(dbDBASE,
                         [](const std::string& Name, TIBSQLServerVersionType) { return LocalSQLQuoteName(Name); });
}

namespace {

struct TDialectQuotingRegistrar {
  TDialectQuotingRegistrar() { RegisterDialectQuoting(); }
};

const TDialectQuotingRegistrar Registrar;

}  // namespace

}  // namespace xds
