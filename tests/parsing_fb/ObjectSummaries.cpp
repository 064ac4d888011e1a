// Summaries of the objects of a Firebird 3 database: from its catalogue rows
// and from a collection the parser filled (see ObjectSummaries.h).
#include "tests/parsing_fb/ObjectSummaries.h"

#include <algorithm>

#include "platform/rtl/Text.h"

namespace xds::test {

namespace {

using TRow = std::vector<std::string>;
using TRows = std::map<std::string, std::vector<TRow>>;

// The type fields of a RDB$FIELDS row (alias F, with the character set CS
// and the collation CO joined), then the field's name for its dimensions.
// Arguments of external functions carry their own type fields: Own names
// the alias that holds them in place of F.
std::vector<std::string> TypeFields(const std::string& Own = std::string()) {
  // With Own given, each of these expressions falls back to the other alias: TypeFields("A") turns
  // the scale into COALESCE(F.RDB$FIELD_SCALE, A.RDB$FIELD_SCALE), so a row whose join found no F
  // still yields a type.
  auto col = [&](const char* Name) {
    return Own.empty() ? std::string("F.") + Name : "COALESCE(F." + std::string(Name) + ", " + Own + "." + Name + ")";
  };
  // CatalogueType reads these by offset from the first one (0 type, 1 subtype, 2 length, 3
  // precision, 4 scale, 5 segment, 6 character set, 8 collation name, 9 field name), so the order
  // may not change without changing it too.
  return {col("RDB$FIELD_TYPE"),
          col("RDB$FIELD_SUB_TYPE"),
          col("RDB$CHARACTER_LENGTH"),
          col("RDB$FIELD_PRECISION"),
          col("RDB$FIELD_SCALE"),
          "F.RDB$SEGMENT_LENGTH",
          "TRIM(CS.RDB$CHARACTER_SET_NAME)",
          "CO.RDB$COLLATION_ID",
          "TRIM(CO.RDB$COLLATION_NAME)",
          "TRIM(F.RDB$FIELD_NAME)"};
}
// Has to equal the number of expressions TypeFields returns: the row positions of whatever follows
// the type fields are computed from it.
constexpr std::size_t TypeFieldCount = 10;

// The joins of TypeFields for a RDB$FIELDS alias F; Collation is the
// expression of the collation id (a column may override its type's).
std::string TypeJoins(const std::string& Charset = "F.RDB$CHARACTER_SET_ID",
                      const std::string& Collation = "F.RDB$COLLATION_ID") {
  // Left joins keep the fields that have no character set. Collation ids are numbered per
  // character set, so both ids are needed to hit one row. Id 0, the character set's default
  // collation, is shut out, which leaves the name empty and the summary without a collation.
  return " LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = " + Charset +
         " LEFT JOIN RDB$COLLATIONS CO ON CO.RDB$CHARACTER_SET_ID = " + Charset +
         " AND CO.RDB$COLLATION_ID = " + Collation + " AND CO.RDB$COLLATION_ID <> 0";
}

// A is taken by value, so callers can pass a braced list and the copy is extended and returned.
std::vector<std::string> Concat(std::vector<std::string> A, const std::vector<std::string>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// An empty field, which is how a missing value shows up in a row, counts as 0. Text that does not
// begin with a number makes std::stoi throw.
int Int(const std::string& S) { return S.empty() ? 0 : std::stoi(S); }

// A default or check source without its leading word: DEFAULT, "=" or CHECK.
std::string Source(std::string S, const char* Word) {
  // Trimming comes first, since the word is looked for at the very start, and again after each
  // cut. "DEFAULT 0" with the word DEFAULT gives "0"; "= 5" has no such word but loses the sign
  // and gives "5". Empty text stays empty.
  S = rtl::Trim(S);
  if (rtl::StartsText(Word, S)) S = rtl::Trim(S.substr(std::string(Word).size()));
  if (!S.empty() && S[0] == '=') S = rtl::Trim(S.substr(1));
  return S;
}

// Puts the separator in front of an item once the result holds some text, so there is none at
// either end of a normal list; an empty list gives empty text.
std::string Join(const std::vector<std::string>& Items, const char* Separator) {
  std::string r;
  for (const std::string& i : Items) r += (r.empty() ? "" : Separator) + i;
  return r;
}

// The canonical type text of the type fields at Row[At ...].
std::string CatalogueType(const TRow& Row, std::size_t At, const TRows& All) {
  // The catalogue stores the scale as zero or a negative power of ten, so it is negated here: -2
  // becomes the 2 of NUMERIC(9,2).
  const int type = Int(Row[At]), sub = Int(Row[At + 1]), length = Int(Row[At + 2]), precision = Int(Row[At + 3]),
            scale = -Int(Row[At + 4]), segment = Int(Row[At + 5]);
  const std::string& charset = Row[At + 6];
  const std::string& collation = Row[At + 8];
  std::string r;
  // Builds the whole text in a temporary before assigning it to r. The blob case depends on that,
  // because it passes r's own buffer as Name.
  auto text = [&](const char* Name, bool Length) {
    r = std::string(Name) + (Length ? "(" + std::to_string(length) + ")" : "");
    r += " " + charset;
    if (!collation.empty()) r += " " + collation;
  };
  // Codes of RDB$FIELD_TYPE. They are a different numbering from the one in ParsedType: 14 is CHAR
  // here and VARCHAR there.
  switch (type) {
    case 7:
    case 8:
    case 16:
    case 27:
      // Exact numerics are stored in an integer or double type, and the subtype or scale gives
      // them away. Type 8 with subtype 2, precision 9 and scale -2 becomes DECIMAL(9,2). A scale
      // without a subtype is written as NUMERIC. With neither, the plain storage type is named.
      if (sub == 1 || sub == 2 || scale > 0)
        r = std::string(sub == 2 ? "DECIMAL" : "NUMERIC") + "(" + std::to_string(precision) + "," +
            std::to_string(scale) + ")";
      else
        r = type == 7 ? "SMALLINT" : type == 8 ? "INTEGER" : type == 16 ? "BIGINT" : "DOUBLE PRECISION";
      break;
    case 10: r = "FLOAT"; break;
    case 12: r = "DATE"; break;
    case 13: r = "TIME"; break;
    case 35: r = "TIMESTAMP"; break;
    case 23: r = "BOOLEAN"; break;
    case 14: text("CHAR", true); break;
    case 37: text("VARCHAR", true); break;
    case 40: text("CSTRING", true); break;
    // Subtype and segment length are both part of the text, and a text blob (subtype 1) gets its
    // character set too: subtype 1 with segment 80 in UTF8 gives "BLOB 1/80 UTF8".
    case 261:
      r = "BLOB " + std::to_string(sub) + "/" + std::to_string(segment);
      if (sub == 1) text(r.c_str(), false);
      break;
    // An unlisted code is kept as a number, so it still shows up in a comparison instead of
    // vanishing.
    default: r = "type " + std::to_string(type); break;
  }
  // Array dimensions, from the rows of the field.
  std::vector<std::string> dims;
  // Matches the dimension rows by the field's name and keeps their order, so the rows must already
  // be sorted by dimension, as the "dim" query does. Bounds 1 to 10 and 0 to 4 on an INTEGER give
  // "INTEGER[1:10,0:4]". Without "dim" rows the type is written as a scalar.
  if (auto d = All.find("dim"); d != All.end())
    for (const TRow& x : d->second)
      if (x[0] == Row[At + 9]) dims.push_back(x[2] + ":" + x[3]);
  if (!dims.empty()) r += "[" + Join(dims, ",") + "]";
  return r;
}

// The canonical type of a column, parameter or argument the parser read.
std::string ParsedType(const TFldData& F, int Dialect, const std::string& DBCharSet) {
  // Tested before the plain domain case, since a TYPE OF reference also carries a domain name and
  // must not be reported as "domain ...". A table name decides between the column form and the
  // domain form.
  if (F.TypeOf)
    return !F.TypeOfTable.empty() ? "type of column " + F.TypeOfTable + "." + F.TypeOfColumn
                                  : "type of " + F.DomainName;
  // Stops at the domain's name; what the domain consists of is compared in its own entry.
  if (F.DataType == dtDomainType) return "domain " + F.DomainName;
  std::string r;
  // Counterpart of the lambda in CatalogueType and laid out the same way. A declaration may leave
  // out the character set while the catalogue has the one that took effect, so the database
  // default is filled in here.
  auto text = [&](const char* Name, bool Length) {
    r = std::string(Name) + (Length ? "(" + std::to_string(F.Length) + ")" : "");
    r += " " + (F.CharSet.empty() ? DBCharSet : F.CharSet);
    if (!F.Collation.empty()) r += " " + F.Collation;
  };
  // These are the parser's own type codes. The texts they map to must match those of CatalogueType
  // letter for letter, or equal types would compare as different.
  switch (F.DataType) {
    case 51: r = "SMALLINT"; break;
    case 1: r = "INTEGER"; break;
    case 2: r = "BIGINT"; break;
    case 3:
    case 9: r = "FLOAT"; break;
    case 4: r = "DOUBLE PRECISION"; break;
    // In dialect 1 the word DATE means a date with time, which the catalogue stores as a
    // TIMESTAMP.
    case 18: r = Dialect == 1 ? "TIMESTAMP" : "DATE"; break;
    case 19: r = "TIME"; break;
    case 20: r = "TIMESTAMP"; break;
    case 94: r = "BOOLEAN"; break;
    // Scale is written as declared, already positive, unlike the catalogue's negative one.
    case 43:
    case 44:
      r = std::string(F.DataType == 44 ? "DECIMAL" : "NUMERIC") + "(" + std::to_string(F.Precision) + "," +
          std::to_string(F.Scale) + ")";
      break;
    case 15: text("CHAR", true); break;
    case 14: text("VARCHAR", true); break;
    case 53: text("CSTRING", true); break;
    // Same form as in CatalogueType, with the character set added for subtype 1 alone.
    case 38:
      r = "BLOB " + std::to_string(F.SubType) + "/" + std::to_string(F.SegmentSize);
      if (F.SubType == 1) text(r.c_str(), false);
      break;
    default: r = "type code " + std::to_string(F.DataType); break;
  }
  // Written in declaration order as lower:upper, to agree with the dimension rows of the
  // catalogue.
  std::vector<std::string> dims;
  for (const TArrayBound& b : F.ArrayBounds) dims.push_back(std::to_string(b.Lower) + ":" + std::to_string(b.Upper));
  if (!dims.empty()) r += "[" + Join(dims, ",") + "]";
  return r;
}

// The type of a catalogue column or parameter: its domain when it names a
// user domain, else the type of its implicit domain.
std::string CatalogueFieldType(const TRow& Row, std::size_t Source, std::size_t Types, const TRows& All,
                               bool TypeOf = false, const std::string& TypeOfColumn = std::string()) {
  // Source and Types are positions in Row; Source hides the function of that name here. A TYPE OF
  // COLUMN reference brings "TABLE.COLUMN" in TypeOfColumn, while an empty one means that the
  // domain in Row[Source] was referred to.
  if (TypeOf) return !TypeOfColumn.empty() ? "type of column " + TypeOfColumn : "type of " + Row[Source];
  // A field declared with a plain type gets a domain the server names RDB$ and a number. Such a
  // name says nothing about the declaration, so the type behind it is spelled out instead.
  if (!Row[Source].empty() && !rtl::StartsText("RDB$", Row[Source])) return "domain " + Row[Source];
  return CatalogueType(Row, Types, All);
}

// Returns a pointer and not a copy; callers pass string literals, which outlive the expression
// they are joined in.
const char* Flag(bool On, const char* Text) { return On ? Text : ""; }

// An absent description adds nothing, so the separator never stands alone at the end of a summary.
std::string Description(const std::string& D) { return D.empty() ? std::string() : " -- " + D; }

}  // namespace

// The queries by kind of object, each a list of select expressions and the text that follows FROM.
// The map is built on the first call and shared afterwards. SummariesOfCatalogue reads rows by
// position, so adding, removing or moving an expression means adjusting its indexes. A leading "#"
// marks columns of free text such as sources and descriptions; it is not SQL and has to come off
// before the statement is run.
const std::map<std::string, TCatalogueQuery>& CatalogueQueries() {
  static const std::map<std::string, TCatalogueQuery> queries = [] {
    std::map<std::string, TCatalogueQuery> q;
    // A null flag counts as 0, a user object. The "%" stands for the table alias, which userOf
    // puts in: userOf("F") gives " COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0". The leading space matters,
    // as the text is appended directly after AND or WHERE.
    const std::string user = " COALESCE(%.RDB$SYSTEM_FLAG, 0) = 0";
    auto userOf = [&](const char* Alias) {
      std::string r = user;
      r.replace(r.find('%'), 1, Alias);
      return r;
    };
    // Domains the server made for plain column types are not flagged as system objects, so they
    // are left out by their RDB$ prefix. Their types still reach the summaries through the columns
    // and parameters that use them.
    q["domain"] = {
        Concat({"TRIM(F.RDB$FIELD_NAME)"}, Concat(TypeFields(), {"F.RDB$NULL_FLAG", "#F.RDB$DEFAULT_SOURCE",
                                                                 "#F.RDB$VALIDATION_SOURCE", "#F.RDB$DESCRIPTION"})),
        "RDB$FIELDS F" + TypeJoins() + " WHERE F.RDB$FIELD_NAME NOT STARTING WITH 'RDB$' AND" + userOf("F")};
    // Sorted because CatalogueType lists the dimensions in the order of the rows.
    q["dim"] = {{"TRIM(D.RDB$FIELD_NAME)", "D.RDB$DIMENSION", "D.RDB$LOWER_BOUND", "D.RDB$UPPER_BOUND"},
                "RDB$FIELD_DIMENSIONS D ORDER BY D.RDB$FIELD_NAME, D.RDB$DIMENSION"};
    // Tables and views share RDB$RELATIONS; the compiled view definition tells them apart, here
    // and in the column queries.
    q["table"] = {{"TRIM(R.RDB$RELATION_NAME)", "R.RDB$RELATION_TYPE", "R.RDB$EXTERNAL_FILE", "#R.RDB$DESCRIPTION"},
                  "RDB$RELATIONS R WHERE R.RDB$VIEW_BLR IS NULL AND" + userOf("R")};
    // Null flag and default come from the column itself (RF), so those inherited from a domain are
    // not repeated at the column. The computed source is held by the implicit domain (F). A
    // collation set on the column goes before that of its type.
    q["column"] = {Concat({"TRIM(RF.RDB$RELATION_NAME)", "TRIM(RF.RDB$FIELD_NAME)", "RF.RDB$FIELD_POSITION",
                           "TRIM(RF.RDB$FIELD_SOURCE)"},
                          Concat(TypeFields(), {"RF.RDB$NULL_FLAG", "#RF.RDB$DEFAULT_SOURCE", "#F.RDB$COMPUTED_SOURCE",
                                                "RF.RDB$IDENTITY_TYPE", "#RF.RDB$DESCRIPTION"})),
                   "RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME"
                   " AND R.RDB$VIEW_BLR IS NULL AND" +
                       userOf("R") + " JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE" +
                       TypeJoins("F.RDB$CHARACTER_SET_ID", "COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID)")};
    q["view"] = {{"TRIM(R.RDB$RELATION_NAME)", "#R.RDB$VIEW_SOURCE", "#R.RDB$DESCRIPTION"},
                 "RDB$RELATIONS R WHERE R.RDB$VIEW_BLR IS NOT NULL AND" + userOf("R")};
    // Sorted by position, since the view's summary joins the names in row order.
    q["viewcolumn"] = {{"TRIM(RF.RDB$RELATION_NAME)", "TRIM(RF.RDB$FIELD_NAME)", "#RF.RDB$DESCRIPTION"},
                       "RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME"
                       " AND R.RDB$VIEW_BLR IS NOT NULL AND" +
                           userOf("R") + " ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"};
    // U is the key a foreign key points at and gives the referenced table and index; the left
    // joins keep constraints that have none. A check is enforced by several triggers with the same
    // source, and MIN reduces them to the single value a subquery may return. The cast lets MIN
    // work on plain text. NOT NULL is left out because the column's null flag already shows it.
    q["constraint"] = {{"TRIM(C.RDB$CONSTRAINT_NAME)", "TRIM(C.RDB$CONSTRAINT_TYPE)", "TRIM(C.RDB$RELATION_NAME)",
                        "TRIM(C.RDB$INDEX_NAME)", "I.RDB$INDEX_TYPE", "TRIM(U.RDB$RELATION_NAME)",
                        "TRIM(U.RDB$INDEX_NAME)", "TRIM(FK.RDB$UPDATE_RULE)", "TRIM(FK.RDB$DELETE_RULE)",
                        "#(SELECT MIN(CAST(T.RDB$TRIGGER_SOURCE AS VARCHAR(8000))) FROM RDB$CHECK_CONSTRAINTS CC "
                        "JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = CC.RDB$TRIGGER_NAME "
                        "WHERE CC.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME)"},
                       "RDB$RELATION_CONSTRAINTS C JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = C.RDB$RELATION_NAME"
                       " AND" +
                           userOf("R") +
                           " LEFT JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = C.RDB$INDEX_NAME"
                           " LEFT JOIN RDB$REF_CONSTRAINTS FK ON FK.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME"
                           " LEFT JOIN RDB$RELATION_CONSTRAINTS U ON U.RDB$CONSTRAINT_NAME = FK.RDB$CONST_NAME_UQ"
                           " WHERE C.RDB$CONSTRAINT_TYPE <> 'NOT NULL'"};
    // Covers the indexes behind constraints as well, from which the key columns are taken. The
    // sort keeps the columns in key order.
    q["segment"] = {{"TRIM(S.RDB$INDEX_NAME)", "TRIM(S.RDB$FIELD_NAME)"},
                    "RDB$INDEX_SEGMENTS S ORDER BY S.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"};
    // An index that backs a constraint is skipped here, as it appears in the constraint's summary.
    q["index"] = {{"TRIM(I.RDB$INDEX_NAME)", "TRIM(I.RDB$RELATION_NAME)", "I.RDB$UNIQUE_FLAG", "I.RDB$INDEX_TYPE",
                   "I.RDB$INDEX_INACTIVE", "#I.RDB$EXPRESSION_SOURCE", "#I.RDB$DESCRIPTION"},
                  "RDB$INDICES I WHERE" + userOf("I") +
                      " AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C"
                      " WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)"};
    // Routines inside packages are left out, here and for functions, parameters and arguments;
    // their text is part of the package's source.
    q["procedure"] = {{"TRIM(P.RDB$PROCEDURE_NAME)", "#P.RDB$PROCEDURE_SOURCE", "#P.RDB$DESCRIPTION"},
                      "RDB$PROCEDURES P WHERE P.RDB$PACKAGE_NAME IS NULL AND" + userOf("P")};
    // Concatenation with a null gives null, so the "table.column" expression is filled only when
    // both names are. The sort puts inputs (type 0) ahead of outputs and each group in declaration
    // order. The type fields come last and start at position 9.
    q["param"] = {Concat({"TRIM(P.RDB$PROCEDURE_NAME)", "TRIM(P.RDB$PARAMETER_NAME)", "P.RDB$PARAMETER_TYPE",
                          "TRIM(P.RDB$FIELD_SOURCE)", "P.RDB$PARAMETER_MECHANISM",
                          "TRIM(P.RDB$RELATION_NAME) || '.' || TRIM(P.RDB$FIELD_NAME)", "P.RDB$NULL_FLAG",
                          "#P.RDB$DEFAULT_SOURCE", "#P.RDB$DESCRIPTION"},
                         TypeFields()),
                  "RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE" +
                      TypeJoins("F.RDB$CHARACTER_SET_ID", "COALESCE(P.RDB$COLLATION_ID, F.RDB$COLLATION_ID)") +
                      " WHERE P.RDB$PACKAGE_NAME IS NULL AND" + userOf("P") +
                      " ORDER BY P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER"};
    // A module name marks an external function; SummariesOfCatalogue splits the rows into two
    // kinds by it.
    q["function"] = {
        {"TRIM(F.RDB$FUNCTION_NAME)", "#F.RDB$FUNCTION_SOURCE", "F.RDB$DETERMINISTIC_FLAG", "F.RDB$RETURN_ARGUMENT",
         "TRIM(F.RDB$MODULE_NAME)", "TRIM(F.RDB$ENTRYPOINT)", "#F.RDB$DESCRIPTION"},
        "RDB$FUNCTIONS F WHERE F.RDB$PACKAGE_NAME IS NULL AND" + userOf("F")};
    // An argument of an external function has no field source, hence the left join and the
    // fallback to A for type and character set. The return value is a row of this table too, found
    // by its position.
    q["argument"] = {Concat({"TRIM(A.RDB$FUNCTION_NAME)", "A.RDB$ARGUMENT_POSITION", "TRIM(A.RDB$ARGUMENT_NAME)",
                             "A.RDB$MECHANISM", "TRIM(A.RDB$FIELD_SOURCE)", "A.RDB$ARGUMENT_MECHANISM",
                             "TRIM(A.RDB$RELATION_NAME) || '.' || TRIM(A.RDB$FIELD_NAME)", "A.RDB$NULL_FLAG",
                             "#A.RDB$DEFAULT_SOURCE"},
                            TypeFields("A")),
                     "RDB$FUNCTION_ARGUMENTS A LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = A.RDB$FIELD_SOURCE" +
                         TypeJoins("COALESCE(F.RDB$CHARACTER_SET_ID, A.RDB$CHARACTER_SET_ID)",
                                   "COALESCE(A.RDB$COLLATION_ID, F.RDB$COLLATION_ID)") +
                         " WHERE A.RDB$PACKAGE_NAME IS NULL AND" + userOf("A") +
                         " ORDER BY A.RDB$FUNCTION_NAME, A.RDB$ARGUMENT_POSITION"};
    // Triggers that carry out a check constraint are skipped, because the constraint's own summary
    // holds their source.
    q["trigger"] = {{"TRIM(T.RDB$TRIGGER_NAME)", "TRIM(T.RDB$RELATION_NAME)", "T.RDB$TRIGGER_TYPE",
                     "T.RDB$TRIGGER_SEQUENCE", "T.RDB$TRIGGER_INACTIVE", "#T.RDB$TRIGGER_SOURCE", "#T.RDB$DESCRIPTION"},
                    "RDB$TRIGGERS T WHERE" + userOf("T") +
                        " AND NOT EXISTS (SELECT 1 FROM RDB$CHECK_CONSTRAINTS C"
                        " WHERE C.RDB$TRIGGER_NAME = T.RDB$TRIGGER_NAME)"};
    q["generator"] = {
        {"TRIM(G.RDB$GENERATOR_NAME)", "G.RDB$GENERATOR_INCREMENT", "G.RDB$INITIAL_VALUE", "#G.RDB$DESCRIPTION"},
        "RDB$GENERATORS G WHERE" + userOf("G")};
    q["exception"] = {{"TRIM(E.RDB$EXCEPTION_NAME)", "#E.RDB$MESSAGE", "#E.RDB$DESCRIPTION"},
                      "RDB$EXCEPTIONS E WHERE" + userOf("E")};
    q["package"] = {{"TRIM(P.RDB$PACKAGE_NAME)", "#P.RDB$PACKAGE_HEADER_SOURCE", "#P.RDB$PACKAGE_BODY_SOURCE",
                     "#P.RDB$DESCRIPTION"},
                    "RDB$PACKAGES P WHERE" + userOf("P")};
    q["role"] = {{"TRIM(R.RDB$ROLE_NAME)", "#R.RDB$DESCRIPTION"}, "RDB$ROLES R WHERE" + userOf("R")};
    // The character set is joined for its name, which is what the parsed collation holds, in place
    // of the id.
    q["collation"] = {
        {"TRIM(C.RDB$COLLATION_NAME)", "TRIM(CS.RDB$CHARACTER_SET_NAME)", "TRIM(C.RDB$BASE_COLLATION_NAME)",
         "C.RDB$COLLATION_ATTRIBUTES", "#C.RDB$SPECIFIC_ATTRIBUTES", "#C.RDB$DESCRIPTION"},
        "RDB$COLLATIONS C JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = "
        "C.RDB$CHARACTER_SET_ID WHERE" +
            userOf("C")};
    // Grants of privileges the collection keeps, leaving out the owner's.
    q["grant"] = {{"TRIM(P.RDB$USER)", "P.RDB$USER_TYPE", "TRIM(P.RDB$RELATION_NAME)", "P.RDB$OBJECT_TYPE",
                   "TRIM(P.RDB$PRIVILEGE)", "P.RDB$GRANT_OPTION", "TRIM(P.RDB$FIELD_NAME)"},
                  "RDB$USER_PRIVILEGES P WHERE P.RDB$PRIVILEGE IN ('I', 'U', 'D', 'S', 'X', 'R', 'M')"
                  " AND P.RDB$OBJECT_TYPE IN (0, 5, 13, 15, 18) AND NOT (P.RDB$USER = 'SYSDBA' AND"
                  " P.RDB$USER_TYPE = 8) AND P.RDB$RELATION_NAME NOT STARTING WITH 'RDB$'"
                  " AND P.RDB$RELATION_NAME NOT STARTING WITH 'MON$' AND P.RDB$RELATION_NAME NOT STARTING WITH 'SEC$'"};
    return q;
  }();
  return queries;
}

namespace {

// Constraint types and rules as the catalogue spells them.
const char* ConstraintWord(std::uint8_t Type) {
  // These words go into the summary and, for an unnamed constraint, into its key, so they must
  // equal RDB$CONSTRAINT_TYPE exactly.
  switch (Type) {
    case ctPrimaryKey: return "PRIMARY KEY";
    case ctUnique: return "UNIQUE";
    case ctForeignKey: return "FOREIGN KEY";
    case ctCheck: return "CHECK";
    default: return "?";
  }
}

// Codes without a word of their own fall to RESTRICT, the same word the catalogue side uses for NO
// ACTION.
std::string RuleWord(std::uint8_t Rule) {
  switch (Rule) {
    case 2: return "CASCADE";
    case 3: return "SET DEFAULT";
    case 4: return "SET NULL";
    default: return "RESTRICT";
  }
}

// Both sides build the text here, so its layout cannot drift apart. A foreign key reads "FOREIGN
// KEY T1(A) -> T2(B) on update CASCADE on delete RESTRICT", and a check, which has no columns,
// "CHECK T1() (A > 0)". Index, direction and check text are added when present.
std::string ConstraintSummary(const std::string& Type, const std::string& Table, const std::string& Columns,
                              const std::string& Ref, const std::string& Index, bool Descending,
                              const std::string& Check) {
  return Type + " " + Table + "(" + Columns + ")" + Ref + (Index.empty() ? "" : " index " + Index) +
         Flag(Descending, " desc") + (Check.empty() ? "" : " " + Check);
}

// Firebird object type codes of the grant rows.
int IBObjectType(std::uint8_t Kind) {
  // A table is covered by the default, 0. The 1 for a view applies to a view as grantee;
  // SummariesOfCollection turns it into 0 when the view is the object granted on.
  switch (Kind) {
    case dboView: return 1;
    case dboTrigger: return 2;
    case dboProcedure: return 5;
    case dboUser: return 8;
    case dboRole: return 13;
    case dboFunction: return 15;
    case dboPackage: return 18;
    default: return 0;
  }
}

// Fields are separated by bars and empty ones keep their place: SELECT on table T1 to user U1
// without grant option gives "U1|8|T1|0|S||", and UPDATE on column A with it gives
// "U1|8|T1|0|U|option|A".
std::string GrantRow(const std::string& User, int UserType, const std::string& Object, int ObjectType,
                     const std::string& Privilege, bool Option, const std::string& Field) {
  return User + "|" + std::to_string(UserType) + "|" + Object + "|" + std::to_string(ObjectType) + "|" + Privilege +
         "|" + (Option ? "option" : "") + "|" + Field;
}

}  // namespace

// Expects Rows under the names used in CatalogueQueries, each row in the order of that query's
// expressions. The result maps kind, then object name, to a summary. Dialect and DBCharSet have no
// effect, since the rows already hold the resolved types and character sets.
TSummaries SummariesOfCatalogue(const TRows& Rows, int Dialect, const std::string& DBCharSet) {
  (void)Dialect;
  (void)DBCharSet;
  TSummaries s;
  // A kind without rows gives an empty list. That list is static because a reference to it is
  // returned.
  auto rows = [&](const char* Kind) -> const std::vector<TRow>& {
    static const std::vector<TRow> none;
    auto i = Rows.find(Kind);
    return i == Rows.end() ? none : i->second;
  };
  for (const TRow& r : rows("domain")) {
    // The type fields take positions 1 to 10, so n is 11: null flag, then default, check and
    // description up to 14.
    const std::size_t t = 1, n = t + TypeFieldCount;
    s["domain"][r[0]] = CatalogueType(r, t, Rows) + Flag(r[n] == "1", " not null") +
                        (r[n + 1].empty() ? "" : " default " + Source(r[n + 1], "DEFAULT")) +
                        (r[n + 2].empty() ? "" : " check " + Source(r[n + 2], "CHECK")) + Description(r[n + 3]);
  }
  for (const TRow& r : rows("table")) {
    // Types 4 and 5 are the global temporary tables. An ordinary table without file or description
    // has an empty summary; its key alone records that it exists.
    const int type = Int(r[1]);
    s["table"][r[0]] = std::string(type == 4   ? "temporary, preserve rows"
                                   : type == 5 ? "temporary, delete rows"
                                               : "") +
                       (r[2].empty() ? "" : " file " + r[2]) + Description(r[3]);
  }
  for (const TRow& r : rows("column")) {
    // Four fields come before the type fields, so n is 14 and the description sits at 18.
    const std::size_t t = 4, n = t + TypeFieldCount;
    // A computed column is described by its expression in place of a type, because the type
    // follows from the expression and need not be declared.
    const bool computed = !r[n + 2].empty();
    s["column"][r[0] + "." + r[1]] =
        r[2] + " " + (computed ? "computed " + r[n + 2] : CatalogueFieldType(r, 3, t, Rows)) +
        Flag(r[n] == "1", " not null") + (r[n + 1].empty() ? "" : " default " + Source(r[n + 1], "DEFAULT")) +
        Flag(!r[n + 3].empty(), " identity") + Description(r[n + 4]);
  }
  // Gathered before the loops below, which look up columns by view name and by index name. Looking
  // up a name without rows yields an empty list.
  std::map<std::string, std::vector<std::string>> viewColumns, segments;
  for (const TRow& r : rows("viewcolumn")) viewColumns[r[0]].push_back(r[1] + Description(r[2]));
  for (const TRow& r : rows("segment")) segments[r[0]].push_back(r[1]);
  for (const TRow& r : rows("view"))
    s["view"][r[0]] = "(" + Join(viewColumns[r[0]], ",") + ") " + r[1] + Description(r[2]);
  for (const TRow& r : rows("constraint")) {
    // A name the server made up stands for none: the constraint is known by what it is.
    const bool named = !rtl::StartsText("INTEG_", r[0]);
    std::string ref;
    // The collection keeps NO ACTION as the server's default, RESTRICT.
    auto rule = [](const std::string& R) { return R == "NO ACTION" ? std::string("RESTRICT") : R; };
    // r[6] is the index of the referenced key, so its segments are the referenced columns, even
    // when the foreign key was declared without naming them.
    if (r[1] == "FOREIGN KEY")
      ref = " -> " + r[5] + "(" + Join(segments[r[6]], ",") + ") on update " + rule(r[7]) + " on delete " + rule(r[8]);
    // Left out when the server named the index itself or gave it the constraint's name; what
    // remains is an index name chosen in the declaration.
    const std::string index = rtl::StartsText("RDB$", r[3]) || r[3] == r[0] ? std::string() : r[3];
    const std::string summary =
        ConstraintSummary(r[1], r[2], Join(segments[r[3]], ","), ref, index, r[4] == "1", Source(r[9], "CHECK"));
    // Without a usable name the summary serves as the key, so an unnamed constraint can be matched
    // whatever number the server gave it. Unnamed constraints with equal summaries share one
    // entry.
    s["constraint"][named ? r[0] : summary] = summary;
  }
  // isql -x writes no ALTER INDEX ... INACTIVE: the state is not compared.
  for (const TRow& r : rows("index"))
    s["index"][r[0]] = r[1] + (r[5].empty() ? "(" + Join(segments[r[0]], ",") + ")" : " computed " + r[5]) +
                       Flag(r[2] == "1", " unique") + Flag(r[3] == "1", " desc") + Description(r[6]);
  // Collected per procedure first, in the order the query sorted them, then joined into the
  // procedure's summary.
  std::map<std::string, std::vector<std::string>> params;
  for (const TRow& r : rows("param")) {
    const std::size_t t = 9;
    params[r[0]].push_back(std::string(r[2] == "0" ? "in " : "out ") + r[1] + " " +
                           CatalogueFieldType(r, 3, t, Rows, r[4] == "1", r[5]) + Flag(r[6] == "1", " not null") +
                           (r[7].empty() ? "" : " default " + Source(r[7], "DEFAULT")) + Description(r[8]));
  }
  for (const TRow& r : rows("procedure"))
    s["procedure"][r[0]] = "(" + Join(params[r[0]], ", ") + ") " + r[1] + Description(r[2]);
  std::map<std::string, std::vector<std::string>> args;
  std::map<std::string, std::string> results;
  std::map<std::string, int> returns;
  // Must be complete before the argument rows are read: each of them is compared with its
  // function's return position.
  for (const TRow& r : rows("function")) returns[r[0]] = Int(r[3]);
  for (const TRow& r : rows("argument")) {
    const std::size_t t = 9;
    // No field source means the type fields came from the argument row itself. Such an argument
    // also states its passing mechanism.
    const bool udf = r[4].empty();
    std::string a = (udf ? CatalogueType(r, t, Rows) : CatalogueFieldType(r, 4, t, Rows, r[5] == "1", r[6])) +
                    (udf ? " mechanism " + r[3] : "") + Flag(r[7] == "1", " not null") +
                    (r[8].empty() ? "" : " default " + Source(r[8], "DEFAULT"));
    // With return position 0, the row at 0 is the result and not an argument. With return position
    // 2, as in RETURNS PARAMETER 2, the row at 2 is recorded as the result and also stays in the
    // argument list through the next line.
    if (Int(r[1]) == returns[r[0]]) results[r[0]] = a;
    if (Int(r[1]) != 0) args[r[0]].push_back((r[2].empty() ? "" : r[2] + " ") + a);
  }
  for (const TRow& r : rows("function")) {
    // For a result passed back in an argument, the argument's number is written in place of a
    // type.
    if (!r[4].empty())
      s["external function"][r[0]] = "(" + Join(args[r[0]], ", ") + ") returns " +
                                     (returns[r[0]] != 0 ? "parameter " + r[3] : results[r[0]]) + " entry " + r[5] +
                                     " module " + r[4] + Description(r[6]);
    else
      s["function"][r[0]] = "(" + Join(args[r[0]], ", ") + ") returns " + results[r[0]] +
                            Flag(r[2] == "1", " deterministic") + " " + r[1] + Description(r[6]);
  }
  // A trigger without a table belongs to the database or to DDL events. The type code is kept as a
  // number, so its time and events need no decoding.
  for (const TRow& r : rows("trigger"))
    s["trigger"][r[0]] = (r[1].empty() ? std::string("DATABASE") : r[1]) + " type " + r[2] + " position " + r[3] +
                         Flag(r[4] == "1", " inactive") + " " + r[5] + Description(r[6]);
  // The query selects the increment before the initial value, the reverse of the order written
  // here.
  for (const TRow& r : rows("generator"))
    s["generator"][r[0]] = "start " + r[2] + " increment " + r[1] + Description(r[3]);
  for (const TRow& r : rows("exception")) s["exception"][r[0]] = r[1] + Description(r[2]);
  for (const TRow& r : rows("package")) s["package"][r[0]] = r[1] + " / " + r[2] + Description(r[3]);
  for (const TRow& r : rows("role")) s["role"][r[0]] = Description(r[1]);
  for (const TRow& r : rows("collation"))
    s["collation"][r[0]] =
        "for " + r[1] + " from " + r[2] + " attributes " + r[3] + " '" + r[4] + "'" + Description(r[5]);
  // Everything worth comparing is in the key and the value stays empty, so the map works as a set.
  // A nonzero option counts as given, which covers the different value used for a role's admin
  // option.
  for (const TRow& r : rows("grant"))
    s["grant"][GrantRow(r[0], Int(r[1]), r[2], Int(r[3]), r[4], Int(r[5]) != 0, r[6])] = "";
  return s;
}

// Writes the same kinds, keys and wording as SummariesOfCatalogue, so that the two results can be
// compared entry by entry; a change to a text on one side needs the same change on the other. Each
// list must hold objects of its own type, because the casts are unchecked.
TSummaries SummariesOfCollection(const TObjs& Objs, int Dialect, const std::string& DBCharSet) {
  TSummaries s;
  auto each = [&](const rtl::TStringList& List, auto Visit) {
    for (int i = 0; i < List.Count(); ++i) Visit(List.Objects(i));
  };
  // Binds the dialect and the default character set, which parsed fields need in order to reach
  // the types the server settled on.
  auto type = [&](const TFldData& F) { return ParsedType(F, Dialect, DBCharSet); };
  // Defaults are trimmed here because Source trims them on the catalogue side.
  auto text = [](const std::string& T) { return rtl::Trim(T); };
  // TypeField must be set, as it is dereferenced at once. CheckText is written unchanged, so it
  // has to come without the word CHECK that Source removes from the catalogue's text.
  each(Objs.Dmn, [&](rtl::TObject* O) {
    auto* d = static_cast<TDmnData*>(O);
    const TFldData& f = *d->TypeField;
    s["domain"][d->GetObjName()] = type(f) + Flag(!f.Nullable, " not null") +
                                   (f.DefaultValue.empty() ? "" : " default " + text(f.DefaultValue)) +
                                   (f.CheckText.empty() ? "" : " check " + f.CheckText) + Description(d->Description);
  });
  each(Objs.Tbl, [&](rtl::TObject* O) {
    auto* t = static_cast<TTblData*>(O);
    // OnCommit 2 corresponds to relation type 4; other values on a temporary table are taken as
    // deleting rows, type 5.
    s["table"][t->GetObjName()] =
        std::string(t->GlobalTemporary ? (t->OnCommit == 2 ? "temporary, preserve rows" : "temporary, delete rows")
                                       : "") +
        (t->ExternalFile.empty() ? "" : " file " + t->ExternalFile) + Description(t->Description);
    // Columns become entries of their own under "TABLE.COLUMN". Position is part of the text, so
    // columns in a different order show up as a difference.
    for (int i = 0; i < t->Fields.Count(); ++i) {
      const TFldData& f = *t->Field(i);
      s["column"][t->GetObjName() + "." + f.GetObjName()] =
          std::to_string(f.Position) + " " + (f.IsComputed() ? "computed " + f.Body : type(f)) +
          Flag(!f.Nullable, " not null") + (f.DefaultValue.empty() ? "" : " default " + text(f.DefaultValue)) +
          Flag(f.Identity, " identity") + Description(f.Description);
    }
  });
  each(Objs.Viw, [&](rtl::TObject* O) {
    auto* v = static_cast<TViwData*>(O);
    std::vector<std::string> columns;
    for (int i = 0; i < v->Columns.Count(); ++i)
      columns.push_back(v->Column(i)->GetObjName() + Description(v->Column(i)->Description));
    s["view"][v->GetObjName()] = "(" + Join(columns, ",") + ") " + v->Body + Description(v->Description);
  });
  each(Objs.Ctr, [&](rtl::TObject* O) {
    auto* c = static_cast<TCtrData*>(O);
    std::vector<std::string> columns, refs;
    for (int i = 0; i < c->Fields.Count(); ++i) columns.push_back(c->Fields[i]);
    for (int i = 0; i < c->RefFields.Count(); ++i) refs.push_back(c->RefFields[i]);
    std::string ref;
    // Other constraints leave ref empty and add nothing to the summary.
    if (c->ConstraintType == ctForeignKey)
      ref = " -> " + c->RefTableName + "(" + Join(refs, ",") + ") on update " + RuleWord(c->OnUpdate) + " on delete " +
            RuleWord(c->OnDelete);
    // An index named like its constraint is what the server creates by default, so it is dropped
    // as in SummariesOfCatalogue.
    const std::string index = c->IndexName == c->GetObjName() ? std::string() : c->IndexName;
    const std::string summary =
        ConstraintSummary(ConstraintWord(c->ConstraintType), c->TableName, Join(columns, ","), ref, index, c->DescIndex,
                          c->ConstraintType == ctCheck ? c->Body : "");
    // Same choice of key as on the catalogue side: a constraint declared without a name is filed
    // under its summary.
    s["constraint"][c->GetObjName().empty() ? summary : c->GetObjName()] = summary;
  });
  each(Objs.Idx, [&](rtl::TObject* O) {
    auto* x = static_cast<TIdxData*>(O);
    std::vector<std::string> columns;
    for (int i = 0; i < x->Fields.Count(); ++i) columns.push_back(x->Fields[i]);
    s["index"][x->GetObjName()] =
        x->TableName + (x->Body.empty() ? "(" + Join(columns, ",") + ")" : " computed " + x->Body) +
        Flag(x->Unique, " unique") + Flag(x->Descending, " desc") + Description(x->Description);
  });
  // For procedure parameters; the caller puts "in " or "out " in front. Function arguments are
  // built separately below because they leave out the description.
  auto param = [&](const TFldData& F) {
    return F.GetObjName() + " " + type(F) + Flag(!F.Nullable, " not null") +
           (F.DefaultValue.empty() ? "" : " default " + text(F.DefaultValue)) + Description(F.Description);
  };
  each(Objs.Prc, [&](rtl::TObject* O) {
    auto* p = static_cast<TPrcData*>(O);
    std::vector<std::string> items;
    // Procedures and functions share this list. Inputs go before outputs, matching the sort of the
    // "param" query.
    if (!p->IsFunction) {
      for (int i = 0; i < p->InParams.Count(); ++i) items.push_back("in " + param(*p->InParam(i)));
      for (int i = 0; i < p->OutParams.Count(); ++i) items.push_back("out " + param(*p->OutParam(i)));
      s["procedure"][p->GetObjName()] = "(" + Join(items, ", ") + ") " + p->Body + Description(p->Description);
      return;
    }
    // Arguments carry no descriptions in this summary: the catalogue's
    // argument descriptions are not written by isql.
    for (int i = 0; i < p->InParams.Count(); ++i) {
      const TFldData& f = *p->InParam(i);
      items.push_back(f.GetObjName() + " " + type(f) + Flag(!f.Nullable, " not null") +
                      (f.DefaultValue.empty() ? "" : " default " + text(f.DefaultValue)));
    }
    // The first output stands for the function's result and also carries the deterministic flag.
    // With no output, the type after "returns" stays empty.
    const TFldData* r = p->OutParams.Count() > 0 ? p->OutParam(0) : nullptr;
    s["function"][p->GetObjName()] = "(" + Join(items, ", ") + ") returns " + (r != nullptr ? type(*r) : "") +
                                     Flag(r != nullptr && r->Deterministic, " deterministic") + " " + p->Body +
                                     Description(p->Description);
  });
  each(Objs.Udf, [&](rtl::TObject* O) {
    auto* u = static_cast<TUdfData*>(O);
    // Gives the numbers of RDB$MECHANISM: 0 by value, 1 by reference, 2 by descriptor. Reference
    // is the default when neither flag is set, and the descriptor flag goes first if both are.
    auto mechanism = [](const TFldData& F) { return F.ByDescriptor ? 2 : F.ByValue ? 0 : 1; };
    std::vector<std::string> items;
    for (int i = 0; i < u->Arguments.Count(); ++i) {
      const TFldData& a = *u->Argument(i);
      items.push_back(type(a) + " mechanism " + std::to_string(mechanism(a)) + Flag(!a.Nullable, " not null"));
    }
    const TFldData& r = *u->ReturnField;
    // FREE_IT is stored as a negative mechanism, so a result by reference that the server must
    // free becomes -1. A nonzero ParamNumber means the result comes back in that argument, and no
    // type is written.
    const std::string result = r.ParamNumber != 0
                                   ? "parameter " + std::to_string(r.ParamNumber)
                                   : type(r) + " mechanism " + std::to_string(u->FreeIt ? -mechanism(r) : mechanism(r));
    s["external function"][u->GetObjName()] = "(" + Join(items, ", ") + ") returns " + result + " entry " +
                                              u->EntryPoint + " module " + u->ModuleName + Description(u->Description);
  });
  // TableName is written as it stands. The catalogue side puts DATABASE for a trigger without a
  // table, so the two agree when TableName holds that word.
  each(Objs.Trg, [&](rtl::TObject* O) {
    auto* t = static_cast<TTrgData*>(O);
    s["trigger"][t->GetObjName()] = t->TableName + " type " + std::to_string(t->TypeCode) + " position " +
                                    std::to_string(t->Position) + Flag(!t->Active, " inactive") + " " + t->Body +
                                    Description(t->Description);
  });
  // Clauses left out of the declaration get the values the catalogue shows for them: start 0 and
  // increment 1.
  each(Objs.Gnr, [&](rtl::TObject* O) {
    auto* g = static_cast<TGnrData*>(O);
    s["generator"][g->GetObjName()] = "start " + (g->StartWith.empty() ? std::string("0") : g->StartWith) +
                                      " increment " + (g->IncrementBy.empty() ? std::string("1") : g->IncrementBy) +
                                      Description(g->Description);
  });
  each(Objs.Exc, [&](rtl::TObject* O) {
    auto* e = static_cast<TExcData*>(O);
    s["exception"][e->GetObjName()] = e->ExceptionMessage + Description(e->Description);
  });
  each(Objs.Pkg, [&](rtl::TObject* O) {
    auto* p = static_cast<TPkgData*>(O);
    s["package"][p->GetObjName()] = p->PackageHeader + " / " + p->Body + Description(p->Description);
  });
  each(Objs.Rol, [&](rtl::TObject* O) {
    auto* r = static_cast<TRolData*>(O);
    s["role"][r->GetObjName()] = Description(r->Description);
  });
  each(Objs.Clt, [&](rtl::TObject* O) {
    auto* c = static_cast<TCltData*>(O);
    // Rebuilds the catalogue's bit mask: 1 for padding with spaces, 2 for ignoring case, 4 for
    // ignoring accents. A padded collation that ignores case but not accents gives 1 + 2 = 3.
    const int attributes = (c->PadSpace ? 1 : 0) | (c->CaseSensitive ? 0 : 2) | (c->AccentSensitive ? 0 : 4);
    // A collation based on an external one has no base collation name, so the external name takes
    // its place.
    s["collation"][c->GetObjName()] =
        "for " + c->CollationCharset + " from " + (c->BaseCollation.empty() ? c->ExternalCollation : c->BaseCollation) +
        " attributes " + std::to_string(attributes) + " '" + c->SpecificAttributes + "'" + Description(c->Description);
  });
  each(Objs.Gnt, [&](rtl::TObject* O) {
    auto* g = static_cast<TGntData*>(O);
    // Privileges on a view are recorded under object type 0, like those on a table, while a view
    // as grantee keeps its code 1. So the mapping is corrected for the object alone.
    const int userType = IBObjectType(g->GranteeKind),
              objectType = g->ObjectKind == dboView ? 0 : IBObjectType(g->ObjectKind);
    // A grant without columns gives one row with an empty field name; otherwise there is one row
    // per column, as the catalogue stores them.
    auto add = [&](const std::string& Privilege) {
      if (g->Columns.Count() == 0)
        s["grant"][GrantRow(g->Grantee, userType, g->GrantObject, objectType, Privilege, g->GrantOption != 0, "")] = "";
      for (int i = 0; i < g->Columns.Count(); ++i)
        s["grant"][GrantRow(g->Grantee, userType, g->GrantObject, objectType, Privilege, g->GrantOption != 0,
                            g->Columns[i])] = "";
    };
    // Membership in a role is no bit of Privileges, so its letter is added apart from the loop
    // below.
    if (g->IsRoleMembership()) add("M");
    // Together with M these are the letters the "grant" query lets through; a privilege added on
    // one side must be added on the other. Each bit set gives rows of its own, so one GRANT of
    // several privileges is split as in the catalogue.
    static const std::pair<std::uint8_t, const char*> letters[] = {
        {gpInsert, "I"}, {gpUpdate, "U"}, {gpDelete, "D"}, {gpSelect, "S"}, {gpExecute, "X"}, {gpReferences, "R"}};
    for (const auto& [bit, letter] : letters)
      if (g->Privileges.Contains(bit)) add(letter);
  });
  return s;
}

}  // namespace xds::test
