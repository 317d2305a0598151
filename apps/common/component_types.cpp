#include "apps/common/component_types.h"

#include "apps/common/demo_components.h"

namespace tp {

void registerAllComponentTypes() {
    registerDemoComponents();
}

}  // namespace tp
