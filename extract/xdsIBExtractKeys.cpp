// Catalogue readers of TIBDBExtract for triggers, indexes, unique,
// primary-key, foreign-key and check constraints, roles and grants. The key
// readers register each constraint's links to its table and columns; the
// grants reader merges consecutive catalogue rows into grants.
#include "extract/xdsIBDatabaseExtract.h"
#include "extract/xdsIBExtractRows.h"

namespace xds {

using namespace ibread;

namespace {

// A name the server made up for an unnamed constraint moves to SysName.
void SetConstraintName(TCtrData& C, const std::string& Name) {
  // The prefix test is rfind at position 0, so INTEG_ counts only at the start of the name.
  // INTEG_12 goes to SysName and leaves the object name empty, which the key readers later take as
  // the sign of an unnamed constraint when they choose what to filter by.
  if (Name.rfind("INTEG_", 0) == 0) {
    C.SysName = Name;
    C.SetObjName("");
  } else {
    C.SetObjName(Name);
  }
}

// The backing index is stored when the user named it: not an RDB$ name, and
// another name than the constraint's or a descending one.
void SetBackingIndex(TCtrData& C, const std::string& Index, std::int32_t IndexType) {
  // The constraint's own name must be set before this call, because the test below compares the
  // index name with it. Leaving here keeps IndexName and DescIndex as they were, so a server-named
  // index adds nothing to the constraint.
  if (Index.rfind("RDB$", 0) == 0) return;
  // With constraint PK_ORD, an ascending index PK_ORD stores nothing, an index IX_ORD is stored by
  // name, and a descending PK_ORD is stored together with DescIndex. An unnamed constraint has an
  // empty object name, so a user-named index always differs from it and is kept.
  if (Index != C.GetObjName() || IndexType != 0) {
    C.IndexName = Index;
    if (IndexType != 0) C.DescIndex = true;
  }
}

// Referential rules: CASCADE 2, SET DEFAULT 3, SET NULL 4; RESTRICT and NO
// ACTION write no clause.
std::uint8_t RuleCode(const std::string& Rule) {
  // The comparison is exact and case-sensitive; an empty or unknown rule ends at 0 like the two
  // that write no clause.
  if (Rule == "CASCADE") return 2;
  if (Rule == "SET DEFAULT") return 3;
  if (Rule == "SET NULL") return 4;
  return 0;
}

// The privilege bits of a letter of RDB$USER_PRIVILEGES; every other letter
// (role membership "M" among them) gives the empty set.
TGrantPrivileges PrivilegeLetterToSet(char Letter) {
  // The set starts empty and takes at most one bit, so a grant on several privileges is built by
  // the caller from several rows.
  TGrantPrivileges r;
  switch (Letter) {
    case 'D':
      r.Include(gpDelete);
      break;
    case 'I':
      r.Include(gpInsert);
      break;
    case 'R':
      r.Include(gpReferences);
      break;
    case 'S':
      r.Include(gpSelect);
      break;
    case 'U':
      r.Include(gpUpdate);
      break;
    case 'X':
      r.Include(gpExecute);
      break;
    default:
      break;
  }
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Triggers

void TIBDBExtract::ExtractTriggers() {
  Log("Extracting triggers...");
  TObjs* objs = Objs();
  const bool ibe = IgnoreIBEObjects();
  const char* const ibeLine = " and T.rdb$trigger_name not like 'IBE$%' ";
  // The conditions repeat those of the row query below. Change both together, or the progress
  // total no longer matches the rows that are read.
  const int count =
      CountRows("Triggers",
                {" select Count(*)", " from rdb$triggers T ",
                 // Database and DDL triggers have no relation: counted as read.
                 " left join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name",
                 " where (R.rdb$system_flag <> 1 or R.rdb$system_flag is Null) ",
                 " and NOT EXISTS (SELECT * FROM RDB$CHECK_CONSTRAINTS CHK WHERE ",
                 " T.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME) ", " and not (R.rdb$view_blr is not null",
                 " and T.rdb$trigger_name like 'CHECK_%' ", " and T.rdb$trigger_source is null)", ibe ? ibeLine : ""});
  TXDSQuery& q = Shared();
  TQueryDone done(q);
  // A database or DDL trigger finds no relation, so every R column is NULL. The test
  // "R.rdb$view_blr is not null" is then false rather than unknown, the negated group becomes true
  // and the trigger stays in the result. What the group removes are source-less CHECK_ triggers on
  // views.
  SetLines(q, {" select T.RDB$TRIGGER_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_SOURCE, T.RDB$DESCRIPTION,",
               " T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_BLR, T.RDB$TRIGGER_SEQUENCE, T.RDB$TRIGGER_INACTIVE,",
               " T.RDB$SYSTEM_FLAG ", " from rdb$triggers T ",
               " left join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name",
               " where (R.rdb$system_flag <> 1 or R.rdb$system_flag is Null) ",
               " and NOT EXISTS (SELECT * FROM RDB$CHECK_CONSTRAINTS CHK WHERE ",
               " T.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME) ", " and not (R.rdb$view_blr is not null",
               " and T.rdb$trigger_name like 'CHECK_%' ", " and T.rdb$trigger_source is null)", ibe ? ibeLine : "",
               " order by T.rdb$trigger_name "});
  q.Open();
  int number = 0;
  for (; !q.GetEof(); q.Next()) {
    auto t = std::make_unique<TTrgData>(objs);
    const std::string name = Str(q, "RDB$TRIGGER_NAME");
    t->SetObjName(name);
    t->SetTableName(Str(q, "RDB$RELATION_NAME"));
    t->Position = Int(q, "RDB$TRIGGER_SEQUENCE");
    t->SetBody(Source(q, "RDB$TRIGGER_SOURCE"));
    // Copied from Body and not from the column, so both fields start with the text as SetBody left
    // it.
    t->SourceBody = t->Body;
    // The catalogue stores the opposite flag: 0 means the trigger is active.
    t->Active = Int(q, "RDB$TRIGGER_INACTIVE") == 0;
    t->SetDescription(Raw(q, "RDB$DESCRIPTION"));
    // Read as 64 bits because the type of a DDL trigger carries a mask of events that does not fit
    // into 32.
    const std::int64_t type = Int64(q, "RDB$TRIGGER_TYPE");
    // The raw number is kept for every trigger, also for types from 7 to 8191, which match neither
    // of the decoding branches below.
    t->TypeCode = type;
    if (type > 8191) {
      // Types from 8192 up belong to no table, so this replaces the relation name set above, which
      // is empty for them.
      t->SetTableName("DATABASE");
      if ((type & IBTriggerKindMask) == IBDdlTriggerKind) {
        // A DDL trigger: its timing and its events.
        t->Timing = (type & 1) != 0 ? 2 : 1;
        // The low bit reads the other way round than for table triggers: here an odd type gives
        // Timing 2, while in the range 1 to 6 an odd type gives 1.
        t->DatabaseEvent = IBDdlEventText(type);
      } else {
        t->DatabaseEvent = IBDatabaseEventText(type);
      }
    }
    if (type >= 1 && type <= 6) {
      // The six classic types pair up by event, with the odd one before and the even one after.
      // Type 3 gives Timing 1 and teUpdate, a before-update trigger; type 6 gives Timing 2 and
      // teDelete, an after-delete trigger.
      t->Timing = (type & 1) != 0 ? 1 : 2;
      t->Events = type <= 2 ? teInsert : type <= 4 ? teUpdate : teDelete;
    }
    // Progress is reported before the filter, so refused triggers count too and the number can
    // reach the total. The separate name string is needed because the trigger object is moved away
    // in the next call.
    RowDone(name, ++number, count);
    AcceptAndAdd(std::move(t), dboTrigger, name);
    // The stop flag is tested after the row has been handled, so a stop never leaves a half-filled
    // trigger in the collection.
    if (Stopped()) break;
  }
}

// ---------------------------------------------------------------------------
// Indexes

void TIBDBExtract::ExtractIndexes() {
  Log("Extracting indices...");
  TObjs* objs = Objs();
  // Two queries of their own, because the index list stays open while the segment query is opened
  // and closed again inside its loop.
  std::unique_ptr<TXDSQuery> list = NewQuery(), segments = NewQuery();
  TQueryDone listDone(*list), segmentsDone(*segments);
  // Indexes that back a constraint are left out here; the constraint readers take their names and
  // direction from the same catalogue table.
  SetLines(*list, {"Select I.* from RDB$Indices I ", "where Not Exists ",
                   "(select RC.Rdb$Constraint_Name from Rdb$Relation_Constraints RC ",
                   "where RC.Rdb$Index_Name=I.Rdb$Index_Name) ", "and I.rdb$index_name not like 'RDB$%' ",
                   IgnoreIBEObjects() ? " and I.rdb$index_name not like 'IBE$%' " : "", "Order By I.rdb$index_name "});
  SetLines(*segments,
           {"select * from rdb$index_segments", "where rdb$index_name=:RDB$INDEX_NAME", "order by rdb$field_position"});
  list->Open();
  for (; !list->GetEof(); list->Next()) {
    auto x = std::make_unique<TIdxData>(objs);
    const std::string name = Str(*list, "RDB$INDEX_NAME");
    x->SetObjName(name);
    x->Unique = Int(*list, "RDB$UNIQUE_FLAG") != 0;
    x->TableName = Str(*list, "RDB$RELATION_NAME");
    x->SetDescription(Raw(*list, "RDB$DESCRIPTION"));
    x->Active = Int(*list, "RDB$INDEX_INACTIVE") == 0;
    x->Descending = Int(*list, "RDB$INDEX_TYPE") == 1;
    // For an expression index the body holds the expression; the column list below comes from the
    // segments.
    x->SetBody(Str(*list, "RDB$EXPRESSION_SOURCE"));
    // An index without segments skips the second query and keeps an empty column list.
    if (Int(*list, "RDB$SEGMENT_COUNT") > 0) {
      segments->ParamByName("RDB$INDEX_NAME")->SetAsString(name);
      segments->Open();
      for (; !segments->GetEof(); segments->Next()) {
        const std::string field = Str(*segments, "RDB$FIELD_NAME");
        auto f = std::make_unique<TFldData>(objs);
        f->SetObjName(field);
        // Ownership leaves this function with release(): from here on the pointer is reachable
        // only through the index's Fields list. The column object carries just its name.
        x->Fields.AddObject(field, f.release());
      }
      // Closed before the next index sets a new parameter value and opens the query again.
      segments->Close();
    }
    AcceptAndAdd(std::move(x), dboIndex, name);
    if (Stopped()) break;
  }
}

// ---------------------------------------------------------------------------
// Constraints

void TIBDBExtract::ExtractUniqueConstraints() {
  Log("Extracting unique constraints...");
  TObjs* objs = Objs();
  // The outer list needs its own query because the loop body uses the shared one. Shared() hands
  // that query back empty and closed, which would end an outer cursor held on it.
  std::unique_ptr<TXDSQuery> list = NewQuery();
  TQueryDone listDone(*list);
  SetLines(
      *list,
      {"Select C.Rdb$Constraint_Name, C.Rdb$Relation_Name, C.Rdb$Index_Name, ", "I.Rdb$Index_Type ",
       "from Rdb$Relation_Constraints C ",
       // A table whose system flag is NULL is a user table too.
       "JOIN Rdb$Relations R ON R.RDB$RELATION_NAME=C.RDB$RELATION_NAME AND (R.RDB$SYSTEM_FLAG <> 1 OR "
       "R.RDB$SYSTEM_FLAG IS NULL) ",
       "left Join rdb$indices I on I.Rdb$Index_Name = C.Rdb$Index_Name ", "where C.Rdb$Constraint_Type = 'UNIQUE' ",
       IgnoreIBEObjects() ? " and C.rdb$constraint_name not like 'IBE$%' " : "", "order by C.Rdb$Constraint_Name"});
  list->Open();
  for (; !list->GetEof(); list->Next()) {
    auto c = std::make_unique<TCtrData>(objs);
    c->SetConstraintType(ctUnique);
    SetConstraintName(*c, Str(*list, "RDB$CONSTRAINT_NAME"));
    c->SetTableName(Str(*list, "RDB$RELATION_NAME"));
    const std::string index = Str(*list, "RDB$INDEX_NAME");
    // Must follow SetConstraintName, since the index name is compared with the constraint's.
    SetBackingIndex(*c, index, Int(*list, "RDB$INDEX_TYPE"));
    {
      // The inner block ends the use of the shared query before the constraint is logged and
      // filed, and leaves it free for the next pass. The index name goes in as a quoted literal,
      // so an apostrophe in it cannot break the statement.
      TXDSQuery& s = Shared();
      TQueryDone done(s);
      SetLines(s, {"select * from Rdb$Index_Segments", "where Rdb$Index_Name = " + rtl::QuotedStr(index),
                   "Order By Rdb$Field_Position"});
      s.Open();
      for (; !s.GetEof(); s.Next()) c->Fields.Add(Str(s, "RDB$FIELD_NAME"));
    }
    if (ShowFullLog) Log(c->GetCreateSQL());
    // An unnamed constraint has no name to match against the masks, so it is judged as its table:
    // INTEG_7 on ORDERS is asked about as ORDERS with kind dboTable. It is therefore accepted or
    // refused by the table's name.
    const bool named = !c->GetObjName().empty();
    const std::string key = named ? c->GetObjName() : c->TableName;
    if (AcceptObj(key, named ? dboUnique : dboTable)) objs->AddObj(std::move(c), true);
    ProcessHostMessages();
    if (Stopped()) break;
  }
}

// Walks the constraints on the shared query and fetches each key's columns through a second,
// parameterised one. It relies on the tables having been read in an earlier step, because the
// links are registered against table objects found in the collection.
void TIBDBExtract::ExtractPrimaryKeys() {
  Log("Extracting primary keys...");
  TObjs* objs = Objs();
  const bool ibe = IgnoreIBEObjects();
  const char* const ibe1 = ibe ? " and C.rdb$constraint_name not like 'IBE$%' " : "";
  const char* const ibe2 = ibe ? " and C.rdb$Relation_Name not like 'IBE$%' " : "";
  const int count = CountRows("Primary keys", {"Select Count(*)", "from Rdb$Relation_Constraints C",
                                               "Left Join Rdb$Indices I on I.RDB$Index_Name = C.Rdb$Index_Name",
                                               "where C.Rdb$Constraint_Type='PRIMARY KEY'", ibe1, ibe2});
  std::unique_ptr<TXDSQuery> segments = NewQuery();
  TQueryDone segmentsDone(*segments);
  SetLines(*segments,
           {"Select * from Rdb$index_segments", "where rdb$index_name=:INDEX", "Order By rdb$field_position"});
  TXDSQuery& q = Shared();
  TQueryDone done(q);
  SetLines(q, {"Select C.*, I.Rdb$Index_Type", "from Rdb$Relation_Constraints C",
               "Left Join Rdb$Indices I on I.RDB$Index_Name = C.Rdb$Index_Name",
               "where C.Rdb$Constraint_Type='PRIMARY KEY'", ibe1, ibe2, "Order by C.rdb$relation_name"});
  q.Open();
  int number = 0;
  for (; !q.GetEof(); q.Next()) {
    auto c = std::make_unique<TCtrData>(objs);
    c->SetConstraintType(ctPrimaryKey);
    const std::string table = Str(q, "RDB$RELATION_NAME");
    c->SetTableName(table);
    TTblData* t = objs->FindTable(table);
    // The empty field name links the key to the table as a whole; the segment loop below adds one
    // further link per column.
    objs->RegisterDependency(c.get(), t, "", -1, -1);
    const std::string index = Str(q, "RDB$INDEX_NAME");
    segments->ParamByName("INDEX")->SetAsString(index);
    segments->Open();
    // The segment query sorts by field position, so Fields keeps the column order of the key,
    // which matters for a composite key.
    for (; !segments->GetEof(); segments->Next()) {
      const std::string field = Str(*segments, "RDB$FIELD_NAME");
      c->Fields.Add(field);
      objs->RegisterDependency(c.get(), t, field, -1, -1);
    }
    segments->Close();
    SetConstraintName(*c, Str(q, "RDB$CONSTRAINT_NAME"));
    SetBackingIndex(*c, index, Int(q, "RDB$INDEX_TYPE"));
    // Comes after the table, columns and name are set, because the caption and the logged SQL are
    // built from them.
    DoStageProgress(1, c->GetCaption(), ++number, count);
    if (ShowFullLog) Log("---" + c->GetCreateSQL());
    const bool named = !c->GetObjName().empty();
    if (AcceptObj(named ? c->GetObjName() : table, named ? dboPKey : dboTable)) objs->AddObj(std::move(c), true);
    ProcessHostMessages();
    if (Stopped()) break;
  }
}

// Reaches the referenced table through the indexes: I1 is the constraint's own index, its
// foreign_key column names the index I2 on the other side, and I2's relation is the referenced
// table. The FK_ and PK_ aliases keep the equally named columns apart, and ExtractForeignKeys
// reads them by these aliases.
std::string TIBDBExtract::BuildForeignKeySQL() const {
  std::string r =
      "Select C.rdb$constraint_name, C.rdb$constraint_type, C.rdb$relation_name FK_RELATION_NAME, C.rdb$index_name "
      "FK_INDEX_NAME, ";
  // The rule columns are named only if the probe found them, since an unknown column would make
  // the whole query fail. The reader tests the same flags before it asks for the values.
  if (HasUpdateRule) r += "R.rdb$UPDATE_RULE, ";
  if (HasDeleteRule) r += "R.rdb$DELETE_RULE, ";
  r += "I2.rdb$relation_name PK_RELATION_NAME, I2.RDB$Index_Name PK_INDEX_NAME, I1.RDB$Index_Type FK_INDEX_TYPE, "
       "I2.RDB$Index_Type PK_INDEX_TYPE from Rdb$Relation_Constraints C, rdb$ref_constraints R, rdb$indices I1, "
       "rdb$indices I2 where C.Rdb$Constraint_Type='FOREIGN KEY' and I1.Rdb$index_name = C.Rdb$index_name and "
       "I2.Rdb$index_name=I1.Rdb$foreign_key and R.rdb$constraint_name=C.rdb$constraint_name ";
  if (IgnoreIBEObjects()) r += " and C.rdb$constraint_name not like 'IBE$%' ";
  return r + "Order by C.rdb$relation_name, C.rdb$constraint_name ";
}

// Runs three queries side by side: the constraint list stays open while two prepared ones deliver
// the columns of either side. Tables must already be in the collection, as for primary keys.
void TIBDBExtract::ExtractForeignKeys() {
  Log("Extracting foreign keys...");
  TObjs* objs = Objs();
  // Uses the same joins as BuildForeignKeySQL, so a constraint that lacks one of the partner rows
  // is missing from the count and from the list alike.
  const int count = CountRows(
      "Foreign keys",
      {"Select Count(*)", "from Rdb$Relation_Constraints C, rdb$ref_constraints R, ", "rdb$indices I1, rdb$indices I2 ",
       "where C.Rdb$Constraint_Type='FOREIGN KEY' ", "and I1.Rdb$index_name = C.Rdb$index_name ",
       "and I2.Rdb$index_name=I1.Rdb$foreign_key ", "and R.rdb$constraint_name=C.rdb$constraint_name ",
       IgnoreIBEObjects() ? " and C.rdb$constraint_name not like 'IBE$%' " : ""});
  std::unique_ptr<TXDSQuery> list = NewQuery(), own = NewQuery(), refs = NewQuery();
  TQueryDone listDone(*list), ownDone(*own), refsDone(*refs);
  list->GetSQL()->SetText(BuildForeignKeySQL());
  SetLines(*own,
           {"Select * from Rdb$index_segments", "where rdb$index_name = :INDEX_NAME", "Order By rdb$field_position"});
  // Prepared once outside the loop; each constraint then only changes the parameter and reopens
  // the query.
  own->Prepare();
  // Takes the foreign key's own index name and follows foreign_key to the referenced index itself,
  // so both column queries can be given the same parameter value.
  SetLines(*refs, {"Select S.Rdb$field_name", "from rdb$indices I1, Rdb$indices I2, Rdb$index_segments S",
                   "where I1.rdb$Index_name = :INDEX_NAME", "and I2.rdb$Index_name=I1.rdb$foreign_key",
                   "and S.rdb$Index_name=I2.rdb$Index_name", "order by S.rdb$field_position"});
  refs->Prepare();
  list->Open();
  int number = 0;
  for (; !list->GetEof(); list->Next()) {
    auto c = std::make_unique<TCtrData>(objs);
    c->SetConstraintType(ctForeignKey);
    const std::string table = Str(*list, "FK_RELATION_NAME");
    const std::string refTable = Str(*list, "PK_RELATION_NAME");
    c->SetTableName(table);
    // In a self-referencing key both lookups use the same name, and both sides are linked to that
    // one table.
    TTblData* t = objs->FindTable(table);
    objs->RegisterDependency(c.get(), t, "", -1, -1);
    c->SetRefTableName(refTable);
    TTblData* rt = objs->FindTable(refTable);
    objs->RegisterDependency(c.get(), rt, "", -1, -1);
    SetConstraintName(*c, Str(*list, "RDB$CONSTRAINT_NAME"));
    const std::string index = Str(*list, "FK_INDEX_NAME");
    SetBackingIndex(*c, index, Int(*list, "FK_INDEX_TYPE"));
    // The first pass fills Fields and links to the referencing table, the second fills RefFields
    // and links to the referenced one. For ORDERS(CUST_ID) referencing CUSTOMERS(ID), own yields
    // CUST_ID and refs yields ID. Both sort by field position, so equal positions in the two lists
    // form a pair.
    for (TXDSQuery* s : {own.get(), refs.get()}) {
      s->ParamByName("INDEX_NAME")->SetAsString(index);
      s->Open();
      for (; !s->GetEof(); s->Next()) {
        const std::string field = Str(*s, "RDB$FIELD_NAME");
        (s == own.get() ? c->Fields : c->RefFields).Add(field);
        objs->RegisterDependency(c.get(), s == own.get() ? t : rt, field, -1, -1);
      }
      s->Close();
    }
    if (HasUpdateRule) c->OnUpdate = RuleCode(Str(*list, "RDB$UPDATE_RULE"));
    if (HasDeleteRule) c->OnDelete = RuleCode(Str(*list, "RDB$DELETE_RULE"));
    DoStageProgress(1, c->GetCaption(), ++number, count);
    if (ShowFullLog) Log("---" + c->GetCreateSQL());
    const bool named = !c->GetObjName().empty();
    // An unnamed key is judged by the referencing table, not by the table it points to.
    if (AcceptObj(named ? c->GetObjName() : table, named ? dboFKey : dboTable)) objs->AddObj(std::move(c), true);
    ProcessHostMessages();
    if (Stopped()) break;
  }
}

// Rebuilds each check constraint from the source of a trigger that enforces it, as the server
// keeps the condition there.
void TIBDBExtract::ExtractCheckConstraints() {
  Log("Extracting check constraints...");
  TObjs* objs = Objs();
  const bool ibe = IgnoreIBEObjects();
  TXDSQuery& q = Shared();
  TQueryDone done(q);
  // The server enforces a check with one trigger before insert and another before update, so
  // asking for type 1 alone yields one row per constraint. The join to the triggers also drops the
  // NOT NULL entries of the same catalogue table, which name a column instead of a trigger.
  SetLines(q, {"select C.Rdb$Constraint_Name, C.Rdb$Trigger_Name, ", "T.Rdb$Trigger_Source, T.Rdb$Relation_Name ",
               "from Rdb$Check_Constraints C, ", "Rdb$Triggers T ", "where T.Rdb$Trigger_Name = C.Rdb$Trigger_Name ",
               "and T.Rdb$Trigger_Type = 1 ", "and T.Rdb$Trigger_Name like 'CHECK_%' ",
               ibe ? " and C.rdb$constraint_name not like 'IBE$%' " : "",
               ibe ? " and T.rdb$Relation_name not like 'IBE$%' " : "", "Order by C.Rdb$Constraint_Name "});
  q.Open();
  for (; !q.GetEof(); q.Next()) {
    auto c = std::make_unique<TCtrData>(objs);
    c->SetConstraintType(ctCheck);
    c->SetTableName(Str(q, "RDB$RELATION_NAME"));
    const std::string source = Str(q, "RDB$TRIGGER_SOURCE");
    // Drops the five letters of the leading word CHECK: "CHECK (QTY > 0)" becomes "(QTY > 0)"
    // after trimming. The size test gives a shorter or empty source an empty body, since substr
    // would throw for a start beyond the end.
    c->SetBody(rtl::Trim(rtl::NormalizeLineBreaks(source.size() > 5 ? source.substr(5) : std::string())));
    SetConstraintName(*c, Str(q, "RDB$CONSTRAINT_NAME"));
    if (ShowFullLog) Log(c->GetCreateSQL());
    objs->AddObj(std::move(c), true);
    ProcessHostMessages();
    if (Stopped()) break;
  }
}

// ---------------------------------------------------------------------------
// Roles and grants

void TIBDBExtract::ExtractRoles() {
  // Leaves before any query is made on a server whose catalogue has no roles relation.
  if (!HasRoles) return;
  Log("Extracting roles...");
  TObjs* objs = Objs();
  TXDSQuery& q = Shared();
  TQueryDone done(q);
  // The system-flag condition is added only where that column exists; a NULL flag counts as a user
  // role.
  SetLines(q, {"Select R.* from RDB$Roles R",
               HasRoleSystemFlag ? "where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null)" : "",
               "Order By R.Rdb$Role_Name"});
  q.Open();
  for (; !q.GetEof(); q.Next()) {
    auto r = std::make_unique<TRolData>(objs);
    r->RoleKind = rkRole;
    r->SetObjName(Str(q, "RDB$ROLE_NAME"));
    r->RoleOwner = Str(q, "RDB$OWNER_NAME");
    // "R.*" returns just the columns this server has, so the description is asked for only when
    // the probe saw it.
    if (HasRoleDescription) r->SetDescription(Raw(q, "RDB$DESCRIPTION"));
    if (ShowFullLog) Log("--- " + r->GetObjName());
    objs->AddObj(std::move(r), true);
    ProcessHostMessages();
    if (Stopped()) break;
  }
}

// Gathers the privileges in one UNION query, then folds runs of matching rows into one TGntData at
// a time. Each finished run goes to MergeGrant, so the loop itself compares a row only with the
// grant being built.
void TIBDBExtract::ExtractGrants() {
  Log("Extracting grants...");
  TObjs* objs = Objs();
  const bool ibe = IgnoreIBEObjects();
  // Every part of the UNION must deliver these nine columns in this order, because the final ORDER
  // BY refers to them by position.
  const char* const head[] = {" SELECT PRV.RDB$USER, PRV.RDB$GRANTOR, PRV.RDB$PRIVILEGE,",
                              " PRV.RDB$GRANT_OPTION, PRV.RDB$RELATION_NAME, PRV.RDB$FIELD_NAME,",
                              " PRV.RDB$USER_TYPE, PRV.RDB$OBJECT_TYPE, Cast(0 as integer) SRT"};
  const char* const ibeLine = " and PRV.RDB$RELATION_NAME not like 'IBE$%' ";
  TXDSQuery& q = Shared();
  TQueryDone done(q);
  db::TSQLStrings& s = *q.GetSQL();
  s.BeginUpdate();
  // Builds one SELECT of the union: the shared column list, then the part's own lines with empty
  // ones skipped. Only the first part goes without the UNION keyword.
  auto part = [&](std::initializer_list<const char*> Lines, bool First) {
    if (!First) s.Add(" UNION");
    for (const char* l : head) s.Add(l);
    for (const char* l : Lines)
      if (*l != 0) s.Add(l);
  };
  part({" FROM RDB$USER_PRIVILEGES PRV", " WHERE ", "  PRV.RDB$OBJECT_TYPE = 13 AND ", "  PRV.RDB$USER_TYPE = 8 AND ",
        "  PRV.RDB$PRIVILEGE = 'M' ", ibe ? ibeLine : ""},
       true);
  // Rows in which the grantee owns the relation are left out, because an owner holds these rights
  // without a grant; the parts for procedures and packages do the same.
  part({" FROM RDB$USER_PRIVILEGES PRV, RDB$RELATIONS REL", " WHERE",
        "  PRV.RDB$RELATION_NAME = REL.RDB$RELATION_NAME and", "  PRV.RDB$PRIVILEGE <> 'M' AND",
        "  REL.RDB$OWNER_NAME <> PRV.RDB$USER AND", "  REL.RDB$SECURITY_CLASS STARTING WITH 'SQL$' ",
        "  AND (REL.RDB$SYSTEM_FLAG IS NULL OR REL.RDB$SYSTEM_FLAG = 0) ", ibe ? ibeLine : ""},
       false);
  part({" FROM RDB$USER_PRIVILEGES PRV, RDB$PROCEDURES PRC", " WHERE", "  PRV.RDB$OBJECT_TYPE = 5 AND ",
        "  PRV.RDB$RELATION_NAME = PRC.RDB$PROCEDURE_NAME AND ", "  PRV.RDB$PRIVILEGE = 'X' AND ",
        "  PRC.RDB$OWNER_NAME <> PRV.RDB$USER ", ibe ? ibeLine : ""},
       false);
  // Naming the packages relation on a server without it would fail the whole union, not just this
  // part.
  if (HasPackages)
    part({" FROM RDB$USER_PRIVILEGES PRV, RDB$PACKAGES PKG", " WHERE", "  PRV.RDB$OBJECT_TYPE = 18 AND ",
          "  PRV.RDB$RELATION_NAME = PKG.RDB$PACKAGE_NAME AND ", "  PRV.RDB$PRIVILEGE = 'X' AND ",
          "  PKG.RDB$OWNER_NAME <> PRV.RDB$USER "},
         false);
  // Column 9 is the constant 0, so the effective order is grantee, field, grant option. The object
  // name is not a sort key, so rows of one object may be apart; they then reach MergeGrant as
  // separate grants.
  s.Add(" ORDER BY  9, 1, 6, 4");
  s.EndUpdate();

  std::unique_ptr<TGntData> current;
  // Files the grant being built and does nothing before the first row. A grant without a grantee
  // is discarded instead of merged.
  auto finish = [&] {
    if (!current) return;
    if (current->Grantee.empty())
      current.reset();
    else
      objs->MergeGrant(std::move(current));
  };
  q.Open();
  for (; !q.GetEof(); q.Next()) {
    const std::string user = Str(q, "RDB$USER");
    const std::string object = Str(q, "RDB$RELATION_NAME");
    const std::string field = Str(q, "RDB$FIELD_NAME");
    const std::string privilege = Str(q, "RDB$PRIVILEGE");
    // An empty privilege is read as a blank, which maps to the empty set like any unknown letter.
    const TGrantPrivileges bits = PrivilegeLetterToSet(privilege.empty() ? ' ' : privilege[0]);
    const auto granteeKind = static_cast<std::uint8_t>(IBObjectTypeToDbObject(Int(q, "RDB$USER_TYPE")));
    const auto objectKind = static_cast<std::uint8_t>(IBObjectTypeToDbObject(Int(q, "RDB$OBJECT_TYPE")));
    const auto option = static_cast<std::uint8_t>(Int(q, "RDB$GRANT_OPTION"));
    // A user and a procedure of one name are two grantees.
    const bool same = current && current->Grantee == user && current->GranteeKind == granteeKind &&
                      current->GrantObject == object && current->GrantOption == option;
    if (same && field.empty() && current->Columns.Count() == 0) {
      current->Privileges |= bits;
    } else if (same && !field.empty() && current->Privileges == bits) {
      // A column list belongs to one privilege, hence the equality test on the bits. U on A and
      // then U on B become one update grant with the columns A and B, while R on A starts a new
      // grant. A column that is already listed, for instance granted by a second grantor, is not
      // added twice.
      if (current->Columns.IndexOf(field) < 0) current->Columns.Add(field);
    } else {
      // The previous run must be filed first, since the next line replaces the object that holds
      // it.
      finish();
      current = std::make_unique<TGntData>(objs);
      current->Grantee = user;
      current->GrantObject = object;
      current->GranteeKind = granteeKind;
      current->ObjectKind = objectKind;
      current->GrantOption = option;
      if (!field.empty()) current->Columns.Add(field);
      current->Privileges = bits;
    }
    ProcessHostMessages();
    if (Stopped()) break;
  }
  // The last run has no following row to file it, so it is filed here, also after a stop.
  // RekeyGrants comes after that, when no more grants will be merged by this reader.
  finish();
  objs->RekeyGrants();
}

}  // namespace xds
