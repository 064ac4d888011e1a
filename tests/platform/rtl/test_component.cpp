// Components of platform/rtl: owners free what they own; free-notification
// clears links both ways; Assign between unrelated classes fails.
#include <gtest/gtest.h>

#include "platform/rtl/Rtl.h"

using namespace xds::rtl;

namespace {

// Holds one link to another component and drops it when told that component is going away. The
// tests read target directly to see whether both directions of the link were cleaned up.
class Linker : public TComponent {
 public:
  using TComponent::TComponent;
  // ReplaceLink updates the field itself: nothing else here assigns a new address, yet the
  // relinking test finds &second in target.
  void SetTarget(TComponent* t) { ReplaceLink(target, t); }
  TComponent* target = nullptr;
  int removals = 0;

 protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove) {
      ++removals;
      // A removal notice can concern a component other than the linked one, so the address is
      // compared before the link is dropped.
      if (c == target) target = nullptr;
    }
  }
};

class Mortal : public TComponent {
 public:
  // The counter lives outside the object, so it can still be read after the object is gone.
  Mortal(TComponent* owner, int* alive) : TComponent(owner), alive_(alive) { ++*alive_; }
  ~Mortal() override { --*alive_; }
  int* alive_;
};

TEST(Component, OwnerFreesOwnedComponentsAndChildLeavesOwnerWhenFreed) {
  int alive = 0;
  auto owner = std::make_unique<TComponent>();
  // No pointer is kept, since the owner frees this one. alive goes from 2 to 1 at the explicit
  // delete and to 0 at the owner's reset.
  new Mortal(owner.get(), &alive);
  auto* second = new Mortal(owner.get(), &alive);
  EXPECT_EQ(owner->ComponentCount(), 2);
  delete second;
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(alive, 1);
  owner.reset();
  EXPECT_EQ(alive, 0);
}

TEST(Component, LinkIsClearedWhenTargetIsDestroyedAndPeerDeathIsHarmless) {
  Linker a;
  {
    TComponent t;
    a.SetTarget(&t);
  }
  EXPECT_EQ(a.target, nullptr);

  auto target = std::make_unique<TComponent>();
  {
    Linker b;
    b.SetTarget(target.get());
  }  // b goes first: the target must not keep a dangling registration
  target.reset();  // would touch freed memory under ASan if it did
}

TEST(Component, RelinkingMovesNotification) {
  Linker a;
  TComponent first, second;
  a.SetTarget(&first);
  a.SetTarget(&second);
  EXPECT_EQ(a.target, &second);
}

TEST(Persistent, AssignBetweenUnrelatedClassesFailsWithClassNames) {
  TStringList list;
  TComponent comp;
  try {
    list.Assign(&comp);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TComponent to a TStringList.");
  }
  try {
    comp.Assign(nullptr);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a nil to a TComponent.");
  }
}

}  // namespace
