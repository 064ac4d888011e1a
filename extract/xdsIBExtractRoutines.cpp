// Catalogue readers of TIBDBExtract for generators, stored procedures with
// their parameters, packages and exceptions.
#include "core/connection/xdsConnectionErrors.h"
#include "extract/xdsIBDatabaseExtract.h"
#include "extract/xdsIBExtractRows.h"

namespace xds {

using namespace ibread;

namespace {

// Reconnects with the character set; a failure ends the extraction with the
// connection's own reports.
void ReConnectWith(TXDSCustomConnection& C, const std::string& CharSet) {
  // The capture has to exist before ReConnect, as it collects what the connection reports during
  // that call. Being connected is not enough: a single captured report counts as a failure too,
  // and the captured text becomes the message. With no text, the fixed sentence naming the
  // character set is thrown.
  ConnectionErrorCapture capture(&C);
  C.ReConnect(CharSet);
  if (!C.GetConnected() || !capture.Empty()) {
    std::string why = capture.Text();
    throw rtl::Exception(why.empty() ? "TIBDBExtract: reconnecting with the character set " + CharSet + " failed."
                                     : why);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Generators

void TIBDBExtract::ExtractGenerators() {
  Log("Extracting generators...");
  const bool ibe = IgnoreIBEObjects();
  const char* const ibeLine = " and rdb$generator_name not like 'IBE$%' ";
  // The count has the same conditions as the list below, so the running number and the total given
  // to RowDone describe the same rows. A filter changed in one text must be changed in the other.
  const int count =
      CountRows("Generators", {"select Count(*)", "from rdb$generators",
                               "where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null) ", ibe ? ibeLine : ""});
  TXDSQuery& q = Shared();
  // Closes and empties the shared query on every way out, including the break below and an
  // exception, so the next reader does not inherit an open query.
  TQueryDone done(q);
  SetLines(q, {"select * from rdb$generators ", "where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null) ",
               ibe ? ibeLine : "", "order by rdb$generator_name "});
  q.Open();
  int number = 0;
  for (; !q.GetEof(); q.Next()) {
    auto g = std::make_unique<TGnrData>(Objs());
    const std::string name = Str(q, "RDB$GENERATOR_NAME");
    g->SetObjName(name);
    if (HasGeneratorDescription) g->SetDescription(Raw(q, "RDB$DESCRIPTION"));
    if (HasGeneratorIncrement) {
      const std::int32_t step = Int(q, "RDB$GENERATOR_INCREMENT");
      if (step != 1) g->IncrementBy = rtl::IntToStr(step);
    }
    RowDone(name, ++number, count);
    AcceptAndAdd(std::move(g), dboGenerator, name);
    if (Stopped()) break;
  }
}

// ---------------------------------------------------------------------------
// Procedures

void TIBDBExtract::ExtractProcedures() {
  Log("Extracting procedures...");
  TObjs* objs = Objs();
  // Two separate queries are needed because the parameters are read while the list still stands on
  // its procedure. The guards are declared after the queries they refer to, so they are destroyed
  // first and never touch a freed query.
  std::unique_ptr<TXDSQuery> list = NewQuery(), params = NewQuery();
  TQueryDone listDone(*list), paramsDone(*params);
  // The separate NULL test is needed: in SQL a comparison of a NULL flag with 1 is not true, and
  // such procedures would drop out of the list.
  SetLines(
      *list,
      {" Select rdb$Procedure_Name, rdb$System_Flag, rdb$Description, ", " rdb$Procedure_Source, rdb$Procedure_BLR ",
       " from rdb$procedures ", " where (Rdb$System_Flag <> 1 or Rdb$System_Flag is Null) ",
       HasProcedurePackageName ? "AND RDB$PACKAGE_NAME IS NULL" : "",
       IgnoreIBEObjects() ? " and rdb$procedure_name not like 'IBE$%' " : "", " order by rdb$procedure_name "});
  // P is the parameter and F the domain that types it; the aliases keep their like-named columns
  // apart. Each optional column hangs on a flag that is tested again where the column is read, and
  // the two places must agree, or the read throws. Ordering by type and number puts inputs before
  // outputs, which is the order AddParam is called in.
  SetLines(
      *params,
      {"select P.RDB$PARAMETER_NAME,", "P.RDB$PARAMETER_TYPE,", "P.RDB$PARAMETER_NUMBER,", "P.RDB$DESCRIPTION,",
       "P.RDB$FIELD_SOURCE,", "F.RDB$FIELD_TYPE F_FLD_TYPE,", "F.RDB$FIELD_LENGTH F_FLD_LENGTH,",
       "F.RDB$CHARACTER_LENGTH F_CHR_LENGTH,", "F.RDB$FIELD_SUB_TYPE F_FLD_SUB_TYPE,",
       "F.RDB$SEGMENT_LENGTH F_SEGMENT_LENGTH,", "F.RDB$DEFAULT_SOURCE FLD_DEFAULT_SOURCE,",
       HasFieldPrecision ? "F.RDB$FIELD_PRECISION F_FLD_PRECISION," : "",
       HasParameterMechanism ? "P.Rdb$Parameter_Mechanism," : "",
       HasParameterDefault ? "P.Rdb$DEFAULT_SOURCE as PROC_DEFAULT_SOURCE," : "",
       HasParameterCollation ? "P.Rdb$COLLATION_ID as PROC_COLLATION_ID," : "",
       HasParameterNullFlag ? "P.Rdb$NULL_FLAG as PROC_NULL_FLAG," : "", "F.RDB$FIELD_SCALE F_FLD_SCALE,",
       "F.RDB$Character_Set_ID,", "F.RDB$Collation_ID, F.RDB$DEFAULT_SOURCE,",
       "(Select C1.Rdb$Collation_Name from Rdb$Collations C1", "where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID",
       "and C1.Rdb$Collation_ID=F.Rdb$Collation_ID) Rdb$Collation_Name,",
       HasParameterCollation ? "(Select C1.Rdb$Collation_Name from Rdb$Collations C1" : "",
       HasParameterCollation ? "where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID" : "",
       HasParameterCollation ? "and C1.Rdb$Collation_ID=P.Rdb$Collation_ID) as Proc_Collation_Name," : "",
       HasParameterRelation ? "P.RDB$RELATION_NAME, P.RDB$FIELD_NAME," : "",
       "(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
       "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name",
       "from rdb$procedure_parameters P, rdb$fields F",
       "where P.rdb$procedure_name = :RDB$PROCEDURE_NAME and F.rdb$field_name = P.rdb$field_source",
       // A top-level procedure never takes the parameters of a packaged namesake.
       HasProcedurePackageName ? "and P.RDB$PACKAGE_NAME IS NULL" : "",
       "Order by P.rdb$parameter_type, P.rdb$parameter_number"});
  params->Prepare();

  list->Open();
  for (; !list->GetEof(); list->Next()) {
    auto p = std::make_unique<TPrcData>(objs);
    const std::string name = Str(*list, "RDB$PROCEDURE_NAME");
    p->SetObjName(name);
    p->SetDescription(Raw(*list, "RDB$DESCRIPTION"));
    p->SetBody(Source(*list, "RDB$PROCEDURE_SOURCE"));

    params->ParamByName("RDB$PROCEDURE_NAME")->SetAsString(name);
    params->Open();
    for (; !params->GetEof(); params->Next()) {
      TXDSQuery& r = *params;
      auto f = std::make_unique<TFldData>(objs);
      f->SetObjName(Str(r, "RDB$PARAMETER_NAME"));
      f->TableName = name;
      // A plain pointer to the procedure being built. It stays valid when p is moved on below,
      // because only the ownership moves, not the object.
      f->OwnerObject = p.get();
      f->SetObjType(dboParam);
      f->SetDescription(Raw(r, "RDB$DESCRIPTION"));
      const std::int32_t type = Int(r, "F_FLD_TYPE");
      const std::int32_t sub = Int(r, "F_FLD_SUB_TYPE");
      f->IBFieldType = type;
      f->DataType = f->TypeFromIBFieldType(type, sub);
      f->ByteLength = Int(r, "F_FLD_LENGTH");
      f->Length = Int(r, "F_CHR_LENGTH");
      f->SubType = sub;
      f->SegmentSize = Int(r, "F_SEGMENT_LENGTH");
      f->DefaultValue = NormalizeDefaultSource(Raw(r, "RDB$DEFAULT_SOURCE"));
      // SetNumericPrecision reads IBFieldType and DataType and may replace DataType, so both are
      // set before it and the domain test comes after it.
      SetNumericPrecision(type, sub, HasFieldPrecision ? IntOrNull(r, "F_FLD_PRECISION") : std::nullopt,
                          IntOrNull(r, "F_FLD_SCALE"), *f, HasFieldPrecision);
      const std::string source = Str(r, "RDB$FIELD_SOURCE");
      // Searching backwards from position 0 tests for a prefix. With a source such as RDB$15, an
      // implicit domain, the type read above stays; with one such as D_MONEY the parameter is
      // typed by the domain's name and dtDomainType replaces that type.
      if (source.rfind("RDB$", 0) != 0) {
        f->DataType = dtDomainType;
        f->DomainName = source;
      }
      if (HasParameterDefault) {
        // The default taken above came from the domain's row. Where parameters can have defaults
        // of their own it is dropped first, and only the two cases below can fill it again.
        f->DefaultValue.clear();
        if (!IsNull(r, "PROC_DEFAULT_SOURCE")) f->DefaultValue = NormalizeDefaultSource(Raw(r, "PROC_DEFAULT_SOURCE"));
        // The default of a parameter's own (implicit) domain; a user
        // domain's default is the domain's, not the parameter's, and taken
        // as the parameter's it would put a default before parameters that
        // have none.
        else if (!IsNull(r, "FLD_DEFAULT_SOURCE") && source.rfind("RDB$", 0) == 0)
          f->DefaultValue = NormalizeDefaultSource(Raw(r, "FLD_DEFAULT_SOURCE"));
      }
      if (HasParameterCollation && !IsNull(r, "PROC_COLLATION_ID"))
        f->SetCharsetCollation(Int(r, "RDB$CHARACTER_SET_ID"), Str(r, "RDB$CHARACTER_SET_NAME"),
                               Str(r, "PROC_COLLATION_NAME"), Int(r, "PROC_COLLATION_ID"));
      else
        f->SetCharsetCollation(Int(r, "RDB$CHARACTER_SET_ID"), Str(r, "RDB$CHARACTER_SET_NAME"),
                               Str(r, "RDB$COLLATION_NAME"), Int(r, "RDB$COLLATION_ID"));
      // A nonzero mechanism marks a TYPE OF parameter. Table and column are taken only as a pair;
      // when either is empty, a domain name set above still tells the type.
      if (HasParameterMechanism && Int(r, "RDB$PARAMETER_MECHANISM") != 0) {
        f->TypeOf = true;
        f->DataType = dtDomainType;
        if (HasParameterRelation) {
          const std::string table = Str(r, "RDB$RELATION_NAME"), column = Str(r, "RDB$FIELD_NAME");
          if (!table.empty() && !column.empty()) {
            f->TypeOfTable = table;
            f->TypeOfColumn = column;
          }
        }
        // The collation of the domain or column taken is theirs, not the
        // parameter's.
        if (!HasParameterCollation || IsNull(r, "PROC_COLLATION_ID")) {
          f->Collation.clear();
          f->CollationId = 0;
        }
      }
      // The collation stays: a parameter of another collation is another
      // routine.
      if (HasParameterNullFlag && Int(r, "PROC_NULL_FLAG") != 0) f->Nullable = false;
      // 0 is an input and 1 an output. With any other value f is not handed over and is destroyed
      // at the end of the pass.
      const std::int32_t direction = Int(r, "RDB$PARAMETER_TYPE");
      if (direction == 0 || direction == 1) p->AddParam(std::move(f), direction == 1);
    }
    params->Close();
    AcceptAndAdd(std::move(p), dboProcedure, name);
    if (Stopped()) break;
  }
}

// ---------------------------------------------------------------------------
// Packages

void TIBDBExtract::ExtractPackages() {
  // A server without packages has no RDB$PACKAGES table, so the query must not be sent at all.
  if (!HasPackages) return;
  TXDSQuery& q = Shared();
  TQueryDone done(q);
  SetLines(q, {"SELECT P.RDB$PACKAGE_NAME, P.RDB$SYSTEM_FLAG, P.RDB$DESCRIPTION, ",
               "P.RDB$PACKAGE_HEADER_SOURCE, P.RDB$PACKAGE_BODY_SOURCE, P.RDB$VALID_BODY_FLAG", "FROM RDB$PACKAGES P",
               "WHERE (P.RDB$SYSTEM_FLAG=0 OR P.RDB$SYSTEM_FLAG IS NULL)", "ORDER BY P.RDB$PACKAGE_NAME"});
  q.Open();
  for (; !q.GetEof(); q.Next()) {
    auto p = std::make_unique<TPkgData>(Objs());
    const std::string name = Str(q, "RDB$PACKAGE_NAME");
    p->SetObjName(name);
    p->SetDescription(Raw(q, "RDB$DESCRIPTION"));
    p->PackageHeader = Source(q, "RDB$PACKAGE_HEADER_SOURCE");
    p->SetBody(Source(q, "RDB$PACKAGE_BODY_SOURCE"));
    AcceptAndAdd(std::move(p), dboPackage, name);
    if (Stopped()) break;
  }
}

// ---------------------------------------------------------------------------
// Exceptions

void TIBDBExtract::ExtractExceptions() {
  TObjs* objs = Objs();
  const TIBSQLServerVersionType version = objs->IBServerOptions.SQLServerVersion;
  const std::string charset = objs->IBServerOptions.GetDBCharSet();
  // Servers before Firebird 2.1 keep the messages in the bytes they were
  // given: they are read over a connection that converts nothing.
  const bool raw = (version < st_Firebird_21 || version == st_InterBase_2020) && !charset.empty() && charset != "NONE";
  // The switch comes before the query is opened, so the rows are fetched over the new connection.
  // The version test above compares enumeration values and so depends on their order; InterBase
  // 2020 is named on its own.
  if (raw) ReConnectWith(*GetXDSConnection(), "NONE");
  Log("Extracting exceptions...");
  {
    // The inner block ends the guard's life before the second reconnect, so the query is closed
    // while the connection it was opened on still stands.
    TXDSQuery& q = Shared();
    TQueryDone done(q);
    SetLines(q, {"select * from rdb$exceptions", "where (rdb$system_flag = 0 or rdb$system_flag is null)",
                 "order by rdb$exception_name"});
    q.Open();
    for (; !q.GetEof(); q.Next()) {
      auto e = std::make_unique<TExcData>(objs);
      const std::string name = Str(q, "RDB$EXCEPTION_NAME");
      e->SetObjName(name);
      e->ExceptionMessage = Raw(q, "RDB$MESSAGE");
      e->SetDescription(Raw(q, "RDB$DESCRIPTION"));
      AcceptAndAdd(std::move(e), dboException, name);
      if (Stopped()) break;
    }
  }
  // A break out of the loop reaches this line too, so a stopped run also gets its character set
  // back.
  if (raw) ReConnectWith(*GetXDSConnection(), charset);
}

}  // namespace xds
