// Column alteration on embedded Firebird 3: a master and a target database
// are made from a DDL fixture, both catalogues are read as the reader fills
// them, the update script runs whole on the target (which holds rows), and
// then the target's columns match the master's, the rows are there with
// their values converted, and a second comparison writes no statement. The
// changes Firebird 3 cannot make become comments and warnings, and leave
// the target as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/schema_fb/FirebirdCatalogue.h"
#include "tests/schema/CompareRig.h"

namespace xds {
namespace {

using test::Rows;
using test::Texts;

using test::Joined;

// The columns, keys, checks, indexes, views and procedures as the catalogue
// holds them (an implicit field source shows as RDB$).
const std::vector<std::string> SignatureQueries = {
    "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), RF.RDB$FIELD_POSITION, "
    "IIF(RF.RDB$FIELD_SOURCE STARTING WITH 'RDB$', 'RDB$', TRIM(RF.RDB$FIELD_SOURCE)), F.RDB$FIELD_TYPE, "
    "F.RDB$FIELD_LENGTH, F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, F.RDB$CHARACTER_SET_ID, "
    "RF.RDB$COLLATION_ID, RF.RDB$NULL_FLAG, RF.RDB$IDENTITY_TYPE, "
    "REPLACE(CAST(RF.RDB$DEFAULT_SOURCE AS VARCHAR(200)), ' ', ''), "
    "REPLACE(CAST(F.RDB$COMPUTED_SOURCE AS VARCHAR(200)), ' ', '') "
    "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
    "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
    "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 3",
    "SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$CONSTRAINT_TYPE), TRIM(C.RDB$RELATION_NAME), "
    "LIST(TRIM(S.RDB$FIELD_NAME)) FROM RDB$RELATION_CONSTRAINTS C "
    "LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
    "WHERE C.RDB$CONSTRAINT_TYPE <> 'NOT NULL' GROUP BY 1, 2, 3 ORDER BY 1",
    "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), LIST(TRIM(S.RDB$FIELD_NAME)) FROM RDB$INDICES I "
    "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE I.RDB$INDEX_NAME NOT LIKE 'RDB$%' "
    "GROUP BY 1, 2 ORDER BY 1",
    "SELECT TRIM(RDB$FIELD_NAME), RDB$FIELD_TYPE, RDB$FIELD_PRECISION, RDB$FIELD_SCALE FROM RDB$FIELDS "
    "WHERE RDB$FIELD_NAME NOT STARTING WITH 'RDB$' AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1",
    "SELECT TRIM(RDB$RELATION_NAME), CAST(RDB$VIEW_SOURCE AS VARCHAR(2000)) FROM RDB$RELATIONS "
    "WHERE RDB$VIEW_BLR IS NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1",
    "SELECT TRIM(RDB$PROCEDURE_NAME), CAST(RDB$PROCEDURE_SOURCE AS VARCHAR(2000)) FROM RDB$PROCEDURES "
    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1",
};

Texts Signature(const std::string& Path) { return test::FirebirdSignature(Path, SignatureQueries); }

class ColumnsOnFirebird : public test::FirebirdConverge {
 protected:
  // The fixture's databases, compared with character sets and collations
  // and with or without AllowDataTypeConversion.
  void Make(const std::string& Fixture, bool Allow = false) {
    FirebirdConverge::Make(Fixture, test::ReadFirebirdTables, true);
    Run.Configure = [Allow](test::CompareRig& Rig) {
      TIBCompareOptions* o = Rig.diff.GetIBServerOptions()->GetIBCompareOptions();
      Rig.diff.GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
      o->FldCharsetCompare = true;
      o->AllowDataTypeConversion = Allow;
    };
  }

  // The warnings of a comparison.
  Texts WarningLines() const {
    test::CompareRig rig(dbInterBase);
    Run.Compare(rig);
    Texts r;
    for (int i = 0; i < rig.diff.WrnScript.Count(); ++i) r.push_back(rig.diff.WrnScript.Strings(i));
    return r;
  }

  // The run of the changes Firebird 3 cannot make: comments and warnings
  // only, the target and its rows as they were.
  void ExpectNothingMade() {
    const Texts before = Signature(Target);
    EXPECT_EQ(WarningLines(), (Texts{"DataType conversion: identity difference /NOTES(ID)/ not made",
                                     "DataType conversion: Charset difference /NOTES(TITLE)/ not made",
                                     "DataType conversion: Collation difference (replace) /NOTES(TITLE)/ not made",
                                     "DataType conversion: Collation difference (replace) /NOTES(TAG)/ not made",
                                     "DataType conversion: VARCHAR(10) -> VARCHAR(5) /NOTES(CODE)/ not made",
                                     "DataType conversion: NUMERIC(9,2) -> NUMERIC(9,1) /NOTES(RATE)/ not made"}));
    EXPECT_EQ(Joined(Run.CompareAndRun()), "") << Run.Script;
    EXPECT_EQ(Joined(Signature(Target)), Joined(before)) << Run.Script;
    EXPECT_EQ(test::FirebirdQuery(Target, "SELECT ID || '|' || TITLE || '|' || CODE || '|' || RATE FROM NOTES"),
              (Rows{{"1|Ærø|abcdefgh|1.25"}}));
    for (const char* column : {"NOTES.ID", "NOTES.TITLE", "NOTES.TAG", "NOTES.CODE", "NOTES.RATE"})
      EXPECT_NE(Run.Script.find(column), std::string::npos) << column << "\n" << Run.Script;
    EXPECT_EQ(Joined(Run.Leftovers()), "") << Run.Script;
  }
};

TEST_F(ColumnsOnFirebird, EveryAlterableChangeConvergesAndKeepsTheRows) {
  Make("column/fb_changed_columns.sql");
  const Texts statements = Run.CompareAndRun();
  EXPECT_EQ(Joined(Signature(Target)), Joined(Signature(Master))) << Run.Script;
  EXPECT_EQ(test::FirebirdQuery(Target,
                                "SELECT ID || '|' || NAME || '|' || PRICE || '|' || QTY || '|' || "
                                "COALESCE(STATUS, '-') || '|' || TOTAL || '|' || COALESCE(AMOUNT, '-') || '|' "
                                "|| COALESCE(SOURCE, '-') FROM ITEMS ORDER BY ID"),
            (Rows{{"1|first|1234567.8900|5|old|2469135.7800|10.25|web"}, {"2|second|0.5000|0|done|1.0000|-|-"}}))
      << Run.Script;
  EXPECT_EQ(test::FirebirdQuery(Target, "SELECT ID || '>' || ITEM_ID FROM LINES ORDER BY ID"),
            (Rows{{"10>1"}, {"11>2"}}));
  EXPECT_EQ(test::FirebirdQuery(Target, "SELECT Q || '|' || V FROM P_STOCK"), (Rows{{"5|6172839.4500"}}));
  EXPECT_EQ(test::FirebirdQuery(Target, "SELECT COUNT(*) FROM V_ITEMS"), (Rows{{"2"}}));
  EXPECT_EQ(Joined(Run.Leftovers()), "") << Run.Script;
  // The script altered the columns in place: nothing was dropped but the
  // computed column, the keys, the index and the view that stand on
  // changed columns; the procedure was emptied and restored.
  for (const std::string& s : statements) {
    if (s.find("DROP ") != std::string::npos) {
      EXPECT_TRUE(s.find("DROP TOTAL") != std::string::npos || s.find("DROP CONSTRAINT") != std::string::npos ||
                  s.find("DROP INDEX") != std::string::npos || s.find("DROP VIEW") != std::string::npos)
          << s;
    }
  }
}

TEST_F(ColumnsOnFirebird, ChangesFirebird3CannotMakeAreCommentsAndWarnings) {
  Make("column/fb_unalterable_columns.sql");
  ExpectNothingMade();
}

TEST_F(ColumnsOnFirebird, AllowingConversionsWritesNoSystemTableOnFirebird3) {
  Make("column/fb_unalterable_columns.sql", true);
  ExpectNothingMade();
}

}  // namespace
}  // namespace xds
