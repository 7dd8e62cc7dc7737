#pragma once
// Prompts for tests: file choosers answer from a queue (an empty queue or an
// empty answer cancels), and every message box is recorded instead of shown.

#include "Prompts.h"
#include "ScriptedAnswers.h"

#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class ScriptedPrompts : public kelsit::gui::Prompts {
  public:
    struct Chooser {
        bool save;
        kelsit::gui::FileChooser request;
        QWidget* owner;
    };
    struct Message {
        QString text;
        QString caption;
        kelsit::gui::MessageIcon icon;
        QWidget* owner;
    };

    std::deque<QString> answers;
    std::vector<Chooser> choosers;
    std::vector<Message> messages;
    // Runs while a message "is shown", to look at the windows at that moment.
    std::function<void(const Message&)> onMessage;

    std::optional<QString> ChooseOpenFile(QWidget* owner, const kelsit::gui::FileChooser& chooser) override {
        return Answer(false, owner, chooser);
    }
    std::optional<QString> ChooseSaveFile(QWidget* owner, const kelsit::gui::FileChooser& chooser) override {
        return Answer(true, owner, chooser);
    }
    void ShowMessage(QWidget* owner, const QString& text, const QString& caption,
                     kelsit::gui::MessageIcon icon) override {
        messages.push_back({text, caption, icon, owner});
        if (onMessage)
            onMessage(messages.back());
    }

  private:
    std::optional<QString> Answer(bool save, QWidget* owner, const kelsit::gui::FileChooser& chooser) {
        choosers.push_back({save, chooser, owner});
        return TakeScriptedAnswer(answers);
    }
};
