#pragma once
// What every window of the utility shares: a fixed layout in dialog units,
// controls named after their numeric ids (objectName "1034"), tab order in the
// order controls are added, one-time initialisation, the transfer of values
// between members and controls, and the modal and modeless ways of running.
// Enter presses the default button, Esc and the close box cancel; for a
// modeless window cancel and OK only hide it.

#include "AppContext.h"
#include "DialogUnits.h"
#include "logger/LoggerDrive.h"

#include <QDialog>
#include <QString>

namespace kelsit::gui {

class Prompts;
class SettingsStore;

// The object name that carries a control's id.
QString ControlName(int id);

template <class Control> Control* FindControl(const QWidget* window, int id) {
    return window->findChild<Control*>(ControlName(id));
}

class DialogBase : public QDialog {
    Q_OBJECT

  public:
    DialogBase(const AppContext& context, QWidget* parent);

    // Makes the window ready to show: fits the captions and runs OnInitDialog,
    // the first time only.
    void Create();
    bool IsCreated() const { return m_created; }

    // Shows the window, raised and active. A window never created shows nothing.
    void ShowWindow();

    // Runs the window until OK or cancel ends it; returns the QDialog result.
    // Only an owner would be blocked meanwhile, so other top-level windows (the
    // debug console) stay usable.
    int DoModal();

    // Moves values between members and controls: towards the members (with
    // validation, which may fail and says so) when save is true, else towards
    // the controls.
    bool UpdateData(bool save = true);

    // The standard OK: takes the values with validation and ends the dialog
    // only when that succeeds.
    void accept() override;

  protected:
    virtual void OnInitDialog();
    virtual bool DoDataExchange(bool save);

    // The window's fixed client size, in dialog units.
    void SetTemplateSize(int width, int height);

    // Adds a control at x, y, width, height in dialog units; id 0 means no id.
    template <class Control>
    Control* AddControl(int id, int x, int y, int width, int height, const QString& text = {}) {
        auto* control = new Control(this);
        if constexpr (requires { control->setText(text); }) {
            if (!text.isEmpty())
                control->setText(text);
        }
        PlaceControl(control, id, x, y, width, height);
        return control;
    }
    void PlaceControl(QWidget* control, int id, int x, int y, int width, int height);

    // Makes room for the captions of labels, check boxes and radio buttons that
    // the desktop's font draws wider than laid out, so no text is cut: each
    // widens to the right, short of its neighbour on the row and inside the
    // group box around it; inside a group box, a caption neighbour with room
    // to spare moves right and a caption with room on its left starts earlier.
    void FitCaptions();

    const DialogUnits& Units() const { return m_units; }
    const AppContext& Context() const { return m_context; }
    Prompts& prompts() const;
    SettingsStore& Settings() const;
    // Locates the logger; when it is not attached, says so in a warning box
    // and gives false.
    bool LocateLoggerOrWarn(LoggerDrive& drive);

  private:
    AppContext m_context;
    DialogUnits m_units;
    bool m_created = false;
};

} // namespace kelsit::gui
