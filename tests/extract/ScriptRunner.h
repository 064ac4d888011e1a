// Test support of the real-server data comparer tests: loads a script file
// written by the table data comparer into a script executor, one statement
// per ";" + CR LF outside literals (backslash escapes counted for MySQL), each
// with the statement kind its first words give; SET BLOBFILE names its file.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "core/xdsSQL_Exec.h"
#include "platform/rtl/Text.h"

namespace xds::test {

inline std::string ReadBytes(const std::string& Name) {
  std::ifstream f(Name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void LoadComparerScript(TSQLExec& Exec, const std::string& FileName, TDatabaseType Kind) {
  std::string text = ReadBytes(FileName);
  Exec.ScriptFileName = FileName;
  std::string cur;
  char quote = 0;
  auto add = [&](std::string s) {
    s = rtl::Trim(s);
    if (s.empty()) return;
    std::string up = rtl::UpperCase(s.substr(0, 16));
    if (up.rfind("SET BLOBFILE", 0) == 0) {
      std::string lit = rtl::Trim(s.substr(12));
      Exec.Add(s, stSetBlobFile, rtl::StringReplace(lit.substr(1, lit.size() - 2), "''", "'", 1));
    } else if (up.rfind("INSERT", 0) == 0) {
      Exec.Add(s, stInsert, "", dboTable, odbInsert);
    } else if (up.rfind("UPDATE", 0) == 0) {
      Exec.Add(s, stUpdate, "", dboTable, odbUpdate);
    } else if (up.rfind("DELETE", 0) == 0) {
      Exec.Add(s, stDelete, "", dboTable, odbDelete);
    } else if (up.rfind("CONNECT", 0) == 0 || up.rfind("USE ", 0) == 0) {
      Exec.Add(s, stConnect);
    } else if (up.rfind("SET NAMES", 0) == 0) {
      Exec.Add(s, stSetNames);
    } else {
      Exec.Add(s, stSet);
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    cur += c;
    if (quote != 0) {
      if (c == '\\' && Kind == dbMySQL && quote == '\'' && i + 1 < text.size()) {
        cur += text[++i];
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') {
      quote = c;
    } else if (c == ';' && text.compare(i + 1, 2, "\r\n") == 0) {
      cur.pop_back();
      add(cur);
      cur.clear();
      i += 2;
    }
  }
  add(cur);
}

}  // namespace xds::test
