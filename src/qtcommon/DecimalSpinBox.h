#pragma once
// A spin box for a decimal a person types, the same in every locale: a '.' or
// a ',' typed is the decimal separator (never a group separator, which would
// make "-0.9" read as -9), and the value is shown with a '.', as every file,
// legend and report shows it. What it cannot read it refuses.

#include <QDoubleSpinBox>

namespace kelsit {

class DecimalSpinBox : public QDoubleSpinBox {
    Q_OBJECT

  public:
    explicit DecimalSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& position) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString& text) const override;
};

} // namespace kelsit
