#include "DialogBase.h"

#include "Prompts.h"
#include "SettingsStore.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QRadioButton>

namespace kelsit::gui {

QString ControlName(int id) {
    return QString::number(id);
}

DialogBase::DialogBase(const AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_units(font()) {}

bool DialogBase::Create() {
    if (m_created)
        return true;
    FitTexts();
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

void DialogBase::FitTexts() {
    const QList<QWidget*> controls = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        bool textControl = qobject_cast<QLabel*>(control) != nullptr ||
                           qobject_cast<QCheckBox*>(control) != nullptr ||
                           qobject_cast<QRadioButton*>(control) != nullptr;
        QRect place = control->geometry();
        int needed = control->sizeHint().width();
        if (!textControl || needed <= place.width())
            continue;
        // Up to the nearest control beside it on its row, or the window's margin.
        int limit = width() - m_units.X(4);
        for (QWidget* other : controls) {
            QRect next = other->geometry();
            if (other != control && next.left() >= place.right() && next.top() <= place.bottom() &&
                next.bottom() >= place.top())
                limit = std::min(limit, next.left() - m_units.X(1));
        }
        place.setWidth(std::max(place.width(), std::min(needed, limit - place.left())));
        control->setGeometry(place);
    }
}

Prompts& DialogBase::prompts() const {
    return *m_context.prompts;
}

SettingsStore& DialogBase::Settings() const {
    return *m_context.settings;
}

} // namespace kelsit::gui
