#include "eng/ref.h"

#include <cassert>
#include <vector>

namespace eng {

namespace {
std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects;
    return objects;
}
}  // namespace

Ref::Ref() : alive_(std::make_shared<int>(0)) {}

Ref::~Ref() = default;

void Ref::release() {
    assert(refs_ > 0 && "release() of an object without references");
    if (--refs_ == 0)
        delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* object) {
    pool().push_back(object);
}

void AutoreleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease more; those go in the next
    // round of this same drain.
    while (!pool().empty()) {
        std::vector<Ref*> batch;
        batch.swap(pool());
        for (Ref* object : batch)
            object->release();
    }
}

size_t AutoreleasePool::size() {
    return pool().size();
}

}  // namespace eng
