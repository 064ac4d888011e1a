// A stand-in database for the table data comparer's unit tests: tables held
// in memory (rows already in key order), a connection of any server kind and
// queries that answer the comparer's selects with the selected columns in the
// selected order, record every statement, and let a test answer other texts
// (catalogue queries) itself.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/connection/xdsDBEngine.h"
#include "platform/rtl/Text.h"

namespace xds::test {

// Lets code that works through TXDSQuery and TXDSCustomConnection run without a database. A test
// fills tables in a FakeServer and puts a FakeConnection on it; the connection hands out queries
// that hold the same server by plain pointer, so the server must outlive them all. Opening a query
// sends its text to the server's Answer, keeps the returned copy and shows one row at a time
// through its fields. Executing a statement only logs its text and parameters and leaves the
// tables as they are.
struct FakeColumn {
  std::string Name;
  db::TFieldType Kind;
};

// Values pair with Columns by index. Answer and Show read them unchecked, so a row needs at least
// as many values as there are columns.
struct FakeResult {
  std::vector<FakeColumn> Columns;
  std::vector<std::vector<db::TValue>> Rows;
};

struct FakeStatement {
  std::string SQL;
  std::vector<std::pair<std::string, db::TValue>> Params;
};

class FakeServer {
 public:
  std::map<std::string, FakeResult> Tables;  // upper-cased names
  std::vector<std::string> Opened;          // texts of every opened query
  std::vector<FakeStatement> Executed;      // texts run by ExecSQL
  // Answers a text before the tables do (catalogue queries); nullopt: not handled.
  std::function<std::optional<FakeResult>(const std::string& SQL)> Handler;

  // Calling this again for a name replaces the columns and drops the rows. The returned reference
  // lets a test assign Rows directly, and it stays valid when more tables are added, since map
  // entries do not move.
  FakeResult& Table(const std::string& Name, std::vector<FakeColumn> Columns) {
    FakeResult& t = Tables[rtl::UpperCase(Name)];
    t.Columns = std::move(Columns);
    t.Rows.clear();
    return t;
  }

  FakeResult Answer(const std::string& SQL) {
    Opened.push_back(SQL);
    if (Handler)
      if (auto r = Handler(SQL)) return *r;
    std::string low = rtl::LowerCase(SQL);
    size_t from = low.find("from ");
    if (low.rfind("select ", 0) != 0 || from == std::string::npos) throw db::EDatabaseError("fake: cannot answer " + SQL);
    std::string tableName = Bare(Word(SQL.substr(from + 5)));
    auto it = Tables.find(rtl::UpperCase(tableName));
    if (it == Tables.end()) throw db::EDatabaseError("fake: no table " + tableName);
    const FakeResult& t = it->second;
    // The 7 is the length of "select ". In "select ID, NAME" + CR LF + "from TM" the from stands
    // at 17, so ten characters are taken and trimming leaves "ID, NAME".
    std::string list = rtl::Trim(SQL.substr(7, from - 7));
    FakeResult r;
    if (rtl::LowerCase(list) == "count(*)") {
      r.Columns = {{"COUNT", db::ftLargeint}};
      r.Rows = {{db::TValue::Integer(static_cast<std::int64_t>(t.Rows.size()))}};
      return r;
    }
    std::vector<size_t> pick;
    if (list == "*") {
      for (size_t i = 0; i < t.Columns.size(); ++i) pick.push_back(i);
    } else {
      for (std::string& n : Split(list)) {
        std::string b = Bare(n);
        size_t k = 0;
        while (k < t.Columns.size() && !rtl::SameText(t.Columns[k].Name, b)) ++k;
        if (k == t.Columns.size()) throw db::EDatabaseError("fake: no column " + b);
        pick.push_back(k);
      }
    }
    for (size_t k : pick) r.Columns.push_back(t.Columns[k]);
    if (low.find("where 1=0") != std::string::npos) return r;
    // Other conditions and Order by are not evaluated: the rows come in stored order, whatever the
    // select asks for.
    for (const auto& row : t.Rows) {
      std::vector<db::TValue> v;
      for (size_t k : pick) v.push_back(row[k]);
      r.Rows.push_back(v);
    }
    return r;
  }

  // Ends at the first blank, CR or LF outside double quotes, so a quoted name with a blank in it
  // stays whole.
  static std::string Word(const std::string& s) {
    size_t e = 0;
    bool q = false;
    while (e < s.size() && (q || (s[e] != ' ' && s[e] != '\r' && s[e] != '\n'))) {
      if (s[e] == '"') q = !q;
      ++e;
    }
    return s.substr(0, e);
  }
  static std::string Bare(std::string s) {
    std::string r;
    for (char c : s)
      if (c != '"' && c != '`') r += c;
    return r;
  }
  static std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> r;
    size_t p = 0;
    while (true) {
      size_t c = list.find(", ", p);
      r.push_back(list.substr(p, c == std::string::npos ? std::string::npos : c - p));
      if (c == std::string::npos) break;
      p = c + 2;
    }
    return r;
  }
};

class FakeQuery : public TXDSQuery {
 public:
  explicit FakeQuery(FakeServer* S) : Server(S) {}
  bool GetEof() const override { return !FOpen || FRow >= FResult.Rows.size(); }
  bool IsActive() override { return FOpen; }
  void Next() override {
    ++FRow;
    Show();
  }
  void ExecSQL() override {
    FakeStatement st{GetSQL()->Text(), {}};
    for (int i = 0; i < GetParams()->Count(); ++i)
      st.Params.emplace_back(GetParams()->Items(i)->Name, GetParams()->Items(i)->Value());
    Server->Executed.push_back(st);
  }
  db::TSQLStrings* GetSQL() override { return &FText; }
  // The parameters of the current text, scanned again after each change.
  db::TParams* GetParams() override {
    // Scanning only a changed text keeps the values bound between two calls; ExecSQL comes through
    // here again for each parameter.
    if (FText.Text() != FScanned) {
      FScanned = FText.Text();
      ParseSQLParams(&FParamList, FScanned, true);
    }
    return &FParamList;
  }

 protected:
  void InternalOpen() override {
    // The text list ends its text with a line break, which is cut here so that it does not reach
    // Opened or Handler.
    FResult = Server->Answer(rtl::TrimRight(GetSQL()->Text()));
    FFields.Clear();
    for (const FakeColumn& c : FResult.Columns) FFields.Add(std::make_unique<db::TField>(c.Name, c.Kind));
    FRow = 0;
    FOpen = true;
    // Fills the fields from row 0, so the first row can be read without a call of Next.
    Show();
  }
  void InternalClose() override {
    FOpen = false;
    FFields.Clear();
  }

 private:
  void Show() {
    if (FRow < FResult.Rows.size())
      for (size_t i = 0; i < FResult.Columns.size(); ++i) FFields.Fields(static_cast<int>(i))->SetValue(FResult.Rows[FRow][i]);
  }
  db::TSQLStrings FText;
  db::TParams FParamList;
  FakeServer* Server;
  FakeResult FResult;
  size_t FRow = 0;
  bool FOpen = false;
  std::string FScanned;
};

class FakeConnection : public TXDSCustomConnection {
 public:
  FakeConnection(FakeServer* S, TDatabaseType Kind) : Server(S) {
    SetDatabaseType(Kind);
    GetConnectionOptions()->DatabaseName = "fake.db";
  }
  bool GetConnected() override { return Connected; }
  void SetConnected(bool Value) override {
    // Connected keeps its old value on a refusal, so a caller can tell the failure from
    // GetConnected.
    if (Value && RefuseConnect) {
      ReportError("refused");
      return;
    }
    Connected = Value;
  }
  TXDSQuery* CreateQuery(rtl::TComponent* AOwner) override {
    auto* q = new FakeQuery(Server);
    q->Connection = this;
    return q;
  }
  FakeServer* Server;
  bool Connected = false;
  bool RefuseConnect = false;
};

}  // namespace xds::test
