// TMySQLExec: the script executor of MySQL and MariaDB. Connects before a
// run and leaves the connection connected at its end. Loading a script
// needs the MySQL parser, which is not part of the library yet: until it
// is, ParseScript reports that and loads nothing.
//
// Extraction layer: derives from the core executor (core/xdsSQL_Exec.h).
#pragma once

#include "core/xdsSQL_Exec.h"

namespace xds {

class TMySQLExec : public TSQLExec {
 public:
  // DatabaseType dbMySQL.
  explicit TMySQLExec(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TMySQLExec"; }

  // Empties the statement and message lists and reports (error event and
  // message list) that MySQL scripts cannot be loaded yet.
  void ParseScript(rtl::TStringList* Lines) override;
  // Connects the linked connection first (a failure is reported and ends
  // the run with false), then the inherited run; the connection stays
  // connected afterwards.
  bool ExecuteScript() override;
};

}  // namespace xds
