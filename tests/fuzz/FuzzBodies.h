// The bodies of the fuzz targets, shared with the test that runs them over
// the regression inputs: the first byte of an input picks the dialect
// settings (and for the body parser the kind of object), the rest is the
// script or body text. Each aborts on a broken invariant.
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


// A collection of every kind a body refers to: table T (ID, A, B of domain
// D), view V (X), procedure P (output R), stored function F, generator G,
// exception E, external function U, index IX on T, package PK.
inline void FillBodyCollection(TObjs& Objs) {
  auto table = std::make_unique<TTblData>(&Objs);
  table->SetObjName("T");
  for (const char* c : {"ID", "A", "B"}) {
    auto f = std::make_unique<TFldData>(&Objs);
    f->SetObjName(c);
    f->DataType = 1;
    if (std::string(c) == "B") {
      f->DataType = dtDomainType;
      f->DomainName = "D";
    }
    table->AddField(std::move(f));
  }
  Objs.AddObj(std::move(table));
  auto domain = std::make_unique<TDmnData>(&Objs);
  domain->SetObjName("D");
  Objs.AddObj(std::move(domain));
  auto view = std::make_unique<TViwData>(&Objs);
  view->SetObjName("V");
  auto x = std::make_unique<TFldData>(&Objs);
  x->SetObjName("X");
  view->AddColumn(std::move(x));
  Objs.AddObj(std::move(view));
  for (const char* r : {"P", "F"}) {
    auto p = std::make_unique<TPrcData>(&Objs);
    p->SetObjName(r);
    p->IsFunction = std::string(r) == "F";
    auto out = std::make_unique<TFldData>(&Objs);
    out->SetObjName("R");
    p->AddParam(std::move(out), true);
    Objs.AddObj(std::move(p));
  }
  auto generator = std::make_unique<TGnrData>(&Objs);
  generator->SetObjName("G");
  Objs.AddObj(std::move(generator));
  auto exception = std::make_unique<TExcData>(&Objs);
  exception->SetObjName("E");
  Objs.AddObj(std::move(exception));
  auto udf = std::make_unique<TUdfData>(&Objs);
  udf->SetObjName("U");
  Objs.AddObj(std::move(udf));
  auto index = std::make_unique<TIdxData>(&Objs);
  index->SetObjName("IX");
  index->TableName = "T";
  Objs.AddObj(std::move(index));
  auto package = std::make_unique<TPkgData>(&Objs);
  package->SetObjName("PK");
  Objs.AddObj(std::move(package));
}

// The kinds of object whose body the body parser reads.
enum TBodyKind : int {
  bkProcedure = 0,
  bkTrigger = 1,
  bkView = 2,
  bkColumn = 3,
  bkCheck = 4,
  bkIndex = 5,
  bkDomain = 6,
  bkPackage = 7
};

// An object of the kind named Name, filed in Objs (a column: a column of
// table T) with Text as its stored body (a domain: its CHECK text; a
// package: its header and body).
inline TDbObj* MakeBodyObject(TObjs& Objs, int Kind, const std::string& Name, const std::string& Text) {
  std::unique_ptr<TDbObj> o;
  switch (Kind) {
    case bkProcedure: o = std::make_unique<TPrcData>(&Objs); break;
    case bkTrigger: {
      auto t = std::make_unique<TTrgData>(&Objs);
      t->SetObjName(Name);
      t->SetTableName("T");
      o = std::move(t);
      break;
    }
    case bkView: o = std::make_unique<TViwData>(&Objs); break;
    case bkColumn: {
      auto f = std::make_unique<TFldData>(&Objs);
      f->SetObjName(Name);
      f->SetBody(Text);
      return Objs.FindTable("T")->AddField(std::move(f));
    }
    case bkCheck: {
      auto c = std::make_unique<TCtrData>(&Objs);
      c->SetConstraintType(ctCheck);
      c->SetTableName("T");
      o = std::move(c);
      break;
    }
    case bkIndex: {
      auto x = std::make_unique<TIdxData>(&Objs);
      x->TableName = "T";
      o = std::move(x);
      break;
    }
    case bkDomain: o = std::make_unique<TDmnData>(&Objs); break;
    default: o = std::make_unique<TPkgData>(&Objs); break;
  }
  o->SetObjName(Name);
  if (auto* d = dynamic_cast<TDmnData*>(o.get())) {
    d->TypeField->CheckText = Text;
  } else if (auto* p = dynamic_cast<TPkgData*>(o.get())) {
    p->PackageHeader = Text;
    p->SetBody(Text);
  } else {
    o->SetBody(Text);
  }
  TDbObj* raw = o.get();
  if (!Objs.AddObj(o)) std::abort();
  return raw;
}

// The body parser over one body: the text as the stored body of an object of
// the kind bits 5-7 pick (TBodyKind), then the same text captured after AS
// in a script whose terminator is ";" (a computed column: from its "(").
// Afterwards no scope is left, no object is current, the terminator is as it
// was and a captured routine, trigger, view, domain or package ended at the
// end of its statement.
inline void RunIbBody(const std::uint8_t* Data, std::size_t Size) {
  const TFuzzInput in = Decode(Data, Size);
  const int kind = Size > 0 ? (Data[0] >> 5) & 7 : 0;
  TObjs objs;
  objs.IBServerOptions.SQLServerVersion = in.Version;
  objs.IBServerOptions.SQLDialect = in.Dialect;
  FillBodyCollection(objs);
  TNoInputParser p;
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  p.Objs = &objs;
  p.ParseBody(MakeBodyObject(objs, kind, "O1", in.Text));
  if (!p.Scopes.empty() || p.CurrentObject != nullptr) std::abort();
  p.SetTerminator(";");
  p.SetSource(kind == bkColumn ? in.Text : "AS " + in.Text);
  p.NextToken();
  p.CaptureBodyText(MakeBodyObject(objs, kind, "O2", std::string()), -1);
  if (!p.Scopes.empty() || p.CurrentObject != nullptr || p.GetTerminator() != ";") std::abort();
  if (p.TokenKind != tkEOF && p.TokenKind != tkTerminator && kind != bkColumn && kind != bkCheck && kind != bkIndex)
    std::abort();
  p.AfterParse();
}

}  // namespace xds::fuzz
