// Shared pieces of the InterBase/Firebird catalogue readers: the values of
// the current row as the readers take them (trimmed texts, sources with CR LF
// line breaks, NULL as 0) and query texts set line by line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/connection/xdsDBEngine.h"
#include "core/xdsMsg.h"
#include "platform/rtl/Text.h"

namespace xds::ibread {

// The value of a column of the current row; throws when the column is absent.
inline db::TField& Col(TXDSQuery& Q, const char* Name) { return *Q.FieldByName(Name); }

// Trimmed text; NULL is empty.
inline std::string Str(TXDSQuery& Q, const char* Name) { return rtl::Trim(Col(Q, Name).AsString()); }
// Text as stored (descriptions, messages).
inline std::string Raw(TXDSQuery& Q, const char* Name) { return Col(Q, Name).AsString(); }
// A stored source: CR LF line breaks, trimmed.
inline std::string Source(TXDSQuery& Q, const char* Name) {
  return rtl::Trim(rtl::NormalizeLineBreaks(Col(Q, Name).AsString()));
}
inline bool IsNull(TXDSQuery& Q, const char* Name) { return Col(Q, Name).IsNull(); }
// An integer; NULL is 0.
inline std::int32_t Int(TXDSQuery& Q, const char* Name) { return Col(Q, Name).AsInteger(); }
inline std::int64_t Int64(TXDSQuery& Q, const char* Name) { return Col(Q, Name).AsLargeInt(); }
inline std::optional<std::int32_t> IntOrNull(TXDSQuery& Q, const char* Name) {
  db::TField& f = Col(Q, Name);
  return f.IsNull() ? std::nullopt : std::optional<std::int32_t>(f.AsInteger());
}

// Replaces the query's text by the lines (one change of the text); an empty
// entry (a line whose condition does not hold) is left out.
inline void SetLines(TXDSQuery& Q, std::initializer_list<std::string> Lines) {
  db::TSQLStrings& s = *Q.GetSQL();
  s.BeginUpdate();
  s.Clear();
  for (const std::string& l : Lines)
    if (!l.empty()) s.Add(l);
  s.EndUpdate();
}

// Closes the query and clears its text when the scope ends.
class TQueryDone {
 public:
  explicit TQueryDone(TXDSQuery& Q) : FQ(Q) {}
  ~TQueryDone() {
    try {
      FQ.Close();
      FQ.GetSQL()->Clear();
    } catch (...) {
    }
  }
  TQueryDone(const TQueryDone&) = delete;
  TQueryDone& operator=(const TQueryDone&) = delete;

 private:
  TXDSQuery& FQ;
};

}  // namespace xds::ibread
