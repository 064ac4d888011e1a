// TPersistent of the component framework (see Object.h): copying by
// Assign/AssignTo and the "Cannot assign" error, the empty property table.
#include "platform/rtl/Object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Properties.h"

namespace xds::rtl {

void TPersistent::Assign(const TPersistent* Source) {
  if (Source != nullptr) {
    Source->AssignTo(this);
    return;
  }
  AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) const { Dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) const {
  std::string src = Source ? Source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + src + " to a " + ClassName() + ".");
}

const TPropTable& TPersistent::PublishedProperties() const {
  static const TPropTable empty;
  return empty;
}

}  // namespace xds::rtl
