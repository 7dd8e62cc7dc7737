#pragma once
// "File Copy Progress": the small always-on-top window shown while an
// extraction runs. It does no work and knows nothing of the worker: its Stop
// button only raises a flag that the extraction dialog's timer reads.

#include "DialogBase.h"

#include <QString>

class QLineEdit;
class QProgressBar;

namespace kelsit::gui {

class CfileProgressDlg : public DialogBase {
    Q_OBJECT

  public:
    // The controls' ids, which are also their object names.
    enum Control : int { kProgress = 1038, kStop = 1039, kFile = 1041 };

    explicit CfileProgressDlg(const AppContext& context, QWidget* parent = nullptr);

    void OnStop();
    // Shows text in the file field.
    void SetFileText(const QString& text);

    bool m_stopRequested = false;
    QProgressBar* m_progress = nullptr;
    QString m_fileText;

  protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

  private:
    QLineEdit* m_file = nullptr;
};

} // namespace kelsit::gui
