#pragma once
// Shared fixtures of the dialog tests: a settings store in a fresh folder, a
// drive table that offers one test folder as the logger, the context that
// windows are built with, a dialog made and created on all of these, and the
// checks of messages and layouts that many tests make.

#include "AppContext.h"
#include "ApplicationName.h"
#include "DialogBase.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "TestDrives.h"

#include <QAbstractButton>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <csignal>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

// Points the user's settings at a fresh folder for the lifetime of the object.
class TempSettings {
  public:
    TempSettings() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
        store = std::make_unique<kelsit::gui::SettingsStore>(QString::fromLatin1(kelsit::gui::kCompanyKey),
                                                             kelsit::gui::ApplicationName());
    }
    QString FileName() const { return store->FileName(); }
    // Reads the file as a user would, bypassing the store under test.
    QVariant Stored(const QString& sectionAndKey) const {
        QSettings file(FileName(), QSettings::IniFormat);
        return file.value(sectionAndKey);
    }

    std::unique_ptr<kelsit::gui::SettingsStore> store;

  private:
    QTemporaryDir m_folder;
};

// nameStamps: the session's zone for output names, shared by the windows of one session.
inline kelsit::gui::AppContext MakeContext(
    TempSettings& settings, ScriptedPrompts& prompts, std::shared_ptr<const kelsit::DriveTable> drives,
    std::shared_ptr<kelsit::NameStampChoice> nameStamps = std::make_shared<kelsit::NameStampChoice>()) {
    return {settings.store.get(), &prompts, std::move(drives), std::move(nameStamps)};
}

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A control placed at rect: same position and height, and at least its width
// (text controls may widen into free space to fit their text).
inline bool Placed(const QWidget* control, const QRect& rect) {
    QRect actual = control->geometry();
    return actual.topLeft() == rect.topLeft() && actual.height() == rect.height() &&
           actual.width() >= rect.width();
}

// A dialog on a fresh settings store with scripted prompts. The dialog is made
// and created on first use, so a test may fill the store before; Make takes the
// drive table and any arguments after the context and the (absent) parent. A
// test that owns its windows itself takes only the context.
template <class Dialog> class DialogHarness {
  public:
    kelsit::gui::AppContext Context(std::shared_ptr<const kelsit::DriveTable> drives = NoDrives()) {
        return MakeContext(settings, prompts, std::move(drives), nameStamps);
    }
    // Made only, for a test that sets it up before it is created.
    template <class... Args>
    Dialog& MakeUncreated(std::shared_ptr<const kelsit::DriveTable> drives, Args&&... args) {
        m_dialog = std::make_unique<Dialog>(Context(std::move(drives)), nullptr, std::forward<Args>(args)...);
        return *m_dialog;
    }
    template <class... Args> Dialog& Make(std::shared_ptr<const kelsit::DriveTable> drives, Args&&... args) {
        Dialog& made = MakeUncreated(std::move(drives), std::forward<Args>(args)...);
        made.Create();
        return made;
    }
    Dialog& dialog() { return m_dialog ? *m_dialog : Make(NoDrives()); }

    TempSettings settings;
    // One session: every context this harness gives shares it.
    std::shared_ptr<kelsit::NameStampChoice> nameStamps = std::make_shared<kelsit::NameStampChoice>();
    ScriptedPrompts prompts;

  private:
    std::unique_ptr<Dialog> m_dialog; // last: goes before the store and prompts it uses
};

// True when prompts showed exactly one message, with this text, caption and
// icon; otherwise says what it showed.
inline bool ShowedOneMessage(const ScriptedPrompts& prompts, const QString& text, const QString& caption,
                             kelsit::gui::MessageIcon icon) {
    if (prompts.messages.size() == 1 && prompts.messages[0].text == text &&
        prompts.messages[0].caption == caption && prompts.messages[0].icon == icon)
        return true;
    qWarning() << "expected one message" << text << caption << "but saw" << prompts.messages.size();
    for (const ScriptedPrompts::Message& message : prompts.messages)
        qWarning() << " " << message.text << message.caption << static_cast<int>(message.icon);
    return false;
}

// A control as laid out: its id, its text and its place in pixels.
struct ExpectedControl {
    int id;
    QString text;
    QRect rect;
};

// True when each expected control is there with its text and place (a caption
// may be wider: see Placed), and, when focusOrder is set, each follows the one
// before in the focus chain. Says what differs otherwise.
inline bool LaidOut(const QWidget* dialog, std::initializer_list<ExpectedControl> expected,
                    bool focusOrder = false) {
    const QWidget* previous = nullptr;
    for (const ExpectedControl& control : expected) {
        auto* button = dialog->findChild<QAbstractButton*>(kelsit::gui::ControlName(control.id));
        const bool placed =
            button && (qobject_cast<const QPushButton*>(button) ? button->geometry() == control.rect
                                                                : Placed(button, control.rect));
        if (!placed || button->text() != control.text ||
            (focusOrder && previous && previous->nextInFocusChain() != button)) {
            qWarning() << "control" << control.id
                       << "not as laid out:" << (button ? button->text() : QStringLiteral("missing"))
                       << (button ? button->geometry() : QRect()) << "expected" << control.text
                       << control.rect;
            return false;
        }
        previous = button;
    }
    return true;
}

// While it lives, files may not grow past `bytes`, as on a disk that fills up:
// a write past it fails with EFBIG instead of ending the test.
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit limit{bytes, m_previous.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = SIG_DFL;
};
