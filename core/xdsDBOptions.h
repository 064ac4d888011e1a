// Settings of every server kind as persistent option classes, copied by
// value (Assign), with the server-version enumerations and the InterBase
// statement helpers.
#pragma once

#include <cstdint>
#include <string>

#include "core/xdsTypes.h"

namespace xds {

enum TIBSQLServerVersionType : std::uint8_t {
  st_InterBase_4x = 0,
  st_InterBase_5x = 1,
  st_InterBase_6x = 2,
  st_FireBird_1x = 3,
  st_Yaffil_1x = 4,
  st_FireBird_15 = 5,
  st_InterBase_7x = 6,
  st_InterBase_75 = 7,
  st_Firebird_20 = 8,
  st_Firebird_21 = 9,
  st_Firebird_25 = 10,
  st_Firebird_30 = 11,
  st_Firebird_40 = 12,
  st_InterBase_2020 = 13,
};
static_assert(st_InterBase_2020 == 13);

enum TMSSQLServerVersionType : std::uint8_t {
  st_MSSQL2000 = 0,
  st_MSSQL2005 = 1,
  st_MSSQL2008 = 2,
  st_MSSQL2012 = 3,
  st_MSSQL2014 = 4,
  st_MSSQL2016 = 5,
  st_MSSQL2017 = 6,
};
static_assert(st_MSSQL2017 == 6);

enum TASAServerVersionType : std::uint8_t { st_ASA5 = 0, st_ASA6 = 1, st_ASA7 = 2, st_ASA8 = 3, st_ASA9 = 4 };
static_assert(st_ASA9 == 4);

enum TASEServerVersionType : std::uint8_t { st_ASE12 = 0 };
static_assert(st_ASE12 == 0);

enum TPGSQLServerVersionType : std::uint8_t {
  st_PostgreSQL_7x = 0,
  st_PostgreSQL_8x = 1,
  st_PostgreSQL_9x = 2,
  st_PostgreSQL_12x = 3,
};
static_assert(st_PostgreSQL_12x == 3);

enum TMySQLServerVersionType : std::uint8_t { st_MySQL_3x = 0, st_MySQL_4x = 1, st_MySQL_5x = 2 };
static_assert(st_MySQL_5x == 2);

enum TOracleServerVersionType : std::uint8_t {
  st_Oracle_7x = 0,
  st_Oracle_8x = 1,
  st_Oracle_9x = 2,
  st_Oracle_10x = 3,
  st_Oracle_11x = 4,
};
static_assert(st_Oracle_11x == 4);

enum TDB2ServerVersionType : std::uint8_t { st_DB2_8x = 0 };
static_assert(st_DB2_8x == 0);

// SQL dialect of an InterBase/Firebird database: 1 to 3.
using TIBSQLDialectType = std::int32_t;

}  // namespace xds
