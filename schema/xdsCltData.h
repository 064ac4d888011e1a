// TCltData: an InterBase/Firebird collation (CREATE COLLATION). Compared by
// its CREATE text: a changed collation is dropped and created again; the
// compare steps are in xdsComp_Def. The DROP text is the base one.
#pragma once

#include <string>

#include "core/xdsClasses.h"

namespace xds {

class TCltData : public TDbObj {
 public:
  explicit TCltData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboCollation; }
  const char* ClassName() const override { return "TCltData"; }
  TKindList GetKindList() const override { return klClt; }

  // InterBase/Firebird only; empty for every other kind.
  std::string GetCreateSQL() const override;
  // The CREATE text alone (no schema is announced to the executor).
  std::string GetCreateStatement() const override { return GetCreateSQL(); }

  std::string CollationCharset;
  std::string BaseCollation;
  std::string ExternalCollation;
  bool PadSpace = false;
  bool CaseSensitive = true;
  bool AccentSensitive = true;
  std::string SpecificAttributes;
};

}  // namespace xds
