// TRolData: a role, a login or a database user (one list holds all three,
// keyed "Role: ", "Login: " or "User: " and the name). Writes the CREATE and
// DROP texts of each server kind: CREATE ROLE, the MS SQL Server system
// procedures, the ASE batches that test for the login, user or role first.
// Roles have no ALTER: a changed description is the only change written
// (schema/xdsComp_Rol.h).
//
// Passwords: an ASE login's initial password and an MS SQL application
// role's password are the settings InitialLoginPassword and AppRolePassword
// of the server's compare options, with no built-in value. A login the text
// would create without one, and the MS SQL user form (which creates its
// login), get the placeholder <password> with a comment saying that a
// password must be set; a script run as written then fails there rather
// than create a login anyone could guess.
#pragma once

#include <cstdint>
#include <string>

#include "core/xdsClasses.h"

namespace xds {

enum TRoleKind : std::uint8_t { rkRole = 0, rkLogin = 1, rkUser = 2 };

// The text that stands for a password that has to be set.
inline constexpr const char* PasswordPlaceholder = "<password>";

class TRolData : public TDbObj {
 public:
  explicit TRolData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboRole; }
  const char* ClassName() const override { return "TRolData"; }
  TKindList GetKindList() const override { return klRol; }
  // "Role: ", "Login: " or "User: " and the name: one name gives three objects.
  std::string GetKeyName() const override {
    const char* p = RoleKind == rkLogin ? "Login: " : RoleKind == rkUser ? "User: " : "Role: ";
    return p + GetObjName();
  }

  std::string GetCreateSQL() const override;
  // ASE logins and roles: the CREATE text with "use" and the database
  // inserted before the batch's "end", so the script returns to its
  // database; everything else the CREATE text.
  std::string GetCreateStatement() const override;
  // MS SQL Server: sp_revokedbaccess, sp_dropapprole or sp_droprole (empty
  // for the built-in users after SQL Server 2000); ASE users sp_dropuser;
  // else DROP ROLE.
  std::string GetDropSQL() const override;

  // MS SQL Server users: the login and the database access, the two
  // statements that create a user.
  std::string AddLoginText() const;
  std::string GrantDbAccessText() const;
  // The login of a user: LoginName, or the user's own name without one.
  std::string EffectiveLoginName() const;

  std::string RoleOwner;           // InterBase/Firebird owner; MS SQL user: its role or group
  bool IsAppRole = false;          // MS SQL application role
  std::string LoginName;           // login of a user (MS SQL, ASE)
  std::uint8_t RoleKind = rkRole;  // 0 role, 1 login, 2 user
};

}  // namespace xds
