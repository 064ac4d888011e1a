// InterBase client components (see IBError.h): the texts of the client
// library's status vector.
#include "platform/ibx/IBError.h"

#include <vector>

namespace xds::ibx {

namespace {

// True when the 1-based line and column lie inside Text (a column may be one
// past the end of its line: the end of the command).
bool PositionInText(ISC_STATUS Line, ISC_STATUS Column, std::string_view Text) {
  if (Line < 1 || Column < 1) return false;
  size_t start = 0;
  for (ISC_STATUS l = 1; l < Line; ++l) {
    size_t nl = Text.find('\n', start);
    if (nl == std::string_view::npos) return false;
    start = nl + 1;
  }
  size_t end = Text.find('\n', start);
  size_t length = (end == std::string_view::npos ? Text.size() : end) - start;
  if (length > 0 && Text[start + length - 1] == '\r') --length;
  return static_cast<size_t>(Column) <= length + 1;
}

// Number of vector entries an argument of this kind takes; 0 for a kind this
// reader does not know.
size_t ArgumentSize(ISC_STATUS Kind) {
  switch (Kind) {
    case isc_arg_gds:
    case isc_arg_warning:
    case isc_arg_string:
    case isc_arg_number:
    case isc_arg_interpreted:
    case isc_arg_sql_state:
      return 2;
    case isc_arg_cstring:
      return 3;
    default:
      return 0;
  }
}

// A copy of the vector without the positions that lie outside Statement;
// empty when the vector holds an argument kind this reader does not know
// (the vector is then read as it is).
std::vector<ISC_STATUS> WithoutFalsePositions(const ISC_STATUS* Status, std::string_view Statement) {
  std::vector<ISC_STATUS> v;
  for (size_t i = 0; Status[i] != isc_arg_end;) {
    size_t n = ArgumentSize(Status[i]);
    if (n == 0) return {};
    v.insert(v.end(), Status + i, Status + i + n);
    i += n;
  }
  for (size_t i = 0; i < v.size();) {
    const bool positioned = v[i] == isc_arg_gds && i + 6 <= v.size() && v[i + 2] == isc_arg_number &&
                            v[i + 4] == isc_arg_number &&
                            (v[i + 1] == isc_dsql_token_unk_err || v[i + 1] == isc_command_end_err2 ||
                             v[i + 1] == isc_dsql_line_col_error);
    if (positioned && !PositionInText(v[i + 3], v[i + 5], Statement)) {
      const auto at = v.begin() + static_cast<std::ptrdiff_t>(i);
      if (v[i + 1] == isc_dsql_line_col_error) {
        v.erase(at, at + 6);  // "At line @1, column @2": nothing is left to say
        continue;
      }
      // The same message without its position.
      v[i + 1] = v[i + 1] == isc_dsql_token_unk_err ? isc_token_err : isc_command_end_err;
      v.erase(at + 2, at + 6);
    }
    i += ArgumentSize(v[i]);
  }
  v.push_back(isc_arg_end);
  return v;
}

}  // namespace

std::string StatusText(const ISC_STATUS* Status, std::string_view Statement) {
  std::vector<ISC_STATUS> v;
  if (!Statement.empty()) v = WithoutFalsePositions(Status, Statement);
  std::string r;
  const ISC_STATUS* p = v.empty() ? Status : v.data();
  char buf[1024];
  while (fb_interpret(buf, sizeof buf, &p) > 0) {
    if (!r.empty()) r += "\r\n";
    r += buf;
  }
  return r;
}

void CheckStatus(const ISC_STATUS* Status, std::string_view Statement) {
  if (Status[0] == 1 && Status[1] != 0) {
    ISC_STATUS code = Status[1];
    int sqlcode = static_cast<int>(isc_sqlcode(Status));
    throw EIBError(StatusText(Status, Statement), sqlcode, code);
  }
}

}  // namespace xds::ibx
