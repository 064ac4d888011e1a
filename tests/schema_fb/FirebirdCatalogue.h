// Test support for the Firebird 3 server tests: the catalogue read into a
// collection the way the live reader fills it (the field types, tables with their columns, domains, views,
// procedures, keys, checks and indexes), with the links the
// reader and its parser make.
#pragma once

#include <string>
#include <vector>

#include "schema/xdsCompObj.h"
#include "tests/schema_fb/FirebirdConverge.h"

namespace xds::test {

int Int(const std::string& S);

// The reader's default text: without comments and the leading DEFAULT or "=".
std::string DefaultText(const std::string& Source);
// The reader's numeric rule for exact types with a sub-type or a scale.
void SetNumericPrecision(TFldData& F, int Type, int SubType, int Precision, int Scale);
// A type read from the catalogue columns of TypeColumns, starting at At:
// type, sub-type, length, character length, precision, scale, character set
// id and name, collation name and id.
void ReadType(TFldData& F, const Texts& R, size_t At);
// The columns ReadType reads (RDB$FIELDS as F) and the joins they need.
extern const char* const TypeColumns;
extern const char* const TypeJoins;

// Domains, tables and their columns (types, nullability, defaults, computed
// expressions, character sets and collations, domains, array bounds,
// identity), views with their columns and the table columns they read,
// procedures with their parameters, primary, unique, foreign and check
// constraints and indexes of the database Path. Links: views, procedures
// and computed columns to the tables, columns and routines their sources
// use, keys and indexes to their
// table and columns, foreign keys to their referenced table and columns and
// to the key they reference.
void ReadFirebirdTables(const std::string& Path, TObjs& O);

}  // namespace xds::test
