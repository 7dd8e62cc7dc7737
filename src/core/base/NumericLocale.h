#pragma once
// The C library's number formatting with a decimal point, whatever locale the
// user runs in. Every file the product writes must read the same in every
// locale; Qt's application object sets the process's locale from the
// environment (LC_NUMERIC included), which would turn 1.5 into "1,5" in every
// printf and in the libraries that format through it.

#include <locale.h>

namespace kelsit {

// Sets the process's LC_NUMERIC back to "C" and leaves the other categories
// (texts, collation, time) as they are. The desktop programs call it right
// after creating their application object; Qt's own widgets still show
// numbers in the user's locale, which QLocale keeps apart from this one.
void KeepNumbersInCLocale();

// For the calling thread, while the object lives: LC_NUMERIC "C", for a library
// that formats numbers with printf (libxlsxwriter) however the process is set.
class ThreadCNumbers {
  public:
    ThreadCNumbers();
    ~ThreadCNumbers();
    ThreadCNumbers(const ThreadCNumbers&) = delete;
    ThreadCNumbers& operator=(const ThreadCNumbers&) = delete;

  private:
    locale_t m_own = nullptr;      // the process's locale with LC_NUMERIC "C"
    locale_t m_previous = nullptr; // the thread's before
};

} // namespace kelsit
