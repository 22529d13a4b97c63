/*
 * Holds one value of a type chosen at run time, with type_ telling which field counts. Const
 * getters never convert: a mismatch gives zero or a shared empty object. The mutable container
 * getters instead turn the value into the container asked for.
 */
#include "eng/value.h"

namespace eng {

namespace {
// Getters return references to these, so they must outlive the call.
const std::string kEmptyString;
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
}  // namespace

Value::Value(ValueVector v)
    : type_(Type::Vector), vector_(std::make_unique<ValueVector>(std::move(v))) {}

Value::Value(ValueMap v) : type_(Type::Map), map_(std::make_unique<ValueMap>(std::move(v))) {}

// Containers are held by unique_ptr, so they are cloned and the copy shares nothing.
Value::Value(const Value& other)
    : type_(other.type_),
      bool_(other.bool_),
      int_(other.int_),
      double_(other.double_),
      string_(other.string_),
      vector_(other.vector_ ? std::make_unique<ValueVector>(*other.vector_) : nullptr),
      map_(other.map_ ? std::make_unique<ValueMap>(*other.map_) : nullptr) {}

Value::Value(Value&& other) noexcept = default;

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copying first matters when other lies inside this value's own container, which the
        // assignment destroys.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept = default;

Value::~Value() = default;

int64_t Value::asInt() const {
    return type_ == Type::Integer ? int_ : 0;
}

double Value::asDouble() const {
    return type_ == Type::Double ? double_ : 0.0;
}

const std::string& Value::asString() const {
    return type_ == Type::String ? string_ : kEmptyString;
}

const ValueVector& Value::asValueVector() const {
    return type_ == Type::Vector ? *vector_ : kEmptyVector;
}

const ValueMap& Value::asValueMap() const {
    return type_ == Type::Map ? *map_ : kEmptyMap;
}

// Any earlier content of another type is discarded.
ValueVector& Value::asValueVector() {
    if (type_ != Type::Vector) {
        *this = Value(ValueVector{});
    }
    return *vector_;
}

ValueMap& Value::asValueMap() {
    if (type_ != Type::Map) {
        *this = Value(ValueMap{});
    }
    return *map_;
}

// Types must match first: Integer 1 and Double 1.0 are unequal.
bool Value::operator==(const Value& other) const {
    if (type_ != other.type_) {
        return false;
    }
    switch (type_) {
        case Type::None:
            return true;
        case Type::Boolean:
            return bool_ == other.bool_;
        case Type::Integer:
            return int_ == other.int_;
        case Type::Double:
            return double_ == other.double_;
        case Type::String:
            return string_ == other.string_;
        case Type::Vector:
            return *vector_ == *other.vector_;
        case Type::Map:
            return *map_ == *other.map_;
    }
    return false;
}

}  // namespace eng
