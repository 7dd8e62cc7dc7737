#pragma once
// SIGTERM, SIGINT and SIGHUP in a desktop program (a logout, a shutdown,
// Ctrl-C in the terminal that started it): caught while the notifier lives
// and handed to the event loop as Caught, so that the program can cut the
// work in hand short cleanly and end, instead of dying midway through a file.

#include "io/StopSignals.h"

#include <QObject>

class QSocketNotifier;

namespace kelsit {

class StopSignalNotifier : public QObject {
    Q_OBJECT

  public:
    explicit StopSignalNotifier(QObject* parent = nullptr);

  signals:
    // On the thread the notifier lives on, once for each signal caught.
    void Caught(int signal);

  private:
    void OnReadable();

    StopSignals m_signals;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kelsit
