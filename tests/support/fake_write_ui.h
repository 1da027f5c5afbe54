#pragma once

#include <QString>

#include <vector>

#include "ota/write_ui.h"

namespace qvb::fakes {

// Answers the write's questions from a script and keeps what was asked.
class FakeWriteUi final : public WriteUi {
public:
    struct Question {
        QString apName;
        QString apPassword;
    };

    bool ConfirmAccessPoint(const QString& apName, const QString& apPassword) override {
        questions.push_back({apName, apPassword});
        return confirm;
    }
    void ShowResult(int code) override { results.push_back(code); }

    bool confirm = true;  // the user's answer to every question
    std::vector<Question> questions;
    std::vector<int> results;
};

}  // namespace qvb::fakes
