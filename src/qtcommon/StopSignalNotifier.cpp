/*
 * Watches the read end of m_signals and emits Caught for each signal taken.
 */
#include "StopSignalNotifier.h"

#include <QSocketNotifier>

namespace kelsit {

StopSignalNotifier::StopSignalNotifier(QObject* parent) : QObject(parent) {
    if (!m_signals.Catching())
        return;
    m_notifier = new QSocketNotifier(m_signals.ReadEnd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignalNotifier::OnReadable);
}

void StopSignalNotifier::OnReadable() {
    // One wake-up may cover several signals; a 0 from Take ends the loop.
    while (const int signal = m_signals.Take())
        emit Caught(signal);
}

} // namespace kelsit
