// TPblData: a SQL Anywhere publication, a named set of articles
// (TPblArtData), each naming a table and optionally some of its columns.
// Writes CREATE and DROP PUBLICATION; a changed publication is dropped and
// created again (schema/xdsComp_Sch.h). Creating it first creates the tables
// and columns it uses.
#pragma once

#include <memory>
#include <string>

#include "core/xdsClasses.h"

namespace xds {

class TPblData;

// One article: a table of the publication and the columns it publishes (all
// of them when the list is empty). Owned by its publication's Articles.
class TPblArtData : public rtl::TObject {
 public:
  explicit TPblArtData(TPblData* APublication) : Publication(APublication) {}
  TPblArtData(const TPblArtData&) = delete;
  TPblArtData& operator=(const TPblArtData&) = delete;
  const char* ClassName() const override { return "TPblArtData"; }

  // "    TABLE owner.table", with "(column, ...)" when columns are listed;
  // names quoted for the publication's effective server kind.
  std::string Text() const;

  rtl::TStringList Columns{true};  // column names; an entry may carry an owned TFldData
  TPblData* Publication = nullptr;  // the owning publication (not owned)
  std::string ArticleTable;
  std::string ArticleTableOwner;
};

class TPblData : public TDbObj {
 public:
  explicit TPblData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) {
    FObjType = dboPublication;
    Articles.SetSorted(true);
  }
  const char* ClassName() const override { return "TPblData"; }
  TKindList GetKindList() const override { return klPbl; }

  std::string GetCreateSQL() const override;
  std::string GetDropSQL() const override;
  // The base walk, then every table or column a UseOf link points to
  // (active or not) that is not created yet.
  void BeforeCreate() override;

  // Adds an article for the table (owned by the publication); returns it.
  TPblArtData* AddArticle(const std::string& TableOwner, const std::string& Table);
  TPblArtData* Article(int Index) const { return static_cast<TPblArtData*>(Articles.Objects(Index)); }

  rtl::TStringList Articles{true};  // owner "." table -> owned TPblArtData, sorted
};

}  // namespace xds
