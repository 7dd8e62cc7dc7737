#pragma once
// The next scripted answer of a test's prompts: none once the script has run
// out, and an empty text stands for the user cancelling.

#include <QString>

#include <deque>
#include <optional>

inline std::optional<QString> TakeScriptedAnswer(std::deque<QString>& answers) {
    if (answers.empty())
        return std::nullopt;
    QString answer = answers.front();
    answers.pop_front();
    if (answer.isEmpty())
        return std::nullopt;
    return answer;
}
