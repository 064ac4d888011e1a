// What a MySQL or MariaDB server makes of a script: the implied sizes and
// names a script side takes before pairing, and the server's spelling of
// expressions that mean the same, taken after pairing (xdsMySQLServerForms.h).
#include "schema/xdsMySQLServerForms.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/rtl/Text.h"
#include "schema/xdsCtrData.h"
#include "schema/xdsFldData.h"
#include "schema/xdsIdxData.h"
#include "schema/xdsTblData.h"
#include "schema/xdsViwData.h"

namespace xds {

namespace {

enum TTokKind { tkWord, tkNumber, tkLiteral, tkPunct };

struct TTok {
  TTokKind Kind;
  std::string Text;
};

bool WordChar(unsigned char C) { return std::isalnum(C) != 0 || C == '_' || C == '$' || C >= 0x80; }

// The server writes these functions by another name, always with "()".
std::string ServerFunctionName(const std::string& Upper) {
  if (Upper == "NOW" || Upper == "LOCALTIME" || Upper == "LOCALTIMESTAMP" || Upper == "CURRENT_TIMESTAMP")
    return "CURRENT_TIMESTAMP";
  if (Upper == "CURRENT_DATE" || Upper == "CURDATE") return "CURDATE";
  if (Upper == "CURRENT_TIME" || Upper == "CURTIME") return "CURTIME";
  return std::string();
}

std::vector<TTok> Tokens(std::string_view S) {
  std::vector<TTok> r;
  size_t i = 0;
  while (i < S.size()) {
    const unsigned char c = static_cast<unsigned char>(S[i]);
    if (std::isspace(c) != 0) {
      ++i;
    } else if (c == '/' && i + 1 < S.size() && S[i + 1] == '*') {
      const size_t end = S.find("*/", i + 2);
      i = end == std::string_view::npos ? S.size() : end + 2;
    } else if (c == '`') {
      std::string name;
      for (++i; i < S.size(); ++i) {
        if (S[i] == '`') {
          if (i + 1 < S.size() && S[i + 1] == '`') {
            name += '`';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        name += S[i];
      }
      r.push_back({tkWord, rtl::UpperCase(name)});
    } else if (c == '\'' || c == '"') {
      // A literal, written again between single quotes.
      std::string value;
      for (++i; i < S.size(); ++i) {
        if (S[i] == '\\' && i + 1 < S.size()) {
          value += S[i];
          value += S[++i];
        } else if (S[i] == static_cast<char>(c) && i + 1 < S.size() && S[i + 1] == static_cast<char>(c)) {
          value += S[++i];
        } else if (S[i] == static_cast<char>(c)) {
          ++i;
          break;
        } else {
          value += S[i];
        }
      }
      r.push_back({tkLiteral, rtl::QuotedStr(value)});
    } else if (std::isdigit(c) != 0) {
      size_t j = i;
      while (j < S.size() && (WordChar(static_cast<unsigned char>(S[j])) || S[j] == '.')) ++j;
      r.push_back({tkNumber, rtl::UpperCase(std::string(S.substr(i, j - i)))});
      i = j;
    } else if (WordChar(c)) {
      size_t j = i;
      while (j < S.size() && WordChar(static_cast<unsigned char>(S[j]))) ++j;
      r.push_back({tkWord, rtl::UpperCase(std::string(S.substr(i, j - i)))});
      i = j;
    } else {
      r.push_back({tkPunct, std::string(1, static_cast<char>(c))});
      ++i;
    }
  }
  return r;
}

bool Is(const std::vector<TTok>& T, size_t I, TTokKind Kind, const char* Text = nullptr) {
  return I < T.size() && T[I].Kind == Kind && (Text == nullptr || T[I].Text == Text);
}

// True when the "(" at First closes at Last.
bool Encloses(const std::vector<TTok>& T, size_t First, size_t Last) {
  int depth = 0;
  for (size_t i = First; i <= Last; ++i) {
    if (Is(T, i, tkPunct, "(")) ++depth;
    if (Is(T, i, tkPunct, ")") && --depth == 0) return i == Last;
  }
  return false;
}

bool IsIntegerType(std::uint8_t T) { return T == 8 || T == 51 || T == 58 || T == 1 || T == 2; }

// The width the server reports for an integer (or YEAR) declared without one.
std::int32_t ImpliedWidth(const TFldData& F) {
  const bool u = F.Unsigned;
  switch (F.DataType) {
    case 8: return u ? 3 : 4;
    case 51: return u ? 5 : 6;
    case 58: return u ? 8 : 9;
    case 1: return u ? 10 : 11;
    case 2: return 20;
    case 59: return 4;
    default: return 0;
  }
}

template <class T, class F>
void Each(const rtl::TStringList& L, F Do) {
  for (int i = 0; i < L.Count(); ++i)
    if (auto* o = dynamic_cast<T*>(static_cast<TDbObj*>(L.Objects(i)))) Do(*o);
}

// The live server reports integer display widths (MariaDB, MySQL before
// 8.0.19): some integer column has one, or there is none to tell.
bool ReportsWidths(const TObjs& Live) {
  bool any = false, width = false;
  Each<TTblData>(Live.Tbl, [&](TTblData& T) {
    for (int i = 0; i < T.Fields.Count(); ++i)
      if (IsIntegerType(T.Field(i)->DataType)) {
        any = true;
        if (T.Field(i)->Precision > 0) width = true;
      }
  });
  return width || !any;
}

bool SameColumns(const rtl::TStringList& A, const rtl::TStringList& B) {
  if (A.Count() != B.Count()) return false;
  for (int i = 0; i < A.Count(); ++i)
    if (!rtl::SameText(A.Strings(i), B.Strings(i))) return false;
  return true;
}

// The live constraint an unnamed script constraint stands for: a check of
// the same table meaning the same, a foreign key of the same columns and
// references.
const TCtrData* LiveCounterpart(const TCtrData& C, const TObjs& Live) {
  const TCtrData* found = nullptr;
  Each<TCtrData>(Live.Ctr, [&](TCtrData& L) {
    if (found != nullptr || L.ConstraintType != C.ConstraintType || !rtl::SameText(L.TableName, C.TableName))
      return;
    if (C.ConstraintType == ctCheck && MySQLComparableText(L.Body) == MySQLComparableText(C.Body)) found = &L;
    if (C.ConstraintType == ctForeignKey && SameColumns(L.Fields, C.Fields) &&
        rtl::SameText(L.RefTableName, C.RefTableName) && SameColumns(L.RefFields, C.RefFields))
      found = &L;
  });
  return found;
}

void Rekey(TObjs& Objs, rtl::TStringList& L) {
  L.SetSorted(false);
  for (int i = 0; i < L.Count(); ++i) L.SetString(i, static_cast<TDbObj*>(L.Objects(i))->GetKeyName());
  L.SetSorted(true);
  Objs.InvalidateIndexes();
}

bool IsNumber(const std::string& S, double& V) {
  if (S.empty()) return false;
  char* end = nullptr;
  V = std::strtod(S.c_str(), &end);
  return end == S.c_str() + S.size();
}

// Two defaults mean the same: the same comparable text, or the same number
// (the server writes 0.00 for a DECIMAL(5,2) default of 0, 5 for '5').
bool SameDefault(const std::string& A, const std::string& B) {
  if (MySQLComparableText(A) == MySQLComparableText(B)) return true;
  auto unquoted = [](std::string S) {
    if (S.size() >= 2 && S.front() == '\'' && S.back() == '\'') S = S.substr(1, S.size() - 2);
    return S;
  };
  double a = 0, b = 0;
  return IsNumber(unquoted(A), a) && IsNumber(unquoted(B), b) && a == b;
}

}  // namespace

std::string MySQLComparableText(std::string_view Text, bool View) {
  std::vector<TTok> t = Tokens(Text);
  // NOW, CURRENT_TIMESTAMP, ... as the server writes them.
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].Kind != tkWord) continue;
    const std::string name = ServerFunctionName(t[i].Text);
    if (name.empty()) continue;
    t[i].Text = name;
    if (!Is(t, i + 1, tkPunct, "(")) t.insert(t.begin() + static_cast<std::ptrdiff_t>(i) + 1, {{tkPunct, "("}, {tkPunct, ")"}});
  }
  while (t.size() >= 2 && Is(t, 0, tkPunct, "(") && Encloses(t, 0, t.size() - 1)) {
    t.pop_back();
    t.erase(t.begin());
  }
  if (View) {
    // COUNT(*) is written COUNT(0).
    for (size_t i = 0; i + 3 < t.size(); ++i)
      if (Is(t, i, tkWord, "COUNT") && Is(t, i + 1, tkPunct, "(") && Is(t, i + 2, tkPunct, "*") &&
          Is(t, i + 3, tkPunct, ")"))
        t[i + 2] = {tkNumber, "0"};
    // The server encloses a FROM list with joins and each ON condition in
    // parentheses: dropped where they hold the whole list or condition.
    auto matching = [&](size_t Open) {
      int depth = 0;
      for (size_t i = Open; i < t.size(); ++i) {
        if (Is(t, i, tkPunct, "(")) ++depth;
        if (Is(t, i, tkPunct, ")") && --depth == 0) return i;
      }
      return t.size();
    };
    auto endsClause = [&](size_t I, bool On) {
      if (I >= t.size() || Is(t, I, tkPunct, ")")) return true;
      if (t[I].Kind != tkWord) return false;
      for (const char* w : {"WHERE", "GROUP", "ORDER", "HAVING", "LIMIT", "UNION", "WINDOW"})
        if (t[I].Text == w) return true;
      if (On)
        for (const char* w : {"JOIN", "LEFT", "RIGHT", "INNER", "CROSS", "NATURAL", "STRAIGHT_JOIN"})
          if (t[I].Text == w) return true;
      return false;
    };
    for (size_t i = 1; i < t.size(); ++i) {
      if (!Is(t, i, tkPunct, "(") || !(Is(t, i - 1, tkWord, "FROM") || Is(t, i - 1, tkWord, "ON"))) continue;
      const size_t close = matching(i);
      if (close >= t.size() || Is(t, i + 1, tkWord, "SELECT") || !endsClause(close + 1, Is(t, i - 1, tkWord, "ON")))
        continue;
      t.erase(t.begin() + static_cast<std::ptrdiff_t>(close));
      t.erase(t.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
    }
    for (size_t i = 0; i + 2 < t.size();) {
      if (Is(t, i, tkWord) && Is(t, i + 1, tkPunct, ".") && Is(t, i + 2, tkWord))
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      else
        ++i;
    }
    for (size_t i = 1; i + 1 < t.size();) {
      if (Is(t, i, tkWord, "AS") && Is(t, i - 1, tkWord) && Is(t, i + 1, tkWord) && t[i - 1].Text == t[i + 1].Text)
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      else
        ++i;
    }
  }
  std::string r;
  for (size_t i = 0; i < t.size(); ++i) {
    const bool wordy = t[i].Kind == tkWord || t[i].Kind == tkNumber;
    if (i > 0 && wordy && (t[i - 1].Kind == tkWord || t[i - 1].Kind == tkNumber)) r += ' ';
    r += t[i].Text;
  }
  return r;
}

void CompleteMySQLScriptSide(TObjs& Script, const TObjs& Live) {
  const bool widths = ReportsWidths(Live);
  Each<TTblData>(Script.Tbl, [&](TTblData& T) {
    for (int i = 0; i < T.Fields.Count(); ++i) {
      TFldData& f = *T.Field(i);
      if (f.ZeroFill) f.Unsigned = true;
      if (f.DataType == 43) f.DataType = 44;  // NUMERIC is DECIMAL
      if (f.Precision == 0) {
        if (f.DataType == 44) f.Precision = 10;
        if (f.DataType == 69) f.Precision = 1;
        if (widths) f.Precision = std::max(f.Precision, ImpliedWidth(f));
      }
    }
  });
  std::vector<TCtrData*> uniques;
  Each<TCtrData>(Script.Ctr, [&](TCtrData& C) {
    if (C.ConstraintType == ctPrimaryKey)
      if (TTblData* t = Script.FindTable(C.TableName))
        for (int i = 0; i < C.Fields.Count(); ++i)
          if (auto* f = static_cast<TFldData*>(t->FindField(C.Fields.Strings(i)))) f->Nullable = false;
    if (C.ConstraintType == ctUnique) uniques.push_back(&C);
  });
  // What the table holds an index on, the foreign keys' own indexes coming.
  auto covered = [&](const std::string& Table, const rtl::TStringList& Columns) {
    bool r = false;
    Each<TIdxData>(Script.Idx, [&](TIdxData& X) {
      if (rtl::SameText(X.TableName, Table) && LeadingColumns(Columns, X.Fields)) r = true;
    });
    Each<TCtrData>(Script.Ctr, [&](TCtrData& C) {
      if ((C.ConstraintType == ctPrimaryKey || C.ConstraintType == ctUnique) && rtl::SameText(C.TableName, Table) &&
          LeadingColumns(Columns, C.Fields))
        r = true;
    });
    return r;
  };
  auto addIndex = [&](const std::string& Name, const std::string& Table, const rtl::TStringList& Columns,
                      bool Unique) {
    auto x = std::make_unique<TIdxData>(&Script);
    TIdxData* raw = x.get();
    raw->SetObjName(Name);
    raw->TableName = Table;
    raw->Unique = Unique;
    for (int i = 0; i < Columns.Count(); ++i) raw->Fields.Add(Columns.Strings(i));
    if (Script.FindIndex(raw->GetKeyName()) != nullptr) return;
    std::unique_ptr<TDbObj> obj(std::move(x));
    if (!Script.AddObj(obj, true)) return;
    if (TTblData* t = Script.FindTable(Table)) {
      Script.AddDependency(raw, t, std::string(), 0, 0);
      for (int i = 0; i < Columns.Count(); ++i)
        if (t->FindField(Columns.Strings(i)) != nullptr) Script.AddDependency(raw, t, Columns.Strings(i), 0, 0);
    }
  };
  // UNIQUE (...) is a unique index to the server, named by the constraint,
  // else by its index name, else by its first column.
  for (TCtrData* c : uniques) {
    std::string name = !c->GetObjName().empty() ? c->GetObjName() : c->IndexName;
    if (name.empty() && c->Fields.Count() > 0) name = c->Fields.Strings(0);
    rtl::TStringList columns;
    columns.Assign(&c->Fields);
    const std::string table = c->TableName;
    const int at = Script.Ctr.IndexOfObject(c);
    if (at >= 0) delete static_cast<TDbObj*>(Script.Ctr.Extract(at));
    addIndex(name, table, columns, true);
  }
  // A foreign key on columns no index leads gets one, named by the key's
  // written name, else by its first column; unnamed checks and keys take
  // the name the server gave (or gives) them.
  Each<TCtrData>(Script.Ctr, [&](TCtrData& C) {
    if (C.ConstraintType == ctForeignKey && !covered(C.TableName, C.Fields) && C.Fields.Count() > 0)
      addIndex(C.GetObjName().empty() ? C.Fields.Strings(0) : C.GetObjName(), C.TableName, C.Fields, false);
  });
  // A name given out once per table: the live one first, then the one the
  // server would give on an empty database where it is still free; without
  // either the constraint stays unnamed and the server names it when it is
  // added.
  std::map<std::string, std::set<std::string>> names;  // upper-cased, per upper-cased table
  auto give = [&](TCtrData& C, const std::string& Name) {
    if (Name.empty() || !names[rtl::UpperCase(C.TableName)].insert(rtl::UpperCase(Name)).second) return false;
    C.SetObjName(Name);
    return true;
  };
  std::vector<TCtrData*> unnamed, rest;
  Each<TCtrData>(Script.Ctr, [&](TCtrData& C) {
    if (!C.GetObjName().empty())
      names[rtl::UpperCase(C.TableName)].insert(rtl::UpperCase(C.GetObjName()));
    else if (C.ConstraintType == ctCheck || C.ConstraintType == ctForeignKey)
      unnamed.push_back(&C);
  });
  for (TCtrData* c : unnamed) {
    const TCtrData* live = LiveCounterpart(*c, Live);
    if (live == nullptr || !give(*c, live->GetObjName())) rest.push_back(c);
  }
  for (TCtrData* c : rest) give(*c, c->SysName);
  Rekey(Script, Script.Ctr);
  Rekey(Script, Script.Idx);
}

void AdoptMySQLServerSpelling(TObjs& Script) {
  Each<TTblData>(Script.Tbl, [&](TTblData& T) {
    if (T.GetRefObj() == nullptr) return;
    for (int i = 0; i < T.Fields.Count(); ++i) {
      TFldData& m = *T.Field(i);
      auto* t = dynamic_cast<TFldData*>(m.GetRefObj());
      if (t == nullptr) continue;
      if (!m.Body.empty() && !t->Body.empty() && MySQLComparableText(m.Body) == MySQLComparableText(t->Body))
        m.Body = t->Body;
      if (!m.CheckText.empty() && !t->CheckText.empty() &&
          MySQLComparableText(m.CheckText) == MySQLComparableText(t->CheckText))
        m.CheckText = t->CheckText;
      if (!m.DefaultValue.empty() && !t->DefaultValue.empty() && SameDefault(m.DefaultValue, t->DefaultValue))
        m.DefaultValue = t->DefaultValue;
    }
  });
  Each<TCtrData>(Script.Ctr, [&](TCtrData& C) {
    auto* t = dynamic_cast<TCtrData*>(C.GetRefObj());
    if (t != nullptr && C.ConstraintType == ctCheck && MySQLComparableText(C.Body) == MySQLComparableText(t->Body))
      C.Body = t->Body;
  });
  Each<TViwData>(Script.Viw, [&](TViwData& V) {
    auto* t = dynamic_cast<TViwData*>(V.GetRefObj());
    if (t != nullptr && MySQLComparableText(V.Body, true) == MySQLComparableText(t->Body, true)) V.Body = t->Body;
  });
}

}  // namespace xds
