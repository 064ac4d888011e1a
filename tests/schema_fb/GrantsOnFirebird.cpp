// Packages, roles and grants on embedded Firebird 3: a master and a target
// database are made from a DDL fixture, both catalogues are read into
// collections as the reader fills them (packages, roles, grants merged row by
// row, the tables the grants name), the update script runs whole on the
// target, the target's catalogue then matches the master's and a second
// comparison has nothing left to do.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/schema_fb/FirebirdConverge.h"

namespace xds {
namespace {

using test::FirebirdQuery;
using test::Rows;
using test::Texts;

// QueryTexts gives NULL as "", so empty text has to count as 0 here: a NULL RDB$GRANT_OPTION
// becomes option 0. Other text goes to std::stoi, which throws when the text does not start with a
// number.
int Int(const std::string& S) { return S.empty() ? 0 : std::stoi(S); }

// The object kinds of RDB$USER_PRIVILEGES.RDB$USER_TYPE and RDB$OBJECT_TYPE.
std::uint8_t ObjectKindOf(int Code) {
  // A code without a case becomes dboUnknown. For a grantee, that kind ends up in the user class
  // at the end of ReadCatalogue, unless the name is found among the roles.
  switch (Code) {
    case 0: return dboTable;
    case 1: return dboView;
    case 2: return dboTrigger;
    case 5: return dboProcedure;
    case 8: return dboUser;
    case 13: return dboRole;
    case 15: return dboFunction;
    case 18: return dboPackage;
    default: return dboUnknown;
  }
}

// Gives a set with one member, so that rows can be combined with |=. The letter 'M' of a role
// membership has no case and gives the empty set: a role grant is told by its object kind and
// carries no privileges. Empty text is treated as a blank and gives the empty set too.
TGrantPrivileges PrivilegeOf(const std::string& Letter) {
  switch (Letter.empty() ? ' ' : Letter[0]) {
    case 'D': return TGrantPrivileges{gpDelete};
    case 'I': return TGrantPrivileges{gpInsert};
    case 'R': return TGrantPrivileges{gpReferences};
    case 'S': return TGrantPrivileges{gpSelect};
    case 'U': return TGrantPrivileges{gpUpdate};
    case 'X': return TGrantPrivileges{gpExecute};
    default: return {};
  }
}

// Packages, roles, grants and the names and column types of the tables, as
// the reader fills the collection: consecutive grant rows of one grantee,
// object and grant option are one grant, the collection merges the rest,
// and the grant classes follow the grantee's kind.
void ReadCatalogue(const std::string& Path, TObjs& O) {
  O.IBServerOptions.SQLServerVersion = st_Firebird_30;
  O.IBServerOptions.SQLDialect = 3;
  O.IBServerOptions.SetDBCharSet("UTF8");
  // RDB$VIEW_BLR is filled for views, so the NULL test leaves tables alone. A NULL system flag
  // counts as a user's object, here and in the queries below.
  for (const Texts& r : FirebirdQuery(Path, "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL")) {
    auto t = std::make_unique<TTblData>(&O);
    t->SetObjName(r[0]);
    // The pointer is taken before the move empties t, because the columns are added after the
    // table has gone into O.
    TTblData* tbl = t.get();
    EXPECT_TRUE(O.AddObj(std::move(t)));
    // One query per table. The name is quoted as a literal, and the order by position keeps the
    // columns in the table's own order.
    for (const Texts& c : FirebirdQuery(Path, "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(RF.RDB$NULL_FLAG, 0) "
                                      "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                                      "RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = " +
                                          rtl::QuotedStr(r[0]) + " ORDER BY RF.RDB$FIELD_POSITION")) {
      auto f = std::make_unique<TFldData>(&O);
      f->SetObjName(c[0]);
      // Sub-type 0 is passed and no length, precision or scale is read, so a column is known here
      // by name, base type and nullability alone. That is enough for these tests, whose Signature
      // compares tables only by name.
      f->DataType = f->TypeFromIBFieldType(Int(c[1]), 0);
      f->Nullable = c[2] == "0";
      tbl->AddField(std::move(f));
    }
  }
  // The description is a blob, cast to get plain text. The cast fails on the server when a
  // description is longer than 200 characters, so fixtures have to stay below that.
  for (const Texts& r : FirebirdQuery(Path, "SELECT TRIM(RDB$ROLE_NAME), TRIM(RDB$OWNER_NAME), "
                                    "CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$ROLES "
                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$ROLE_NAME")) {
    auto role = std::make_unique<TRolData>(&O);
    role->SetObjName(r[0]);
    role->RoleOwner = r[1];
    role->Description = r[2];
    EXPECT_TRUE(O.AddObj(std::move(role)));
  }
  // Trim is off for this query, and the texts are trimmed below only after their line breaks have
  // been normalized. A package without a body has NULL there, which arrives as "" and leaves Body
  // empty.
  for (const Texts& r : FirebirdQuery(Path, "SELECT TRIM(RDB$PACKAGE_NAME), RDB$PACKAGE_HEADER_SOURCE, "
                                    "RDB$PACKAGE_BODY_SOURCE FROM RDB$PACKAGES "
                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$PACKAGE_NAME", false)) {
    auto p = std::make_unique<TPkgData>(&O);
    p->SetObjName(rtl::Trim(r[0]));
    p->PackageHeader = rtl::Trim(rtl::NormalizeLineBreaks(r[1]));
    p->Body = rtl::Trim(rtl::NormalizeLineBreaks(r[2]));
    EXPECT_TRUE(O.AddObj(std::move(p)));
  }
  // All parts of the UNION need the same columns in the same order. The loop reads them by
  // position, r[0] the grantee to r[6] the object type, and ORDER BY names them by number, so a
  // new column in the middle would shift both.
  const std::string columns =
      " SELECT TRIM(PRV.RDB$USER), PRV.RDB$PRIVILEGE, PRV.RDB$GRANT_OPTION, TRIM(PRV.RDB$RELATION_NAME), "
      "TRIM(PRV.RDB$FIELD_NAME), PRV.RDB$USER_TYPE, PRV.RDB$OBJECT_TYPE, CAST(0 AS INTEGER) SRT";
  // Four sources: role memberships, then privileges on relations, procedures and packages.
  // Comparing the owner with the grantee leaves out what owners hold on their own objects. UNION
  // drops equal rows, so one privilege given by two grantors counts once, as the grantor is not
  // selected. The sort by grantee, column and option brings rows that may fold together close to
  // each other; the object is not a sort key, so MergeGrant has to join what is still apart.
  const std::string sql =
      columns + " FROM RDB$USER_PRIVILEGES PRV WHERE PRV.RDB$OBJECT_TYPE = 13 AND PRV.RDB$USER_TYPE = 8 AND "
                "PRV.RDB$PRIVILEGE = 'M' UNION" +
      columns + " FROM RDB$USER_PRIVILEGES PRV, RDB$RELATIONS REL WHERE PRV.RDB$RELATION_NAME = "
                "REL.RDB$RELATION_NAME AND PRV.RDB$PRIVILEGE <> 'M' AND REL.RDB$OWNER_NAME <> PRV.RDB$USER AND "
                "REL.RDB$SECURITY_CLASS STARTING WITH 'SQL$' AND COALESCE(REL.RDB$SYSTEM_FLAG, 0) = 0 UNION" +
      columns + " FROM RDB$USER_PRIVILEGES PRV, RDB$PROCEDURES PRC WHERE PRV.RDB$OBJECT_TYPE = 5 AND "
                "PRV.RDB$RELATION_NAME = PRC.RDB$PROCEDURE_NAME AND PRV.RDB$PRIVILEGE = 'X' AND "
                "PRC.RDB$OWNER_NAME <> PRV.RDB$USER UNION" +
      columns + " FROM RDB$USER_PRIVILEGES PRV, RDB$PACKAGES PKG WHERE PRV.RDB$OBJECT_TYPE = 18 AND "
                "PRV.RDB$RELATION_NAME = PKG.RDB$PACKAGE_NAME AND PRV.RDB$PRIVILEGE = 'X' AND "
                "PKG.RDB$OWNER_NAME <> PRV.RDB$USER ORDER BY 8, 1, 5, 3";
  // The grant still being built. It belongs to this function until finish moves it into O.
  std::unique_ptr<TGntData> current;
  auto finish = [&O, &current] {
    if (current) O.MergeGrant(std::move(current));
  };
  for (const Texts& r : FirebirdQuery(Path, sql)) {
    const TGrantPrivileges p = PrivilegeOf(r[1]);
    const int option = Int(r[2]);
    // A row can only extend the open grant when grantee, object and option all agree. If neither
    // case below takes it, control falls through and the row starts a new grant.
    if (current && current->Grantee == r[0] && current->GrantObject == r[3] && current->GrantOption == option) {
      if (r[4].empty() && current->Columns.Count() == 0) {
        current->Privileges |= p;
        continue;
      }
      // Columns share a grant only under the same privilege. U on A and then U on B gives UPDATE
      // (A, B), while U on A followed by R on A starts a second grant. IndexOf keeps a column from
      // being listed twice.
      if (!r[4].empty() && current->Privileges == p) {
        if (current->Columns.IndexOf(r[4]) < 0) current->Columns.Add(r[4]);
        continue;
      }
    }
    // Closes the grant before this row. On the first row nothing is open and the call does
    // nothing.
    finish();
    current = std::make_unique<TGntData>(&O);
    current->Grantee = r[0];
    current->GrantObject = r[3];
    current->GranteeKind = ObjectKindOf(Int(r[5]));
    current->ObjectKind = ObjectKindOf(Int(r[6]));
    current->GrantOption = static_cast<std::uint8_t>(option);
    if (!r[4].empty()) current->Columns.Add(r[4]);
    current->Privileges = p;
  }
  // The last grant is still open when the rows run out and would be lost without this call. With
  // no rows at all it does nothing.
  finish();
  O.RekeyGrants();
  for (int i = 0; i < O.Gnt.Count(); ++i) {
    auto* g = static_cast<TGntData*>(O.Gnt.Objects(i));
    const std::uint8_t k = g->GranteeKind;
    // The role lookup comes first, so a grantee found among the roles is a role grant whatever its
    // kind says. It relies on the roles having been added to O above. Kinds that are neither a
    // role nor listed here fall to the user class.
    g->GrantClass = O.FindRole(g->Grantee) != nullptr ? coRoleGrant
                    : k == dboTable || k == dboView || k == dboProcedure || k == dboTrigger ? coObjGrant
                                                                                             : coUserGrant;
  }
}

// What the master and the target must agree on once the script has run.
const std::vector<std::string> Signature = {
    "SELECT 'role', TRIM(RDB$ROLE_NAME), CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$ROLES "
    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2",
    "SELECT 'privilege', TRIM(RDB$USER), RDB$PRIVILEGE, RDB$GRANT_OPTION, TRIM(RDB$RELATION_NAME), "
    "TRIM(RDB$FIELD_NAME), RDB$USER_TYPE, RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES "
    "WHERE RDB$USER <> 'SYSDBA' AND RDB$RELATION_NAME NOT STARTING WITH 'RDB$' "
    "AND RDB$RELATION_NAME NOT STARTING WITH 'MON$' ORDER BY 2, 5, 6, 3, 4",
    "SELECT 'package', TRIM(RDB$PACKAGE_NAME), RDB$PACKAGE_HEADER_SOURCE, RDB$PACKAGE_BODY_SOURCE, "
    "RDB$VALID_BODY_FLAG FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2",
    "SELECT 'table', TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2",
};

using GrantsOnFirebird = test::FirebirdConverge;

TEST_F(GrantsOnFirebird, PackagesMissingChangedAndExtraKeepTheGrantsOnThem) {
  Make("package/fb_packages.sql", ReadCatalogue, true);
  const Texts s = Run.CompareAndRun();
  Texts firstLines;
  // Only the first line of each statement is compared, cut at its CR. A statement of one line has
  // none: find gives npos and substr then keeps the whole text.
  for (const std::string& t : s) firstLines.push_back(t.substr(0, t.find('\r')));
  // The header of the missing package and the one that gains a routine come
  // first, before anything that may call them.
  EXPECT_EQ(firstLines, (Texts{"CREATE OR ALTER PACKAGE P_HEAD", "CREATE OR ALTER PACKAGE P_NEW", "DROP PACKAGE P_OLD",
                               "CREATE OR ALTER PACKAGE P_BODY", "RECREATE PACKAGE BODY P_BODY",
                               "RECREATE PACKAGE BODY P_HEAD", "CREATE OR ALTER PACKAGE P_NOBODY",
                               "DROP PACKAGE BODY P_NOBODY", "RECREATE PACKAGE BODY P_NEW"}))
      << Run.Script;
  ExpectConverged(Signature);
  // Calling a routine of each package shows that the bodies can be executed, which equal source
  // texts in the catalogue would not prove.
  EXPECT_EQ(FirebirdQuery(Target, "SELECT P_HEAD.B(1) || P_NEW.NEWEST() FROM RDB$DATABASE"), (Rows{{"3new"}}));
}

TEST_F(GrantsOnFirebird, RolesAndGrantsOnTablesProceduresAndRoles) {
  Make("grant/fb_roles_grants.sql", ReadCatalogue, true);
  // The order is part of the expectation. T_NEW and R_NEW exist before the grant that names them,
  // and R_OLD is revoked from BOB before the role is dropped. Revokes come before grants: R_KEEP
  // is taken from ALICE and given back WITH ADMIN OPTION, and UPDATE (A, B) is taken from BOB
  // before UPDATE (A) is granted, which leaves him column A only.
  EXPECT_EQ(Run.CompareAndRun(),
            (Texts{"CREATE TABLE T_NEW(ID INTEGER)",
                   "DROP TABLE T_OLD",
                   "/* Role: R_NEW, Owner: SYSDBA */\r\nCREATE ROLE R_NEW",
                   "COMMENT ON ROLE R_NEW IS\r\n'new role'",
                   "COMMENT ON ROLE R_KEEP IS\r\n'keeps'",
                   // In key order; the grant on the dropped T_OLD went with it.
                   "REVOKE R_KEEP FROM ALICE",
                   "REVOKE R_OLD FROM BOB",
                   "REVOKE SELECT ON T_KEEP FROM BOB",
                   "REVOKE SELECT ON T_KEEP FROM DAVE",
                   "REVOKE UPDATE (A, B) ON T_KEEP FROM BOB",
                   "GRANT EXECUTE ON PROCEDURE P_CALC TO R_KEEP",
                   "GRANT INSERT, SELECT ON T_KEEP TO BOB",
                   "GRANT R_KEEP TO ALICE WITH ADMIN OPTION",
                   "GRANT SELECT ON T_NEW TO R_NEW",
                   "GRANT UPDATE (A) ON T_KEEP TO BOB",
                   "DROP ROLE R_OLD"}))
      << Run.Script;
  ExpectConverged(Signature);
  // The script ran on a table holding a row, and the row must still be there unchanged.
  EXPECT_EQ(FirebirdQuery(Target, "SELECT ID || ':' || A || ':' || B FROM T_KEEP"), (Rows{{"1:10:20"}}));
}

}  // namespace
}  // namespace xds
