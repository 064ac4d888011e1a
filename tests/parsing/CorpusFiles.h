// Test support: the scripts of the fixture corpus: the example database
// script of the Firebird examples package and the scripts under tests/.
#pragma once

#include <cstdio>
#include <string>

namespace xds::test {

inline constexpr const char* kEmployeeScript = "/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz";

// The text of a gzipped file; empty when it cannot be read.
inline std::string Gunzip(const std::string& Path) {
  std::string text;
  if (FILE* f = ::popen(("gzip -dc '" + Path + "' 2>/dev/null").c_str(), "r")) {
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    ::pclose(f);
  }
  return text;
}

}  // namespace xds::test
