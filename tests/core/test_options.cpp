// Option classes: published defaults, Clear, copy by Assign, and the
// InterBase / MySQL / ASE text helpers.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/xdsDBOptions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Properties.h"

namespace xds {
namespace {

using rtl::TPersistent;
using rtl::TPropInfo;
using rtl::TPropValue;

// Lets one loop run over unrelated option classes: Make builds a default instance, and Clear hides
// the cast that a base pointer would need.
struct OptionClass {
  const char* Name;
  std::function<std::unique_ptr<TPersistent>()> Make;
  std::function<void(TPersistent&)> Clear;  // empty for classes without Clear
};

// The requires test is resolved at compile time, so a class without Clear still compiles and gets
// an empty function. The static_cast to T holds as long as an entry's Clear is given objects made
// by the same entry.
template <class T>
OptionClass Entry(const char* name, bool hasClear = true) {
  OptionClass c{name, [] { return std::make_unique<T>(); }, nullptr};
  if constexpr (requires(T t) { t.Clear(); })
    if (hasClear) c.Clear = [](TPersistent& o) { static_cast<T&>(o).Clear(); };
  return c;
}

// Built on first use and then shared. A new option class needs an entry here and one in
// PublishedDefaults; the defaults test compares the two sizes.
const std::vector<OptionClass>& AllClasses() {
  static const std::vector<OptionClass> all = {
      Entry<TConnectionOptions>("TConnectionOptions"),
      Entry<TIBCompareOptions>("TIBCompareOptions"),
      Entry<TIBDatabaseOptions>("TIBDatabaseOptions"),
      Entry<TIBServerOptions>("TIBServerOptions"),
      Entry<TIBSchemaDiffOptions>("TIBSchemaDiffOptions"),
      Entry<TIBSQLExecOptions>("TIBSQLExecOptions"),
      Entry<TIBTableDataComparerOptions>("TIBTableDataComparerOptions"),
      Entry<TIBEngineOptions>("TIBEngineOptions"),
      Entry<TMSSQLCompareOptions>("TMSSQLCompareOptions"),
      Entry<TMSSQLDatabaseOptions>("TMSSQLDatabaseOptions"),
      Entry<TMSSQLServerOptions>("TMSSQLServerOptions"),
      Entry<TMySQLCompareOptions>("TMySQLCompareOptions"),
      Entry<TMySQLServerOptions>("TMySQLServerOptions"),
      Entry<TASACompareOptions>("TASACompareOptions"),
      Entry<TASADatabaseOptions>("TASADatabaseOptions"),
      Entry<TASAServerOptions>("TASAServerOptions"),
      Entry<TASECompareOptions>("TASECompareOptions"),
      Entry<TASEDatabaseOptions>("TASEDatabaseOptions"),
      Entry<TASEServerOptions>("TASEServerOptions"),
      Entry<TOracleServerOptions>("TOracleServerOptions"),
      Entry<TPGSQLServerOptions>("TPGSQLServerOptions"),
      Entry<TDB2ServerOptions>("TDB2ServerOptions"),
      Entry<TScriptOptions>("TScriptOptions"),
      Entry<TMySQLTableOptions>("TMySQLTableOptions"),
  };
  return all;
}

// Throws for an unknown name, so a misspelt class in a test table fails loudly instead of being
// skipped.
const OptionClass& ClassNamed(const std::string& name) {
  for (const OptionClass& c : AllClasses())
    if (name == c.Name) return c;
  throw std::runtime_error("no option class " + name);
}

// The published properties and defaults every class must show, written out
// here independently of the tables. An object property's value is its class name.
using Expected = std::vector<std::pair<std::string, TPropValue>>;
// These helpers settle which alternative of TPropValue a literal ends up in. Comparing two
// variants looks at the alternative first, so an integer 0 would not equal false.
TPropValue B(bool v) { return v; }
TPropValue I(std::int64_t v) { return v; }
TPropValue S(const char* v) { return std::string(v); }
// Stored just like S; the separate name marks the entry as the class of a sub-object, not as a
// string default.
TPropValue Obj(const char* cls) { return std::string(cls); }

// Within a class the order counts too, because the test compares the properties position by
// position.
const std::map<std::string, Expected>& PublishedDefaults() {
  static const std::map<std::string, Expected> m = {
      {"TConnectionOptions",
       {{"DatabaseName", S("")}, {"UserName", S("")}, {"Password", S("")}, {"RoleName", S("")},
        {"Port", I(0)}, {"HostName", S("")}, {"Protocol", I(ptTCP)}, {"UseWindowsAuthentication", B(false)},
        {"ConnectionString", S("")}, {"ClientLibrary", S("")}}},
      {"TIBCompareOptions",
       {{"DbCharsetCompare", B(false)}, {"FldCharsetCompare", B(false)}, {"UpdateDescriptionMode", I(udSysTables)},
        {"ModifySystemTables", B(false)}, {"GenerateCOMMIT", B(false)}, {"UseRECONNECT", B(true)},
        {"AllowDataTypeConversion", B(false)}, {"UpdateFieldPosition", B(true)},
        {"ExtractOnlyComparedObjects", B(true)}, {"IgnoreIBEObjects", B(true)}}},
      {"TIBDatabaseOptions", {}},
      {"TIBServerOptions",
       {{"SQLServerVersion", I(st_FireBird_15)}, {"SQLDialect", I(3)}, {"DBCharSet", S("")},
        {"IBCompareOptions", Obj("TIBCompareOptions")}, {"IBDatabaseOptions", Obj("TIBDatabaseOptions")}}},
      {"TIBSchemaDiffOptions",
       {{"SQLServerVersion", I(st_FireBird_15)}, {"IBCompareOptions", Obj("TIBCompareOptions")}}},
      {"TIBSQLExecOptions", {{"SQLServerVersion", I(st_FireBird_15)}, {"IBCompareOptions", Obj("TIBCompareOptions")}}},
      {"TIBTableDataComparerOptions", {{"SQLDialect", I(3)}, {"SQLServerVersion", I(st_FireBird_15)}}},
      {"TIBEngineOptions", {{"SQLDialect", I(3)}, {"SQLServerVersion", I(st_FireBird_15)}, {"DBCharSet", S("")}}},
      {"TMSSQLCompareOptions",
       {{"IgnoreFileGroup", B(false)}, {"IgnoreSysName", B(true)}, {"CaseSensitiveIdentifiers", B(false)},
        {"UpdateColumnPosition", B(false)}}},
      {"TMSSQLDatabaseOptions", {}},
      {"TMSSQLServerOptions",
       {{"SQLServerVersion", I(st_MSSQL2000)}, {"Collation", S("")}, {"DBCharSet", S("")},
        {"MSSQLCompareOptions", Obj("TMSSQLCompareOptions")}}},
      {"TMySQLCompareOptions", {{"CaseSensitiveIdentifiers", B(true)}}},
      {"TMySQLServerOptions",
       {{"SQLServerVersion", I(st_MySQL_5x)}, {"CharSet", S("")}, {"Names", S("")},
        {"MySQLCompareOptions", Obj("TMySQLCompareOptions")}}},
      {"TASACompareOptions", {{"CaseSensitiveIdentifiers", B(false)}}},
      {"TASADatabaseOptions", {}},
      {"TASAServerOptions", {{"SQLServerVersion", I(st_ASA9)}, {"ASACompareOptions", Obj("TASACompareOptions")}}},
      {"TASECompareOptions",
       {{"IgnoreFileGroup", B(false)}, {"IgnoreSysName", B(true)}, {"CaseSensitiveIdentifiers", B(false)},
        {"CompareDBOptions", B(true)}}},
      {"TASEDatabaseOptions", {}},
      {"TASEServerOptions", {{"SQLServerVersion", I(st_ASE12)}, {"ASECompareOptions", Obj("TASECompareOptions")}}},
      {"TOracleServerOptions", {{"SQLServerVersion", I(st_Oracle_10x)}}},
      {"TPGSQLServerOptions", {{"SQLServerVersion", I(st_PostgreSQL_8x)}}},
      {"TDB2ServerOptions", {{"SQLServerVersion", I(st_DB2_8x)}}},
      {"TScriptOptions",
       {{"GenerateScript", B(true)}, {"Connect", B(true)}, {"SQLDialect", B(true)}, {"DBCharSet", B(true)},
        {"LocalSQL", B(false)}, {"FloatFormat", S("")}, {"DateFormat", S("")}, {"TimeFormat", S("")},
        {"DateTimeFormat", S("")}}},
      {"TMySQLTableOptions", {}},
  };
  return m;
}

TEST(OptionDefaults, EveryPublishedPropertyHasItsListedDefault) {
  ASSERT_EQ(AllClasses().size(), PublishedDefaults().size());
  for (const OptionClass& c : AllClasses()) {
    SCOPED_TRACE(c.Name);
    auto obj = c.Make();
    EXPECT_STREQ(obj->ClassName(), c.Name);
    const Expected& want = PublishedDefaults().at(c.Name);
    std::vector<const TPropInfo*> props = obj->PublishedProperties().All();
    // Has to stop the test here, as the loop below indexes want with the position in props.
    ASSERT_EQ(props.size(), want.size());
    for (size_t i = 0; i < props.size(); ++i) {
      const TPropInfo& p = *props[i];
      SCOPED_TRACE(p.Name);
      EXPECT_EQ(p.Name, want[i].first);
      TPropValue v = p.Get(*obj);
      // A sub-object has no default to compare. Its class is checked twice instead, on the
      // instance the constructor made and on the type name declared in the property table.
      if (p.Kind == rtl::pkObject) {
        TPersistent* sub = std::get<TPersistent*>(v);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(std::string(sub->ClassName()), std::get<std::string>(want[i].second));
        EXPECT_EQ(p.TypeName, std::get<std::string>(want[i].second));
      } else {
        ASSERT_TRUE(p.HasDefault);
        // The default is stated in the property table and set again by the constructor. Checking
        // both against the list keeps the two from drifting apart.
        EXPECT_EQ(p.Default, want[i].second) << "declared default";
        EXPECT_EQ(v, want[i].second) << "constructed value";
      }
    }
  }
}

// A value different from the default for every published property, sub-objects included.
void Dirty(TPersistent& o) {
  // Booleans are flipped, strings become X plus the property name, and numbers become 1, or 2
  // where they were 1: SQLDialect goes from 3 to 1, Port from 0 to 1. Strings differ per property,
  // so a copy into the wrong one shows up. Writers may alter a value, as the upper-casing
  // DBCharSet does, so the tests read the result back with Flatten.
  for (const TPropInfo* p : o.PublishedProperties().All()) {
    TPropValue v = p->Get(o);
    switch (p->Kind) {
      case rtl::pkBoolean: p->Set(o, !std::get<bool>(v)); break;
      case rtl::pkString: p->Set(o, std::string("X") + p->Name); break;
      // The sub-object is changed in place and stays owned by its parent; no pointer is replaced.
      case rtl::pkObject: Dirty(*std::get<TPersistent*>(v)); break;
      default: p->Set(o, std::get<std::int64_t>(v) == 1 ? std::int64_t{2} : std::int64_t{1}); break;
    }
  }
}

// Published values of o as "Class.Prop" -> value, sub-objects flattened.
void Flatten(const TPersistent& o, std::map<std::string, TPropValue>& out) {
  // Keys use the class of the object that holds the value, not the path to it: UseRECONNECT inside
  // a TIBServerOptions is stored as TIBCompareOptions.UseRECONNECT. Two sub-objects of the same
  // class under one root would overwrite each other.
  for (const TPropInfo* p : o.PublishedProperties().All()) {
    TPropValue v = p->Get(o);
    if (p->Kind == rtl::pkObject)
      Flatten(*std::get<TPersistent*>(v), out);
    else
      out[std::string(o.ClassName()) + "." + p->Name] = v;
  }
}
// Convenience form that starts with an empty map; the other overload fills a given map, as the
// recursion needs.
std::map<std::string, TPropValue> Flatten(const TPersistent& o) {
  std::map<std::string, TPropValue> m;
  Flatten(o, m);
  return m;
}

TEST(OptionClear, RestoresDefaultsExceptTheKeptValues) {
  // Published properties that Clear leaves alone, and those it sets to a non-default value.
  const std::set<std::string> keeps = {
      "TIBCompareOptions.ModifySystemTables", "TIBCompareOptions.GenerateCOMMIT",
      "TIBCompareOptions.AllowDataTypeConversion", "TIBServerOptions.SQLServerVersion",
      "TIBSchemaDiffOptions.SQLServerVersion", "TIBSQLExecOptions.SQLServerVersion",
      "TIBTableDataComparerOptions.SQLServerVersion", "TIBEngineOptions.SQLServerVersion",
      "TMSSQLCompareOptions.UpdateColumnPosition"};
  // Protocol is constructed as ptTCP but cleared to ptLocal, so Clear and the constructor differ
  // here.
  const std::map<std::string, TPropValue> overrides = {{"TConnectionOptions.Protocol", I(ptLocal)}};
  for (const OptionClass& c : AllClasses()) {
    if (!c.Clear) continue;
    SCOPED_TRACE(c.Name);
    auto fresh = c.Make();
    // Three states are compared: a fresh instance for the defaults, the changed values recorded
    // before Clear, and the values after it. Only the recorded ones can show that a kept value was
    // left alone.
    auto obj = c.Make();
    Dirty(*obj);
    auto dirty = Flatten(*obj);
    c.Clear(*obj);
    auto defaults = Flatten(*fresh);
    // Sub-objects are flattened as well, so this also proves that clearing an owner reaches the
    // options it owns.
    for (const auto& [key, value] : Flatten(*obj)) {
      SCOPED_TRACE(key);
      if (keeps.count(key))
        EXPECT_EQ(value, dirty.at(key));
      else if (overrides.count(key))
        EXPECT_EQ(value, overrides.at(key));
      else
        EXPECT_EQ(value, defaults.at(key));
    }
  }
  // Only these two classes have no Clear.
  EXPECT_FALSE(ClassNamed("TScriptOptions").Clear);
  EXPECT_FALSE(ClassNamed("TMySQLTableOptions").Clear);
}

// Covers plain members that the property tables do not list and that the generic loop above
// therefore cannot see.
TEST(OptionClear, DatabaseFactsAndCredentials) {
  TConnectionOptions co;
  co.DBUserName = "u";
  co.DBPassword = "p";
  co.DBRoleName = "r";
  co.Clear();
  // Joining the strings checks them in one go, as the result is empty only if each part is.
  EXPECT_EQ(co.DBUserName + co.DBPassword + co.DBRoleName, "");
  EXPECT_EQ(co.Protocol, ptLocal);

  TIBServerOptions ib;
  TIBDatabaseOptions* f = ib.GetIBDatabaseOptions();
  f->ServerVersion = "WI-V3";
  f->ServerImplementation = "impl";
  // All ten numbers get the same positive value, so one that Clear missed would show up as at
  // least 7 in the sum below.
  f->ODSMajorVersion = f->ODSMinorVersion = f->PageSize = f->ForcedWrites = f->SweepInterval = 7;
  f->ReadOnly = f->NumBuffers = f->DBImplementationNo = f->DBImplementationClass = f->DBSQLDialect = 7;
  ib.Clear();
  EXPECT_EQ(f->ServerVersion + f->ServerImplementation, "");
  EXPECT_EQ(f->ODSMajorVersion + f->ODSMinorVersion + f->PageSize + f->ForcedWrites + f->SweepInterval +
                f->ReadOnly + f->NumBuffers + f->DBImplementationNo + f->DBImplementationClass + f->DBSQLDialect,
            0);

  TMSSQLServerOptions ms;
  TMSSQLDatabaseOptions* md = ms.GetMSSQLDatabaseOptions();
  md->Collation = "Latin1";
  md->AnsiNullDefault = md->AnsiNulls = md->QuotedIdentifier = md->RecursiveTriggers = true;
  md->VersionNumber = 611;
  // Set to a value that Clear has to leave alone, while VersionNumber next to it goes back to 0.
  md->CompatibilityLevel = 90;
  ms.Clear();
  EXPECT_EQ(md->Collation, "");
  EXPECT_FALSE(md->AnsiNullDefault || md->AnsiNulls || md->QuotedIdentifier || md->RecursiveTriggers);
  EXPECT_EQ(md->VersionNumber, 0);
  EXPECT_EQ(md->CompatibilityLevel, 90) << "compatibility level keeps its value";

  TASAServerOptions asa;
  asa.GetASADatabaseOptions()->Statistics = 3;
  asa.GetASADatabaseOptions()->DateOrder = "YMD";
  asa.Clear();
  EXPECT_EQ(asa.GetASADatabaseOptions()->Statistics, 0);
  EXPECT_EQ(asa.GetASADatabaseOptions()->DateOrder, "");

  TASEServerOptions ase;
  TASEDatabaseOptions* ad = ase.GetASEDatabaseOptions();
  ad->ServerText = ad->OptionsText = ad->SizeText = ad->OwnerText = ad->CreatedText = ad->NameText = "t";
  ad->DBID = ad->Status = 4;
  for (bool& b : ad->Flags) b = true;
  // Sets bits 2 and 9 of the option set, a mask of 4 + 512 = 516, which must survive Clear
  // although Flags are all reset.
  ad->DBOptions.Include(2).Include(9);
  ase.Clear();
  EXPECT_EQ(ad->ServerText + ad->OptionsText + ad->SizeText + ad->OwnerText + ad->CreatedText + ad->NameText, "");
  EXPECT_EQ(ad->DBID + ad->Status, 0);
  for (bool b : ad->Flags) EXPECT_FALSE(b);
  EXPECT_EQ(ad->DBOptions.Mask(), (1u << 2) | (1u << 9)) << "DBOptions keeps its value";
}

TEST(OptionAssign, CopiesEveryPublishedValueBothWays) {
  for (const OptionClass& c : AllClasses()) {
    // This class cannot be assigned even from its own kind; that case is tested with the other
    // failing pairs below.
    if (std::string(c.Name) == "TMySQLTableOptions") continue;
    SCOPED_TRACE(c.Name);
    auto src = c.Make();
    Dirty(*src);
    auto viaAssign = c.Make();
    // Assign pulls the values into the receiver and AssignTo pushes them out. Both are tested,
    // since a class could support one direction and miss something in the other.
    viaAssign->Assign(src.get());
    EXPECT_EQ(Flatten(*viaAssign), Flatten(*src));
    auto viaAssignTo = c.Make();
    src->AssignTo(viaAssignTo.get());
    EXPECT_EQ(Flatten(*viaAssignTo), Flatten(*src));
  }
}

TEST(OptionAssign, CopiesFactsAndKeepsSubObjectsOwned) {
  TIBServerOptions src;
  src.GetIBCompareOptions()->UseRECONNECT = false;
  src.GetIBDatabaseOptions()->PageSize = 8192;
  src.GetIBDatabaseOptions()->ServerVersion = "WI-V3.0";
  // Stored as UTF8 by the writer, and this is the form the copy below must show.
  src.SetDBCharSet("utf8");
  TIBSchemaDiffOptions dst;  // a class of the same family accepts it
  // The two classes share the compare options and database facts, and both are copied, along with
  // a character set that TIBSchemaDiffOptions does not publish.
  dst.Assign(&src);
  EXPECT_FALSE(dst.GetIBCompareOptions()->UseRECONNECT);
  EXPECT_EQ(dst.GetIBDatabaseOptions()->PageSize, 8192);
  EXPECT_EQ(dst.GetIBDatabaseOptions()->ServerVersion, "WI-V3.0");
  EXPECT_EQ(dst.GetDBCharSet(), "UTF8");
  // Each object has to keep its own sub-object. Taking over the pointer would give it two owners
  // and let later changes in src show through.
  EXPECT_NE(dst.GetIBCompareOptions(), src.GetIBCompareOptions());
  src.GetIBCompareOptions()->UseRECONNECT = true;
  EXPECT_FALSE(dst.GetIBCompareOptions()->UseRECONNECT) << "copied by value, not shared";

  // Writers of owned sub-objects copy too.
  TIBCompareOptions cmp;
  cmp.GenerateCOMMIT = true;
  // The setter copies the values, so cmp may be a local and may change afterwards without any
  // effect on dst.
  dst.SetIBCompareOptions(&cmp);
  cmp.GenerateCOMMIT = false;
  EXPECT_TRUE(dst.GetIBCompareOptions()->GenerateCOMMIT);

  TConnectionOptions co, co2;
  co.DBUserName = "du";
  co.DBPassword = "dp";
  co.DBRoleName = "dr";
  co2.Assign(&co);
  // The parts join to "du" + "dp" + "dr", which shows that each value arrived in its own member.
  EXPECT_EQ(co2.DBUserName + co2.DBPassword + co2.DBRoleName, "dudpdr");

  TMSSQLServerOptions ms, ms2;
  ms.GetMSSQLDatabaseOptions()->CompatibilityLevel = 80;
  ms.GetMSSQLDatabaseOptions()->AnsiNulls = true;
  ms2.Assign(&ms);
  EXPECT_EQ(ms2.GetMSSQLDatabaseOptions()->CompatibilityLevel, 80);
  EXPECT_TRUE(ms2.GetMSSQLDatabaseOptions()->AnsiNulls);

  TASEServerOptions ase, ase2;
  // The option set, the flags and the texts are separate kinds of members outside the property
  // table, so one of each is checked.
  ase.GetASEDatabaseOptions()->DBOptions.Include(14);
  ase.GetASEDatabaseOptions()->Flags[4] = true;
  ase.GetASEDatabaseOptions()->SizeText = "20 MB";
  ase2.Assign(&ase);
  EXPECT_TRUE(ase2.GetASEDatabaseOptions()->DBOptions.Contains(14));
  EXPECT_TRUE(ase2.GetASEDatabaseOptions()->Flags[4]);
  EXPECT_EQ(ase2.GetASEDatabaseOptions()->SizeText, "20 MB");

  TASAServerOptions asa, asa2;
  asa.GetASADatabaseOptions()->DateOrder = "DMY";
  asa2.Assign(&asa);
  EXPECT_EQ(asa2.GetASADatabaseOptions()->DateOrder, "DMY");
}

TEST(OptionAssign, AnotherClassFailsWithTheFrameworkError) {
  // Source and Dest are looked up by name with ClassNamed. The message names the class of both
  // ends, with "nil" for a missing source.
  struct Case {
    const char* Source;  // nullptr: assign nil
    const char* Dest;
    const char* Message;
  } cases[] = {
      {"TMSSQLServerOptions", "TIBServerOptions", "Cannot assign a TMSSQLServerOptions to a TIBServerOptions."},
      {"TIBCompareOptions", "TIBServerOptions", "Cannot assign a TIBCompareOptions to a TIBServerOptions."},
      {"TMSSQLCompareOptions", "TASECompareOptions",
       "Cannot assign a TMSSQLCompareOptions to a TASECompareOptions."},
      {"TIBServerOptions", "TConnectionOptions", "Cannot assign a TIBServerOptions to a TConnectionOptions."},
      {"TOracleServerOptions", "TPGSQLServerOptions",
       "Cannot assign a TOracleServerOptions to a TPGSQLServerOptions."},
      {"TMySQLTableOptions", "TMySQLTableOptions", "Cannot assign a TMySQLTableOptions to a TMySQLTableOptions."},
      {nullptr, "TScriptOptions", "Cannot assign a nil to a TScriptOptions."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    auto dst = ClassNamed(c.Dest).Make();
    std::unique_ptr<TPersistent> src = c.Source ? ClassNamed(c.Source).Make() : nullptr;
    try {
      dst->Assign(src.get());
      // Reached only if Assign did not throw. ADD_FAILURE records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << "no error";
    } catch (const rtl::EConvertError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    // With a nil source there is no object to call AssignTo on. Otherwise the push direction must
    // fail with the same text, source named first.
    if (src) {
      try {
        src->AssignTo(dst.get());
        ADD_FAILURE() << "no error from AssignTo";
      } catch (const rtl::EConvertError& e) {
        EXPECT_STREQ(e.what(), c.Message);
      }
    }
  }
  // A sub-object writer given another class fails the same way, through the property table.
  TIBServerOptions ib;
  TMSSQLCompareOptions wrong;
  const TPropInfo* p = ib.PublishedProperties().Find("IBCompareOptions");
  ASSERT_NE(p, nullptr);
  // The cast to the base pointer picks the object alternative of the value. The wrong class is
  // noticed only at run time, so the setter behind the property has to reject it.
  EXPECT_THROW(p->Set(ib, static_cast<TPersistent*>(&wrong)), rtl::EConvertError);
}

TEST(IBServerOptions, VersionNames) {
  // Indexed by the numeric value of the version type, so the order of this list pins the order of
  // the enum.
  const char* names[] = {"InterBase 4.x", "InterBase 5.x", "InterBase 6.x", "FireBird 1.x", "Yaffil 1.x",
                         "FireBird 1.5",  "InterBase 7.x", "InterBase 7.5", "FireBird 2.0", "FireBird 2.1",
                         "FireBird 2.5",  "FireBird 3.0",  "FireBird 4.0",  "InterBase 2020"};
  for (int i = 0; i <= st_InterBase_2020; ++i)
    EXPECT_EQ(IBVersionName(static_cast<TIBSQLServerVersionType>(i)), names[i]);
  EXPECT_EQ(IBVersionName(st_Yaffil_1x), "Yaffil 1.x");
  // One past the last known version: the name is empty, and the table is not read beyond its end.
  EXPECT_EQ(IBVersionName(static_cast<TIBSQLServerVersionType>(14)), "");
}

// For InterBase 5 the answer depends on the ODS major version of the database: 9 is too old, 10 is
// enough, and 0, meaning no facts were read, counts as no. InterBase 6 and 2020 say yes even with
// 0.
TEST(IBServerOptions, SupportsDialect3) {
  struct Case {
    TIBSQLServerVersionType Version;
    int ODS;
    bool Want;
  } cases[] = {{st_InterBase_5x, 0, false}, {st_InterBase_5x, 9, false}, {st_InterBase_5x, 10, true},
               {st_InterBase_6x, 0, true},  {st_InterBase_4x, 0, false}, {st_InterBase_2020, 0, true}};
  for (const Case& c : cases) {
    TIBServerOptions o;
    o.SQLServerVersion = c.Version;
    o.GetIBDatabaseOptions()->ODSMajorVersion = c.ODS;
    EXPECT_EQ(o.SupportsDialect3(), c.Want) << int(c.Version) << " ODS " << c.ODS;
  }
}

TEST(IBServerOptions, SetNamesAndDialectStatements) {
  struct Case {
    const char* CharSet;
    const char* Stored;
    const char* Statement;
  } cases[] = {{"", "", ""},
               {"none", "NONE", ""},
               {"win1252", "WIN1252", "SET NAMES WIN1252"},
               {"utf8\xc3\xa4", "UTF8\xc3\xa4", "SET NAMES UTF8\xc3\xa4"}};  // A-Z only
  // NONE is stored like any other character set but gives no statement, just as an empty one does.
  for (const Case& c : cases) {
    TIBServerOptions o;
    o.SetDBCharSet(c.CharSet);
    EXPECT_EQ(o.GetDBCharSet(), c.Stored);
    EXPECT_EQ(o.SetNamesStatement(), c.Statement);
  }
  TIBEngineOptions e;  // the property table goes through the writer
  // Setting through the property must give the same upper-cased value as calling SetDBCharSet, so
  // the table may not write the member directly.
  e.PublishedProperties().Find("DBCharSet")->Set(e, std::string("iso8859_1"));
  EXPECT_EQ(e.GetDBCharSet(), "ISO8859_1");

  TIBServerOptions o;
  // The statement appears for the default dialect 3; with dialect 1 the text is empty, so a caller
  // must be ready for an empty string.
  EXPECT_EQ(o.SetDialectStatement(), "SET SQL DIALECT 3");
  o.SQLDialect = 1;
  EXPECT_EQ(o.SetDialectStatement(), "");
}

// Without a database name there is no statement at all. User and role are added independently,
// each only when it is set, so a role can appear without a user.
TEST(IBServerOptions, ConnectStatement) {
  struct Case {
    const char* Db;
    const char* User;
    const char* Password;
    const char* Role;
    const char* Want;
  } cases[] = {
      {"", "SYSDBA", "secret", "R", ""},
      {"/db/a.fdb", "", "secret", "", "CONNECT '/db/a.fdb'"},
      {"/db/a.fdb", "SYSDBA", "secret", "", "CONNECT '/db/a.fdb' USER 'SYSDBA'"},
      {"/db/a.fdb", "SYSDBA", "secret", "ADMIN", "CONNECT '/db/a.fdb' USER 'SYSDBA' ROLE 'ADMIN'"},
      {"/db/a.fdb", "", "", "ADMIN", "CONNECT '/db/a.fdb' ROLE 'ADMIN'"},
      // Inner quotes are doubled, so a path or name cannot end the literal early.
      {"/db/o'brien.fdb", "x' ROLE 'Y", "", "", "CONNECT '/db/o''brien.fdb' USER 'x'' ROLE ''Y'"},
  };
  // One instance serves all cases, as the statement is built from the connection options passed
  // in.
  TIBServerOptions o;
  for (const Case& c : cases) {
    TConnectionOptions co;
    co.DatabaseName = c.Db;
    co.UserName = c.User;
    co.Password = c.Password;
    co.RoleName = c.Role;
    std::string s = o.ConnectStatement(&co);
    EXPECT_EQ(s, c.Want);
    // Checked for each case, including those with a user: neither the password nor the keyword may
    // get into the statement, because the text can end up in a script.
    EXPECT_EQ(s.find("secret"), std::string::npos);
    EXPECT_EQ(s.find("PASSWORD"), std::string::npos);
  }
  // A null argument gives an empty text, the same result as a missing database name.
  EXPECT_EQ(o.ConnectStatement(nullptr), "");
}

TEST(IBServerOptions, DatabaseInfoComment) {
  TIBServerOptions o;
  // With no facts read there is nothing to report, so not even an empty comment is produced.
  EXPECT_EQ(o.GetDatabaseInfoComment(), "");

  TIBDatabaseOptions* f = o.GetIBDatabaseOptions();
  // With the version as the only known fact, the comment has just that line and closes on the next
  // one; the lines with the numeric facts are left out.
  f->ServerVersion = "LI-V3.0.7";
  EXPECT_EQ(o.GetDatabaseInfoComment(), "/* Server version: LI-V3.0.7 \r\n*/");

  // 2,000,000 buffers of 16 Kb: the cache size overflows 32 bits before the division.
  f->DBSQLDialect = 3;
  f->ODSMajorVersion = 12;
  f->ODSMinorVersion = 0;
  f->ForcedWrites = 1;
  f->SweepInterval = 20000;
  // 16384 bytes times 2,000,000 pages is 32,768,000,000 bytes, and divided by 1024 that gives the
  // 32000000 Kb expected below.
  f->PageSize = 16384;
  f->NumBuffers = 2000000;
  f->ReadOnly = 0;
  EXPECT_EQ(o.GetDatabaseInfoComment(),
            "/* Server version: LI-V3.0.7 \r\n"
            "   SQLDialect: 3. ODS: 12.0. Forced writes: On. Sweep inteval: 20000.\r\n"
            "   Page size: 16384. Cache pages: 2000000 (32000000 Kb). Read-only: False. */");

  // Without the version the comment opens with the dialect line instead. The cache is now 75 *
  // 4096 / 1024 = 300 Kb, and both yes/no facts are reversed to show their other wording.
  f->ServerVersion.clear();
  f->ForcedWrites = 0;
  f->ReadOnly = 1;
  f->NumBuffers = 75;
  f->PageSize = 4096;
  EXPECT_EQ(f->DatabaseInfoComment(),
            "/* SQLDialect: 3. ODS: 12.0. Forced writes: Off. Sweep inteval: 20000.\r\n"
            "   Page size: 4096. Cache pages: 75 (300 Kb). Read-only: True. */");
}

TEST(MySQLTableOptions, TableOptionsClauseOrder) {
  // The options are set in exactly the reverse of the order expected in the clause, so the order
  // must come from TableOptionsClause and not from the assignments.
  TMySQLTableOptions t;
  EXPECT_EQ(t.TableOptionsClause(), "");
  t.RowFormat = "DYNAMIC";
  t.Password = "pw";
  t.PackKeys = "1";
  t.MinRows = 1;
  t.MaxRows = 100;
  t.KeyBlockSize = 8;
  t.InsertMethod = "LAST";
  t.IndexDirectory = "/idx";
  t.DelayKeyWrite = 1;
  t.DataDirectory = "/data";
  t.Connection = "mysql://h/db/t";
  // Contains a quote and a backslash. Both are escaped with a backslash here, giving it\'s
  // C:\\dir, unlike the CONNECT statement, where quotes are doubled.
  t.Comment = "it's C:\\dir";
  t.DefaultCollate = "utf8_bin";
  t.Checksum = 1;
  t.SetDefaultCharset("utf8");
  t.AvgRowLength = 10;
  t.Engine = "InnoDB";
  EXPECT_EQ(t.DefaultCharset, "utf8");
  EXPECT_EQ(t.TableOptionsClause(),
            "\r\nENGINE=InnoDB\r\nAVG_ROW_LENGTH=10\r\nDEFAULT CHARSET=utf8\r\nCHECKSUM=1"
            "\r\nDEFAULT COLLATE=utf8_bin\r\nCOMMENT='it\\'s C:\\\\dir'\r\nCONNECTION='mysql://h/db/t'"
            "\r\nDATA DIRECTORY='/data'\r\nDELAY_KEY_WRITE=1\r\nINDEX DIRECTORY='/idx'\r\nINSERT_METHOD=LAST"
            "\r\nKEY_BLOCK_SIZE=8\r\nMAX_ROWS=100\r\nMIN_ROWS=1\r\nPACK_KEYS=1\r\nPASSWORD='pw'"
            "\r\nROW_FORMAT=DYNAMIC");

  // Numbers at or below 0 are left out; AVG_ROW_LENGTH only at 0.
  TMySQLTableOptions n;
  // The one number whose test is "not 0" and not "above 0", so -1 is written out, while the same
  // value in the five members below is left out.
  n.AvgRowLength = -1;
  n.Checksum = n.DelayKeyWrite = n.KeyBlockSize = n.MaxRows = n.MinRows = -1;
  EXPECT_EQ(n.TableOptionsClause(), "\r\nAVG_ROW_LENGTH=-1");
}

// The index is the option's position from 0 to 14. Both ends are tested from outside with 15 and
// -1, which give an empty name.
TEST(ASEDatabaseOptions, OptionNames) {
  struct Case {
    int Index;
    const char* Name;
  } cases[] = {{0, "abort tran on log full"},
               {2, "async log service"},
               {7, "identity in nonunique index"},
               {9, "no free space acctg"},
               {11, "select into/bulkcopy/pllsort"},
               {14, "unique auto_identity index"},
               {15, ""},
               {-1, ""}};
  for (const Case& c : cases) EXPECT_EQ(TASEDatabaseOptions::OptionName(c.Index), c.Name) << c.Index;
}

}  // namespace
}  // namespace xds
