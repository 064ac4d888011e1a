// Triggers: CREATE/ALTER/DROP texts per server kind, the empty body and its
// statements, and the drop handling of triggers (see xdsTrgData.h).
#include "schema/xdsTrgData.h"

#include "schema/xdsCompObj.h"

namespace xds {

namespace {

const char* const CRLF = "\r\n";

// The events of an " OR "-separated list ("INSERT OR ", ...) without the
// last separator; an empty list stays empty.
std::string CutLastOr(std::string S) {
  if (S.size() >= 4) S.resize(S.size() - 4);
  return S;
}

// Each word brings its own " OR ", and the last one is cut: insert and delete give "INSERT OR
// DELETE OR ", then "INSERT OR DELETE". An empty mask gives an empty text.
std::string OrEvents(std::uint8_t Events) {
  std::string r;
  if (Events & teInsert) r += "INSERT OR ";
  if (Events & teUpdate) r += "UPDATE OR ";
  if (Events & teDelete) r += "DELETE OR ";
  return CutLastOr(r);
}

// The separator goes in front of the second and later words, so nothing needs cutting. Insert and
// delete give "INSERT, DELETE"; the order is fixed whatever the source text had.
std::string CommaEvents(std::uint8_t Events) {
  std::string r;
  for (auto [flag, word] : {std::pair{teInsert, "INSERT"}, {teUpdate, "UPDATE"}, {teDelete, "DELETE"}}) {
    if (!(Events & flag)) continue;
    if (!r.empty()) r += ", ";
    r += word;
  }
  return r;
}

}  // namespace

bool TTrgData::IsDatabaseTrigger() const {
  return TableName.empty() || TableName == "DATABASE" || TableName == "ALL SERVER";
}

// Stores the name and resolves TableObj with it. Server kind, schema and creator go into the
// lookup key, so they have to be set before this call. With the same name and a TableObj already
// found, the old pointer is kept.
void TTrgData::SetTableName(const std::string& Name) {
  if ((Name != TableName || TableObj == nullptr) && Objs != nullptr) {
    // The key of the table as its kind files it.
    std::string key = Name;
    switch (GetDatabaseType()) {
      case dbSybaseASA:
        // With an empty CreatorName and the name ORDERS the key is "DBA.ORDERS".
        key = (CreatorName.empty() ? std::string("DBA") : CreatorName) + "." + Name;
        break;
      case dbMSSQL:
      case dbPostgreSQL:
        if (!GetSchemaName().empty()) key = GetSchemaName() + "." + Name;
        break;
      case dbOracle:
      case dbDB2:
        key = QualifiedName(GetSchemaName(), Name);
        break;
      default:
        break;
    }
    TDbObj* found = nullptr;
    int i = 0;
    // Tables are searched before views, since a trigger may hang on either. If neither has the
    // key, TableObj becomes null and the next call with the same name searches again.
    if (Objs->Tbl.Find(key, i))
      found = static_cast<TDbObj*>(Objs->Tbl.Objects(i));
    else if (Objs->Viw.Find(key, i))
      found = static_cast<TDbObj*>(Objs->Viw.Objects(i));
    TableObj = found;
  }
  TableName = Name;
}

namespace {

// The position in this array is the event's offset from IBDatabaseTriggerBase, so the order must
// not change.
const char* const DatabaseEvents[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                      "TRANSACTION ROLLBACK"};

// The DDL events by their bit; an empty text is a bit without an event.
const char* const DdlEvents[] = {
    "",                 "CREATE TABLE",     "ALTER TABLE",     "DROP TABLE",          "CREATE PROCEDURE",
    "ALTER PROCEDURE",  "DROP PROCEDURE",   "CREATE FUNCTION", "ALTER FUNCTION",      "DROP FUNCTION",
    "CREATE TRIGGER",   "ALTER TRIGGER",    "DROP TRIGGER",    "",                    "",
    "",                 "CREATE EXCEPTION", "ALTER EXCEPTION", "DROP EXCEPTION",      "CREATE VIEW",
    "ALTER VIEW",       "DROP VIEW",        "CREATE DOMAIN",   "ALTER DOMAIN",        "DROP DOMAIN",
    "CREATE ROLE",      "ALTER ROLE",       "DROP ROLE",       "CREATE INDEX",        "ALTER INDEX",
    "DROP INDEX",       "CREATE SEQUENCE",  "ALTER SEQUENCE",  "DROP SEQUENCE",       "CREATE USER",
    "ALTER USER",       "DROP USER",        "CREATE COLLATION", "DROP COLLATION",     "ALTER CHARACTER SET",
    "CREATE PACKAGE",   "ALTER PACKAGE",    "DROP PACKAGE",    "CREATE PACKAGE BODY", "DROP PACKAGE BODY",
    "CREATE MAPPING",   "ALTER MAPPING",    "DROP MAPPING",
};

}  // namespace

// Base + 2 gives "TRANSACTION START"; a number below the base or from base + 5 on gives an empty
// text.
std::string IBDatabaseEventText(std::int64_t Type) {
  const std::int64_t i = Type - IBDatabaseTriggerBase;
  return i >= 0 && i < static_cast<std::int64_t>(std::size(DatabaseEvents)) ? DatabaseEvents[i] : "";
}

// The reverse of IBDatabaseEventText. The comparison is exact, including letter case, and 0 stands
// for an unknown event.
std::int64_t IBDatabaseEventType(std::string_view Event) {
  for (std::size_t i = 0; i < std::size(DatabaseEvents); ++i)
    if (Event == DatabaseEvents[i]) return IBDatabaseTriggerBase + static_cast<std::int64_t>(i);
  return 0;
}

// The index in DdlEvents is the bit number: "DROP TABLE" stands at index 3 and gives 1 << 3 = 8.
// This is why the empty entries must stay in place.
std::int64_t IBDdlEventBit(std::string_view Event) {
  for (std::size_t i = 1; i < std::size(DdlEvents); ++i)
    if (Event == DdlEvents[i]) return std::int64_t{1} << i;
  return 0;
}

std::string IBDdlEventText(std::int64_t Type) {
  // Strips the trigger kind and bit 0, which is not an event, so that the rest can be compared
  // with the full event set.
  const std::int64_t events = Type & ~(IBTriggerKindMask | 1);
  if (events == IBAnyDdlEvents) return "ANY DDL STATEMENT";
  std::string r;
  // Events come out in bit order, not in the order they were declared. Bits 1 and 3 (value 10)
  // give "CREATE TABLE OR DROP TABLE".
  for (std::size_t i = 1; i < std::size(DdlEvents); ++i)
    if (*DdlEvents[i] != 0 && (events & (std::int64_t{1} << i)) != 0)
      r += (r.empty() ? "" : " OR ") + std::string(DdlEvents[i]);
  return r;
}

std::string TTrgData::IBTypeText() const {
  // A Firebird DDL trigger names its timing and its DDL events.
  if ((TypeCode & IBTriggerKindMask) == IBDdlTriggerKind)
    return std::string(Timing == 2 ? "AFTER " : "BEFORE ") + DatabaseEvent;
  if (IsDatabaseTrigger()) return "ON " + DatabaseEvent + CRLF;
  static const char* const words[] = {"", "INSERT", "UPDATE", "DELETE"};
  // After adding one, the events sit in three two-bit slots at bits 1, 3 and 5. Type 17 is BEFORE
  // as an odd number; 17 + 1 = 18 holds 1 in the first slot and 2 in the second, giving "BEFORE
  // INSERT OR UPDATE". Type 114 gives 115, with 1, 2 and 3: "AFTER INSERT OR UPDATE OR DELETE".
  const std::int64_t c = TypeCode + 1;
  std::string r = (TypeCode & 1) ? "BEFORE " : "AFTER ";
  bool first = true;
  for (int shift : {1, 3, 5}) {
    const int e = (c >> shift) & 3;
    if (e == 0) continue;
    if (!first) r += " OR ";
    r += words[e];
    first = false;
  }
  return r;
}

// The part of CREATE and ALTER TRIGGER up to and including AS; the caller appends the body.
// Triggers on DATABASE or ALL SERVER are named without a schema and take their events from
// DatabaseEvent instead of the Events mask.
std::string TTrgData::ServerHeader(bool Alter) const {
  std::string r = std::string(Alter ? "ALTER " : "CREATE ") + "TRIGGER ";
  std::string events;
  if (TableName != "DATABASE" && TableName != "ALL SERVER") {
    r += GetQualifiedName() + " ON ";
    if (!GetSchemaName().empty()) r += QuoteName(GetSchemaName()) + ".";
    r += QuoteName(TableName);
    events = CommaEvents(Events);
  } else {
    r += QuoteName(GetObjName()) + " ON " + TableName;
    events = DatabaseEvent;
  }
  // Timing codes as used throughout this class: 1 BEFORE, 2 AFTER, 4 FOR, 5 INSTEAD OF. BEFORE has
  // no case here, as these servers do not offer it.
  switch (Timing) {
    case 2:
      r += std::string(CRLF) + " AFTER ";
      break;
    case 4:
      r += std::string(CRLF) + " FOR ";
      break;
    case 5:
      r += std::string(CRLF) + " INSTEAD OF ";
      break;
    default:
      break;
  }
  r += events + CRLF;
  if (WithAppend) r += std::string(" WITH APPEND") + CRLF;
  if (NotForReplication) r += std::string(" NOT FOR REPLICATION") + CRLF;
  return r + " AS" + CRLF;
}

// Puts the header of the server kind in front of a body chosen by the caller. The current body,
// the kept source body and the empty body thus share one header and cannot differ in anything
// else.
std::string TTrgData::CreateTextWith(const std::string& ABody) const {
  const std::string q = QuoteName(GetObjName());
  std::string r;
  switch (GetDatabaseType()) {
    case dbMSSQL:
    case dbSybaseASE:
      // Without a separate body the stored full text is returned as it stands, since a header
      // alone would be no valid statement.
      if (ABody.empty()) return Text;
      return ServerHeader(false) + ABody;
    case dbOracle: {
      r = "CREATE OR REPLACE TRIGGER ";
      r += GetSchemaName().empty() ? q : QuoteName(GetSchemaName()) + "." + q;
      r += CRLF;
      if (Timing == 1) r += "  BEFORE ";
      if (Timing == 2) r += "  AFTER ";
      if (Timing == 5) r += "  INSTEAD OF ";
      std::string events;
      if (Events & teInsert) events += "INSERT OR ";
      if (Events & teUpdate) {
        events += "UPDATE ";
        if (UpdateColumns.Count() > 0) {
          std::vector<std::string> cols;
          for (int i = 0; i < UpdateColumns.Count(); ++i) cols.push_back(QuoteName(UpdateColumns.Strings(i)));
          std::string list;
          for (size_t i = 0; i < cols.size(); ++i) list += (i ? ", " : "") + cols[i];
          events += " OF " + list + " ";
        }
        // The text before this ends in a space with or without a column list, so the event closes
        // with the four characters " OR " that CutLastOr removes.
        events += "OR ";
      }
      if (Events & teDelete) events += "DELETE OR ";
      r += CutLastOr(events) + " ON ";
      r += GetSchemaName().empty() ? QuoteName(TableName) : QuoteName(GetSchemaName()) + "." + QuoteName(TableName);
      r += CRLF;
      if (!NewAlias.empty() || !OldAlias.empty() || !ParentAlias.empty()) {
        r += "  REFERENCING";
        if (!NewAlias.empty()) r += " NEW AS " + QuoteName(NewAlias);
        if (!OldAlias.empty()) r += " OLD AS " + QuoteName(OldAlias);
        if (!ParentAlias.empty()) r += " PARENT AS " + QuoteName(ParentAlias);
        r += CRLF;
      }
      if (ForEachRow) r += std::string("  FOR EACH ROW") + CRLF;
      if (ForEachStatement) r += std::string("  FOR EACH STATEMENT") + CRLF;
      if (!WhenClause.empty()) r += "  WHEN " + WhenClause + CRLF;
      return r + ABody;
    }
    case dbSybaseASA: {
      // Names are quoted like every other SQL Anywhere name.
      const std::string owner = CreatorName.empty() ? std::string() : QuoteName(CreatorName) + ".";
      r = std::string("CREATE TRIGGER ") + CRLF + q + " ";
      // The short form has no place for timing, order, aliases or row and statement clauses, so
      // those fields are ignored here.
      if (SyntaxForm == 1) {
        r += "ON " + owner + QuoteName(TableName) + CRLF + "  FOR " + CommaEvents(Events) + CRLF + "  AS" + CRLF;
        return r + ABody;
      }
      if (Timing == 1) r += "BEFORE ";
      if (Timing == 2) r += "AFTER ";
      std::string events;
      for (auto [flag, word] : {std::pair{teInsert, "INSERT"}, {teUpdate, "UPDATE"}, {teDelete, "DELETE"}}) {
        if (!(Events & flag)) continue;
        if (!events.empty()) events += ", ";
        events += word;
        // The column list belongs directly behind UPDATE, before the next event: all three events
        // with columns A and B read "INSERT, UPDATE OF A, B, DELETE", with the names quoted.
        if (flag == teUpdate && UpdateColumns.Count() > 0) {
          events += " OF";
          for (int i = 0; i < UpdateColumns.Count(); ++i)
            events += (i > 0 ? "," : "") + std::string(" ") + QuoteName(UpdateColumns.Strings(i));
        }
      }
      r += events;
      // Zero means no ORDER clause, unlike the InterBase/Firebird branch, which writes POSITION 0.
      if (Position != 0) r += " ORDER " + rtl::IntToStr(Position);
      r += std::string(" ON") + CRLF + owner + QuoteName(TableName) + CRLF;
      if (!NewAlias.empty() || !OldAlias.empty() || !RemoteAlias.empty()) {
        r += "REFERENCING";
        if (!OldAlias.empty()) r += " OLD AS " + QuoteName(OldAlias);
        if (!NewAlias.empty()) r += " NEW AS " + QuoteName(NewAlias);
        if (!RemoteAlias.empty()) r += " REMOTE AS " + QuoteName(RemoteAlias);
        r += CRLF;
      }
      if (ForEachRow) r += std::string("FOR EACH ROW") + CRLF;
      if (ForEachStatement) r += std::string("FOR EACH STATEMENT") + CRLF;
      return r + ABody;
    }
    case dbPostgreSQL: {
      r = "CREATE TRIGGER " + q + CRLF;
      if (Timing == 1) r += "  BEFORE";
      if (Timing == 2) r += "  AFTER";
      if (Timing == 5) r += "  INSTEAD OF";
      r += " " + OrEvents(Events) + CRLF + "  ON ";
      if (!GetSchemaName().empty()) r += QuoteName(GetSchemaName()) + ".";
      r += QuoteName(TableName) + CRLF;
      if (ForEachRow) r += std::string("  FOR EACH ROW") + CRLF;
      if (ForEachStatement) r += std::string("  FOR EACH STATEMENT") + CRLF;
      return r + ABody;
    }
    case dbDB2: {
      r = "CREATE TRIGGER " + q + CRLF;
      if (Timing == 1) r += "  NO CASCADE BEFORE";
      if (Timing == 2) r += "  AFTER";
      r += " " + OrEvents(Events);
      if (UpdateColumns.Count() > 0) {
        r += " OF ";
        for (int i = 0; i < UpdateColumns.Count(); ++i) r += (i > 0 ? ", " : "") + UpdateColumns.Strings(i);
      }
      r += " ON " + QuoteName(TableName) + CRLF;
      if (!NewAlias.empty() || !OldAlias.empty() || !NewTableAlias.empty() || !OldTableAlias.empty()) {
        r += std::string("  REFERENCING") + CRLF;
        if (!NewAlias.empty()) r += "  NEW AS " + NewAlias + CRLF;
        if (!OldAlias.empty()) r += "  OLD AS " + OldAlias + CRLF;
        if (!NewTableAlias.empty()) r += "  NEW_TABLE AS " + NewTableAlias + CRLF;
        if (!OldTableAlias.empty()) r += "  OLD_TABLE AS " + OldTableAlias + CRLF;
      }
      if (ForEachRow) r += "  FOR EACH ROW";
      if (ForEachStatement) r += "  FOR EACH STATEMENT";
      r += " MODE " + Db2Mode + CRLF;
      if (!WhenClause.empty()) r += "  WHEN " + WhenClause + CRLF;
      return r + ABody;
    }
    case dbMySQL: {
      // One event word: DELETE wins over UPDATE, UPDATE over INSERT.
      const char* event = (Events & teDelete)   ? "DELETE"
                          : (Events & teUpdate) ? "UPDATE"
                          : (Events & teInsert) ? "INSERT"
                                                : "";
      // FOR EACH ROW is fixed text because MySQL has row triggers only; ForEachRow and
      // ForEachStatement are not consulted.
      r = "CREATE TRIGGER " + q + " " +
          (Timing == 1   ? "BEFORE "
           : Timing == 2 ? "AFTER "
                         : "") +
          event + " ON " + QuoteName(TableName) + CRLF + "     FOR EACH ROW" + CRLF;
      return r + ABody;
    }
    default: {
      r = "CREATE TRIGGER " + q;
      // A trigger without a table gets no FOR clause; what it reacts to comes from IBTypeText in
      // the next statement.
      r += IsDatabaseTrigger() ? std::string(CRLF) : " FOR " + QuoteName(TableName) + CRLF;
      r += std::string(Active ? "ACTIVE " : "INACTIVE ") + IBTypeText() + " POSITION " + rtl::IntToStr(Position) + " " +
           CRLF;
      return r + ABody;
    }
  }
}

std::string TTrgData::GetCreateSQL() const { return CreateTextWith(Body); }

std::string TTrgData::GetAlterSQL() const {
  switch (GetDatabaseType()) {
    case dbMSSQL:
      return ServerHeader(true) + Body;
    // ALTER TRIGGER of Oracle cannot change a body.
    case dbOracle:
      return GetCreateSQL();
    default:
      // Replaces the body and leaves timing, events and position as they are on the server. MySQL
      // and PostgreSQL have no such statement, which is why AddAlterStatements takes another route
      // for them.
      return "ALTER TRIGGER " + QuoteName(GetObjName()) + CRLF + Body;
  }
}

// The name is qualified as far as each server requires. SQL Anywhere takes owner, table and
// trigger, with DBA as the default owner; PostgreSQL needs the table because its trigger names are
// unique per table only.
std::string TTrgData::GetDropSQL() const {
  const std::string q = QuoteName(GetObjName());
  switch (GetDatabaseType()) {
    case dbSybaseASA:
      return "DROP TRIGGER " + QuoteName(CreatorName.empty() ? std::string("DBA") : CreatorName) + "." +
             QuoteName(TableName) + "." + q;
    case dbPostgreSQL:
      return "DROP TRIGGER " + q + " ON " +
             (GetSchemaName().empty() ? std::string() : QuoteName(GetSchemaName()) + ".") + QuoteName(TableName);
    case dbMSSQL:
      if (TableName == "DATABASE" || TableName == "ALL SERVER") return "DROP TRIGGER " + q + " ON " + TableName;
      // An ordinary table trigger is dropped by its schema-qualified name, exactly as for Oracle.
      [[fallthrough]];
    case dbOracle:
      return "DROP TRIGGER " + (GetSchemaName().empty() ? q : QuoteName(GetSchemaName()) + "." + q);
    default:
      return "DROP TRIGGER " + q;
  }
}

// The first call keeps the current body in SourceBody, and later calls use that copy even if Body
// has been emptied since. Called first after EmptyBody, it would keep the empty body as the
// source.
std::string TTrgData::GetSourceDefinition() {
  if (SourceBody.empty()) SourceBody = Body;
  return CreateTextWith(SourceBody);
}

// A body that does nothing but is still accepted by the server. BeforeDrop compares Body with this
// text to recognise an emptied trigger, so it must come out the same on each call.
std::string TTrgData::EmptyBodyText() const {
  switch (GetDatabaseType()) {
    case dbMSSQL:
      return " declare @i integer;\r\nbegin set @i = 0; end";
    case dbMySQL:
      return " BEGIN END";
    case dbOracle:
      return " BEGIN NULL; END;";
    case dbPostgreSQL:
      // A PostgreSQL trigger calls a function and has no block to empty, so its own body is
      // returned. In BeforeDrop it therefore counts as already empty and is skipped.
      return Body;
    default:
      return " AS Declare variable I integer;\r\nBEGIN I = 0; END";
  }
}

std::string TTrgData::EmptyCreateText() const { return CreateTextWith(EmptyBodyText()); }

void TTrgData::SetBodyEmptied(bool Value) {
  BodyEmptied = Value;
  if (auto* r = dynamic_cast<TTrgData*>(GetRefObj())) r->BodyEmptied = Value;
}

// MySQL and PostgreSQL get a DROP followed by a CREATE. The drop is recorded as odbDrop and Op
// goes with the second statement; other kinds get a single ALTER text carrying Op.
void TTrgData::AddAlterStatements(TDbOperation Op) const {
  TCustomSQLExec* exec = GetSQLExec();
  if (exec == nullptr) return;
  const TDatabaseType k = GetDatabaseType();
  if (k == dbMySQL || k == dbPostgreSQL) {
    exec->Add(GetDropSQL(), stTrigger, GetObjName(), dboTrigger, odbDrop);
    exec->Add(GetCreateStatement(), stTrigger, GetObjName(), dboTrigger, Op);
  } else {
    exec->Add(GetAlterSQL(), stTrigger, GetObjName(), dboTrigger, Op);
  }
}

void TTrgData::EmptyBody(bool /*WithStatement*/) {
  if (!GetObjCreated() || !FSavedBody.Empty(Body, EmptyBodyText())) return;
  // An empty body uses nothing, so the trigger's links no longer hold back the objects it referred
  // to.
  for (int i = 0; i < UseOf.Count(); ++i) UseOfLink(i)->Active = false;
  // The flag goes to the master's trigger if there is a separate one, and SetBodyEmptied passes it
  // on to that trigger's counterpart. Without one, this object keeps the flag itself.
  if (auto* m = dynamic_cast<TTrgData*>(MasterObjectOf(*this, klTrg)); m != nullptr && m != this)
    m->SetBodyEmptied(true);
  else
    BodyEmptied = true;
  AddAlterStatements(odbAlter);
}

// Does nothing unless FSavedBody has a body to give back. The statements are written after Body is
// restored, because their text is built from it.
void TTrgData::RestoreOwnBody() {
  if (!FSavedBody.Restore(Body)) return;
  BodyEmptied = false;
  AddAlterStatements(odbRestore);
}

// Concerns triggers on a view. Other created triggers that use the same view in the target are
// emptied first and their links switched off; if TableName is not a view there, only the inherited
// step runs.
void TTrgData::BeforeDrop() {
  auto* target = Objs != nullptr ? dynamic_cast<TObjs*>(Objs->GetTargetObjs()) : nullptr;
  if (TViwData* view = target != nullptr ? target->FindView(TableName) : nullptr) {
    for (int i = 0; i < view->UseIn.Count(); ++i) {
      TDependObj* link = view->UseInLink(i);
      auto* t = dynamic_cast<TTrgData*>(link->LinkedObj);
      // The name is compared as well as the pointer, because the trigger being dropped may appear
      // in the target as a different object.
      if (!link->Active || t == nullptr || t == this || t->GetObjName() == GetObjName() || !t->GetObjCreated() ||
          t->Body == t->EmptyBodyText())
        continue;
      t->EmptyBody(true);
      link->Active = false;
    }
  }
  TDbObj::BeforeDrop();
}

}  // namespace xds
