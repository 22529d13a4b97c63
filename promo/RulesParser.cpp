/*
 * Cuts each rules text into fixed field slots, then derives the values from those slots. Both
 * parsers rest on split, whose remainder is the text after the last delimiter; the same remainder
 * yields the value after a "=" or an opening tag. The values are derived from the slots and not
 * from the new text alone, so what an earlier text left in a slot still counts.
 */
#include "promo/RulesParser.h"

#include <climits>
#include <cstdint>

namespace rules {

namespace {

// Pieces first, then the remainder, into the slots in order; what does not fit is ignored.
void fillFields(std::array<std::string, kFieldCount>& fields, std::string_view text,
                std::string_view delimiter) {
    // "a,b" puts "a" in slot 0 and the remainder "b" in slot 1, leaving slots 2 to 8 alone. Nine
    // or more delimiters fill every slot with pieces, and the remainder is dropped.
    Split parts = split(text, delimiter);
    size_t slot = 0;
    for (std::string& piece : parts.pieces) {
        if (slot == kFieldCount)
            return;
        fields[slot++] = std::move(piece);
    }
    if (slot < kFieldCount)
        fields[slot] = std::move(parts.remainder);
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

Split split(std::string_view text, std::string_view delimiter) {
    Split result;
    // An empty delimiter would be found at position 0 without shortening the text, and the loop
    // below would never end.
    if (delimiter.empty()) {
        result.remainder = text;
        return result;
    }
    for (size_t at = text.find(delimiter); at != std::string_view::npos;
         at = text.find(delimiter)) {
        result.pieces.emplace_back(text.substr(0, at));
        text.remove_prefix(at + delimiter.size());
    }
    result.remainder = text;
    return result;
}

std::string fieldValue(std::string_view field) {
    return split(field, "=").remainder;
}

std::optional<int> leadingInteger(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    if (at == text.size() || text[at] < '0' || text[at] > '9')
        return std::nullopt;
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // 2147483648 must pass here because it is valid after a minus sign; the range check at the
        // end refuses it without one. Stopping at anything larger also keeps the 64-bit value from
        // overflowing, however many digits follow.
        if (value > int64_t{INT_MAX} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return std::nullopt;
    return static_cast<int>(value);
}

void ExitRules::parse(std::string_view text) {
    fillFields(fields, text, ",");
    appIds[0] = split(fields[0], "<ids>").remainder;
    appIds[1] = fields[1];
    appIds[2] = fields[2];
    // The closing tags are taken off a copy: the slot keeps the raw piece, so that a later,
    // shorter text finds the fourth id and the address where the last full text left them.
    Split closing = split(fields[3], "</ids>");
    // For "D</ids><img>URL</img>" the piece is "D" and the remainder "<img>URL</img>". Without
    // "</ids>" the fourth id becomes empty, whereas a missing "</img>" leaves the previous picture
    // address standing.
    appIds[3] = closing.pieces.empty() ? std::string() : closing.pieces.front();
    const std::string picturePart = split(closing.remainder, "<img>").remainder;
    Split picture = split(picturePart, "</img>");
    if (!picture.pieces.empty())
        pictureAddress = picture.pieces.back();
}

void MainRules::parse(std::string_view text) {
    fillFields(fields, text, "|");
    firstSwitch = fieldValue(fields[0]) == "on";
    secondSwitch = fieldValue(fields[1]) == "on";
    useCase = leadingInteger(fieldValue(fields[2]));
    load = leadingInteger(fieldValue(fields[3]));
    show = leadingInteger(fieldValue(fields[4]));
    newAppsPictureAddress = fieldValue(fields[6]);
    // Three ids, then everything after the third comma as the fourth.
    Split ids = split(fieldValue(fields[5]), ",");
    // "A,B,C,D,E" gives "A", "B", "C" and "D,E". "A,B" fills only the first two ids, and the other
    // two keep their earlier values.
    size_t slot = 0;
    for (; slot < ids.pieces.size() && slot < kAppIdCount - 1; ++slot) {
        newAppIds[slot] = ids.pieces[slot];
    }
    std::string rest;
    for (size_t i = slot; i < ids.pieces.size(); ++i)
        rest += ids.pieces[i] + ",";
    newAppIds[slot] = rest + ids.remainder;
    adStoreId = fieldValue(fields[7]);
    adPictureAddress = fieldValue(fields[8]);
}

}  // namespace rules
