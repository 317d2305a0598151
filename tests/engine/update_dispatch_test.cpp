#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {
namespace {

// The runtime calls update and lateUpdate only for types that have their own; these types
// declare their hooks in every way a game class might, and each must still get exactly its own.
std::vector<std::string> gCalls;

class UpdatesOnly : public Component {
  public:
    static void describe(TypeBuilder<UpdatesOnly>&) {}

  protected:
    void update() override { gCalls.push_back("UpdatesOnly.update"); }
};

class LateOnly : public Component {
  public:
    static void describe(TypeBuilder<LateOnly>&) {}

  protected:
    void lateUpdate() override { gCalls.push_back("LateOnly.lateUpdate"); }
};

class PrivateHooks : public Component {
  public:
    static void describe(TypeBuilder<PrivateHooks>&) {}

  private:
    void update() override { gCalls.push_back("PrivateHooks.update"); }
    void lateUpdate() override { gCalls.push_back("PrivateHooks.lateUpdate"); }
};

class Inherits : public UpdatesOnly {
  public:
    static void describe(TypeBuilder<Inherits>&) {}
};

class Sealed final : public Component {
  public:
    static void describe(TypeBuilder<Sealed>&) {}

  protected:
    void lateUpdate() override { gCalls.push_back("Sealed.lateUpdate"); }
};

class Passive : public Component {
  public:
    static void describe(TypeBuilder<Passive>&) {}

  protected:
    void start() override { gCalls.push_back("Passive.start"); }
};

// Never registered: the runtime cannot know its hooks and calls both.
class Unregistered : public Component {
  protected:
    void update() override { gCalls.push_back("Unregistered.update"); }
};

template <class T>
void addRegistered(World& w, const char* name) {
    types().add<T>(name);
    w.createObject(name)->addComponent<T>();
}

TEST(UpdateDispatch, EveryTypeGetsExactlyTheHooksItHas) {
    World w;
    addRegistered<UpdatesOnly>(w, "TestUpdatesOnly");
    addRegistered<LateOnly>(w, "TestLateOnly");
    addRegistered<PrivateHooks>(w, "TestPrivateHooks");
    addRegistered<Inherits>(w, "TestInherits");
    addRegistered<Sealed>(w, "TestSealed");
    addRegistered<Passive>(w, "TestPassive");
    w.createObject("Unregistered")->addComponent(std::make_shared<Unregistered>());
    gCalls.clear();
    w.step(1.0 / 60);
    EXPECT_EQ(gCalls, (std::vector<std::string>{
                          "Passive.start", "UpdatesOnly.update", "PrivateHooks.update",
                          "UpdatesOnly.update",  // the inherited one, on Inherits
                          "Unregistered.update", "LateOnly.lateUpdate", "PrivateHooks.lateUpdate",
                          "Sealed.lateUpdate"}));

    // Disabling and re-enabling keeps the dispatch right after the list is compacted.
    SceneObject* first = w.findByPath("/TestUpdatesOnly");
    first->setActive(false);
    w.step(1.0 / 60);
    first->setActive(true);
    gCalls.clear();
    w.step(1.0 / 60);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"PrivateHooks.update", "UpdatesOnly.update",
                                                "Unregistered.update", "UpdatesOnly.update",
                                                "LateOnly.lateUpdate", "PrivateHooks.lateUpdate",
                                                "Sealed.lateUpdate"}));
}

}  // namespace
}  // namespace tp
