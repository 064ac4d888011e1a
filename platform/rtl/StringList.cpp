// TStringList of the component framework (see StringList.h): one vector for
// a short list, chunks with a Fenwick tree of their sizes for a long one.
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <unordered_map>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace xds::rtl {

namespace {
// A list longer than this moves into chunks; one shorter than kFlatAt moves back.
constexpr size_t kChunkedAt = 1024;
// The gap between 256 and 1024 keeps a list whose size hovers near one limit from switching back
// and forth, since each switch moves all entries. Entry 1025 makes the list long; it becomes short
// again only when a removal leaves 255.
constexpr int kFlatAt = 256;
// Chunk sizes: a chunk above kMaxChunk is split in two; one below kMinChunk is
// merged with a neighbour when the two fit in one.
constexpr size_t kMaxChunk = 128;
// Only a removal checks this limit, and only the following chunk is considered for the merge, so
// small chunks can remain, for example at the end.
constexpr size_t kMinChunk = 16;
}  // namespace

// ---------------------------------------------------------------------------
// The storage of a long list: the entries in order, in chunks that are never
// empty; a Fenwick tree over the chunk sizes gives the chunk of an index; a
// cursor makes a walk in index order constant per step; an optional map from
// attached object to its chunk finds an object's entry (a null chunk marks an
// object attached to several entries, found by a scan).
struct TStringList::TChunks {
  // Chunks are held by pointer so that a chunk keeps its address when the vector around it grows
  // or shifts; the object map relies on these addresses.
  struct Chunk {
    std::vector<Item> Items;
    int Index = 0;  // position in Chunks
  };
  std::vector<std::unique_ptr<Chunk>> Chunks;
  // The last text of each chunk, side by side for the search of a sorted list
  // (kept for every change of a chunk's end).
  std::vector<std::string> Last;
  // Node k holds the sum of the sizes of as many chunks as the lowest set bit of k, ending with
  // chunk k - 1. Node 6 covers chunks 4 and 5, node 4 covers chunks 0 to 3.
  std::vector<int> Tree;  // 1-based Fenwick tree of the chunk sizes
  int Count = 0;
  // Mutable because lookups from const methods move it. CurStart must equal Prefix(CurChunk), so
  // an insertion or removal that could shift chunk starts resets both.
  mutable int CurChunk = 0;  // the cursor: a chunk and the index of its first entry
  mutable int CurStart = 0;
  std::unique_ptr<std::unordered_map<const TObject*, Chunk*>> Where;

  // The one extra place lets Insert put entry 129 into a full chunk before splitting it, without
  // the vector reallocating.
  static std::unique_ptr<Chunk> NewChunk() {
    auto c = std::make_unique<Chunk>();
    c->Items.reserve(kMaxChunk + 1);
    return c;
  }

  // Chunks of half the largest size from entries in order.
  explicit TChunks(std::vector<Item>&& All) {
    // Half-filled chunks leave room for later insertions before a split is due. 1025 entries give
    // 16 chunks of 64 and one of 1.
    for (size_t i = 0; i < All.size(); i += kMaxChunk / 2) {
      auto c = NewChunk();
      const size_t end = std::min(All.size(), i + kMaxChunk / 2);
      for (size_t j = i; j < end; ++j) c->Items.push_back(std::move(All[j]));
      Last.push_back(c->Items.back().S);
      Chunks.push_back(std::move(c));
    }
    Count = static_cast<int>(All.size());
    Rebuild();
  }

  // Moves the entries out but leaves the chunks, the tree and Count as they were, so the storage
  // must be discarded afterwards, as TStringList::TakeAll does.
  std::vector<Item> TakeAll() {
    std::vector<Item> r;
    r.reserve(static_cast<size_t>(Count));
    for (auto& c : Chunks)
      for (Item& it : c->Items) r.push_back(std::move(it));
    return r;
  }

  // After chunks were added or removed: numbers, tree, cursor.
  void Rebuild() {
    const size_t n = Chunks.size();
    Tree.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
      Chunks[i]->Index = static_cast<int>(i);
      size_t k = i + 1;
      Tree[k] += static_cast<int>(Chunks[i]->Items.size());
      // k & (~k + 1) isolates the lowest set bit of k: for k = 6 it is 2, so the parent is 8. A
      // node's sum is complete when the loop reaches it, so handing it on once to the parent
      // builds the tree in linear time.
      size_t parent = k + (k & (~k + 1));
      if (parent <= n) Tree[parent] += Tree[k];
    }
    ResetCursor();
  }
  // Chunk 0 starts at entry 0 whatever the sizes are, so this position holds after any change.
  void ResetCursor() const {
    CurChunk = 0;
    CurStart = 0;
  }
  // Climbs through the nodes that cover chunk C: for C = 2 these are 3, 4, 8 and so on while they
  // lie within the tree.
  void AddSize(int C, int Delta) {
    for (size_t k = static_cast<size_t>(C) + 1; k < Tree.size(); k += k & (~k + 1)) Tree[k] += Delta;
  }
  // Entries in the chunks before chunk C.
  int Prefix(int C) const {
    // Clearing the lowest set bit steps from one covered range to the one before it. For C = 6 the
    // sum is Tree[6] + Tree[4], which is chunks 4 and 5 plus chunks 0 to 3.
    int s = 0;
    for (size_t k = static_cast<size_t>(C); k > 0; k -= k & (~k + 1)) s += Tree[k];
    return s;
  }
  // The chunk and offset of an index (0 <= Index < Count).
  void Locate(int Index, int& C, int& Off) const {
    const int n = static_cast<int>(Chunks.size());
    if (CurChunk < n) {
      const int size = static_cast<int>(Chunks[static_cast<size_t>(CurChunk)]->Items.size());
      if (Index >= CurStart && Index < CurStart + size) {
        C = CurChunk;
        Off = Index - CurStart;
        return;
      }
      // The index just past the cursor's chunk is the first of the next one, so a forward walk
      // crosses chunk borders without searching the tree.
      if (Index == CurStart + size && CurChunk + 1 < n) {
        CurStart += size;
        C = ++CurChunk;
        Off = 0;
        return;
      }
    }
    // Descends the tree by falling powers of two, skipping a whole range when it ends at or before
    // the index. With three chunks of 64 and Index 130, node 2 (128) is skipped, leaving 2; node 3
    // (64) is too large, so the result is chunk 2, offset 2.
    int pos = 0;
    int rem = Index;
    size_t step = 1;
    while (step * 2 <= static_cast<size_t>(n)) step *= 2;
    for (; step > 0; step /= 2) {
      const size_t next = static_cast<size_t>(pos) + step;
      // An equal sum is skipped too: index 64 after a chunk of 64 belongs to the next chunk at
      // offset 0, not past the end of the first.
      if (next <= static_cast<size_t>(n) && Tree[next] <= rem) {
        pos = static_cast<int>(next);
        rem -= Tree[next];
      }
    }
    C = pos;
    Off = rem;
    CurChunk = pos;
    CurStart = Index - rem;
  }
  Item& At(int Index) {
    int c, off;
    Locate(Index, c, off);
    return Chunks[static_cast<size_t>(c)]->Items[static_cast<size_t>(off)];
  }

  // Does nothing until IndexOfObject has built the map. A second entry with the same object turns
  // the mapping into the null mark, even when both entries are in one chunk.
  void Note(const TObject* Obj, Chunk* C) {
    if (!Where || Obj == nullptr) return;
    auto [it, added] = Where->try_emplace(Obj, C);
    if (!added) it->second = nullptr;
  }
  // Leaves a null mark alone, because other entries may still hold the object. The mark can
  // therefore outlast the sharing; the scan it causes still gives the right answer.
  void Forget(const TObject* Obj, const Chunk* C) {
    if (!Where || Obj == nullptr) return;
    auto it = Where->find(Obj);
    if (it != Where->end() && it->second == C) Where->erase(it);
  }
  // Must run for each entry that changes chunk, or the map would name a chunk that no longer holds
  // the object or has been destroyed. A null mark names no chunk and stays.
  void Moved(const TObject* Obj, const Chunk* From, Chunk* To) {
    if (!Where || Obj == nullptr) return;
    auto it = Where->find(Obj);
    if (it != Where->end() && it->second == From) it->second = To;
  }

  void Insert(int Index, Item&& It) {
    int c, off;
    if (Index == Count && Chunks.back()->Items.size() >= kMaxChunk) {
      // Appending to a full last chunk starts a new one: the tree grows by
      // one entry, nothing is renumbered.
      auto next = NewChunk();
      // Kept aside because the entry is moved away before the map can be told about it; the map
      // needs the new chunk's address as well.
      const TObject* obj = It.Obj;
      next->Items.push_back(std::move(It));
      next->Index = static_cast<int>(Chunks.size());
      Last.push_back(next->Items.back().S);
      Chunk* added = next.get();
      Chunks.push_back(std::move(next));
      const size_t k = Chunks.size();
      // The new node k covers the new chunk of size 1 and the earlier chunks in its range, so
      // their sum is taken as a difference of two prefixes. For k = 4 that is 1 + Prefix(3) -
      // Prefix(0); for k = 5 it is just 1. The cursor stays valid, as no existing entry shifts.
      Tree.push_back(1 + Prefix(static_cast<int>(k) - 1) - Prefix(static_cast<int>(k - (k & (~k + 1)))));
      ++Count;
      Note(obj, added);
      return;
    }
    // Locate accepts only existing indexes, so the place after the last entry is worked out here.
    if (Index == Count) {
      c = static_cast<int>(Chunks.size()) - 1;
      off = static_cast<int>(Chunks.back()->Items.size());
    } else {
      Locate(Index, c, off);
    }
    Chunk& ch = *Chunks[static_cast<size_t>(c)];
    const TObject* obj = It.Obj;
    ch.Items.insert(ch.Items.begin() + off, std::move(It));
    AddSize(c, 1);
    ++Count;
    Note(obj, &ch);
    // FindSorted searches Last before it looks into a chunk, so a new final entry must be copied
    // there at once.
    if (static_cast<size_t>(off) + 1 == ch.Items.size()) Last[static_cast<size_t>(c)] = ch.Items.back().S;
    if (ch.Items.size() > kMaxChunk) {
      auto upper = NewChunk();
      // A chunk splits at 129 entries into 64 and 65. The map is told of each moved entry, both
      // ends are recorded in Last, and Rebuild then renumbers the chunks and replaces the tree
      // that AddSize has just adjusted.
      const size_t half = ch.Items.size() / 2;
      for (size_t i = half; i < ch.Items.size(); ++i) {
        Moved(ch.Items[i].Obj, &ch, upper.get());
        upper->Items.push_back(std::move(ch.Items[i]));
      }
      ch.Items.resize(half);
      Last[static_cast<size_t>(c)] = ch.Items.back().S;
      Last.insert(Last.begin() + c + 1, upper->Items.back().S);
      Chunks.insert(Chunks.begin() + c + 1, std::move(upper));
      Rebuild();
    } else {
      // The entry may have gone in before the cursor's chunk, which would make CurStart one too
      // small.
      ResetCursor();
    }
  }

  Item Remove(int Index) {
    int c, off;
    Locate(Index, c, off);
    Chunk& ch = *Chunks[static_cast<size_t>(c)];
    Item it = std::move(ch.Items[static_cast<size_t>(off)]);
    ch.Items.erase(ch.Items.begin() + off);
    AddSize(c, -1);
    --Count;
    Forget(it.Obj, &ch);
    // An empty chunk has to go at once: Last is filled from back(), which needs an entry, and
    // Locate relies on each chunk covering at least one index.
    if (ch.Items.empty()) {
      Chunks.erase(Chunks.begin() + c);
      Last.erase(Last.begin() + c);
      Rebuild();
    } else if (ch.Items.size() < kMinChunk && static_cast<size_t>(c) + 1 < Chunks.size() &&
               ch.Items.size() + Chunks[static_cast<size_t>(c) + 1]->Items.size() <= kMaxChunk) {
      // Takes in the whole following chunk, keeping the order. A chunk of 15 merges with one of up
      // to 113 entries; with 114 the two stay apart.
      Chunk& next = *Chunks[static_cast<size_t>(c) + 1];
      for (Item& m : next.Items) {
        Moved(m.Obj, &next, &ch);
        ch.Items.push_back(std::move(m));
      }
      Chunks.erase(Chunks.begin() + c + 1);
      Last.erase(Last.begin() + c);  // the merged chunk ends as the next one did
      Rebuild();
    } else {
      // After the erase, off equals the size only if the final entry was removed, so the one
      // before it now ends the chunk.
      if (static_cast<size_t>(off) == ch.Items.size()) Last[static_cast<size_t>(c)] = ch.Items.back().S;
      ResetCursor();
    }
    return it;
  }

  // Replaces the entry's text.
  void Rename(int Index, const std::string& S) {
    // Sizes and objects stay the same, so the tree, the cursor and the map need no update; only
    // Last can be affected.
    int c, off;
    Locate(Index, c, off);
    Chunk& ch = *Chunks[static_cast<size_t>(c)];
    ch.Items[static_cast<size_t>(off)].S = S;
    if (static_cast<size_t>(off) + 1 == ch.Items.size()) Last[static_cast<size_t>(c)] = S;
  }

  // Attaches Obj to the entry; returns the object it held.
  TObject* Replace(int Index, TObject* Obj) {
    int c, off;
    Locate(Index, c, off);
    Chunk* ch = Chunks[static_cast<size_t>(c)].get();
    TObject*& slot = ch->Items[static_cast<size_t>(off)].Obj;
    TObject* old = slot;
    // The old object is forgotten before the new one is noted, so the map follows the slot.
    // Freeing the old object is left to the caller, SetObject.
    if (old != Obj) {
      Forget(old, ch);
      slot = Obj;
      Note(Obj, ch);
    }
    return old;
  }

  // The lowest index of the entry holding Obj (not null), or -1.
  int IndexOfObject(const TObject* Obj) {
    // The map is built at the first search for an object, so a list that is never asked pays
    // nothing for it. From then on Insert, Remove and Replace keep it current.
    if (!Where) {
      Where = std::make_unique<std::unordered_map<const TObject*, Chunk*>>();
      Where->reserve(static_cast<size_t>(Count));
      for (auto& c : Chunks)
        for (const Item& it : c->Items) Note(it.Obj, c.get());
    }
    auto w = Where->find(Obj);
    if (w == Where->end()) return -1;
    // A mapping to a chunk means a single entry holds the object, so scanning that chunk and
    // adding the entries before it gives the index.
    if (w->second != nullptr) {
      const std::vector<Item>& items = w->second->Items;
      for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Obj == Obj) return Prefix(w->second->Index) + static_cast<int>(i);
    }
    // Reached for an object marked as shared: scanning from the front finds the lowest index, or
    // -1 when no entry holds it any longer.
    int base = 0;
    for (auto& c : Chunks) {
      for (size_t i = 0; i < c->Items.size(); ++i)
        if (c->Items[i].Obj == Obj) return base + static_cast<int>(i);
      base += static_cast<int>(c->Items.size());
    }
    return -1;
  }
};

// ---------------------------------------------------------------------------
// Storage primitives

TStringList::Item& TStringList::At(int Index) { return IsLong() ? FChunks->At(Index) : FData[Index]; }

// Neither form checks the index; callers do that first. On a long list even the const form may
// move the cursor.
const TStringList::Item& TStringList::At(int Index) const { return IsLong() ? FChunks->At(Index) : FData[Index]; }

// Capacity must be at least FSize. The new block is raw memory: only the first FSize places hold
// constructed entries, and the other methods depend on that when they construct or destroy.
void TStringList::Reallocate(std::uint32_t Capacity) {
  std::allocator<Item> a;
  Item* block = a.allocate(Capacity);
  for (std::uint32_t i = 0; i < FSize; ++i) {
    new (block + i) Item(std::move(FData[i]));
    FData[i].~Item();
  }
  if (FCapacity != 0) a.deallocate(FData, FCapacity);
  FData = block;
  FCapacity = Capacity;
}

// Destroys the entries but not their attached objects. On a list without a block it does nothing,
// so PutAll can call it in either case.
void TStringList::FreeBlock() {
  Item* d = FData;
  const std::uint32_t n = FSize, cap = FCapacity;
  FData = nullptr;
  FSize = 0;
  FCapacity = 0;
  for (std::uint32_t i = 0; i < n; ++i) d[i].~Item();
  if (cap != 0) std::allocator<Item>().deallocate(d, cap);
}

// Index may be 0 to Count() and is not checked here. A short list that grows past kChunkedAt is
// turned into a long one at the end.
void TStringList::InsertAt(int Index, Item&& It) {
  ++FChanges;
  if (IsLong()) {
    FChunks->Insert(Index, std::move(It));
    return;
  }
  // Capacity runs 1, 2, 4 and so on, so appending costs constant time on average and a list with
  // one entry takes one place.
  if (FSize == FCapacity) Reallocate(FCapacity == 0 ? 1 : FCapacity * 2);
  Item* d = FData;
  const auto at = static_cast<std::uint32_t>(Index);
  if (at == FSize) {
    new (d + FSize) Item(std::move(It));
  } else {
    // The place after the last entry is raw memory, so the last entry is constructed into it and
    // the others are shifted by assignment. Inserting at 1 into four entries constructs d[4] from
    // d[3], shifts d[2] and d[1] up by one and assigns d[1].
    new (d + FSize) Item(std::move(d[FSize - 1]));
    std::move_backward(d + at, d + FSize - 1, d + FSize);
    d[at] = std::move(It);
  }
  ++FSize;
  if (FSize > kChunkedAt) {
    std::vector<Item> all(std::make_move_iterator(d), std::make_move_iterator(d + FSize));
    // The block goes before FChunks is set because both pointers share one union. Setting
    // FCapacity to kLongList then makes IsLong true.
    FreeBlock();
    FChunks = new TChunks(std::move(all));
    FCapacity = kLongList;
  }
}

TStringList::Item TStringList::RemoveAt(int Index) {
  ++FChanges;
  if (IsLong()) {
    Item it = FChunks->Remove(Index);
    // The removed entry is already out of the storage, so the rest can move back to a single block
    // without affecting it.
    if (FChunks->Count < kFlatAt) PutAll(TakeAll());
    return it;
  }
  Item* d = FData;
  Item it = std::move(d[Index]);
  // Closes the gap by moving the later entries down one place, which leaves the last place to be
  // destroyed.
  std::move(d + Index + 1, d + FSize, d + Index);
  d[FSize - 1].~Item();
  --FSize;
  return it;
}

// Leaves a short list with no block, whatever it was before. Attached objects are not freed; they
// pass to the caller with the entries.
std::vector<TStringList::Item> TStringList::TakeAll() {
  ++FChanges;
  std::vector<Item> r;
  if (IsLong()) {
    r = FChunks->TakeAll();
    delete FChunks;
    FData = nullptr;
    FCapacity = 0;
  } else {
    r.reserve(FSize);
    for (std::uint32_t i = 0; i < FSize; ++i) r.push_back(std::move(FData[i]));
    FreeBlock();
  }
  return r;
}

// Replaces the storage without freeing the objects of entries still in the list, so callers take
// out or clear those first.
void TStringList::PutAll(std::vector<Item>&& Items) {
  ++FChanges;
  if (IsLong()) {
    delete FChunks;
    FData = nullptr;
    FCapacity = 0;
  }
  FreeBlock();
  if (Items.size() > kChunkedAt) {
    FChunks = new TChunks(std::move(Items));
    FCapacity = kLongList;
    return;
  }
  if (Items.empty()) return;
  // The block fits exactly, so the next insertion doubles it. FSize goes up with each constructed
  // entry.
  Reallocate(static_cast<std::uint32_t>(Items.size()));
  for (Item& it : Items) new (FData + FSize++) Item(std::move(it));
}

// ---------------------------------------------------------------------------

TStringList::TStringList() = default;
TStringList::TStringList(bool OwnsObjects) : FOwnsObjects(OwnsObjects) {}
TStringList::~TStringList() { Clear(); }

int TStringList::ChunkedCount() const { return FChunks->Count; }

void TStringList::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TStringList*>(Source)) {
    // Clearing first would otherwise destroy the very entries about to be copied.
    if (src == this) return;
    Clear();
    std::vector<Item> items;
    items.reserve(static_cast<size_t>(src->Count()));
    for (int i = 0; i < src->Count(); ++i) {
      const Item& it = src->At(i);
      items.push_back({it.S, FOwnsObjects ? nullptr : it.Obj});  // never share what this list would free
    }
    // A sorted list takes entries one at a time so that its own order and Duplicates rule apply;
    // the source may be unsorted or compare differently. Otherwise the whole set goes in at once.
    if (FSorted) {
      for (Item& it : items) AddObject(it.S, it.Obj);
    } else {
      PutAll(std::move(items));
    }
    return;
  }
  TPersistent::Assign(Source);
}

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw EStringListError("List index out of bounds (" + IntToStr(Index) + ")");
}

void TStringList::FreeObject(TObject* Obj) {
  if (FOwnsObjects) delete Obj;
}

// Strings also comes here for a bad index on a short list: a negative one turns into a large
// unsigned number and fails its quick test, and CheckIndex then throws.
const std::string& TStringList::ChunkedStrings(int Index) const {
  CheckIndex(Index);
  return At(Index).S;
}

void TStringList::SetString(int Index, const std::string& S) {
  CheckIndex(Index);
  // Changing a text in place could break the order that the binary search depends on.
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  ++FChanges;
  if (IsLong())
    FChunks->Rename(Index, S);
  else
    FData[Index].S = S;
}

TObject* TStringList::ChunkedObjects(int Index) const {
  CheckIndex(Index);
  return At(Index).Obj;
}

// Giving an entry the object it already holds only raises the change count; freeing it would leave
// the entry with a destroyed object.
void TStringList::SetObject(int Index, TObject* Obj) {
  CheckIndex(Index);
  ++FChanges;
  if (IsLong()) {
    TObject* old = FChunks->Replace(Index, Obj);
    if (old != Obj) FreeObject(old);
    return;
  }
  TObject*& slot = FData[Index].Obj;
  if (slot != Obj) FreeObject(slot);
  slot = Obj;
}

// Sorting, FindSorted and IndexOfName share this comparison, so order and lookup agree on which
// texts are equal.
int TStringList::CompareStrings(std::string_view A, std::string_view B) const {
  return FCaseSensitive ? CompareStr(A, B) : CompareText(A, B);
}

int TStringList::Add(const std::string& S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const std::string& S, TObject* Obj) {
  if (!FSorted) {
    InsertAt(Count(), Item{S, Obj});
    return Count() - 1;
  }
  bool found = false;
  // Gives the first equal entry or the insertion point. Adding b to a, b, b, c under dupAccept
  // starts at 1 and moves on to 3, so equal texts keep the order in which they were added.
  int index = FindSorted(S, found);
  if (found) {
    if (Duplicates == dupIgnore) return index;
    if (Duplicates == dupError) throw EStringListError("String list does not allow duplicates");
    // dupAccept: after the equal entries.
    while (index < Count() && CompareStrings(At(index).S, S) == 0) ++index;
  }
  InsertAt(index, Item{S, Obj});
  return index;
}

// Goes through AddObject entry by entry, so a sorted list keeps its order and applies its
// Duplicates rule to each text.
void TStringList::AddStrings(const TStringList& Other) {
  for (int i = 0; i < Other.Count(); ++i) AddObject(Other.Strings(i), FOwnsObjects ? nullptr : Other.Objects(i));
}

void TStringList::Insert(int Index, const std::string& S, TObject* Obj) {
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  // Index may equal Count(), which appends.
  if (Index < 0 || Index > Count()) throw EStringListError("List index out of bounds (" + IntToStr(Index) + ")");
  InsertAt(Index, Item{S, Obj});
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  // The entry has left the list before its object is destroyed, so a destructor that looks at the
  // list no longer finds it.
  FreeObject(RemoveAt(Index).Obj);
}

TObject* TStringList::Extract(int Index) {
  CheckIndex(Index);
  return RemoveAt(Index).Obj;
}

void TStringList::Clear() {
  if (IsLong()) {
    // Taking the entries out first gives the long list the same guarantee as the short one below:
    // it is already empty when the first object is freed.
    std::vector<Item> items = TakeAll();
    for (Item& it : items) FreeObject(it.Obj);
    return;
  }
  // The list is empty before the first object goes (its destructor may
  // reach this list).
  ++FChanges;
  Item* d = FData;
  const std::uint32_t n = FSize, cap = FCapacity;
  FData = nullptr;
  FSize = 0;
  FCapacity = 0;
  for (std::uint32_t i = 0; i < n; ++i) FreeObject(d[i].Obj);
  for (std::uint32_t i = 0; i < n; ++i) d[i].~Item();
  if (cap != 0) std::allocator<Item>().deallocate(d, cap);
}

void TStringList::Exchange(int A, int B) {
  CheckIndex(A);
  CheckIndex(B);
  if (A == B) return;
  if (IsLong()) {
    const int lo = std::min(A, B), hi = std::max(A, B);
    // Taking out the higher entry first keeps the lower index valid, and putting back the lower
    // place first makes the higher index right again. Each step tests the storage form afresh, so
    // it does not matter if the removals make the list short.
    Item high = RemoveAt(hi);
    Item low = RemoveAt(lo);
    InsertAt(lo, std::move(high));
    InsertAt(hi, std::move(low));
    return;
  }
  ++FChanges;
  std::swap(FData[A], FData[B]);
}

void TStringList::Move(int From, int To) {
  if (From == To) return;
  CheckIndex(From);
  CheckIndex(To);
  // To is the final index, counted after the removal. In a, b, c, d, moving 0 to 2 leaves b, c, d
  // and then gives b, c, a, d.
  Item it = RemoveAt(From);
  InsertAt(To, std::move(it));
}

int TStringList::IndexOf(std::string_view S) const {
  if (FSorted) {
    int index;
    return Find(S, index) ? index : -1;
  }
  // Equal texts only: the length decides most entries before any byte does.
  auto same = [this, S](const std::string& X) {
    return FCaseSensitive ? std::string_view(X) == S : SameText(X, S);
  };
  if (!IsLong()) {
    for (std::uint32_t i = 0; i < FSize; ++i)
      if (same(FData[i].S)) return static_cast<int>(i);
    return -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (same(At(i).S)) return i;
  return -1;
}

int TStringList::IndexOfObject(const TObject* Obj) const {
  // The map of a long list holds no null objects, so a search for null takes the loop below.
  if (IsLong() && Obj != nullptr) return FChunks->IndexOfObject(Obj);
  for (int i = 0; i < Count(); ++i)
    if (At(i).Obj == Obj) return i;
  return -1;
}

int TStringList::FindSorted(std::string_view S, bool& Found) const {
  if (IsLong()) {
    const auto& chunks = FChunks->Chunks;
    const auto& last = FChunks->Last;
    size_t lo = 0, hi = chunks.size();
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      // Finds the first chunk whose last text is not below S; the first equal entry, or the place
      // for S, must be there. With chunks ending in f, m and t, h leads to the second.
      if (CompareStrings(last[mid], S) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    Found = false;
    // S is greater than every entry, so its place is at the end.
    if (lo == chunks.size()) return FChunks->Count;
    const std::vector<Item>& items = chunks[lo]->Items;
    auto at = std::lower_bound(items.begin(), items.end(), S,
                               [this](const Item& I, std::string_view V) { return CompareStrings(I.S, V) < 0; });
    Found = at != items.end() && CompareStrings(at->S, S) == 0;
    return FChunks->Prefix(static_cast<int>(lo)) + static_cast<int>(at - items.begin());
  }
  int lo = 0, hi = Count() - 1;
  Found = false;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = CompareStrings(FData[mid].S, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      // Going on to the left after a match finds the lowest equal entry. In a, b, b, c a search
      // for b hits 1, then looks at 0 and returns 1. Without a match lo ends at the insertion
      // point.
      hi = mid - 1;
      if (c == 0) Found = true;
    }
  }
  return lo;
}

bool TStringList::Find(std::string_view S, int& Index) const {
  bool found = false;
  Index = FindSorted(S, found);
  return found;
}

void TStringList::Sort() {
  if (!IsLong()) {
    ++FChanges;
    std::stable_sort(FData, FData + FSize,
                     [this](const Item& a, const Item& b) { return CompareStrings(a.S, b.S) < 0; });
    return;
  }
  // A long list is flattened, sorted and cut into new chunks. The object map goes with the old
  // storage and is built again when next needed. Both sorts are stable, so equal texts keep their
  // relative order.
  std::vector<Item> items = TakeAll();
  std::stable_sort(items.begin(), items.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.S, b.S) < 0; });
  PutAll(std::move(items));
}

// Only switching from off to on sorts. Switching off leaves the order as it is, and duplicates
// already in the list remain in either case.
void TStringList::SetSorted(bool Value) {
  if (Value && !FSorted) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  // The comparison has changed, so the old order may no longer fit it and the binary search could
  // miss entries.
  if (FSorted) Sort();
}

std::string TStringList::Text() const {
  std::string r;
  for (int i = 0; i < Count(); ++i) {
    // An entry that itself contains a line break comes back from SetText as several entries.
    r += At(i).S;
    r += sLineBreak;
  }
  return r;
}

void TStringList::SetText(std::string_view Value) {
  Clear();
  // On a sorted list the lines end up in sorted order, and under dupIgnore repeated lines are kept
  // once.
  for (std::string& line : SplitLines(Value)) AddObject(line, nullptr);
}

// The first equals sign divides the entry: "a=b=c" has the name a and the value b=c. An entry
// without one gives an empty name and an empty value.
std::string TStringList::Names(int Index) const {
  const std::string& s = Strings(Index);
  size_t p = s.find('=');
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int Index) const {
  const std::string& s = Strings(Index);
  size_t p = s.find('=');
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

// Checks the entries one by one even on a sorted list and returns the first match. Entries without
// an equals sign have no name and are passed over, even when Name is empty.
int TStringList::IndexOfName(std::string_view Name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = At(i).S;
    size_t p = s.find('=');
    if (p != std::string::npos && CompareStrings(std::string_view(s).substr(0, p), Name) == 0) return i;
  }
  return -1;
}

// An empty result can mean that the name is missing or that its value is empty; IndexOfName tells
// the two apart.
std::string TStringList::Values(std::string_view Name) const {
  int i = IndexOfName(Name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view Name, const std::string& Value) {
  int i = IndexOfName(Name);
  std::string entry = std::string(Name) + "=" + Value;
  if (i >= 0) {
    // An empty value removes the entry, and for a name that is not present it adds nothing.
    if (Value.empty()) {
      Delete(i);
    } else if (FSorted) {
      // SetString refuses a sorted list, so the entry is taken out and added again at its sorted
      // place. The new entry starts without an attached object.
      Delete(i);
      Add(entry);
    } else {
      SetString(i, entry);
    }
  } else if (!Value.empty()) {
    Add(entry);
  }
}

// The file is read before SetText clears the list, so a file that cannot be opened leaves the old
// contents in place.
void TStringList::LoadFromFile(const std::string& FileName) { SetText(LoadTextFile(FileName)); }

void TStringList::SaveToFile(const std::string& FileName) const { SaveTextFile(FileName, Text()); }

}  // namespace xds::rtl
