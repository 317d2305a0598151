#include "engine/ui/ui_focus.h"

namespace tp {

Button* focusedButton(const World&) {
    return nullptr;
}

}  // namespace tp
