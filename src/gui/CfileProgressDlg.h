#pragma once
// "File Copy Progress": the small always-on-top window shown while an
// extraction runs. It does no work and knows nothing of the worker: its Stop
// button only raises a flag that the extraction dialog's timer reads.

#include "DialogBase.h"

#include <QString>

class QProgressBar;

namespace kelsit::gui {

class CfileProgressDlg : public DialogBase {
    Q_OBJECT

  public:
    explicit CfileProgressDlg(const AppContext& context, QWidget* parent = nullptr);

    void OnStop();
    // Shows text in the file field.
    void SetFileText(const QString& text);

    int m_stopRequested = 0;
    QProgressBar* m_progress = nullptr;
    QString m_fileText;

  protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;
};

} // namespace kelsit::gui
