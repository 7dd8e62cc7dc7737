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

    auto* bar = AddControl<QProgressBar>(1038, 7, 7, 172, 14);
    bar->setTextVisible(false);
    auto* file = AddControl<QLineEdit>(1041, 7, 26, 172, 12);
    file->setReadOnly(true);
    file->setAlignment(Qt::AlignCenter);
    auto* stop = AddControl<QPushButton>(1039, 68, 42, 50, 14, QStringLiteral("Stop"));
    connect(stop, &QPushButton::clicked, this, &CfileProgressDlg::OnStop);
}

bool CfileProgressDlg::OnInitDialog() {
    DialogBase::OnInitDialog();
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    UpdateData(false);
    return true;
}

bool CfileProgressDlg::DoDataExchange(bool save) {
    m_progress = FindControl<QProgressBar>(this, 1038);
    auto* file = FindControl<QLineEdit>(this, 1041);
    if (save) {
        m_fileText = file->text();
    } else {
        file->setText(m_fileText);
        // Long paths show their start, where the folder names are.
        file->setCursorPosition(0);
    }
    return true;
}

void CfileProgressDlg::OnStop() {
    m_stopRequested = 1;
}

void CfileProgressDlg::SetFileText(const QString& text) {
    m_fileText = text;
    UpdateData(false);
}

} // namespace kelsit::gui
