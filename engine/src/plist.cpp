/*
 * Reads XML property lists and JSON into the same tree of Value nodes, which is then queried by
 * key with a fallback. For XML, parse runs a Reader: a cursor moves forward through the text,
 * openTag takes a start tag, and valueAfterTag chooses by its name, calling value again for what
 * arrays and dicts hold. For JSON, jansson builds its own tree and fromJson copies it. Both ways
 * report failure by returning false with a message, and both limit nesting by kMaxDepth.
 */
#include "plist.h"

#include <cctype>
#include <cstdlib>

#include <jansson.h>

#include "eng/classic_numbers.h"

namespace eng::plist {

Value::Value() = default;
Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

const Value* Value::find(std::string_view key) const {
    // Searches in stored order, so when an XML dict repeats a key the first entry wins.
    for (const auto& [name, value] : entries) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

double Value::numberOr(std::string_view key, double fallback) const {
    const Value* v = find(key);
    if (v == nullptr)
        return fallback;
    if (v->type == Type::Number)
        return v->number;
    // A flag counts as 1 or 0. Text is not converted: a string "12" gives the fallback.
    if (v->type == Type::Bool)
        return v->flag ? 1.0 : 0.0;
    return fallback;
}

std::string Value::textOr(std::string_view key, std::string_view fallback) const {
    const Value* v = find(key);
    return v != nullptr && v->type == Type::String ? v->text : std::string(fallback);
}

bool Value::flagOr(std::string_view key, bool fallback) const {
    const Value* v = find(key);
    if (v == nullptr)
        return fallback;
    if (v->type == Type::Bool)
        return v->flag;
    if (v->type == Type::Number)
        return v->number != 0;
    // Reached by values that are neither Bool nor Number. Only these exact words count, so the
    // text "True" or "1" gives the fallback.
    if (v->text == "true")
        return true;
    if (v->text == "false")
        return false;
    return fallback;
}

namespace {

constexpr int kMaxDepth = 64;

class Reader {
  public:
    explicit Reader(std::string_view xml) : xml_(xml) {}

    bool document(Value& out) {
        skipProlog();
        std::string name;
        bool selfClosing = false;
        if (!openTag(name, selfClosing))
            return false;
        // The plist wrapper is optional; a bare dict or other value as the root is read directly.
        // openTag has already dropped attributes such as a version.
        if (name == "plist") {
            if (selfClosing)
                return fail("empty plist");
            if (!value(out))
                return false;
            return closeTag("plist");
        }
        return valueAfterTag(name, selfClosing, out);
    }

    std::string error() const { return "line " + std::to_string(line()) + ": " + error_; }

  private:
    // Counted only when an error is reported: one plus the newlines before pos_. That is where
    // reading stopped, which may be past the start of the offending element.
    int line() const {
        int n = 1;
        for (size_t i = 0; i < pos_ && i < xml_.size(); ++i)
            n += xml_[i] == '\n';
        return n;
    }

    bool fail(std::string message) {
        // Keeps the first message, the one nearest to the cause. Returning false lets callers
        // report and leave in one statement.
        if (error_.empty())
            error_ = std::move(message);
        return false;
    }

    void skipSpace() {
        while (pos_ < xml_.size()) {
            if (xml_.compare(pos_, 4, "<!--") == 0) {
                const size_t end = xml_.find("-->", pos_);
                // An unclosed comment swallows the rest of the text, and the caller then fails on
                // finding nothing more to read.
                pos_ = end == std::string_view::npos ? xml_.size() : end + 3;
            } else if (std::isspace(static_cast<unsigned char>(xml_[pos_]))) {
                ++pos_;
            } else {
                break;
            }
        }
    }

    void skipProlog() {
        for (;;) {
            skipSpace();
            // Comments are already skipped by now, so this takes the XML declaration and a
            // DOCTYPE, each up to the first closing bracket.
            if (xml_.compare(pos_, 2, "<?") == 0 || xml_.compare(pos_, 2, "<!") == 0) {
                const size_t end = xml_.find('>', pos_);
                pos_ = end == std::string_view::npos ? xml_.size() : end + 1;
            } else {
                return;
            }
        }
    }

    bool openTag(std::string& name, bool& selfClosing) {
        skipSpace();
        if (pos_ >= xml_.size() || xml_[pos_] != '<')
            return fail("expected an element");
        const size_t end = xml_.find('>', pos_);
        if (end == std::string_view::npos)
            return fail("unterminated element");
        std::string_view inside = xml_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        selfClosing = !inside.empty() && inside.back() == '/';
        if (selfClosing)
            inside.remove_suffix(1);
        // Cuts off attributes. Without a blank the position is npos and substr takes everything;
        // the slash is gone already, so "dict /" also gives "dict".
        const size_t space = inside.find_first_of(" \t\r\n");
        name = std::string(inside.substr(0, space));
        if (name.empty() || name[0] == '/')
            return fail("unexpected closing element <" + name + ">");
        return true;
    }

    bool closeTag(std::string_view name) {
        skipSpace();
        const std::string expected = "</" + std::string(name) + ">";
        if (xml_.compare(pos_, expected.size(), expected) != 0) {
            return fail("expected " + expected);
        }
        pos_ += expected.size();
        return true;
    }

    bool atClose() {
        skipSpace();
        return xml_.compare(pos_, 2, "</") == 0;
    }

    bool text(std::string_view name, std::string& out) {
        const std::string close = "</" + std::string(name) + ">";
        // Blanks are not skipped, as they belong to the text. The content ends at the first
        // matching closing tag and is not searched for elements.
        const size_t end = xml_.find(close, pos_);
        if (end == std::string_view::npos)
            return fail("missing " + close);
        out = unescape(xml_.substr(pos_, end - pos_));
        pos_ = end + close.size();
        return true;
    }

    static std::string unescape(std::string_view raw) {
        std::string out;
        // A single pass, so decoded text is not decoded again: "&amp;lt;" becomes "&lt;" and stays
        // so. An ampersand that starts none of the listed entities is kept as it is.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            static constexpr std::pair<std::string_view, char> entities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool known = false;
            for (const auto& [entity, c] : entities) {
                if (raw.compare(i, entity.size(), entity) == 0) {
                    out += c;
                    // One less than the entity's length, since the loop adds the last step.
                    i += entity.size() - 1;
                    known = true;
                    break;
                }
            }
            if (!known)
                out += '&';
        }
        return out;
    }

    bool value(Value& out) {
        std::string name;
        bool selfClosing = false;
        if (!openTag(name, selfClosing))
            return false;
        // Reading recurses once per level: a file nested without end would overflow the stack.
        if (++depth_ > kMaxDepth)
            return fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        const bool read = valueAfterTag(name, selfClosing, out);
        --depth_;
        return read;
    }

    bool valueAfterTag(const std::string& name, bool selfClosing, Value& out) {
        if (name == "true" || name == "false") {
            out.type = Value::Type::Bool;
            out.flag = name == "true";
            return selfClosing || closeTag(name);
        }
        // An empty string, array or dict is a valid value, but a self-closing number is refused,
        // having nothing to convert.
        if (selfClosing) {
            if (name == "dict")
                out.type = Value::Type::Dict;
            else if (name == "array")
                out.type = Value::Type::Array;
            else if (name == "string")
                out.type = Value::Type::String;
            else
                return fail("unknown element <" + name + "/>");
            return true;
        }
        if (name == "string") {
            out.type = Value::Type::String;
            return text(name, out.text);
        }
        if (name == "real" || name == "integer") {
            std::string raw;
            if (!text(name, raw))
                return false;
            char* end = nullptr;
            out.type = Value::Type::Number;
            out.number = classicStrtod(raw.c_str(), &end);
            // Blanks after the number are allowed, anything else is not: "12 " reads as 12, while
            // "12px" stops at the p and fails. An end still at the start means no number was
            // found.
            while (end != nullptr && *end != '\0' &&
                   std::isspace(static_cast<unsigned char>(*end))) {
                ++end;
            }
            if (raw.empty() || end == raw.c_str() || (end != nullptr && *end != '\0')) {
                return fail("<" + name + "> holds \"" + raw + "\", not a number");
            }
            return true;
        }
        if (name == "array") {
            out.type = Value::Type::Array;
            while (!atClose()) {
                // atClose is also false at the end of the text, so the missing closing tag is
                // reported here rather than as a missing element.
                if (pos_ >= xml_.size())
                    return fail("unterminated <array>");
                // Read straight into the new item. Deeper calls append to that item's own lists,
                // not to this one, so the reference stays valid.
                if (!value(out.items.emplace_back()))
                    return false;
            }
            return closeTag(name);
        }
        if (name == "dict") {
            out.type = Value::Type::Dict;
            while (!atClose()) {
                std::string keyTag;
                bool keySelfClosing = false;
                if (!openTag(keyTag, keySelfClosing))
                    return false;
                // Keys and values must alternate. A key without a value fails in value(), where
                // openTag meets the closing tag of the dict.
                if (keyTag != "key" || keySelfClosing)
                    return fail("expected <key> in <dict>");
                std::string key;
                if (!text("key", key))
                    return false;
                Value item;
                if (!value(item))
                    return false;
                out.entries.emplace_back(std::move(key), std::move(item));
            }
            return closeTag(name);
        }
        return fail("unknown element <" + name + ">");
    }

    // A view, not a copy: the text has to outlive the Reader.
    std::string_view xml_;
    // Stays at or below xml_.size(); compare throws std::out_of_range for a position beyond it.
    size_t pos_ = 0;
    int depth_ = 0;
    std::string error_;
};

// False when the value nests deeper than kMaxDepth.
bool fromJson(const json_t* json, Value& v, int depth = 0) {
    if (json_is_object(json) || json_is_array(json)) {
        // Only objects and arrays count here, so a number inside 64 nested arrays is accepted and
        // a 65th array is not. depth is passed by value and needs no restoring.
        if (++depth > kMaxDepth)
            return false;
    }
    if (json_is_object(json)) {
        v.type = Value::Type::Dict;
        const char* key = nullptr;
        const json_t* item = nullptr;
        json_object_foreach(const_cast<json_t*>(json), key, item) {
            if (!fromJson(item, v.entries.emplace_back(key, Value()).second, depth))
                return false;
        }
    } else if (json_is_array(json)) {
        v.type = Value::Type::Array;
        for (size_t i = 0; i < json_array_size(json); ++i) {
            if (!fromJson(json_array_get(json, i), v.items.emplace_back(), depth))
                return false;
        }
    } else if (json_is_number(json)) {
        v.type = Value::Type::Number;
        v.number = json_number_value(json);
    } else if (json_is_boolean(json)) {
        v.type = Value::Type::Bool;
        v.flag = json_is_true(json);
    } else if (json_is_string(json)) {
        // Neither a string nor a null sets the type; both keep the one a default Value has.
        v.text = json_string_value(json);
    }
    return true;
}

}  // namespace

bool parseJson(std::string_view json, Value& out, std::string& error) {
    json_error_t problem;
    // Without flags jansson accepts only an object or array as the root, and the last of several
    // equal keys wins. When loading fails, out is left untouched.
    json_t* root = json_loadb(json.data(), json.size(), 0, &problem);
    if (root == nullptr) {
        error = "line " + std::to_string(problem.line) + ": " + problem.text;
        return false;
    }
    out = Value{};
    const bool nested = fromJson(root, out);
    // Frees the whole jansson tree; fromJson has copied keys and strings, so out does not point
    // into it.
    json_decref(root);
    if (!nested) {
        // Drops the part copied before the limit was hit.
        out = Value{};
        error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
    }
    return nested;
}

bool parse(std::string_view xml, Value& out, std::string& error) {
    Reader reader(xml);
    out = Value{};
    // On failure out keeps what was read before the error, so it is meaningful only when the
    // result is true.
    if (!reader.document(out)) {
        error = reader.error();
        return false;
    }
    return true;
}

}  // namespace eng::plist
