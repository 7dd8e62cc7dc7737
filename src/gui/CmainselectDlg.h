#pragma once
// The main window: three buttons that open the tools and one that ends the
// utility. Each tool is a modeless window made on the first press of its button,
// kept, and shown again on later presses; all of them can be open at once.

#include "DialogBase.h"

#include <QIcon>
#include <QString>

#include <string>

class QPushButton;

namespace kelsit::gui {

class CcalibrateDlg;
class CfileExtraction;

class CmainselectDlg : public DialogBase {
    Q_OBJECT

  public:
    // The controls' ids, which are also their object names.
    enum Control : int { kExit = 1, kScheduleEditor = 1032, kFileExtraction = 1033, kCalibrate = 1034 };

    explicit CmainselectDlg(const AppContext& context, QWidget* parent = nullptr);
    // Deletes the tools in the order schedule editor, extraction, calibration.
    ~CmainselectDlg() override;

    void OnScheduleEditor();
    void OnFileExtraction();
    void OnCalibrate();

    QString m_title; // caption, set by start-up before the window runs
    QIcon m_hIcon;
    DialogBase* m_scheduleDlg = nullptr;
    CfileExtraction* m_extractionDlg = nullptr;
    CcalibrateDlg* m_calibrateDlg = nullptr;
    QPushButton* m_calibrateButton = nullptr;

    // Ends the window (Exit, close box, Esc) and with it every tool's window,
    // chooser and box, so nothing stays on screen and nothing new starts.
    void done(int result) override;
    // A signal ends the utility: a running extraction is cut short at once
    // (CfileExtraction::StopNow), then the window ends as Exit ends it. The
    // file cut short; empty when none was.
    std::string EndNow();

  protected:
    void OnInitDialog() override;

  private:
    template <class Tool> void ShowTool(Tool*& tool);
};

} // namespace kelsit::gui
