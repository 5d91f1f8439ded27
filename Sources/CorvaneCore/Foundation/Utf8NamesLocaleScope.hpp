#pragma once

// While one object lives, the calling thread alone uses a UTF-8 character set (C.UTF-8); the
// process locale is left untouched. Archive readers hold one while they read member names:
// libarchive converts names to the thread's character set, and in the "C" locale a name outside
// ASCII does not convert at all (it comes back empty), so a valid UTF-8 name would be lost or make
// the whole archive unreadable.

#include <locale.h>

namespace corvane {

class Utf8NamesLocaleScope {
public:
    Utf8NamesLocaleScope() : utf8_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
        if (utf8_ != static_cast<locale_t>(0)) previous_ = ::uselocale(utf8_);
    }
    ~Utf8NamesLocaleScope() {
        if (utf8_ == static_cast<locale_t>(0)) return;
        ::uselocale(previous_);
        ::freelocale(utf8_);
    }
    Utf8NamesLocaleScope(const Utf8NamesLocaleScope&) = delete;
    Utf8NamesLocaleScope& operator=(const Utf8NamesLocaleScope&) = delete;

private:
    locale_t utf8_;
    locale_t previous_ = static_cast<locale_t>(0);
};

} // namespace corvane
