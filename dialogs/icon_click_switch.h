#pragma once

#include <functional>

namespace qvb {

// The hidden switch behind the About box's program icon: every click with
// Ctrl held counts; from the third such click on, every click (with or
// without Ctrl) fires the switch. The count is never reset, so it carries
// over when the box is closed and shown again.
class IconClickSwitch {
public:
    static constexpr int kClicksToArm = 3;

    explicit IconClickSwitch(std::function<void()> onSwitch = {})
        : onSwitch_(std::move(onSwitch)) {}

    void SetOnSwitch(std::function<void()> onSwitch) { onSwitch_ = std::move(onSwitch); }
    void Click(bool ctrlDown);
    int Count() const { return count_; }

private:
    std::function<void()> onSwitch_;
    int count_ = 0;
};

}  // namespace qvb
