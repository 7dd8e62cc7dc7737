#pragma once
// The framework's transfer of values between a dialog's members and its
// controls, shared by the dialogs: save true takes a control's value into the
// member (with validation, which may fail and says so), false shows the member
// in the control.

#include "logger/ScheduleRanges.h"

#include <QString>

#include <cstdint>
#include <string>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QWidget;

namespace kelsit::gui {

class Prompts;

void ExchangeCheck(QCheckBox* box, bool save, bool& value);
// The id of the checked button of an exclusive group; -1 when none is.
void ExchangeRadio(QButtonGroup* group, bool save, int& value);
// Text in the locale's encoding; bytes a file brought that the locale cannot
// show are kept while the shown text is left as it is.
void ExchangeText(QLineEdit* field, bool save, std::string& value);

// A number field with its range. A schedule's number: blanks around decimal
// digits only ("Enter a positive integer."), held to its range as kelsit-cli
// holds a schedule file to it; signed: the text's leading integer ("Enter an
// integer."), taken into the member even when it is out of range, as the
// framework does. Out of [low, high]: "Enter an integer between low and
// high.". A failure shows its message over owner, then focuses the field with
// its text selected.
bool ExchangeNumber(Prompts& prompts, QWidget* owner, bool save, QLineEdit* field, ScheduleSettings& settings,
                    const ScheduleNumberRange& range);
bool ExchangeNumber(Prompts& prompts, QWidget* owner, bool save, QLineEdit* field, std::int32_t& value,
                    std::int32_t low, std::int32_t high);

} // namespace kelsit::gui
