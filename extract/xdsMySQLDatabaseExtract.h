// TMySQLDBExtract: the live reader of a MySQL or MariaDB database. It asks
// the server for its tables and views (SHOW FULL TABLES, by the table type
// the server reports), their CREATE texts, its routines and triggers, stores
// each text in the object and lets the MySQL parser fill the object in from
// it; keys, foreign keys, checks and indexes come out of the table texts.
// The parser's linking after a script links the bodies and keys at the end.
//
// Extraction layer: reads the catalogue (extract/) into the schema model
// (schema/) through the dialect parser (parsing/xdsMySQLParser.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDBEngine.h"
#include "core/xdsClasses.h"
#include "parsing/xdsMySQLParser.h"
#include "schema/xdsCompObj.h"

namespace xds {

class TMySQLDBExtract : public TCustomExtract {
 public:
  // Progress maximum 16, position 0, DatabaseType dbMySQL.
  explicit TMySQLDBExtract(rtl::TComponent* AOwner = nullptr);
  ~TMySQLDBExtract() override;
  const char* ClassName() const override { return "TMySQLDBExtract"; }
  const rtl::TPropTable& PublishedProperties() const override;

  // The connection the database is read through (not owned); cleared when
  // that component is destroyed.
  TXDSCustomConnection* GetXDSConnection() const { return FXDSConnection; }
  void SetXDSConnection(TXDSCustomConnection* Value);
  // The base link, then a new parser on the structure's collection (none
  // without a structure).
  void SetDBStructure(TCustomDBStructure* Structure) override;

  // Reads the database into the structure's collection (cleared first).
  // True when every step ran (also when the stop flag ended it early).
  // False, with the error reported through DoErrorMessage and recorded in
  // the message list, when a link is missing or a connection, query or
  // parser call fails; the objects read so far stay. Parse errors are the
  // parser's messages, appended to the extractor's at the end. The
  // connection is left disconnected in every case.
  bool ExtractDatabase() override;

  // A line to OnLogNextLine (not recorded in the message list).
  void Log(const std::string& Text);

  // The query of one extraction; exists only during ExtractDatabase.
  TXDSQuery* GetQuery() const { return FQuery.get(); }
  // The parser that reads the CREATE texts (owned); null without a structure.
  TMySQLParser* GetParser() const { return FParser.get(); }
  int ProgressMax() const { return FProgressMax; }
  int ProgressPosition() const { return FProgressPosition; }

  // The steps of ExtractDatabase.
  void CopyConnectionOptions();
  void ExtractTables();
  void ExtractRoutines();
  void ExtractTriggers();
  void LinkDependencies();

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  using TRow = std::vector<std::string>;
  TObjs* Objs() const;
  void NewParser();
  // Runs the text on the query (with DB_NAME as the current database when
  // it names that parameter) and reads every row as texts; the query is
  // closed again, so the next query never meets an open result.
  std::vector<TRow> Rows(const std::string& Sql);
  // The key of a name the server spells so: upper-cased while the
  // collection's CaseSensitiveIdentifiers is off.
  std::string KeyOf(const std::string& ServerName) const;
  // Accepted objects go into the collection; the rest is freed.
  bool AcceptAndAdd(std::unique_ptr<TDbObj> Obj);
  void Step(int Position);
  // "SHOW CREATE <Kind> `name`": the text of field Field.
  std::string CreateText(const char* Kind, const std::string& ServerName, int Field);

  TXDSCustomConnection* FXDSConnection = nullptr;
  std::unique_ptr<TXDSQuery> FQuery;
  std::unique_ptr<TMySQLParser> FParser;
  std::string FDatabaseName;  // the database the connection reads, as the server names it
  int FProgressMax = 16;
  int FProgressPosition = 0;
};

}  // namespace xds
