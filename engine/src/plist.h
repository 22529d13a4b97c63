#pragma once
// Reads XML property lists: dict, array, key, string, real, integer, true, false. Enough for
// the engine's own data files; anything else in the file, and values nested deeper than 64
// levels, is an error with its line number.
// The same tree can come from JSON, which the asset tools write.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng::plist {

struct Value {
    enum class Type { String, Number, Bool, Array, Dict };
    Type type = Type::String;
    std::string text;
    double number = 0;
    bool flag = false;
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> entries;

    // Out of line: a pair holding a Value needs the whole Value, which clang insists on
    // already where an inline destructor would be defined.
    Value();
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    // Dict lookups; null when absent.
    const Value* find(std::string_view key) const;
    double numberOr(std::string_view key, double fallback) const;
    std::string textOr(std::string_view key, std::string_view fallback) const;
    bool flagOr(std::string_view key, bool fallback) const;
};

// The top-level value, or false with `error` naming the line and what was wrong.
bool parse(std::string_view xml, Value& out, std::string& error);
// The same data written as JSON (objects, arrays, strings, numbers, booleans).
bool parseJson(std::string_view json, Value& out, std::string& error);

}  // namespace eng::plist
