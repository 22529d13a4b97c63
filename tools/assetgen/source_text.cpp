/*
 * Reads and writes whole files, cuts line-based text into tokens, and turns single tokens into
 * numbers, colours or key and value pairs. The text from readFile can go to splitSourceLines,
 * whose tokens suit splitKeyValue and the parse functions. Those parsers report nothing
 * themselves: they return false and leave the message to the caller, who has the line number. An
 * unterminated quote is the exception, sent straight to Diagnostics while splitting goes on.
 */
#include "source_text.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace assetgen {

void Diagnostics::error(std::string_view file, int line, std::string_view message) {
    ++count_;
    // A line of 0 or less means the message concerns the file as a whole.
    if (line > 0) {
        std::fprintf(stderr, "%.*s:%d: %.*s\n", int(file.size()), file.data(), line,
                     int(message.size()), message.data());
    } else {
        std::fprintf(stderr, "%.*s: %.*s\n", int(file.size()), file.data(), int(message.size()),
                     message.data());
    }
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream buffer;
    // An empty file sets the fail bit on `buffer`, not on the result: the caller gets an empty
    // string, distinct from nullopt for a file that can't be opened.
    buffer << in.rdbuf();
    return buffer.str();
}

bool writeFile(const std::string& path, std::string_view bytes) {
    std::error_code ignored;
    // An error here is ignored because a folder that is still absent makes the open below fail.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // Unchanged outputs keep their time stamps, so a rebuild touches only what was edited.
    if (auto old = readFile(path); old && *old == bytes)
        return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

std::vector<SourceLine> splitSourceLines(std::string_view text, std::string_view file,
                                         Diagnostics& diagnostics) {
    std::vector<SourceLine> lines;
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are dropped, so numbers match the file's own
        // lines.
        ++number;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);

        SourceLine line;
        line.number = number;
        size_t i = 0;
        for (; i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'); ++i) {
            // A tab adds a flat 4 columns, not a jump to the next tab stop: a space and a tab give
            // 5.
            line.indent += raw[i] == '\t' ? 4 : 1;
        }
        std::string token;
        bool inToken = false, quoted = false;
        for (; i < raw.size(); ++i) {
            char c = raw[i];
            if (quoted) {
                if (c == '"') {
                    quoted = false;
                } else {
                    token += c;
                }
                continue;
            }
            if (c == '"') {
                // Setting `inToken` here lets "" yield an empty token. Quotes may also open inside
                // a token: a"b c"d becomes the one token ab cd.
                quoted = inToken = true;
                continue;
            }
            // A # followed directly by other text stays a token, so colours such as #ff8000 need
            // no quotes.
            if (c == '#' && !inToken && (i + 1 == raw.size() || raw[i + 1] == ' '))
                break;
            if (c == ' ' || c == '\t') {
                if (inToken)
                    line.tokens.push_back(std::move(token));
                token.clear();
                inToken = false;
                continue;
            }
            token += c;
            inToken = true;
        }
        if (quoted)
            diagnostics.error(file, number, "unterminated quote");
        if (inToken)
            line.tokens.push_back(std::move(token));
        if (!line.tokens.empty())
            lines.push_back(std::move(line));
        if (end == text.size())
            break;
    }
    return lines;
}

bool parseNumber(std::string_view text, float& out) {
    if (text.empty())
        return false;
    // std::from_chars rejects a leading plus sign.
    if (text.front() == '+')
        text.remove_prefix(1);
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: 12px returns false, though `out` already holds 12.
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool parseInteger(std::string_view text, int& out) {
    if (text.empty())
        return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// `out` needs room for `count` floats, and a failure midway leaves the earlier ones overwritten.
// With a count of 3, both 1,2 and 1,2,3,4 fail.
bool parseNumbers(std::string_view text, size_t count, float* out) {
    size_t found = 0;
    while (found < count) {
        size_t comma = text.find(',');
        std::string_view part = text.substr(0, comma);
        if (!parseNumber(part, out[found]))
            return false;
        ++found;
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
        if (found == count)
            return false;  // more parts than asked for
    }
    return found == count;
}

bool parseColor(std::string_view text, uint32_t& rgba) {
    if (text.empty() || text.front() != '#')
        return false;
    text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8)
        return false;
    uint32_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return false;
    // Six digits get full alpha in the low byte: #ff8000 becomes 0xff8000ff. Eight digits already
    // include it.
    rgba = text.size() == 6 ? (value << 8) | 0xff : value;
    return true;
}

bool splitKeyValue(const std::string& token, std::string& key, std::string& value) {
    // The first = splits, so a=b=c gives key a and value b=c.
    size_t eq = token.find('=');
    if (eq == std::string::npos) {
        key = token;
        value.clear();
        return false;
    }
    key = token.substr(0, eq);
    value = token.substr(eq + 1);
    return true;
}

std::string escapeXml(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

}  // namespace assetgen
