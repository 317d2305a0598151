#include "engine/animal/animal_attack.h"

#include <algorithm>
#include <memory>

#include "engine/animal/animal_character.h"
#include "engine/physics/character_mover.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {

namespace {
constexpr const char* kWolfTag = "Player";

bool isWolf(const Contact& contact) {
    return contact.other != nullptr && contact.otherTag == kWolfTag &&
           contact.other->getComponent<AnimalCharacter>() != nullptr;
}
}  // namespace

// Components that are switched off hear no contacts, yet the attack must know who is inside
// the moment it is switched on. This listener stays on beside it and keeps the list. It is not
// registered, so copying the animal copies the attack alone, which adds its own listener.
class AnimalAttack::Overlaps : public Component {
  public:
    explicit Overlaps(AnimalAttack& owner) : owner_(&owner) {}

  protected:
    void onTriggerEnter(const Contact& contact) override {
        if (AnimalAttack* owner = owner_.get(); owner != nullptr && isWolf(contact))
            owner->wolfEntered(*contact.other);
    }
    void onTriggerExit(const Contact& contact) override {
        if (AnimalAttack* owner = owner_.get(); owner != nullptr && isWolf(contact))
            owner->wolfLeft(*contact.other);
    }
    // A trigger whose object goes inactive leaves the physics world's contacts (unheard
    // here); those that still hold begin again once it is back.
    void onDisable() override {
        if (AnimalAttack* owner = owner_.get()) owner->inside_.clear();
    }

  private:
    // Weak: the attack may go first (a dead animal's is destroyed on its own) and this
    // listener a moment later.
    ComponentRef<AnimalAttack> owner_;
};

void AnimalAttack::describe(TypeBuilder<AnimalAttack>& t) {
    t.field("damage", &AnimalAttack::damage);
}

void AnimalAttack::awake() {
    auto listener = std::make_shared<Overlaps>(*this);
    overlaps_ = listener.get();
    object().addComponent(std::move(listener));
}

void AnimalAttack::onDestroy() {
    if (overlaps_ != nullptr) world().destroyComponent(overlaps_);
    overlaps_ = nullptr;
    inside_.clear();
}

void AnimalAttack::onEnable() {
    // A wolf already inside when the jaws open is bitten at once. The list is copied: a hit may
    // kill the wolf, and its death handlers may change what is inside.
    const std::vector<ObjectRef> inside = inside_;
    for (const ObjectRef& ref : inside)
        if (SceneObject* wolf = ref.get()) strike(*wolf);
}

void AnimalAttack::wolfEntered(SceneObject& wolf) {
    const bool known = std::any_of(inside_.begin(), inside_.end(),
                                   [&wolf](const ObjectRef& ref) { return ref.get() == &wolf; });
    if (!known) inside_.emplace_back(&wolf);
    if (isActiveAndEnabled()) strike(wolf);
}

void AnimalAttack::wolfLeft(SceneObject& wolf) {
    std::erase_if(inside_, [&wolf](const ObjectRef& ref) { return !ref || ref.get() == &wolf; });
}

std::size_t AnimalAttack::wolvesInside() const {
    return static_cast<std::size_t>(
        std::count_if(inside_.begin(), inside_.end(), [](const ObjectRef& ref) { return !!ref; }));
}

std::string AnimalAttack::attackerName() const {
    const SceneObject* top = &object();
    for (const SceneObject* o = &object(); o != nullptr; o = o->parent()) {
        if (o->getComponent<CharacterMover>() != nullptr) return o->name();
        top = o;
    }
    return top->name();
}

void AnimalAttack::strike(SceneObject& wolf) {
    AnimalCharacter* character = wolf.getComponent<AnimalCharacter>();
    // Jaws closing on a dead wolf bite nothing.
    if (character == nullptr || character->isDead()) return;
    character->applyDamage(damage);
    trace().emit("player_attacked", {{"attacker", attackerName()},
                                     {"damage", damage},
                                     {"health", character->statValue("Health")}});
}

}  // namespace tp
