#include "core/meeting/localized_name_order.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

namespace quendra::localized_name_order {
namespace {

icu::Locale collationLocale(const std::string& localeName) {
    const icu::Locale locale =
        localeName.empty() ? icu::Locale::getDefault() : icu::Locale(localeName.c_str());
    // ICU reads an unset or C locale as en_US_POSIX, whose order puts every capital before
    // any small letter; that would defeat ignoring case.
    if (locale.isBogus() || std::strcmp(locale.getVariant(), "POSIX") == 0) {
        return icu::Locale::getRoot();
    }
    return locale;
}

std::unique_ptr<icu::Collator> caseInsensitiveCollator(const std::string& localeName) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(collationLocale(localeName), status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (U_FAILURE(status) || !collator) return nullptr;
    // Secondary strength tells accents apart but not letter case.
    collator->setStrength(icu::Collator::SECONDARY);
    return collator;
}

// A byte string whose plain comparison gives the collator's order.
std::string sortKey(const icu::Collator& collator, const std::string& name) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    std::string key(64, '\0');
    for (;;) {
        const int32_t needed = collator.getSortKey(text, reinterpret_cast<uint8_t*>(key.data()),
                                                   static_cast<int32_t>(key.size()));
        if (needed <= 0) return name;
        if (static_cast<std::size_t>(needed) <= key.size()) {
            // The key ends with its terminating zero byte, which is left out.
            key.resize(static_cast<std::size_t>(needed) - 1);
            return key;
        }
        key.resize(static_cast<std::size_t>(needed));
    }
}

}  // namespace

void sortByName(std::vector<DesktopClientGroupOption>& options, const std::string& localeName) {
    const std::unique_ptr<icu::Collator> collator = caseInsensitiveCollator(localeName);
    std::vector<std::string> keys;
    keys.reserve(options.size());
    for (const DesktopClientGroupOption& option : options) {
        keys.push_back(collator ? sortKey(*collator, option.name) : option.name);
    }
    std::vector<std::size_t> order(options.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<DesktopClientGroupOption> sorted;
    sorted.reserve(options.size());
    for (std::size_t index : order) sorted.push_back(std::move(options[index]));
    options = std::move(sorted);
}

}  // namespace quendra::localized_name_order
