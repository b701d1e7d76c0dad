// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/userinterface.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// A user in front of the boot disk steps: records every message and
// question, answers the questions from a script (Yes once the script is used
// up, unless told otherwise), and can act when a progress status shows.
class ScriptedUi : public UserInterface {
public:
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<std::string> statuses;
    std::deque<bool> answers;
    bool answerWhenUnscripted = true;
    std::function<void(const std::string& status)> onStatus;
    int progressStarts = 0;
    int progressEnds = 0;

    void ShowMessage(const std::string& text, MessageIcon) override { messages.push_back(text); }
    bool AskYesNo(const std::string& question) override {
        questions.push_back(question);
        if (answers.empty()) {
            return answerWhenUnscripted;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ProgressStarted() override { ++progressStarts; }
    void ProgressChanged(const ProgressDisplay& display) override {
        statuses.push_back(display.status);
        if (onStatus) {
            onStatus(display.status);
        }
    }
    void ProgressFinished() override { ++progressEnds; }

    std::string LastMessage() const { return messages.empty() ? std::string() : messages.back(); }
};
