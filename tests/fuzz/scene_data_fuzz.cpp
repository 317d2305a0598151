// Fuzzes the scene reader: the input is the text of a scene file, parsed and then built into a
// scratch world. A bad file must come back as an Error; a file that builds must give exactly the
// objects it declares, with every reference resolved to one of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "apps/common/component_types.h"
#include "engine/component.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"
#include "engine/scene_data.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/ui/button.h"
#include "engine/world.h"

namespace {

// A component with a field of every kind scene data can hold, and methods of both signatures,
// so the fuzzer reaches every field codec and method binding.
class FuzzProbe : public tp::Component {
  public:
    int count = 0;
    float speed = 0;
    double weight = 0;
    bool flag = false;
    std::string label;
    tp::Vec3 offset{0, 0, 0};
    tp::Color tint{1, 1, 1, 1};
    tp::ObjectRef target;
    tp::ComponentRef<FuzzProbe> peer;
    tp::MethodCall onDone;
    std::vector<int> steps;
    std::vector<std::string> names;
    std::vector<tp::Vec3> waypoints;
    std::vector<tp::ObjectRef> targets;
    std::vector<tp::MethodCall> onFire;

    static void describe(tp::TypeBuilder<FuzzProbe>& t) {
        t.field("count", &FuzzProbe::count)
            .field("speed", &FuzzProbe::speed)
            .field("weight", &FuzzProbe::weight)
            .field("flag", &FuzzProbe::flag)
            .field("label", &FuzzProbe::label)
            .field("offset", &FuzzProbe::offset)
            .field("tint", &FuzzProbe::tint)
            .field("target", &FuzzProbe::target)
            .field("peer", &FuzzProbe::peer)
            .field("onDone", &FuzzProbe::onDone)
            .field("steps", &FuzzProbe::steps)
            .field("names", &FuzzProbe::names)
            .field("waypoints", &FuzzProbe::waypoints)
            .field("targets", &FuzzProbe::targets)
            .field("onFire", &FuzzProbe::onFire);
        t.method("fire", &FuzzProbe::fire).method("pick", &FuzzProbe::pick);
    }

    void fire() { fired = true; }
    void pick(int index) { picked = index; }

    bool fired = false;
    int picked = 0;
};

// The fuzzer looks for crashes; a broken invariant is made one.
void require(bool condition) {
    if (!condition) std::abort();
}

void checkReference(const tp::ObjectRef& ref,
                    const std::unordered_set<const tp::SceneObject*>& built) {
    if (tp::SceneObject* o = ref.get()) require(built.contains(o));
}

void checkCall(const tp::MethodCall& call,
               const std::unordered_set<const tp::SceneObject*>& built) {
    if (call.method == nullptr) return;
    tp::Component* c = call.target.getBase();
    require(c != nullptr && built.contains(&c->object()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tp::setStderrLogLevel(tp::LogLevel::Error);
    tp::registerAllComponentTypes();
    tp::types().add<FuzzProbe>("FuzzProbe");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = tp::parseSceneText(text, "fuzz.json");
    if (!parsed) {
        require(!parsed.error().message.empty());
        return 0;
    }
    tp::World world;
    auto staged = tp::buildScene(world, parsed.value());
    // Building never touches the world: the objects stay staged until adopted.
    require(world.objectCount() == 0);
    if (!staged) {
        require(!staged.error().message.empty());
        return 0;
    }
    require(staged->all.size() == parsed->objectCount());
    std::unordered_set<const tp::SceneObject*> built;
    for (const auto& object : staged->all)
        built.insert(object.get());
    for (const auto& object : staged->all) {
        require(!object->path().empty());
        for (const auto& component : object->components()) {
            if (auto* probe = dynamic_cast<FuzzProbe*>(component.get())) {
                checkReference(probe->target, built);
                for (const tp::ObjectRef& ref : probe->targets)
                    checkReference(ref, built);
                if (FuzzProbe* peer = probe->peer.get()) require(built.contains(&peer->object()));
                checkCall(probe->onDone, built);
                for (const tp::MethodCall& call : probe->onFire)
                    checkCall(call, built);
            } else if (auto* button = dynamic_cast<tp::Button*>(component.get())) {
                for (const tp::MethodCall& call : button->onClick())
                    checkCall(call, built);
            }
        }
    }
    return 0;
}
