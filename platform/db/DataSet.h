// Data-set layer: the data-set component. It holds the fields of the
// current row and the open/close and cursor protocol; a back end's query
// derives from it and implements the Internal* steps. Cursor moves are
// forward only unless a back end does more.
#pragma once

#include <functional>

#include "platform/db/Fields.h"
#include "platform/rtl/Component.h"

namespace xds::db {

class TDataSet;
using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;

class TDataSet : public rtl::TComponent {
 public:
  explicit TDataSet(rtl::TComponent* AOwner = nullptr) : rtl::TComponent(AOwner) {}
  const char* ClassName() const override { return "TDataSet"; }

  // Opens the result (BeforeOpen, InternalOpen, AfterOpen); nothing when
  // open. A failure of InternalOpen leaves the data set closed with no fields
  // and is passed on.
  virtual void Open();
  // Closes the result (BeforeClose, InternalClose, AfterClose); nothing when
  // closed. The field list is emptied.
  virtual void Close();
  bool GetActive() const { return FActive; }
  void SetActive(bool Value) { Value ? Open() : Close(); }

  // True when the cursor stands after the last row (or the result is empty
  // or closed).
  virtual bool GetEof() const { return !FActive || FEof; }
  bool GetBof() const { return FBof; }
  virtual void First();
  virtual void Next();
  virtual void Last();

  virtual TFields* GetFields() { return &FFields; }
  int FieldCount() { return GetFields()->Count(); }
  // Throws EDatabaseError "Field 'Name' not found" when absent.
  virtual TField* FieldByName(std::string_view Name) { return GetFields()->FieldByName(Name); }
  virtual TField* FindField(std::string_view Name) { return GetFields()->FindField(Name); }

  TDataSetNotifyEvent BeforeOpen;
  TDataSetNotifyEvent AfterOpen;
  TDataSetNotifyEvent BeforeClose;
  TDataSetNotifyEvent AfterClose;

 protected:
  // Back-end steps. InternalOpen makes the fields and positions on the first
  // row (calling SetEof(true) for an empty result).
  virtual void InternalOpen() {}
  virtual void InternalClose() {}
  virtual void InternalFirst() {}
  // Moves to the next row, or calls SetEof(true) after the last.
  virtual void InternalNext() { FEof = true; }
  virtual void InternalLast() {}
  void SetEof(bool Value) { FEof = Value; }
  void SetBof(bool Value) { FBof = Value; }
  // Throws EDatabaseError "<ClassName>: Cannot perform this operation on a
  // closed dataset" when the data set is closed.
  void CheckActive() const;

  TFields FFields;

 private:
  bool FActive = false;
  bool FEof = true;
  bool FBof = true;
};

}  // namespace xds::db
