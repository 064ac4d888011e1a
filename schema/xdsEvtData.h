// TEvtData: a SQL Anywhere event with its schedules (TEvtSdlData) and its
// handler (the inherited Body). A changed event is dropped and created
// again; the compare steps are in xdsComp_Exc.
#pragma once

#include <cstdint>
#include <string>

#include "core/xdsClasses.h"

namespace xds {

class TEvtData;

// One schedule of an event; not a schema object.
class TEvtSdlData : public rtl::TObject {
 public:
  explicit TEvtSdlData(TEvtData* Owner) : OwnerEvent(Owner) {}
  const char* ClassName() const override { return "TEvtSdlData"; }

  // SCHEDULE [name] [BETWEEN .. AND .. | START TIME ..] [EVERY n unit] [ON(days)] [START DATE ..]
  std::string ScheduleText() const;

  TEvtData* OwnerEvent = nullptr;  // quotes the schedule's name; not owned
  std::string ScheduleName;
  std::string StartTime;
  std::string EndTime;
  std::string StartDate;
  std::int32_t EveryHours = 0;  // 0 = not set
  std::int32_t EveryMinutes = 0;
  std::int32_t EverySeconds = 0;
  // Bit n-1 is day n of the month (1 to 31), bit 31 is day 0.
  std::uint32_t ScheduleDays = 0;
};

class TEvtData : public TDbObj {
 public:
  explicit TEvtData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboEvent; }
  ~TEvtData() override { Schedules.Clear(); }
  const char* ClassName() const override { return "TEvtData"; }
  TKindList GetKindList() const override { return klEvt; }

  std::string GetCreateSQL() const override;
  std::string GetDropSQL() const override { return "DROP EVENT " + QuoteName(GetObjName()); }

  // Appends a schedule (owned by the event).
  TEvtSdlData* AddSchedule(const std::string& Name = std::string());
  TEvtSdlData* Schedule(int Index) const { return static_cast<TEvtSdlData*>(Schedules.Objects(Index)); }

  rtl::TStringList Schedules{true};  // in the order written; owned
  std::string EventLocation;         // written after AT
  bool EventEnabled = true;
  // Written after the name when set; no parser or reader fills them yet.
  std::string EventType;
  std::string EventCondition;
};

}  // namespace xds
