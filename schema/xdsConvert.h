// Conversion of the master collection to the target's server kind, run by
// the comparer after both extractions when the two kinds differ: names follow
// the target's rules (and the target's spelling where they pair without
// regard to case), column types, defaults and identity columns are mapped to
// what the target has, options the target lacks are dropped, and the object
// kinds the target cannot hold leave the compare set. The master's database
// type is the target's afterwards, so pairing and every statement written
// later follow the target's rules.
//
// Schema layer, between extraction and pairing; registered with the comparer
// through SetConvertMasterRoutine (xdsSchemaDiff.h).
#pragma once

#include <string>

#include "core/xdsDBOptions.h"
#include "core/xdsTypes.h"

namespace xds {

class TDbObj;
class TSchemaDiff;

// Sets ConvertMasterToTarget as the comparer's conversion routine unless a
// routine is set already. The comparer's constructor calls it.
void RegisterMasterConversion();

// By the target structure's kind: InterBase/Firebird, SQL Anywhere, MySQL,
// MS SQL Server or PostgreSQL; any other kind, or equal kinds, leaves the
// master as it is. Two master objects that reach one name are reported
// through the comparer's error event and the second is left out (with what
// hangs on it); nothing else is reported.
void ConvertMasterToTarget(TSchemaDiff& Diff);
void ConvertMasterToIB(TSchemaDiff& Diff);
void ConvertMasterToASA(TSchemaDiff& Diff);
void ConvertMasterToMySQL(TSchemaDiff& Diff);
void ConvertMasterToMSSQL(TSchemaDiff& Diff);
void ConvertMasterToPGSQL(TSchemaDiff& Diff);

// The text when it has fewer than 32 characters, else its first 31 (UTF-8
// characters, never a part of one).
std::string TruncateIBName(const std::string& Text);
// The object's name cut by TruncateIBName, its schema cleared.
void TruncateObjectName(TDbObj& Obj);
// The name with "_" appended when its upper-cased form is a word of the MySQL
// keyword table; every blank then becomes "_".
std::string MySQLSafeName(const std::string& Name);
// The name in lower case when the dialect of MasterKind writes it unquoted
// (InterBase in dialect 3), else unchanged.
std::string PGSQLName(const std::string& Name, TDatabaseType MasterKind,
                      TIBSQLServerVersionType Version = st_Firebird_30);
// The name in upper case when InterBase/Firebird of that version writes the
// upper-cased name unquoted in dialect 3, else unchanged; cut to 31 characters.
std::string IBTargetName(const std::string& Name, TIBSQLServerVersionType Version);

}  // namespace xds
