// Data-set layer (see DataSet.h): the data-set component's open/close
// protocol and cursor moves.
#include "platform/db/DataSet.h"

namespace xds::db {

// Runs the open and close protocol of a data set, calling the Internal* steps of a derived class
// between the events. FActive turns true only after InternalOpen succeeds, and cursor moves refuse
// to run without it.
void TDataSet::Open() {
  if (FActive) return;
  if (BeforeOpen) BeforeOpen(this);
  FEof = false;
  FBof = true;
  try {
    InternalOpen();
  } catch (...) {
    FFields.Clear();
    FEof = true;
    try {
      InternalClose();
    } catch (...) {
    }
    throw;
  }
  FActive = true;
  if (AfterOpen) AfterOpen(this);
}

void TDataSet::Close() {
  if (!FActive) return;
  if (BeforeClose) BeforeClose(this);
  // Cleared before InternalClose, so the data set counts as closed even if that step throws;
  // AfterClose is then skipped.
  FActive = false;
  FEof = true;
  try {
    InternalClose();
  } catch (...) {
    FFields.Clear();
    throw;
  }
  FFields.Clear();
  if (AfterClose) AfterClose(this);
}

void TDataSet::CheckActive() const {
  if (!FActive) throw EDatabaseError(std::string(ClassName()) + ": Cannot perform this operation on a closed dataset");
}

void TDataSet::First() {
  CheckActive();
  InternalFirst();
  FBof = true;
}

void TDataSet::Next() {
  CheckActive();
  if (FEof) return;
  InternalNext();
  FBof = false;
}

void TDataSet::Last() {
  CheckActive();
  InternalLast();
  FBof = false;
}

}  // namespace xds::db
