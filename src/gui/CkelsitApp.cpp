/*
 * Starts the utility, runs its main window and ends it early on a stop signal. InitInstance opens
 * the settings store before anything reads a setting, then builds the context and the main window
 * and stays in DoModal until that window closes. A signal caught during that run reaches
 * OnStopSignal, which records the exit status and tells the window to end. The context holds plain
 * pointers to the settings store and the prompts, so both must outlive the window.
 */
#include "CkelsitApp.h"

#include "AppIcon.h"
#include "ApplicationName.h"
#include "CmainselectDlg.h"
#include "DebugConsole.h"
#include "SettingsStore.h"
#include "StopSignalNotifier.h"
#include "io/Console.h"
#include "io/StopSignals.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace kelsit::gui {
namespace {

// Copies at most maxLength - 1 characters of value into out.
void CopyLimited(const QByteArray& value, std::string* out, int maxLength) {
    if (out == nullptr || value.isEmpty() || maxLength < 1)
        return;
    out->append(value.constData(), static_cast<size_t>(std::min<qsizetype>(value.size(), maxLength - 1)));
}

} // namespace

// Only the address of m_desktopPrompts is taken here, as that member is constructed after
// m_prompts.
CkelsitApp::CkelsitApp(std::shared_ptr<const DriveTable> drives)
    : m_prompts(&m_desktopPrompts), m_drives(std::move(drives)) {}

// Defined here because the unique_ptr members need complete types to destroy what they hold.
CkelsitApp::~CkelsitApp() = default;

bool CkelsitApp::InitInstance() {
    // The window framework: the icon every window starts with, and the name the
    // desktop matches to the installed .desktop file.
    QApplication::setWindowIcon(AppIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("kelsit"));
    // The main window's modal run is the only loop; closing some other last
    // window (the console, a message box) must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    m_settings = std::make_unique<SettingsStore>(QString::fromLatin1(kCompanyKey), ApplicationName());

    // Read and written back, so that the key is put in the store even when it was never set.
    int console = GetProfileInt(QStringLiteral("AccessControl"), QStringLiteral("EnableDebugConsole"), 0);
    WriteProfileInt(QStringLiteral("AccessControl"), QStringLiteral("EnableDebugConsole"), console);
    if (console != 0)
        OpenDebugConsole();

    AppContext context{m_settings.get(), m_prompts, m_drives, m_nameStamps};
    auto dialog = std::make_unique<CmainselectDlg>(context);
    m_pMainWnd = dialog.get();

    std::string version;
    ReadVersionStrings(&version, nullptr, 255);
    dialog->m_title = QStringLiteral("Drovane TVX1/RKM1 Utilities v") +
                      (version.empty() ? QStringLiteral("(Fix Me)") : QString::fromLocal8Bit(version));

    m_exitStatus = 0;
    // Lives through the whole modal run, so a signal can be handled until DoModal returns.
    StopSignalNotifier stopSignals;
    QObject::connect(&stopSignals, &StopSignalNotifier::Caught, [this](int signal) { OnStopSignal(signal); });
    dialog->DoModal();

    m_pMainWnd = nullptr;
    dialog.reset();
    return false;
}

void CkelsitApp::OnStopSignal(int signal) {
    if (m_exitStatus != 0 || m_pMainWnd == nullptr)
        return; // ending already
    // Set before EndNow, so that any further signal is turned away by the test above. SIGTERM,
    // number 15, gives 143.
    m_exitStatus = SignalExitStatus(signal);
    const std::string cutShort = m_pMainWnd->EndNow();
    std::fprintf(stderr, "kelsit: %s\n", StoppedBySignalText(signal, cutShort).c_str());
}

void CkelsitApp::ReadVersionStrings(std::string* productVersion, std::string* legalCopyright,
                                    int maxLength) const {
    QFile record(m_versionRecord);
    if (!record.open(QIODevice::ReadOnly))
        return;
    QByteArray product;
    QByteArray legal;
    while (!record.atEnd()) {
        QByteArray line = record.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // Split at the first equals sign, so a value may hold more of them: ProductVersion=2.0=b
        // gives 2.0=b. Lines without one are skipped, and a repeated key takes its last value.
        qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        QByteArray key = line.left(equals);
        if (key == "ProductVersion")
            product = line.mid(equals + 1);
        else if (key == "LegalCopyright")
            legal = line.mid(equals + 1);
    }
    CopyLimited(product, productVersion, maxLength);
    CopyLimited(legal, legalCopyright, maxLength);
}

int CkelsitApp::GetProfileInt(const QString& section, const QString& key, int defaultValue) {
    // Until InitInstance has opened the store, the default is returned here and WriteProfileInt
    // reports false.
    return m_settings ? m_settings->GetProfileInt(section, key, defaultValue) : defaultValue;
}

bool CkelsitApp::WriteProfileInt(const QString& section, const QString& key, int value) {
    return m_settings && m_settings->WriteProfileInt(section, key, value);
}

void CkelsitApp::OpenDebugConsole() {
    m_console = std::make_unique<DebugConsole>();
    m_console->Attach();
    m_console->show();
    ConsolePrint("Debug console enabled.\r\n");
}

} // namespace kelsit::gui
