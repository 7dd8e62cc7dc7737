#pragma once
// Notices the logger being plugged in or pulled out while the viewer runs: the
// mount table tells of every mount and unmount, and the logger's folder and
// the folder it lies in tell of a logger folder (--logger-root) that appears
// or goes. After each hint the logger is located again; only a change in
// whether and where it is attached is reported.

#include "logger/DriveTable.h"

#include <QObject>
#include <QString>

#include <memory>

class QFileSystemWatcher;
class QSocketNotifier;

namespace kelsit::viewer {

class LoggerWatcher : public QObject {
    Q_OBJECT

  public:
    // mountTable: the file whose changes poll() reports with POLLPRI.
    explicit LoggerWatcher(std::shared_ptr<const DriveTable> drives,
                           const QString& mountTable = QStringLiteral("/proc/self/mountinfo"),
                           QObject* parent = nullptr);
    ~LoggerWatcher() override;

    // The attached logger's root folder, empty when none is attached.
    QString Root() const { return m_root; }

  signals:
    void Changed(bool attached);

  private:
    void OnMountTableChanged();
    void Check();
    QString LocateRoot(QString* candidate) const;
    void WatchAround(const QString& candidate);

    std::shared_ptr<const DriveTable> m_drives;
    int m_mountTable = -1;
    QSocketNotifier* m_mountNotifier = nullptr;
    QFileSystemWatcher* m_folders = nullptr;
    QString m_root;
};

} // namespace kelsit::viewer
