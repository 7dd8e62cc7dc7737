/*
 * Shows the file being copied and a moving bar, and records a press of Stop. The owner drives it:
 * SetFileText stores the path and brings it to the field through UpdateData(false), while the bar
 * is set from outside through m_progress. OnStop only raises the flag, so pressing Stop does not
 * itself close the window.
 */
#include "CfileProgressDlg.h"

#include "AppIcon.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace kelsit::gui {

CfileProgressDlg::CfileProgressDlg(const AppContext& context, QWidget* parent) : DialogBase(context, parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("File Copy Progress"));
    setWindowIcon(AppIcon());
    SetTemplateSize(186, 63);

    m_progress = AddControl<QProgressBar>(kProgress, 7, 7, 172, 14);
    // The bar runs round to show activity, so a percentage would mean nothing.
    m_progress->setTextVisible(false);
    m_file = AddControl<QLineEdit>(kFile, 7, 26, 172, 12);
    m_file->setReadOnly(true);
    m_file->setAlignment(Qt::AlignCenter);
    auto* stop = AddControl<QPushButton>(kStop, 68, 42, 50, 14, QStringLiteral("Stop"));
    connect(stop, &QPushButton::clicked, this, &CfileProgressDlg::OnStop);
}

void CfileProgressDlg::OnInitDialog() {
    DialogBase::OnInitDialog();
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    UpdateData(false);
}

bool CfileProgressDlg::DoDataExchange(bool save) {
    if (save) {
        m_fileText = m_file->text();
    } else {
        m_file->setText(m_fileText);
        // Long paths show their start, where the folder names are.
        m_file->setCursorPosition(0);
    }
    return true;
}

void CfileProgressDlg::OnStop() {
    m_stopRequested = true;
}

void CfileProgressDlg::SetFileText(const QString& text) {
    m_fileText = text;
    UpdateData(false);
}

} // namespace kelsit::gui
