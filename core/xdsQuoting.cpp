// The table of identifier quoting routines, one slot per server kind, that
// the dialect layer (parsing/xdsDialectQuoting.cpp) fills (see xdsQuoting.h).
#include "core/xdsQuoting.h"

#include <array>

namespace xds {

namespace {
std::array<TQuoteNameFunc, 256>& Routines() {
  static std::array<TQuoteNameFunc, 256> table{};
  return table;
}
}  // namespace

void SetDialectQuoteRoutine(TDatabaseType DbType, TQuoteNameFunc Func) { Routines()[DbType] = Func; }

TQuoteNameFunc DialectQuoteRoutine(TDatabaseType DbType) { return Routines()[DbType]; }

}  // namespace xds
