// TDmnData: a domain or user type.
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include <memory>

#include "core/xdsClasses.h"
#include "schema/xdsFldData.h"

namespace xds {

class TDmnData : public TDbObj {
 public:
  explicit TDmnData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs), TypeField(std::make_unique<TFldData>(AObjs)) {
    FObjType = dboDomain;
    TypeField->OwnerObject = this;
  }
  const char* ClassName() const override { return "TDmnData"; }
  TKindList GetKindList() const override { return klDmn; }

  // The domain's type (code, sizes, default, NOT NULL, CHECK, character set,
  // collation); owned, bound to the domain, without a name of its own.
  std::unique_ptr<TFldData> TypeField;
};

}  // namespace xds
