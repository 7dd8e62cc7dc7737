#include "Prompts.h"

#include "ApplicationName.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace kelsit::gui {
namespace {

// A box or chooser blocks its owner only: the main window and the other tools
// stay usable while one tool waits for an answer. Without an owner it blocks all.
void BlockOwnerOnly(QWidget* box, QWidget* owner) {
    box->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
}

std::optional<QString> RunChooser(QWidget* owner, const FileChooser& chooser, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner);
    BlockOwnerOnly(&dialog, owner);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(chooser.filter);
    dialog.setDefaultSuffix(chooser.defaultExtension);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !chooser.confirmOverwrite);

    QFileInfo initial(chooser.initialPath);
    if (chooser.initialPath.contains(QLatin1Char('/')))
        dialog.setDirectory(initial.absolutePath());
    // A wildcard name only repeats the filter; proposing it as a name would not.
    QString name = initial.fileName();
    if (!name.isEmpty() && !name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?')))
        dialog.selectFile(name);

    // Exit may close the chooser while it is up: that is a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

void Prompts::ShowFrameworkMessage(QWidget* owner, const QString& text) {
    ShowMessage(owner, text, ApplicationName(), MessageIcon::Warning);
}

std::optional<QString> DesktopPrompts::ChooseOpenFile(QWidget* owner, const FileChooser& chooser) {
    if (SessionEnded())
        return std::nullopt;
    return RunChooser(owner, chooser, QFileDialog::AcceptOpen);
}

std::optional<QString> DesktopPrompts::ChooseSaveFile(QWidget* owner, const FileChooser& chooser) {
    if (SessionEnded())
        return std::nullopt;
    return RunChooser(owner, chooser, QFileDialog::AcceptSave);
}

void DesktopPrompts::ShowMessage(QWidget* owner, const QString& text, const QString& caption,
                                 MessageIcon icon) {
    if (SessionEnded())
        return;
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    if (icon == MessageIcon::Warning)
        boxIcon = QMessageBox::Warning;
    else if (icon == MessageIcon::Information)
        boxIcon = QMessageBox::Information;
    QMessageBox box(boxIcon, caption, text, QMessageBox::Ok, owner);
    BlockOwnerOnly(&box, owner);
    box.exec();
}

} // namespace kelsit::gui
