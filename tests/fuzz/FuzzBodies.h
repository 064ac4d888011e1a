// The bodies of the fuzz targets, shared with the test that runs them over
// the regression inputs: the first byte of an input picks the dialect
// settings, the rest is the script text. Each aborts on a broken invariant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/xdsDBOptions.h"
#include "core/xdsTypes.h"
#include "parsing/xdsIBExParser.h"
#include "platform/rtl/Exceptions.h"
#include "schema/xdsCompObj.h"

namespace xds::fuzz {

struct TFuzzInput {
  TIBSQLServerVersionType Version;
  int Dialect;
  TDatabaseType Kind;  // for the SQL-base tokenizer
  std::string Text;
};

inline TFuzzInput Decode(const std::uint8_t* Data, std::size_t Size) {
  static constexpr TDatabaseType kinds[] = {dbAbstract, dbInterBase, dbMySQL, dbMSSQL, dbSybaseASE, dbOracle};
  const std::uint8_t b = Size > 0 ? Data[0] : 0;
  TFuzzInput in;
  in.Version = static_cast<TIBSQLServerVersionType>(b % (st_InterBase_2020 + 1));
  in.Dialect = (b & 0x10) ? 3 : 1;
  in.Kind = kinds[(b >> 5) % std::size(kinds)];
  if (Size > 1) in.Text.assign(reinterpret_cast<const char*>(Data + 1), Size - 1);
  return in;
}

// Tokenizes the whole text: the end is reached, one character at least per
// token, every token inside the text and after the one before.
inline void Tokenize(TCustomParser& P, const std::string& Text) {
  P.OnErrorMessage = [](TObject*, const std::string&) {};
  P.SetSource(Text);
  const std::int32_t len = P.SourceLength();
  std::int32_t last = 0;
  for (std::int32_t n = 0;; ++n) {
    P.NextToken();
    if (P.TokenStart < 1 || P.TokenStart > len + 1 || P.TokenStart < last || n > len + 1) std::abort();
    last = P.TokenStart;
    if (P.TokenKind == tkEOF) break;
  }
}

// The tokenizer of the SQL base and of the InterBase/Firebird parser.
inline void RunTokenizer(const std::uint8_t* Data, std::size_t Size) {
  const TFuzzInput in = Decode(Data, Size);
  {
    TCustomSQLParser base;
    base.SetDatabaseType(in.Kind);
    if (Size > 0 && (Data[0] & 1)) base.SetTerminator("^");
    Tokenize(base, in.Text);
  }
  TIbParser ib;
  ib.ServerOptions.SQLServerVersion = in.Version;
  ib.ServerOptions.SQLDialect = in.Dialect;
  Tokenize(ib, in.Text);
}

// A parser that reads no INPUT file: a fuzzer must not open files.
class TNoInputParser : public TIbExParser {
 public:
  TNoInputParser() { FIsInputParser = true; }
};

// The InterBase/Firebird script parser reads the script into a collection
// and links it; the creation texts of what it read render (a table that
// cannot be written says so by its exception).
inline void RunIbParser(const std::uint8_t* Data, std::size_t Size) {
  const TFuzzInput in = Decode(Data, Size);
  TObjs objs;
  objs.IBServerOptions.SQLServerVersion = in.Version;
  TNoInputParser p;
  std::size_t reported = 0;
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  p.OnStatement = [&](TObject*, const std::string& SQL, TStatType, const std::string&, TDbObject, TDbOperation,
                      const std::string&, TStatement*&) { reported += SQL.size(); };
  rtl::TStringList lines;
  lines.SetText(in.Text);
  p.ParseScript(&lines, &objs);
  p.AfterParse();
  for (TKindList k : {klTbl, klCtr, klIdx})
    for (int i = 0; i < objs.List(k).Count(); ++i) try {
        reported += static_cast<TDbObj*>(objs.List(k).Objects(i))->GetCreateSQL().size();
      } catch (const rtl::Exception&) {
      }
  if (reported == static_cast<std::size_t>(-1)) std::abort();
}

}  // namespace xds::fuzz
