#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "ota/write_ui.h"
#include "tests/support/write_result_print.h"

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
    bool ContinueDespiteNetworkFindings(const QStringList& findingLines) override {
        networkQuestions.push_back(findingLines);
        return continueDespiteFindings;
    }
    void ShowResult(WriteResult result) override { results.push_back(result); }

    bool confirm = true;  // the user's answer to every question
    std::vector<Question> questions;
    bool continueDespiteFindings = false;
    std::vector<QStringList> networkQuestions;
    std::vector<WriteResult> results;
};

}  // namespace qvb::fakes
