#pragma once
// The line grammar every authored source shares: one statement a line, tokens separated by
// blanks, "double quotes" around tokens with blanks, indentation for nesting. A '#' followed by
// a blank (or ending the line) starts a comment; "#1e88e5" is a colour, not a comment.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

struct SourceLine {
    int number = 0;  // 1-based, for diagnostics
    int indent = 0;  // leading blanks; a tab counts as 4
    std::vector<std::string> tokens;
};

// Collects "file:line: message" diagnostics; the generator fails when any was reported.
class Diagnostics {
  public:
    void error(std::string_view file, int line, std::string_view message);
    int count() const { return count_; }

  private:
    int count_ = 0;
};

// Reads a whole file; nullopt when it cannot be read.
std::optional<std::string> readFile(const std::string& path);
bool writeFile(const std::string& path, std::string_view bytes);

// Splits a source text into its non-empty, non-comment lines.
std::vector<SourceLine> splitSourceLines(std::string_view text, std::string_view file,
                                         Diagnostics& diagnostics);

// "x,y,..." → numbers; false when the count differs or a part is not a number.
bool parseNumbers(std::string_view text, size_t count, float* out);
bool parseNumber(std::string_view text, float& out);
bool parseInteger(std::string_view text, int& out);
// "#rrggbb" → 0xRRGGBB, "#rrggbbaa" → with alpha; false otherwise.
bool parseColor(std::string_view text, uint32_t& rgba);

// The text with &, < and > written as XML entities, for text inside an XML element.
std::string escapeXml(std::string_view text);

// Splits "key=value" at the first '='; a token without one gives an empty value and false.
bool splitKeyValue(const std::string& token, std::string& key, std::string& value);

}  // namespace assetgen
