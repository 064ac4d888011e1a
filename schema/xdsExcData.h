// TExcData: an InterBase/Firebird exception, a named error message raised
// from procedure and trigger bodies. A changed one is altered in place; the
// compare steps are in xdsComp_Exc. The DROP text is the base one.
#pragma once

#include <string>

#include "core/xdsClasses.h"

namespace xds {

class TExcData : public TDbObj {
 public:
  explicit TExcData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboException; }
  const char* ClassName() const override { return "TExcData"; }
  TKindList GetKindList() const override { return klExc; }

  // CREATE EXCEPTION name 'message'
  std::string GetCreateSQL() const override {
    return "CREATE EXCEPTION " + QuoteName(GetObjName()) + " " + rtl::QuotedStr(ExceptionMessage);
  }
  // ALTER EXCEPTION name 'message'
  std::string GetAlterSQL() const override {
    return "ALTER EXCEPTION " + QuoteName(GetObjName()) + " " + rtl::QuotedStr(ExceptionMessage);
  }

  std::string ExceptionMessage;
};

}  // namespace xds
