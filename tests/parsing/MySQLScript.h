// Test support: a MySQL parser over a collection, recording every statement
// report, every message and what reached the error event.
#pragma once

#include <string>
#include <vector>

#include "parsing/xdsMySQLParser.h"
#include "schema/xdsCompObj.h"
#include "tests/parsing/IbScript.h"

namespace xds::test {

class MySQLScript {
 public:
  explicit MySQLScript(bool CaseSensitive = true) {
    Objs.MySQLServerOptions.GetMySQLCompareOptions()->CaseSensitiveIdentifiers = CaseSensitive;
    Parser.OnStatement = [this](TObject*, const std::string& SQL, TStatType Typ, const std::string& Name,
                                TDbObject Kind, TDbOperation Op, const std::string& Owner, TStatement*&) {
      Reports.push_back({Typ, Name, Kind, Op, Owner, SQL});
    };
    Parser.OnErrorMessage = [this](TObject*, const std::string& Text) { Shown.push_back(Text); };
  }
  // Parses the text as lines into Objs, then the linking after the script.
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
  TTblData* Table(const std::string& Name) const { return Objs.FindTable(Name); }
  TFldData* Column(const std::string& Table, const std::string& Name) const {
    return Objs.FindTableField(Table, Name);
  }

  TObjs Objs;
  TMySQLParser Parser;
  std::vector<Report> Reports;
  std::vector<std::string> Shown;
};

}  // namespace xds::test
