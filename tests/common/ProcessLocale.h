#pragma once
// The process's whole locale set by name, as Qt's application object sets it
// from LANG and LC_ALL, for tests of what is written in a decimal-comma
// locale; the locale before comes back at the end.

#include <clocale>
#include <string>

// German: a decimal comma. ./test.sh generates it when the system lacks it.
inline constexpr const char* kDecimalCommaLocale = "de_DE.UTF-8";

class ScopedProcessLocale {
  public:
    explicit ScopedProcessLocale(const char* name) : m_before(std::setlocale(LC_ALL, nullptr)) {
        m_set = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedProcessLocale() { std::setlocale(LC_ALL, m_before.c_str()); }
    ScopedProcessLocale(const ScopedProcessLocale&) = delete;
    ScopedProcessLocale& operator=(const ScopedProcessLocale&) = delete;

    // False when the system lacks the locale.
    bool Set() const { return m_set; }
    // The C library's decimal sign now: "," in a decimal-comma locale.
    static std::string DecimalPoint() { return std::localeconv()->decimal_point; }

  private:
    std::string m_before;
    bool m_set = false;
};
