// Test support for catalogue forms no server here has (InterBase 4 to
// Firebird 2.5): a connection whose queries record the text they are sent
// and answer with recorded rows, chosen by a piece of the text and, for a
// query with parameters, by a parameter's value.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/connection/xdsDBEngine.h"
#include "platform/rtl/Exceptions.h"

namespace xds::test {

using Cell = std::optional<std::string>;  // nullopt: NULL

struct RecordedRows {
  std::string Key;           // a piece of the query text
  std::string Param, Value;  // and, when set, a parameter's value
  std::vector<std::string> Columns;
  std::vector<std::vector<Cell>> Rows;
};

class TRecordedConnection;

class TRecordedQuery : public TXDSQuery {
 public:
  explicit TRecordedQuery(TRecordedConnection* Owner);
  const char* ClassName() const override { return "TRecordedQuery"; }
  db::TSQLStrings* GetSQL() override { return &FText; }
  db::TParams* GetParams() override { return &FParamList; }
  db::TParam* ParamByName(std::string_view Name) override { return FParamList.ParamByName(Name); }
  bool GetEof() const override { return !FOpen || FRow >= FRows.size(); }
  bool IsActive() override { return FOpen; }
  void Open() override;
  void Close() override { FOpen = false; }
  void Next() override {
    if (FOpen && FRow < FRows.size()) ++FRow;
    Fill();
  }
  void ExecSQL() override {
    Open();
    Close();
  }

 private:
  void Fill();
  TRecordedConnection* FConnection;
  db::TSQLStrings FText;
  db::TParams FParamList;
  std::vector<std::vector<Cell>> FRows;
  size_t FRow = 0;
  bool FOpen = false;
};

class TRecordedConnection : public TXDSCustomConnection {
 public:
  TRecordedConnection() {
    FDatabaseType = dbInterBase;
    FConnectionType = cnIBX;
  }
  const char* ClassName() const override { return "TRecordedConnection"; }

  std::vector<RecordedRows> Answers;
  std::vector<std::string> Sent;        // every text opened, in order
  std::vector<std::string> ReConnects;  // the character sets of ReConnect
  std::string FailOn;                   // a query holding this text fails
  bool Refuse = false;                  // connecting fails

  bool GetConnected() override { return FConnected; }
  void SetConnected(bool Value) override {
    if (Value && Refuse) {
      ReportError("connection refused by the recorded server");
      return;
    }
    FConnected = Value;
  }
  TXDSQuery* CreateQuery(rtl::TComponent* AOwner) override {
    auto* q = new TRecordedQuery(this);
    if (AOwner != nullptr) AOwner->InsertComponent(q);
    return q;
  }
  void ReConnect(const std::string& aCharSet) override { ReConnects.push_back(aCharSet); }

  // The first answer whose key the text holds (and whose parameter has the
  // value); null for none.
  const RecordedRows* Find(const std::string& Text, const db::TParams& Params) const {
    for (const RecordedRows& a : Answers) {
      if (Text.find(a.Key) == std::string::npos) continue;
      if (!a.Param.empty()) {
        const db::TParam* p = Params.FindParam(a.Param);
        if (p == nullptr || p->AsString() != a.Value) continue;
      }
      return &a;
    }
    return nullptr;
  }
  // The sent texts holding Piece.
  std::vector<std::string> SentWith(const std::string& Piece) const {
    std::vector<std::string> r;
    for (const std::string& s : Sent)
      if (s.find(Piece) != std::string::npos) r.push_back(s);
    return r;
  }

 private:
  bool FConnected = false;
};

inline TRecordedQuery::TRecordedQuery(TRecordedConnection* Owner) : FConnection(Owner) {
  SetConnection(Owner);
  FText.OnChange = [this] {
    db::TParams fresh;
    ParseSQLParams(&fresh, FText.Text(), true);
    fresh.AssignValues(FParamList);
    FParamList.Assign(&fresh);
  };
}

inline void TRecordedQuery::Open() {
  const std::string text = FText.Text();
  FConnection->Sent.push_back(text);
  if (!FConnection->FailOn.empty() && text.find(FConnection->FailOn) != std::string::npos)
    throw rtl::Exception("recorded failure of: " + FConnection->FailOn);
  FFields.Clear();
  FRows.clear();
  FRow = 0;
  if (const RecordedRows* a = FConnection->Find(text, FParamList)) {
    for (const std::string& c : a->Columns) FFields.Add(std::make_unique<db::TField>(c, db::ftString));
    FRows = a->Rows;
  }
  FOpen = true;
  Fill();
}

inline void TRecordedQuery::Fill() {
  if (FRow >= FRows.size()) return;
  const std::vector<Cell>& row = FRows[FRow];
  for (int i = 0; i < FFields.Count(); ++i) {
    const Cell& c = static_cast<size_t>(i) < row.size() ? row[static_cast<size_t>(i)] : Cell();
    FFields.Fields(i)->SetValue(c ? db::TValue::Text(*c) : db::TValue());
  }
}

}  // namespace xds::test
