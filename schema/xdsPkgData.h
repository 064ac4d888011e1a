// TPkgData: a package with its header (the declarations) and body, as Firebird
// 3 and later and Oracle have them. Writes the header and body statements of
// the effective server kind: Firebird CREATE OR ALTER PACKAGE and RECREATE
// PACKAGE BODY, Oracle CREATE OR REPLACE PACKAGE [BODY]. A package whose
// header or body changed is written again whole (schema/xdsComp_Pkg.h).
#pragma once

#include <string>

#include "core/xdsClasses.h"

namespace xds {

class TPkgData : public TDbObj {
 public:
  explicit TPkgData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboPackage; }
  const char* ClassName() const override { return "TPkgData"; }
  TKindList GetKindList() const override { return klPkg; }

  // The header statement; with a body, the terminator of the kind ("^" for
  // InterBase/Firebird, "/" otherwise) on a line of its own, a blank line
  // and the body statement.
  std::string GetCreateSQL() const override;
  // DROP PACKAGE (the body goes with it).
  std::string GetDropSQL() const override;

  // The header statement: the first line, then PackageHeader.
  std::string HeaderText() const;
  // The body statement: the first line, then Body; empty without a body.
  std::string BodyText() const;
  // DROP PACKAGE BODY: a package whose new version has no body.
  std::string DropBodyText() const;

  std::string PackageHeader;  // the header's declarations (what follows its first line)
};

}  // namespace xds
