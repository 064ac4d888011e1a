// TGnrData: a generator or sequence.
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TGnrData : public TDbObj {
 public:
  explicit TGnrData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboGenerator; }
  const char* ClassName() const override { return "TGnrData"; }
  TKindList GetKindList() const override { return klGnr; }

  // The option list of a DB2 identity column; empty for every other kind.
  std::string SequenceOptionsText() const {
    if (GetDatabaseType() != dbDB2) return std::string();
    return "(START WITH " + StartWith + ", INCREMENT BY " + IncrementBy + ", CACHE " + CacheValue + ")";
  }

  std::string CacheValue = "20";
  std::string StartWith;
  std::string IncrementBy;
};

}  // namespace xds
