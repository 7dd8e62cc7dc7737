#pragma once
// "Check Thresholds": one box for each threshold the findings are judged by,
// filled from the core's thresholds and read back into them.

#include "survey/Finding.h"

#include <QDialog>

#include <vector>

class QDoubleSpinBox;

namespace kelsit::viewer {

class CheckThresholdsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit CheckThresholdsDialog(QWidget* parent = nullptr);

    void SetThresholds(const survey::CheckThresholds& thresholds);
    // The thresholds set, with the criterion of those last set.
    survey::CheckThresholds Thresholds() const;

  private:
    survey::CheckThresholds m_thresholds;
    std::vector<QDoubleSpinBox*> m_boxes; // one per ThresholdFields() entry
};

} // namespace kelsit::viewer
