// What the five master conversions share (xdsConvert.cpp): the conversion
// run with its snapshot of which table, column and domain each constraint,
// index and column names, the identity and default helpers, and the
// finishing steps that take the target's spelling, write the references,
// file every object under its new key and report two objects of one key.
// Internal to the conversion unit (xdsConvert*.cpp).
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "schema/xdsCompObj.h"
#include "schema/xdsSchemaDiff.h"

namespace xds::convert {

// A default text as the converters see it.
enum TDefaultKind : std::uint8_t {
  dkOther = 0,
  dkNull,      // NULL
  dkNow,       // the current date and time: GETDATE(), CURRENT_TIMESTAMP, NOW(), 'NOW' ...
  dkToday,     // the current date: CURRENT_DATE, 'TODAY' ...
  dkTime,      // the current time: CURRENT_TIME ...
  dkSequence,  // the next value of a sequence: nextval(...), NEXT VALUE FOR ...
  dkNewId,     // a new unique identifier: NEWID() ...
};

// Outer parentheses removed while one pair encloses the whole text.
std::string StripParens(const std::string& Text);
TDefaultKind ClassifyDefault(const std::string& Text);
// A number as text (sign, digits, one point, exponent).
bool IsNumber(const std::string& Text);
// true/false words of a boolean default as 1/0 (other texts unchanged).
std::string BooleanAsBit(const std::string& Text);
// 1/0 as true/false (other texts unchanged).
std::string BitAsBoolean(const std::string& Text);

struct TConstraintRef {
  TCtrData* Ctr = nullptr;
  TTblData* Table = nullptr;
  TTblData* RefTable = nullptr;
  std::vector<TFldData*> Cols, RefCols;  // null where a name is not a column of the table
};

struct TIndexRef {
  TIdxData* Idx = nullptr;
  TTblData* Table = nullptr;
  std::vector<TFldData*> Cols, Incl;
};

class TConversion {
 public:
  // Logs Line, removes Removed from the comparer's compare set, takes the
  // snapshot and sets the master's kind to To. Ready() is false without both
  // collections.
  TConversion(TSchemaDiff& Diff, TDatabaseType To, const char* Line, TCmpObjSetType Removed);
  bool Ready() const { return M != nullptr; }

  TSchemaDiff& Diff;
  TObjs* M = nullptr;  // the master
  TObjs* T = nullptr;  // the target
  TDatabaseType From = dbAbstract;
  TDatabaseType To = dbAbstract;
  TIBSQLServerVersionType TargetIBVersion = st_Firebird_30;
  TIBSQLServerVersionType MasterIBVersion = st_Firebird_30;
  std::vector<TConstraintRef> Ctrs;
  std::vector<TIndexRef> Idxs;
  // The rules for table and column names that a reference names without
  // the object being in the master (the name is then written by the rule).
  std::function<std::string(const std::string&)> TableRule, ColumnRule;

  // Every table, its columns in order.
  template <typename F>
  void EachColumn(F&& Each) {
    for (int i = 0; i < M->Tbl.Count(); ++i) {
      auto* t = static_cast<TTblData*>(M->Tbl.Objects(i));
      for (int j = 0; j < t->Fields.Count(); ++j) Each(*t, *t->Field(j));
    }
  }
  template <typename T, typename F>
  void Each(rtl::TStringList& List, F&& Do) {
    for (int i = 0; i < List.Count(); ++i) Do(*static_cast<T*>(List.Objects(i)));
  }

  // The domain a column was typed by before the conversion; null when none.
  TDmnData* DomainOf(const TFldData& Column) const;
  // The column is the only column of its table's primary key.
  bool SolePrimaryKeyColumn(const TFldData& Column) const;
  // The column was an identity column of the master in any form: an
  // identity, an AUTO_INCREMENT, a SERIAL type or a sequence default.
  static bool IdentityLike(const TFldData& Column);
  // Identity-like columns become the target's identity form (Identity, or
  // AUTO_INCREMENT for MySQL on a sole primary-key column), their sequence
  // default removed; Supported false drops the identity.
  void ConvertIdentity(TFldData& Column, bool Supported) const;

  // Default constraints with columns become the default of their first
  // column (outer parentheses removed) and leave the collection.
  void FoldDefaultConstraints();
  // Marks an object left out of the conversion (freed at the end).
  void LeaveOut(TDbObj* Obj) { FOut.insert(Obj); }
  bool IsOut(const TDbObj* Obj) const { return FOut.count(const_cast<TDbObj*>(Obj)) != 0; }

  // The names each table, column, domain and index name had, for messages.
  std::string OriginalName(const TDbObj* Obj) const;

  // The finishing steps, in order: the target's spelling where names pair
  // without regard to case, the references written from the snapshot, every
  // list filed under the new keys with two objects of one key reported, and
  // the master's kind set again.
  void Finish();

 private:
  void TakeSnapshot();
  TTblData* FindTable(const std::string& Name, const std::string& Schema, const std::string& Creator) const;
  void AdoptTargetSpelling();
  void WriteReferences();
  void RekeyColumns();
  void RekeyLists();
  bool Compared(const TDbObj& Obj) const;
  void Collision(const TDbObj& Kept, const TDbObj& Left, const std::string& Key);
  void LeaveOutDependants();
  void FreeLeftOut();
  void RefreshLinkNames();

  std::map<const TDbObj*, std::string> FOriginal;
  std::map<const TFldData*, TDmnData*> FDomains;
  std::set<TDbObj*> FOut;
};

}  // namespace xds::convert
