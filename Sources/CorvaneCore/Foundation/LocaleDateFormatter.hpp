#pragma once

// LocaleFormatters::date for many dates in a row: the ICU formatter is built once and reused, so a
// list of dated rows costs one formatter instead of one per row. The text is exactly
// LocaleFormatters::date's. Not shareable between threads; make one per use.

#include <memory>
#include <string>

#include <unicode/uversion.h>

#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

U_NAMESPACE_BEGIN
class DateFormat;
U_NAMESPACE_END

namespace corvane {

class LocaleDateFormatter {
public:
    explicit LocaleDateFormatter(const LocaleFormatters& formatters);
    ~LocaleDateFormatter();
    LocaleDateFormatter(const LocaleDateFormatter&) = delete;
    LocaleDateFormatter& operator=(const LocaleDateFormatter&) = delete;

    // Medium date and short time, as LocaleFormatters::date.
    std::string date(Date date) const;

private:
    std::unique_ptr<icu::DateFormat> formatter_;
};

} // namespace corvane
