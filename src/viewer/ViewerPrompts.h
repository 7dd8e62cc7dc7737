#pragma once
// The viewer's file choosers and message boxes, behind one small interface so
// that tests script the answers instead of clicking native dialogs.

#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QWidget;

namespace kelsit::viewer {

class ViewerPrompts {
  public:
    virtual ~ViewerPrompts() = default;

    // Nothing (or an empty list) when the user cancels.
    virtual std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                                const QString& start) = 0;
    virtual QStringList ChooseFiles(QWidget* owner, const QString& title, const QString& start) = 0;
    virtual std::optional<QString> ChooseSaveFile(QWidget* owner, const QString& title, const QString& start,
                                                  const QString& filter) = 0;
    virtual bool Confirm(QWidget* owner, const QString& title, const QString& text) = 0;
    virtual void Inform(QWidget* owner, const QString& title, const QString& text) = 0;
    virtual void Warn(QWidget* owner, const QString& title, const QString& text) = 0;
    // Shows one of the viewer's own dialogs, modal; true when it is accepted.
    virtual bool RunDialog(QDialog& dialog);
};

// QFileDialog and QMessageBox.
class DesktopViewerPrompts : public ViewerPrompts {
  public:
    std::optional<QString> ChooseFolder(QWidget* owner, const QString& title, const QString& start) override;
    QStringList ChooseFiles(QWidget* owner, const QString& title, const QString& start) override;
    std::optional<QString> ChooseSaveFile(QWidget* owner, const QString& title, const QString& start,
                                          const QString& filter) override;
    bool Confirm(QWidget* owner, const QString& title, const QString& text) override;
    void Inform(QWidget* owner, const QString& title, const QString& text) override;
    void Warn(QWidget* owner, const QString& title, const QString& text) override;
};

} // namespace kelsit::viewer
