// Roles, logins, users and grants: their texts per server kind (passwords
// never built in), grant keys, and the role and grant compare steps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "schema/xdsComp_Rol.h"
#include "tests/schema/CompareRig.h"
#include "tests/schema/TableFixture.h"

namespace xds {
namespace {

using test::Compare;
using Texts = std::vector<std::string>;

// Adds a role, login or user to O, which then owns it; the returned pointer is borrowed. The kind
// is set before the object goes in, as it is part of the key name, such as "User: BOB".
TRolData* Role(TObjs& O, const std::string& Name, std::uint8_t Kind = rkRole) {
  auto r = std::make_unique<TRolData>(&O);
  r->SetObjName(Name);
  r->RoleKind = Kind;
  TRolData* p = r.get();
  O.AddObj(std::unique_ptr<TDbObj>(std::move(r)));
  return p;
}

// One row of the role table: how to shape a role named R, and the texts expected from it.
struct RoleCase {
  const char* What;
  TDatabaseType Kind;
  std::uint8_t RoleKind;
  // May be null when the plain role will do. It also gets the collection, because passwords,
  // server version and database name are kept there and not in the role.
  std::function<void(TObjs&, TRolData&)> Set;
  // Null skips both create checks of the row.
  const char* Create;
  const char* Statement;  // GetCreateStatement; nullptr: as Create
  // Compared in each row, so it must not be null; an empty string says that there is no statement
  // to drop the role with.
  const char* Drop;
};

// Start of the comment written when no password is set. The statement then carries <password> for
// the user to replace, so the gap is plain to see in the script.
const char* const kPwdComment = "/* A password must be set for ";

const RoleCase kRoles[] = {
    {"firebird role with owner", dbInterBase, rkRole, [](TObjs&, TRolData& r) { r.RoleOwner = "SYSDBA"; },
     "/* Role: R, Owner: SYSDBA */\r\nCREATE ROLE R", nullptr, "DROP ROLE R"},
    {"postgresql role", dbPostgreSQL, rkRole, [](TObjs&, TRolData& r) { r.SetObjName("Readers"); },
     "CREATE ROLE \"Readers\"", nullptr, "DROP ROLE \"Readers\""},
    {"ms sql role", dbMSSQL, rkRole, nullptr, "exec sp_addrole N'R'", nullptr, "exec sp_droprole @rolename = N'R'"},
    {"ms sql application role, password set", dbMSSQL, rkRole,
     [](TObjs& o, TRolData& r) {
       // This flag turns an ordinary role into an application role, which has its own pair of
       // procedures: sp_addapprole and sp_dropapprole.
       r.IsAppRole = true;
       // The quote in it's has to come out doubled, as N'it''s', or it would end the string early.
       o.MSSQLServerOptions.GetMSSQLCompareOptions()->AppRolePassword = "it's";
     },
     "exec sp_addapprole N'R', N'it''s'", nullptr, "exec sp_dropapprole @rolename = N'R'"},
    {"ms sql application role, no password", dbMSSQL, rkRole, [](TObjs&, TRolData& r) { r.IsAppRole = true; },
     "/* A password must be set for R: replace <password> */\r\nexec sp_addapprole N'R', <password>", nullptr,
     "exec sp_dropapprole @rolename = N'R'"},
    {"ms sql user, login of its own name", dbMSSQL, rkUser, nullptr,
     "/* A password must be set for R: replace <password> */\r\nexec sp_addlogin @loginame = N'R', @passwd = <password>",
     nullptr, "exec sp_revokedbaccess @name_in_db = N'R'"},
    {"ms sql guest after 2000", dbMSSQL, rkUser,
     [](TObjs& o, TRolData& r) {
       // The row renames the role because guest is a special case: SQL Server does not let the
       // guest user be dropped, so the expected drop text is empty.
       r.SetObjName("guest");
       o.MSSQLServerOptions.SQLServerVersion = st_MSSQL2005;
     },
     nullptr, nullptr, ""},
    {"ase login, password set", dbSybaseASE, rkLogin,
     [](TObjs& o, TRolData&) {
       o.ASEServerOptions.GetASECompareOptions()->InitialLoginPassword = "secret1";
       // The login is created in master. GetCreateStatement therefore adds "use sales" before the
       // end, so that the statements after it run in the right database again, while GetCreateSQL
       // leaves it out. The next row sets no database name, and there both texts are the same.
       o.ConnectionOptions.DatabaseName = "sales";
     },
     "if (not exists(select name from master.dbo.syslogins where name = 'R'))\r\n  begin\r\n    use master\r\n"
     "    exec sp_addlogin R, 'secret1'\r\n  end",
     "if (not exists(select name from master.dbo.syslogins where name = 'R'))\r\n  begin\r\n    use master\r\n"
     "    exec sp_addlogin R, 'secret1'\r\n    use sales\r\n  end",
     "DROP ROLE R"},
    {"ase login, no password", dbSybaseASE, rkLogin, nullptr,
     "/* A password must be set for R: replace <password> */\r\n"
     "if (not exists(select name from master.dbo.syslogins where name = 'R'))\r\n  begin\r\n    use master\r\n"
     "    exec sp_addlogin R, <password>\r\n  end",
     nullptr, "DROP ROLE R"},
    {"ase user", dbSybaseASE, rkUser, [](TObjs&, TRolData& r) { r.LoginName = "L"; },
     "if (not exists(select name from dbo.sysusers where name = 'R'))\r\n  exec sp_adduser L, R", nullptr,
     "exec sp_dropuser R"},
    {"ase role", dbSybaseASE, rkRole, [](TObjs& o, TRolData&) { o.ConnectionOptions.DatabaseName = "sales"; },
     "if (not exists(select name from master.dbo.syssrvroles where name = 'R'))\r\n  begin\r\n    use master\r\n"
     "    create role R\r\n  end",
     "if (not exists(select name from master.dbo.syssrvroles where name = 'R'))\r\n  begin\r\n    use master\r\n"
     "    create role R\r\n    use sales\r\n  end",
     "DROP ROLE R"},
};

TEST(RoleTexts, PerServerKindAndRoleKind) {
  for (const RoleCase& c : kRoles) {
    SCOPED_TRACE(c.What);
    // Each row gets a collection of its own, so an option set by one row, such as a password,
    // cannot reach the next.
    TObjs o;
    o.SetDatabaseType(c.Kind);
    TRolData* r = Role(o, "R", c.RoleKind);
    // Set runs after the role was added, and an empty function must not be called: std::function
    // would throw.
    if (c.Set) c.Set(o, *r);
    if (c.Create != nullptr) {
      EXPECT_EQ(r->GetCreateSQL(), c.Create);
      // Where the row gives no Statement, both methods have to return the same text.
      EXPECT_EQ(r->GetCreateStatement(), c.Statement != nullptr ? c.Statement : c.Create);
    }
    EXPECT_EQ(r->GetDropSQL(), c.Drop);
  }
}

TEST(RoleTexts, MsSqlUserStatementsNameItsLogin) {
  TObjs o;
  o.SetDatabaseType(dbMSSQL);
  TRolData* u = Role(o, "BOB", rkUser);
  // Login and user differ here, which shows which name goes where: the login alone in sp_addlogin,
  // both in sp_grantdbaccess. With no LoginName, as in the table above, the user's own name serves
  // as the login.
  u->LoginName = "DOMAIN_BOB";
  EXPECT_EQ(u->AddLoginText(), std::string(kPwdComment) + "DOMAIN_BOB: replace <password> */\r\n"
                               "exec sp_addlogin @loginame = N'DOMAIN_BOB', @passwd = <password>");
  EXPECT_EQ(u->GrantDbAccessText(), "exec sp_grantdbaccess @loginame = N'DOMAIN_BOB', @name_in_db = N'BOB'");
  EXPECT_EQ(u->GetKeyName(), "User: BOB");
}

// --- grants ------------------------------------------------------------------

TGntData* Grant(TObjs& O, const std::string& Object, std::uint8_t ObjectKind, const std::string& Grantee,
                std::initializer_list<std::uint8_t> Privileges) {
  // Builds a grant to a user and hands it to the collection. g is empty after the move, so the
  // pointer MergeGrant returns is the only way to reach the grant; the tests check it for null
  // before they change it.
  auto g = std::make_unique<TGntData>(&O);
  g->GrantObject = Object;
  g->ObjectKind = ObjectKind;
  g->Grantee = Grantee;
  g->GranteeKind = dboUser;
  for (std::uint8_t p : Privileges) g->Privileges.Include(p);
  return static_cast<TGntData*>(O.MergeGrant(std::move(g)));
}

// One row of the grant table. Set changes a grant of SELECT on table T to user U, and the two
// texts are what it must then give.
struct GrantCase {
  const char* What;
  TDatabaseType Kind;
  // Called without a check, so unlike in RoleCase each row has to supply one.
  std::function<void(TGntData&)> Set;
  const char* Grant;
  // An empty string says that the grant has no REVOKE text.
  const char* Revoke;
};

// The order here does not matter: privileges form a set, and the texts list them in an order of
// their own, DELETE, INSERT, SELECT, UPDATE, REFERENCES. Some server kinds fold the full five into
// ALL.
const std::initializer_list<std::uint8_t> kFive = {gpInsert, gpUpdate, gpDelete, gpSelect, gpReferences};

void Five(TGntData& G) {
  for (std::uint8_t p : kFive) G.Privileges.Include(p);
}

// The starting grant already holds SELECT. Rows that call Include add to it; rows that want other
// privileges alone assign a whole new set, or SELECT would stay in the text.
const GrantCase kGrants[] = {
    {"firebird table, all five", dbInterBase, Five, "GRANT ALL ON T TO U", "REVOKE ALL ON T FROM U"},
    // A Firebird view's grants read as table grants; a view object gets the single words on REVOKE.
    {"firebird view, all five", dbInterBase, [](TGntData& g) { Five(g); g.ObjectKind = dboView; },
     "GRANT ALL ON T TO U", "REVOKE DELETE, INSERT, SELECT, UPDATE, REFERENCES ON T FROM U"},
    {"all and execute", dbInterBase, [](TGntData& g) { g.Privileges.Include(gpAll); g.Privileges.Include(gpExecute); },
     "GRANT ALL, EXECUTE ON T TO U", "REVOKE ALL, EXECUTE ON PROCEDURE T FROM U"},
    {"procedure to a procedure", dbInterBase,
     [](TGntData& g) {
       // The object's kind puts PROCEDURE before T, and the grantee's kind puts it before U. Each
       // is set on its own.
       g.ObjectKind = dboProcedure;
       g.Privileges = TGrantPrivileges{gpExecute};
       g.GranteeKind = dboProcedure;
     },
     "GRANT EXECUTE ON PROCEDURE T TO PROCEDURE U", "REVOKE EXECUTE ON PROCEDURE T FROM PROCEDURE U"},
    {"firebird package to a package, grant option", dbInterBase,
     [](TGntData& g) {
       g.ObjectKind = dboPackage;
       g.Privileges = TGrantPrivileges{gpExecute};
       g.GranteeKind = dboPackage;
       // The option shows only in the GRANT. Revoking the privilege on Firebird takes the option
       // with it, so the REVOKE needs no word for it.
       g.GrantOption = 1;
     },
     "GRANT EXECUTE ON PACKAGE T TO PACKAGE U WITH GRANT OPTION", "REVOKE EXECUTE ON PACKAGE T FROM PACKAGE U"},
    {"firebird table to a function, columns", dbInterBase,
     [](TGntData& g) {
       g.Privileges = TGrantPrivileges{gpUpdate};
       // The column list follows the privilege in both statements, so the REVOKE takes back the
       // same columns that were granted.
       g.Columns.Add("A");
       g.Columns.Add("B");
       g.GranteeKind = dboFunction;
     },
     "GRANT UPDATE (A, B) ON T TO FUNCTION U", "REVOKE UPDATE (A, B) ON T FROM FUNCTION U"},
    // Firebird stores WITH ADMIN OPTION as grant option 2.
    {"firebird role membership with admin option", dbInterBase,
     [](TGntData& g) {
       g.ObjectKind = dboRole;
       // A role membership has no privileges and no ON: the role's name stands where the privilege
       // words would be.
       g.Privileges = {};
       g.GrantOption = 2;
     },
     "GRANT T TO U WITH ADMIN OPTION", "REVOKE T FROM U"},
    {"only a privilege no word stands for", dbInterBase, [](TGntData& g) { g.Privileges = TGrantPrivileges{gpCreateSession}; },
     "GRANT  ON T TO U", ""},
    // ALL grants more than the five on these servers: the five are listed.
    {"postgresql table, all five", dbPostgreSQL, Five,
     "GRANT DELETE, INSERT, SELECT, UPDATE, REFERENCES ON \"T\" TO \"U\"",
     "REVOKE DELETE, INSERT, SELECT, UPDATE, REFERENCES ON \"T\" FROM \"U\""},
    {"mysql grant option", dbMySQL,
     [](TGntData& g) {
       g.Privileges = TGrantPrivileges{gpSelect};
       // MySQL treats the grant option as a privilege of its own, which would outlive a REVOKE of
       // SELECT alone. The REVOKE therefore names it too.
       g.GrantOption = 1;
     },
     "GRANT SELECT ON T TO U WITH GRANT OPTION", "REVOKE SELECT, GRANT OPTION ON T FROM U"},
    {"mysql procedure, grant option", dbMySQL,
     [](TGntData& g) {
       // For a routine the grant option comes before EXECUTE in the REVOKE, while for a table it
       // follows the privileges.
       g.ObjectKind = dboProcedure;
       g.Privileges = TGrantPrivileges{gpExecute};
       g.GrantOption = 1;
     },
     "GRANT EXECUTE ON PROCEDURE T TO U WITH GRANT OPTION", "REVOKE GRANT OPTION, EXECUTE ON PROCEDURE T FROM U"},
    {"mysql function", dbMySQL,
     [](TGntData& g) {
       // MySQL keeps functions and procedures apart, so the word before T has to follow the kind.
       g.ObjectKind = dboFunction;
       g.Privileges = TGrantPrivileges{gpExecute};
     },
     "GRANT EXECUTE ON FUNCTION T TO U", "REVOKE EXECUTE ON FUNCTION T FROM U"},
    {"firebird function", dbInterBase,
     [](TGntData& g) {
       g.ObjectKind = dboFunction;
       g.Privileges = TGrantPrivileges{gpExecute};
     },
     "GRANT EXECUTE ON FUNCTION T TO U", "REVOKE EXECUTE ON FUNCTION T FROM U"},
    {"ms sql table, all five, grant option", dbMSSQL, [](TGntData& g) { Five(g); g.GrantOption = 1; },
     "GRANT ALL ON T TO U WITH GRANT OPTION", "REVOKE ALL ON T FROM U CASCADE"},
    {"ms sql view, all five", dbMSSQL, [](TGntData& g) { Five(g); g.ObjectKind = dboView; }, "GRANT ALL ON T TO U",
     "REVOKE DELETE, INSERT, SELECT, UPDATE, REFERENCES ON T FROM U"},
    {"ms sql procedure", dbMSSQL, [](TGntData& g) { g.ObjectKind = dboProcedure; g.Privileges = TGrantPrivileges{gpExecute}; },
     "GRANT EXECUTE ON T TO U", "REVOKE EXECUTE ON T FROM U"},
    {"ms sql connect", dbMSSQL, [](TGntData& g) { g.Privileges = TGrantPrivileges{gpConnect}; },
     "GRANT CONNECT TO T AS U", ""},
    {"ms sql statement permissions", dbMSSQL,
     [](TGntData& g) {
       // Statement permissions belong to the database and not to an object. With no object name
       // both statements leave out the ON part.
       g.GrantObject.clear();
       g.ObjectKind = dboUnknown;
       g.Privileges = TGrantPrivileges{gpCreateTable, gpCreateView, gpBackupDatabase};
     },
     "GRANT CREATE TABLE, CREATE VIEW, BACKUP DATABASE TO U", "REVOKE CREATE TABLE, CREATE VIEW, BACKUP DATABASE FROM U"},
    {"ase table, all five", dbSybaseASE, Five, "GRANT DELETE, INSERT, SELECT, UPDATE, REFERENCES ON T TO U",
     "REVOKE DELETE, INSERT, SELECT, UPDATE, REFERENCES ON T FROM U"},
    {"ase role membership", dbSybaseASE, [](TGntData& g) { g.ObjectKind = dboRole; g.Privileges = {}; },
     "GRANT ROLE T TO U", "REVOKE ROLE T FROM U"},
    {"oracle object privileges", dbOracle, [](TGntData& g) { g.Privileges = TGrantPrivileges{gpSelect, gpExecute}; },
     "GRANT SELECT, EXECUTE ON T TO U", "REVOKE SELECT, EXECUTE ON PROCEDURE T FROM U"},
    {"oracle system privileges", dbOracle,
     [](TGntData& g) {
       g.GrantObject.clear();
       g.ObjectKind = dboUnknown;
       // CREATE SESSION is named first here but comes second in the text, which again shows that
       // the text sets the order.
       g.Privileges = TGrantPrivileges{gpCreateSession, gpCreateDatabaseLink, gpUnlimitedTablespace};
     },
     "GRANT CREATE DATABASE LINK, CREATE SESSION, UNLIMITED TABLESPACE TO U", ""},
    {"oracle text as read", dbOracle, [](TGntData& g) { g.GrantText = "DBA TO SCOTT"; g.Privileges = {}; }, "GRANT DBA TO SCOTT", ""},
};

TEST(GrantTexts, GrantAndRevokePerServerKind) {
  for (const GrantCase& c : kGrants) {
    SCOPED_TRACE(c.What);
    TObjs o;
    o.SetDatabaseType(c.Kind);
    o.IBServerOptions.SQLDialect = 3;
    // The upper-case T and U need no quotes on Firebird, Oracle and the like. PostgreSQL folds
    // unquoted names to lower case, which is why its row expects "T" and "U" in quotes.
    TGntData* g = Grant(o, "T", dboTable, "U", {gpSelect});
    // ASSERT ends the test here, so a null grant is not passed on to Set.
    ASSERT_NE(g, nullptr);
    // The grant is changed after it was merged. Its texts come from its present fields, so they
    // follow the change.
    c.Set(*g);
    EXPECT_EQ(g->GetCreateSQL(), c.Grant);
    EXPECT_EQ(g->GetDropSQL(), c.Revoke);
  }
}

TEST(GrantTexts, AGrantThatNamesNoPrivilegeHasNoStatement) {
  TObjs o;
  o.SetDatabaseType(dbInterBase);
  // GetCreateStatement returns nothing when no privilege has a word, whereas GetCreateSQL gives
  // "GRANT  ON T TO U" for the same grant in the table above. An empty result keeps such a text
  // out of the script.
  TGntData* g = Grant(o, "T", dboTable, "U", {gpCreateSession});
  EXPECT_EQ(g->GetCreateStatement(), "");
  // SELECT does not apply to a procedure, so it counts as no privilege at all. After EXECUTE is
  // added the statement names only that, though SELECT is still in the set.
  TGntData* p = Grant(o, "P", dboProcedure, "U", {gpSelect});
  EXPECT_EQ(p->GetCreateStatement(), "");
  p->Privileges.Include(gpExecute);
  EXPECT_EQ(p->GetCreateStatement(), "GRANT EXECUTE ON PROCEDURE P TO U");
}

// PostgreSQL keeps functions and procedures apart: a grant on a routine
// names the routine's kind, found in the collection when the grant's kind
// does not tell; a routine named by its key keeps its argument types.
TEST(GrantTexts, PostgreSQLRoutinesByTheirKind) {
  TObjs o;
  o.SetDatabaseType(dbPostgreSQL);
  // Adds a routine of schema S with one parameter per entry of Types. The parameters matter
  // because two routines may share a name and differ only in them.
  auto routine = [&](const std::string& Name, bool Function, const std::vector<std::string>& Types) {
    auto p = std::make_unique<TPrcData>(&o);
    p->SetObjName(Name);
    p->SetSchemaName("S");
    p->IsFunction = Function;
    for (const std::string& t : Types) {
      auto f = std::make_unique<TFldData>(&o);
      f->SetObjType(dboParam);
      // Any entry other than "integer" gets the second type. The length of 10 shows only there:
      // the keys below read f(integer) but f(varchar(10)).
      f->DataType = t == "integer" ? 1 : 14;
      f->Length = 10;
      p->AddParam(std::move(f), false);
    }
    // Both routines named f have to be accepted, so the argument types must be part of what tells
    // them apart.
    EXPECT_TRUE(o.AddObj(std::move(p)));
  };
  routine("f", true, {"integer"});
  routine("f", true, {"varchar"});
  routine("g", true, {});
  routine("p", false, {"integer"});
  // The first case gives the wrong kind on purpose: g is asked for as a procedure, found as a
  // function without its schema being named, and written as FUNCTION. In the keys with arguments
  // only the schema S is quoted; the argument list has to stay outside the quotes.
  const struct {
    const char* Object;
    std::uint8_t Kind;
    const char* Grant;
    const char* Revoke;
  } cases[] = {
      {"g", dboProcedure, "GRANT EXECUTE ON FUNCTION g TO u", "REVOKE EXECUTE ON FUNCTION g FROM u"},
      {"p", dboProcedure, "GRANT EXECUTE ON PROCEDURE p TO u", "REVOKE EXECUTE ON PROCEDURE p FROM u"},
      {"S.f(integer)", dboProcedure, "GRANT EXECUTE ON FUNCTION \"S\".f(integer) TO u",
       "REVOKE EXECUTE ON FUNCTION \"S\".f(integer) FROM u"},
      {"S.f(varchar(10))", dboFunction, "GRANT EXECUTE ON FUNCTION \"S\".f(varchar(10)) TO u",
       "REVOKE EXECUTE ON FUNCTION \"S\".f(varchar(10)) FROM u"},
      // A routine the collection lacks goes by the grant's kind.
      {"h(integer)", dboFunction, "GRANT EXECUTE ON FUNCTION h(integer) TO u",
       "REVOKE EXECUTE ON FUNCTION h(integer) FROM u"},
      {"q", dboProcedure, "GRANT EXECUTE ON PROCEDURE q TO u", "REVOKE EXECUTE ON PROCEDURE q FROM u"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Object);
    // All cases share one collection, as the routines must be there to be looked up. The object
    // names differ, so no grant falls on another's key.
    TGntData* g = Grant(o, c.Object, c.Kind, "u", {gpExecute});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetCreateSQL(), c.Grant);
    EXPECT_EQ(g->GetDropSQL(), c.Revoke);
  }
}

TEST(GrantTexts, KeyOfADialect3GrantCarriesNoQuotes) {
  TObjs o;
  o.SetDatabaseType(dbInterBase);
  o.IBServerOptions.SQLDialect = 3;
  TGntData* g = Grant(o, "Orders", dboTable, "u", {gpSelect});
  // The column is added after the merge. GetKeyName, built on demand, shows it, but the key kept
  // in the list is still the one from the time of merging.
  g->Columns.Add("Qty");
  EXPECT_EQ(g->GetCreateSQL(), "GRANT SELECT (\"Qty\") ON \"Orders\" TO \"u\"");
  EXPECT_EQ(g->GetKeyName(), "GRANT SELECT (Qty) ON Orders TO u");
  EXPECT_EQ(o.Gnt.Strings(0), "GRANT SELECT ON Orders TO u");
  // Asked for once more after the key: building a key without quotes must not leave quoting
  // switched off for later statements.
  EXPECT_EQ(g->GetCreateSQL(), "GRANT SELECT (\"Qty\") ON \"Orders\" TO \"u\"");
}

// --- role steps --------------------------------------------------------------

TEST(RoleSteps, RolesLoginsAndUsersInThreePassesWithDescriptions) {
  Compare c(dbInterBase);
  // With this mode descriptions are written as COMMENT ON statements, so each Description below
  // shows up in the script.
  c.master.IBServerOptions.GetIBCompareOptions()->UpdateDescriptionMode = udComment;
  for (TRolData* r : {Role(c.master, "R_NEW"), Role(c.master, "L_NEW", rkLogin), Role(c.master, "U_NEW", rkUser)})
    c.MarkNew(r);
  c.master.FindRole("R_NEW")->Description = "new";
  TRolData* m = Role(c.master, "R_SAME");
  m->Description = "changed";
  // The pair differs only in its description, so AlterRoles writes the comment alone, without
  // creating or dropping anything and without a heading.
  Compare::Pair(m, Role(c.target, "R_SAME"));
  Role(c.target, "R_OLD");
  Role(c.target, "U_OLD", rkUser);
  c.master.UseTargetDialect = true;
  // New roles come first, then logins, then users. Dropping goes the other way, users before
  // roles, and a kind with nothing to write gets no heading.
  CreateMissingRoles(c.cmp);
  AlterRoles(c.cmp);
  DropExtraRoles(c.cmp);
  EXPECT_EQ(c.Script(), (Texts{"/* Creating roles */", "CREATE ROLE R_NEW", "COMMENT ON ROLE R_NEW IS\r\n'new'", "",
                               "/* Creating logins */", "CREATE ROLE L_NEW", "", "/* Creating users */",
                               "CREATE ROLE U_NEW", "", "COMMENT ON ROLE R_SAME IS\r\n'changed'",
                               "/* Dropping users */", "DROP ROLE U_OLD", "", "/* Dropping roles */", "DROP ROLE R_OLD",
                               ""}));
}

TEST(RoleSteps, MsSqlUserGetsItsLoginAndAccessAndOnlyUsersAreDropped) {
  Compare c(dbMSSQL);
  c.cmp.DatabaseType = dbMSSQL;
  // BOB has no login name, so the login takes his own. It has to be added before sp_grantdbaccess,
  // which needs an existing login.
  c.MarkNew(Role(c.master, "BOB", rkUser));
  // Nothing in the expected script mentions this role: on SQL Server the drop step handles users
  // only.
  Role(c.target, "OLD_ROLE");
  Role(c.target, "OLD_USER", rkUser);
  c.master.UseTargetDialect = true;
  CreateMissingRoles(c.cmp);
  DropExtraRoles(c.cmp);
  EXPECT_EQ(c.Script(),
            (Texts{"/* Creating users */",
                   "/* A password must be set for BOB: replace <password> */\r\n"
                   "exec sp_addlogin @loginame = N'BOB', @passwd = <password>",
                   "exec sp_grantdbaccess @loginame = N'BOB', @name_in_db = N'BOB'", "", "/* Dropping users */",
                   "exec sp_revokedbaccess @name_in_db = N'OLD_USER'", ""}));
}

// --- grant steps -------------------------------------------------------------

TEST(GrantSteps, AChangedGrantIsRevokedAndGrantedAgain) {
  // MS SQL Server keys ignore case: the two grants pair, their texts differ.
  Compare c(dbMSSQL);
  c.cmp.DatabaseType = dbMSSQL;
  TGntData* m = Grant(c.master, "T", dboTable, "U", {gpSelect});
  TGntData* t = Grant(c.target, "t", dboTable, "U", {gpSelect});
  Compare::Pair(m, t);
  // An equal pair, which must add neither a REVOKE nor a GRANT.
  TGntData* same = Grant(c.master, "S", dboTable, "U", {gpInsert});
  Compare::Pair(same, Grant(c.target, "S", dboTable, "U", {gpInsert}));
  Grant(c.target, "X", dboTable, "U", {gpCreateSession});  // names no privilege: no REVOKE
  c.master.UseTargetDialect = true;
  // The revoke has to run first. To the server T and t are the same table here, so a REVOKE after
  // the GRANT would take the new privilege away again. It uses the target's spelling, the GRANT
  // the master's.
  DropExtraGrants(c.cmp);
  CreateMissingGrants(c.cmp);
  EXPECT_EQ(c.Script(), (Texts{"/* DROP: -- GRANT SELECT ON t TO U */", "REVOKE SELECT ON t FROM U", "",
                               "/* Create(Add) Crant */", "GRANT SELECT ON T TO U", ""}));
}

TEST(GrantSteps, GrantClassesOutsideTheCompareSetAreLeftAlone) {
  Compare c(dbInterBase);
  // Takes user grants out of the comparison. The steps must then pass over them on both sides: the
  // new one in the master is not granted, and the extra one in the target is not revoked.
  c.cmp.CompareObjects.Exclude(coUserGrant);
  TGntData* m = Grant(c.master, "T", dboTable, "U", {gpSelect});
  m->GrantClass = coUserGrant;
  c.MarkNew(m);
  Grant(c.target, "T", dboTable, "V", {gpSelect})->GrantClass = coUserGrant;
  TGntData* r = Grant(c.target, "T", dboTable, "R", {gpSelect});
  // Role grants are still compared, so this extra grant is revoked, which shows that the steps do
  // run and skip by class.
  r->GrantClass = coRoleGrant;
  DropExtraGrants(c.cmp);
  CreateMissingGrants(c.cmp);
  EXPECT_EQ(c.Script(), (Texts{"/* DROP: -- GRANT SELECT ON T TO R */", "REVOKE SELECT ON T FROM R", ""}));
}

TEST(GrantSteps, GrantsOnADroppedObjectAreNotRevokedAndAreGrantedAgain) {
  // Both servers get the same script and the same grants, and only the expected result differs.
  for (TDatabaseType kind : {dbInterBase, dbMySQL}) {
    SCOPED_TRACE(kind);
    Compare c(kind);
    c.cmp.DatabaseType = kind;
    // The script dropped T (and made it again) and dropped OLD.
    c.exec.Add("DROP TABLE T", stStatement, "T", dboTable, odbDrop);
    // The new table T starts without privileges on Firebird. The grant has to be given again,
    // although master and target agree on it.
    c.exec.Add("CREATE TABLE T (ID INTEGER)", stStatement, "T", dboTable, odbCreate);
    c.exec.Add("DROP TABLE OLD", stStatement, "OLD", dboTable, odbDrop);
    // Counts the statements put in by hand, so they can be cut off below and only the output of
    // the two steps is compared.
    const int header = c.exec.GetStatementsCount();
    // An equal pair would normally write nothing; only the drop of T recorded in the script makes
    // it count as lost.
    TGntData* m = Grant(c.master, "T", dboTable, "U", {gpSelect});
    Compare::Pair(m, Grant(c.target, "T", dboTable, "U", {gpSelect}));
    // An extra grant on a table that is gone. On Firebird it went with the table, and a REVOKE
    // would fail because OLD no longer exists.
    Grant(c.target, "OLD", dboTable, "U", {gpSelect});
    c.master.UseTargetDialect = true;
    // The steps look in the script for drops of the granted object, so they have to run after the
    // table steps have written theirs.
    DropExtraGrants(c.cmp);
    CreateMissingGrants(c.cmp);
    Texts script = c.Script();
    script.erase(script.begin(), script.begin() + header);
    if (kind == dbMySQL)  // MySQL keeps privileges when a table is dropped
      EXPECT_EQ(script, (Texts{"/* DROP: -- GRANT SELECT ON OLD TO U */", "REVOKE SELECT ON OLD FROM U", ""}));
    else
      EXPECT_EQ(script, (Texts{"/* Create(Add) Crant */", "GRANT SELECT ON T TO U", ""}));
  }
}

TEST(GrantSteps, TwoMasterGrantsReachingOneTargetGrantAreReportedNotMerged) {
  // A master with case-sensitive identifiers keeps "T" and "t" apart; the
  // target's list folds them to one key.
  test::CompareRig rig(dbMSSQL);
  // The grants are filled in through callbacks because this test runs the whole comparison, from
  // extraction on, and does not call single steps on ready collections.
  rig.mx.Fill = [](TObjs& O) {
    // Has to be set before the grants are added, or the second one would fall on the key of the
    // first and there would be no clash to report.
    O.MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers = true;
    Grant(O, "T", dboTable, "U", {gpSelect});
    Grant(O, "t", dboTable, "U", {gpSelect});
  };
  // No such option is set here, so the target folds case, and both master grants reach its single
  // key.
  rig.tx.Fill = [](TObjs& O) { Grant(O, "T", dboTable, "U", {gpSelect}); };
  rig.diff.ExtractAndCompareDatabases();
  // Keeps just the texts that mention GRANT, so headings and other statements of the full run do
  // not matter here.
  Texts grants;
  for (const std::string& s : rig.Texts())
    if (s.find("GRANT") != std::string::npos) grants.push_back(s);
  // The message is the sole text with GRANT in it. The grant on T equals the target's and needs no
  // statement, and the one on t is left out, so its privileges do not end up in the other grant
  // unnoticed.
  EXPECT_EQ(grants, (Texts{"/* GRANT SELECT ON t TO U and GRANT SELECT ON T TO U reach the same key GRANT SELECT ON T "
                           "TO U of the target: GRANT SELECT ON t TO U is left out */"}));
  // The clash is also counted once among the warnings, so it can be noticed without reading the
  // script.
  EXPECT_EQ(rig.diff.WrnScript.Count(), 1);
}

}  // namespace
}  // namespace xds
