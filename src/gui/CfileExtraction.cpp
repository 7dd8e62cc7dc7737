/*
 * Lets the user pick a destination and runs the extraction worker while the dialog stays
 * responsive. StartExtraction reads the options, checks the logger and the destination, resets the
 * progress window, hands the worker one request and starts the timer. Each tick of OnTimer carries
 * the current file name to the progress window and the Stop flag back to the worker, until the
 * worker has finished and the outcome is looked at. The two check boxes are kept in the settings
 * store and passed to the worker whenever they are read.
 */
#include "CfileExtraction.h"

#include "AppIcon.h"
#include "CfileProgressDlg.h"
#include "PathText.h"
#include "Prompts.h"
#include "SettingsStore.h"
#include "base/UserTexts.h"
#include "logger/LoggerPaths.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>

#include <chrono>

namespace kelsit::gui {
namespace {

constexpr std::chrono::milliseconds kWorkerWait{20000};

const QString kOptions = QStringLiteral("Options");
const QString kDeleteSource = QStringLiteral("DeleteSource");
const QString kOpenDestination = QStringLiteral("OpenDestination");

} // namespace

CfileExtraction::CfileExtraction(const AppContext& context, QWidget* parent,
                                 std::shared_ptr<ExtractionWorker> worker)
    : DialogBase(context, parent), m_loggerDrive(context.drives), m_hIcon(AppIcon()),
      m_worker(std::move(worker)) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("TVX1/RKM1 Data File Extraction Utility"));
    SetTemplateSize(219, 86);

    auto* extractOnly = AddControl<QPushButton>(kExtractOnly, 7, 7, 205, 14, QStringLiteral("Extract Only"));
    connect(extractOnly, &QPushButton::clicked, this, &CfileExtraction::OnExtractOnly);
    auto* extractAndConvert =
        AddControl<QPushButton>(kExtractAndConvert, 7, 23, 205, 14, QStringLiteral("Extract and Convert"));
    connect(extractAndConvert, &QPushButton::clicked, this, &CfileExtraction::OnExtractAndConvert);
    m_openCheck =
        AddControl<QCheckBox>(kOpenDestinationBox, 7, 42, 205, 10,
                              QStringLiteral("Open Destination Folder In Explorer After Extraction"));
    m_deleteCheck = AddControl<QCheckBox>(kDeleteSourceBox, 7, 53, 142, 10,
                                          QStringLiteral("Delete Files From RKM1 After Extraction"));
    auto* done = AddControl<QPushButton>(kDone, 7, 65, 205, 14, QStringLiteral("Done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &CfileExtraction::OnDone);

    m_timer.setInterval(kTimerPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CfileExtraction::~CfileExtraction() {
    // A running worker is asked to stop and waited for first; the windows go
    // after (Exit has already hidden them).
    if (m_worker->IsRunning()) {
        m_worker->RequestStop();
        m_worker->WaitUntilFinished(kWorkerWait);
    }
    // A worker still running after the wait keeps its own share of the state.
    delete m_progressDlg;
    m_progressDlg = nullptr;
}

void CfileExtraction::OnInitDialog() {
    DialogBase::OnInitDialog();
    setWindowIcon(m_hIcon);
    // Any nonzero stored value counts as checked and is reduced to 1.
    m_deleteSource = Settings().ReadAndWriteBack(kOptions, kDeleteSource) != 0 ? 1 : 0;
    m_openDestination = Settings().ReadAndWriteBack(kOptions, kOpenDestination) != 0 ? 1 : 0;
    UpdateData(false);
}

bool CfileExtraction::DoDataExchange(bool save) {
    if (save) {
        m_openDestination = m_openCheck->isChecked() ? 1 : 0;
        m_deleteSource = m_deleteCheck->isChecked() ? 1 : 0;
        // A running worker reads the options when it needs them.
        m_worker->SetOpenDestination(m_openDestination != 0);
        m_worker->SetDeleteSource(m_deleteSource != 0);
    } else {
        m_openCheck->setChecked(m_openDestination != 0);
        m_deleteCheck->setChecked(m_deleteSource != 0);
    }
    return true;
}

void CfileExtraction::OnExtractOnly() {
    StartExtraction(0);
}

void CfileExtraction::OnExtractAndConvert() {
    StartExtraction(1);
}

void CfileExtraction::StartExtraction(int convert) {
    // Done before the check for a running worker, so a click during a run still passes the current
    // boxes to that worker, though no second run starts.
    UpdateData(true);
    if (m_worker->IsRunning())
        return;

    if (!LocateLoggerOrWarn(m_loggerDrive))
        return;

    // The chooser only picks a folder: the proposed file is never created.
    FileChooser chooser{QStringLiteral("save here.txt"), QStringLiteral("txt"),
                        QStringLiteral("Save Directory (*.txt)"), false};
    std::optional<QString> chosen = prompts().ChooseSaveFile(this, chooser);
    if (!chosen)
        return;
    // Only the folder of the chosen name counts: /data/run/save here.txt gives /data/run/. A file
    // directly under the root gives / already, hence the test before a slash is added.
    QString destination = QFileInfo(*chosen).absolutePath();
    if (!destination.endsWith(QLatin1Char('/')))
        destination += QLatin1Char('/');

    // A destination on the logger's own drive is refused before the progress window appears or the
    // worker starts.
    if (LiesOnLoggerDrive(PathBytes(destination), m_loggerDrive.m_rootPath)) {
        prompts().ShowMessage(this, QString::fromUtf8(kDestinationOnLoggerMessage), QStringLiteral("Error"),
                              MessageIcon::Warning);
        return;
    }

    // Created on the first run and reused after that, which is why the stop flag, the text and the
    // bar are reset below. A flag left from an earlier run would stop the new one at its first
    // tick.
    if (m_progressDlg == nullptr) {
        m_progressDlg = new CfileProgressDlg(Context(), this);
        m_progressDlg->Create();
    }
    m_progressDlg->ShowWindow();
    m_progressDlg->m_stopRequested = 0;
    m_progressDlg->SetFileText(QString());
    m_progressDlg->m_progress->setValue(0);

    ExtractionRequest request;
    request.loggerRoot = m_loggerDrive.m_rootPath;
    request.destination = PathBytes(destination);
    request.convert = convert != 0;
    request.deleteSource = m_deleteSource != 0;
    request.openDestination = m_openDestination != 0;
    // A shared pointer to the choice that the schedule editor can switch, not a snapshot of it.
    request.nameStamps = Context().nameStamps;
    m_worker->Start(request);
    m_timer.start();
}

void CfileExtraction::OnTimer() {
    if (m_progressDlg != nullptr) {
        // Activity, not the share of work done: 0, 10, ..., 90 and round again.
        m_progressDlg->m_progress->setValue((m_progressDlg->m_progress->value() + 10) % 100);
        m_progressDlg->SetFileText(PathText(m_worker->CurrentFile()));
        if (m_progressDlg->m_stopRequested != 0)
            m_worker->RequestStop();
    }
    if (m_worker->HasFinished()) {
        // Stopped before the message box, whose event loop would otherwise deliver more ticks and
        // report the same end again.
        m_timer.stop();
        if (m_progressDlg != nullptr)
            m_progressDlg->hide();
        const ExtractionOutcome outcome = m_worker->Outcome();
        if (outcome.end == ExtractionEnd::Failed)
            prompts().ShowMessage(this, QString::fromLocal8Bit(outcome.text), QStringLiteral("Error"),
                                  MessageIcon::Warning);
    }
}

std::string CfileExtraction::StopNow() {
    if (!m_worker->IsRunning())
        return std::string();
    m_worker->RequestStopNow();
    // If the worker does not end in time, an empty text is returned and the timer and progress
    // window are left as they are.
    if (!m_worker->WaitUntilFinished(kWorkerWait))
        return std::string();
    // Without this a later tick would handle the same end in OnTimer and could show a message box
    // while the program is ending.
    m_timer.stop();
    if (m_progressDlg != nullptr)
        m_progressDlg->hide();
    return m_worker->Outcome().cutShort;
}

void CfileExtraction::OnDone() {
    // The boxes are read first so that the settings store gets what is on screen. Saving comes
    // before the wait for the worker, which can take up to 20 seconds.
    UpdateData(true);
    Settings().WriteProfileInt(kOptions, kDeleteSource, m_deleteSource != 0 ? 1 : 0);
    Settings().WriteProfileInt(kOptions, kOpenDestination, m_openDestination != 0 ? 1 : 0);
    m_worker->RequestStop();
    if (m_worker->IsRunning())
        m_worker->WaitUntilFinished(kWorkerWait);
    accept();
}

} // namespace kelsit::gui
