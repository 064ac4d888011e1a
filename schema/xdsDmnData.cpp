// Domains and user types: the CREATE and DROP texts of every server kind,
// the Oracle and PostgreSQL type texts and the create and drop walks.
#include "schema/xdsDmnData.h"

#include "schema/xdsCompObj.h"

namespace xds {

namespace {
const char* const CRLF = "\r\n";
}  // namespace

// ---------------------------------------------------------------------------
// TPGTypeOptions

std::string TPGTypeOptions::OptionsText() const {
  // Attributes decide the form: once there is one, the type is composite and all the base-type
  // options below are ignored. Two attributes come out one per line between AS ( and ), with a
  // comma after the first.
  if (!Attributes.Empty()) {
    std::string r = " AS (\r\n";
    for (int i = 0; i < Attributes.Count(); ++i) {
      if (i > 0) r += ",\r\n";
      r += Attributes[i]->GetCreateSQL();
    }
    return r + ")";
  }
  std::string r;
  // Each entry ends with a comma and a line break, three characters in all, and the resize at the
  // end cuts off the last such group. Changing this separator means changing that 3 as well.
  auto entry = [&r](const std::string& Text) { r += Text + ",\r\n"; };
  if (!InputFunc.empty()) entry("INPUT = " + InputFunc);
  if (!OutputFunc.empty()) entry("OUTPUT = " + OutputFunc);
  if (!ReceiveFunc.empty()) entry("RECEIVE = " + ReceiveFunc);
  if (!SendFunc.empty()) entry("SEND = " + SendFunc);
  if (!AnalyzeFunc.empty()) entry("ANALYZE = " + AnalyzeFunc);
  // Lengths use -1 for unset, so a length of 0 is still written.
  if (InternalLength >= 0) entry("INTERNALLENGTH = " + rtl::IntToStr(InternalLength));
  if (ExternalLength >= 0) entry("EXTERNALLENGTH = " + rtl::IntToStr(ExternalLength));
  if (PassedByValue) entry("PASSEDBYVALUE");
  // Here 0 means unset. The field starts at a non-zero code and StorageKind starts as plain, so a
  // fresh option set already writes ALIGNMENT and STORAGE.
  if (Alignment != 0) entry("ALIGNMENT = " + rtl::LowerCase(DataTypeName(Alignment)));
  if (!StorageKind.empty()) entry("STORAGE = " + StorageKind);
  if (!TypeDefault.empty()) entry("DEFAULT = " + TypeDefault);
  if (Element != nullptr) entry("ELEMENT = " + Element->GetCreateSQL());
  if (!Delimiter.empty()) entry("DELIMITER = " + QuoteLiteral(Delimiter, dbPostgreSQL));
  // With no entries the string is empty, and the size test keeps the unsigned subtraction from
  // wrapping round.
  if (r.size() >= 3) r.resize(r.size() - 3);
  return "(\r\n" + r + ")";
}

// ---------------------------------------------------------------------------
// TDmnData

TDmnData::TDmnData(TCustomObjs* AObjs)
    : TDbObj(AObjs),
      TypeField(std::make_unique<TFldData>(AObjs)),
      Directive(std::make_unique<TTypeDirective>()),
      PGOptions(std::make_unique<TPGTypeOptions>(this)) {
  FObjType = dboDomain;
  // A plain back pointer: the field is owned by this domain and must not outlive it.
  TypeField->OwnerObject = this;
}

TDmnData::~TDmnData() {
  // The owned parts are released in the body, while the domain they may point back to still has
  // all its members and its base. TypeField goes last.
  PGOptions.reset();
  Directive.reset();
  Methods.Clear();
  AddAttributes.Clear();
  Attributes.Clear();
  TypeField.reset();
}

std::string TDmnData::GetCreateSQL() const {
  const std::string field = TypeField != nullptr ? TypeField->GetCreateSQL() : std::string();
  switch (GetDatabaseType()) {
    case dbMSSQL:
    case dbSybaseASE:
      // This flag is tested first, so it wins over both the XML schema collection and the
      // sp_addtype form.
      if (CreateTypeForm) {
        std::string name = GetSchemaName().empty() ? std::string() : QuoteName(GetSchemaName()) + ".";
        return "CREATE TYPE " + name + QuoteName(GetObjName()) + " FROM " +
               (TypeField != nullptr ? TypeField->ColumnDefinitionText() : std::string());
      }
      if (!IsXmlSchemaCollection()) {
        // Without a type field the type counts as nullable. A type Phone over varchar(20) that
        // forbids nulls gives EXEC sp_addtype N'Phone', N'varchar(20)', N'NOT NULL'.
        const bool nullable = TypeField == nullptr || TypeField->Nullable;
        return "EXEC sp_addtype N" + rtl::QuotedStr(GetObjName()) + ", N" + rtl::QuotedStr(BaseTypeText) + ", N" +
               rtl::QuotedStr(nullable ? "NULL" : "NOT NULL");
      }
      // BaseTypeText equals XML SCHEMA COLLECTION here, so it doubles as the keyword after CREATE;
      // GetDropSQL relies on the same thing.
      return "CREATE " + BaseTypeText + " " + GetQualifiedName() + " AS N" + QuoteLiteral(Body, dbMSSQL);
    case dbOracle: return OracleTypeText();
    case dbPostgreSQL:
      if (IsPGType()) return PGTypeText();
      return "CREATE DOMAIN " + GetQualifiedName() + " " + field;
    case dbInterBase: return "CREATE DOMAIN " + QuoteName(GetObjName()) + " AS " + IBTypeText();
    default: return "CREATE DOMAIN " + QuoteName(GetObjName()) + " " + field;
  }
}

std::string TDmnData::IBTypeText() const {
  if (TypeField == nullptr) return std::string();
  const TFldData& f = *TypeField;
  std::string r = f.DataTypeText();
  // A computed field contributes its type text alone; none of the clauses below are added.
  if (f.IsComputed()) return r;
  const TIBServerOptions* o = GetIBServerOptions();
  const std::string db = o != nullptr ? o->GetDBCharSet() : std::string();
  // A new domain takes its own character set and collation whatever the
  // comparison of character sets says (the OCTETS form names its set already).
  if (!f.CharSet.empty() && r.find(" CHARACTER SET ") == std::string::npos && (f.CharSet != db || !f.Collation.empty()))
    r += " CHARACTER SET " + f.CharSet;
  const std::string def = f.GetDefaultText();
  if (!def.empty()) r += " DEFAULT " + def;
  if (!f.Nullable) r += " NOT NULL";
  // No space is added after CHECK, so any separator or bracket has to come from CheckText.
  if (!f.CheckText.empty()) r += " CHECK" + f.CheckText;
  if (!f.Collation.empty()) r += " COLLATE " + f.Collation;
  return r;
}

std::string TDmnData::GetDropSQL() const {
  switch (GetDatabaseType()) {
    case dbOracle: return "DROP TYPE " + GetObjName();
    case dbSybaseASE: return "exec sp_droptype " + rtl::QuotedStr(GetObjName());
    case dbPostgreSQL: return (IsPGType() ? "DROP TYPE " : "DROP DOMAIN ") + GetQualifiedName();
    case dbMSSQL: {
      const TCustomObjs* o = Objs;
      // When the text is written in the target's dialect, the counterpart's version decides the
      // DROP form. Only the local pointer moves; Objs keeps its value.
      if (o != nullptr && o->UseTargetDialect && o->GetCounterpart() != nullptr) o = o->GetCounterpart();
      // SQL Server 2000 has no DROP TYPE statement, so the type is removed through the system
      // procedure.
      if (o != nullptr && o->MSSQLServerOptions.SQLServerVersion == st_MSSQL2000)
        return "exec sp_droptype " + rtl::QuotedStr(GetObjName());
      if (IsXmlSchemaCollection()) return "DROP " + BaseTypeText + " " + GetQualifiedName();
      return "DROP TYPE " + GetQualifiedName();
    }
    default: return TDbObj::GetDropSQL();
  }
}

std::string TDmnData::OracleAttributeList(const rtl::TObjectList<TFldData>& List, bool AddList) const {
  if (List.Empty()) return std::string();
  const bool methods = !Methods.Empty();
  std::string r = "  (";
  for (int i = 0; i < List.Count(); ++i) {
    if (i > 0) r += "   ";
    r += List[i]->GetCreateSQL();
    if (i + 1 < List.Count()) r += ",\r\n";
  }
  // When methods follow, the list stays open and ends in a comma, and OracleMethodList closes it.
  // Attributes a and b with a method m give (a, b, from here and m) from there. An ADD ATTRIBUTE
  // list has no methods after it, so it closes itself even if the type has some.
  if (methods && !AddList) r += ",\r\n";
  if (!methods || AddList) r += ")";
  return r;
}

std::string TDmnData::OracleMethodList() const {
  if (Methods.Empty()) return std::string();
  std::string r;
  for (int i = 0; i < Methods.Count(); ++i) {
    if (i > 0) r += ",\r\n";
    r += Methods[i]->GetCreateSQL();
  }
  // This parenthesis closes the one opened by OracleAttributeList, so the two results must be
  // joined in that order with nothing between them.
  return r + ")";
}

std::string TDmnData::OracleTypeText() const {
  std::string r = "CREATE OR REPLACE TYPE " + GetObjName();
  if (!TypeTimestamp.empty() || !TypeOid.empty()) {
    r += CRLF;
    if (!TypeTimestamp.empty()) r += "   TIMESTAMP " + rtl::QuotedStr(TypeTimestamp);
    if (!TypeOid.empty()) r += " OID " + rtl::QuotedStr(TypeOid);
    r += CRLF;
  }
  const std::string field = TypeField != nullptr ? TypeField->GetCreateSQL() : std::string();
  if (!SuperType.empty()) {
    // A subtype lists its own attributes and methods after UNDER.
    r += " UNDER " + SuperType + CRLF + OracleAttributeList(Attributes, false) + OracleMethodList();
  } else {
    // Kinds 4 and 5 are both nested tables and differ in this word: 4 gives AS TABLE OF, 5 gives
    // IS TABLE OF. A subtype never gets here, so its TypeKind has no effect.
    r += TypeKind == 5 ? " IS " : " AS ";
    switch (TypeKind) {
      case 2: r += "OBJECT" + std::string(CRLF) + OracleAttributeList(Attributes, false) + OracleMethodList(); break;
      case 3: r += "VARRAY(" + rtl::IntToStr(VarraySize) + ") OF " + field; break;
      case 4:
      case 5: r += "TABLE OF " + field; break;
      default: break;
    }
  }
  const std::string words = Directive != nullptr ? TypeDirectiveText(*Directive) : std::string();
  if (!words.empty()) r += std::string(CRLF) + "   " + words;
  if (!AddAttributes.Empty()) {
    // The added attributes form a second statement in the same text, hence the semicolon that ends
    // the CREATE. CASCADE belongs to this ALTER TYPE and is not written without added attributes.
    r += ";\r\n\r\nALTER TYPE " + GetObjName() + " ADD ATTRIBUTE" + CRLF + OracleAttributeList(AddAttributes, true);
    if (Cascade) r += std::string(CRLF) + "   CASCADE";
  }
  return r;
}

std::string TDmnData::PGTypeText() const {
  // Without an option set just the type name is left after CREATE TYPE.
  return "CREATE TYPE " + GetQualifiedName() + (PGOptions != nullptr ? PGOptions->OptionsText() : std::string());
}

// Has the things this domain depends on created first, because its own CREATE would fail if they
// did not exist yet.
void TDmnData::BeforeCreate() {
  TDbObj::BeforeCreate();
  for (int i = 0; i < UseOf.Count(); ++i) {
    TDependObj* link = UseOfLink(i);
    TDbObj* used = link->LinkedObj;
    if (!link->Active || used == nullptr || used == this) continue;
    // Domains and the external functions a CHECK calls.
    if (dynamic_cast<TDmnData*>(used) == nullptr && used->GetKindList() != klUdf) continue;
    // The link is switched off before the call, so a walk that comes back to this domain skips it
    // and does not follow the same dependency twice.
    link->Active = false;
    used->EmitCreate();
  }
}

void TDmnData::BeforeDrop() {
  TDbObj::BeforeDrop();
  for (int i = 0; i < UseIn.Count(); ++i) {
    TDependObj* link = UseInLink(i);
    TDbObj* user = link->LinkedObj;
    if (!link->Active || user == nullptr || user == this) continue;
    const TDbObject k = user->GetObjType();
    // Dependent domains and views are dropped ahead of this one, each link being switched off
    // before its call for the same reason as in BeforeCreate.
    if (k == dboDomain || k == dboView) {
      link->Active = false;
      user->EmitDrop();
    } else if (k == dboField) {
      // A column using the domain is not dropped. Its own BeforeDrop runs to deal with what
      // depends on the column, and the link stays active.
      user->BeforeDrop();
    }
  }
}

}  // namespace xds
