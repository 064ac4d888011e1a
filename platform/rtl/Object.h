// Root classes of the component framework: TObject (class name for messages)
// and TPersistent (copy by Assign/AssignTo, published-property table).
#pragma once

#include <string>

namespace xds::rtl {

class TPropTable;

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  // The name of the object's class; messages print it.
  virtual const char* ClassName() const { return "TObject"; }
};

class TPersistent : public TObject {
 public:
  const char* ClassName() const override { return "TPersistent"; }

  // Copies Source into this object: asks Source->AssignTo(this). A class that
  // knows how to copy from Source overrides Assign and handles it first.
  // Throws EConvertError "Cannot assign a X to a Y." when neither side can.
  virtual void Assign(const TPersistent* Source);
  // Copies this object into Dest; the default throws the assign error.
  virtual void AssignTo(TPersistent* Dest) const;

  // Published properties of the object's class (empty by default).
  virtual const TPropTable& PublishedProperties() const;

 protected:
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};

}  // namespace xds::rtl
