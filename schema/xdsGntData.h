// TGntData: a grant of privileges (or of a role) to a grantee. Declares the
// fields and the merge rule that the collection's grant merging uses; its
// GRANT and REVOKE texts (and the key built from them) come with the work on
// roles and grants.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

// 48 privilege bits; bit n is privilege n of the grant privilege table.
using TGrantPrivileges = rtl::Set<std::uint8_t, std::uint64_t>;

class TGntData : public TDbObj {
 public:
  explicit TGntData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboGrant; }
  const char* ClassName() const override { return "TGntData"; }
  TKindList GetKindList() const override { return klGnt; }
  // Same object and object kind, grantee and grantee kind, and grant
  // option: without column lists the
  // privileges are united; with column lists and equal privileges the
  // missing columns are appended.
  bool MergeGrantInto(TDbObj& Existing) override;
  // Object, object kind, grantee, grantee kind and grant option.
  std::string GetMergeKey() const override;

  std::string GrantText;
  TGrantPrivileges Privileges;
  std::string Grantee;
  std::uint8_t GranteeKind = 0;  // TDbObject of the grantee, 0 for a plain user
  std::string GrantObject;
  std::uint8_t ObjectKind = 0;   // TDbObject of GrantObject
  std::uint8_t GrantOption = 0;  // 1 = WITH GRANT (ADMIN) OPTION
  rtl::TStringList Columns;      // column-level privilege columns, in order
  TCmpObjType GrantClass = coGrant;
};

}  // namespace xds
