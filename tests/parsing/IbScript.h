// Test support: an InterBase/Firebird parser over a collection of one server
// version, recording every statement report, every message and what reached
// the error event.
#pragma once

#include <string>
#include <vector>

#include "parsing/xdsIBExParser.h"
#include "schema/xdsCompObj.h"

namespace xds::test {

struct Report {
  TStatType Typ;
  std::string Name;
  TDbObject Kind;
  TDbOperation Op;
  std::string Owner;
  std::string Text{};  // a case may leave the text out
  bool operator==(const Report&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << "{" << int(r.Typ) << ", \"" << r.Name << "\", " << int(r.Kind) << ", " << int(r.Op) << ", \""
            << r.Owner << "\", \"" << r.Text << "\"}";
}

class IbScript {
 public:
  explicit IbScript(TIBSQLServerVersionType Version = st_Firebird_30) {
    Objs.IBServerOptions.SQLServerVersion = Version;
    Parser.OnStatement = [this](TObject*, const std::string& SQL, TStatType Typ, const std::string& Name,
                                TDbObject Kind, TDbOperation Op, const std::string& Owner, TStatement*&) {
      Reports.push_back({Typ, Name, Kind, Op, Owner, SQL});
    };
    Parser.OnErrorMessage = [this](TObject*, const std::string& Text) { Shown.push_back(Text); };
  }
  // Parses the text as lines (line breaks become CR LF) into Objs, then the
  // linking after the script.
  void Parse(const std::string& Text) {
    rtl::TStringList lines;
    lines.SetText(Text);
    Parser.ParseScript(&lines, &Objs);
    Parser.AfterParse();
  }
  std::vector<std::string> Messages(std::uint8_t Kind) const {
    std::vector<std::string> r;
    for (int i = 0; i < Parser.Messages.Count(); ++i)
      if (Parser.Messages[i]->Kind == Kind) r.push_back(Parser.Messages[i]->Text);
    return r;
  }
  std::vector<std::string> Errors() const { return Messages(mkError); }

  TObjs Objs;
  TIbExParser Parser;
  std::vector<Report> Reports;
  std::vector<std::string> Shown;
};

}  // namespace xds::test
