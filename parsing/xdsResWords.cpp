// The hash index over the constant word tables.
#include "parsing/xdsResWords.h"

#include <array>

namespace xds {

namespace {

// Turns a constant word table into an open-addressed hash index and looks words up in it by their
// upper-cased form. The constructors size the slots and pass the entries to Add, which hashes a
// word and probes forward to a free slot; Find folds its argument, computes the hash on the way
// and walks the same path. Both must therefore mix the same bytes from the same seed. The slots
// hold views, so the characters of the table must outlive the index.
std::uint64_t Mix(std::uint64_t H, unsigned char C) { return (H ^ C) * 1099511628211ull; }
constexpr std::uint64_t kSeed = 1469598103934665603ull;

std::uint64_t HashOf(std::string_view Word) {
  std::uint64_t h = kSeed;
  for (char c : Word) h = Mix(h, static_cast<unsigned char>(c));
  return h;
}

std::size_t SlotCount(std::size_t Entries) {
  // At least half the slots stay free, which is what ends the probe loops in Add and Find; 20
  // entries give 64 slots (16, 32, 64).
  std::size_t n = 16;
  while (n < 2 * Entries) n *= 2;
  return n;
}

}  // namespace

TResWordIndex::TResWordIndex(std::span<const TResWordSymb> Table) : FSlots(SlotCount(Table.size())) {
  for (const TResWordSymb& e : Table) Add(e.Word, e.Code);
}

TResWordIndex::TResWordIndex(std::span<const std::string_view> List) : FSlots(SlotCount(List.size())) {
  for (std::string_view w : List) Add(w, tkListedWord);
}

void TResWordIndex::Add(std::string_view Word, std::uint8_t Code) {
  // An empty entry equals only an empty word, which Find answers itself.
  if (Word.empty()) return;
  const std::size_t mask = FSlots.size() - 1;
  for (std::size_t i = HashOf(Word) & mask;; i = (i + 1) & mask) {
    TSlot& s = FSlots[i];
    if (s.Word.empty()) {
      s = {Word, Code};
      break;
    }
    if (s.Word == Word) return;  // the first entry holds
  }
  if (Word.size() > FMaxLength) FMaxLength = Word.size();
}

std::uint8_t TResWordIndex::Find(std::string_view Word) const {
  // No stored word is longer than FMaxLength, so an overlong one is refused before it is folded or
  // hashed.
  if (Word.empty() || Word.size() > FMaxLength) return tkIdentifier;
  // The upper-cased word, in a buffer on the stack for the usual lengths.
  std::array<char, 64> buffer;
  std::string heap;
  char* upper = buffer.data();
  if (Word.size() > buffer.size()) {
    heap.resize(Word.size());
    upper = heap.data();
  }
  std::uint64_t h = kSeed;
  for (std::size_t i = 0; i < Word.size(); ++i) {
    const char c = Word[i];
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    h = Mix(h, static_cast<unsigned char>(upper[i]));
  }
  const std::string_view key(upper, Word.size());
  const std::size_t mask = FSlots.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const TSlot& s = FSlots[i];
    if (s.Word.empty()) return tkIdentifier;
    if (s.Word == key) return s.Code;
  }
}

}  // namespace xds
