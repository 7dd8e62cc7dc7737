#pragma once
// "TVX1/RKM1 Data File Extraction Utility": picks a destination folder, runs
// the extraction worker on the logger's data files (copy only, or copy and
// convert), feeds the copy progress window from a timer and reports the end
// of the run. The worker never touches a widget; the timer reads its state.

#include "DialogBase.h"
#include "jobs/ExtractionWorker.h"
#include "logger/LoggerDrive.h"

#include <QIcon>
#include <QString>
#include <QTimer>

#include <memory>
#include <string>

class QCheckBox;

namespace kelsit::gui {

class CfileProgressDlg;

class CfileExtraction : public DialogBase {
    Q_OBJECT

  public:
    // The controls' ids, which are also their object names.
    enum Control : int {
        kDone = 1,
        kExtractOnly = 1036,
        kExtractAndConvert = 1037,
        kOpenDestinationBox = 1042,
        kDeleteSourceBox = 1043,
    };

    // worker: the run's shared state and thread; tests hand in one with their
    // own converter and pause.
    explicit CfileExtraction(const AppContext& context, QWidget* parent = nullptr,
                             std::shared_ptr<ExtractionWorker> worker = ExtractionWorker::Create());
    // Stops a running worker and waits for it, at most 20 seconds.
    ~CfileExtraction() override;

    void OnExtractOnly();
    void OnExtractAndConvert();
    void StartExtraction(int convert);
    void OnTimer();
    void OnDone();
    // A signal ends the program: a running extraction stops at once (the file
    // in work cut short and its CSV files removed, no source deleted any
    // more) and is waited for. The file cut short; empty when none was.
    std::string StopNow();

    static constexpr int kTimerPeriodMs = 250;

    LoggerDrive m_loggerDrive;
    int m_openDestination = 0;
    int m_deleteSource = 0;
    QIcon m_hIcon;
    CfileProgressDlg* m_progressDlg = nullptr;
    // The run on its own thread; started with one request and polled by the timer.
    std::shared_ptr<ExtractionWorker> m_worker;
    QTimer m_timer;

  protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

  private:
    QCheckBox* m_openCheck = nullptr;
    QCheckBox* m_deleteCheck = nullptr;
};

} // namespace kelsit::gui
