// Roles, logins and users (see xdsRolData.h): their CREATE and DROP texts
// per server kind; the compare steps are in xdsComp_Rol.
#include "schema/xdsRolData.h"

namespace xds {

namespace {

// Builds the texts that create and drop a role, login or user, choosing first by server kind and
// then by RoleKind and IsAppRole. Nothing is executed and no member changes: each method returns a
// string. GetCreateStatement edits the text GetCreateSQL returns, so it depends on the exact line
// layout of the ASE batches written there. An MS SQL Server user takes AddLoginText and then
// GrantDbAccessText, since access is granted to an existing login; GetCreateSQL returns only the
// first.
const char* const CRLF = "\r\n";

// The N prefix makes a Unicode literal, so characters outside the database code page survive.
std::string MsLiteral(const std::string& Text) { return "N" + QuoteLiteral(Text, dbMSSQL); }

// The comment that heads a statement whose password has to be set.
std::string PasswordComment(const std::string& Name) {
  return "/* " + CommentSafeText("A password must be set for " + Name + ": replace " + PasswordPlaceholder) +
         " */" + CRLF;
}

}  // namespace

std::string TRolData::EffectiveLoginName() const { return LoginName.empty() ? GetObjName() : LoginName; }

std::string TRolData::AddLoginText() const {
  return PasswordComment(EffectiveLoginName()) + "exec sp_addlogin @loginame = " + MsLiteral(EffectiveLoginName()) +
         ", @passwd = " + PasswordPlaceholder;
}

std::string TRolData::GrantDbAccessText() const {
  return "exec sp_grantdbaccess @loginame = " + MsLiteral(EffectiveLoginName()) +
         ", @name_in_db = " + MsLiteral(GetObjName());
}

std::string TRolData::GetCreateSQL() const {
  const std::string& name = GetObjName();
  const TCustomObjs* objs = GetEffectiveObjs();
  switch (GetDatabaseType()) {
    case dbMSSQL: {
      if (RoleKind == rkUser) return AddLoginText();
      if (!IsAppRole) return "exec sp_addrole " + MsLiteral(name);
      // Without effective objects the password stays empty, which leads to the placeholder text
      // just as an unset option does.
      const std::string password =
          objs != nullptr ? objs->MSSQLServerOptions.GetMSSQLCompareOptions()->AppRolePassword : std::string();
      if (password.empty()) return PasswordComment(name) + "exec sp_addapprole " + MsLiteral(name) + ", " + PasswordPlaceholder;
      return "exec sp_addapprole " + MsLiteral(name) + ", " + MsLiteral(password);
    }
    case dbSybaseASE: {
      const std::string lit = QuoteLiteral(name, dbSybaseASE);
      if (RoleKind == rkLogin) {
        const std::string password =
            objs != nullptr ? objs->ASEServerOptions.GetASECompareOptions()->InitialLoginPassword : std::string();
        // The placeholder goes in unquoted while a real password becomes a literal. An existing
        // login skips the whole batch.
        return (password.empty() ? PasswordComment(name) : std::string()) +
               "if (not exists(select name from master.dbo.syslogins where name = " + lit + "))" + CRLF +
               "  begin" + CRLF + "    use master" + CRLF + "    exec sp_addlogin " + QuoteName(name) + ", " +
               (password.empty() ? std::string(PasswordPlaceholder) : QuoteLiteral(password, dbSybaseASE)) + CRLF +
               "  end";
      }
      // Users are looked up in the current database, so this text has no "use master" to undo.
      if (RoleKind == rkUser)
        return "if (not exists(select name from dbo.sysusers where name = " + lit + "))" + CRLF +
               "  exec sp_adduser " + QuoteName(LoginName) + ", " + QuoteName(name);
      return "if (not exists(select name from master.dbo.syssrvroles where name = " + lit + "))" + CRLF +
             "  begin" + CRLF + "    use master" + CRLF + "    create role " + QuoteName(name) + CRLF + "  end";
    }
    default: {
      std::string r;
      // The owner is recorded only in this comment; the CREATE ROLE text does not carry it.
      if (!RoleOwner.empty()) r = "/* " + CommentSafeText("Role: " + name + ", Owner: " + RoleOwner) + " */" + CRLF;
      return r + "CREATE ROLE " + QuoteName(name);
    }
  }
}

std::string TRolData::GetCreateStatement() const {
  std::string r = GetCreateSQL();
  if (GetDatabaseType() != dbSybaseASE || RoleKind == rkUser) return r;
  const TCustomObjs* objs = GetEffectiveObjs();
  const std::string db = objs != nullptr ? objs->ConnectionOptions.DatabaseName : std::string();
  if (db.empty()) return r;
  const std::string end = std::string(CRLF) + "  end";
  // Searching from the end finds the batch's own closing line. Adding 2 steps over its CRLF: for
  // database sales, "\r\n  end" becomes "\r\n    use sales\r\n  end".
  const size_t at = r.rfind(end);
  if (at != std::string::npos) r.insert(at + 2, "    use " + db + CRLF);
  return r;
}

std::string TRolData::GetDropSQL() const {
  const std::string& name = GetObjName();
  switch (GetDatabaseType()) {
    case dbMSSQL: {
      if (RoleKind == rkUser) {
        const TCustomObjs* objs = GetEffectiveObjs();
        const std::string upper = rtl::UpperCase(name);
        // The name is compared in upper case, so "guest" matches too. Without effective objects
        // the version is unknown and the drop is written.
        if (objs != nullptr && objs->MSSQLServerOptions.SQLServerVersion > st_MSSQL2000 &&
            (upper == "SYS" || upper == "GUEST" || upper == "INFORMATION_SCHEMA"))
          return std::string();
        return "exec sp_revokedbaccess @name_in_db = " + MsLiteral(name);
      }
      if (IsAppRole) return "exec sp_dropapprole @rolename = " + MsLiteral(name);
      return "exec sp_droprole @rolename = " + MsLiteral(name);
    }
    case dbSybaseASE:
      // A database user is no role: it goes with sp_dropuser.
      if (RoleKind == rkUser) return "exec sp_dropuser " + QuoteName(name);
      return "DROP ROLE " + QuoteName(name);
    default: return "DROP ROLE " + QuoteName(name);
  }
}

}  // namespace xds
