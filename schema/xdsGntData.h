// TGntData: one grant: privileges on an object (or statement and system
// privileges without object, or membership in a role) given to a grantee.
// Writes the GRANT and REVOKE texts of each server kind; the GRANT text is
// also the grant's key, so two grants are the same grant exactly when they
// grant the same privileges on the same object to the same grantee in the
// same way. Several catalogue rows of one grant are merged by the
// collection's MergeGrant through MergeGrantInto. Compare steps:
// schema/xdsComp_Rol.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/xdsClasses.h"

namespace xds {

// 48 privilege bits; bit n is privilege n of the grant privilege table.
using TGrantPrivileges = rtl::Set<std::uint8_t, std::uint64_t>;

// The privilege bits (bit 8 and bits 43 to 47 are not used).
enum TGrantPrivilege : std::uint8_t {
  gpAll = 0,
  gpInsert = 1,
  gpUpdate = 2,
  gpDelete = 3,
  gpSelect = 4,
  gpExecute = 5,
  gpReferences = 6,
  gpConnect = 7,
  gpCreateDatabaseLink = 9,
  gpCreateSequence = 10,
  gpCreateSession = 11,
  gpCreateTrigger = 12,
  gpCreateProcedure = 13,
  gpCreateType = 14,
  gpCreateSynonym = 15,
  gpCreatePublicSynonym = 16,
  gpDropSynonym = 17,
  gpDropPublicSynonym = 18,
  gpCreateTable = 19,
  gpCreateView = 20,
  gpCreateIndextype = 21,
  gpCreateRule = 22,
  gpCreateDefault = 23,
  gpCreateFunction = 24,
  gpCreateDatabase = 25,
  gpBackupDatabase = 26,
  gpBackupLog = 27,
  gpDumpDatabase = 28,
  gpDumpTransaction = 29,
  gpViewAnyDatabase = 30,
  gpTruncateTable = 31,
  gpUpdateStatistics = 32,
  gpDeleteStatistics = 33,
  gpUnlimitedTablespace = 34,
  gpDropTable = 35,
  gpDropView = 36,
  gpDropTrigger = 37,
  gpDropProcedure = 38,
  gpDropSequence = 39,
  gpDropType = 40,
  gpDropIndextype = 41,
  gpForceAnyTransaction = 42,
};
static_assert(gpForceAnyTransaction == 42);

// The SQL words of a privilege bit; empty for the unused bits.
const char* GrantPrivilegeWord(std::uint8_t Bit);

class TGntData : public TDbObj {
 public:
  explicit TGntData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboGrant; }
  const char* ClassName() const override { return "TGntData"; }
  TKindList GetKindList() const override { return klGnt; }
  // Same object and object kind, grantee and grantee kind, and grant
  // option: without column lists the privileges are united; with column
  // lists and equal privileges the missing columns are appended.
  bool MergeGrantInto(TDbObj& Existing) override;
  // Object, object kind, grantee, grantee kind and grant option.
  std::string GetMergeKey() const override;

  // The GRANT text with no InterBase/Firebird quoting (as in SQL dialect 1),
  // so keys carry no dialect-3 quotes.
  std::string GetKeyName() const override;
  // The GRANT text of the effective server kind: Oracle OracleGrantText, MS
  // SQL Server and ASE ServerGrantText, every other kind the generic text.
  std::string GetCreateSQL() const override;
  // The GRANT text; empty when it would name no privilege, so that no
  // statement is written for it.
  std::string GetCreateStatement() const override;
  // The REVOKE text; empty when its privilege list would be empty. A grant
  // made with grant (admin) option is revoked whole, the option with it.
  std::string GetDropSQL() const override;
  // Names are quoted, except in the key of an InterBase/Firebird grant.
  std::string QuoteName(const std::string& Name) const override;

  // " (" and the quoted columns joined by ", " and ")"; empty without columns.
  std::string ColumnListText() const;
  // The privilege words of the generic GRANT text joined by ", ".
  std::string PrivilegeListText() const;
  std::string OracleGrantText() const;
  std::string ServerGrantText() const;
  // False when the GRANT text would name no privilege.
  bool NamesPrivilege() const;
  // True for a role membership (GrantObject is the role).
  bool IsRoleMembership() const { return ObjectKind == dboRole; }
  // True for statement and system privileges (no object).
  bool IsStatementGrant() const { return ObjectKind == dboUnknown && GrantObject.empty(); }
  // The grant is on a function: its object kind is dboFunction, or, on
  // PostgreSQL (which keeps functions and procedures apart), it is on a
  // routine of the collection that is a function.
  bool IsOnFunction() const;

  std::string GrantText;         // the statement as read when a reader did not take it apart (Oracle)
  TGrantPrivileges Privileges;
  std::string Grantee;
  std::uint8_t GranteeKind = 0;  // TDbObject of the grantee, 0 for a plain user
  std::string GrantObject;       // the object; the role of a role membership; empty for statement privileges
  std::uint8_t ObjectKind = 0;   // TDbObject of GrantObject
  std::uint8_t GrantOption = 0;  // non-zero: WITH GRANT OPTION (WITH ADMIN OPTION for a role)
  rtl::TStringList Columns;      // column-level privilege columns, in order
  TCmpObjType GrantClass = coGrant;

 private:
  std::string GenericGrantText() const;
  // The PostgreSQL routine GrantObject names: by its key (name and argument
  // types, as an overloaded routine is named), else the one routine of that
  // name; null when there is none or the name is overloaded.
  const TDbObj* GrantRoutine() const;
  // "FUNCTION " or "PROCEDURE " and the quoted object; a PostgreSQL routine
  // named by its key keeps its argument list.
  std::string RoutineText() const;
  std::string GranteeText() const;
  std::string OracleObjectList() const;
  std::string ServerStatementList() const;
  std::string ServerObjectList() const;
  mutable bool FKeyForm = false;  // GetKeyName is computing the key
};

}  // namespace xds
