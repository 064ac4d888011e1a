// Column comparison and alteration: the statements, comments and warnings
// each server kind writes for a pair of columns that differ in one way; the
// changes that may lose data; the MySQL column order; what uses a changed
// column; tables made again and descriptions.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "tests/schema/ColumnPair.h"

namespace xds {
namespace {

using Lines = std::vector<std::string>;
using test::ColumnPair;
using Setup = std::function<void(ColumnPair&)>;

// One row of the table below: a server, two options, a setup that makes the two columns differ,
// and the exact script and warnings expected. The rows are plain brace lists, so the order of the
// fields matters; a new field belongs at the end, with a default, or the existing rows must be
// changed.
struct Case {
  const char* Name;
  TDatabaseType Kind;
  // Decides the outcome in the dbInterBase rows: the same allowed shortening of a VARCHAR gives an
  // UPDATE of RDB$FIELDS under st_Firebird_25 and only a comment under st_Firebird_30. The rows
  // for other server kinds pass st_Firebird_30 throughout.
  TIBSQLServerVersionType Version;
  bool Allow;     // AllowDataTypeConversion
  bool Charsets;  // FldCharsetCompare
  // Runs on a fresh pair before the script is written. p.M is the column as it should become and
  // p.T the one that exists, so p.M as VARCHAR(10) with p.T as VARCHAR(20) reads VARCHAR(20) ->
  // VARCHAR(10) in the messages.
  Setup Build;
  Lines Script;
  Lines Warnings;
  // Left out by the rows that are content with T.C. The row on names with quotes sets O'T and C'X,
  // to see the quote doubled in the catalogue literals but left single in the warning's text.
  const char* Table = "T";
  const char* Column = "C";
};

// The lines as the C++ literals of a case, for a failure's message.
std::string Literal(const std::string& S) {
  // Line breaks, quotes and backslashes are escaped, so the printed text can stand in the source
  // and give the same string again. Other characters pass through unchanged.
  std::string r = "\"";
  for (char c : S) {
    if (c == '\r') {
      r += "\\r";
    } else if (c == '\n') {
      r += "\\n";
    } else {
      // The backslash needs the escape as much as the quote does: the value 'a\b' printed with a
      // single backslash would be read back as a backspace character.
      if (c == '"' || c == '\\') r += '\\';
      r += c;
    }
  }
  return r + "\"";
}
std::string Dump(const Lines& L) {
  // An empty list gives {}. Otherwise each string has its own line and a trailing comma, which a
  // C++ brace list accepts, so the output lines up with the lists in the rows.
  std::string r = "{";
  for (const std::string& s : L) r += "\n   " + Literal(s) + ",";
  return r + "}";
}

// Makes F a VARCHAR and overwrites its character set, which becomes empty when the argument is
// left out. A row that assigns CharSet by hand must therefore do so after this call, as the two
// charset rows do.
void Varchar(TFldData* F, int Length, const std::string& CharSet = "") {
  F->DataType = 14;
  F->Length = Length;
  // Four bytes to a character, whatever CharSet holds. For VARCHAR(10) that is 40, the value the
  // Firebird 2.5 update is expected to write as RDB$FIELD_LENGTH beside RDB$CHARACTER_LENGTH=10.
  F->ByteLength = Length * 4;
  F->CharSet = CharSet;
}

// Makes F a NUMERIC(Precision, Scale). The Firebird rows pass StorageType 2 with precision 18 and
// 1 with precision 9; the PostgreSQL row leaves it at 0.
void Numeric(TFldData* F, int Precision, int Scale, std::uint8_t StorageType = 0) {
  F->DataType = 43;
  F->Precision = Precision;
  F->Scale = Scale;
  F->StorageType = StorageType;
}

// A domain of that name and type in both collections.
void Domain(ColumnPair& P, const std::string& Name, std::uint8_t Type) {
  // Both sides get the same domain, so the domain itself does not differ and the column's use of
  // it is the one difference a row tests.
  for (TObjs* o : {&P.P.master, &P.P.target}) {
    // Built anew for each side, because the object is constructed with the collection that will
    // hold it.
    auto d = std::make_unique<TDmnData>(o);
    d->SetObjName(Name);
    d->TypeField->DataType = Type;
    // The collection takes ownership and d is empty afterwards, so the name and the type have to
    // be set before this line.
    o->AddObj(std::unique_ptr<TDbObj>(std::move(d)));
  }
}

// A row starts from two equal, nullable INTEGER columns and changes what it needs: setting
// p.M->DataType to 51 alone gives INTEGER -> SMALLINT. In a warning, the text after @ is the first
// line of the statement it belongs to, so a long update shows up as just UPDATE RDB$FIELDS SET.
// The words "not made" before the @ mark a change that the script holds as a comment.
const Case Cases[] = {
    {"fb25 varchar widened", dbInterBase, st_Firebird_25, false, false,
     [](ColumnPair& p) { Varchar(p.M, 20); Varchar(p.T, 10); },
     {
         "ALTER TABLE T ALTER COLUMN C TYPE VARCHAR(20)",
     },
     {
         "DataType conversion: VARCHAR(10) -> VARCHAR(20) /T(C)/ @ALTER TABLE T ALTER COLUMN C TYPE VARCHAR(20)",
     }},
    {"fb25 varchar shortened", dbInterBase, st_Firebird_25, false, false,
     [](ColumnPair& p) { Varchar(p.M, 10); Varchar(p.T, 20); },
     {
         "/* WARNING:\r\nCannot perform safe conversion of T.C datatype from VARCHAR(20) to VARCHAR(10) */",
     },
     {
         "DataType conversion: VARCHAR(20) -> VARCHAR(10) /T(C)/ not made @/* WARNING:",
     }},
    {"fb25 varchar shortened allowed", dbInterBase, st_Firebird_25, true, false,
     [](ColumnPair& p) { Varchar(p.M, 10); Varchar(p.T, 20); },
     {
         "/* Alter Field: T.C: (VARCHAR(20) -> VARCHAR(10)) */",
         "UPDATE RDB$FIELDS SET\r\n"
         " RDB$FIELD_LENGTH=40, RDB$CHARACTER_LENGTH=10,\r\n"
         " RDB$FIELD_TYPE=37\r\n"
         "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
         "  WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T')",
     },
     {
         "Alter Field: T.C: (VARCHAR(20) -> VARCHAR(10)) @UPDATE RDB$FIELDS SET",
     }},
    {"fb30 varchar shortened allowed", dbInterBase, st_Firebird_30, true, false,
     [](ColumnPair& p) { Varchar(p.M, 10); Varchar(p.T, 20); },
     {
         "/* Column T.C not altered: type VARCHAR(20) -> VARCHAR(10); only a system-table update makes this "
         "change and this server's system tables are read-only */",
     },
     {
         "DataType conversion: VARCHAR(20) -> VARCHAR(10) /T(C)/ not made @/* Column T.C not altered: type "
         "VARCHAR(20) -> VARCHAR(10); only a system-table update makes this change and this server's system "
         "tables are read-only */",
     }},
    {"fb25 integer to smallint", dbInterBase, st_Firebird_25, false, false,
     [](ColumnPair& p) { p.M->DataType = 51; },
     {
         "/* WARNING:\r\nCannot perform safe conversion of T.C datatype from INTEGER to SMALLINT */",
     },
     {
         "DataType conversion: INTEGER -> SMALLINT /T(C)/ not made @/* WARNING:",
     }},
    {"fb25 integer to smallint allowed", dbInterBase, st_Firebird_25, true, false,
     [](ColumnPair& p) { p.M->DataType = 51; },
     {
         "/* Alter Field: T.C: (INTEGER -> SMALLINT) */",
         "UPDATE RDB$FIELDS SET\r\n"
         " RDB$FIELD_LENGTH=2, RDB$FIELD_TYPE=7\r\n"
         "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
         "  WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T')",
     },
     {
         "Alter Field: T.C: (INTEGER -> SMALLINT) @UPDATE RDB$FIELDS SET",
     }},
    {"fb30 integer to bigint", dbInterBase, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.M->DataType = 2; },
     {
         "ALTER TABLE T ALTER COLUMN C TYPE BIGINT",
     },
     {
         "DataType conversion: INTEGER -> BIGINT /T(C)/ @ALTER TABLE T ALTER COLUMN C TYPE BIGINT",
     }},
    {"fb30 numeric fewer decimals", dbInterBase, st_Firebird_30, false, false,
     [](ColumnPair& p) {
       // The precision is equal but one decimal goes: a value such as 1.25 no longer fits, so the
       // change is refused although the column gains a digit before the point, 17 instead of 16.
       Numeric(p.M, 18, 1, 2);
       Numeric(p.T, 18, 2, 2);
     },
     {
         "/* WARNING:\r\nCannot perform safe conversion of T.C datatype from NUMERIC(18,2) to NUMERIC(18,1) */",
     },
     {
         "DataType conversion: NUMERIC(18,2) -> NUMERIC(18,1) /T(C)/ not made @/* WARNING:",
     }},
    {"fb30 numeric wider", dbInterBase, st_Firebird_30, false, false,
     [](ColumnPair& p) {
       // The scale stays 2 and the digits before the point grow from 7 to 16, so no value is lost.
       // The storage type differs as well, and a plain ALTER is still expected with conversion
       // switched off.
       Numeric(p.M, 18, 2, 2);
       Numeric(p.T, 9, 2, 1);
     },
     {
         "ALTER TABLE T ALTER COLUMN C TYPE NUMERIC(18,2)",
     },
     {
         "DataType conversion: NUMERIC(9,2) -> NUMERIC(18,2) /T(C)/ @ALTER TABLE T ALTER COLUMN C TYPE NUMERIC(18,2)",
     }},
    {"fb30 not null with default", dbInterBase, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.M->Nullable = false; p.M->DefaultValue = "0"; },
     {
         "/* Alter Field (Null / Not Null)... */",
         "UPDATE T SET C = 0 WHERE C IS NULL",
         "ALTER TABLE T ALTER C SET NOT NULL",
         "ALTER TABLE T ALTER COLUMN C SET DEFAULT 0",
         "",
     },
     {}},
    {"ib6 not null patched", dbInterBase, st_InterBase_6x, true, false,
     [](ColumnPair& p) { p.M->Nullable = false; },
     {
         "/* Alter Field (Null / Not Null)... */",
         "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'",
         "",
     },
     {
         "DataType conversion: Nullable difference /T(C)/ @UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 "
         "WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'",
     }},
    {"fb20 default patched", dbInterBase, st_Firebird_20, true, false,
     [](ColumnPair& p) { p.M->DefaultValue = "'it''s'"; Varchar(p.M, 5); Varchar(p.T, 5); },
     {
         "CREATE DOMAIN QZTXXX VARCHAR(5) DEFAULT 'it''s'",
         "UPDATE RDB$RELATION_FIELDS SET RDB$DEFAULT_SOURCE=\r\n"
         "(SELECT RDB$DEFAULT_SOURCE FROM RDB$FIELDS where RDB$FIELD_NAME='QZTXXX'),\r\n"
         "RDB$DEFAULT_VALUE=\r\n"
         "(SELECT RDB$DEFAULT_VALUE FROM RDB$FIELDS where RDB$FIELD_NAME='QZTXXX')\r\n"
         "WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'",
         "DROP DOMAIN QZTXXX",
         "UPDATE RDB$FIELDS SET RDB$DEFAULT_VALUE = NULL,\r\n"
         "RDB$DEFAULT_SOURCE = '' WHERE RDB$FIELD_NAME =\r\n"
         "(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
         "WHERE RDB$FIELD_NAME = 'C' AND RDB$RELATION_NAME = 'T')",
     },
     {
         "DataType conversion: DEFAULT difference /T(C)/ @UPDATE RDB$RELATION_FIELDS SET RDB$DEFAULT_SOURCE=",
     }},
    {"fb21 default set", dbInterBase, st_Firebird_21, false, false,
     [](ColumnPair& p) { p.M->DefaultValue = "1"; },
     {
         "ALTER TABLE T ALTER COLUMN C SET DEFAULT 1",
     },
     {}},
    {"fb30 default dropped", dbInterBase, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.T->DefaultValue = "1"; },
     {
         "ALTER TABLE T ALTER COLUMN C DROP DEFAULT",
     },
     {}},
    {"fb30 computed changed", dbInterBase, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.M->Body = "(1 + 2)"; p.T->Body = "(1 + 1)"; },
     {
         "/* Alter Field (Computed)... */",
         "ALTER TABLE T DROP C",
         "ALTER TABLE T ADD C COMPUTED BY (1 + 2)",
         "",
     },
     {}},
    {"fb30 stored made computed", dbInterBase, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.M->Body = "(1 + 2)"; },
     {
         "/* Datatype conversion may lose data, not made (AllowDataTypeConversion is off):\r\n"
         "ALTER TABLE T DROP C\r\n"
         "ALTER TABLE T ADD C COMPUTED BY (1 + 2) */",
     },
     {
         "DataType conversion: INTEGER -> COMPUTED BY (1 + 2) /T(C)/ not made @/* Datatype conversion may "
         "lose data, not made (AllowDataTypeConversion is off):",
     }},
    {"fb30 charset", dbInterBase, st_Firebird_30, true, true,
     [](ColumnPair& p) { Varchar(p.M, 10); Varchar(p.T, 10); p.T->CharSet = "WIN1252"; },
     {
         "/* Column T.C not altered: character set WIN1252 -> UTF8; only a system-table update makes this "
         "change and this server's system tables are read-only */",
     },
     {
         "DataType conversion: Charset difference /T(C)/ not made @/* Column T.C not altered: character set "
         "WIN1252 -> UTF8; only a system-table update makes this change and this server's system tables are "
         "read-only */",
     }},
    {"fb25 charset patched", dbInterBase, st_Firebird_25, true, true,
     [](ColumnPair& p) { Varchar(p.M, 10); Varchar(p.T, 10); p.M->CharSet = "WIN1252"; },
     {
         "UPDATE RDB$FIELDS SET RDB$Character_Set_ID =\r\n"
         "(Select C.Rdb$Character_Set_ID from Rdb$Character_Sets C\r\n"
         "where C.Rdb$Character_Set_Name='WIN1252')\r\n"
         "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
         "  WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T')",
     },
     {
         "DataType conversion: Charset difference /T(C)/ @UPDATE RDB$FIELDS SET RDB$Character_Set_ID =",
     }},
    {"fb30 collation", dbInterBase, st_Firebird_30, false, true,
     [](ColumnPair& p) {
       // Both sides name the same character set because this row has Charsets switched on: a
       // differing set would bring in a charset difference beside the collation.
       Varchar(p.M, 10, "WIN1252");
       Varchar(p.T, 10, "WIN1252");
       // The target's collation stays empty, which the expected message prints as (default).
       p.M->Collation = "PXW_INTL";
     },
     {
         "/* Column T.C not altered: collation (default) -> PXW_INTL; only a system-table update makes this "
         "change and this server's system tables are read-only */",
     },
     {
         "DataType conversion: Collation difference (replace) /T(C)/ not made @/* Column T.C not altered: "
         "collation (default) -> PXW_INTL; only a system-table update makes this change and this server's "
         "system tables are read-only */",
     }},
    {"fb25 collation patched", dbInterBase, st_Firebird_25, true, true,
     [](ColumnPair& p) {
       // The same pair as in the fb30 row, now with conversion allowed on a server that takes
       // system-table updates. The set is named because the expected UPDATE looks the collation up
       // by its name and its character set together: PXW_INTL within WIN1252.
       Varchar(p.M, 10, "WIN1252");
       Varchar(p.T, 10, "WIN1252");
       p.M->Collation = "PXW_INTL";
     },
     {
         "UPDATE RDB$RELATION_FIELDS SET RDB$Collation_ID =\r\n"
         "(Select C.Rdb$Collation_ID from Rdb$Collations C\r\n"
         "where C.Rdb$Collation_Name='PXW_INTL'\r\n"
         " and C.Rdb$Character_Set_ID = (select Rdb$Character_Set_ID from Rdb$character_Sets where "
         "Rdb$character_set_name = 'WIN1252'))\r\n"
         "  WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'",
     },
     {
         "DataType conversion: Collation difference (replace) /T(C)/ @UPDATE RDB$RELATION_FIELDS SET "
         "RDB$Collation_ID =",
     }},
    {"fb30 identity added", dbInterBase, st_Firebird_30, true, false,
     [](ColumnPair& p) { p.M->Identity = true; p.M->Nullable = false; p.T->Nullable = false; },
     {
         "/* Column T.C not altered: identity added; the server has no ALTER form for it */",
     },
     {
         "DataType conversion: identity difference /T(C)/ not made @/* Column T.C not altered: identity "
         "added; the server has no ALTER form for it */",
     }},
    {"fb30 integer to varchar", dbInterBase, st_Firebird_30, false, false,
     [](ColumnPair& p) { Varchar(p.M, 20); },
     {
         "ALTER TABLE T ALTER COLUMN C TYPE VARCHAR(20) CHARACTER SET UTF8",
     },
     {
         "DataType conversion: INTEGER -> VARCHAR(20) /T(C)/ @ALTER TABLE T ALTER COLUMN C TYPE VARCHAR(20) "
         "CHARACTER SET UTF8",
     }},
    {"fb30 blob subtype", dbInterBase, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.M->DataType = 38; p.T->DataType = 38; p.M->SubType = 1; },
     {
         "/* BLOB-datatype conversion not supported:\r\nALTER TABLE T ALTER COLUMN C TYPE BLOB SUB_TYPE 1 */",
         "/* Column T.C not altered: BLOB sub-type 0 -> 1; only a system-table update makes this change and "
         "this server's system tables are read-only */",
     },
     {
         "DataType conversion: BLOB -> BLOB SUB_TYPE 1 /T(C)/ @/* BLOB-datatype conversion not supported:",
         "DataType conversion: Blob SUB_TYPE /T(C)/ not made @/* Column T.C not altered: BLOB sub-type 0 -> "
         "1; only a system-table update makes this change and this server's system tables are read-only */",
     }},
    {"mysql widened", dbMySQL, st_Firebird_30, false, false,
     [](ColumnPair& p) { Varchar(p.M, 40); Varchar(p.T, 10); },
     {
         "ALTER TABLE T MODIFY COLUMN C VARCHAR(40)",
     },
     {
         "Modify column: T(C)/ @ALTER TABLE T MODIFY COLUMN C VARCHAR(40)",
     }},
    {"mysql shortened", dbMySQL, st_Firebird_30, false, false,
     [](ColumnPair& p) { Varchar(p.M, 10); Varchar(p.T, 40); },
     {
         "/* Datatype conversion may lose data, not made (AllowDataTypeConversion is off):\r\n"
         "ALTER TABLE T MODIFY COLUMN C VARCHAR(10) */",
     },
     {
         "DataType conversion: VARCHAR(40) -> VARCHAR(10) /T(C)/ not made @/* Datatype conversion may lose "
         "data, not made (AllowDataTypeConversion is off):",
     }},
    {"mysql not null with default", dbMySQL, st_Firebird_30, false, false,
     [](ColumnPair& p) { Varchar(p.M, 10); Varchar(p.T, 10); p.M->Nullable = false; p.M->DefaultValue = "'a\\b'"; },
     {
         "UPDATE T SET C = 'a\\\\b' WHERE C IS NULL",
         "ALTER TABLE T MODIFY COLUMN C VARCHAR(10) NOT NULL DEFAULT 'a\\\\b'",
     },
     {
         "Modify column: T(C)/ @ALTER TABLE T MODIFY COLUMN C VARCHAR(10) NOT NULL DEFAULT 'a\\\\b'",
     }},
    {"pg type default nullability", dbPostgreSQL, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.M->DataType = 2; p.M->DefaultValue = "7"; p.M->Nullable = false; },
     {
         "ALTER TABLE \"T\" ALTER COLUMN \"C\" TYPE bigint",
         "ALTER TABLE \"T\" ALTER COLUMN \"C\" SET DEFAULT 7",
         "UPDATE \"T\" SET \"C\" = 7 WHERE \"C\" IS NULL",
         "ALTER TABLE \"T\" ALTER COLUMN \"C\" SET NOT NULL",
     },
     {}},
    {"pg default dropped identity added", dbPostgreSQL, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.T->DefaultValue = "7"; p.M->Identity = true; p.M->Nullable = false; },
     {
         "ALTER TABLE \"T\" ALTER COLUMN \"C\" DROP DEFAULT",
         "ALTER TABLE \"T\" ALTER COLUMN \"C\" SET NOT NULL",
         "ALTER TABLE \"T\" ALTER COLUMN \"C\" ADD GENERATED BY DEFAULT AS IDENTITY",
     },
     {}},
    {"pg collation", dbPostgreSQL, st_Firebird_30, false, false,
     [](ColumnPair& p) { Varchar(p.M, 10); Varchar(p.T, 10); p.M->Collation = "C"; },
     {
         "ALTER TABLE \"T\" ALTER COLUMN \"C\" TYPE varchar(10) collate \"C\"",
     },
     {}},
    {"pg numeric fewer decimals", dbPostgreSQL, st_Firebird_30, false, false,
     [](ColumnPair& p) {
       // One decimal fewer, as in the Firebird row, but here the refused ALTER is kept whole
       // inside the comment, where Firebird's comment holds only a message.
       Numeric(p.M, 18, 1);
       Numeric(p.T, 18, 2);
     },
     {
         "/* Datatype conversion may lose data, not made (AllowDataTypeConversion is off):\r\n"
         "ALTER TABLE \"T\" ALTER COLUMN \"C\" TYPE numeric(18,1) */",
     },
     {
         "DataType conversion: numeric(18,2) -> numeric(18,1) /T(C)/ not made @/* Datatype conversion may "
         "lose data, not made (AllowDataTypeConversion is off):",
     }},
    {"mssql int to varchar", dbMSSQL, st_Firebird_30, false, false,
     [](ColumnPair& p) { Varchar(p.M, 20); },
     {
         "ALTER TABLE T ALTER COLUMN C VARCHAR(20) NULL",
     },
     {}},
    {"mssql datetime to int", dbMSSQL, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.T->DataType = 60; },
     {
         "/* Datatype conversion is not allowed: DATETIME -> INTEGER\r\nALTER TABLE T ALTER COLUMN C INTEGER NULL */",
     },
     {}},
    {"mssql default dropped", dbMSSQL, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.T->DefaultValue = "(0)"; },
     {
         "DECLARE @xds_default sysname\r\n"
         "SELECT @xds_default = d.name FROM sys.default_constraints d WHERE d.parent_object_id = "
         "OBJECT_ID('T') AND d.parent_column_id = COLUMNPROPERTY(OBJECT_ID('T'), 'C', 'ColumnId')\r\n"
         "IF @xds_default IS NOT NULL EXEC('ALTER TABLE T DROP CONSTRAINT ' + QUOTENAME(@xds_default))",
     },
     {}},
    {"oracle default dropped", dbOracle, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.T->DefaultValue = "0"; },
     {
         "ALTER TABLE T MODIFY(C DEFAULT NULL)",
     },
     {}},
    {"oracle type", dbOracle, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.M->DataType = 11; p.T->DataType = 11; p.M->Precision = 12; p.T->Precision = 10; },
     {
         "ALTER TABLE T MODIFY(C NUMBER(12))",
     },
     {}},
    {"asa defaults", dbSybaseASA, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.M->DefaultValue = "1"; },
     {
         "ALTER TABLE T ALTER C SET DEFAULT 1",
     },
     {}},
    {"ase default dropped type ignored", dbSybaseASE, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.T->DefaultValue = "1"; p.M->DataType = 2; },
     {
         "ALTER TABLE T REPLACE C DEFAULT NULL",
     },
     {}},
    {"fb30 charset not compared", dbInterBase, st_Firebird_30, true, false,
     [](ColumnPair& p) {
       // The sets differ, WIN1252 against none, but the row leaves Charsets off, so both expected
       // lists are empty even though conversion is allowed.
       Varchar(p.M, 10, "WIN1252");
       Varchar(p.T, 10);
     },
     {}, {}},
    {"asa default changed", dbSybaseASA, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.M->DefaultValue = "2"; p.T->DefaultValue = "1"; },
     {"ALTER TABLE T MODIFY C DEFAULT 2"},
     {}},
    {"asa default removed", dbSybaseASA, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.T->DefaultValue = "1"; },
     {"ALTER TABLE T ALTER C DROP DEFAULT"},
     {}},
    {"mssql computed changed", dbMSSQL, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.M->Body = "(1 + 2)"; p.T->Body = "(1 + 1)"; },
     {"ALTER TABLE T DROP COLUMN C", "ALTER TABLE T ADD C AS (1 + 2)"},
     {}},
    {"mssql default changed", dbMSSQL, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.M->DefaultValue = "(2)"; p.T->DefaultValue = "(1)"; },
     {
         "DECLARE @xds_default sysname\r\n"
         "SELECT @xds_default = d.name FROM sys.default_constraints d WHERE d.parent_object_id = OBJECT_ID('T') "
         "AND d.parent_column_id = COLUMNPROPERTY(OBJECT_ID('T'), 'C', 'ColumnId')\r\n"
         "IF @xds_default IS NOT NULL EXEC('ALTER TABLE T DROP CONSTRAINT ' + QUOTENAME(@xds_default))",
         "ALTER TABLE T ADD DEFAULT (2) FOR C",
     },
     {}},
    {"db2 nothing", dbDB2, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.M->DataType = 2; },
     {},
     {}},
    {"fb25 names with quotes in catalogue literals", dbInterBase, st_Firebird_25, true, false,
     [](ColumnPair& p) { p.M->Nullable = false; },
     {
         "/* Alter Field (Null / Not Null)... */",
         "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 WHERE RDB$FIELD_NAME='C''X' AND RDB$RELATION_NAME='O''T'",
         "",
     },
     {
         "DataType conversion: Nullable difference /O'T(C'X)/ @UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = "
         "1 WHERE RDB$FIELD_NAME='C''X' AND RDB$RELATION_NAME='O''T'",
     }, "O'T", "C'X"},
    {"fb30 domain replaced", dbInterBase, st_Firebird_30, false, false,
     [](ColumnPair& p) {
       // The domains have the types 1 and 2, INTEGER and BIGINT. The expected ALTER and warning
       // still show the domain names, not the types behind them.
       Domain(p, "D_OLD", 1);
       Domain(p, "D_NEW", 2);
       // DataType 95 says that the column's type comes from the domain in DomainName, so the two
       // are set together, here and in the other domain rows.
       p.M->DataType = p.T->DataType = 95;
       p.M->DomainName = "D_NEW";
       p.T->DomainName = "D_OLD";
     },
     {
         "ALTER TABLE T ALTER COLUMN C TYPE D_NEW",
     },
     {
         "DataType conversion: D_OLD -> D_NEW /T(C)/ @ALTER TABLE T ALTER COLUMN C TYPE D_NEW",
     }},
    {"fb30 domain given", dbInterBase, st_Firebird_30, false, false,
     [](ColumnPair& p) { Domain(p, "D_NEW", 2); p.M->DataType = 95; p.M->DomainName = "D_NEW"; },
     {
         "ALTER TABLE T ALTER COLUMN C TYPE D_NEW",
     },
     {
         "DataType conversion: INTEGER -> D_NEW /T(C)/ @ALTER TABLE T ALTER COLUMN C TYPE D_NEW",
     }},
    {"fb30 domain taken away", dbInterBase, st_Firebird_30, false, false,
     [](ColumnPair& p) { Domain(p, "D_OLD", 1); p.T->DataType = 95; p.T->DomainName = "D_OLD"; p.M->DataType = 2; },
     {
         "ALTER TABLE T ALTER COLUMN C TYPE BIGINT",
     },
     {
         "DataType conversion: D_OLD -> BIGINT /T(C)/ @ALTER TABLE T ALTER COLUMN C TYPE BIGINT",
     }},
    {"mssql not null takes its default constraint first", dbMSSQL, st_Firebird_30, false, false,
     [](ColumnPair& p) {
       // The column itself gets no DefaultValue. The (0) that fills the NULLs in the expected
       // UPDATE comes from the Body of the constraint made next.
       p.M->Nullable = false;
       TCtrData* d = p.P.M.Constraint("DF_C", ctDefault, "T", {"C"});
       d->Body = "(0)";
       // Links the constraint to column C of the wanted table, in addition to the names it was
       // made with.
       p.P.M.Uses(d, p.MTable, {"C"});
       // Marks the constraint as still to be made, so the script has to add DF_C itself. The
       // expected order is the constraint, then the UPDATE, then NOT NULL, since SQL Server
       // refuses NOT NULL on a column that still holds NULLs.
       d->SetObjCreated(false);
     },
     {
         "ALTER TABLE T ADD CONSTRAINT DF_C DEFAULT (0) FOR C",
         "UPDATE T SET C = (0) WHERE C IS NULL",
         "ALTER TABLE T ALTER COLUMN C INTEGER NOT NULL",
     },
     {}},
    {"oracle not null", dbOracle, st_Firebird_30, false, false,
     [](ColumnPair& p) { p.M->Nullable = false; p.M->DefaultValue = "'x'"; },
     {
         "ALTER TABLE T MODIFY(C DEFAULT 'x')",
         "UPDATE T SET C = 'x' WHERE C IS NULL",
         "ALTER TABLE T MODIFY(C NOT NULL)",
     },
     {}},
};

// Goes through the rows with EXPECT checks, which do not stop the test, so one wrong row does not
// hide the results of those after it.
TEST(ColumnAlteration, EachDifferenceGivesItsStatementsAndWarnings) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    // A new pair for each row, so nothing a Build changed can reach the next one.
    ColumnPair p(c.Kind, c.Version, c.Allow, c.Charsets, c.Table, c.Column);
    c.Build(p);
    Lines script = p.Run();
    // The lists must match in full: the order, the line breaks inside an entry, and the empty
    // entries that close some blocks all count.
    EXPECT_EQ(script, c.Script) << c.Name << "\n" << Dump(script);
    // Checked apart from the script because a statement need not bring a warning: dropping a
    // default on Firebird 3 gives one statement and an empty list here.
    EXPECT_EQ(p.Warnings(), c.Warnings) << c.Name << "\n" << Dump(p.Warnings());
  }
}

// One change of type with the new side first: M is the type wanted and T the type that exists. The
// notes beside the rows read the other way, old -> new, so {2, 1} is INTEGER -> BIGINT.
struct Loss {
  std::uint8_t M, T;
  std::int32_t MLength, TLength;  // or precision of exact numbers
  // Digits after the point. They take room from the digits before it: NUMERIC(9,2) leaves 7 and
  // NUMERIC(9,4) leaves 5, so that change loses data although the precision is equal.
  std::int32_t MScale, TScale;
  bool Loses;
};

TEST(ColumnAlteration, ChangesThatMayLoseDataAreKnown) {
  // The edge rows follow from the widest values. INTEGER reaches 2147483647, ten digits, so
  // NUMERIC(10) holds it and NUMERIC(9) does not; -2147483648 takes eleven characters, so
  // VARCHAR(11) is just enough. DOUBLE PRECISION keeps 53 bits exactly, which covers INTEGER but
  // not the 64 bits of BIGINT.
  const Loss cases[] = {
      {14, 14, 40, 10, 0, 0, false},  // VARCHAR longer
      {14, 14, 10, 40, 0, 0, true},   // VARCHAR shorter
      {14, 15, 10, 10, 0, 0, false},  // CHAR(10) as VARCHAR(10)
      {47, 14, 10, 10, 0, 0, false},  // to national
      {14, 47, 10, 10, 0, 0, true},   // from national
      {45, 14, 0, 4000, 0, 0, false}, // into an unbounded text
      {2, 1, 0, 0, 0, 0, false},      // INTEGER -> BIGINT
      {51, 1, 0, 0, 0, 0, true},      // INTEGER -> SMALLINT
      {43, 1, 10, 0, 0, 0, false},    // INTEGER -> NUMERIC(10)
      {43, 1, 9, 0, 0, 0, true},      // INTEGER -> NUMERIC(9)
      {43, 43, 18, 9, 2, 2, false},   // NUMERIC(9,2) -> NUMERIC(18,2)
      {43, 43, 18, 18, 1, 2, true},   // fewer decimals
      {43, 43, 9, 9, 4, 2, true},     // fewer digits before the point
      {1, 43, 0, 9, 0, 2, true},      // NUMERIC(9,2) -> INTEGER
      {4, 1, 0, 0, 0, 0, false},      // INTEGER -> DOUBLE PRECISION
      {4, 2, 0, 0, 0, 0, true},       // BIGINT -> DOUBLE PRECISION
      {1, 4, 0, 0, 0, 0, true},       // DOUBLE PRECISION -> INTEGER
      {14, 1, 11, 0, 0, 0, false},    // INTEGER into VARCHAR(11)
      {14, 1, 5, 0, 0, 0, true},      // INTEGER into VARCHAR(5)
      {1, 14, 0, 5, 0, 0, true},      // VARCHAR -> INTEGER
      {20, 18, 0, 0, 0, 0, false},    // DATE -> TIMESTAMP
      {18, 20, 0, 0, 0, 0, true},     // TIMESTAMP -> DATE
      {19, 20, 0, 0, 0, 0, true},     // TIMESTAMP -> TIME
      {38, 38, 0, 0, 0, 0, false},    // BLOB -> BLOB
  };
  // The fields below are built on this collection, which carries the server kind. The kind is set
  // before the rows run and changed for the MySQL checks after them. Being declared first, the
  // collection outlives the fields.
  TObjs objs;
  objs.SetDatabaseType(dbInterBase);
  for (const Loss& c : cases) {
    // New fields for each row, so a Precision, Length or Scale cannot carry over into the next.
    TFldData m(&objs), t(&objs);
    m.DataType = c.M;
    t.DataType = c.T;
    // Gives both sides the same treatment. The tuples hold pointers to the fields, so the
    // assignments reach m and t themselves, while the numbers are copies.
    for (auto [f, len, scale] : {std::tuple{&m, c.MLength, c.MScale}, std::tuple{&t, c.TLength, c.TScale}}) {
      // The row's number goes to Precision for type 43 and to Length for other types. In {43, 1,
      // 10, 0, ...} m gets Precision 10 and t, an INTEGER, gets Length 0.
      if (f->DataType == 43) f->Precision = len; else f->Length = len;
      f->Scale = scale;
    }
    // The new type is the first argument. The order matters: INTEGER -> BIGINT is expected to keep
    // its data, while BIGINT into INTEGER could not.
    EXPECT_EQ(ConversionLosesData(m, t), c.Loses) << m.DataTypeText() << " over " << t.DataTypeText();
  }
  // MySQL integers: a change of sign loses values unless the new type is wider.
  objs.SetDatabaseType(dbMySQL);
  // Not the m and t of the loop, which ended with it. These two stay alive through the checks
  // below, so each check builds on the settings left by the one before.
  TFldData m(&objs), t(&objs);
  m.DataType = t.DataType = 1;
  // The existing unsigned INTEGER reaches 4294967295, past the 2147483647 of the new signed one,
  // so a loss is expected.
  t.Unsigned = true;
  EXPECT_TRUE(ConversionLosesData(m, t));
  // A signed BIGINT covers the whole unsigned INTEGER range, so the change of sign no longer costs
  // anything.
  m.DataType = 2;
  EXPECT_FALSE(ConversionLosesData(m, t));
  // Now the other direction: the existing signed INTEGER may hold -1, which an unsigned BIGINT
  // cannot, so the wider type does not help.
  m.Unsigned = true;
  t.Unsigned = false;
  EXPECT_TRUE(ConversionLosesData(m, t));
  // A stored column made computed gives up its values; a computed one holds none.
  m.Body = "(1)";
  // With its Body set, m is the computed column, and it would replace the values stored in t.
  EXPECT_TRUE(ConversionLosesData(m, t));
  // The arguments are swapped: a computed unsigned BIGINT becomes a stored signed INTEGER. By the
  // types alone that would be a loss, so the Body of the old column has to outweigh them.
  EXPECT_FALSE(ConversionLosesData(t, m));
}

TEST(ColumnAlteration, MySQLColumnOrderQuotesItsNamesAndCarriesTheNewDefinition) {
  test::Compare p(dbMySQL);
  // Collects the warnings in WrnScript, which the end of the test reads, so it must be attached
  // before the columns are altered.
  TCustomSchemaDiff diff;
  p.cmp.Comparer = &diff;
  // Both order and key are reserved words in MySQL and would break the statements unquoted, hence
  // the backquotes in the expected script.
  TTblData* m = p.M.Table("order");
  TTblData* t = p.T.Table("order");
  test::Compare::Pair(m, t);
  // The wanted order is id, key, note and the target's is key, id, note: the first two change
  // places and note stays third.
  for (const char* c : {"id", "key", "note"}) p.M.Column(m, c, 1);
  for (const char* c : {"key", "id", "note"}) p.T.Column(t, c, 1);
  // Fields are picked by position and the two orders differ, so key is Field(1) on the wanted side
  // but Field(0) on the target.
  Varchar(m->Field(1), 20);  // key: VARCHAR(20) over VARCHAR(40), refused
  Varchar(t->Field(0), 40);
  Varchar(m->Field(2), 40);  // note: VARCHAR(40) over VARCHAR(10), made
  Varchar(t->Field(2), 10);
  MatchTables(p.cmp);
  AlterTableColumns(p.cmp);
  // MySQL's MODIFY COLUMN restates the whole definition, so even a move must give a type. For key
  // that is VARCHAR(40), the type the target has: a move written with VARCHAR(20) would make the
  // very change that is refused further down. The column note keeps its place and so appears only
  // for its new length.
  EXPECT_EQ(p.Script(), (Lines{
                            "/* Alter column position... */",
                            "ALTER TABLE `order` MODIFY COLUMN `id` INTEGER FIRST",
                            "ALTER TABLE `order` MODIFY COLUMN `key` VARCHAR(40) AFTER `id`",
                            "",
                            "/* Datatype conversion may lose data, not made (AllowDataTypeConversion is off):\r\n"
                            "ALTER TABLE `order` MODIFY COLUMN `key` VARCHAR(20) */",
                            "ALTER TABLE `order` MODIFY COLUMN `note` VARCHAR(40)",
                        }));
  // ASSERT ends the test on a wrong count, because the next lines read entries 0 and 1. The two
  // moves are expected to add no warning.
  ASSERT_EQ(diff.WrnScript.Count(), 2);
  // These entries hold the text without the @ part that the rows of Cases show after it.
  EXPECT_EQ(diff.WrnScript.Strings(0), "DataType conversion: VARCHAR(40) -> VARCHAR(20) /order(key)/ not made");
  EXPECT_EQ(diff.WrnScript.Strings(1), "Modify column: order(note)/");
}

// Counts that differ (a column added, one to be dropped) still reorder the
// columns both sides have; a column the script has not added is not moved.
TEST(ColumnAlteration, MySQLColumnOrderOverTheColumnsTheTargetHas) {
  test::Compare p(dbMySQL);
  TTblData* m = p.M.Table("t");
  TTblData* t = p.T.Table("t");
  test::Compare::Pair(m, t);
  // The column waiting is on the wanted side alone and old on the target alone. The three they
  // share stand as id, key, note here and as note, id, key there.
  for (const char* c : {"id", "key", "waiting", "note"}) p.M.Column(m, c, 1);
  for (const char* c : {"note", "old", "id", "key"}) p.T.Column(t, c, 1);
  // Field(2) is waiting. Marked as new, it must not be moved, nor may another column be placed
  // after it.
  p.MarkNew(m->Field(2));
  MatchTables(p.cmp);
  AlterTableColumns(p.cmp);
  // Traced from note, old, id, key: the first statement gives id, note, old, key; the second gives
  // id, key, note, old; the third leaves that as it is. The column note goes after key, not after
  // waiting, which the table does not have yet, and old is not mentioned.
  EXPECT_EQ(p.Script(), (Lines{
                            "/* Alter column position... */",
                            "ALTER TABLE `t` MODIFY COLUMN `id` INTEGER FIRST",
                            "ALTER TABLE `t` MODIFY COLUMN `key` INTEGER AFTER `id`",
                            "ALTER TABLE `t` MODIFY COLUMN `note` INTEGER AFTER `key`",
                            "",
                        }));
}

TEST(ColumnAlteration, WhatUsesTheTargetColumnGoesFirst) {
  // The reader links an index and a foreign key to their columns and a view
  // to the columns it reads: the index and the key are dropped before the
  // type changes, the view is dropped, and the later steps make them again.
  test::ColumnPair p(dbInterBase, st_Firebird_30);
  // BIGINT over INTEGER, a change made without asking for conversion, so a real ALTER ends the
  // script.
  p.M->DataType = 2;
  test::Side& t = p.P.T;
  TIdxData* ix = t.Index("IX_C", "T", {"C"});
  t.Uses(ix, p.TTable, {"C"});
  // The key belongs to U and points at T.C, so its drop is expected on table U although the column
  // that changes is in T.
  TCtrData* fk = t.ForeignKey("FK_U", "U", {"T_C"}, "T", {"C"});
  t.Uses(fk, p.TTable, {"C"});
  // The wanted side has the same index, paired with the target's. That gives the drop an object on
  // which to record that the index must be made again, which is checked at the end.
  TIdxData* mix = p.P.M.Index("IX_C", "T", {"C"});
  test::Compare::Pair(ix, mix);
  auto view = std::make_unique<TViwData>(&p.P.target);
  view->SetObjName("V");
  // Kept because the collection takes the view over in the next line; the pointer serves the links
  // and the last check.
  TViwData* v = view.get();
  p.P.target.AddObj(std::unique_ptr<TDbObj>(std::move(view)));
  // The view is linked twice, to the column it reads and to the table as a whole.
  t.Uses(v, p.TTable, {"C"});
  t.Uses(v, p.TTable);
  Lines script = p.Run();
  // Guards the range of three entries taken next. The fourth stands for the ALTER, which must come
  // last; what lies between is left open, so the text of the view's drop is not checked here.
  ASSERT_GE(script.size(), 4u);
  EXPECT_EQ(Lines(script.begin(), script.begin() + 3), (Lines{
                                                           "RECONNECT",
                                                           "/* Drop: IX_C (TIdxData) */\r\nDROP INDEX IX_C",
                                                           "ALTER TABLE U DROP CONSTRAINT FK_U",
                                                       }));
  EXPECT_EQ(script.back(), "ALTER TABLE T ALTER COLUMN C TYPE BIGINT");
  // The index is marked on the wanted side's object, while the view, which has no partner here, is
  // marked on the target's own.
  EXPECT_FALSE(mix->GetObjCreated()) << "the index step makes it again";
  EXPECT_FALSE(v->GetObjCreated()) << "the view steps make it again";
}

TEST(ColumnAlteration, TablesMadeAgainAndDescriptions) {
  // A table the table step makes again gets no column statement.
  test::ColumnPair p(dbInterBase, st_Firebird_30);
  p.M->DataType = 2;
  // Set on the wanted table alone, so the tables differ in kind. The changed type above would
  // otherwise give an ALTER COLUMN, which is what the loop looks for.
  p.MTable->GlobalTemporary = true;
  Lines script = p.Run();
  for (const std::string& s : script) EXPECT_EQ(s.find("ALTER COLUMN"), std::string::npos) << s;
  // A changed column description is written after the column's alteration.
  test::ColumnPair d(dbInterBase, st_Firebird_30);
  // Widens what is compared to AllCmpObjTypes for this pair, which the expected description
  // statement relies on.
  d.P.master.CompareObjects = AllCmpObjTypes;
  d.M->Description = "new";
  d.M->DataType = 2;
  script = d.Run();
  // ASSERT, since both entries are read by index below.
  ASSERT_EQ(script.size(), 2u);
  EXPECT_EQ(script[0], "ALTER TABLE T ALTER COLUMN C TYPE BIGINT");
  // Looks only for the new text, not for the form of the statement that carries it.
  EXPECT_NE(script[1].find("new"), std::string::npos) << script[1];
}

}  // namespace
}  // namespace xds
