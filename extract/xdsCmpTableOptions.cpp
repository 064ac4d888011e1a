// One side of the table data comparer: effective column lists, catalogue
// discovery per server kind, the select text and identifier quoting.
#include "extract/xdsCmpTableOptions.h"

#include "core/connection/xdsDB_ADO.h"
#include "extract/xdsDataValues.h"
#include "extract/xdsTableDataComparer.h"
#include "parsing/xdsLocalSQLParser.h"
#include "platform/ado/ADO.h"

namespace xds {

namespace {

const char* const CRLF = "\r\n";

// One part of a qualified name ("s.t"), as the server spells it.
struct NamePart {
  std::string Text;
  // Remembers that the name is exact: NormaliseTableName then leaves its letters alone and
  // JoinName puts the quotes back.
  bool Quoted = false;
};

// Splits at dots outside double quotes: s."a.b" gives the part s and the quoted part a.b. The
// result has at least one part, empty for an empty name, so callers may use back() or index 0
// without a test.
std::vector<NamePart> SplitName(const std::string& Name) {
  std::vector<NamePart> parts(1);
  for (size_t i = 0; i < Name.size(); ++i) {
    char c = Name[i];
    if (c == '"') {
      parts.back().Quoted = true;
      // A quoted run ends at a single quote; a doubled one adds one quote to the text, and the
      // extra step passes its second half. A run without a closing quote takes the rest of the
      // name.
      for (++i; i < Name.size(); ++i) {
        if (Name[i] == '"') {
          if (i + 1 < Name.size() && Name[i + 1] == '"') {
            parts.back().Text += '"';
            ++i;
          } else {
            break;
          }
        } else {
          parts.back().Text += Name[i];
        }
      }
    } else if (c == '.') {
      parts.emplace_back();
    } else {
      parts.back().Text += c;
    }
  }
  return parts;
}

std::string JoinName(const std::vector<NamePart>& Parts) {
  std::string r;
  for (const NamePart& p : Parts) {
    if (!r.empty()) r += ".";
    r += p.Quoted ? rtl::QuotedStr(p.Text, '"') : p.Text;
  }
  return r;
}

bool IsPlainIdentifier(const std::string& s) {
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$'))
      return false;
  return true;
}

// Deletes one occurrence (letter case ignored) of each name of Names.
void DeleteNames(rtl::TStringList& List, const rtl::TStringList& Names) {
  for (int i = 0; i < Names.Count(); ++i) {
    int at = List.IndexOf(Names[i]);
    if (at >= 0) List.Delete(at);
  }
}

// The text of a list trimmed as a whole and split into entries again.
void TrimList(rtl::TStringList& List) {
  if (List.Count() == 0) return;
  List.SetText(rtl::Trim(List.Text()));
}

std::string Literal(const std::string& s) { return rtl::QuotedStr(s); }

// A column missing from the result and a null value both give an empty text, which the table
// lookups in ReadColumns take as not found.
std::string FieldText(TXDSQuery* Q, const char* Name) {
  db::TField* f = Q->FindField(Name);
  return f == nullptr || f->IsNull() ? std::string() : f->AsString();
}

// Replaces the statement and leaves the result open for the caller, who must copy what it needs
// before Finish or the next Run closes the query.
void Run(TXDSQuery* Q, const std::vector<std::string>& Lines) {
  Q->Close();
  Q->GetSQL()->Clear();
  for (const std::string& l : Lines) Q->GetSQL()->Add(l);
  Q->Open();
}

void Finish(TXDSQuery* Q) {
  Q->Close();
  Q->GetSQL()->Clear();
}

ado::TADOConnection* AdoConnectionOf(TXDSCustomConnection* C) {
  if (auto* own = dynamic_cast<TXDSConnectionADO*>(C)) return own->GetConnection();
  if (auto* x = dynamic_cast<TXDSConnection*>(C))
    if (auto* d = dynamic_cast<TXDSADODatabase*>(x->GetDatabase())) return &d->GetADOConnection();
  return nullptr;
}

}  // namespace

TCmpTableOptions::TCmpTableOptions(TTableDataComparer* AComparer) : FComparer(AComparer) {}

// Connection is not part of the copy, so each side keeps its own link. Assign and AssignTo both
// end here after ruling out self-assignment.
void TCmpTableOptions::CopyFrom(const TCmpTableOptions& S) {
  TableName = S.TableName;
  AllFields.Assign(&S.AllFields);
  EffectiveDataFields.Assign(&S.EffectiveDataFields);
  EffectiveKeyFields.Assign(&S.EffectiveKeyFields);
  FDataFields->Assign(S.FDataFields.get());
  FKeyFields->Assign(S.FKeyFields.get());
  FExcludeFields->Assign(S.FExcludeFields.get());
}

void TCmpTableOptions::Assign(const rtl::TPersistent* Source) {
  if (auto* s = dynamic_cast<const TCmpTableOptions*>(Source)) {
    if (s != this) CopyFrom(*s);
    return;
  }
  rtl::TPersistent::Assign(Source);
}

void TCmpTableOptions::AssignTo(rtl::TPersistent* Dest) const {
  if (auto* d = dynamic_cast<TCmpTableOptions*>(Dest)) {
    if (d != this) d->CopyFrom(*this);
    return;
  }
  rtl::TPersistent::AssignTo(Dest);
}

const rtl::TPropTable& TCmpTableOptions::PublishedProperties() const {
  using C = TCmpTableOptions;
  static const rtl::TPropTable table(nullptr, {
      rtl::PropObj<C>("KeyFields", &C::GetKeyFields, "TStrings"),
      rtl::PropObj<C>("DataFields", &C::GetDataFields, "TStrings"),
      rtl::PropObj<C>("ExcludeFields", &C::GetExcludeFields, "TStrings"),
      rtl::PropBool<C>("AllowSystemTables", false, &C::AllowSystemTables),
  });
  return table;
}

TDatabaseType TCmpTableOptions::DatabaseType() const {
  return Connection != nullptr ? Connection->GetDatabaseType() : dbAbstract;
}

std::string TCmpTableOptions::FieldLookupName(const std::string& Name) {
  // A name in double quotes loses them, and its doubled quotes become single: "a""b" gives a"b.
  // The length test keeps a lone quote from counting as a quoted name.
  if (Name.size() >= 2 && Name.front() == '"' && Name.back() == '"') return SplitName(Name)[0].Text;
  return Name;
}

std::string TCmpTableOptions::QuoteName(const std::string& Name) const {
  if (Connection == nullptr) {
    // A side without a connection (export) writes for the comparer's kind.
    TDatabaseType k = FComparer->GetDatabaseType();
    if (k == dbAbstract) return Name;
    const TIBServerOptions* ib = FComparer->GetIBServerOptions();
    return QuoteDbName(Name, k, ib->SQLServerVersion, ib->SQLDialect);
  }
  // The dialect comes from this side's connection, but the server version from the comparer's
  // options.
  const TIBServerOptions* ib = Connection->GetIBServerOptions();
  return QuoteDbName(Name, Connection->GetDatabaseType(), FComparer->GetIBServerOptions()->SQLServerVersion,
                     ib->SQLDialect);
}

std::string TCmpTableOptions::QuoteFieldName(const std::string& Name) const {
  TDatabaseType k = DatabaseType();
  if (k == dbParadox || k == dbDBASE) {
    // When LocalSQLFindResWord gives 1 the name is written bare. Otherwise it carries the table as
    // prefix: column NAME of table CUST becomes CUST."NAME".
    if (LocalSQLFindResWord(Name) == 1) return Name;
    return TableName + "." + rtl::QuotedStr(Name, '"');
  }
  return QuoteName(Name);
}

std::string TCmpTableOptions::QuotedTableName() const {
  std::string r;
  // Each part is quoted by itself so that the dot remains a separator. Quoting s.t as a whole
  // would name one table called s.t.
  for (const NamePart& p : SplitName(TableName)) {
    if (!r.empty()) r += ".";
    r += QuoteName(p.Text);
  }
  return r;
}

std::string TCmpTableOptions::JoinFieldNames(const rtl::TStringList& List) const {
  std::string r;
  for (int i = 0; i < List.Count(); ++i) {
    const std::string& n = List[i];
    if (i > 0) r += ", ";
    // An entry starting with a double quote counts as already quoted and goes through as it is;
    // quoting it again would make the quotes part of the name.
    r += n.empty() || n[0] == '"' ? n : QuoteFieldName(n);
  }
  return r;
}

// Folds the unquoted parts by the rule of the server kind, so that the lookups in ReadColumns can
// match: Emp becomes emp on PostgreSQL and EMP on Oracle, while "Emp" stays. A second call changes
// nothing, which matters because PrepareFields and ReadTableFields both make one.
void TCmpTableOptions::NormaliseTableName() {
  std::vector<NamePart> parts = SplitName(TableName);
  TDatabaseType k = DatabaseType();
  for (NamePart& p : parts) {
    if (p.Quoted) continue;
    switch (k) {
      case dbInterBase:
        // A plain identifier folds to upper case; one that needs quotes for
        // other reasons (blanks, other characters) keeps its letters.
        if (IsPlainIdentifier(p.Text)) p.Text = rtl::UpperCase(p.Text);
        break;
      case dbMySQL: break;
      case dbPostgreSQL: p.Text = rtl::LowerCase(p.Text); break;
      default: p.Text = rtl::UpperCase(p.Text); break;
    }
  }
  TableName = JoinName(parts);
}

std::string DatabaseCaption(const TXDSCustomConnection* Connection) {
  const char* const fallback = "(the connection's default database)";
  if (Connection == nullptr) return fallback;
  const TConnectionOptions* o = Connection->GetConnectionOptions();
  if (!rtl::Trim(o->DatabaseName).empty()) return o->DatabaseName;
  try {
    // The parts are tried in the order of the string, not of the key list, so a Location that
    // stands before a Database wins. Parts with an empty value are passed over.
    for (const ado::TConnStrPart& p : ado::ParseConnectionString(o->ConnectionString))
      for (const char* key : {"DATABASE", "DB", "DBNAME", "Initial Catalog", "Location"})
        if (rtl::SameText(p.Key, key) && !p.Value.empty()) return p.Value;
  } catch (const std::exception&) {
    // A malformed string names nothing.
  }
  return fallback;
}

void TCmpTableOptions::ReportMissingTable() {
  FComparer->DoErrorMessage("Table: " + TableName + " not exists." + CRLF + "Database: " + DatabaseCaption(Connection));
}

// Settles the column lists for one table. Each list comes from the first source that has entries:
// the effective list as it stands, this side's own list, the comparer's list, and for data and key
// fields the catalogue. False means that the table or its columns could not be read or that a list
// ended empty; the message has been shown by then. With a null Query nothing is read and empty
// lists raise no error.
bool TCmpTableOptions::PrepareFields(TXDSQuery* Query) {
  AllFields.Clear();
  // One spelling of the table for every statement, also when no column is
  // read from the catalogue.
  if (Connection != nullptr) NormaliseTableName();
  DataFromCatalogue = KeysFromCatalogue = false;
  KeyOrderTexts.clear();
  if (EffectiveDataFields.Count() == 0)
    EffectiveDataFields.Assign(FDataFields->Count() > 0 ? FDataFields.get() : FComparer->GetCustomDataFields());
  if (EffectiveKeyFields.Count() == 0)
    EffectiveKeyFields.Assign(FKeyFields->Count() > 0 ? FKeyFields.get() : FComparer->GetCustomKeyFields());
  if (EffectiveExcludeFields.Count() == 0)
    EffectiveExcludeFields.Assign(FExcludeFields->Count() > 0 ? FExcludeFields.get()
                                                              : FComparer->GetExcludeDataFields());
  bool result = true;
  // Trimming comes before the counts below are tested, since a list of nothing but blanks must
  // fall through to the catalogue.
  TrimList(EffectiveDataFields);
  TrimList(EffectiveKeyFields);
  TrimList(EffectiveExcludeFields);
  // Names given by the user fold like unquoted identifiers of the server
  // (lower case on PostgreSQL, upper case on InterBase/Firebird and Oracle);
  // names in double quotes and names read from the catalogue are exact.
  TDatabaseType kind = DatabaseType();
  if (kind == dbPostgreSQL || kind == dbInterBase || kind == dbOracle) {
    // The exclude list needs no folding because DeleteNames ignores case. PostgreSQL folds every
    // unquoted name, the other two only plain identifiers: order_id becomes ORDER_ID on Oracle,
    // while a name with a blank keeps its letters.
    for (rtl::TStringList* l : {&EffectiveDataFields, &EffectiveKeyFields})
      for (int i = 0; i < l->Count(); ++i) {
        const std::string& n = (*l)[i];
        if (n.empty() || n[0] == '"') continue;
        if (kind == dbPostgreSQL) l->SetString(i, rtl::LowerCase(n));
        else if (IsPlainIdentifier(n)) l->SetString(i, rtl::UpperCase(n));
      }
  }
  bool read = false;
  if (EffectiveDataFields.Count() == 0) {
    result = ReadTableFields(Query);
    read = true;
    EffectiveDataFields.Assign(&AllFields);
    DeleteNames(EffectiveDataFields, EffectiveExcludeFields);
    DataFromCatalogue = Query != nullptr;
  }
  if (EffectiveKeyFields.Count() == 0) {
    if (!read && AllFields.Count() == 0) result = ReadTableFields(Query) && result;
    // For Paradox and dBASE, ReadColumns fills the key list itself and leaves blob columns out;
    // assigning AllFields would bring them back.
    if (DatabaseType() != dbParadox && DatabaseType() != dbDBASE) EffectiveKeyFields.Assign(&AllFields);
    DeleteNames(EffectiveKeyFields, EffectiveExcludeFields);
    KeysFromCatalogue = Query != nullptr;
  }
  if (Query != nullptr) {
    std::string tail = " Database: " + DatabaseCaption(Connection);
    if (EffectiveDataFields.Count() == 0) {
      FComparer->DoErrorMessage("There are no data-fields for comparison. Table: " + TableName + tail);
      result = false;
    }
    if (EffectiveKeyFields.Count() == 0) {
      FComparer->DoErrorMessage("There are no key-fields for comparison. Table: " + TableName + tail);
      result = false;
    }
  }
  return result;
}

// Gives one ORDER BY term per key field, in the order of EffectiveKeyFields and in the shape
// BuildSelectSQL expects of KeyOrderTexts: an empty term means that the plain column is used. A
// term makes the server sort a text column by the bytes of its UTF-8 form instead of by its
// collation.
std::vector<std::string> TCmpTableOptions::IBByteOrderTerms(TXDSQuery* Q) {
  const int n = EffectiveKeyFields.Count();
  std::vector<std::string> terms(static_cast<size_t>(n));
  if (Q == nullptr || n == 0) return terms;
  // Character set ids: 0 NONE and 1 OCTETS hold bytes; 2 ASCII, 3
  // UNICODE_FSS and 4 UTF8 sort by code point under their default collation
  // (0) and UTF8 under UCS_BASIC (1) too.
  struct TColumn {
    std::string Name;
    int Type = 0, CharSet = 0, Collation = 0, Length = 0;
  };
  std::vector<TColumn> columns;
  const std::vector<NamePart> parts = SplitName(TableName);
  Run(Q, {"Select rf.rdb$field_name, f.rdb$field_type, f.rdb$character_set_id,",
          "coalesce(rf.rdb$collation_id, f.rdb$collation_id, 0) as rdb$collation_id, f.rdb$character_length",
          "from rdb$relation_fields rf", "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source",
          "where rf.rdb$relation_name = " + Literal(parts.back().Text)});
  // Minus one stands for a missing or null number. As a character set it falls under the
  // byte-order test below, and as a length it is refused, so such a column gets no term.
  auto number = [Q](const char* Name) {
    const std::string t = rtl::Trim(FieldText(Q, Name));
    return t.empty() ? -1 : std::stoi(t);
  };
  for (; !Q->GetEof(); Q->Next())
    columns.push_back({rtl::Trim(FieldText(Q, "RDB$FIELD_NAME")), number("RDB$FIELD_TYPE"),
                       number("RDB$CHARACTER_SET_ID"), number("RDB$COLLATION_ID"), number("RDB$CHARACTER_LENGTH")});
  Finish(Q);
  const int maxBytes = 32765;  // of a VARCHAR
  for (int i = 0; i < n; ++i) {
    const std::string& given = EffectiveKeyFields[i];
    const bool quoted = !given.empty() && given[0] == '"';
    const std::string name = FieldLookupName(given);
    const TColumn* c = nullptr;
    // The exact name is tried first. Only a name given without quotes gets a second try in upper
    // case, as a quoted one must match letter for letter.
    for (const TColumn& col : columns)
      if (col.Name == name) c = &col;
    if (c == nullptr && !quoted)
      for (const TColumn& col : columns)
        if (col.Name == rtl::UpperCase(name)) c = &col;
    // Four bytes per character is the most UTF-8 needs, and the cast must fit a VARCHAR: 8191
    // characters take 32764 bytes and pass, 8192 take 32768 and keep the plain column.
    if (c == nullptr || (c->Type != 14 && c->Type != 37) || c->Length <= 0 || c->Length * 4 > maxBytes) continue;
    const bool unicode = c->CharSet == 3 || c->CharSet == 4;
    // These columns already sort in byte or code point order, so a cast would add nothing.
    // Character set 4 with collation 1 is passed over; with collation 2 it gets a term.
    if (c->CharSet <= 1 || ((c->CharSet == 2 || unicode) && c->Collation == 0) ||
        (c->CharSet == 4 && c->Collation == 1))
      continue;
    const std::string len = rtl::IntToStr(c->Length);
    const std::string bytes = rtl::IntToStr(c->Length * 4);
    std::string e = given.empty() || quoted ? given : QuoteFieldName(given);
    // Going through UTF8 first makes the bytes follow code point order whatever the column's own
    // character set is. A column C of length 20 becomes CAST(CAST(C AS VARCHAR(20) CHARACTER SET
    // UTF8) AS VARCHAR(80) CHARACTER SET OCTETS); one already in set 3 or 4 gets the outer cast
    // alone.
    if (!unicode) e = "CAST(" + e + " AS VARCHAR(" + len + ") CHARACTER SET UTF8)";
    terms[static_cast<size_t>(i)] = "CAST(" + e + " AS VARCHAR(" + bytes + ") CHARACTER SET OCTETS)";
  }
  return terms;
}

// Fills AllFields by the means of the server kind and gives back the bare table name as a literal
// in Lit. The usual branch looks the table up first and then lists its columns in order. False
// means that the table was not found and has been reported; a kind without a branch returns true
// with no columns. The caller folds TableName first, since the lookups use the letters it has
// here.
bool TCmpTableOptions::ReadColumns(TXDSQuery* Q, std::string& Lit) {
  std::vector<NamePart> parts = SplitName(TableName);
  const std::string& table = parts.back().Text;
  const std::string schema = parts.size() > 1 ? parts[parts.size() - 2].Text : std::string();
  Lit = Literal(table);
  switch (DatabaseType()) {
    case dbInterBase: {
      if (table.empty()) return true;
      Run(Q, {"Select rdb$relation_name", "from rdb$relations", "where rdb$relation_name = " + Lit});
      // The catalogue pads names with blanks, hence the trim before the comparison.
      std::string found = Q->GetEof() ? std::string() : rtl::UpperCase(rtl::Trim(FieldText(Q, "RDB$RELATION_NAME")));
      Finish(Q);
      if (found != rtl::UpperCase(table)) {
        ReportMissingTable();
        return false;
      }
      std::vector<std::string> sql = {"Select rf.rdb$field_position, rf.rdb$field_name", "from rdb$relation_fields rf",
                                      "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source",
                                      "where rf.rdb$relation_name = " + Lit};
      if (FComparer->IgnoreComputedFields) sql.push_back("and f.rdb$computed_blr is Null");
      sql.push_back("order by rf.rdb$field_position, rf.rdb$field_name");
      Run(Q, sql);
      for (; !Q->GetEof(); Q->Next()) AllFields.Add(rtl::Trim(FieldText(Q, "RDB$FIELD_NAME")));
      Finish(Q);
      return true;
    }
    case dbSybaseASA: {
      Run(Q, {"Select table_name, table_id", "from SYS.SYSTABLE", "where table_name = " + Lit});
      std::string name = Q->GetEof() ? std::string() : FieldText(Q, "TABLE_NAME");
      // The id is copied as text before Finish closes the query, because the next statement needs
      // it.
      std::string id = Q->GetEof() ? std::string() : FieldText(Q, "TABLE_ID");
      Finish(Q);
      if (name.empty()) {
        ReportMissingTable();
        return false;
      }
      Run(Q, {"Select c.column_id, c.column_name", "from SYS.SYSCOLUMN c", "where c.table_id = " + id,
              "order by c.column_id, c.column_name"});
      for (; !Q->GetEof(); Q->Next()) AllFields.Add(rtl::Trim(FieldText(Q, "COLUMN_NAME")));
      Finish(Q);
      return true;
    }
    case dbMySQL: {
      Run(Q, {schema.empty() ? "SHOW TABLES" : "SHOW TABLES FROM " + QuoteName(schema)});
      std::string found;
      for (; !Q->GetEof() && found.empty(); Q->Next())
        if (Q->GetFields()->Count() > 0 && rtl::SameText(Q->GetFields()->Fields(0)->AsString(), table))
          found = Q->GetFields()->Fields(0)->AsString();
      Finish(Q);
      if (found.empty()) {
        ReportMissingTable();
        return false;
      }
      // The server's spelling: table names may be case-sensitive there.
      parts.back().Text = found;
      // TableName takes over the found spelling before QuotedTableName builds the next statement
      // from it. The reference named table points at the last part's text and so changes with it.
      TableName = JoinName(parts);
      // The result's columns only: no row is fetched.
      Run(Q, {"Select * from " + QuotedTableName() + " where 1=0"});
      for (int i = 0; i < Q->GetFields()->Count(); ++i) AllFields.Add(Q->GetFields()->Fields(i)->FieldName);
      Finish(Q);
      return true;
    }
    case dbMSSQL:
    case dbSybaseASE: {
      bool ms = DatabaseType() == dbMSSQL;
      std::vector<std::string> sql;
      // The MS SQL form also leaves out objects shipped with the server; isnull turns an unknown
      // property into 1, so such an object is left out too.
      if (ms)
        sql = {"Select o.id, o.name,", "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,",
               "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN", "from sysobjects o", "where o.xtype = 'U '",
               "and isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1", "and o.name = " + Lit};
      else
        sql = {"Select o.id, o.name", "from sysobjects o", "where o.type = 'U '", "and o.name = " + Lit};
      Run(Q, sql);
      std::string name = Q->GetEof() ? std::string() : FieldText(Q, "NAME");
      std::string id = Q->GetEof() ? std::string() : FieldText(Q, "ID");
      Finish(Q);
      if (name.empty()) {
        ReportMissingTable();
        return false;
      }
      Run(Q, {"select c.name COLUMN_NAME", "from syscolumns c", "where c.id = " + id,
              ms ? "order by c.colorder" : "order by c.colid"});
      for (; !Q->GetEof(); Q->Next()) AllFields.Add(FieldText(Q, "COLUMN_NAME"));
      Finish(Q);
      return true;
    }
    case dbOracle: {
      // The view user_tables lists only the tables owned by the connected user.
      Run(Q, {"Select t.table_name as name, t.tablespace_name", "from user_tables t", "where t.table_name = " + Lit});
      std::string name = Q->GetEof() ? std::string() : FieldText(Q, "NAME");
      Finish(Q);
      if (name.empty()) {
        ReportMissingTable();
        return false;
      }
      Run(Q, {"select c.column_name, c.data_type, c.data_length,", "c.data_precision, c.data_scale, c.column_id,",
              "c.character_set_name, c.char_col_decl_length,", "c.char_length, c.Nullable", "from user_tab_columns c",
              "where c.table_name = " + Lit, "order by c.column_id"});
      for (; !Q->GetEof(); Q->Next()) AllFields.Add(FieldText(Q, "COLUMN_NAME"));
      Finish(Q);
      return true;
    }
    case dbPostgreSQL: {
      // Ordinary and partitioned tables count. Without a schema the table must be visible on the
      // search path, which leaves one candidate when several schemas hold the same name.
      Run(Q, {" SELECT n.nspname AS schemaname, c.relname AS tablename, pg_get_userbyid(c.relowner) AS tableowner,",
              "        t.spcname AS \"tablespace\", c.relhasindex AS hasindexes, c.relhasrules AS hasrules,",
              "        c.relhastriggers AS hastriggers, c.oid", "   FROM pg_catalog.pg_class c",
              "   LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace",
              "   LEFT JOIN pg_catalog.pg_tablespace t ON t.oid = c.reltablespace",
              "  WHERE c.relkind IN ('r', 'p')",
              "  AND n.nspname not in ('information_schema', 'pg_catalog', 'pg_toast', 'pg_temp_1')",
              "  and c.relname not like 'pg_%'", "  and c.relname = " + Lit,
              schema.empty() ? "  and pg_catalog.pg_table_is_visible(c.oid)" : "  and n.nspname = " + Literal(schema)});
      std::string name = Q->GetEof() ? std::string() : FieldText(Q, "TABLENAME");
      std::string id = Q->GetEof() ? std::string() : FieldText(Q, "OID");
      Finish(Q);
      if (name.empty()) {
        ReportMissingTable();
        return false;
      }
      // System columns have an attnum below 1, and dropped columns remain in pg_attribute with
      // attisdropped set, so both must be filtered out.
      Run(Q, {"select a.attname AS column_name, a.atttypid, a.atttypmod,",
              "pg_catalog.format_type(a.atttypid, null) as data_type,",
              "information_schema._pg_char_max_length(a.atttypid, a.atttypmod) as char_length,",
              "information_schema._pg_numeric_precision(a.atttypid, a.atttypmod) as prec,",
              "information_schema._pg_numeric_scale(a.atttypid, a.atttypmod) as scale,",
              "pg_catalog.pg_get_expr(ad.adbin, ad.adrelid) as adsrc, a.attnotnull as is_notnull",
              "from pg_attribute a", "join pg_type t on t.oid = a.atttypid",
              "left join pg_attrdef ad on ad.adrelid = a.attrelid and ad.adnum = a.attnum",
              "where a.attrelid = " + id + " and a.attnum >= 1", "and not a.attisdropped", "order by a.attnum"});
      for (; !Q->GetEof(); Q->Next()) AllFields.Add(FieldText(Q, "COLUMN_NAME"));
      Finish(Q);
      return true;
    }
    case dbPervasiveSQL: {
      Run(Q, {"call psp_columns (null, " + Lit + ", null)"});
      for (; !Q->GetEof(); Q->Next()) AllFields.Add(FieldText(Q, "COLUMN_NAME"));
      Finish(Q);
      return true;
    }
    case dbMSAccess:
    case dbCustomOLEDB: {
      ado::TADOConnection* ac = AdoConnectionOf(Connection);
      if (ac == nullptr) return true;
      ado::TADODataSet ds;
      // The schema rowset is not limited to one table, so its rows are filtered by table name
      // here.
      ac->OpenSchema(ado::siColumns, ds);
      for (; !ds.GetEof(); ds.Next()) {
        db::TField* t = ds.FindField("TABLE_NAME");
        db::TField* c = ds.FindField("COLUMN_NAME");
        if (t != nullptr && c != nullptr && rtl::SameText(t->AsString(), table)) AllFields.Add(c->AsString());
      }
      ds.Close();
      return true;
    }
    case dbParadox:
    case dbDBASE: {
      // Taken before the loop, because the loop itself adds to the key list: tested inside, it
      // would turn false after the first key column.
      bool keysEmpty = EffectiveKeyFields.Count() == 0;
      Run(Q, {"Select * from " + TableName});
      for (int i = 0; i < Q->GetFields()->Count(); ++i) {
        db::TField* f = Q->GetFields()->Fields(i);
        AllFields.Add(rtl::UpperCase(f->FieldName));
        if (keysEmpty && !IsDataBlobKind(f->DataType)) EffectiveKeyFields.Add(rtl::UpperCase(f->FieldName));
      }
      Finish(Q);
      return true;
    }
    default:
      return true;
  }
}

// Opens a select to learn the column types and removes the blob columns from AllFields. Result
// columns that AllFields lacks are ignored. On an exception the message is shown together with the
// statement, which is why text is declared outside the try block.
bool TCmpTableOptions::DropBlobColumns(TXDSQuery* Query) {
  rtl::TStringList sqlM, sqlT;
  std::string text;
  try {
    if (FComparer->OnGetSelectSQL) {
      FComparer->GetSelectSQL(&sqlM, &sqlT);
      text = (this == FComparer->GetTableOptionsMaster() ? sqlM : sqlT).Text();
    } else {
      // The columns are all that is needed: no row is fetched.
      text = "select * from " + QuotedTableName() + " where 1=0";
    }
    Query->Close();
    Query->GetSQL()->SetText(text);
    Query->Open();
    for (int i = 0; i < Query->GetFields()->Count(); ++i) {
      db::TField* f = Query->GetFields()->Fields(i);
      if (!IsDataBlobKind(f->DataType)) continue;
      int at = AllFields.IndexOf(f->FieldName);
      if (at >= 0) AllFields.Delete(at);
    }
    Finish(Query);
    return true;
  } catch (const std::exception& e) {
    FComparer->DoErrorMessage(std::string(e.what()) + CRLF + text);
    Finish(Query);
    return false;
  }
}

bool TCmpTableOptions::ReadTableFields(TXDSQuery* Query) {
  if (Query == nullptr) return true;
  Query->Close();
  Query->GetSQL()->Clear();
  NormaliseTableName();
  try {
    std::string lit;
    if (!ReadColumns(Query, lit)) return false;
  } catch (const std::exception& e) {
    FComparer->DoErrorMessage(e.what());
    Finish(Query);
    return false;
  }
  if (!FComparer->IncludeBlobs && !DropBlobColumns(Query)) return false;
  std::string names;
  for (int i = 0; i < AllFields.Count(); ++i) names += (i > 0 ? " " : "") + AllFields[i];
  FComparer->DoLogNextLine(TableName + ": " + names);
  return true;
}

// Builds the ordered select for one side. With data fields A and B and key field ID it reads
// select A, B, ID from T order by ID, quoting left aside. Without data fields it becomes select *,
// and when the comparer counts no key fields the data columns give the order.
std::string TCmpTableOptions::BuildSelectSQL() {
  rtl::TStringList cols;
  cols.Assign(&EffectiveDataFields);
  // Key columns the data list lacks are selected after the data columns.
  for (int i = 0; i < EffectiveKeyFields.Count(); ++i) {
    bool have = false;
    for (int j = 0; j < cols.Count() && !have; ++j)
      have = rtl::SameText(FieldLookupName(cols[j]), FieldLookupName(EffectiveKeyFields[i]));
    // With an empty data list the statement is select *, which already brings the key columns, so
    // nothing is added then.
    if (!have && !EffectiveDataFields.Empty()) cols.Add(EffectiveKeyFields[i]);
  }
  std::string order;
  if (FComparer->KeyFieldCount() > 0) {
    order = " Order by ";
    for (int i = 0; i < EffectiveKeyFields.Count(); ++i) {
      if (i > 0) order += ", ";
      const std::string& n = EffectiveKeyFields[i];
      // The size test allows KeyOrderTexts to be empty or shorter than the key list; a key without
      // a text falls back to its column name.
      if (i < static_cast<int>(KeyOrderTexts.size()) && !KeyOrderTexts[static_cast<size_t>(i)].empty())
        order += KeyOrderTexts[static_cast<size_t>(i)];
      else
        order += n.empty() || n[0] == '"' ? n : QuoteFieldName(n);
    }
  } else if (EffectiveDataFields.Count() > 0) {
    order = " Order by " + JoinFieldNames(EffectiveDataFields);
  }
  if (EffectiveDataFields.Count() > 0)
    return "select " + JoinFieldNames(cols) + CRLF + "from " + QuotedTableName() + CRLF + order;
  return std::string("select *") + CRLF + " from " + QuotedTableName() + CRLF + order;
}

namespace {

// A MySQL byte value stays a literal also where a parameter would carry it:
// bound as a byte string it never equals the value of a BIT column.
bool MySQLBytes(const db::TField& Field, TDatabaseType Kind) {
  return Kind == dbMySQL && (Field.DataType == db::ftBytes || Field.DataType == db::ftVarBytes);
}

}  // namespace

// The order of the tests matters: null is settled first, blobs go their own way with or without a
// script, and only then is the value bound as a parameter or written as a literal. MySQL byte
// values stay literals in both modes.
std::string TCmpTableOptions::FieldToSQL(const db::TField& Field) {
  std::string value;
  if (Field.IsNull()) {
    value = "Null";
  } else if (IsDataBlobKind(Field.DataType)) {
    value = FComparer->BlobFieldToSQL(Field, *this);
  } else if (!FComparer->GetScriptOptions()->GenerateScript && !MySQLBytes(Field, FComparer->GetDatabaseType())) {
    value = FComparer->AddParamBinding(Field, *this);
  } else {
    const TScriptOptions& o = *FComparer->GetScriptOptions();
    value = ValueLiteral(Field, FComparer->GetDatabaseType(), o, FComparer->TrimCharFields, FComparer->FIBBooleans);
  }
  // The handler runs for the master side only and after the value's text is complete, so it is
  // also called for Null and for bound parameters.
  if (this == FComparer->GetTableOptionsMaster() && FComparer->OnGetDataValue)
    FComparer->OnGetDataValue(FComparer, const_cast<db::TField*>(&Field), value);
  return value;
}

std::string TCmpTableOptions::RowValuesToSQL(TXDSQuery* Query) {
  std::string r;
  // When DataFieldRefs is filled, it alone decides the columns and their order, and Query is not
  // used. The fields it points to must still exist at this moment.
  if (!DataFieldRefs.empty()) {
    for (size_t i = 0; i < DataFieldRefs.size(); ++i) r += (i > 0 ? ", " : "") + FieldToSQL(*DataFieldRefs[i]);
    return r;
  }
  for (int i = 0; i < Query->GetFields()->Count(); ++i)
    r += (i > 0 ? ", " : "") + FieldToSQL(*Query->GetFields()->Fields(i));
  return r;
}

}  // namespace xds
