// Grant texts per server kind, the grant key and the merging rule (see
// xdsGntData.h).
#include "schema/xdsGntData.h"

#include <initializer_list>

#include "schema/xdsCompObj.h"
#include "schema/xdsPrcData.h"

namespace xds {

namespace {

// Turns one grant, held as a privilege set, object, grantee and optional columns, into GRANT and
// REVOKE texts per server kind, and merges grants that differ only in privileges or only in
// columns. GetCreateSQL picks one of three text forms by server; each filters the privilege set
// through an ordered list of codes and takes the words from this table. GetCreateStatement first
// asks NamesPrivilege, which repeats the branches of those forms, so a change to one must be made
// in the other. GetKeyName runs the same rendering with a flag set that turns off InterBase name
// quoting.
const char* const PrivilegeWords[] = {
    "ALL", "INSERT", "UPDATE", "DELETE", "SELECT", "EXECUTE", "REFERENCES", "CONNECT", "",
    "CREATE DATABASE LINK", "CREATE SEQUENCE", "CREATE SESSION", "CREATE TRIGGER", "CREATE PROCEDURE",
    "CREATE TYPE", "CREATE SYNONYM", "CREATE PUBLIC SYNONYM", "DROP SYNONYM", "DROP PUBLIC SYNONYM",
    "CREATE TABLE", "CREATE VIEW", "CREATE INDEXTYPE", "CREATE RULE", "CREATE DEFAULT", "CREATE FUNCTION",
    "CREATE DATABASE", "BACKUP DATABASE", "BACKUP LOG", "DUMP DATABASE", "DUMP TRANSACTION",
    "VIEW ANY DATABASE", "TRUNCATE TABLE", "UPDATE STATISTICS", "DELETE STATISTICS", "UNLIMITED TABLESPACE",
    "DROP TABLE", "DROP VIEW", "DROP TRIGGER", "DROP PROCEDURE", "DROP SEQUENCE", "DROP TYPE", "DROP INDEXTYPE",
    "FORCE ANY TRANSACTION"};
// The table is indexed by privilege code, so a new code needs its word at the same position. This
// catches a wrong count, but not a wrong order.
static_assert(sizeof(PrivilegeWords) / sizeof(PrivilegeWords[0]) == gpForceAnyTransaction + 1);

using TBits = std::initializer_list<std::uint8_t>;

// The words of the bits of P among Bits, in the order of Bits, joined by ", ".
std::string Words(const TGrantPrivileges& P, TBits Bits) {
  // A privilege in P that is missing from Bits is dropped silently, so an empty result means that
  // the text form has no word for anything in the set. With P holding SELECT and DELETE and Bits
  // listing delete before select, the result is "DELETE, SELECT".
  std::string r;
  for (std::uint8_t b : Bits)
    if (P.Contains(b)) r += (r.empty() ? "" : ", ") + std::string(PrivilegeWords[b]);
  return r;
}

std::string Joined(const std::string& A, const std::string& B) {
  return A.empty() ? B : B.empty() ? A : A + ", " + B;
}

// The array behind a namespace-scope initializer_list lives as long as the list object itself, so
// these lists can be passed around by value.
const TBits TablePrivileges = {gpDelete, gpInsert, gpSelect, gpUpdate, gpReferences};
const TBits TableWords = {gpDelete,       gpInsert,          gpSelect,          gpUpdate,
                          gpReferences,   gpTruncateTable,   gpUpdateStatistics, gpDeleteStatistics};
const TBits StatementWords = {gpCreateDatabase, gpCreateDefault,  gpCreateFunction, gpCreateProcedure,
                              gpCreateRule,     gpCreateTable,    gpCreateView,     gpBackupDatabase,
                              gpBackupLog,      gpDumpDatabase,   gpDumpTransaction, gpViewAnyDatabase};
const TBits OracleSystemWords = {
    gpCreateDatabaseLink, gpCreateSession, gpCreatePublicSynonym, gpCreateSynonym,       gpCreateType,
    gpCreateTable,        gpCreateView,    gpCreateTrigger,       gpCreateProcedure,     gpCreateSequence,
    gpCreateIndextype,    gpDropPublicSynonym, gpDropSynonym,     gpDropType,            gpDropTable,
    gpDropView,           gpDropTrigger,   gpDropProcedure,       gpDropSequence,        gpDropIndextype,
    gpUnlimitedTablespace, gpForceAnyTransaction};

bool AllTablePrivileges(const TGrantPrivileges& P) {
  for (std::uint8_t b : TablePrivileges)
    if (!P.Contains(b)) return false;
  return true;
}

// The servers whose ALL on a table means exactly the five table privileges;
// elsewhere ALL grants more (TRUNCATE, TRIGGER, ALTER, INDEX ...), so the
// five are listed.
bool AllIsTablePrivileges(TDatabaseType Kind) { return Kind == dbInterBase || Kind == dbMSSQL; }

}  // namespace

const char* GrantPrivilegeWord(std::uint8_t Bit) {
  return Bit <= gpForceAnyTransaction ? PrivilegeWords[Bit] : "";
}

// ---------------------------------------------------------------------------
// Merging

bool TGntData::MergeGrantInto(TDbObj& Existing) {
  auto* e = dynamic_cast<TGntData*>(&Existing);
  // Merging a grant into itself is refused, so a caller does not take the only copy for a
  // duplicate.
  if (e == nullptr || e == this) return false;
  if (e->GrantObject != GrantObject || e->Grantee != Grantee || e->GrantOption != GrantOption ||
      e->GranteeKind != GranteeKind || e->ObjectKind != ObjectKind)
    return false;
  // Without columns on either side the privileges can simply be united: SELECT and INSERT on one
  // table for one grantee become a single grant of both.
  if (Columns.Count() == 0 && e->Columns.Count() == 0) {
    e->Privileges |= Privileges;
    return true;
  }
  // Column lists are united only under equal privileges. SELECT (A) and SELECT (B) give SELECT (A,
  // B), but uniting SELECT (A) with UPDATE (B) would grant rights on columns that neither grant
  // named. A grant with columns and one without are kept apart for the same reason.
  if (Columns.Count() > 0 && e->Columns.Count() > 0 && e->Privileges == Privileges) {
    for (int i = 0; i < Columns.Count(); ++i)
      if (e->Columns.IndexOf(Columns.Strings(i)) < 0) e->Columns.Add(Columns.Strings(i));
    return true;
  }
  return false;
}

std::string TGntData::GetMergeKey() const {
  // The key covers the same five fields that MergeGrantInto compares; privileges and columns stay
  // out, since grants differing in them may still merge. The separator keeps object "AB" with
  // grantee "C" distinct from "A" with "BC".
  std::string k = GrantObject;
  k += '\x01';
  k += Grantee;
  k += '\x01';
  k += static_cast<char>('0' + GrantOption);
  k += static_cast<char>(GranteeKind + 1);
  k += static_cast<char>(ObjectKind + 1);
  return k;
}

// ---------------------------------------------------------------------------
// Texts

std::string TGntData::QuoteName(const std::string& Name) const {
  // Every name in the rendered texts that passes through this override follows the flag, so key
  // and statement share one rendering path.
  if (FKeyForm && GetDatabaseType() == dbInterBase) return Name;
  return TDbObj::QuoteName(Name);
}

std::string TGntData::GetKeyName() const {
  FKeyForm = true;
  // The destructor clears the flag even when rendering throws; otherwise later statements would
  // come out unquoted. The returned text is built before the destructor runs.
  struct Reset {
    bool& F;
    ~Reset() { F = false; }
  } reset{FKeyForm};
  return GetCreateSQL();
}

std::string TGntData::ColumnListText() const {
  if (Columns.Count() == 0) return std::string();
  std::string r = " (";
  for (int i = 0; i < Columns.Count(); ++i) r += (i > 0 ? ", " : "") + QuoteName(Columns.Strings(i));
  return r + ")";
}

std::string TGntData::GranteeText() const {
  const char* word = "";
  switch (GranteeKind) {
    case dboProcedure: word = "PROCEDURE "; break;
    case dboTrigger: word = "TRIGGER "; break;
    case dboView: word = "VIEW "; break;
    case dboPackage: word = "PACKAGE "; break;
    // Firebird functions are grantees of their own kind.
    case dboFunction:
      if (GetDatabaseType() == dbInterBase) word = "FUNCTION ";
      break;
    default: break;
  }
  return word + QuoteName(Grantee);
}

std::string TGntData::PrivilegeListText() const {
  std::string r;
  // ALL takes the place of the single table words. For a routine or package without it r stays
  // empty, and just CONNECT and EXECUTE can be added below.
  if (Privileges.Contains(gpAll)) {
    r = "ALL";
  } else if (ObjectKind == dboUnknown || ObjectKind == dboTable || ObjectKind == dboView) {
    if (AllTablePrivileges(Privileges) && AllIsTablePrivileges(GetDatabaseType()))
      r = "ALL";
    else
      r = Words(Privileges, TableWords);
  }
  return Joined(r, Words(Privileges, {gpConnect, gpExecute}));
}

const TDbObj* TGntData::GrantRoutine() const {
  const auto* objs = dynamic_cast<const TObjs*>(Objs);
  if (objs == nullptr || GetDatabaseType() != dbPostgreSQL) return nullptr;
  // Argument types in the name identify one overload, so the lookup is left to FindProcedure.
  // Without them the routines are scanned by plain and by schema-qualified name.
  if (GrantObject.find('(') != std::string::npos) return objs->FindProcedure(GrantObject);
  const TDbObj* found = nullptr;
  for (int i = 0; i < objs->Prc.Count(); ++i) {
    const TDbObj* p = static_cast<const TDbObj*>(objs->Prc.Objects(i));
    const std::string& schema = p->GetSchemaName();
    const bool named = objs->Prc.CompareStrings(p->GetObjName(), GrantObject) == 0 ||
                       (!schema.empty() && objs->Prc.CompareStrings(schema + "." + p->GetObjName(), GrantObject) == 0);
    if (!named) continue;
    // A second match makes the name ambiguous, and null is returned rather than an arbitrary
    // overload.
    if (found != nullptr) return nullptr;
    found = p;
  }
  return found;
}

bool TGntData::IsOnFunction() const {
  if (ObjectKind == dboFunction) return true;
  if (ObjectKind != dboProcedure) return false;
  // A grant recorded as being on a procedure may name a PostgreSQL function, so the routine itself
  // decides. If it is not found or is ambiguous, the grant counts as one on a procedure.
  const auto* p = dynamic_cast<const TPrcData*>(GrantRoutine());
  return p != nullptr && p->IsFunction;
}

std::string TGntData::RoutineText() const {
  const std::string word = IsOnFunction() ? "FUNCTION " : "PROCEDURE ";
  const size_t open = GrantObject.find('(');
  // This return also guards the substr below, which would throw if there were no parenthesis.
  if (GetDatabaseType() != dbPostgreSQL || open == std::string::npos) return word + QuoteName(GrantObject);
  const std::string args = GrantObject.substr(open);
  if (const TDbObj* p = GrantRoutine())
    return word + (p->GetSchemaName().empty() ? std::string() : QuoteName(p->GetSchemaName()) + ".") +
           QuoteName(p->GetObjName()) + args;
  // Only the part before the parenthesis is quoted. For "pay(integer)" the name is pay and
  // "(integer)" is appended unchanged; quoting the whole would make the argument list part of the
  // identifier.
  return word + QuoteName(GrantObject.substr(0, open)) + args;
}

std::string TGntData::GenericGrantText() const {
  const bool option = GrantOption != 0;
  if (IsRoleMembership())
    return (GetDatabaseType() == dbSybaseASE ? "GRANT ROLE " : "GRANT ") + QuoteName(GrantObject) + " TO " +
           QuoteName(Grantee) + (option ? " WITH ADMIN OPTION" : "");
  // Here GrantText is a whole statement, while the Oracle form puts "GRANT " in front of it.
  if (ObjectKind == dboUnknown && !GrantText.empty()) return GrantText;
  std::string r = "GRANT " + PrivilegeListText() + ColumnListText();
  if (!GrantObject.empty()) {
    r += " ON ";
    if (ObjectKind == dboProcedure || ObjectKind == dboFunction) {
      r += RoutineText();
    } else {
      if (ObjectKind == dboPackage && GetDatabaseType() == dbInterBase) r += "PACKAGE ";
      r += QuoteName(GrantObject);
    }
  }
  return r + " TO " + GranteeText() + (option ? " WITH GRANT OPTION" : "");
}

// The privilege lists of each text form; an empty list means the text
// would name no privilege.
std::string TGntData::OracleObjectList() const {
  return Words(Privileges, {gpDelete, gpInsert, gpSelect, gpUpdate, gpReferences, gpExecute});
}

std::string TGntData::ServerStatementList() const {
  return Words(Privileges, {gpCreateDatabase, gpCreateDefault, gpCreateFunction, gpCreateProcedure, gpCreateRule,
                            gpCreateTable, gpCreateView, gpBackupDatabase, gpBackupLog, gpDumpDatabase,
                            gpDumpTransaction, gpViewAnyDatabase, gpTruncateTable, gpUpdateStatistics});
}

std::string TGntData::ServerObjectList() const {
  if (Privileges.Contains(gpAll)) return "ALL";
  if ((ObjectKind == dboTable || ObjectKind == dboView) && AllTablePrivileges(Privileges) &&
      GetDatabaseType() != dbSybaseASE)
    return "ALL";
  return Words(Privileges, {gpDelete, gpInsert, gpSelect, gpUpdate, gpReferences, gpExecute, gpConnect,
                            gpTruncateTable, gpUpdateStatistics, gpDeleteStatistics});
}

std::string TGntData::OracleGrantText() const {
  if (!GrantText.empty()) return "GRANT " + GrantText;
  if (!GrantObject.empty() && !Grantee.empty()) {
    // An object without privileges is a granted role, so it is written without ON.
    if (Privileges.Empty()) return "GRANT " + GrantObject + " TO " + Grantee;
    return "GRANT " + OracleObjectList() + " ON " + GrantObject + " TO " + Grantee;
  }
  if (!Grantee.empty() && !Privileges.Empty()) return "GRANT " + Words(Privileges, OracleSystemWords) + " TO " + Grantee;
  return std::string();
}

std::string TGntData::ServerGrantText() const {
  if (!GrantText.empty()) return GrantText;
  const bool option = GrantOption != 0;
  const std::string to = " TO " + QuoteName(Grantee);
  // This holds only when CONNECT is the sole privilege. The object then follows TO and the grantee
  // follows AS, so it must be tested before the general form, which places them differently.
  if (Privileges == TGrantPrivileges{gpConnect})
    return "GRANT CONNECT TO " + QuoteName(GrantObject) + " AS " + QuoteName(Grantee);
  if (IsStatementGrant()) return "GRANT " + ServerStatementList() + to + (option ? " WITH GRANT OPTION" : "");
  if (IsRoleMembership())
    return (GetDatabaseType() == dbSybaseASE ? "GRANT ROLE " : "GRANT ") + QuoteName(GrantObject) + to +
           (option ? " WITH ADMIN OPTION" : "");
  std::string r = "GRANT " + ServerObjectList() + ColumnListText();
  if (!GrantObject.empty()) r += " ON " + QuoteName(GrantObject);
  return r + to + (option ? " WITH GRANT OPTION" : "");
}

std::string TGntData::GetCreateSQL() const {
  switch (GetDatabaseType()) {
    case dbOracle: return OracleGrantText();
    case dbMSSQL:
    case dbSybaseASE: return ServerGrantText();
    default: return GenericGrantText();
  }
}

bool TGntData::NamesPrivilege() const {
  if (IsRoleMembership()) return true;
  switch (GetDatabaseType()) {
    case dbOracle:
      if (!GrantText.empty()) return true;
      if (!GrantObject.empty()) return !Grantee.empty() && (Privileges.Empty() || !OracleObjectList().empty());
      return !Grantee.empty() && !Words(Privileges, OracleSystemWords).empty();
    case dbMSSQL:
    case dbSybaseASE:
      if (!GrantText.empty() || Privileges == TGrantPrivileges{gpConnect}) return true;
      return !(IsStatementGrant() ? ServerStatementList() : ServerObjectList()).empty();
    default:
      if (ObjectKind == dboUnknown && !GrantText.empty()) return true;
      return !PrivilegeListText().empty();
  }
}

std::string TGntData::GetCreateStatement() const {
  // An empty text stops a statement such as "GRANT  ON T TO U" from being produced when no
  // privilege has a word in the server's form.
  if (!NamesPrivilege()) return std::string();
  return TDbObj::GetCreateStatement();
}

std::string TGntData::GetDropSQL() const {
  const TDatabaseType k = GetDatabaseType();
  const std::string from = " FROM " + GranteeText();
  if (IsRoleMembership())
    return (k == dbSybaseASE ? "REVOKE ROLE " : "REVOKE ") + QuoteName(GrantObject) + " FROM " + QuoteName(Grantee);
  if (IsStatementGrant()) {
    const std::string list = Words(Privileges, StatementWords);
    return list.empty() ? std::string() : "REVOKE " + list + " FROM " + QuoteName(Grantee);
  }
  std::string list;
  if (Privileges.Contains(gpAll))
    list = "ALL";
  else if (ObjectKind == dboTable && AllTablePrivileges(Privileges) && AllIsTablePrivileges(k))
    list = "ALL";
  else
    list = Words(Privileges, TableWords);
  // The column list belongs to the table privileges, so it is attached before GRANT OPTION or
  // EXECUTE joins the list.
  if (!list.empty()) list += ColumnListText();
  const bool execute = Privileges.Contains(gpExecute);
  // MySQL keeps the grant option as a privilege of its own.
  if (k == dbMySQL && GrantOption != 0 && (!list.empty() || execute)) list = Joined(list, "GRANT OPTION");
  std::string on;
  if (execute) {
    std::string what = "EXECUTE ON " + RoutineText();
    // MS SQL Server takes the routine's name without a kind word in front, so the text from
    // RoutineText is replaced.
    if (k == dbMSSQL) what = "EXECUTE ON " + QuoteName(GrantObject);
    if (k == dbInterBase && ObjectKind == dboPackage) what = "EXECUTE ON PACKAGE " + QuoteName(GrantObject);
    list = Joined(list, what);
  } else if (!list.empty()) {
    on = " ON " + QuoteName(GrantObject);
  }
  if (list.empty()) return std::string();
  // MS SQL Server revokes a grantable privilege only with CASCADE.
  return "REVOKE " + list + on + from + (k == dbMSSQL && GrantOption != 0 ? " CASCADE" : "");
}

}  // namespace xds
