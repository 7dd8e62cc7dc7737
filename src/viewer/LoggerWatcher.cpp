#include "LoggerWatcher.h"

#include "PathText.h"
#include "logger/LoggerDrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace kelsit::viewer {

LoggerWatcher::LoggerWatcher(std::shared_ptr<const DriveTable> drives, const QString& mountTable,
                             QObject* parent)
    : QObject(parent), m_drives(std::move(drives)), m_folders(new QFileSystemWatcher(this)) {
    m_mountTable = ::open(QFile::encodeName(mountTable).constData(), O_RDONLY | O_CLOEXEC);
    if (m_mountTable >= 0) {
        // A change to the mount table shows as an exceptional condition (POLLPRI).
        m_mountNotifier = new QSocketNotifier(m_mountTable, QSocketNotifier::Exception, this);
        connect(m_mountNotifier, &QSocketNotifier::activated, this, &LoggerWatcher::OnMountTableChanged);
    }
    connect(m_folders, &QFileSystemWatcher::directoryChanged, this, &LoggerWatcher::Check);
    QString candidate;
    m_root = LocateRoot(&candidate);
    WatchAround(candidate);
}

LoggerWatcher::~LoggerWatcher() {
    delete m_mountNotifier;
    if (m_mountTable >= 0)
        ::close(m_mountTable);
}

void LoggerWatcher::OnMountTableChanged() {
    // Read through to re-arm the notice for the next change.
    char buffer[4096];
    ::lseek(m_mountTable, 0, SEEK_SET);
    while (::read(m_mountTable, buffer, sizeof buffer) > 0) {
    }
    Check();
}

void LoggerWatcher::Check() {
    QString candidate;
    const QString root = LocateRoot(&candidate);
    WatchAround(candidate);
    if (root == m_root)
        return;
    m_root = root;
    emit Changed(!m_root.isEmpty());
}

// The root when the logger is attached and its folder is there; candidate is
// where it is looked for (empty when the drive table has no logger).
QString LoggerWatcher::LocateRoot(QString* candidate) const {
    LoggerDrive logger(m_drives);
    if (!logger.Locate())
        return {};
    *candidate = PathText(logger.m_rootPath);
    return QFileInfo(*candidate).isDir() ? *candidate : QString();
}

// Watches the logger's folder and the folder it lies in, so that either one
// appearing or going is noticed.
void LoggerWatcher::WatchAround(const QString& candidate) {
    if (!m_folders->directories().isEmpty())
        m_folders->removePaths(m_folders->directories());
    if (candidate.isEmpty())
        return;
    QStringList folders;
    for (const QString& folder : {candidate, QFileInfo(QDir::cleanPath(candidate)).absolutePath()}) {
        if (QFileInfo(folder).isDir())
            folders << folder;
    }
    if (!folders.isEmpty())
        m_folders->addPaths(folders);
}

} // namespace kelsit::viewer
