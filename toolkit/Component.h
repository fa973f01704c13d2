// The component base class: a named object with an owner, destroyed with it.
#pragma once

#include <string>
#include <vector>

namespace quarzel {

class TComponent {
 public:
  // The owner (may be null) takes the new component into its list and
  // destroys it with itself.
  explicit TComponent(TComponent* AOwner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_[static_cast<size_t>(index)]; }
  TComponent* FindComponent(const std::string& name) const;

  // Called once the owner's layout has been loaded completely.
  virtual void Loaded() {}

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;  // owned, in creation order
};

}  // namespace quarzel
