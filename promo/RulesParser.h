#pragma once
// The two promotion rules texts, parsed the one way every reader (the promotion downloads, the
// exit dialog, the main-menu promotion layer) must agree on. The texts come from the promotion
// server, so nothing here trusts them: any text parses, matching is byte-exact and
// case-sensitive, and the results are plain texts and numbers for the callers to check.
//
// Field slots survive from one parse to the next on the same object: a text with fewer fields
// overwrites only the slots it fills, so a short text leaves the ids and picture addresses of
// the previous text in place (and empty on a fresh object, which is what every screen uses).
// A text with more than nine fields keeps its first nine; the surplus is ignored, so a server
// that appends a field cannot shift a picture address out of place.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rules {

inline constexpr size_t kFieldCount = 9;
inline constexpr size_t kAppIdCount = 4;

struct Split {
    std::vector<std::string> pieces;  // the text before each delimiter, in order
    std::string remainder;            // what follows the last delimiter (all of it when none)
};
Split split(std::string_view text, std::string_view delimiter);

// The value of a "name=value" field: the text after its last "=" (the whole field when it has
// none).
std::string fieldValue(std::string_view field);

// A decimal integer as the standard text-to-integer conversion reads it: leading white space and
// a sign accepted, reading stops at the first non-digit. None when there is no digit to read or
// the number does not fit 32 bits.
std::optional<int> leadingInteger(std::string_view text);

// "<ids>ID1,ID2,ID3,ID4</ids><img>URL</img>".
struct ExitRules {
    std::array<std::string, kFieldCount> fields;
    std::array<std::string, kAppIdCount> appIds;
    std::string pictureAddress;

    void parse(std::string_view text);
};

// Nine "name=value" fields separated by "|": two switches, the interstitial scheme, load time
// and show delay, the new apps' ids, the new-apps picture, the ad's store id and ad picture.
struct MainRules {
    std::array<std::string, kFieldCount> fields;
    bool firstSwitch = false;
    bool secondSwitch = false;
    // None when the field's value has no leading digits: such a value changes nothing, so a
    // garbled rules text cannot switch the interstitial overlay off or make it last 0 s.
    std::optional<int> useCase;
    std::optional<int> load;
    std::optional<int> show;
    std::array<std::string, kAppIdCount> newAppIds;
    std::string newAppsPictureAddress;
    std::string adStoreId;
    std::string adPictureAddress;

    void parse(std::string_view text);
};

}  // namespace rules
