// TMSSQLExec: the script executor of MS SQL Server. Connects before a run
// and leaves the connection connected at its end; CREATE DATABASE runs as
// an ordinary statement on the database the connection reached. Loading a
// script needs the MS SQL Server parser, which is not part of the library
// yet: until it is, ParseScript reports that and loads nothing.
//
// Extraction layer: derives from the core executor (core/xdsSQL_Exec.h).
#pragma once

#include "core/xdsSQL_Exec.h"

namespace xds {

class TMSSQLExec : public TSQLExec {
 public:
  // DatabaseType dbMSSQL.
  explicit TMSSQLExec(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TMSSQLExec"; }

  // Empties the statement and message lists and reports (error event and
  // message list) that MS SQL Server scripts cannot be loaded yet.
  void ParseScript(rtl::TStringList* Lines) override;
  // As TMySQLExec::ExecuteScript.
  bool ExecuteScript() override;
  // Connects when not connected, commits an open transaction, then runs
  // the statement as DDL on the connected database.
  bool ExecCreateDatabase() override;
};

}  // namespace xds
