// TRareString: a text that most objects leave empty. It takes one pointer
// while empty (a std::string takes four), its characters are on the heap once
// set. It reads as a const std::string& wherever one is taken and offers the
// std::string operations the engine uses; writing through it makes the text.
// The schema objects keep their rarely set texts in it: a schema of a hundred
// thousand columns holds millions of them, nearly all empty.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace xds::rtl {

class TRareString {
 public:
  using size_type = std::string::size_type;
  using const_iterator = std::string::const_iterator;
  static constexpr size_type npos = std::string::npos;

  TRareString() = default;
  explicit TRareString(std::string_view S) { assign(S); }
  // Implicit from a literal only, so that "Cond ? Text : \"...\"" reads as
  // it does with a std::string (a std::string converts the other way).
  TRareString(const char* S) { assign(std::string_view(S)); }
  TRareString(const TRareString& Other) { assign(Other.str()); }
  TRareString(TRareString&& Other) noexcept = default;
  TRareString& operator=(const TRareString& Other) {
    if (this != &Other) assign(Other.str());
    return *this;
  }
  TRareString& operator=(TRareString&& Other) noexcept = default;
  TRareString& operator=(const std::string& S) {
    assign(S);
    return *this;
  }
  TRareString& operator=(std::string&& S) {
    if (S.empty())
      FText.reset();
    else if (FText)
      *FText = std::move(S);
    else
      FText = std::make_unique<std::string>(std::move(S));
    return *this;
  }
  TRareString& operator=(const char* S) {
    assign(std::string_view(S));
    return *this;
  }
  TRareString& operator=(std::string_view S) {
    assign(S);
    return *this;
  }

  // The text; a shared empty one while none is set.
  const std::string& str() const { return FText ? *FText : Empty(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  // The text to write into; made (empty) when there was none.
  std::string& Mutable() {
    if (!FText) FText = std::make_unique<std::string>();
    return *FText;
  }

  bool empty() const { return !FText || FText->empty(); }
  size_type size() const { return FText ? FText->size() : 0; }
  size_type length() const { return size(); }
  const char* c_str() const { return str().c_str(); }
  const char* data() const { return str().data(); }
  char operator[](size_type I) const { return str()[I]; }
  char front() const { return str().front(); }
  char back() const { return str().back(); }
  const_iterator begin() const { return str().begin(); }
  const_iterator end() const { return str().end(); }
  std::string substr(size_type Pos = 0, size_type N = npos) const { return str().substr(Pos, N); }
  template <class... A>
  size_type find(A&&... Args) const {
    return str().find(std::forward<A>(Args)...);
  }
  template <class... A>
  size_type rfind(A&&... Args) const {
    return str().rfind(std::forward<A>(Args)...);
  }
  template <class... A>
  size_type find_first_of(A&&... Args) const {
    return str().find_first_of(std::forward<A>(Args)...);
  }
  template <class... A>
  size_type find_first_not_of(A&&... Args) const {
    return str().find_first_not_of(std::forward<A>(Args)...);
  }
  template <class... A>
  size_type find_last_of(A&&... Args) const {
    return str().find_last_of(std::forward<A>(Args)...);
  }
  template <class... A>
  size_type find_last_not_of(A&&... Args) const {
    return str().find_last_not_of(std::forward<A>(Args)...);
  }
  template <class... A>
  int compare(A&&... Args) const {
    return str().compare(std::forward<A>(Args)...);
  }

  void clear() { FText.reset(); }
  template <class T>
  TRareString& operator+=(T&& Value) {
    Mutable() += std::forward<T>(Value);
    return *this;
  }
  TRareString& operator+=(const TRareString& Value) {
    if (!Value.empty()) Mutable() += Value.str();
    return *this;
  }
  template <class... A>
  TRareString& append(A&&... Args) {
    Mutable().append(std::forward<A>(Args)...);
    return *this;
  }
  void push_back(char C) { Mutable().push_back(C); }
  template <class... A>
  TRareString& insert(A&&... Args) {
    Mutable().insert(std::forward<A>(Args)...);
    return *this;
  }
  template <class... A>
  TRareString& erase(A&&... Args) {
    if (FText) FText->erase(std::forward<A>(Args)...);
    return *this;
  }
  template <class... A>
  TRareString& replace(A&&... Args) {
    Mutable().replace(std::forward<A>(Args)...);
    return *this;
  }
  void resize(size_type N, char C = '\0') {
    if (N == 0)
      FText.reset();
    else
      Mutable().resize(N, C);
  }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }
  void assign(std::string_view S) {
    if (S.empty())
      FText.reset();
    else if (FText)
      FText->assign(S);
    else
      FText = std::make_unique<std::string>(S);
  }

  std::unique_ptr<std::string> FText;
};

inline bool operator==(const TRareString& A, const TRareString& B) { return A.str() == B.str(); }
inline bool operator==(const TRareString& A, const std::string& B) { return A.str() == B; }
inline bool operator==(const TRareString& A, std::string_view B) { return std::string_view(A.str()) == B; }
inline bool operator==(const TRareString& A, const char* B) { return A.str() == B; }

inline std::string operator+(const TRareString& A, const TRareString& B) { return A.str() + B.str(); }
inline std::string operator+(const TRareString& A, const std::string& B) { return A.str() + B; }
inline std::string operator+(const std::string& A, const TRareString& B) { return A + B.str(); }
inline std::string operator+(std::string&& A, const TRareString& B) { return std::move(A) + B.str(); }
inline std::string operator+(const TRareString& A, const char* B) { return A.str() + B; }
inline std::string operator+(const char* A, const TRareString& B) { return A + B.str(); }
inline std::string operator+(const TRareString& A, char B) { return A.str() + B; }
inline std::string operator+(char A, const TRareString& B) { return A + B.str(); }

inline std::ostream& operator<<(std::ostream& Out, const TRareString& S) { return Out << S.str(); }

}  // namespace xds::rtl
