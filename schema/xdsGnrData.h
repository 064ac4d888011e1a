// TGnrData: an InterBase/Firebird generator or an Oracle or PostgreSQL
// sequence; a column also owns one for its identity options. Renders CREATE
// and DROP texts per server kind and the option list of a DB2 identity
// column; the compare steps are in xdsComp_Gnr. Numbers are held as the
// texts the parser read.
#pragma once

#include <cstdint>
#include <string>

#include "core/xdsClasses.h"

namespace xds {

class TGnrData : public TDbObj {
 public:
  explicit TGnrData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboGenerator; }
  const char* ClassName() const override { return "TGnrData"; }
  TKindList GetKindList() const override { return klGnr; }

  std::string GetCreateSQL() const override;
  // InterBase 6 and earlier have no DROP GENERATOR: their generator is
  // deleted from the system table. Empty for kinds without sequences.
  std::string GetDropSQL() const override;

  // The option list of a DB2 identity column; empty for every other kind.
  std::string SequenceOptionsText() const;

  const std::string& GetMaxValue() const { return FMaxValue; }
  // 27 nines mean no maximum (empty).
  void SetMaxValue(const std::string& Value);
  const std::string& GetCacheValue() const { return FCacheValue; }
  // "0" means no cache: empty, NoCache set.
  void SetCacheValue(const std::string& Value);
  bool GetNoCache() const { return FNoCache; }
  // True also empties the cache value.
  void SetNoCache(bool Value);

  std::string MinValue;
  std::string StartWith;
  std::string IncrementBy;
  std::int64_t CurrentValue = 0;  // InterBase/Firebird SET GENERATOR / RESTART WITH value
  bool Order = false;  // Oracle ORDER
  bool Cycle = false;

 private:
  std::string FMaxValue;
  std::string FCacheValue = "20";
  bool FNoCache = false;
};

}  // namespace xds
