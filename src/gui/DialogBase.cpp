#include "DialogBase.h"

#include "Prompts.h"
#include "SettingsStore.h"

#include <QEventLoop>

namespace kelsit::gui {

QString ControlName(int id) {
    return QString::number(id);
}

DialogBase::DialogBase(const AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_units(font()) {}

bool DialogBase::Create() {
    if (m_created)
        return true;
    // OnInitDialog's result only says whether the first control takes the focus,
    // which Qt gives it on activation anyway.
    OnInitDialog();
    m_created = true;
    return true;
}

void DialogBase::ShowWindow() {
    if (!m_created)
        return;
    show();
    raise();
    activateWindow();
}

int DialogBase::DoModal() {
    if (!Create())
        return QDialog::Rejected;
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    loop.exec(QEventLoop::DialogExec);
    return result();
}

bool DialogBase::UpdateData(bool save) {
    return DoDataExchange(save);
}

void DialogBase::accept() {
    if (UpdateData(true))
        QDialog::accept();
}

bool DialogBase::OnInitDialog() {
    UpdateData(false);
    return true;
}

bool DialogBase::DoDataExchange(bool) {
    return true;
}

void DialogBase::SetTemplateSize(int width, int height) {
    setFixedSize(m_units.Size(width, height));
}

void DialogBase::PlaceControl(QWidget* control, int id, int x, int y, int width, int height) {
    if (id != 0)
        control->setObjectName(ControlName(id));
    control->setGeometry(m_units.Rect(x, y, width, height));
}

Prompts& DialogBase::prompts() const {
    return *m_context.prompts;
}

SettingsStore& DialogBase::Settings() const {
    return *m_context.settings;
}

} // namespace kelsit::gui
