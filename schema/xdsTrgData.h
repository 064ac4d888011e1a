// TTrgData: a table, view, database or server trigger. Declares what the
// object walks and the collection use (its table, the empty body, the
// restorable body, the body-emptied mark); its CREATE/ALTER/DROP texts and
// compare steps come with the work on triggers.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TTrgData : public TDbObj {
 public:
  explicit TTrgData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboTrigger; }
  const char* ClassName() const override { return "TTrgData"; }
  TKindList GetKindList() const override { return klTrg; }
  std::string GetTableName() const override { return TableName; }

  // The empty body of the effective server kind (each begins with a blank).
  std::string EmptyBodyText() const override {
    switch (GetDatabaseType()) {
      case dbMSSQL: return " declare @i integer;\r\nbegin set @i = 0; end";
      case dbMySQL: return " BEGIN END";
      default: return " AS Declare variable I integer;\r\nBEGIN I = 0; END";
    }
  }
  // Sets the mark here and on the counterpart.
  void SetBodyEmptied(bool Value) override {
    BodyEmptied = Value;
    if (auto* r = dynamic_cast<TTrgData*>(GetRefObj())) r->BodyEmptied = Value;
  }
  void SetRestorableBody(const std::string& Value) override { RestorableBody = Value; }

  std::string TableName;          // table or view; "DATABASE", "ALL SERVER"
  TDbObj* TableObj = nullptr;     // that table or view in the trigger's collection, not owned
  bool BodyEmptied = false;
  std::string SourceBody;
  std::string RestorableBody;     // the body when the script created the trigger
  bool Active = true;
};

}  // namespace xds
