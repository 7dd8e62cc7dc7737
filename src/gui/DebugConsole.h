#pragma once
// The debug console: a read-only monospaced window that shows every console
// line of the utility, the extraction worker's included, and copies each line
// to standard output. Lines may arrive on any thread; they reach the window
// through the GUI thread's event queue, each whole.

#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace kelsit::gui {

class DebugConsole : public QWidget {
    Q_OBJECT

  public:
    DebugConsole();
    // Takes the console sink away first, so no line can reach a dead window.
    ~DebugConsole() override;

    // From now on every console line comes here and to standard output.
    void Attach();

    QString Text() const;

  signals:
    void LineArrived(const QString& line);

  private:
    void AppendLine(const QString& line);

    QPlainTextEdit* m_view;
    bool m_attached = false;
};

} // namespace kelsit::gui
