// Published-property tables: per class, the list of streamed properties with
// their type, default, getter and setter. Persistence, the control layer and
// the defaults test read objects through these tables.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "platform/rtl/Object.h"

namespace xds::rtl {

enum TPropKind : std::uint8_t { pkBoolean = 0, pkInteger = 1, pkString = 2, pkEnum = 3, pkSet = 4, pkObject = 5 };

// A property value: Booleans, integers (also enumerations and set masks),
// texts, and owned sub-objects (read as a pointer, written by Assign).
using TPropValue = std::variant<bool, std::int64_t, std::string, TPersistent*>;

struct TPropInfo {
  std::string Name;
  TPropKind Kind = pkInteger;
  std::string TypeName;        // published type name ("Boolean", "TXDSProtocol", ...)
  bool HasDefault = true;      // sub-objects and texts without a stored default have none
  TPropValue Default;
  std::function<TPropValue(const TPersistent&)> Get;
  std::function<void(TPersistent&, const TPropValue&)> Set;
};

// The table of one class; Parent points at the table of the base class, so a
// lookup sees inherited properties first, in declaration order.
class TPropTable {
 public:
  TPropTable() = default;
  TPropTable(const TPropTable* parent, std::initializer_list<TPropInfo> props)
      : Parent(parent), Own(props) {}
  TPropTable(const TPropTable* parent, std::vector<TPropInfo> props) : Parent(parent), Own(std::move(props)) {}

  // Every property, inherited ones first.
  std::vector<const TPropInfo*> All() const;
  // Case-insensitive lookup by name; null when absent.
  const TPropInfo* Find(const std::string& name) const;

  const TPropTable* Parent = nullptr;
  std::vector<TPropInfo> Own;
};

// Builders for table entries over member fields or accessor pairs of class C.
template <class C>
TPropInfo PropBool(const char* name, bool def, bool C::*field) {
  return {name, pkBoolean, "Boolean", true, def,
          [field](const TPersistent& o) { return TPropValue(static_cast<const C&>(o).*field); },
          [field](TPersistent& o, const TPropValue& v) { static_cast<C&>(o).*field = std::get<bool>(v); }};
}

template <class C, class T>
TPropInfo PropInt(const char* name, std::int64_t def, T C::*field, const char* type = "Integer",
                  TPropKind kind = pkInteger) {
  return {name, kind, type, true, def,
          [field](const TPersistent& o) {
            return TPropValue(static_cast<std::int64_t>(static_cast<const C&>(o).*field));
          },
          [field](TPersistent& o, const TPropValue& v) {
            static_cast<C&>(o).*field = static_cast<T>(std::get<std::int64_t>(v));
          }};
}

template <class C>
TPropInfo PropStr(const char* name, std::string C::*field, const char* def = "") {
  return {name, pkString, "string", true, std::string(def),
          [field](const TPersistent& o) { return TPropValue(static_cast<const C&>(o).*field); },
          [field](TPersistent& o, const TPropValue& v) { static_cast<C&>(o).*field = std::get<std::string>(v); }};
}

// A text property with a writer (e.g. one that upper-cases).
template <class C>
TPropInfo PropStrRW(const char* name, const std::string& (C::*get)() const, void (C::*set)(const std::string&),
                    const char* def = "") {
  return {name, pkString, "string", true, std::string(def),
          [get](const TPersistent& o) { return TPropValue((static_cast<const C&>(o).*get)()); },
          [set](TPersistent& o, const TPropValue& v) { (static_cast<C&>(o).*set)(std::get<std::string>(v)); }};
}

// An owned sub-object: read as a pointer, written by copying into the owned one.
template <class C, class Sub>
TPropInfo PropObj(const char* name, Sub* (C::*get)() const, const char* type) {
  return {name, pkObject, type, false, TPropValue(static_cast<TPersistent*>(nullptr)),
          [get](const TPersistent& o) { return TPropValue(static_cast<TPersistent*>((static_cast<const C&>(o).*get)())); },
          [get](TPersistent& o, const TPropValue& v) {
            (static_cast<C&>(o).*get)()->Assign(std::get<TPersistent*>(v));
          }};
}

// The same for an accessor that C inherits from another base M (a mixin):
// C is named, the rest deduced.
template <class C, class M, class Sub>
TPropInfo PropObjOf(const char* name, Sub* (M::*get)() const, const char* type) {
  return {name, pkObject, type, false, TPropValue(static_cast<TPersistent*>(nullptr)),
          [get](const TPersistent& o) { return TPropValue(static_cast<TPersistent*>((static_cast<const C&>(o).*get)())); },
          [get](TPersistent& o, const TPropValue& v) {
            (static_cast<C&>(o).*get)()->Assign(std::get<TPersistent*>(v));
          }};
}

}  // namespace xds::rtl
