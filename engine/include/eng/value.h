#pragma once
// A small tagged value: none, boolean, integer, real, text, array or dictionary. Values copy
// deeply, so whoever holds one owns it and nothing dangles when the sender's frame ends.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
// Ordered by key, so anything encoded from a dictionary comes out the same on every run.
using ValueMap = std::map<std::string, Value, std::less<>>;

class Value {
  public:
    enum class Type { None, Boolean, Integer, Double, String, Vector, Map };

    Value() = default;
    explicit Value(bool v) : type_(Type::Boolean), bool_(v) {}
    explicit Value(int v) : type_(Type::Integer), int_(v) {}
    explicit Value(int64_t v) : type_(Type::Integer), int_(v) {}
    explicit Value(double v) : type_(Type::Double), double_(v) {}
    explicit Value(std::string v) : type_(Type::String), string_(std::move(v)) {}
    explicit Value(std::string_view v) : Value(std::string(v)) {}
    explicit Value(const char* v) : Value(std::string(v)) {}
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::None; }

    // Reading a value as another type gives that type's empty value (false, 0, "", empty
    // container); containers are never converted.
    bool asBool() const { return type_ == Type::Boolean && bool_; }
    int64_t asInt() const;
    double asDouble() const;
    const std::string& asString() const;
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    // Mutable access turns a value of another type into an empty container first.
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& other) const;

  private:
    Type type_ = Type::None;
    bool bool_ = false;
    int64_t int_ = 0;
    double double_ = 0.0;
    std::string string_;
    std::unique_ptr<ValueVector> vector_;
    std::unique_ptr<ValueMap> map_;
};

}  // namespace eng
