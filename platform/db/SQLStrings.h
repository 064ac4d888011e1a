// Data-set layer: the statement text of a query, a list of lines
// that tells its owner about every change (the owner re-reads parameters
// and drops a prepared statement).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Object.h"

namespace xds::db {

class TSQLStrings : public rtl::TPersistent {
 public:
  TSQLStrings() = default;
  TSQLStrings(const TSQLStrings&) = delete;
  TSQLStrings& operator=(const TSQLStrings&) = delete;
  const char* ClassName() const override { return "TSQLStrings"; }
  // Copies the lines of a TSQLStrings or rtl::TStringList (one change).
  void Assign(const rtl::TPersistent* Source) override;

  int Count() const { return static_cast<int>(FLines.size()); }
  bool Empty() const { return FLines.empty(); }
  // Throws EListError for an index out of range.
  const std::string& Strings(int Index) const;
  const std::string& operator[](int Index) const { return Strings(Index); }
  void SetString(int Index, const std::string& S);
  int Add(const std::string& S);
  void Insert(int Index, const std::string& S);
  void Delete(int Index);
  void Clear();
  // Lines joined with CR LF, each followed by one.
  std::string Text() const;
  // Replaces the lines by those of the text (any line-break form).
  void SetText(std::string_view Value);

  // Changes between BeginUpdate and the matching EndUpdate are reported once,
  // at the EndUpdate, when anything changed.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  // Called after every change (or once per update block).
  std::function<void()> OnChange;

 private:
  void Changed();
  std::vector<std::string> FLines;
  int FUpdateCount = 0;
  bool FPending = false;
};

}  // namespace xds::db
