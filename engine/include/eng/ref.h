#pragma once
// Reference-counted engine objects. A parent retains its children, so game code keeps raw
// pointers to nodes of its own scene and never frees them. Anything that may outlive an object
// (a timer, a network completion, a bridge registration) holds a WeakRef instead and checks it.

#include <memory>
#include <vector>

namespace eng {

class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++refs_; }
    // Deletes the object when the count reaches zero.
    void release();
    // Hands one reference to the pool; it is released when the current frame ends.
    Ref* autorelease();
    int referenceCount() const { return refs_; }

    // A token that expires the moment this object is destroyed.
    std::weak_ptr<const void> lifeToken() const { return alive_; }

  protected:
    Ref();
    virtual ~Ref();

  private:
    int refs_ = 1;
    std::shared_ptr<const void> alive_;
};

// A non-owning handle that knows when its object is gone. Never dereferences freed memory.
template <class T>
class WeakRef {
  public:
    WeakRef() = default;
    explicit WeakRef(T* object)
        : object_(object), token_(object ? object->lifeToken() : std::weak_ptr<const void>{}) {}

    T* get() const { return token_.expired() ? nullptr : object_; }
    explicit operator bool() const { return get() != nullptr; }
    bool expired() const { return token_.expired(); }

  private:
    T* object_ = nullptr;
    std::weak_ptr<const void> token_;
};

// Objects handed to `autorelease` are released when the director drains the pool at the end of
// every frame (tests drain it with each stepped frame too).
class AutoreleasePool {
  public:
    static void add(Ref* object);
    static void drain();
    static size_t size();
};

// Allocates T, runs its init(args...), and hands it back autoreleased; yields nullptr and frees
// the object when init reports failure. The one factory every engine object and screen uses.
template <class T, class... Args>
T* create(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object == nullptr)
        return nullptr;
    if (!object->init(std::forward<Args>(args)...)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace eng
