// Grant merging rule of TGntData.
#include "schema/xdsGntData.h"

namespace xds {

bool TGntData::MergeGrantInto(TDbObj& Existing) {
  auto* e = dynamic_cast<TGntData*>(&Existing);
  if (e == nullptr || e == this) return false;
  if (e->GrantObject != GrantObject || e->Grantee != Grantee || e->GrantOption != GrantOption ||
      e->GranteeKind != GranteeKind || e->ObjectKind != ObjectKind)
    return false;
  if (Columns.Count() == 0 && e->Columns.Count() == 0) {
    e->Privileges |= Privileges;
    return true;
  }
  if (Columns.Count() > 0 && e->Columns.Count() > 0 && e->Privileges == Privileges) {
    for (int i = 0; i < Columns.Count(); ++i)
      if (e->Columns.IndexOf(Columns.Strings(i)) < 0) e->Columns.Add(Columns.Strings(i));
    return true;
  }
  return false;
}

std::string TGntData::GetMergeKey() const {
  std::string k = GrantObject;
  k += '\x01';
  k += Grantee;
  k += '\x01';
  k += static_cast<char>('0' + GrantOption);
  k += static_cast<char>(GranteeKind + 1);
  k += static_cast<char>(ObjectKind + 1);
  return k;
}

}  // namespace xds
