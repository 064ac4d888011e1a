// Description statements per server kind (see xdsDescriptions.h), installed
// into the core with SetDescriptionSQLRoutine.
#include "schema/xdsDescriptions.h"

#include "schema/xdsCompObj.h"

namespace xds {

namespace {

const char* const CRLF = "\r\n";

std::string Single(const std::string& Text) { return rtl::QuotedStr(Text); }

// A column or parameter and what owns it.
enum TPartKind { pkNone, pkTableColumn, pkViewColumn, pkParameter };

// Sorts an object by its owner, so the server routines below need not inspect owners themselves.
// Without an owner, a parameter counts as a routine parameter and a field as a table column. An
// owner that is neither a view nor a routine also makes the part a table column.
TPartKind PartKind(const TDbObj& O) {
  if (O.GetObjType() != dboField && O.GetObjType() != dboParam) return pkNone;
  TDbObj* owner = O.GetOwnerObject();
  if (owner == nullptr) return O.GetObjType() == dboParam ? pkParameter : pkTableColumn;
  switch (owner->GetObjType()) {
    case dboView: return pkViewColumn;
    case dboProcedure:
    case dboFunction: return pkParameter;
    default: return pkTableColumn;
  }
}

// The kind a description statement is chosen by: every constraint type is a
// constraint, and a schema (whose own kind stays dboUnknown) a schema.
TDbObject DescribedKind(const TDbObj& O) {
  switch (O.GetKindList()) {
    case klCtr: return dboConstraint;
    case klSch: return dboSchema;
    default: return O.GetObjType();
  }
}

// The cast yields null for anything that is not a TPrcData, so this may be asked of any object and
// answers false for the rest.
bool IsFunctionRoutine(const TDbObj& O) {
  auto* p = dynamic_cast<const TPrcData*>(&O);
  return p != nullptr && p->IsFunction;
}

// The parameter list of a PostgreSQL function, which tells overloads apart.
std::string FunctionParamListText(const TDbObj& Routine) {
  auto* p = dynamic_cast<const TPrcData*>(&Routine);
  return p != nullptr ? p->ParamListText(false) : std::string();
}

// The full column definition that MySQL's MODIFY COLUMN repeats.
std::string MySQLColumnDefinition(const TDbObj& Column) {
  auto* f = dynamic_cast<const TFldData*>(&Column);
  return f != nullptr ? f->ColumnDefinitionText() : std::string();
}

// --- InterBase / Firebird ------------------------------------------------

const char* IBKindWord(TDbObject Kind) {
  // A null result means the kind has no word in these statements. Callers must test for it before
  // joining the word into a string.
  switch (Kind) {
    case dboDomain: return "DOMAIN";
    case dboTable: return "TABLE";
    case dboView: return "VIEW";
    case dboProcedure: return "PROCEDURE";
    case dboTrigger: return "TRIGGER";
    // This word is for external functions. A stored function arrives as dboProcedure with
    // IsFunction set, and IBCommentForm picks its word before asking here.
    case dboFunction: return "EXTERNAL FUNCTION";
    case dboException: return "EXCEPTION";
    case dboGenerator: return "GENERATOR";
    case dboIndex: return "INDEX";
    case dboRole: return "ROLE";
    case dboCollation: return "COLLATION";
    default: return nullptr;
  }
}

// Writes the description straight into the system tables. Names are compared as string literals
// here, not as quoted identifiers, because the catalog holds them as data: a table T gives WHERE
// RDB$RELATION_NAME = 'T'.
std::string IBSysTables(const TDbObj& O) {
  const std::string d = Single(O.Description);
  const std::string n = Single(O.GetObjName());
  const char* table = nullptr;
  const char* column = nullptr;
  switch (PartKind(O)) {
    case pkTableColumn:
    case pkViewColumn:
      // RDB$RELATION_FIELDS holds the columns of tables and views alike, so both part kinds share
      // one statement. Column names repeat between relations, which is why the relation name is in
      // the condition too.
      return "UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION = " + std::string(CRLF) + d + CRLF +
             "WHERE RDB$RELATION_NAME = " + Single(O.GetTableName()) + " AND RDB$FIELD_NAME = " + n;
    case pkParameter:
      return "UPDATE RDB$PROCEDURE_PARAMETERS SET RDB$DESCRIPTION = " + std::string(CRLF) + d + CRLF +
             "WHERE RDB$PROCEDURE_NAME = " + Single(O.GetTableName()) + " AND RDB$PARAMETER_NAME = " + n;
    case pkNone: break;
  }
  switch (O.GetObjType()) {
    case dboDomain: table = "RDB$FIELDS", column = "RDB$FIELD_NAME"; break;
    case dboTable:
    case dboView: table = "RDB$RELATIONS", column = "RDB$RELATION_NAME"; break;
    case dboProcedure:
      // Stored functions share the procedure object type but live in RDB$FUNCTIONS, the same table
      // as the external functions below.
      if (IsFunctionRoutine(O))
        table = "RDB$FUNCTIONS", column = "RDB$FUNCTION_NAME";
      else
        table = "RDB$PROCEDURES", column = "RDB$PROCEDURE_NAME";
      break;
    case dboTrigger: table = "RDB$TRIGGERS", column = "RDB$TRIGGER_NAME"; break;
    case dboException: table = "RDB$EXCEPTIONS", column = "RDB$EXCEPTION_NAME"; break;
    case dboIndex: table = "RDB$INDICES", column = "RDB$INDEX_NAME"; break;
    case dboFunction: table = "RDB$FUNCTIONS", column = "RDB$FUNCTION_NAME"; break;
    case dboGenerator: table = "RDB$GENERATORS", column = "RDB$GENERATOR_NAME"; break;
    case dboRole: table = "RDB$ROLES", column = "RDB$ROLE_NAME"; break;
    // A kind without a system table listed here gets no UPDATE; its description comes back as
    // MakeComment renders it.
    default: return O.MakeComment(O.Description);
  }
  // Both pointers are set by now, because the default branch has returned. A new case must set the
  // table and the column together, or a null pointer would be joined into the string.
  return std::string("UPDATE ") + table + " SET RDB$DESCRIPTION = " + CRLF + d + CRLF + "WHERE " + column +
         " = " + n;
}

std::string IBDescribe(const TDbObj& O) {
  const std::string d = Single(O.Description);
  switch (PartKind(O)) {
    case pkTableColumn:
    case pkViewColumn:
      return "DESCRIBE FIELD " + O.QuoteName(O.GetObjName()) +
             (PartKind(O) == pkViewColumn ? " VIEW " : " TABLE ") + O.QuoteName(O.GetTableName()) + CRLF + d;
    case pkParameter:
      return "DESCRIBE PARAMETER " + O.QuoteName(O.GetObjName()) + " PROCEDURE " + O.QuoteName(O.GetTableName()) +
             CRLF + d;
    case pkNone: break;
  }
  // IBKindWord would answer EXTERNAL FUNCTION for this kind, while the DESCRIBE form uses plain
  // FUNCTION.
  const char* w = O.GetObjType() == dboFunction ? "FUNCTION" : IBKindWord(O.GetObjType());
  // Collations do have a word, used by the COMMENT ON and ALTER DESCRIPTION forms, so they have to
  // be excluded here by hand.
  if (w == nullptr || O.GetObjType() == dboCollation) return std::string();
  return std::string("DESCRIBE ") + w + " " + O.QuoteName(O.GetObjName()) + CRLF + d;
}

// COMMENT ON (Lead "COMMENT ON ", Tail " IS") or ALTER DESCRIPTION FOR
// (Lead "ALTER DESCRIPTION FOR ", Tail " SET").
std::string IBCommentForm(const TDbObj& O, const char* Lead, const char* Tail) {
  // Both forms share this layout and differ in Lead and Tail. Column C of table T with the COMMENT
  // ON pair gives COMMENT ON COLUMN T.C IS, then the literal on the next line, each name passed
  // through QuoteName on its own so that the dot stays outside any quotes.
  const std::string d = Single(O.Description);
  switch (PartKind(O)) {
    case pkTableColumn:
    case pkViewColumn:
      return std::string(Lead) + "COLUMN " + O.QuoteName(O.GetTableName()) + "." + O.QuoteName(O.GetObjName()) +
             Tail + CRLF + d;
    case pkParameter:
      return std::string(Lead) + "PARAMETER " + O.QuoteName(O.GetTableName()) + "." +
             O.QuoteName(O.GetObjName()) + Tail + CRLF + d;
    case pkNone: break;
  }
  // A stored function is a routine of the procedure list.
  const char* w = IsFunctionRoutine(O) ? "FUNCTION" : IBKindWord(O.GetObjType());
  // Kinds without a word yield an empty statement, so Lead and Tail never go out without an object
  // between them.
  if (w == nullptr) return std::string();
  return std::string(Lead) + w + " " + O.QuoteName(O.GetObjName()) + Tail + CRLF + d;
}

std::string IBDescription(const TDbObj& O) {
  const TIBServerOptions* ib = O.GetIBServerOptions();
  // InterBase 2020 takes its own form whatever mode is set. The second test limits this to objects
  // IBCommentForm can name; the others go on to the configured mode, where the system-table form
  // may still return a comment for them.
  if (ib != nullptr && ib->SQLServerVersion == st_InterBase_2020 &&
      (PartKind(O) != pkNone || IBKindWord(O.GetObjType()) != nullptr))
    return IBCommentForm(O, "ALTER DESCRIPTION FOR ", " SET");
  // The mode is read through EffectiveDescriptionMode, not from the object directly, so a Firebird
  // 3.0 or 4.0 target set to udSysTables reaches the COMMENT ON form and not IBSysTables.
  switch (EffectiveDescriptionMode(O)) {
    case udSysTables: return IBSysTables(O);
    case udDescribe: return IBDescribe(O);
    case udComment: return IBCommentForm(O, "COMMENT ON ", " IS");
  }
  return std::string();
}

// --- SQL Anywhere --------------------------------------------------------

std::string ASADescription(const TDbObj& O) {
  if (PartKind(O) != pkNone) {
    // Parameters have no statement here, and a column without a table name could not be addressed,
    // so both give an empty result.
    if (PartKind(O) == pkParameter || O.GetTableName().empty()) return std::string();
    return "COMMENT ON COLUMN " + O.QuoteName(O.GetTableName()) + "." + O.QuoteName(O.GetObjName()) + " IS" + CRLF +
           QuoteLiteral(O.Description, dbSybaseASA);
  }
  const char* w = nullptr;
  switch (O.GetObjType()) {
    case dboTable: w = "TABLE"; break;
    case dboProcedure: w = IsFunctionRoutine(O) ? "FUNCTION" : "PROCEDURE"; break;
    case dboTrigger: w = "TRIGGER"; break;
    case dboIndex: w = "INDEX"; break;
    case dboDomain: w = "DOMAIN"; break;
    case dboView: w = "VIEW"; break;
    case dboGenerator: w = "SEQUENCE"; break;
    case dboRole: w = "ROLE"; break;
    case dboPackage: w = "PACKAGE"; break;
    default: return std::string();
  }
  return std::string("COMMENT ON ") + w + " " + O.QuoteName(O.GetObjName()) + " IS" + CRLF + Single(O.Description);
}

// --- MySQL ---------------------------------------------------------------

std::string MySQLDescription(const TDbObj& O) {
  const std::string lit = QuoteLiteral(O.Description, dbMySQL);
  // MODIFY COLUMN replaces the whole column definition, and MySQL drops attributes that are not
  // repeated. The type, nullability and the rest must therefore stand before COMMENT, or storing a
  // description would alter the column.
  if (PartKind(O) == pkTableColumn)
    return "ALTER TABLE " + O.QuoteName(O.GetTableName()) + " MODIFY COLUMN " + O.QuoteName(O.GetObjName()) + " " +
           MySQLColumnDefinition(O) + " COMMENT " + lit;
  if (PartKind(O) == pkNone && O.GetObjType() == dboTable)
    return "ALTER TABLE " + O.QuoteName(O.GetObjName()) + " COMMENT = " + lit;
  // Everything except table columns and tables ends here with no statement, view columns and
  // parameters included.
  return std::string();
}

// --- Oracle --------------------------------------------------------------

std::string OracleDescription(const TDbObj& O) {
  const std::string lit = QuoteLiteral(O.Description, dbOracle);
  if (PartKind(O) == pkTableColumn || PartKind(O) == pkViewColumn) {
    std::string table;
    // The schema is taken from the owning table or view, not from the column. Without an owner or
    // a schema the prefix stays empty and the table name stands alone.
    if (TDbObj* owner = O.GetOwnerObject(); owner != nullptr && !owner->GetSchemaName().empty())
      table = O.QuoteName(owner->GetSchemaName()) + ".";
    return "COMMENT ON COLUMN " + table + O.QuoteName(O.GetTableName()) + "." + O.QuoteName(O.GetObjName()) +
           " IS" + CRLF + lit;
  }
  if (O.GetObjType() == dboTrigger && !O.GetTableName().empty()) {
    auto* t = dynamic_cast<const TTrgData*>(&O);
    std::string table;
    if (t != nullptr && t->TableObj != nullptr && !t->TableObj->GetSchemaName().empty())
      table = O.QuoteName(t->TableObj->GetSchemaName()) + "." + O.QuoteName(t->TableObj->GetObjName());
    else
      table = O.QuoteName(O.GetTableName());
    return "COMMENT ON TRIGGER " + table + "." + O.QuoteName(O.GetObjName()) + " IS" + CRLF + lit;
  }
  const char* w = nullptr;
  // Columns have returned above, so a part that gets this far is a parameter. It is mapped to
  // dboUnknown and takes the default branch with the other unlisted kinds. That branch returns a
  // block comment, so a caller testing for an empty string will not see these kinds as having no
  // statement.
  switch (PartKind(O) == pkNone ? O.GetObjType() : dboUnknown) {
    case dboTable: w = "TABLE"; break;
    case dboProcedure: w = IsFunctionRoutine(O) ? "FUNCTION" : "PROCEDURE"; break;
    case dboIndex: w = "INDEX"; break;
    case dboDomain: w = "TYPE"; break;
    case dboView: w = "VIEW"; break;
    case dboGenerator: w = "SEQUENCE"; break;
    case dboRole: w = "ROLE"; break;
    case dboPackage: w = "PACKAGE"; break;
    default: return "/* COMMENT ON... */";
  }
  return std::string("COMMENT ON ") + w + " " + O.GetQualifiedName() + " IS" + CRLF + Single(O.Description);
}

// --- MS SQL Server -------------------------------------------------------

struct TLevel {
  // The level type as the procedure expects it, such as SCHEMA, TABLE or COLUMN. Left empty, it
  // marks a level that is not used.
  std::string Type;
  std::string Name;
};

// Addresses the object by up to three nested levels, first filled in by kind and then turned into
// one sp_addextendedproperty call. Column C of table T in schema dbo fills SCHEMA dbo, TABLE T and
// COLUMN C; the table alone stops after the second level.
std::string MSSQLDescription(const TDbObj& O) {
  const TCustomObjs* objs = O.GetEffectiveObjs();
  // The version is read from the effective object set. With no such set, or with SQL Server 2000,
  // no statement is built.
  if (objs == nullptr || objs->MSSQLServerOptions.SQLServerVersion == st_MSSQL2000) return std::string();
  TLevel l0, l1, l2;
  const std::string routine = IsFunctionRoutine(O) ? "FUNCTION" : "PROCEDURE";
  switch (PartKind(O)) {
    case pkTableColumn:
    case pkViewColumn: {
      TDbObj* owner = O.GetOwnerObject();
      // A column's schema is that of its owner. Without an owner the name stays empty, and the
      // test after the switch then gives up the whole statement.
      l0 = {"SCHEMA", owner != nullptr ? owner->GetSchemaName() : std::string()};
      l1 = {PartKind(O) == pkViewColumn ? "VIEW" : "TABLE", O.GetTableName()};
      l2 = {"COLUMN", O.GetObjName()};
      break;
    }
    case pkParameter: {
      TDbObj* owner = O.GetOwnerObject();
      l0 = {"SCHEMA", owner != nullptr ? owner->GetSchemaName() : std::string()};
      // The word follows the owning routine. The variable routine above cannot serve here, because
      // it was computed from O, which is the parameter itself.
      l1 = {owner != nullptr && IsFunctionRoutine(*owner) ? "FUNCTION" : "PROCEDURE", O.GetTableName()};
      l2 = {"PARAMETER", O.GetObjName()};
      break;
    }
    case pkNone:
      switch (DescribedKind(O)) {
        case dboSchema: l0 = {"SCHEMA", O.GetObjName()}; break;
        case dboDomain: {
          auto* d = dynamic_cast<const TDmnData*>(&O);
          // XML schema collections share the domain kind with user types but have a level type of
          // their own.
          const bool xml = d != nullptr && d->IsXmlSchemaCollection();
          l0 = {"SCHEMA", O.GetSchemaName()}, l1 = {xml ? "XML SCHEMA COLLECTION" : "TYPE", O.GetObjName()};
          break;
        }
        case dboTable: l0 = {"SCHEMA", O.GetSchemaName()}, l1 = {"TABLE", O.GetObjName()}; break;
        case dboView: l0 = {"SCHEMA", O.GetSchemaName()}, l1 = {"VIEW", O.GetObjName()}; break;
        case dboProcedure: l0 = {"SCHEMA", O.GetSchemaName()}, l1 = {routine, O.GetObjName()}; break;
        case dboTrigger:
          // A schema marks a trigger that hangs below a table, at the third level. Without one,
          // the trigger itself becomes level 0, which is how database-level triggers are
          // addressed.
          if (!O.GetSchemaName().empty()) {
            l0 = {"SCHEMA", O.GetSchemaName()};
            l1 = {"TABLE", O.GetTableName()};
            l2 = {"TRIGGER", O.GetObjName()};
          } else {
            l0 = {"TRIGGER", O.GetObjName()};
          }
          break;
        case dboIndex: {
          int i = 0;
          // An index carries just the name of its relation, so the view list is searched for
          // schema.name to tell an indexed view from a table. Without an object set the relation
          // counts as a table. The position returned in i is not used.
          bool view = O.Objs != nullptr && O.Objs->Viw.Find(O.GetSchemaName() + "." + O.GetTableName(), i);
          l0 = {"SCHEMA", O.GetSchemaName()};
          l1 = {view ? "VIEW" : "TABLE", O.GetTableName()};
          l2 = {"INDEX", O.GetObjName()};
          break;
        }
        default: return std::string();
      }
  }
  // Level 0 is required. An object whose schema name is empty gets no statement, except a trigger,
  // which has put its own name here.
  if (l0.Type.empty() || l0.Name.empty()) return std::string();
  // The N prefix makes each literal Unicode, so names and descriptions do not pass through the
  // database code page.
  auto lit = [](const std::string& s) { return "N" + QuoteLiteral(s, dbMSSQL); };
  std::int32_t level = objs->MSSQLServerOptions.GetMSSQLDatabaseOptions()->CompatibilityLevel;
  // The compatibility level chooses the procedure's schema: 80 and 90 use dbo, 100 uses sys. Zero
  // is kept apart from the low levels and also uses sys.
  std::string r = level != 0 && level <= 90 ? "exec dbo.sp_addextendedproperty " : "exec sys.sp_addextendedproperty ";
  r += "@name=" + lit("MS_Description") + ", @value=" + lit(O.Description) + ", @level0type=" + lit(l0.Type) +
       ", @level0name=" + lit(l0.Name);
  // A level is written when both its type and its name are filled, since the procedure takes them
  // as a pair.
  if (!l1.Type.empty() && !l1.Name.empty()) r += ", @level1type=" + lit(l1.Type) + ", @level1name=" + lit(l1.Name);
  if (!l2.Type.empty() && !l2.Name.empty()) r += ", @level2type=" + lit(l2.Type) + ", @level2name=" + lit(l2.Name);
  return r;
}

// --- PostgreSQL ----------------------------------------------------------

std::string PGSQLDescription(const TDbObj& O) {
  // Gives the quoted schema with its dot, or nothing for an empty schema, so callers can put it
  // before a name without testing.
  auto prefix = [&O](const std::string& Schema) { return Schema.empty() ? std::string() : O.QuoteName(Schema) + "."; };
  std::string what;
  switch (PartKind(O)) {
    case pkTableColumn: {
      TDbObj* owner = O.GetOwnerObject();
      what = "COLUMN " + prefix(owner != nullptr ? owner->GetSchemaName() : std::string()) +
             O.QuoteName(O.GetTableName()) + "." + O.QuoteName(O.GetObjName());
      break;
    }
    // No statement is produced for view columns and parameters.
    case pkViewColumn:
    case pkParameter: return std::string();
    case pkNone:
      switch (DescribedKind(O)) {
        case dboConstraint:
          // A constraint name is resolved within its table, so the table has to be named after ON,
          // and the schema prefix belongs to that table.
          what = "CONSTRAINT " + O.QuoteName(O.GetObjName()) + " ON " + prefix(O.GetSchemaName()) +
                 O.QuoteName(O.GetTableName());
          break;
        case dboTrigger: {
          auto* t = dynamic_cast<const TTrgData*>(&O);
          // The schema comes from the linked table object. If the link is missing, the table name
          // goes out unqualified.
          std::string schema = t != nullptr && t->TableObj != nullptr ? t->TableObj->GetSchemaName() : std::string();
          what = "TRIGGER " + O.QuoteName(O.GetObjName()) + " ON " + prefix(schema) + O.QuoteName(O.GetTableName());
          break;
        }
        case dboProcedure:
          what = "FUNCTION " + prefix(O.GetSchemaName()) + O.QuoteName(O.GetObjName()) + FunctionParamListText(O);
          break;
        case dboDomain: {
          // A PostgreSQL type is no domain for COMMENT ON.
          auto* d = dynamic_cast<const TDmnData*>(&O);
          what = (d != nullptr && d->IsPGType() ? "TYPE " : "DOMAIN ") + O.GetQualifiedName();
          break;
        }
        case dboTable: what = "TABLE " + O.GetQualifiedName(); break;
        case dboView: what = "VIEW " + O.GetQualifiedName(); break;
        case dboIndex: what = "INDEX " + O.GetQualifiedName(); break;
        case dboGenerator: what = "SEQUENCE " + O.GetQualifiedName(); break;
        case dboSchema: what = "SCHEMA " + O.GetQualifiedName(); break;
        default: return std::string();
      }
  }
  // Every branch that left the text unset has returned, so an object phrase is present between ON
  // and IS.
  return "COMMENT ON " + what + " IS " + QuoteLiteral(O.Description, dbPostgreSQL);
}

// The constructor of this static object registers the routine while this unit's statics are
// initialised, ahead of any explicit call. Registering again stores the same function pointer, so
// the explicit calls do no harm.
struct TRegistrar {
  TRegistrar() { RegisterDescriptionStatements(); }
} Registrar;

}  // namespace

// Replaces udSysTables and leaves the other modes as they are; an object without InterBase options
// also keeps its mode. The versions are listed one by one, so any other version constant keeps its
// system-table updates until it is added here.
TUpdateDescriptionType EffectiveDescriptionMode(const TDbObj& Obj) {
  TUpdateDescriptionType mode = Obj.GetUpdateDescriptionMode();
  const TIBServerOptions* ib = Obj.GetIBServerOptions();
  if (mode == udSysTables && ib != nullptr &&
      (ib->SQLServerVersion == st_Firebird_30 || ib->SQLServerVersion == st_Firebird_40))
    return udComment;
  return mode;
}

// Dispatches on the object's database type. Kinds without a case, ASE among them, have no
// description statement and give an empty string.
std::string DescriptionStatement(const TDbObj& Obj) {
  switch (Obj.GetDatabaseType()) {
    case dbInterBase: return IBDescription(Obj);
    case dbSybaseASA: return ASADescription(Obj);
    case dbMySQL: return MySQLDescription(Obj);
    case dbOracle: return OracleDescription(Obj);
    case dbMSSQL: return MSSQLDescription(Obj);
    case dbPostgreSQL: return PGSQLDescription(Obj);
    default: return std::string();
  }
}

void RegisterDescriptionStatements() { SetDescriptionSQLRoutine(&DescriptionStatement); }

}  // namespace xds
