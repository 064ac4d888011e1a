// TTrgData: a table, view, database or server trigger of every server kind.
// Renders its CREATE, ALTER and DROP texts per server kind, can replace its
// body by an empty body while what it uses is dropped and created again
// (EmptyBody), and knows the body it had when the script created it. The
// trigger compare steps are in schema/xdsComp_Trg.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/xdsClasses.h"
#include "schema/xdsEmptiedBody.h"

namespace xds {

// Event flags of TTrgData::Events.
enum : std::uint8_t { teInsert = 2, teUpdate = 4, teDelete = 8 };

// InterBase/Firebird trigger types beyond the row triggers: a database
// trigger is 8192 + its event; a Firebird DDL trigger has 0x4000 in its kind
// bits (13 and 14), AFTER in bit 0 and one bit per DDL event from bit 1.
inline constexpr std::int64_t IBDatabaseTriggerBase = 8192;
inline constexpr std::int64_t IBDdlTriggerKind = 0x4000;
inline constexpr std::int64_t IBTriggerKindMask = 0x6000;
inline constexpr std::int64_t IBAnyDdlEvents = 0x7FFFFFFFFFFF9FFELL;  // ANY DDL STATEMENT
// The event of a database trigger type ("CONNECT" ... "TRANSACTION
// ROLLBACK"); empty for any other type.
std::string IBDatabaseEventText(std::int64_t Type);
// The type of a database trigger event; 0 when the text names none.
std::int64_t IBDatabaseEventType(std::string_view Event);
// The bit of a DDL event ("CREATE TABLE", "ALTER CHARACTER SET" ...); 0
// when the text names none.
std::int64_t IBDdlEventBit(std::string_view Event);
// The events of a DDL trigger type: "ANY DDL STATEMENT", or its events in
// the order of their bits joined by " OR ".
std::string IBDdlEventText(std::int64_t Type);

class TTrgData : public TDbObj {
 public:
  explicit TTrgData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboTrigger; }
  const char* ClassName() const override { return "TTrgData"; }
  TKindList GetKindList() const override { return klTrg; }
  std::string GetTableName() const override { return TableName; }

  std::string GetCreateSQL() const override;
  // The text that replaces the body in place: MS SQL Server its ALTER form,
  // Oracle CREATE OR REPLACE, the other kinds ALTER TRIGGER with the body.
  // MySQL and PostgreSQL have none: AddAlterStatements drops and creates.
  std::string GetAlterSQL() const override;
  std::string GetDropSQL() const override;
  // The CREATE text with the body first read (SourceBody).
  std::string GetSourceDefinition() override;
  // Empties the other triggers that use the view of this trigger's table.
  void BeforeDrop() override;

  // The empty body of the effective server kind. A PostgreSQL trigger has no
  // body of its own (it calls its function): its "empty body" is its body,
  // so it is never emptied; the walks drop it instead.
  std::string EmptyBodyText() const override;
  // The CREATE text with the empty body.
  std::string EmptyCreateText() const override;
  // A created trigger whose body differs from the empty body gets the empty
  // body: its links to what it uses go inactive, the master trigger of its
  // name is marked body-emptied (a trigger the master lacks is marked
  // itself), and the replacing statements are added (operation odbAlter).
  // The flag is not consulted: a trigger is always emptied by statement.
  void EmptyBody(bool WithStatement) override;
  // Sets the mark here and on the counterpart.
  void SetBodyEmptied(bool Value) override;
  void SetRestorableBody(const std::string& Value) override { RestorableBody = Value; }

  // Stores the table name and resolves TableObj in the trigger's collection
  // (a table first, then a view), under the key its kind files it: with the
  // SQL Anywhere owner, or with the trigger's schema where keys hold one.
  void SetTableName(const std::string& Name);
  // Adds the statements that give the target the trigger with its current
  // Body: the ALTER text, or for MySQL and PostgreSQL DROP (odbDrop) and
  // CREATE (Op). Every statement has kind stTrigger and object name ObjName.
  void AddAlterStatements(TDbOperation Op) const;
  // True while the trigger holds the empty body the script gave it and its
  // own body has not been written back (RestoreOwnBody).
  bool HasSavedBody() const { return FSavedBody.Saved(); }
  // Writes back the body the trigger had before EmptyBody.
  void RestoreOwnBody();
  // A database or server trigger (no table of its own).
  bool IsDatabaseTrigger() const;
  // The CREATE text with the given body.
  std::string CreateTextWith(const std::string& ABody) const;

  std::string TableName;       // table or view; "DATABASE", "ALL SERVER"
  TDbObj* TableObj = nullptr;  // that table or view in the trigger's collection, not owned
  bool BodyEmptied = false;
  std::string SourceBody;
  std::string RestorableBody;  // the body when the script created the trigger
  bool Active = true;
  std::uint8_t Timing = 0;               // 1 BEFORE, 2 AFTER, 3 RESOLVE, 4 FOR, 5 INSTEAD OF
  std::uint8_t Events = 0;               // teInsert, teUpdate, teDelete
  std::int32_t Position = 0;             // InterBase/Firebird POSITION, SQL Anywhere ORDER
  std::int64_t TypeCode = 0;             // InterBase/Firebird trigger type (64 bits: DDL events)
  rtl::TStringList UpdateColumns{true};  // UPDATE OF columns; attached column objects are owned
  std::string NewAlias, OldAlias, RemoteAlias, NewTableAlias, OldTableAlias, ParentAlias;
  std::string WhenClause;
  bool ForEachRow = false;
  bool ForEachStatement = false;
  std::string Db2Mode;
  std::uint8_t SyntaxForm = 0;  // SQL Anywhere: 1 the ON table FOR events AS form
  bool WithAppend = false;
  bool NotForReplication = false;
  std::string DatabaseEvent;  // database trigger event, Firebird or MS SQL Server DDL events

 private:
  // The MS SQL Server and ASE header in its ALTER or CREATE form.
  std::string ServerHeader(bool Alter) const;
  // The InterBase/Firebird type text of TypeCode.
  std::string IBTypeText() const;

  TSavedBody FSavedBody;
};

}  // namespace xds
