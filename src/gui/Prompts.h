#pragma once
// File choosers and message boxes, behind one small interface so that tests can
// script the answers instead of clicking native dialogs.

#include <QString>

#include <optional>

class QWidget;

namespace kelsit::gui {

enum class MessageIcon { None, Warning, Information };

struct FileChooser {
    QString initialPath;      // proposed file name, optionally with its folder
    QString defaultExtension; // appended to a typed name without one, no dot: "txt"
    QString filter;           // one entry, "Description (pattern)"
    bool confirmOverwrite = false;
};

class Prompts {
  public:
    virtual ~Prompts() = default;

    // The chosen full path, or nothing when the user cancels.
    virtual std::optional<QString> ChooseOpenFile(QWidget* owner, const FileChooser& chooser) = 0;
    virtual std::optional<QString> ChooseSaveFile(QWidget* owner, const FileChooser& chooser) = 0;

    // A box with an OK button.
    virtual void ShowMessage(QWidget* owner, const QString& text, const QString& caption,
                             MessageIcon icon) = 0;

    // The framework's message service: warning icon, the application name as caption.
    void ShowFrameworkMessage(QWidget* owner, const QString& text);

    // After Exit: every chooser answers as cancelled and no box shows, so a
    // tool that comes back from a closed box starts nothing new.
    void EndSession() { m_sessionEnded = true; }
    bool SessionEnded() const { return m_sessionEnded; }

  private:
    bool m_sessionEnded = false;
};

// QFileDialog and QMessageBox.
class DesktopPrompts : public Prompts {
  public:
    std::optional<QString> ChooseOpenFile(QWidget* owner, const FileChooser& chooser) override;
    std::optional<QString> ChooseSaveFile(QWidget* owner, const FileChooser& chooser) override;
    void ShowMessage(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) override;
};

} // namespace kelsit::gui
