/*
 * Puts the viewer's questions and messages on screen through Qt's standard dialogs, turning what
 * Qt returns into the answers the interface promises. Each call blocks until the user has
 * answered.
 */
#include "ViewerPrompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace kelsit::viewer {

// Has a body in the base class, unlike the other prompts, so an implementation overrides it just
// when it wants to answer without showing the dialog.
bool ViewerPrompts::RunDialog(QDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QString> DesktopViewerPrompts::ChooseFolder(QWidget* owner, const QString& title,
                                                          const QString& start) {
    const QString folder = QFileDialog::getExistingDirectory(owner, title, start);
    // Qt reports a cancelled chooser as an empty string; it becomes nullopt here, so callers test
    // the optional and not the text.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

QStringList DesktopViewerPrompts::ChooseFiles(QWidget* owner, const QString& title, const QString& start) {
    return QFileDialog::getOpenFileNames(owner, title, start,
                                         QObject::tr("Recordings (*.rkm *.RKM);;All files (*)"));
}

std::optional<QString> DesktopViewerPrompts::ChooseSaveFile(QWidget* owner, const QString& title,
                                                            const QString& start, const QString& filter) {
    const QString path = QFileDialog::getSaveFileName(owner, title, start, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool DesktopViewerPrompts::Confirm(QWidget* owner, const QString& title, const QString& text) {
    // No is the default button, so pressing Enter or Escape does not agree to anything.
    return QMessageBox::question(owner, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void DesktopViewerPrompts::Inform(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox::information(owner, title, text);
}

void DesktopViewerPrompts::Warn(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox::warning(owner, title, text);
}

} // namespace kelsit::viewer
