// Publication texts and the creation of what a publication uses (see
// xdsPblData.h).
#include "schema/xdsPblData.h"

namespace xds {

std::string TPblArtData::Text() const {
  // An article without a publication has no object to ask for quoting rules, so its names are
  // written as stored.
  auto q = [this](const std::string& N) { return Publication != nullptr ? Publication->QuoteName(N) : N; };
  std::string r = "    TABLE " + q(ArticleTableOwner) + "." + q(ArticleTable);
  if (Columns.Count() > 0) {
    r += "(";
    for (int i = 0; i < Columns.Count(); ++i) r += (i > 0 ? ", " : "") + q(Columns.Strings(i));
    r += ")";
  }
  return r;
}

std::string TPblData::GetCreateSQL() const {
  std::string r = "CREATE PUBLICATION " + QuoteName(CreatorName) + "." + QuoteName(GetObjName()) + " (\r\n";
  for (int i = 0; i < Articles.Count(); ++i) r += Article(i)->Text() + (i + 1 < Articles.Count() ? ", " : "") + "\r\n";
  return r + ")";
}

std::string TPblData::GetDropSQL() const {
  return "DROP PUBLICATION " + QuoteName(CreatorName) + "." + QuoteName(GetObjName());
}

void TPblData::BeforeCreate() {
  TDbObj::BeforeCreate();
  for (int i = 0; i < UseOf.Count(); ++i) {
    TDbObj* used = UseOfLink(i)->LinkedObj;
    // The created state is read at each link, after the base walk, so a table or column already
    // marked as created is not written a second time. A link back to the publication itself is
    // passed over.
    if (used == nullptr || used == this || used->GetObjCreated()) continue;
    if (used->GetObjType() == dboTable || used->GetObjType() == dboField) used->EmitCreate();
  }
}

TPblArtData* TPblData::AddArticle(const std::string& TableOwner, const std::string& Table) {
  int i = 0;
  // A table already in the publication gives back its existing article, so a repeated call adds
  // columns to the same entry.
  if (Articles.Find(QualifiedName(TableOwner, Table), i)) return Article(i);
  auto a = std::make_unique<TPblArtData>(this);
  a->ArticleTableOwner = TableOwner;
  a->ArticleTable = Table;
  TPblArtData* r = a.get();
  // The key must be built as for Find above, or duplicates would not be found. Release hands the
  // article over to the list, which deletes it.
  Articles.AddObject(QualifiedName(TableOwner, Table), a.release());
  return r;
}

}  // namespace xds
