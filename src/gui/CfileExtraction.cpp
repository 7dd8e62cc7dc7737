#include "CfileExtraction.h"

#include "AppIcon.h"
#include "CfileProgressDlg.h"
#include "Prompts.h"
#include "SettingsStore.h"

#include <QCheckBox>
#include <QDir>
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

// The canonical form of a path; for a path that does not exist (yet), the
// canonical form of its nearest existing folder with the rest appended.
QString CanonicalPath(const QString& path) {
    QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    QString existing = absolute;
    while (!existing.isEmpty()) {
        QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + rest);
        qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            break;
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    return absolute;
}

} // namespace

bool PathLiesInside(const QString& path, const QString& folder) {
    QString inner = CanonicalPath(path);
    QString outer = CanonicalPath(folder);
    if (outer == QLatin1String("/") || inner == outer)
        return true;
    return inner.startsWith(outer + QLatin1Char('/'));
}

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
    delete m_progressDlg;
    m_progressDlg = nullptr;
    if (!m_worker->m_idleEvent.IsSet()) {
        m_worker->m_stopEvent.Set();
        m_worker->m_idleEvent.Wait(kWorkerWait);
    }
    // A worker still running after the wait keeps its own share of the state.
}

void CfileExtraction::OnInitDialog() {
    DialogBase::OnInitDialog();
    setWindowIcon(m_hIcon);
    m_deleteSource = Settings().ReadAndWriteBack(kOptions, kDeleteSource) != 0 ? 1 : 0;
    m_openDestination = Settings().ReadAndWriteBack(kOptions, kOpenDestination) != 0 ? 1 : 0;
    UpdateData(false);
}

bool CfileExtraction::DoDataExchange(bool save) {
    if (save) {
        m_openDestination = m_openCheck->isChecked() ? 1 : 0;
        m_deleteSource = m_deleteCheck->isChecked() ? 1 : 0;
        // A running worker reads the options when it needs them.
        m_worker->m_openDestination = m_openDestination;
        m_worker->m_deleteSource = m_deleteSource;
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
    UpdateData(true);
    if (!m_worker->m_idleEvent.IsSet())
        return;

    m_loggerDrive.Locate();
    if (m_loggerDrive.m_found == 0) {
        prompts().ShowMessage(this, QStringLiteral("Could not find RKM1 attached to system!"),
                              QStringLiteral("Error"), MessageIcon::Warning);
        return;
    }

    // The chooser only picks a folder: the proposed file is never created.
    FileChooser chooser{QStringLiteral("save here.txt"), QStringLiteral("txt"),
                        QStringLiteral("Save Directory (*.txt)"), false};
    std::optional<QString> chosen = prompts().ChooseSaveFile(this, chooser);
    if (!chosen)
        return;
    QString destination = QFileInfo(*chosen).absolutePath();
    if (!destination.endsWith(QLatin1Char('/')))
        destination += QLatin1Char('/');

    QString loggerRoot = QString::fromLocal8Bit(m_loggerDrive.m_rootPath);
    if (PathLiesInside(destination, loggerRoot)) {
        prompts().ShowMessage(this, QStringLiteral("Can't extract files back to RKM1!"),
                              QStringLiteral("Error"), MessageIcon::Warning);
        return;
    }

    if (m_progressDlg == nullptr) {
        m_progressDlg = new CfileProgressDlg(Context(), this);
        m_progressDlg->Create();
    }
    m_progressDlg->ShowWindow();
    m_progressDlg->m_stopRequested = 0;
    m_worker->SetCurrentFile(std::string());
    m_progressDlg->SetFileText(QString());
    m_progressDlg->m_progress->setValue(0);

    m_worker->m_error = 0;
    m_worker->m_errorText.clear();
    m_worker->m_convert = convert;
    m_worker->m_sourceRoot = m_loggerDrive.m_rootPath;
    m_worker->m_destination = destination.toLocal8Bit().toStdString();
    m_worker->StartWorker();
    m_timer.start();
}

void CfileExtraction::OnTimer() {
    if (m_progressDlg != nullptr) {
        // Activity, not the share of work done: 0, 10, ..., 90 and round again.
        m_progressDlg->m_progress->setValue((m_progressDlg->m_progress->value() + 10) % 100);
        m_progressDlg->SetFileText(QString::fromLocal8Bit(m_worker->CurrentFile()));
        if (m_progressDlg->m_stopRequested != 0)
            m_worker->m_stopEvent.Set();
    }
    if (m_worker->m_idleEvent.IsSet() && m_worker->m_stopEvent.IsSet()) {
        m_timer.stop();
        if (m_progressDlg != nullptr)
            m_progressDlg->hide();
        if (m_worker->m_error != 0)
            prompts().ShowMessage(this, QString::fromLocal8Bit(m_worker->m_errorText),
                                  QStringLiteral("Error"), MessageIcon::Warning);
    }
}

void CfileExtraction::OnDone() {
    UpdateData(true);
    Settings().WriteProfileInt(kOptions, kDeleteSource, m_deleteSource != 0 ? 1 : 0);
    Settings().WriteProfileInt(kOptions, kOpenDestination, m_openDestination != 0 ? 1 : 0);
    m_worker->m_stopEvent.Set();
    m_worker->m_idleEvent.Wait(kWorkerWait);
    accept();
}

} // namespace kelsit::gui
