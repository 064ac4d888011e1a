// TRolData: a role, login or user (one list holds all three). Declares the
// key and the fields the collection's lookups use; its CREATE and DROP texts
// come with the work on roles and grants.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

enum TRoleKind : std::uint8_t { rkRole = 0, rkLogin = 1, rkUser = 2 };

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

  std::string RoleOwner;
  bool IsAppRole = false;
  std::string LoginName;
  std::uint8_t RoleKind = rkRole;  // 0 role, 1 login, 2 user
};

}  // namespace xds
