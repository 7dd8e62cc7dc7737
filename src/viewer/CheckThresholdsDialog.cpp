/*
 * Shows the thresholds as a form built from the ThresholdFields() table, one spin box per field.
 * SetThresholds() keeps the whole set and fills the boxes; Thresholds() copies the kept set and
 * overwrites the fields that have a box. Both pair fields and boxes by index, so the table must
 * keep its order and length while the dialog lives.
 */
#include "CheckThresholdsDialog.h"

#include "ThresholdFields.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelsit::viewer {

CheckThresholdsDialog::CheckThresholdsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Check Thresholds"));
    auto* form = new QFormLayout;
    for (const ThresholdField& field : ThresholdFields()) {
        auto* box = new QDoubleSpinBox;
        box->setObjectName(QLatin1String(field.key));
        // The decimals come before the range, because the spin box rounds its limits to the
        // decimals it has at that time.
        box->setDecimals(field.decimals);
        box->setRange(field.range.lowest, field.range.highest);
        box->setSuffix(QLatin1String(field.unit));
        form->addRow(tr(field.label), box);
        m_boxes.push_back(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::RestoreDefaults);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this, [this] {
        survey::CheckThresholds defaults;
        // The criterion has to survive the reset, as it is not chosen in this dialog.
        defaults.criterion = m_thresholds.criterion;
        SetThresholds(defaults);
    });
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(tr("The findings beside the plots are judged by these; the criterion is set "
                               "in the tool bar."));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CheckThresholdsDialog::SetThresholds(const survey::CheckThresholds& thresholds) {
    m_thresholds = thresholds;
    const auto fields = ThresholdFields();
    // A box clamps the value to its range and rounds it to its decimals, so Thresholds() can
    // return a slightly different number.
    for (std::size_t i = 0; i < fields.size(); ++i)
        m_boxes[i]->setValue(fields[i].Get(thresholds));
}

survey::CheckThresholds CheckThresholdsDialog::Thresholds() const {
    survey::CheckThresholds thresholds = m_thresholds;
    const auto fields = ThresholdFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i].Set(thresholds, m_boxes[i]->value());
    return thresholds;
}

} // namespace kelsit::viewer
