// Published-property tables of the component framework (see Properties.h):
// the properties of a class with its bases', and lookup by name.
#include "platform/rtl/Properties.h"

#include "platform/rtl/Text.h"

namespace xds::rtl {

std::vector<const TPropInfo*> TPropTable::All() const {
  std::vector<const TPropInfo*> out;
  if (Parent != nullptr) out = Parent->All();
  for (const TPropInfo& p : Own) out.push_back(&p);
  return out;
}

const TPropInfo* TPropTable::Find(const std::string& name) const {
  for (const TPropInfo& p : Own)
    if (SameText(p.Name, name)) return &p;
  return Parent != nullptr ? Parent->Find(name) : nullptr;
}

}  // namespace xds::rtl
