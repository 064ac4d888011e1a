// TComponent of the component framework (see Component.h): ownership of
// child components and free-notification between linked components.
#include "platform/rtl/Component.h"

#include <algorithm>

namespace xds::rtl {

// Components form a tree in which an owner deletes its children, and beside it a set of two-way
// links whose ends are told when the other dies. A dying component first informs its linked peers,
// then deletes its children and last leaves its owner, which passes the removal on to its other
// children. Both ends of a link list each other, so links are added and removed on both sides.
// Joining the owner happens while only the base part exists, so a handler for opInsert must not
// rely on the derived type.
TComponent::TComponent(TComponent* AOwner) {
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  FDestroying = true;
  // Tell every peer first; each removes its own registration as it goes.
  while (!FFreeNotifies.empty()) {
    // The link is removed on both sides before the peer is called, so the loop shrinks and the
    // peer keeps no pointer to this object in its list.
    TComponent* peer = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    auto& theirs = peer->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    peer->Notification(this, opRemove);
  }
  while (!FComponents.empty()) {
    TComponent* child = FComponents.back();
    FComponents.pop_back();
    // Clearing the owner stops the child's destructor from calling RemoveComponent on this object.
    // Children go in reverse order of insertion.
    child->FOwner = nullptr;
    delete child;
  }
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent->FOwner == this) return;
  // A component has one owner at a time; leaving the old one first prevents a second delete.
  if (AComponent->FOwner != nullptr) AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it == FComponents.end()) return;
  FComponents.erase(it);
  AComponent->FOwner = nullptr;
  Notification(AComponent, opRemove);
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent == this) return;
  // Each side is checked for duplicates, so linking the same pair again changes nothing.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
      AComponent->FFreeNotifies.end())
    AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr) return;
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // The link is dropped before the news goes down the tree. Overrides have to call this method, or
  // their children hear nothing.
  if (Operation == opRemove && AComponent != nullptr) RemoveFreeNotification(AComponent);
  // Copy: a child's handler may change the list.
  std::vector<TComponent*> children = FComponents;
  for (TComponent* c : children)
    if (c != AComponent) c->Notification(AComponent, Operation);
}

}  // namespace xds::rtl
