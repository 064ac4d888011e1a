// Generators and sequences (see xdsGnrData.h): CREATE and DROP texts per
// server kind; the compare steps are in xdsComp_Gnr.
#include "schema/xdsGnrData.h"

namespace xds {

// Renders the CREATE and DROP texts of a sequence or generator for the effective server kind, and
// the parenthesised options of a DB2 identity column. The setters reduce the values for "no
// maximum" and "no cache" to empty text, and the Oracle and PostgreSQL CREATE forms leave out a
// clause whose text is empty. Numbers stay text from input to output, so a value too large for an
// integer type survives.
void TGnrData::SetMaxValue(const std::string& Value) {
  FMaxValue = Value == "999999999999999999999999999" ? std::string() : Value;
}

void TGnrData::SetCacheValue(const std::string& Value) {
  if (Value == "0") {
    FCacheValue.clear();
    FNoCache = true;
  } else {
    FCacheValue = Value;
  }
}

void TGnrData::SetNoCache(bool Value) {
  FNoCache = Value;
  // The cache text must go with the flag, because GetCreateSQL tests the text first: left at its
  // initial "20", an Oracle sequence would still get "cache 20".
  if (Value) FCacheValue.clear();
}

std::string TGnrData::SequenceOptionsText() const {
  if (GetDatabaseType() != dbDB2) return std::string();
  return "(START WITH " + StartWith + ", INCREMENT BY " + IncrementBy + ", CACHE " + FCacheValue + ")";
}

std::string TGnrData::GetCreateSQL() const {
  switch (GetDatabaseType()) {
    case dbOracle: {
      std::string r = "CREATE SEQUENCE ";
      r += GetSchemaName().empty() ? QuoteName(GetObjName())
                                   : QuoteName(GetSchemaName()) + "." + QuoteName(GetObjName());
      if (!MinValue.empty() && MinValue != "1") r += "\r\nminvalue " + MinValue;
      if (!FMaxValue.empty()) r += "\r\nmaxvalue " + FMaxValue;
      if (!IncrementBy.empty() && IncrementBy != "1") r += "\r\nincrement by " + IncrementBy;
      if (!FCacheValue.empty())
        r += "\r\ncache " + FCacheValue;
      else if (FNoCache)
        r += "\r\nnocache";
      if (Order) r += "\r\norder";
      if (Cycle) r += "\r\ncycle";
      return r;
    }
    case dbPostgreSQL: {
      std::string r = "CREATE SEQUENCE " + GetQualifiedName();
      if (!IncrementBy.empty()) r += " INCREMENT BY " + IncrementBy;
      if (!MinValue.empty()) r += " MINVALUE " + MinValue;
      if (!FMaxValue.empty()) r += " MAXVALUE " + FMaxValue;
      if (!StartWith.empty()) r += " START WITH " + StartWith;
      // The no-cache flag needs no clause here, as PostgreSQL without CACHE preallocates only one
      // value.
      if (!FCacheValue.empty()) r += " CACHE " + FCacheValue;
      if (Cycle) r += " CYCLE";
      return r;
    }
    default: {
      std::string r = "CREATE GENERATOR " + QuoteName(GetObjName());
      // Firebird 3 and later take the start value and the increment with it.
      const TIBServerOptions* o = GetIBServerOptions();
      const bool options = GetDatabaseType() == dbInterBase && o != nullptr &&
                           (o->SQLServerVersion == st_Firebird_30 || o->SQLServerVersion == st_Firebird_40);
      if (options && !StartWith.empty()) r += " START WITH " + StartWith;
      if (options && !IncrementBy.empty() && IncrementBy != "1") r += " INCREMENT BY " + IncrementBy;
      return r;
    }
  }
}

std::string TGnrData::GetDropSQL() const {
  switch (GetDatabaseType()) {
    case dbInterBase: {
      // Without a collection the version falls back to that of default-constructed options.
      const TIBSQLServerVersionType v =
          Objs != nullptr ? Objs->IBServerOptions.SQLServerVersion : TIBServerOptions().SQLServerVersion;
      if (v > st_InterBase_6x) return "DROP GENERATOR " + QuoteName(GetObjName());
      // The name appears twice in different roles: quoted as an identifier inside the comment,
      // where it must not end the comment early, and as a string literal compared with the system
      // table's data.
      return "/* Drop generator: " + CommentSafeText(QuoteName(GetObjName())) +
             " */\r\nDELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = " + rtl::QuotedStr(GetObjName());
    }
    case dbPostgreSQL:
    case dbOracle: return "DROP SEQUENCE " + GetQualifiedName();
    default: return std::string();
  }
}

}  // namespace xds
