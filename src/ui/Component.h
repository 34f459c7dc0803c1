#pragma once
// Components own what they create: an owner destroys its components, newest first.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ui {

class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr) : owner_(owner) {}
    virtual ~TComponent() { DestroyComponents(); }

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }

    // Creates a component owned by this one; the owner frees it with itself.
    template <class T, class... Args>
    T* Make(Args&&... args)
    {
        auto p = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* raw = p.get();
        owned_.push_back(std::move(p));
        return raw;
    }

    std::string Name;
    int Tag = 0;

protected:
    // Frees the owned components, newest first.
    void DestroyComponents()
    {
        while (!owned_.empty())
            owned_.pop_back();
    }

private:
    TComponent* owner_;
    std::vector<std::unique_ptr<TComponent>> owned_;
};

} // namespace ui
