// Feeds arbitrary text to the promotion rules parsers, as a hostile promotion server could, and
// checks that every store id they hand out gets a link only when it is a well-formed id.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "promo/RulesParser.h"
#include "promo/StoreLink.h"

namespace {

void checkId(const std::string& id) {
    const bool valid = store::isValidAppId(id);
    if (valid != store::detailsLink(id).has_value())
        std::abort();
    if (!valid)
        return;
    for (char c : id) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '_' || c == '.';
        if (!allowed)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Twice on the same objects too: a second text finds the slots of the first.
    static rules::ExitRules reusedExit;
    static rules::MainRules reusedMain;
    rules::ExitRules exit;
    rules::MainRules main;
    for (rules::ExitRules* rules : {&exit, &reusedExit}) {
        rules->parse(text);
        for (const std::string& id : rules->appIds)
            checkId(id);
    }
    for (rules::MainRules* rules : {&main, &reusedMain}) {
        rules->parse(text);
        for (const std::string& id : rules->newAppIds)
            checkId(id);
        checkId(rules->adStoreId);
    }
    return 0;
}
