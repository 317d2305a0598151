// Fuzzes the input-script reader: the input is the text of a script. A bad script must come back
// as an Error naming the file and line; a good one as actions that keep the documented ranges,
// in time order.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "apps/timberpaw/input_script.h"

namespace {

// The fuzzer looks for crashes; a broken invariant is made one.
void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string label = "script.txt";
    auto actions = tp::parseInputScript(text, label);
    if (!actions) {
        require(actions.error().message.starts_with(label + ":"));
        return 0;
    }
    double previous = 0;
    for (const tp::InputAction& a : actions.value()) {
        require(std::isfinite(a.time) && a.time >= previous && a.time <= 1e7);
        previous = a.time;
        require(a.line >= 1);
        require(std::string_view(tp::inputActionName(a.kind)).size() > 0);
        switch (a.kind) {
            case tp::InputAction::Kind::Click:
                require(!a.target.empty() && a.target.front() == '/');
                break;
            case tp::InputAction::Kind::Button:
                require(!a.target.empty());
                break;
            case tp::InputAction::Kind::Joystick:
                require(std::abs(a.x) <= 1 && std::abs(a.y) <= 1);
                require(a.duration == -1 || (std::isfinite(a.duration) && a.duration >= 0));
                break;
            case tp::InputAction::Kind::Look:
                require(std::abs(a.x) <= 360 && std::abs(a.y) <= 360);
                break;
            case tp::InputAction::Kind::Zoom:
                require(std::abs(a.x) <= 20);
                break;
            case tp::InputAction::Kind::Back:
            case tp::InputAction::Kind::Quit:
                require(a.target.empty());
                break;
        }
    }
    return 0;
}
