// InterBase/Firebird body parser: the parser of this dialect that every part
// of the system creates. It reads the procedural language of routine,
// trigger and package bodies, view queries and expressions to link what they
// use; until that grammar is in place it captures those texts as
// TIbParser does.
#pragma once

#include "parsing/xdsIBParser.h"

namespace xds {

class TIbExParser : public TIbParser {
 public:
  explicit TIbExParser(TCustomExtract* AExtract = nullptr) : TIbParser(AExtract) {}
  const char* ClassName() const override { return "TIbExParser"; }
};

}  // namespace xds
