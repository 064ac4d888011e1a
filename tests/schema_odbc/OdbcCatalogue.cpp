// MariaDB and PostgreSQL catalogues read the way a reader and its parser
// fill a collection (see OdbcCatalogue.h).
#include "tests/schema_odbc/OdbcCatalogue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>

#include "tests/fixtures/DdlFixture.h"
#include "tests/schema/ReaderLinks.h"

namespace xds::test {

// Builds the master and target databases of a fixture on a live server, then turns the server's
// catalogue into TDbObj objects held by a TObjs collection. Both readers work in passes: tables
// with their columns, then constraints, indexes, views and routines, and the key links last. Each
// object is handed over through File, so O owns it and later steps work through a raw pointer.
// Links can only reach objects already filed, which is why the order of the passes matters. A
// failed statement, unread type or refused object fails the test, and the work goes on.
TDatabasePair MakeDatabases(TDatabaseType Kind, const std::string& Cs, const std::string& Name,
                            const std::string& Fixture) {
  const DdlCase ddl = LoadDdlFixture(Fixture);
  // This session stays on the database Cs names, because neither server can drop or create a
  // database from a session that depends on it being there. Name goes into the SQL unquoted, so it
  // must be a plain identifier; PostgreSQL folds it to lower case while the connection strings
  // keep its case.
  OdbcDatabase admin(Kind, Cs);
  TDatabasePair r;
  for (const char* side : {"_m", "_t"}) {
    // MayFail is true for the drop only; a failing create is reported.
    admin.Run("drop database if exists " + Name + side, true);
    admin.Run("create database " + Name + side);
  }
  r.MasterCs = WithDatabase(Cs, Name + "_m");
  r.TargetCs = WithDatabase(Cs, Name + "_t");
  // These sessions can open only once both databases exist. The scripts run in fixture order, so a
  // statement may build on the ones before it.
  OdbcDatabase m(Kind, r.MasterCs), t(Kind, r.TargetCs);
  for (const std::string& s : ddl.Master) m.Run(s);
  for (const std::string& s : ddl.Target) t.Run(s);
  return r;
}

namespace {

// Takes ownership of Obj. A caller that still needs the object takes its raw pointer before the
// move.
void File(TObjs& O, std::unique_ptr<TDbObj> Obj) { EXPECT_TRUE(O.AddObj(std::move(Obj))); }

Texts Split(const std::string& S, char By) {
  Texts r;
  size_t from = 0;
  // S never changes, so this condition only makes an empty text give no pieces; otherwise the loop
  // ends at the break. Empty pieces are kept: "a,,b" gives "a", "" and "b".
  while (!S.empty()) {
    const size_t at = S.find(By, from);
    r.push_back(S.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return r;
}

// The numbers between the parentheses of a type text: "decimal(18,4)".
void Sizes(const std::string& Type, std::int32_t& A, std::int32_t& B) {
  // A and B keep their values when the text has no number for them. For "decimal(18,4)" stoi reads
  // "18,4)" up to the comma and gives 18, then reads "4)" and gives 4.
  const size_t open = Type.find('(');
  // An ENUM or SET list opens with a quote, where stoi would throw.
  if (open == std::string::npos || Type.compare(open, 2, "('") == 0) return;
  A = std::stoi(Type.substr(open + 1));
  const size_t comma = Type.find(',', open);
  const size_t close = Type.find(')', open);
  if (comma != std::string::npos && comma < close) B = std::stoi(Type.substr(comma + 1));
}

// Maps a lower-case type name, without sizes, to the code stored in TFldData::DataType. The match
// is exact, so callers cut off any "(...)" first. An unknown name fails the test and gives 0, and
// reading goes on.
std::uint8_t MySQLCode(const std::string& DataType) {
  static const std::pair<const char*, std::uint8_t> codes[] = {
      {"tinyint", 8},    {"smallint", 51},  {"mediumint", 58}, {"int", 1},         {"bigint", 2},    {"float", 3},
      {"double", 10},    {"decimal", 44},   {"char", 15},      {"varchar", 14},    {"date", 18},     {"time", 19},
      {"datetime", 60},  {"timestamp", 20}, {"year", 59},      {"tinyblob", 61},   {"blob", 38},     {"mediumblob", 62},
      {"longblob", 63},  {"tinytext", 64},  {"text", 45},      {"mediumtext", 65}, {"longtext", 66}, {"binary", 41},
      {"varbinary", 74}, {"enum", 67},      {"set", 68},       {"bit", 69}};
  for (const auto& [name, code] : codes)
    if (DataType == name) return code;
  ADD_FAILURE() << "type not read: " << DataType;
  return 0;
}

// The members of an ENUM or SET type text, quotes included.
void EnumMembers(TFldData& F, const std::string& Type) {
  // For "enum('a','it''s')" the first round finds quotes at 5 and 7 and adds 'a'; the next starts
  // at 8 and adds 'it''s'. The doubled quote stays doubled, so each member remains a valid SQL
  // literal.
  size_t i = Type.find('(');
  while (i != std::string::npos && i < Type.size()) {
    const size_t open = Type.find('\'', i);
    if (open == std::string::npos) return;
    size_t close = open + 1;
    for (; close < Type.size(); ++close)
      if (Type[close] == '\'') {
        // Two quotes in a row stand for one inside the member. Stepping onto the second lets the
        // loop's own increment pass it; otherwise it would be taken for the closing quote.
        if (close + 1 < Type.size() && Type[close + 1] == '\'') {
          ++close;
          continue;
        }
        break;
      }
    F.EnumValues.Add(Type.substr(open, close - open + 1));
    i = close + 1;
  }
}

// The cast is needed because isalnum is undefined for negative values, which a plain char may give
// for non-ASCII bytes.
bool IsWordChar(char C) { return std::isalnum(static_cast<unsigned char>(C)) != 0 || C == '_' || C == '$'; }

// Text names Word (letter case aside), standing alone or between backquotes.
bool Names(const std::string& Text, const std::string& Word) {
  const std::string t = rtl::LowerCase(Text), w = rtl::LowerCase(Word);
  // A match inside a longer word must not end the search. Looking for "id" in "order_id = id", the
  // match at 6 is refused because of the underscore before it, and the one at 11 is accepted.
  for (size_t at = t.find(w); at != std::string::npos; at = t.find(w, at + 1)) {
    const bool before = at == 0 || !IsWordChar(t[at - 1]);
    const bool after = at + w.size() >= t.size() || !IsWordChar(t[at + w.size()]);
    if (before && after) return true;
  }
  return false;
}

// What the dialect parser links from a view's or routine's text: each table
// it names, each column of that table it names, each routine it calls.
void LinkNamed(TObjs& O, TDbObj* User, const std::string& Text) {
  // User must already be filed, and so must whatever it is to be linked to, since the loops only
  // walk the lists in O.
  for (int i = 0; i < O.Tbl.Count(); ++i) {
    auto* t = static_cast<TTblData*>(O.Tbl.Objects(i));
    if (!Names(Text, t->GetObjName())) continue;
    // An empty column name links the table as a whole. Columns are tried only for a table the text
    // names, and a column name shared by two such tables is linked in both.
    O.RegisterDependency(User, t, "", 0, 0);
    for (int j = 0; j < t->Fields.Count(); ++j)
      if (Names(Text, t->Field(j)->GetObjName())) O.RegisterDependency(User, t, t->Field(j)->GetObjName(), 0, 0);
  }
  for (int i = 0; i < O.Prc.Count(); ++i) {
    auto* p = static_cast<TDbObj*>(O.Prc.Objects(i));
    // User itself is in the list by now, so it is left out; its own name in its text would
    // otherwise link it to itself.
    if (p != User && Names(Text, p->GetObjName())) O.RegisterDependency(User, p, "", 0, 0);
  }
  for (int i = 0; i < O.Viw.Count(); ++i) {
    auto* v = static_cast<TDbObj*>(O.Viw.Objects(i));
    if (v != User && Names(Text, v->GetObjName())) O.RegisterDependency(User, v, "", 0, 0);
  }
}

}  // namespace

namespace {}  // namespace

void ReadMySQLTables(OdbcDatabase& D, TObjs& O, const std::string& Like) {
  // The same filter ends every outer query. Like is put in as it stands, so it must hold no quote,
  // and "_" and "%" in it act as wildcards.
  const std::string like = " LIKE '" + Like + "'";
  for (const Texts& t :
       D.Query("SELECT T.TABLE_NAME, T.ENGINE, C.CHARACTER_SET_NAME, T.TABLE_COLLATION, T.TABLE_COMMENT "
               "FROM information_schema.TABLES T JOIN information_schema.COLLATIONS C "
               "ON C.COLLATION_NAME = T.TABLE_COLLATION WHERE T.TABLE_SCHEMA = DATABASE() "
               "AND T.TABLE_TYPE = 'BASE TABLE' AND T.TABLE_NAME" +
               like + " ORDER BY T.TABLE_NAME")) {
    auto tbl = std::make_unique<TTblData>(&O);
    tbl->SetObjName(t[0]);
    tbl->MySQLOptions.Engine = t[1];
    tbl->MySQLOptions.SetDefaultCharset(t[2]);
    tbl->MySQLOptions.Comment = t[4];
    // The pointer is taken before the move because the columns are added after the table is filed.
    TTblData* table = tbl.get();
    File(O, std::move(tbl));
    for (const Texts& c : D.Query("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, COALESCE(CHARACTER_SET_NAME, ''), "
                                  "COALESCE(COLLATION_NAME, ''), IS_NULLABLE, COALESCE(COLUMN_DEFAULT, 'NULL'), EXTRA, "
                                  "COALESCE(GENERATION_EXPRESSION, ''), COLUMN_COMMENT FROM information_schema.COLUMNS "
                                  "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '" +
                                  t[0] + "' ORDER BY ORDINAL_POSITION")) {
      auto f = std::make_unique<TFldData>(&O);
      f->SetObjName(c[0]);
      f->DataType = MySQLCode(c[1]);
      // These are the codes of varchar, char, binary and varbinary. Their number is a length, so
      // "varchar(40)" sets Length to 40, while "decimal(18,4)" sets Precision to 18 and Scale to
      // 4.
      const bool sized = f->DataType == 14 || f->DataType == 15 || f->DataType == 41 || f->DataType == 74;
      Sizes(c[2], sized ? f->Length : f->Precision, f->Scale);
      if (f->DataType == 67 || f->DataType == 68) EnumMembers(*f, c[2]);
      // CREATE TABLE names the character set and collation where they are not the table's.
      if (!c[4].empty() && c[4] != t[3]) {
        f->CharSet = c[3];
        f->Collation = c[4];
      }
      // The leading blank finds the attribute as a word after the type, as in "int(10) unsigned
      // zerofill".
      f->Unsigned = c[2].find(" unsigned") != std::string::npos;
      f->ZeroFill = c[2].find(" zerofill") != std::string::npos;
      f->Nullable = c[5] == "YES";
      // The query turns a missing default into the text NULL, which is also what MariaDB shows for
      // DEFAULT NULL, so both leave DefaultValue unset. A string default arrives in quotes and
      // cannot be confused with it.
      if (c[6] != "NULL") f->DefaultValue = c[6];
      f->AutoIncrement = c[7].find("auto_increment") != std::string::npos;
      // EXTRA reads "STORED GENERATED" or "VIRTUAL GENERATED" here. Such a column is described by
      // its expression in Body, so a default picked up above is dropped.
      if (c[7].find("GENERATED") != std::string::npos) {
        f->Body = c[8];
        f->Persisted = c[7].find("STORED") != std::string::npos;
        f->DefaultValue.clear();
      }
      f->Description = c[9];
      table->AddField(std::move(f));
    }
  }
  // Only primary and foreign keys are asked for. Unique keys come later from STATISTICS and are
  // filed as indexes.
  for (const Texts& k :
       D.Query("SELECT C.CONSTRAINT_NAME, C.TABLE_NAME, C.CONSTRAINT_TYPE, "
               "COALESCE(R.REFERENCED_TABLE_NAME, ''), COALESCE(R.UPDATE_RULE, ''), "
               "COALESCE(R.DELETE_RULE, '') FROM information_schema.TABLE_CONSTRAINTS C "
               "LEFT JOIN information_schema.REFERENTIAL_CONSTRAINTS R "
               "ON R.CONSTRAINT_SCHEMA = C.CONSTRAINT_SCHEMA AND R.CONSTRAINT_NAME = C.CONSTRAINT_NAME "
               "AND R.TABLE_NAME = C.TABLE_NAME WHERE C.CONSTRAINT_SCHEMA = DATABASE() "
               "AND C.CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY') AND C.TABLE_NAME" +
               like + " ORDER BY 2, 1")) {
    auto c = std::make_unique<TCtrData>(&O);
    const bool primary = k[2] == "PRIMARY KEY";
    c->SetConstraintType(primary ? ctPrimaryKey : ctForeignKey);
    c->SetTableName(k[1]);
    // MariaDB names every primary key PRIMARY, so that name says nothing and is not stored.
    if (!primary) c->SetObjName(k[0]);
    // The ordinal order keeps the two lists in step: RefFields at a position is the column that
    // Fields at the same position refers to.
    for (const Texts& u : D.Query("SELECT COLUMN_NAME, COALESCE(REFERENCED_COLUMN_NAME, '') FROM "
                                  "information_schema.KEY_COLUMN_USAGE WHERE CONSTRAINT_SCHEMA = DATABASE() AND "
                                  "TABLE_NAME = '" +
                                  k[1] + "' AND CONSTRAINT_NAME = '" + k[0] + "' ORDER BY ORDINAL_POSITION")) {
      c->Fields.Add(u[0]);
      if (!primary) c->RefFields.Add(u[1]);
    }
    if (!primary) {
      c->SetRefTableName(k[3]);
      // NO ACTION and RESTRICT both fall through to 0 here, unlike in the PostgreSQL reader, which
      // gives RESTRICT a code of its own.
      auto rule = [](const std::string& R) -> std::uint8_t {
        return R == "CASCADE" ? 2 : R == "SET DEFAULT" ? 3 : R == "SET NULL" ? 4 : 0;
      };
      c->OnUpdate = rule(k[4]);
      c->OnDelete = rule(k[5]);
    }
    File(O, std::move(c));
  }
  // LEVEL separates table checks from those written on a column; only the former become
  // constraints.
  for (const Texts& k :
       D.Query("SELECT CONSTRAINT_NAME, TABLE_NAME, CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS "
               "WHERE CONSTRAINT_SCHEMA = DATABASE() AND LEVEL = 'Table' AND TABLE_NAME" +
               like + " ORDER BY 2, 1")) {
    auto c = std::make_unique<TCtrData>(&O);
    c->SetConstraintType(ctCheck);
    c->SetTableName(k[1]);
    c->SetObjName(k[0]);
    // The clause comes without outer parentheses. With them and the leading blank, Body has the
    // form of the text that follows the word CHECK, as in the PostgreSQL reader.
    c->Body = " (" + k[2] + ")";
    File(O, std::move(c));
  }
  // STATISTICS has a row per index column, so grouping makes one row per index with its columns in
  // key order. MIN and MAX merely pick values that are equal in all rows of an index. PRIMARY is
  // left out because it is already a constraint.
  for (const Texts& x : D.Query("SELECT INDEX_NAME, TABLE_NAME, MIN(NON_UNIQUE), "
                                "GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX SEPARATOR ','), MAX(INDEX_TYPE) "
                                "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                                "AND INDEX_NAME <> 'PRIMARY' AND TABLE_NAME" +
                                like + " GROUP BY TABLE_NAME, INDEX_NAME ORDER BY 2, 1")) {
    auto i = std::make_unique<TIdxData>(&O);
    i->SetObjName(x[0]);
    i->TableName = x[1];
    i->Unique = x[2] == "0";
    i->FullText = x[4] == "FULLTEXT";
    // The columns were joined with commas in the query, so a column name must not contain one.
    for (const std::string& col : Split(x[3], ',')) i->Fields.Add(col);
    File(O, std::move(i));
  }
  // Views and routines from their CREATE texts.
  for (const Texts& v : D.Query("SELECT TABLE_NAME FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() "
                                "AND TABLE_NAME" +
                                like + " ORDER BY 1")) {
    // The second column of the answer is the CREATE text.
    const std::string text = D.Query("SHOW CREATE VIEW `" + v[0] + "`")[0][1];
    auto view = std::make_unique<TViwData>(&O);
    view->SetObjName(v[0]);
    // Gives the text between Key and the next blank, or an empty text when Key is absent. From
    // "ALGORITHM=UNDEFINED DEFINER=..." the key "ALGORITHM=" yields "UNDEFINED".
    auto word = [&text](const std::string& Key) {
      const size_t at = text.find(Key);
      if (at == std::string::npos) return std::string();
      const size_t from = at + Key.size();
      return text.substr(from, text.find(' ', from) - from);
    };
    view->Algorithm = word("ALGORITHM=");
    view->Definer = word("DEFINER=");
    view->SqlSecurity = word("SQL SECURITY ");
    // The marker is five characters long: the backquote that closes the view's name, a blank, AS
    // and another blank. What follows is the bare SELECT.
    view->Body = text.substr(text.find("` AS ") + 5);
    TViwData* filed = view.get();
    File(O, std::move(view));
    LinkNamed(O, filed, filed->Body);
  }
  for (const Texts& r : D.Query("SELECT ROUTINE_NAME, ROUTINE_TYPE, IS_DETERMINISTIC, SQL_DATA_ACCESS, SECURITY_TYPE, "
                                "ROUTINE_DEFINITION FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() "
                                "AND ROUTINE_NAME" +
                                like + " ORDER BY 1")) {
    const bool function = r[1] == "FUNCTION";
    // Column 2 holds the CREATE text, after the name and the SQL mode. It is needed for the
    // parameters and the result type; the body comes from ROUTINE_DEFINITION.
    const std::string text =
        D.Query(std::string("SHOW CREATE ") + (function ? "FUNCTION" : "PROCEDURE") + " `" + r[0] + "`")[0][2];
    auto p = std::make_unique<TPrcData>(&O);
    p->SetObjName(r[0]);
    p->IsFunction = function;
    p->Body = rtl::NormalizeLineBreaks(r[5]);
    // Only departures from the defaults are recorded: NOT DETERMINISTIC, CONTAINS SQL and SQL
    // SECURITY DEFINER leave the set unchanged.
    if (r[2] == "YES") p->Characteristics.Include(mcDeterministic);
    if (r[3] == "READS SQL DATA") p->Characteristics.Include(mcReadsSQLData);
    if (r[3] == "MODIFIES SQL DATA") p->Characteristics.Include(mcModifiesSQLData);
    if (r[3] == "NO SQL") p->Characteristics.Include(mcNoSQL);
    if (r[4] == "INVOKER") p->Characteristics.Include(mcSecurityInvoker);
    // The parameters as the CREATE text declares them: [IN|OUT|INOUT] name type.
    const size_t open = text.find('(', text.find(r[0]));
    std::string list = text.substr(open + 1);
    // Counts parentheses opened inside the list. In "a decimal(18,4), b int) RETURNS" the first
    // closing one brings depth from 1 back to 0, and the second meets depth 0 and ends the list.
    int depth = 0;
    size_t end = 0;
    for (; end < list.size(); ++end) {
      if (list[end] == '(') ++depth;
      if (list[end] == ')' && depth-- == 0) break;
    }
    list.resize(end);
    for (std::string param : Split(list, ',')) {
      param = rtl::Trim(param);
      // Splitting at commas cuts "a decimal(18,4)" into "a decimal(18" and "4)". The second piece
      // starts with a digit and is skipped. An empty parameter list gives no pieces at all.
      if (param.empty() || std::isdigit(static_cast<unsigned char>(param[0])) != 0) continue;  // "(18,4)" parts
      auto f = std::make_unique<TFldData>(&O);
      f->SetObjType(dboParam);
      // Words must be parted by single blanks, since two in a row would give an empty word and
      // shift the name and type.
      Texts words = Split(param, ' ');
      size_t w = 0;
      const std::string mode = rtl::UpperCase(words[0]);
      // Function parameters carry no mode word; then the first word is already the name and
      // ParamDirection is left as constructed.
      if (mode == "IN" || mode == "OUT" || mode == "INOUT") {
        f->ParamDirection = mode == "IN" ? 1 : mode == "OUT" ? 2 : 3;
        ++w;
      }
      std::string name = words[w++];
      if (name.size() > 1 && name.front() == '`') name = name.substr(1, name.size() - 2);
      f->SetObjName(name);
      std::string type = rtl::LowerCase(words[w]);
      // Only the part before a parenthesis is looked up, so "decimal(18" is read as "decimal".
      // Parameter sizes are not stored.
      f->DataType = MySQLCode(type.substr(0, type.find('(')));
      p->AddParam(std::move(f), false);
    }
    if (function) {
      auto result = std::make_unique<TFldData>(&O);
      result->SetObjType(dboParam);
      const size_t at = text.find(" RETURNS ");
      // The marker " RETURNS " is nine characters long. The type ends at a blank, line break or
      // parenthesis, so "decimal(18,4)" gives "decimal".
      std::string type = rtl::LowerCase(text.substr(at + 9, text.find_first_of(" \r\n(", at + 9) - at - 9));
      result->DataType = MySQLCode(type);
      // The flag true marks the function's result; the declared parameters above are added with
      // false.
      p->AddParam(std::move(result), true);
    }
    TPrcData* filed = p.get();
    File(O, std::move(p));
    LinkNamed(O, filed, filed->Body);
  }
  // Runs last, when every table and key it may have to join is in O.
  LinkKeysAsTheParserDoes(O);
}

namespace {

// Sets the code and sizes from a format_type text. The first matching prefix wins, so "character
// varying" has to be tested before "character", which is a prefix of it.
void ReadPGType(TFldData& F, const std::string& Type) {
  // Takes the second number for types that have only one.
  std::int32_t unused = 0;
  auto starts = [&Type](const char* Prefix) { return Type.rfind(Prefix, 0) == 0; };
  if (starts("integer"))
    F.DataType = 1;
  else if (starts("smallint"))
    F.DataType = 51;
  else if (starts("bigint"))
    F.DataType = 2;
  else if (starts("numeric"))
    F.DataType = 43, Sizes(Type, F.Precision, F.Scale);
  else if (starts("character varying"))
    F.DataType = 14, Sizes(Type, F.Length, unused);
  else if (starts("character"))
    F.DataType = 15, Sizes(Type, F.Length, unused);
  else if (starts("text"))
    F.DataType = 45;
  else if (starts("boolean"))
    F.DataType = 94;
  else if (starts("date"))
    F.DataType = 18;
  else if (starts("double precision"))
    F.DataType = 4;
  else if (starts("real"))
    F.DataType = 9;
  else if (starts("bytea"))
    F.DataType = 88;
  else if (starts("timestamp")) {
    // The text may carry a precision in the middle, as in "timestamp(3) with time zone", so the
    // zone is searched for anywhere. Only the form with a zone gets 22.
    F.DataType =
        Type.find("with time zone") != std::string::npos && Type.find("without") == std::string::npos ? 22 : 20;
    Sizes(Type, F.Precision, unused);
  } else {
    ADD_FAILURE() << "type not read: " << Type;
  }
}

}  // namespace

void ReadPGTables(OdbcDatabase& D, TObjs& O, const std::string& Like) {
  // Completes a condition begun with a schema column, so each query must end with that column's
  // name just before it.
  const std::string user = "not in ('pg_catalog', 'information_schema', 'pg_toast')";
  // The base type is formatted with its modifier, so ReadPGType sees the sizes. The check is read
  // by scalar subqueries, so a domain may have one check at most; a second makes the query fail.
  for (const Texts& r :
       D.Query("select t.typname, format_type(t.typbasetype, t.typtypmod), case when t.typnotnull then 1 else 0 end, "
               "coalesce(t.typdefault, ''), coalesce(obj_description(t.oid, 'pg_type'), ''), "
               "coalesce((select c.conname from pg_constraint c where c.contypid = t.oid and c.contype = 'c'), ''), "
               "coalesce((select pg_get_constraintdef(c.oid) from pg_constraint c where c.contypid = t.oid "
               "and c.contype = 'c'), ''), n.nspname from pg_type t join pg_namespace n on n.oid = t.typnamespace "
               "where t.typtype = 'd' and n.nspname " +
               user + " and t.typname like '" + Like + "' order by 8, 1")) {
    auto d = std::make_unique<TDmnData>(&O);
    d->SetObjName(r[0]);
    d->SetSchemaName(r[7]);
    ReadPGType(*d->TypeField, r[1]);
    d->TypeField->Nullable = r[2] == "0";
    d->TypeField->DefaultValue = r[3];
    d->Description = r[4];
    d->TypeField->CheckName = r[5];
    // Cutting the five letters of CHECK leaves the parenthesised condition with its leading blank.
    if (r[6].rfind("CHECK", 0) == 0) d->TypeField->CheckText = r[6].substr(5);
    File(O, std::move(d));
  }
  for (const Texts& t :
       D.Query("select table_schema, table_name from information_schema.tables where table_schema " + user +
               " and table_type = 'BASE TABLE' and table_name like '" + Like + "' order by 1, 2")) {
    auto tbl = std::make_unique<TTblData>(&O);
    tbl->SetObjName(t[1]);
    tbl->SetSchemaName(t[0]);
    TTblData* table = tbl.get();
    File(O, std::move(tbl));
    // Nullability comes from attnotnull, the column's own setting. The is_nullable column of
    // information_schema would also say NO when only the column's domain is NOT NULL.
    for (const Texts& c :
         D.Query("select c.column_name, coalesce(c.domain_name, ''), case when a.attnotnull then 'NO' else 'YES' end, "
                 "format_type(a.atttypid, a.atttypmod), "
                 "coalesce(c.column_default, ''), coalesce(c.collation_name, ''), c.is_identity, "
                 "coalesce(c.identity_generation, ''), c.is_generated, coalesce(c.generation_expression, ''), "
                 "coalesce(col_description(a.attrelid, a.attnum), '') from information_schema.columns c "
                 "join pg_attribute a on a.attrelid = (quote_ident(c.table_schema) || '.' || quote_ident(c.table_name))"
                 "::regclass and a.attname = c.column_name where c.table_schema = '" +
                 t[0] + "' and c.table_name = '" + t[1] + "' order by c.ordinal_position")) {
      auto f = std::make_unique<TFldData>(&O);
      f->SetObjName(c[0]);
      f->Nullable = c[2] == "YES";
      // A column of a domain stores just the domain's name; the base type and its sizes stay with
      // the TDmnData object.
      if (!c[1].empty()) {
        f->DataType = dtDomainType;
        f->DomainName = c[1];
      } else {
        ReadPGType(*f, c[3]);
        f->Collation = c[5];
      }
      f->DefaultValue = c[4];
      f->Identity = c[6] == "YES";
      // The kind tells GENERATED ALWAYS from BY DEFAULT and is set for identity columns only.
      if (f->Identity) f->GeneratedKind = c[7] == "ALWAYS" ? 'A' : 'D';
      if (c[8] == "ALWAYS") f->Body = c[9];
      f->Description = c[10];
      table->AddField(std::move(f));
    }
  }
  // Generated columns are linked to the columns their expressions read.
  for (const Texts& u : D.Query("select table_schema, table_name, column_name, dependent_column from "
                                "information_schema.column_column_usage where table_schema " +
                                user + " and table_name like '" + Like + "'")) {
    TTblData* t = O.FindTable(u[0] + "." + u[1]);
    if (t == nullptr) continue;
    // The generated column is the user here: it is linked first to its table as a whole, then to
    // the column it reads.
    O.RegisterDependency(t->FindField(u[3]), t, "", 0, 0);
    O.RegisterDependency(t->FindField(u[3]), t, u[2], 0, 0);
  }
  // Turns column numbers such as "3,1" into names. One query per number keeps the key's order,
  // which a single query over all of them would not promise. An index expression has number 0,
  // matches no row and adds no name.
  auto names = [&D](const std::string& Relation, const std::string& Numbers) {
    Texts r;
    for (const std::string& n : Split(Numbers, ','))
      for (const Texts& a :
           D.Query("select attname from pg_attribute where attrelid = " + Relation + " and attnum = " + n))
        r.push_back(a[0]);
    return r;
  };
  for (const Texts& k : D.Query(
           "select c.conname, t.relname, c.contype, coalesce(f.relname, ''), array_to_string(c.conkey, ','), "
           "coalesce(array_to_string(c.confkey, ','), ''), c.confupdtype, c.confdeltype, pg_get_constraintdef(c.oid), "
           "n.nspname, coalesce(fn.nspname, ''), t.oid, coalesce(f.oid, 0) "
           "from pg_constraint c join pg_class t on t.oid = c.conrelid "
           "join pg_namespace n on n.oid = t.relnamespace left join pg_class f on f.oid = c.confrelid "
           "left join pg_namespace fn on fn.oid = f.relnamespace "
           "where n.nspname " +
           user + " and c.contype in ('p', 'u', 'f', 'c') and t.relname like '" + Like + "' order by 2, 1")) {
    auto c = std::make_unique<TCtrData>(&O);
    // The query lets only four kinds through, so whatever is not p, u or f is a check.
    c->SetConstraintType(k[2] == "p" ? ctPrimaryKey : k[2] == "u" ? ctUnique : k[2] == "f" ? ctForeignKey : ctCheck);
    c->SetSchemaName(k[9]);
    c->SetTableName(k[1]);
    c->SetObjName(k[0]);
    if (c->ConstraintType == ctCheck) {
      // From "CHECK ((qty > 0))" this leaves " ((qty > 0))".
      c->Body = k[8].substr(5);
    } else {
      for (const std::string& n : names(k[11], k[4])) c->Fields.Add(n);
    }
    if (c->ConstraintType == ctForeignKey) {
      c->SetRefTableName(k[3]);
      // The schema of the referenced table is stored only where it differs from the constraint's
      // own.
      if (k[10] != k[9]) c->SetRefSchemaName(k[10]);
      for (const std::string& n : names(k[12], k[5])) c->RefFields.Add(n);
      auto rule = [](const std::string& R) -> std::uint8_t {
        // These letters are PostgreSQL's action codes: cascade, set default, set null and
        // restrict. The remaining one, no action, gives 0.
        return R == "c" ? 2 : R == "d" ? 3 : R == "n" ? 4 : R == "r" ? 1 : 0;
      };
      c->OnUpdate = rule(k[6]);
      c->OnDelete = rule(k[7]);
    }
    File(O, std::move(c));
  }
  // Indexes that a constraint rests on are left out, so a primary or unique key already filed
  // above does not appear a second time as an index.
  for (const Texts& x : D.Query("select i.relname, t.relname, case when ix.indisunique then 1 else 0 end, "
                                "array_to_string(ix.indkey::int2[], ','), n.nspname, t.oid from pg_index ix "
                                "join pg_class i on i.oid = ix.indexrelid join pg_class t on t.oid = ix.indrelid "
                                "join pg_namespace n on n.oid = t.relnamespace where n.nspname " +
                                user + " and t.relname like '" + Like +
                                "' and not exists (select 1 from pg_constraint c "
                                "where c.conindid = ix.indexrelid) order by 2, 1")) {
    auto i = std::make_unique<TIdxData>(&O);
    i->SetObjName(x[0]);
    i->SetSchemaName(x[4]);
    i->TableName = x[1];
    i->Unique = x[2] == "1";
    for (const std::string& n : names(x[5], x[3])) i->Fields.Add(n);
    File(O, std::move(i));
  }
  for (const Texts& v : D.Query("select schemaname, viewname, definition from pg_views where schemaname " + user +
                                " and viewname like '" + Like + "' order by 1, 2")) {
    auto view = std::make_unique<TViwData>(&O);
    view->SetObjName(v[1]);
    view->SetSchemaName(v[0]);
    std::string body = rtl::Trim(rtl::NormalizeLineBreaks(v[2]));
    // PostgreSQL ends the stored definition with a semicolon, which is not part of the SELECT.
    if (!body.empty() && body.back() == ';') body.pop_back();
    view->Body = body;
    for (const Texts& c : D.Query("select column_name from information_schema.columns where table_schema = '" + v[0] +
                                  "' and table_name = '" + v[1] + "' order by ordinal_position")) {
      auto f = std::make_unique<TFldData>(&O);
      f->SetObjName(c[0]);
      view->AddColumn(std::move(f));
    }
    TViwData* filed = view.get();
    File(O, std::move(view));
    // The links come from the server's own record of used columns, so the view's text is not
    // searched as it is in the MariaDB reader.
    for (const Texts& u :
         D.Query("select table_schema, table_name, column_name from information_schema.view_column_usage "
                 "where view_schema = '" +
                 v[0] + "' and view_name = '" + v[1] + "'")) {
      TDbObj* t = O.FindTable(u[0] + "." + u[1]);
      // A view can read another view, so the name is tried there when no table has it.
      if (t == nullptr) t = O.FindView(u[0] + "." + u[1]);
      O.RegisterDependency(filed, t, "", 0, 0);
      O.RegisterDependency(filed, t, u[2], 0, 0);
    }
  }
  for (const Texts& r : D.Query("select n.nspname, p.proname, p.prosrc, l.lanname, pg_get_function_result(p.oid), "
                                "coalesce(array_to_string(p.proargnames, ','), ''), "
                                "coalesce((select string_agg(format_type(t, null), ',' order by i) from "
                                "unnest(p.proargtypes) with ordinality a(t, i)), ''), p.prokind from pg_proc p "
                                "join pg_namespace n on n.oid = p.pronamespace join pg_language l on l.oid = p.prolang "
                                "where n.nspname " +
                                user + " and p.proname like '" + Like + "' order by 1, 2")) {
    auto p = std::make_unique<TPrcData>(&O);
    p->SetObjName(r[1]);
    p->SetSchemaName(r[0]);
    // Procedures have the kind p; plain, aggregate and window functions all count as functions.
    p->IsFunction = r[7] != "p";
    p->Body = rtl::NormalizeLineBreaks(r[2]);
    p->Language = r[3];
    p->ReturnTypeText = r[4];
    // Types are formatted without a modifier, so numeric comes without "(18,4)" and no comma
    // inside a type can upset the split.
    const Texts argNames = Split(r[5], ','), argTypes = Split(r[6], ',');
    for (size_t i = 0; i < argTypes.size(); ++i) {
      auto f = std::make_unique<TFldData>(&O);
      // A routine whose parameters are all unnamed has no name array; its parameters then get
      // empty names.
      f->SetObjName(i < argNames.size() ? argNames[i] : "");
      f->SetObjType(dboParam);
      // proargtypes lists input parameters only, hence the fixed direction.
      f->ParamDirection = 1;
      ReadPGType(*f, argTypes[i]);
      p->AddParam(std::move(f), false);
    }
    TPrcData* filed = p.get();
    File(O, std::move(p));
    LinkNamed(O, filed, filed->Body);
  }
  LinkKeysAsTheParserDoes(O);
}

}  // namespace xds::test
