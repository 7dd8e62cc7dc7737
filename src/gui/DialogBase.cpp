/*
 * Gives a dialog its layout in dialog units, widens captions the font has outgrown, and moves
 * values between members and controls as the dialog opens and closes. ShowWindow does nothing
 * until Create has run, while DoModal calls Create itself. The DoDataExchange hook serves both
 * directions: OnInitDialog calls it with false to fill the controls, accept with true to read them
 * back, and a false result there keeps the dialog open.
 */
#include "DialogBase.h"

#include "Prompts.h"
#include "SettingsStore.h"
#include "base/UserTexts.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <climits>

namespace kelsit::gui {

QString ControlName(int id) {
    return QString::number(id);
}

// The units are measured once, from the font the dialog has here; a later font change does not
// rescale the layout.
DialogBase::DialogBase(const AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_units(font()) {}

void DialogBase::Create() {
    if (m_created)
        return;
    // Captions are fitted before OnInitDialog, so the texts measured are those set by then.
    FitCaptions();
    OnInitDialog();
    // Set last, so IsCreated still answers false while OnInitDialog runs.
    m_created = true;
}

void DialogBase::ShowWindow() {
    if (!m_created)
        return;
    show();
    raise();
    activateWindow();
}

int DialogBase::DoModal() {
    Create();
    // QDialog::exec would make the window application-modal. A local loop that finished ends
    // leaves the modality as it was set.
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
    // When validation fails, finished is not emitted, so a loop running in DoModal goes on.
    if (UpdateData(true))
        QDialog::accept();
}

void DialogBase::OnInitDialog() {
    UpdateData(false);
}

// With nothing to validate, the base version succeeds, so a dialog without values can still be
// accepted.
bool DialogBase::DoDataExchange(bool) {
    return true;
}

void DialogBase::SetTemplateSize(int width, int height) {
    setFixedSize(m_units.Size(width, height));
}

void DialogBase::PlaceControl(QWidget* control, int id, int x, int y, int width, int height) {
    // A control with id 0 keeps its object name unset, so FindControl cannot reach it.
    if (id != 0)
        control->setObjectName(ControlName(id));
    control->setGeometry(m_units.Rect(x, y, width, height));
}

namespace {

bool IsCaption(const QWidget* control) {
    return qobject_cast<const QLabel*>(control) != nullptr ||
           qobject_cast<const QCheckBox*>(control) != nullptr ||
           qobject_cast<const QRadioButton*>(control) != nullptr;
}

bool IsGroupBox(const QWidget* control) {
    return qobject_cast<const QGroupBox*>(control) != nullptr;
}

// QRect::bottom is the last row inside the rectangle, so controls that only touch are on different
// rows: y 10 with height 10 covers 10 to 19 and does not meet y 20.
bool SameRow(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

} // namespace

// One pass in child order; each control is measured against geometry that earlier steps may
// already have changed. Only direct children are taken, so all rectangles share the window's
// coordinates, and group membership is judged by position, not by parent.
void DialogBase::FitCaptions() {
    const QList<QWidget*> controls = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // The innermost group box around a control, if any.
    auto groupOf = [&](const QWidget* control) -> const QWidget* {
        const QWidget* group = nullptr;
        for (const QWidget* box : controls) {
            // Only the top left corner has to lie inside, so a control that overruns the box still
            // belongs to it. A later box replaces the one found only if it lies within it.
            if (IsGroupBox(box) && box->geometry().contains(control->geometry().topLeft()) &&
                (!group || group->geometry().contains(box->geometry())))
                group = box;
        }
        return group;
    };
    // The inner right edge of that group box, or the window's margin.
    auto rightEdge = [&](const QWidget* control) {
        const QWidget* group = groupOf(control);
        return group ? group->geometry().right() - m_units.X(3) : width() - m_units.X(4);
    };
    // The nearest control on the same row to the right of (or to the left of) control.
    auto neighbour = [&](const QWidget* control, bool right) -> QWidget* {
        QWidget* nearest = nullptr;
        const QRect place = control->geometry();
        for (QWidget* other : controls) {
            const QRect at = other->geometry();
            if (other == control || IsGroupBox(other) || !SameRow(place, at))
                continue;
            if (right && at.left() > place.left() && (!nearest || at.left() < nearest->x()))
                nearest = other;
            if (!right && at.left() < place.left() && (!nearest || at.left() > nearest->x()))
                nearest = other;
        }
        return nearest;
    };
    const int gap = m_units.X(2);
    for (QWidget* control : controls) {
        QRect place = control->geometry();
        const int needed = control->sizeHint().width();
        if (!IsCaption(control) || needed <= place.width())
            continue;
        // Widen to the right, short of the neighbour and inside the group box.
        QWidget* next = neighbour(control, true);
        // With left 10, width 50, needed 80, a neighbour at 75 and a gap of 4, the limit is 71,
        // the width becomes 61 and 19 pixels are still missing. The outer max keeps a control from
        // shrinking when the limit is already behind its right edge.
        const int limit = std::min(rightEdge(control), next ? next->x() - gap : INT_MAX);
        place.setWidth(std::max(place.width(), std::min(needed, limit - place.left())));
        int missing = needed - place.width();
        // Within a group box its captions may also shift along the row; outside
        // one nothing moves.
        const bool grouped = groupOf(control) != nullptr;
        // A caption neighbour with room to spare on its right moves over.
        if (missing > 0 && grouped && next && IsCaption(next)) {
            // The neighbour's end counts its own needed width too, so it gives away only room that
            // its caption does not need.
            const int nextEnd = next->x() + std::max(next->width(), next->sizeHint().width());
            const int shift = std::min(missing, rightEdge(next) - nextEnd);
            if (shift > 0) {
                next->move(next->x() + shift, next->y());
                // Growing by exactly the neighbour's shift leaves the space between the two
                // unchanged.
                place.setWidth(place.width() + shift);
                missing -= shift;
            }
        }
        // A control with free space to its left starts earlier.
        QWidget* previous = neighbour(control, false);
        if (missing > 0 && grouped && previous && IsCaption(previous)) {
            // The end of the previous caption's text counts here, not that of its widget, which
            // may be laid out wider than the text.
            const int previousEnd = previous->x() + previous->sizeHint().width();
            const int shift = std::min(missing, place.left() - gap - previousEnd);
            if (shift > 0) {
                // QRect::setLeft keeps the right edge, so this widens the control by the shift.
                place.setLeft(place.left() - shift);
                // Trimmed to end a gap before the new left edge; the bound on shift keeps the
                // trimmed width at or above the size hint.
                previous->resize(std::min(previous->width(), place.left() - gap - previous->x()),
                                 previous->height());
            }
        }
        control->setGeometry(place);
    }
}

Prompts& DialogBase::prompts() const {
    return *m_context.prompts;
}

bool DialogBase::LocateLoggerOrWarn(LoggerDrive& drive) {
    drive.Locate();
    if (drive.m_found != 0)
        return true;
    prompts().ShowMessage(this, QString::fromUtf8(kLoggerNotFoundMessage), QStringLiteral("Error"),
                          MessageIcon::Warning);
    return false;
}

SettingsStore& DialogBase::Settings() const {
    return *m_context.settings;
}

} // namespace kelsit::gui
