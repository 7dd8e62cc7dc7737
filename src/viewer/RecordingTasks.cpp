/*
 * Runs the listing, loading and exporting of recordings on Qt's thread pool, one job of each kind
 * at a time. A watcher per kind brings the result back to this object, whose handler clears the
 * active flag and emits the signal. Listings asked for meanwhile wait in a queue, whereas a second
 * load or export is refused with false.
 */
#include "RecordingTasks.h"

#include "PathText.h"
#include "export/ExportRun.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent>

namespace kelsit::viewer {

RecordingTasks::RecordingTasks(std::function<QString()> destination, QObject* parent)
    : QObject(parent), m_destination(std::move(destination)) {
    m_listing = new QFutureWatcher<RecordingListing>(this);
    connect(m_listing, &QFutureWatcherBase::finished, this, &RecordingTasks::OnListed);
    m_loading = new QFutureWatcher<std::shared_ptr<LoadedRecording>>(this);
    connect(m_loading, &QFutureWatcherBase::finished, this, &RecordingTasks::OnLoaded);
    m_exporting = new QFutureWatcher<ExportedRecordings>(this);
    connect(m_exporting, &QFutureWatcherBase::finished, this, &RecordingTasks::OnExported);
}

RecordingTasks::~RecordingTasks() {
    StopAndWait();
}

// Only a load can be told to stop. A running listing or export is waited for to its end, so this
// can block for as long as they need.
void RecordingTasks::StopAndWait() {
    StopLoading();
    m_loading->waitForFinished();
    m_listing->waitForFinished();
    m_exporting->waitForFinished();
}

bool RecordingTasks::Busy() const {
    // The queue counts too: while Listed is being emitted the flag is already clear, yet more
    // listings may follow.
    return m_listingActive || m_loadingActive || m_exportingActive || !m_pendingListings.empty();
}

void RecordingTasks::List(RecordingSource source, QStringList paths) {
    if (m_listingActive) {
        m_pendingListings.emplace_back(source, std::move(paths));
        return;
    }
    StartListing(source, paths);
}

void RecordingTasks::StartListing(RecordingSource source, const QStringList& paths) {
    m_listingActive = true;
    emit ListingStarted(static_cast<int>(paths.size()));
    // Asked here, on the calling thread, so the worker gets a plain string and never calls back
    // into this object. A queued listing uses the destination in force when it starts.
    const QString destination = m_destination();
    m_listing->setFuture(QtConcurrent::run([source, paths, destination] {
        RecordingListing listing{source, {}};
        for (const QString& path : paths)
            listing.entries.push_back(SummariseForList(path, source, destination));
        return listing;
    }));
}

void RecordingTasks::OnListed() {
    m_listingActive = false;
    emit Listed(m_listing->result(), !m_pendingListings.empty());
    if (!m_pendingListings.empty()) {
        // Copies the front item, since erasing it would leave references dangling.
        auto [source, paths] = m_pendingListings.front();
        m_pendingListings.erase(m_pendingListings.begin());
        List(source, paths);
    }
}

// Only raises the flag. The load counts as active until OnLoaded runs, so a Load called right
// after this still returns false.
void RecordingTasks::StopLoading() {
    if (m_loadStop)
        m_loadStop->store(true);
}

bool RecordingTasks::Load(const QString& path) {
    if (m_loadingActive)
        return false;
    m_loadingActive = true;
    // A fresh flag for each load, so a stop meant for an earlier one can't end this one. The
    // worker shares its ownership, which keeps the raw pointer it passes on valid.
    m_loadStop = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> stop = m_loadStop;
    m_loading->setFuture(QtConcurrent::run(
        [path, stop] { return std::make_shared<LoadedRecording>(LoadRecording(path, stop.get())); }));
    return true;
}

void RecordingTasks::OnLoaded() {
    // Cleared before the signal, so a slot may start the next load at once.
    m_loadingActive = false;
    emit Loaded(m_loading->result());
}

bool RecordingTasks::Export(const QStringList& paths, const QString& folder, const ExportOptions& options) {
    if (m_exportingActive)
        return false;
    m_exportingActive = true;
    const std::string prefix = PathBytes(QDir(folder).absolutePath()) + "/";
    m_exporting->setFuture(QtConcurrent::run([paths, prefix, options, folder] {
        ExportedRecordings exported{folder, {}};
        // One run serves all paths in their given order, and the results keep that order.
        ExportRun run(prefix, options);
        for (const QString& path : paths)
            exported.results.emplace_back(path, run.Export(PathBytes(path)));
        return exported;
    }));
    return true;
}

void RecordingTasks::OnExported() {
    m_exportingActive = false;
    emit Exported(m_exporting->result());
}

} // namespace kelsit::viewer
