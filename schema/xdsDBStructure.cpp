// TDBStructure (see xdsDBStructure.h): the structure component of the schema
// layer, its collection and published options.
#include "schema/xdsDBStructure.h"

namespace xds {

TDBStructure::TDBStructure(rtl::TComponent* AOwner) : TCustomDBStructure(AOwner) {
  FObjs = std::make_unique<TObjs>();
  FObjs->Structure = this;
}

void TDBStructure::SetIBServerOptions(const TIBServerOptions* Value) {
  if (FObjs && Value != nullptr) FObjs->IBServerOptions.Assign(Value);
}

const rtl::TPropTable& TDBStructure::PublishedProperties() const {
  static const rtl::TPropTable table(
      nullptr,
      {rtl::PropObj("IBServerOptions", &TDBStructure::GetIBServerOptions, "TIBServerOptions")});
  return table;
}

}  // namespace xds
