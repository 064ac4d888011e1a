// Procedures and functions: keys, CREATE/ALTER/DROP texts per server kind,
// parameter lists, empty bodies and stubs, and the create and drop handling
// of routines (see xdsPrcData.h).
#include "schema/xdsPrcData.h"

#include "schema/xdsCompObj.h"

namespace xds {

namespace {

const char* const CRLF = "\r\n";

// The cast is unchecked: the parameter lists must hold only TFldData objects.
TFldData* ParamAt(const rtl::TStringList& L, int I) { return static_cast<TFldData*>(L.Objects(I)); }

// The two kinds that share the Transact-SQL forms written by ServerCreateText.
bool IsServerKind(TDatabaseType K) { return K == dbMSSQL || K == dbSybaseASE; }

std::string Joined(const std::vector<std::string>& Items, const char* Separator) {
  std::string r;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (i > 0) r += Separator;
    r += Items[i];
  }
  return r;
}

// The part of an Oracle routine body up to and including the IS or AS that
// opens its declarations (the body holds the parameter list and the RETURN
// clause); empty when there is none outside strings, comments and brackets.
std::string OracleRoutineHeader(const std::string& Body) {
  // Counts open parentheses, so that a word inside the parameter list never ends the header. The
  // body "(a IN NUMBER) RETURN NUMBER IS BEGIN" gives "(a IN NUMBER) RETURN NUMBER IS".
  int depth = 0;
  size_t i = 0;
  auto wordChar = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '#' || static_cast<unsigned char>(c) >= 0x80;
  };
  while (i < Body.size()) {
    char c = Body[i];
    // A doubled quote inside a string, as in 'it''s', reads as two strings side by side and ends
    // at the right place. An unclosed string or comment runs to the end of the body, and the
    // result is then empty.
    if (c == '\'' || c == '"') {
      size_t e = Body.find(c, i + 1);
      i = e == std::string::npos ? Body.size() : e + 1;
    } else if (c == '-' && i + 1 < Body.size() && Body[i + 1] == '-') {
      size_t e = Body.find('\n', i);
      i = e == std::string::npos ? Body.size() : e + 1;
    } else if (c == '/' && i + 1 < Body.size() && Body[i + 1] == '*') {
      size_t e = Body.find("*/", i + 2);
      i = e == std::string::npos ? Body.size() : e + 2;
    } else if (c == '(') {
      ++depth, ++i;
    } else if (c == ')') {
      --depth, ++i;
    } else if (wordChar(c)) {
      // The word is read whole before it is compared, so names such as THIS or IS_OPEN do not
      // match. Bytes from 0x80 up count as word characters, which keeps UTF-8 names in one piece.
      size_t s = i;
      while (i < Body.size() && wordChar(Body[i])) ++i;
      const std::string w = rtl::UpperCase(Body.substr(s, i - s));
      if (depth == 0 && (w == "IS" || w == "AS")) return Body.substr(0, i);
    } else {
      ++i;
    }
  }
  return std::string();
}

// PostgreSQL functions whose body is emptied are written in PL/pgSQL, the
// one language every empty body below is valid in.
const char* const PGEmptyLanguage = "plpgsql";

}  // namespace

std::string PGDollarTag(const std::string& Body) {
  // The body followed by the tag must contain the tag at its end only.
  auto fits = [&Body](const std::string& Tag) { return (Body + Tag).find(Tag) == Body.size(); };
  if (fits("$$")) return "$$";
  // Tries $xds$, $xds1$, $xds2$ and so on. The loop ends because a body of finite length can clash
  // with only so many different tags.
  for (int n = 0;; ++n) {
    const std::string tag = "$xds" + (n == 0 ? std::string() : rtl::IntToStr(n)) + "$";
    if (fits(tag)) return tag;
  }
}

// ---------------------------------------------------------------------------
// Keys and texts

std::string TPrcData::GetKeyName() const {
  switch (GetDatabaseType()) {
    // PostgreSQL allows several functions of one name, told apart by their argument types, so the
    // types are part of the key. They are lower-cased so that spelling does not split a pair: f in
    // schema public with INTEGER and Text gives "public.f(integer, text)".
    case dbPostgreSQL: {
      std::vector<std::string> types;
      for (int i = 0; i < InParams.Count(); ++i) types.push_back(rtl::LowerCase(ParamAt(InParams, i)->DataTypeText()));
      std::string r = GetSchemaName().empty() ? GetObjName() : GetSchemaName() + "." + GetObjName();
      return r + "(" + Joined(types, ", ") + ")";
    }
    case dbMSSQL: {
      std::string r = TDbObj::GetKeyName();
      // Transact-SQL can group procedures under one name by number, as in "p;2"; 0 stands for no
      // number and adds nothing.
      if (ProcNumber != 0) r += ";" + rtl::IntToStr(ProcNumber);
      return r;
    }
    default:
      return TDbObj::GetKeyName();
  }
}

// The body is a parameter so that the same text can be built around the real body (GetCreateSQL)
// or around the stub (EmptyCreateText, EmptyAlterText) without touching Body.
std::string TPrcData::CreateTextWith(const std::string& ABody) const {
  switch (GetDatabaseType()) {
    case dbSybaseASA:
      return "CREATE " + ASACreateText(ABody);
    case dbInterBase:
      return "CREATE " + IBCreateText(ABody);
    case dbMSSQL:
    case dbSybaseASE:
      // With neither a body nor an external language there is nothing to build from, and the
      // stored Text is returned as it stands, with no CREATE put before it.
      if (!ABody.empty() || !Language.empty()) return "CREATE " + ServerCreateText(ABody);
      return Text;
    case dbOracle:
      return "CREATE OR REPLACE " + OracleCreateText(ABody);
    case dbPostgreSQL:
      return "CREATE " + PGCreateText(ABody);
    case dbMySQL:
      return "CREATE " + MySQLCreateText(ABody);
    default:
      return std::string();
  }
}

std::string TPrcData::GetCreateSQL() const { return CreateTextWith(Body); }

std::string TPrcData::GetAlterSQL() const {
  switch (GetDatabaseType()) {
    case dbSybaseASA:
      return "ALTER " + ASACreateText(Body);
    case dbInterBase:
      return "ALTER " + IBCreateText(Body);
    case dbMSSQL:
    case dbSybaseASE:
      // A body that starts with CREATE, in any letter case, holds the whole statement, so only
      // that word is exchanged: "create procedure p" becomes "ALTER procedure p". The substr(6)
      // below cannot throw, because it is reached only when those six characters are there.
      if (rtl::UpperCase(Body.substr(0, 6)) != "CREATE") return "ALTER " + ServerCreateText(Body);
      return "ALTER" + Body.substr(6);
    case dbOracle:
      return "CREATE OR REPLACE " + OracleCreateText(Body);
    case dbPostgreSQL:
      // This branch does more than build text: it sets the schema on the statement list, so it has
      // to run before the statement is added, as it does in AddAlterStatements.
      if (TCustomSQLExec* e = GetSQLExec()) e->SetSchema(GetSchemaName());
      return "CREATE OR REPLACE " + PGCreateText(Body);
    case dbMySQL:
      return "ALTER " + MySQLCreateText(Body);
    default:
      return std::string();
  }
}

std::string TPrcData::ASAOwnerName() const {
  // The owner is always written, with DBA in place of an empty CreatorName.
  return QuoteName(CreatorName.empty() ? std::string("DBA") : CreatorName) + "." + QuoteName(GetObjName());
}

std::string TPrcData::GetDropSQL() const {
  std::string r = IsFunction ? "DROP FUNCTION " : "DROP PROCEDURE ";
  switch (GetDatabaseType()) {
    case dbMySQL:
      return r + " IF EXISTS " + QuoteName(GetObjName());
    case dbSybaseASA:
      return r + ASAOwnerName();
    case dbPostgreSQL: {
      std::string schema = GetSchemaName().empty() ? std::string() : QuoteName(GetSchemaName()) + ".";
      // PostgreSQL needs the arguments to pick one of several functions with the same name. False
      // leaves off the RETURNS clause, which DROP does not accept.
      return r + schema + QuoteName(GetObjName()) + ParamListText(false);
    }
    case dbOracle:
    case dbMSSQL:
      if (!GetSchemaName().empty()) r += QuoteName(GetSchemaName()) + ".";
      return r + QuoteName(GetObjName());
    default:
      return r + QuoteName(GetObjName());
  }
}

std::string TPrcData::IBCreateText(const std::string& ABody) const {
  // The AS is written here, so ABody must start after it.
  return std::string(IsFunction ? "FUNCTION " : "PROCEDURE ") + QuoteName(GetObjName()) + ParamListText(true) + " AS" +
         CRLF + ABody;
}

std::string TPrcData::ASACreateText(const std::string& ABody) const {
  // Nothing is put between the parameter list and ABody. For a function with a result the list
  // ends right after the type, without a line break, so the body has to bring its own leading
  // space, as the ASA stub does.
  return std::string(IsFunction ? "FUNCTION " : "PROCEDURE ") + GetQualifiedName() + ParamListText(true) + ABody;
}

std::string TPrcData::MySQLCreateText(const std::string& ABody) const {
  std::string r =
      std::string(IsFunction ? "FUNCTION " : "PROCEDURE ") + GetQualifiedName() + ParamListText(true) + CRLF;
  if (!Description.empty()) r += "     COMMENT " + QuoteLiteral(Description, dbMySQL) + CRLF;
  // CONTAINS SQL is the server's default and never written.
  static const std::pair<TMySQLCharacteristic, const char*> words[] = {{mcLanguageSQL, "LANGUAGE SQL"},
                                                                       {mcDeterministic, "DETERMINISTIC"},
                                                                       {mcNotDeterministic, "NOT DETERMINISTIC"},
                                                                       {mcNoSQL, "NO SQL"},
                                                                       {mcReadsSQLData, "READS SQL DATA"},
                                                                       {mcModifiesSQLData, "MODIFIES SQL DATA"},
                                                                       {mcSecurityDefiner, "SQL SECURITY DEFINER"},
                                                                       {mcSecurityInvoker, "SQL SECURITY INVOKER"}};
  // The order of the words comes from the table above, so equal sets of characteristics give equal
  // texts.
  for (const auto& [bit, word] : words)
    if (Characteristics.Contains(bit)) r += std::string("     ") + word + CRLF;
  return r + ABody;
}

std::string TPrcData::ServerCreateText(const std::string& ABody) const {
  std::string r = std::string(IsFunction ? "FUNCTION " : "PROCEDURE ") + GetQualifiedName();
  if (ProcNumber != 0) r += ";" + rtl::IntToStr(ProcNumber);
  r += ParamListText(true);
  // A language marks an external routine: it is described by its clauses and external name, and
  // the return below leaves ABody and WithOptions unused.
  if (!Language.empty()) {
    if (ModifiesSqlData) r += std::string("  modifies sql data") + CRLF;
    if (NullOnNullInput) r += std::string("  returns null on null input") + CRLF;
    if (DynamicResultSets > 0) r += "  dynamic result sets " + rtl::IntToStr(DynamicResultSets) + CRLF;
    if (ExtDeterministic) r += std::string("  deterministic") + CRLF;
    if (Exportable) r += std::string("  exportable") + CRLF;
    return r + "  language " + Language + CRLF + "  parameter style " + ParameterStyle + CRLF + "  external name " +
           rtl::QuotedStr(ExternalName);
  }
  if (!WithOptions.empty()) r += " WITH " + WithOptions + CRLF;
  // A stored body carries its own AS; the empty body does not.
  if (ABody == EmptyBodyText()) return r + " AS " + rtl::Trim(ABody);
  return r + " " + ABody;
}

std::string TPrcData::OracleCreateText(const std::string& ABody) const {
  // No parameter list is written, because for Oracle it is part of ABody, together with the RETURN
  // clause.
  return std::string(IsFunction ? "FUNCTION " : "PROCEDURE ") + GetObjName() + CRLF + ABody;
}

std::string TPrcData::PGCreateText(const std::string& ABody) const {
  std::string r = IsFunction ? "FUNCTION " : "PROCEDURE ";
  if (!GetSchemaName().empty()) r += QuoteName(GetSchemaName()) + ".";
  r += QuoteName(GetObjName()) + ParamListText(true);
  // A local copy, so that the stub can be written in another language while the routine keeps its
  // own for the time its body is restored.
  std::string language = Language;
  if (!ABody.empty()) {
    // With a tag that the body does not contain, the body can be written as it is, with no quotes
    // doubled.
    const std::string tag = PGDollarTag(ABody);
    r += std::string(CRLF) + "AS " + tag + ABody + tag;
    if (ABody == EmptyBodyText()) language = PGEmptyLanguage;
  } else {
    // A function without a body is taken as compiled code and is named by its object file and the
    // symbol in it.
    r +=
        std::string(CRLF) + "AS " + QuoteLiteral(ObjFile, dbPostgreSQL) + ", " + QuoteLiteral(LinkSymbol, dbPostgreSQL);
  }
  if (!language.empty()) r += std::string(CRLF) + "LANGUAGE " + QuoteLiteral(language, dbPostgreSQL);
  if (!FunctionAttributes.empty()) r += " " + FunctionAttributes;
  if (NullOnNullInput) r += " STRICT";
  return r;
}

// WithResult matters only to the PostgreSQL and MySQL branch and to the default one; the other two
// write the result whatever is passed. Whether the text ends with a line break also differs by
// kind, and callers append to it on that basis.
std::string TPrcData::ParamListText(bool WithResult) const {
  const TDatabaseType k = GetDatabaseType();
  std::vector<std::string> items;
  switch (k) {
    case dbSybaseASA: {
      static const char* const dirs[] = {"", "In ", "Out ", "InOut "};
      for (int i = 0; i < InParams.Count(); ++i) {
        TFldData* p = ParamAt(InParams, i);
        // The direction is an index into dirs: 1 gives In, 2 Out, 3 InOut. A value outside the
        // table writes no word.
        const char* d = p->ParamDirection < 4 ? dirs[p->ParamDirection] : "";
        items.push_back(d + QuoteName(p->GetObjName()) + " " + p->DataTypeText());
      }
      std::string r = "(" + Joined(items, ",\r\n") + ")" + CRLF;
      if (OutParams.Count() > 0) {
        // A function has a single result, so only the first output parameter counts; a procedure
        // lists all of them in its Result clause.
        if (IsFunction) return r + "RETURNS " + ParamAt(OutParams, 0)->DataTypeText();
        std::vector<std::string> results;
        for (int i = 0; i < OutParams.Count(); ++i)
          results.push_back(QuoteName(ParamAt(OutParams, i)->GetObjName()) + " " +
                            ParamAt(OutParams, i)->DataTypeText());
        r += " Result(" + Joined(results, ",\r\n") + ")" + CRLF;
      }
      return r;
    }
    case dbPostgreSQL:
    case dbMySQL: {
      static const char* const dirs[] = {"", "IN ", "OUT ", "INOUT ", "VARIADIC "};
      for (int i = 0; i < InParams.Count(); ++i) {
        TFldData* p = ParamAt(InParams, i);
        std::string d = p->ParamDirection <= 4 ? dirs[p->ParamDirection] : "";
        // MySQL functions take input parameters only and refuse the word.
        if (k == dbMySQL && (IsFunction || p->ParamDirection == 4)) d.clear();
        // PostgreSQL parameters may have no name, and then only the direction and type are
        // written, without a stray pair of quotes.
        std::string name = p->GetObjName().empty() ? std::string() : QuoteName(p->GetObjName()) + " ";
        items.push_back(d + name + p->DataTypeText());
      }
      std::string r = "(" + Joined(items, ",\r\n") + ")";
      if (!WithResult) return r;
      if (k == dbPostgreSQL) {
        // ReturnTypeText goes before the output parameters. With "integer" and ReturnsSet the line
        // reads "RETURNS SETOF integer"; with neither source there is no RETURNS at all.
        if (!ReturnTypeText.empty() || OutParams.Count() > 0)
          r += std::string(CRLF) + "RETURNS " + (ReturnsSet ? "SETOF " : "") +
               (!ReturnTypeText.empty() ? ReturnTypeText : ParamAt(OutParams, 0)->DataTypeText());
      } else if (OutParams.Count() > 0) {
        r += std::string(CRLF) + "RETURNS " + ParamAt(OutParams, 0)->DataTypeText();
      }
      return r;
    }
    case dbMSSQL:
    case dbSybaseASE: {
      // Transact-SQL functions need parentheses even around an empty list, while an ordinary
      // procedure can list its parameters bare; external routines are written with them too.
      const bool paren = IsFunction || !Language.empty();
      for (int i = 0; i < InParams.Count(); ++i) items.push_back(ParamAt(InParams, i)->GetCreateSQL());
      std::string r = " ";
      if (paren) r += "(";
      r += Joined(items, ",\r\n");
      if (paren) r += ")";
      r += CRLF;
      // A table result goes before any output parameter. A RETURNS clause from a parameter needs
      // exactly one of them, so none or several write nothing here.
      if (TableResult)
        r += std::string(" RETURNS TABLE") + CRLF;
      else if (OutParams.Count() == 1)
        r += " RETURNS " + ParamAt(OutParams, 0)->GetCreateSQL() + CRLF;
      return r;
    }
    default: {
      std::string r;
      for (int i = 0; i < InParams.Count(); ++i) items.push_back(ParamAt(InParams, i)->GetCreateSQL());
      // An empty list writes no parentheses and no line break, so the callers add AS with a space
      // before it.
      if (!items.empty()) r += "(" + Joined(items, ",\r\n") + ")" + CRLF;
      if (WithResult && OutParams.Count() > 0) {
        std::vector<std::string> results;
        for (int i = 0; i < OutParams.Count(); ++i) {
          TFldData* p = ParamAt(OutParams, i);
          results.push_back(p->GetCreateSQL() + (p->Deterministic ? " DETERMINISTIC" : ""));
        }
        // A function names one result after RETURNS, while a procedure puts its output parameters
        // in parentheses, as in "RETURNS(a, b)" with each item in its column form.
        r += std::string(" RETURNS") + (IsFunction ? " " : "(") + Joined(results, ",\r\n") + (IsFunction ? "" : ")") +
             CRLF;
      }
      return r;
    }
  }
}

// ---------------------------------------------------------------------------
// Empty bodies and stubs

bool TPrcData::ReturnsTable() const {
  // Either the flag or data type code 82 on the first output parameter is enough; EmptyBodyText
  // tests for the same code.
  return TableResult || (OutParams.Count() > 0 && ParamAt(OutParams, 0)->DataType == 82);
}

std::string TPrcData::EmptyBodyText() const {
  // The text has to come out the same on each call for an unchanged routine, because
  // ServerCreateText and PGCreateText recognise a stub by comparing the body with it.
  switch (GetDatabaseType()) {
    case dbMSSQL:
    case dbSybaseASE: {
      // An inline table function is a single RETURN of a query, and its column needs a name.
      if (TableResult) return "Return (select 0 as Result)";
      if (OutParams.Count() == 1) {
        // The stub has to fit the declared result: a bare Return for code 82, Null for code 77,
        // and 0 for the others as well as for none or several output parameters.
        const std::uint8_t t = ParamAt(OutParams, 0)->DataType;
        if (t == 82) return "begin Return end";
        if (t == 77) return "begin Return Null end";
      }
      return "begin Return 0 end";
    }
    case dbSybaseASA:
      return " begin Return end";
    // A MySQL function must return a value.
    case dbMySQL:
      return IsFunction ? " BEGIN RETURN NULL; END" : " BEGIN END";
    case dbPostgreSQL: {
      // PL/pgSQL (the language the empty body is written in): a trigger
      // function lets the row through, a function without a value returns
      // nothing, every other returns NULL.
      const std::string ret = rtl::LowerCase(rtl::Trim(
          !ReturnTypeText.empty() ? ReturnTypeText
                                  : (OutParams.Count() > 0 ? ParamAt(OutParams, 0)->DataTypeText() : std::string())));
      // NEW holds no row when a DELETE fires the trigger, and returning null from a BEFORE trigger
      // would cancel the delete, so OLD is returned there.
      if (ret == "trigger") return " BEGIN IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END";
      bool outParams = false;
      // Directions 2 and 3 are OUT and INOUT, as in ParamListText. PL/pgSQL refuses RETURN with a
      // value in a function that has such parameters.
      for (int i = 0; i < InParams.Count(); ++i)
        if (ParamAt(InParams, i)->ParamDirection == 2 || ParamAt(InParams, i)->ParamDirection == 3) outParams = true;
      // The prefix test covers result types written with their columns, such as "table(id
      // integer)".
      if (!IsFunction || ReturnsSet || outParams || ret.empty() || ret == "void" || ret == "event_trigger" ||
          rtl::StartsText("table", ret))
        return " BEGIN RETURN; END";
      return " BEGIN RETURN NULL; END";
    }
    case dbOracle: {
      // The body holds the parameter list and the RETURN clause: they stay.
      std::string header = OracleRoutineHeader(Body);
      if (header.empty()) header = "IS";
      return header + (IsFunction ? " BEGIN RETURN NULL; END;" : " BEGIN NULL; END;");
    }
    default:
      if (IsFunction) return " BEGIN RETURN NULL; END";
      // A Firebird procedure with output parameters can be selected from, and SUSPEND is what
      // hands over a row; without outputs EXIT is enough.
      return OutParams.Count() > 0 ? " BEGIN SUSPEND; END" : " BEGIN EXIT; END";
  }
}

std::string TPrcData::EmptyCreateText() const {
  const TDatabaseType k = GetDatabaseType();
  const std::string empty = EmptyBodyText();
  // These kinds write the stub in their own CREATE form: MySQL without AS,
  // PostgreSQL with its dollar quotes and language, Oracle with the header
  // kept in the body.
  if (k == dbMySQL || k == dbPostgreSQL || k == dbOracle) return CreateTextWith(empty);
  const std::string params = ParamListText(true);
  if (IsFunction) {
    // For these kinds the parameter text ends with a line break, so "as" starts a line of its own
    // and needs no space before it.
    if (IsServerKind(k)) return "CREATE FUNCTION " + GetQualifiedName() + params + "as" + CRLF + empty;
    if (k == dbSybaseASA) {
      // The parameter list carries RETURNS already when there is a result.
      if (OutParams.Count() > 0) return "CREATE FUNCTION " + ASAOwnerName() + params + CRLF + "as" + CRLF + empty;
      // A function must declare a result, so one without output parameters gets integer.
      return "CREATE FUNCTION " + ASAOwnerName() + params + "returns integer as" + CRLF + empty;
    }
    return "CREATE FUNCTION " + QuoteName(GetObjName()) + params + " AS" + CRLF + empty;
  }
  if (k == dbSybaseASA) return "CREATE PROCEDURE " + ASAOwnerName() + params + "as" + CRLF + empty;
  return "CREATE PROCEDURE " + GetQualifiedName() + params + " AS" + CRLF + empty;
}

std::string TPrcData::EmptyAlterText() const {
  const TDatabaseType k = GetDatabaseType();
  if (k == dbOracle) return CreateTextWith(EmptyBodyText());
  // OR REPLACE changes the function in place, so objects that depend on it need not be dropped
  // first.
  if (k == dbPostgreSQL) return "CREATE OR REPLACE " + PGCreateText(EmptyBodyText());
  return std::string(IsFunction ? "ALTER FUNCTION " : "ALTER PROCEDURE ") + GetQualifiedName() + ParamListText(true) +
         " AS" + CRLF + EmptyBodyText();
}

void TPrcData::SetBodyEmptied(bool Value) {
  BodyEmptied = Value;
  // The flag is kept equal on the paired routine, if there is one; the cast gives null for a
  // missing or different object.
  if (auto* r = dynamic_cast<TPrcData*>(GetRefObj())) r->BodyEmptied = Value;
}

void TPrcData::AddAlterStatements(TDbOperation Op) const {
  TCustomSQLExec* exec = GetSQLExec();
  if (exec == nullptr) return;
  // ALTER PROCEDURE in MySQL cannot change the parameters or the body, so the routine is dropped
  // and created again, in that order since the name must be free. The drop is recorded as odbDrop
  // and only the create carries Op.
  if (GetDatabaseType() == dbMySQL) {
    exec->Add(GetDropSQL(), stProcedure, GetObjName(), dboProcedure, odbDrop);
    exec->Add(GetCreateStatement(), stProcedure, GetObjName(), dboProcedure, Op);
  } else {
    exec->Add(GetAlterSQL(), stProcedure, GetObjName(), dboProcedure, Op);
  }
}

void TPrcData::EmptyBody(bool WithStatement) {
  // The stub text is built before Empty is called, while Body still holds the full text; for
  // Oracle the header is read from it. A false result ends the method, so links and flags stay as
  // they were.
  if (!GetObjCreated() || !FSavedBody.Empty(Body, EmptyBodyText())) return;
  // The stub refers to no other object, so the links to what the full body used no longer count.
  for (int i = 0; i < UseOf.Count(); ++i) UseOfLink(i)->Active = false;
  // The flag is kept on the routine's master object, which passes it on to its own paired routine.
  // Without a master, or when this routine is the master itself, it is set here alone.
  if (auto* m = dynamic_cast<TPrcData*>(MasterObjectOf(*this, klPrc)); m != nullptr && m != this)
    m->SetBodyEmptied(true);
  else
    BodyEmptied = true;
  // Without WithStatement the body, links and flags change, but no statement is added and
  // CurrentDefinition keeps its earlier text.
  if (WithStatement) {
    AddAlterStatements(odbEmpty);
    CurrentDefinition = GetCreateSQL();
  }
}

void TPrcData::RestoreOwnBody() {
  // A false result means that no body was put back, and then no statement is written, so a call
  // for a routine that was not emptied does nothing.
  if (!FSavedBody.Restore(Body)) return;
  BodyEmptied = false;
  AddAlterStatements(odbRestore);
  // Read after the restore, so that it describes the routine with its own body again.
  CurrentDefinition = GetCreateSQL();
}

// ---------------------------------------------------------------------------
// Create and drop handling

void TPrcData::BeforeCreate() {
  TDbObj::BeforeCreate();
  TCustomSQLExec* exec = GetSQLExec();
  // Both sides are needed to tell whether a view has changed. Without Objs both stay null, and the
  // loop then only creates the views that are missing.
  auto* master = Objs != nullptr ? dynamic_cast<TObjs*>(Objs->GetMasterObjs()) : nullptr;
  auto* target = Objs != nullptr ? dynamic_cast<TObjs*>(Objs->GetTargetObjs()) : nullptr;
  for (int i = 0; i < UseOf.Count(); ++i) {
    TDbObj* view = UseOfLink(i)->LinkedObj;
    if (view == nullptr || view->GetObjType() != dboView) continue;
    const std::string tail = view->GetObjName() + " for procedure: " + GetObjName();
    // The routine's body may read the view, so a view not yet created has to come first.
    if (!view->GetObjCreated()) {
      if (exec != nullptr) exec->AddComment(MakeComment("Create view: " + tail));
      view->EmitCreate();
    }
    TViwData* mv = master != nullptr ? master->FindView(view->GetKeyName()) : nullptr;
    TViwData* tv = target != nullptr ? target->FindView(view->GetKeyName()) : nullptr;
    // A view found on one side only, or with the same definition on both, needs no rebuilding.
    if (mv == nullptr || tv == nullptr || mv->CurrentDefinition == tv->CurrentDefinition) continue;
    if (exec != nullptr) {
      exec->AddComment(MakeComment("Alter view (drop/create): " + tail));
      exec->AddComment(MakeComment("Alter view (drop): " + tail));
    }
    // The old view is dropped through the target object and the new one created through the master
    // object; the drop comes first because both have the same name.
    tv->EmitDrop();
    if (exec != nullptr) exec->AddComment(MakeComment("Alter view (create): " + tail));
    mv->EmitCreate();
    // With the definitions now equal, the check above skips this view when another routine that
    // uses it is created.
    tv->CurrentDefinition = mv->CurrentDefinition;
  }
}

void TPrcData::BeforeDrop() {
  TDbObj::BeforeDrop();
  for (int i = 0; i < UseIn.Count(); ++i) {
    TDependObj* link = UseInLink(i);
    auto* col = dynamic_cast<TFldData*>(link->LinkedObj);
    // Only computed columns hold on to the routine through their expression, and the server would
    // refuse to drop it while they do. An inactive link has been dealt with already.
    if (!link->Active || col == nullptr || !col->IsComputed()) continue;
    // Cleared before the drop, so that a walk that comes back to this link during EmitDrop passes
    // over it.
    link->Active = false;
    col->EmitDrop();
  }
}

// ---------------------------------------------------------------------------
// TMemberPrcData

std::string TMemberPrcData::GetCreateSQL() const {
  // Only the declaration is written, indented for its place in the type; ArgumentText follows the
  // name directly, so it must bring its own parentheses.
  std::string r = "   " + TypeDirectiveText(Directive) + "MEMBER " + (IsFunction ? "FUNCTION " : "PROCEDURE ") +
                  GetObjName() + ArgumentText;
  // The result comes from the first output parameter; a procedure, or a function without one, gets
  // no RETURN.
  if (IsFunction && OutParams.Count() > 0) r += " RETURN " + OutParam(0)->GetCreateSQL();
  return r;
}

}  // namespace xds
