// SQL Anywhere events (see xdsEvtData.h): the CREATE EVENT text with its
// schedules; the compare steps are in xdsComp_Exc.
#include "schema/xdsEvtData.h"

namespace xds {

namespace {
std::string Lit(const std::string& Text) { return rtl::QuotedStr(Text); }
}  // namespace

std::string TEvtSdlData::ScheduleText() const {
  // Builds the clause from left to right in the order the syntax asks for. Each part brings its
  // own leading space, so a part that is not set leaves no gap.
  std::string r = "SCHEDULE";
  if (!ScheduleName.empty()) r += " " + (OwnerEvent != nullptr ? OwnerEvent->QuoteName(ScheduleName) : ScheduleName);
  // An end time without a start time matches neither branch and is not written.
  if (!StartTime.empty() && !EndTime.empty())
    r += " BETWEEN " + Lit(StartTime) + " AND " + Lit(EndTime);
  else if (!StartTime.empty())
    r += " START TIME " + Lit(StartTime);
  // One unit at most is written, the largest that is set: 2 hours with 30 minutes gives EVERY 2
  // HOURS.
  if (EveryHours != 0)
    r += " EVERY " + rtl::IntToStr(EveryHours) + " HOURS";
  else if (EveryMinutes != 0)
    r += " EVERY " + rtl::IntToStr(EveryMinutes) + " MINUTES";
  else if (EverySeconds != 0)
    r += " EVERY " + rtl::IntToStr(EverySeconds) + " SECONDS";
  if (ScheduleDays != 0) {
    std::string days;
    auto add = [&days](int Day) { days += (days.empty() ? "" : ", ") + rtl::IntToStr(Day); };
    // Day 0 sits in the highest bit but is listed first: 0x80000005 gives ON(0, 1, 3).
    if ((ScheduleDays & (1u << 31)) != 0) add(0);
    for (int d = 1; d <= 31; ++d)
      if ((ScheduleDays & (1u << (d - 1))) != 0) add(d);
    r += " ON(" + days + ")";
  }
  if (!StartDate.empty()) r += " START DATE " + Lit(StartDate);
  return r;
}

TEvtSdlData* TEvtData::AddSchedule(const std::string& Name) {
  auto* s = new TEvtSdlData(this);
  s->ScheduleName = Name;
  // The list owns the schedule from here on; callers must not delete the returned pointer.
  Schedules.AddObject(Name, s);
  return s;
}

std::string TEvtData::GetCreateSQL() const {
  std::string r = "CREATE EVENT " + QuoteName(GetObjName());
  if (!EventType.empty()) r += "\r\n TYPE " + EventType;
  if (!EventCondition.empty()) r += "\r\n WHERE " + EventCondition;
  for (int i = 0; i < Schedules.Count(); ++i) r += (i == 0 ? "\r\n " : ",\r\n ") + Schedule(i)->ScheduleText();
  // The state is written in both cases, so it never depends on a server default.
  r += std::string("\r\n ") + (EventEnabled ? "ENABLE" : "DISABLE");
  if (!EventLocation.empty()) r += " AT " + EventLocation;
  if (!Body.empty()) r += "\r\nHANDLER\r\n" + Body;
  return r;
}

}  // namespace xds
