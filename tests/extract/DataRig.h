// Test support of the real-server data comparer tests: statements and rows
// through a connection of their own, and the large BLOB values.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/connection/xdsDBEngine.h"

namespace xds::test {

using Rows = std::vector<std::vector<std::string>>;

// A BLOB parameter: its bytes and kind (ftMemo for text, ftBlob for bytes).
using BlobParam = std::pair<std::string, db::TFieldType>;

// Over 2 MB of text with quotes, a backslash, ";" + CR LF and non-ASCII.
inline std::string BigText() {
  std::string unit = "Zeile 'a\xCC\x88' \\ \"q\" ; \xE6\x97\xA5\xE6\x9C\xAC\r\n";
  std::string r;
  while (r.size() < 2 * 1024 * 1024) r += unit;
  return r;
}

// Over 3 MB of every byte value.
inline std::string BigBinary() {
  std::string r(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return r;
}

struct Db {
  void Exec(const std::string& SQL, const std::vector<BlobParam>& Blobs = {}) {
    std::unique_ptr<TXDSQuery> q(Conn->CreateQuery(nullptr));
    q->GetSQL()->SetText(SQL);
    for (size_t i = 0; i < Blobs.size(); ++i)
      q->GetParams()->Items(static_cast<int>(i))->SetAsBlob(Blobs[i].first, Blobs[i].second);
    q->ExecSQL();
    if (Conn->InTransaction()) Conn->Commit();
  }
  // Every value as its bytes ("<null>" for null).
  Rows Read(const std::string& SQL) {
    std::unique_ptr<TXDSQuery> q(Conn->CreateQuery(nullptr));
    q->GetSQL()->SetText(SQL);
    q->Open();
    Rows r;
    for (; !q->GetEof(); q->Next()) {
      std::vector<std::string> row;
      for (int i = 0; i < q->GetFields()->Count(); ++i) {
        db::TField* f = q->GetFields()->Fields(i);
        row.push_back(f->IsNull() ? "<null>" : f->AsBytes());
      }
      r.push_back(row);
    }
    q->Close();
    if (Conn->InTransaction()) Conn->Commit();
    return r;
  }
  TXDSCustomConnection* Conn;
};

}  // namespace xds::test
