// TComponent: a named persistent object with an owner that frees it, and
// free-notification, by which a component that refers to another is told
// when that one is destroyed and clears its link.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Object.h"

namespace xds::rtl {

enum TOperation : std::uint8_t { opInsert = 0, opRemove = 1 };

class TComponent : public TPersistent {
 public:
  // The owner (may be null) takes the component into its list and frees it
  // when it is destroyed itself.
  explicit TComponent(TComponent* AOwner = nullptr);
  // Tells every free-notification peer and the owner's components that this
  // component goes (opRemove), frees the owned components, leaves the owner.
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const char* ClassName() const override { return "TComponent"; }

  const std::string& GetName() const { return FName; }
  virtual void SetName(const std::string& NewName) { FName = NewName; }
  TComponent* GetOwner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const { return FComponents.at(static_cast<size_t>(Index)); }
  bool IsDestroying() const { return FDestroying; }

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  // Asks that AComponent be notified (opRemove) when this component is
  // destroyed; the registration is mutual, so AComponent's destruction is
  // reported to this one as well. Null is ignored.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Moves a link to NewTarget and asks for NewTarget's free-notification.
  // The old target's registration stays: several links may share a target,
  // and a notification about a component no longer linked is harmless.
  template <class T>
  void ReplaceLink(T*& Link, T* NewTarget) {
    Link = NewTarget;
    if (NewTarget != nullptr) FreeNotification(NewTarget);
  }

 protected:
  // Called on this component when AComponent is inserted or removed (opRemove
  // also when a free-notification peer is destroyed). Overrides clear links to
  // AComponent and call the inherited operation, which passes the call on to
  // the owned components.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

 private:
  void RemoveNotification(TComponent* AComponent);

  std::string FName;
  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  bool FDestroying = false;
};

}  // namespace xds::rtl
