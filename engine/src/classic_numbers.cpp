#include "eng/classic_numbers.h"

#include <cstdlib>

namespace eng {
namespace {

// Made once and never freed: any thread may be using it until the process ends.
locale_t classicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

ClassicNumbers::ClassicNumbers() {
    if (locale_t classic = classicLocale())
        previous_ = uselocale(classic);
}

ClassicNumbers::~ClassicNumbers() {
    if (previous_ != nullptr)
        uselocale(previous_);
}

double classicStrtod(const char* text, char** end) {
    ClassicNumbers classic;
    return std::strtod(text, end);
}

}  // namespace eng
