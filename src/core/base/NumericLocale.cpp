#include "base/NumericLocale.h"

#include <clocale>

namespace kelsit {

void KeepNumbersInCLocale() {
    std::setlocale(LC_NUMERIC, "C");
}

ThreadCNumbers::ThreadCNumbers() {
    // The process's other categories stay as they are; only numbers change.
    const locale_t base = ::duplocale(LC_GLOBAL_LOCALE);
    if (!base)
        return;
    m_own = ::newlocale(LC_NUMERIC_MASK, "C", base);
    if (!m_own) {
        ::freelocale(base);
        return;
    }
    m_previous = ::uselocale(m_own);
}

ThreadCNumbers::~ThreadCNumbers() {
    if (!m_own)
        return;
    ::uselocale(m_previous);
    ::freelocale(m_own);
}

} // namespace kelsit
