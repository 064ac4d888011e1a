// The message list of the engine (see xdsMsgMngr.h): messages in order of
// arrival with their kinds, error test and merging of lists.
#include "core/xdsMsgMngr.h"

namespace xds {

namespace {
std::unique_ptr<TMsgData> NewMessage(const std::string& Text, std::uint8_t Kind, const std::string& Source,
                                     std::int32_t Column, std::int32_t Line, TDbObj* Obj) {
  auto m = std::make_unique<TMsgData>();
  m->Text = Text;
  m->Kind = Kind;
  m->Source = Source;
  m->Column = Column;
  m->Line = Line;
  m->Obj = Obj;
  return m;
}
}  // namespace

void TMsgManager::AddMessage(const std::string& Text, std::uint8_t Kind, TDbObj* Obj) {
  FItems.Add(NewMessage(Text, Kind, "", 0, 0, Obj));
}

void TMsgManager::AddSourceMessage(const std::string& Text, const std::string& Source, std::int32_t Column,
                                   std::int32_t Line, std::uint8_t Kind) {
  FItems.Add(NewMessage(Text, Kind, Source, Column, Line, nullptr));
}

void TMsgManager::AddObjectMessage(const std::string& Text, TDbObj* Obj, std::int32_t Column, std::int32_t Line,
                                   std::uint8_t Kind) {
  FItems.Add(NewMessage(Text, Kind, "", Column, Line, Obj));
}

bool TMsgManager::HasKind(std::uint8_t Kind) const {
  for (int i = 0; i < FItems.Count(); ++i)
    if (FItems[i]->Kind == Kind) return true;
  return false;
}

void TMsgManager::AppendMessages(const TMsgManager* Source) {
  if (Source == nullptr) return;
  // The count is taken first, so a list appended to itself is copied once.
  const int n = Source->Count();
  for (int i = 0; i < n; ++i) {
    const TMsgData* m = Source->Items(i);
    FItems.Add(NewMessage(m->Text, m->Kind, m->Source, m->Column, m->Line, m->Obj));
  }
}

}  // namespace xds
