#include "CmainselectDlg.h"
#include "CkelsitDlg.h"

#include "AppIcon.h"
#include "CcalibrateDlg.h"
#include "CfileExtraction.h"
#include "Prompts.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QPushButton>
#include <QWindow>

#include <new>

namespace kelsit::gui {
namespace {

// Hides window and the windows it owns (the extraction tool's progress window).
void HideWithOwnedWindows(QWidget* window) {
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isWindow())
            child->hide();
    }
    window->hide();
}

// Every other dialog on screen is cancelled: a tool's window only hides, and a
// chooser or box that a tool waits in returns as cancelled, so its tool goes
// back to idle and the main window's run can end.
void CancelOtherDialogs(QWidget* main) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog != nullptr && dialog != main && dialog->isVisible())
            dialog->reject();
    }
}

} // namespace

CmainselectDlg::CmainselectDlg(const AppContext& context, QWidget* parent)
    : DialogBase(context, parent), m_hIcon(AppIcon()) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetTemplateSize(223, 82);

    auto* exit = AddControl<QPushButton>(kExit, 7, 60, 209, 14, QStringLiteral("Exit Application"));
    exit->setDefault(true);
    connect(exit, &QPushButton::clicked, this, &CmainselectDlg::accept);
    auto* schedule =
        AddControl<QPushButton>(kScheduleEditor, 7, 7, 209, 14, QStringLiteral("Schedule Editor"));
    connect(schedule, &QPushButton::clicked, this, &CmainselectDlg::OnScheduleEditor);
    auto* extraction = AddControl<QPushButton>(kFileExtraction, 7, 24, 209, 14,
                                               QStringLiteral("File Extraction and Conversion"));
    connect(extraction, &QPushButton::clicked, this, &CmainselectDlg::OnFileExtraction);
    m_calibrateButton =
        AddControl<QPushButton>(kCalibrate, 7, 41, 209, 14, QStringLiteral("Calibrate Analog Inputs"));
    connect(m_calibrateButton, &QPushButton::clicked, this, &CmainselectDlg::OnCalibrate);
}

CmainselectDlg::~CmainselectDlg() {
    // The extraction tool may wait up to 20 s for a running worker: every window
    // leaves the screen first, so nothing stands there frozen meanwhile.
    HideWithOwnedWindows(this);
    for (QWidget* tool : {static_cast<QWidget*>(m_scheduleDlg), static_cast<QWidget*>(m_extractionDlg),
                          static_cast<QWidget*>(m_calibrateDlg)}) {
        if (tool)
            HideWithOwnedWindows(tool);
    }
    delete m_scheduleDlg;
    delete m_extractionDlg;
    delete m_calibrateDlg;
}

void CmainselectDlg::done(int result) {
    prompts().EndSession();
    DialogBase::done(result);
    CancelOtherDialogs(this);
}

std::string CmainselectDlg::EndNow() {
    const std::string cutShort = m_extractionDlg != nullptr ? m_extractionDlg->StopNow() : std::string();
    done(QDialog::Rejected);
    return cutShort;
}

void CmainselectDlg::OnInitDialog() {
    DialogBase::OnInitDialog();
    setWindowTitle(m_title);
    setWindowIcon(m_hIcon);
    const int enableCal =
        Settings().GetProfileInt(QStringLiteral("AccessControl"), QStringLiteral("EnableCal"), 0);
    Settings().WriteProfileInt(QStringLiteral("AccessControl"), QStringLiteral("EnableCal"), enableCal);
    m_calibrateButton->setEnabled(enableCal != 0);
}

template <class Tool> void CmainselectDlg::ShowTool(Tool*& tool) {
    if (tool == nullptr) {
        // The tool window belongs to this one: it closes with it.
        tool = new (std::nothrow) Tool(Context(), this);
        if (tool == nullptr) {
            prompts().ShowFrameworkMessage(this, QStringLiteral("Error Creating Dialog Object"));
            return;
        }
        tool->Create();
        // Owned by this window, but not a transient child of it: a box that is
        // modal to one tool then blocks that tool alone, not this window and
        // the other tools beside it.
        tool->winId();
        tool->windowHandle()->setTransientParent(nullptr);
    }
    tool->ShowWindow();
}

void CmainselectDlg::OnScheduleEditor() {
    // The member holds nothing but the editor.
    auto* editor = static_cast<CkelsitDlg*>(m_scheduleDlg);
    ShowTool(editor);
    m_scheduleDlg = editor;
}

void CmainselectDlg::OnFileExtraction() {
    ShowTool(m_extractionDlg);
}

void CmainselectDlg::OnCalibrate() {
    ShowTool(m_calibrateDlg);
}

} // namespace kelsit::gui
