#pragma once
// "TVX1/RKM1 Data File Extraction Utility": picks a destination folder, runs
// the extraction worker on the logger's data files (copy only, or copy and
// convert), feeds the copy progress window from timer 100 and reports the end
// of the run. The worker never touches a widget; the timer reads its state.

#include "DialogBase.h"
#include "ExtractionWorker.h"
#include "LoggerDrive.h"

#include <QIcon>
#include <QString>
#include <QTimer>

#include <memory>

namespace kelsit::gui {

class CfileProgressDlg;

class CfileExtraction : public DialogBase {
    Q_OBJECT

  public:
    // worker: the run's shared state and thread; tests hand in one with their
    // own converter and pause.
    explicit CfileExtraction(const AppContext& context, QWidget* parent = nullptr,
                             std::shared_ptr<ExtractionWorker> worker = ExtractionWorker::Create());
    // Stops a running worker and waits for it, at most 20 seconds.
    ~CfileExtraction() override;

    void OnExtractOnly();
    void OnExtractAndConvert();
    void StartExtraction(int convert);
    void OnTimer(int timerId);
    void OnDone();

    static constexpr int kTimerId = 100;
    static constexpr int kTimerPeriodMs = 250;

    LoggerDrive m_loggerDrive;
    int m_openDestination = 0;
    int m_deleteSource = 0;
    QIcon m_hIcon;
    CfileProgressDlg* m_progressDlg = nullptr;
    // The run on its own thread; started with one request and polled by the timer.
    std::shared_ptr<ExtractionWorker> m_worker;
    QTimer m_timer; // timer 100

  protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;
};

} // namespace kelsit::gui
