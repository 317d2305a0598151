#include "apps/common/component_types.h"

#include "apps/common/demo_components.h"
#include "engine/audio_source.h"
#include "engine/ui/register_ui.h"

namespace tp {

void registerAllComponentTypes() {
    registerDemoComponents();
}

}  // namespace tp
