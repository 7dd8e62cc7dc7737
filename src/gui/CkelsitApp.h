#pragma once
// The application object: start-up in a fixed order, the settings store, the
// debug console, the versioned title, and the modal run of the main window.

#include "Prompts.h"
#include "base/NameStampChoice.h"
#include "logger/DriveTable.h"

#include <QString>

#include <memory>
#include <string>

namespace kelsit::gui {

class CmainselectDlg;
class DebugConsole;
class SettingsStore;

class CkelsitApp {
  public:
    // drives: the drive table every tool locates the logger in.
    explicit CkelsitApp(std::shared_ptr<const DriveTable> drives);
    ~CkelsitApp();

    // Runs the utility; returns false once the main selection window has closed.
    // SIGTERM, SIGINT and SIGHUP end it too, cutting a running extraction short.
    bool InitInstance();
    // The program's exit status once InitInstance has returned: 0, or 128 +
    // the signal that ended it.
    int ExitStatus() const { return m_exitStatus; }

    // Copies ProductVersion and LegalCopyright from the version record into the
    // (empty) strings passed, either of which may be null, each cut to at most
    // maxLength - 1 characters. A missing record or value leaves a string empty.
    void ReadVersionStrings(std::string* productVersion, std::string* legalCopyright, int maxLength) const;

    int GetProfileInt(const QString& section, const QString& key, int defaultValue);
    bool WriteProfileInt(const QString& section, const QString& key, int value);

    // The version record that the build embeds in the program; replaceable by a
    // file path.
    QString m_versionRecord = QStringLiteral(":/kelsit/version.txt");
    // File choosers and message boxes; replaceable by a scripted set.
    Prompts* m_prompts;
    // The main selection window while it runs, else null.
    CmainselectDlg* m_pMainWnd = nullptr;

    SettingsStore* Settings() const { return m_settings.get(); }
    DebugConsole* Console() const { return m_console.get(); }

  private:
    void OpenDebugConsole();
    void OnStopSignal(int signal);

    std::shared_ptr<const DriveTable> m_drives;
    // Local time until the schedule editor first opens, then UTC for the rest of the run.
    std::shared_ptr<NameStampChoice> m_nameStamps = std::make_shared<NameStampChoice>();
    DesktopPrompts m_desktopPrompts;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<DebugConsole> m_console;
    int m_exitStatus = 0;
};

} // namespace kelsit::gui
