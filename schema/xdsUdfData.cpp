// External functions: the DECLARE text and the handling of the views and
// computed columns that use a function when it is dropped.
#include "schema/xdsUdfData.h"

#include "schema/xdsCompObj.h"

namespace xds {

// ReturnField is created together with the function, in the same collection, and points back to it
// through OwnerObject.
TUdfData::TUdfData(TCustomObjs* AObjs) : TDbObj(AObjs), ReturnField(std::make_unique<TFldData>(AObjs)) {
  FObjType = dboFunction;
  ReturnField->OwnerObject = this;
}

// The argument and result fields hold a pointer back to this function, so they are released here,
// while its other members still exist.
TUdfData::~TUdfData() {
  Arguments.Clear();
  ReturnField.reset();
}

// TableName is taken from the function's name at this call, so the function must be named before
// its arguments are added.
TFldData* TUdfData::AddArgument(std::unique_ptr<TFldData> Fld) {
  Fld->OwnerObject = this;
  Fld->TableName = GetObjName();
  TFldData* f = Fld.get();
  Arguments.AddObject("", Fld.release());
  return f;
}

std::string TUdfData::GetCreateSQL() const {
  std::string r = "DECLARE EXTERNAL FUNCTION " + QuoteName(GetObjName()) + "\r\n";
  for (int i = 0; i < Arguments.Count(); ++i) {
    if (i > 0) r += ", ";
    r += Argument(i)->GetCreateSQL();
  }
  if (Arguments.Count() > 0) r += "\r\n";
  r += "RETURNS " + (ReturnField != nullptr ? ReturnField->GetCreateSQL() : std::string());
  if (FreeIt) r += " FREE_IT";
  r += "\r\nENTRY_POINT " + rtl::QuotedStr(EntryPoint) + " MODULE_NAME " + rtl::QuotedStr(ModuleName);
  return r;
}

namespace {
TObjs* CollectionOf(TCustomObjs* O) { return dynamic_cast<TObjs*>(O); }
}  // namespace

// UseIn links to objects of other kinds fail the cast and are left to the base walk.
void TUdfData::BeforeDrop() {
  TDbObj::BeforeDrop();
  TObjs* target = Objs != nullptr ? CollectionOf(Objs->GetTargetObjs()) : nullptr;
  for (int i = 0; i < UseIn.Count(); ++i) {
    TDependObj* link = UseInLink(i);
    auto* col = dynamic_cast<TFldData*>(link->LinkedObj);
    if (col != nullptr) {
      // A view's column carries the view's name in TableName (TViwData::AddColumn), so this lookup
      // finds the view to drop.
      if (target != nullptr)
        if (TViwData* v = target->FindView(col->TableName)) {
          v->EmitDrop();
          link->Active = false;
        }
      if (col->IsComputed() && col->GetObjCreated()) {
        col->EmitDrop();
        link->Active = false;
      }
    }
  }
}

// Links are walked whatever their Active flag, because BeforeDrop has switched off those it
// handled. Lookups go to the master, so what comes back has the master's definition.
void TUdfData::AfterDrop() {
  TDbObj::AfterDrop();
  TObjs* master = Objs != nullptr ? CollectionOf(Objs->GetMasterObjs()) : nullptr;
  if (master == nullptr) return;
  for (int i = 0; i < UseIn.Count(); ++i) {
    auto* col = dynamic_cast<TFldData*>(UseInLink(i)->LinkedObj);
    if (col == nullptr) continue;
    // Several columns of one view may use the function; the created flag set by the first
    // EmitCreate keeps the view from being created twice.
    if (TViwData* v = master->FindView(col->TableName); v != nullptr && !v->GetObjCreated()) v->EmitCreate();
    if (col->IsComputed())
      if (TFldData* f = master->FindTableField(col->TableName, col->GetObjName());
          f != nullptr && !f->GetObjCreated())
        f->EmitCreate();
  }
}

}  // namespace xds
