// Compare steps of packages (see xdsComp_Pkg.h), over the step context.
// Firebird and Oracle targets.
#include "schema/xdsComp_Pkg.h"

#include <cctype>
#include <vector>

#include "schema/xdsKindSteps.h"

namespace xds {

namespace {

using steps::At;

TPkgData* ByName(const rtl::TStringList& L, const std::string& Name) {
  for (int i = 0; i < L.Count(); ++i)
    if (At(L, i)->GetObjName() == Name) return static_cast<TPkgData*>(At(L, i));
  return nullptr;
}

void AddPackageStatement(const TCompareStepContext& Cmp, const std::string& Text, const TPkgData& P,
                         TDbOperation Op) {
  if (Cmp.SQLExec != nullptr) Cmp.SQLExec->Add(Text, stPackage, P.GetObjName(), dboPackage, Op, "", "");
}

// A routine declared in a Firebird package header: its name as the server
// keeps it and its declaration (from FUNCTION or PROCEDURE to the ";").
struct TDeclaration {
  std::string Name;
  std::string Text;
};

struct THeaderScan {
  std::vector<TDeclaration> Routines;
  size_t End = std::string::npos;  // where the header's closing END starts
};

bool IsWordChar(char C) { return std::isalnum(static_cast<unsigned char>(C)) != 0 || C == '_' || C == '$'; }

std::string Upper(std::string S) {
  for (char& c : S) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return S;
}

// Splits a header into its routine declarations, passing over comments and
// quoted texts; the parentheses of a declaration hide its ";".
THeaderScan ScanHeader(const std::string& H) {
  THeaderScan r;
  size_t declStart = std::string::npos;
  bool wantName = false;
  int depth = 0;
  for (size_t i = 0; i < H.size();) {
    const char c = H[i];
    if (c == '-' && i + 1 < H.size() && H[i + 1] == '-') {
      i = H.find('\n', i);
      if (i == std::string::npos) break;
    } else if (c == '/' && i + 1 < H.size() && H[i + 1] == '*') {
      const size_t e = H.find("*/", i + 2);
      i = e == std::string::npos ? H.size() : e + 2;
    } else if (c == '\'' || c == '"') {
      size_t e = i + 1;
      for (; e < H.size(); ++e)
        if (H[e] == c) {
          if (e + 1 < H.size() && H[e + 1] == c)
            ++e;
          else
            break;
        }
      if (wantName && c == '"') {
        std::string n;
        for (size_t k = i + 1; k < e && k < H.size(); ++k)
          if (!(H[k] == '"' && k + 1 < e && H[k + 1] == '"')) n += H[k];
        r.Routines.back().Name = n;
        wantName = false;
      }
      i = e + 1;
    } else if (IsWordChar(c)) {
      size_t e = i;
      while (e < H.size() && IsWordChar(H[e])) ++e;
      const std::string w = Upper(H.substr(i, e - i));
      if (wantName) {
        r.Routines.back().Name = w;
        wantName = false;
      } else if (depth == 0 && declStart == std::string::npos && (w == "FUNCTION" || w == "PROCEDURE")) {
        declStart = i;
        r.Routines.push_back({});
        wantName = true;
      } else if (depth == 0 && declStart == std::string::npos && w == "END") {
        r.End = i;
      }
      i = e;
    } else {
      if (c == '(') ++depth;
      if (c == ')' && depth > 0) --depth;
      if (c == ';' && depth == 0 && declStart != std::string::npos) {
        r.Routines.back().Text = H.substr(declStart, i + 1 - declStart);
        declStart = std::string::npos;
      }
      ++i;
    }
  }
  if (declStart != std::string::npos) r.Routines.pop_back();  // an unfinished declaration
  return r;
}

const TDeclaration* Declared(const std::vector<TDeclaration>& L, const std::string& Name) {
  for (const TDeclaration& d : L)
    if (d.Name == Name) return &d;
  return nullptr;
}

// Text without its spaces and line breaks outside quotes, in capitals: the
// same declaration written with other spacing or case.
std::string Folded(const std::string& S) {
  std::string r;
  char quote = 0;
  for (char c : S) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      r += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      r += c;
    } else if (std::isspace(static_cast<unsigned char>(c)) == 0) {
      r += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return r;
}

// The header a changed Firebird package gets before the procedures, views
// and triggers: empty when the master's header declares no routine the
// target's lacks or declares otherwise. Else the master's header, keeping
// before its END the target's routines the master drops: the target's
// routines and views still call them until their own steps change them, and
// the server refuses to drop a routine in use. The master's header itself
// follows with the body (AlterPackages).
std::string EarlyHeader(const TPkgData& M, const TPkgData& T) {
  const THeaderScan m = ScanHeader(M.PackageHeader), t = ScanHeader(T.PackageHeader);
  bool gains = false;
  for (const TDeclaration& d : m.Routines) {
    const TDeclaration* old = Declared(t.Routines, d.Name);
    if (old == nullptr || Folded(old->Text) != Folded(d.Text)) gains = true;
  }
  if (!gains) return std::string();
  std::string kept;
  for (const TDeclaration& d : t.Routines)
    if (Declared(m.Routines, d.Name) == nullptr) kept += "  " + d.Text + "\r\n";
  if (kept.empty()) return M.HeaderText();
  if (m.End == std::string::npos) return std::string();  // no END to keep them before
  // The header statement ends with the header's text.
  const std::string whole = M.HeaderText();
  return whole.substr(0, whole.size() - M.PackageHeader.size()) + M.PackageHeader.substr(0, m.End) + kept +
         M.PackageHeader.substr(m.End);
}

}  // namespace

void DropExtraPackages(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  steps::TSection section(Cmp, "/* Drop package... */");
  for (int i = 0; i < Cmp.TObj->Pkg.Count(); ++i) {
    TDbObj* p = At(Cmp.TObj->Pkg, i);
    if (ByName(Cmp.MObj->Pkg, p->GetObjName()) != nullptr || !p->GetObjCreated()) continue;
    section.Open();
    p->EmitDrop();
  }
}

void AlterPackages(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  steps::TSection section(Cmp, "/* Alter package... */");
  for (int i = 0; i < Cmp.MObj->Pkg.Count(); ++i) {
    auto* m = static_cast<TPkgData*>(At(Cmp.MObj->Pkg, i));
    TPkgData* t = ByName(Cmp.TObj->Pkg, m->GetObjName());
    if (t == nullptr || m->GetCreateSQL() == t->GetCreateSQL()) continue;
    section.Open();
    // A Firebird header written early as the master's stands already.
    const std::string header = m->HeaderText();
    if (Cmp.DatabaseType != dbInterBase || EarlyHeader(*m, *t) != header)
      AddPackageStatement(Cmp, header, *m, odbAlter);
    if (!m->Body.empty())
      AddPackageStatement(Cmp, m->BodyText(), *m, odbAlter);
    else if (!t->Body.empty())
      AddPackageStatement(Cmp, t->DropBodyText(), *m, odbAlter);
  }
}

void CreateMissingPackageHeaders(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr || Cmp.DatabaseType != dbInterBase) return;
  steps::TSection section(Cmp, "/* Create package... */");
  for (int i = 0; i < Cmp.MObj->Pkg.Count(); ++i) {
    auto* m = static_cast<TPkgData*>(At(Cmp.MObj->Pkg, i));
    const TPkgData* t = ByName(Cmp.TObj->Pkg, m->GetObjName());
    const std::string text = t == nullptr ? m->HeaderText() : EarlyHeader(*m, *t);
    if (text.empty()) continue;
    section.Open();
    AddPackageStatement(Cmp, text, *m, t == nullptr ? odbCreate : odbAlter);
  }
}

void CreateMissingPackages(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  // On InterBase/Firebird the headers stand already (CreateMissingPackageHeaders).
  const bool headed = Cmp.DatabaseType == dbInterBase;
  steps::TSection section(Cmp, "/* Create package... */");
  for (int i = 0; i < Cmp.MObj->Pkg.Count(); ++i) {
    auto* m = static_cast<TPkgData*>(At(Cmp.MObj->Pkg, i));
    if (ByName(Cmp.TObj->Pkg, m->GetObjName()) != nullptr || (headed && m->Body.empty())) continue;
    section.Open();
    if (!headed) AddPackageStatement(Cmp, m->HeaderText(), *m, odbCreate);
    if (!m->Body.empty()) AddPackageStatement(Cmp, m->BodyText(), *m, odbCreate);
  }
}

}  // namespace xds
