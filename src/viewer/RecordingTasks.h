#pragma once
// The viewer's work off the window's thread: listing recordings, reading the
// one to plot and exporting the selected ones, each a QtConcurrent future
// watched here. The window starts a task and hears of its end through a
// signal; Busy() says whether anything is still to come.

#include "RecordingLoader.h"
#include "RecordingTableModel.h"
#include "RunReports.h"
#include "export/RecordingExport.h"

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelsit::viewer {

struct RecordingListing {
    RecordingSource source = RecordingSource::Opened;
    std::vector<RecordingEntry> entries;
};

struct ExportedRecordings {
    QString folder;
    ExportResults results;
};

class RecordingTasks : public QObject {
    Q_OBJECT

  public:
    // destination gives the folder of stored copies when a listing starts:
    // the entries say whether each recording is stored there.
    explicit RecordingTasks(std::function<QString()> destination, QObject* parent = nullptr);
    ~RecordingTasks() override;

    // Lists paths once the listings asked for before are done.
    void List(RecordingSource source, QStringList paths);
    // Asks the read in hand to stop; its result still comes through Loaded.
    void StopLoading();
    // Reads path for the plots; false while another read runs (wait for its Loaded).
    bool Load(const QString& path);
    // Exports paths into folder; false while an export runs.
    bool Export(const QStringList& paths, const QString& folder, const ExportOptions& options);
    // Stops the read and waits for every task: nothing runs once it returns.
    void StopAndWait();

    bool Loading() const { return m_loadingActive; }
    bool Exporting() const { return m_exportingActive; }
    bool Busy() const;

  signals:
    void ListingStarted(int count);
    // A listing ended; more: another one follows at once.
    void Listed(const kelsit::viewer::RecordingListing& listing, bool more);
    void Loaded(const std::shared_ptr<kelsit::viewer::LoadedRecording>& loaded);
    void Exported(const kelsit::viewer::ExportedRecordings& exported);

  private:
    void StartListing(RecordingSource source, const QStringList& paths);
    void OnListed();
    void OnLoaded();
    void OnExported();

    std::function<QString()> m_destination;
    QFutureWatcher<RecordingListing>* m_listing = nullptr;
    QFutureWatcher<std::shared_ptr<LoadedRecording>>* m_loading = nullptr;
    QFutureWatcher<ExportedRecordings>* m_exporting = nullptr;
    // Set from the start of a task until its result is handed on: a watcher
    // stops running before its finished signal has been handled.
    bool m_listingActive = false;
    bool m_loadingActive = false;
    bool m_exportingActive = false;
    std::vector<std::pair<RecordingSource, QStringList>> m_pendingListings;
    std::shared_ptr<std::atomic<bool>> m_loadStop;
};

} // namespace kelsit::viewer
