/*
 * Shows console lines in a read-only window while still writing them to standard output. Attach
 * installs the sink that does both. A line goes to stdout first, then through the LineArrived
 * signal to AppendLine.
 */
#include "DebugConsole.h"

#include "AppIcon.h"
#include "io/Console.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <unistd.h>

namespace kelsit::gui {

DebugConsole::DebugConsole() : m_view(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("Debug Console"));
    setWindowIcon(AppIcon());
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    QFontMetrics metrics(m_view->font());
    resize(metrics.horizontalAdvance(QLatin1Char('M')) * 100, metrics.lineSpacing() * 25);
    // Queued, so a line written on another thread is still appended in this window's own thread.
    connect(this, &DebugConsole::LineArrived, this, &DebugConsole::AppendLine, Qt::QueuedConnection);
}

DebugConsole::~DebugConsole() {
    // The sink captures this, so it must not outlive the window.
    if (m_attached)
        SetConsoleSink({});
}

void DebugConsole::Attach() {
    m_attached = true;
    ConsoleSink toStdout = FdConsoleSink(STDOUT_FILENO);
    SetConsoleSink([this, toStdout](std::string_view line) {
        toStdout(line);
        emit LineArrived(QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size())));
    });
}

QString DebugConsole::Text() const {
    return m_view->toPlainText();
}

void DebugConsole::AppendLine(const QString& line) {
    QString text = line;
    // appendPlainText starts a new paragraph itself; a kept line end would add an empty line.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    m_view->appendPlainText(text);
    QScrollBar* bar = m_view->verticalScrollBar();
    bar->setValue(bar->maximum());
}

} // namespace kelsit::gui
