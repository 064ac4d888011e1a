// The message list: diagnostics that parsers, extractors, executors and
// comparers record during a run, in order of arrival, so that a caller can
// ask afterwards whether the run had errors and lists can be merged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/Object.h"
#include "platform/rtl/ObjectList.h"

namespace xds {

class TDbObj;

// Message kinds.
inline constexpr std::uint8_t mkInformation = 0;
inline constexpr std::uint8_t mkWarning = 1;
inline constexpr std::uint8_t mkError = 2;

// One diagnostic.
class TMsgData : public rtl::TObject {
 public:
  const char* ClassName() const override { return "TMsgData"; }

  std::string Text;
  std::uint8_t Kind = mkInformation;  // 0 information, 1 warning, 2 error
  std::string Source;                 // script name; empty without a source
  std::int32_t Column = 0;            // counted from 0
  std::int32_t Line = 0;
  TDbObj* Obj = nullptr;  // the object concerned, not owned; may be null
};

// An owning list of messages in order of arrival.
class TMsgManager : public rtl::TObject {
 public:
  TMsgManager() = default;
  TMsgManager(const TMsgManager&) = delete;
  TMsgManager& operator=(const TMsgManager&) = delete;
  const char* ClassName() const override { return "TMsgManager"; }

  // Removes and frees every message.
  void Clear() { FItems.Clear(); }
  int Count() const { return FItems.Count(); }
  // The message at Index (0-based); owned by the list. Throws EListError out of range.
  TMsgData* Items(int Index) const { return FItems.Items(Index); }
  TMsgData* operator[](int Index) const { return FItems.Items(Index); }

  // Appends a message without source and position.
  void AddMessage(const std::string& Text, std::uint8_t Kind, TDbObj* Obj = nullptr);
  // Appends a message with a script name and position (Column counted from 0).
  void AddSourceMessage(const std::string& Text, const std::string& Source, std::int32_t Column, std::int32_t Line,
                        std::uint8_t Kind);
  // Appends a message about an object with a position.
  void AddObjectMessage(const std::string& Text, TDbObj* Obj, std::int32_t Column, std::int32_t Line,
                        std::uint8_t Kind);

  // True when some message has that kind.
  bool HasKind(std::uint8_t Kind) const;
  bool HasErrors() const { return HasKind(mkError); }

  // Appends a copy of each message of Source (all fields) in order; nothing
  // when Source is null. The copies are independent of Source.
  void AppendMessages(const TMsgManager* Source);

 private:
  rtl::TObjectList<TMsgData> FItems;
};

}  // namespace xds
