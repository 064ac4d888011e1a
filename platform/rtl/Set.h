// Set<E, Storage>: a set of enumeration values held as a bit mask (bit n is
// value n), the form in which sets cross the control layer. TByteSet is the
// 256-bit set of single-byte characters (or token codes).
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace xds::rtl {

template <class E, class Storage = std::uint32_t>
class Set {
 public:
  using value_type = E;
  using storage_type = Storage;

  constexpr Set() = default;
  constexpr Set(std::initializer_list<E> values) {
    for (E v : values) Include(v);
  }

  constexpr bool Contains(E v) const { return (bits_ & Bit(v)) != 0; }
  constexpr Set& Include(E v) {
    bits_ |= Bit(v);
    return *this;
  }
  constexpr Set& Exclude(E v) {
    bits_ &= static_cast<Storage>(~Bit(v));
    return *this;
  }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr Storage Mask() const { return bits_; }
  static constexpr Set FromMask(Storage m) {
    Set s;
    s.bits_ = m;
    return s;
  }
  // Every value from First to Last inclusive.
  static constexpr Set Range(E First, E Last) {
    Set s;
    for (int v = static_cast<int>(First); v <= static_cast<int>(Last); ++v) s.Include(static_cast<E>(v));
    return s;
  }

  constexpr Set operator|(Set o) const { return FromMask(static_cast<Storage>(bits_ | o.bits_)); }
  constexpr Set operator&(Set o) const { return FromMask(static_cast<Storage>(bits_ & o.bits_)); }
  constexpr Set operator-(Set o) const { return FromMask(static_cast<Storage>(bits_ & ~o.bits_)); }
  constexpr Set& operator|=(Set o) { return *this = *this | o; }
  constexpr Set& operator&=(Set o) { return *this = *this & o; }
  constexpr Set& operator-=(Set o) { return *this = *this - o; }
  constexpr bool operator==(const Set& o) const = default;

 private:
  static constexpr Storage Bit(E v) { return static_cast<Storage>(Storage{1} << static_cast<unsigned>(v)); }
  Storage bits_{};
};

// 256-bit set of byte values.
class TByteSet {
 public:
  TByteSet() = default;
  TByteSet(std::initializer_list<unsigned char> values) {
    for (unsigned char c : values) bits_.set(c);
  }
  // Every character of the text, e.g. TByteSet::Of("#$_").
  static TByteSet Of(const char* chars) {
    TByteSet s;
    for (; *chars; ++chars) s.bits_.set(static_cast<unsigned char>(*chars));
    return s;
  }
  static TByteSet Range(unsigned char first, unsigned char last) {
    TByteSet s;
    for (unsigned v = first; v <= last; ++v) s.bits_.set(v);
    return s;
  }
  bool Contains(unsigned v) const { return v < 256 && bits_.test(v); }
  TByteSet& Include(unsigned v) {
    if (v < 256) bits_.set(v);
    return *this;
  }
  TByteSet& Exclude(unsigned v) {
    if (v < 256) bits_.reset(v);
    return *this;
  }
  TByteSet operator|(const TByteSet& o) const {
    TByteSet s;
    s.bits_ = bits_ | o.bits_;
    return s;
  }
  TByteSet operator-(const TByteSet& o) const {
    TByteSet s;
    s.bits_ = bits_ & ~o.bits_;
    return s;
  }
  bool operator==(const TByteSet& o) const { return bits_ == o.bits_; }

 private:
  std::bitset<256> bits_;
};

}  // namespace xds::rtl
