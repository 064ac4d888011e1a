// TDBStructure: the structure component, holding the collection (TObjs) of
// one database that an extractor fills and a comparer pairs with another.
// Schema layer: the concrete form of the core's structure base.
#pragma once

#include "core/xdsClasses.h"
#include "schema/xdsCompObj.h"

namespace xds {

class TDBStructure : public TCustomDBStructure {
 public:
  // Creates the owned collection (a TObjs that refers back to this structure).
  explicit TDBStructure(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TDBStructure"; }
  const rtl::TPropTable& PublishedProperties() const override;

  TObjs* GetTObjs() const { return static_cast<TObjs*>(FObjs.get()); }
  // The collection's InterBase server options; null without a collection.
  TIBServerOptions* GetIBServerOptions() const { return FObjs ? &FObjs->IBServerOptions : nullptr; }
  // Copies Value's settings into the collection's options (Assign).
  void SetIBServerOptions(const TIBServerOptions* Value);
  // The collection's role in a comparison (crUnknownRole, crMasterRole,
  // crTargetRole); crUnknownRole without a collection.
  std::uint8_t GetCompareRole() const { return FObjs ? FObjs->GetCompareRole() : static_cast<std::uint8_t>(crUnknownRole); }
};

}  // namespace xds
