#include "engine/navigation/nav_mesh_agent.h"

#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/navigation/current_navigation.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/physics/terrain.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"

namespace tp {

// Agents in the order they were first enabled. Components are made and destroyed on the main
// thread only, which is what keeps a plain vector safe. An agent that goes leaves a hole,
// closed at the next look at the list: a level of many agents ends in one pass over it instead
// of one pass per agent.
struct NavMeshAgentRegistry {
    std::vector<NavMeshAgent*> ordered;
    std::size_t holes = 0;

    static NavMeshAgentRegistry& get() {
        static NavMeshAgentRegistry agents;
        return agents;
    }
    std::vector<NavMeshAgent*>& live() {
        if (holes > 0) {
            std::erase(ordered, nullptr);
            for (std::size_t i = 0; i < ordered.size(); ++i)
                ordered[i]->registryIndex_ = i;
            holes = 0;
        }
        return ordered;
    }
};

namespace {

std::vector<NavMeshAgent*>& registry() {
    return NavMeshAgentRegistry::get().live();
}

// Below this speed an agent counts as standing: its rotation is then written only when it turns.
constexpr float kMovingSpeed = 0.05f;

}  // namespace

NavMeshAgent::NavMeshAgent() = default;

NavMeshAgent::~NavMeshAgent() {
    // A world torn down without onDestroy still lets go of the agent here. The object may be
    // half destroyed already, so nothing below touches it.
    unregisterAgent();
    releaseAgent();
}

void NavMeshAgent::describe(TypeBuilder<NavMeshAgent>& t) {
    t.field("speed", &NavMeshAgent::speed_)
        .field("acceleration", &NavMeshAgent::acceleration_)
        .field("angularSpeed", &NavMeshAgent::angularSpeed_)
        .field("radius", &NavMeshAgent::radius_)
        .field("height", &NavMeshAgent::height_)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance_);
}

const std::vector<NavMeshAgent*>& NavMeshAgent::all() {
    return registry();
}

void NavMeshAgent::moveAllToCurrentWorld() {
    // Each agent remembers the world it lives in, so releasing removes it there; creating reads
    // the new current world.
    for (NavMeshAgent* agent : registry()) {
        agent->releaseAgent();
        agent->createAgent();
    }
}

AgentDesc NavMeshAgent::desc() const {
    AgentDesc d;
    d.radius = radius_;
    d.height = height_;
    d.speed = speed_;
    d.acceleration = acceleration_;
    d.angularSpeed = angularSpeed_;
    d.stoppingDistance = stoppingDistance_;
    return d;
}

void NavMeshAgent::createAgent() {
    NavigationWorld* navigation = navigationWorld();
    if (navigation == nullptr) return;
    world_ = navigation;
    id_ = navigation->createAgent(desc(), object().position());
    navigation->setStopped(id_, stopped_);
    navigation->setUpdateUpAxis(id_, updateUpAxis_);
    navigation->setEnabled(id_, isActiveAndEnabled());
    placedPosition_ = object().position();
    lastAgentRotation_ = navigation->agentRotation(id_);
    hasDestination_ = false;
}

void NavMeshAgent::releaseAgent() {
    if (world_ != nullptr) world_->removeAgent(id_);
    world_ = nullptr;
    id_ = NavAgentId{};
}

void NavMeshAgent::unregisterAgent() {
    if (!registered_) return;
    registered_ = false;
    NavMeshAgentRegistry& agents = NavMeshAgentRegistry::get();
    agents.ordered[registryIndex_] = nullptr;
    ++agents.holes;
}

void NavMeshAgent::onEnable() {
    if (!registered_) {
        registered_ = true;
        std::vector<NavMeshAgent*>& agents = registry();
        registryIndex_ = agents.size();
        agents.push_back(this);
    }
    if (world_ == nullptr) {
        createAgent();
        return;
    }
    world_->setEnabled(id_, true);
    // The backend puts a re-enabled agent on the mesh where it stood; an object moved while the
    // agent was disabled takes it along.
    followObject();
}

void NavMeshAgent::onDisable() {
    if (world_ != nullptr) world_->setEnabled(id_, false);
}

void NavMeshAgent::onDestroy() {
    unregisterAgent();
    releaseAgent();
}

bool NavMeshAgent::usable() const {
    if (world_ != nullptr && world_->hasMesh()) return true;
    if (!warned_) {
        warned_ = true;
        logInfo("NavMeshAgent " + object().path() +
                (world_ == nullptr ? ": no navigation world; the agent stands still"
                                   : ": no navigation mesh; the agent stands still"));
    }
    return false;
}

bool NavMeshAgent::setDestination(const Vec3& target) {
    if (!isActiveAndEnabled()) return false;
    // A surface enabled earlier this frame builds now, so the first destination of a level
    // already has a mesh to plan on.
    NavMeshSurface::buildPendingMesh();
    if (!usable() || !world_->setDestination(id_, target)) return false;
    destination_ = target;
    hasDestination_ = true;
    return true;
}

Vec3 NavMeshAgent::destination() const {
    return hasDestination_ ? destination_ : object().position();
}

float NavMeshAgent::remainingDistance() const {
    if (world_ == nullptr) return NavigationWorld::kNoPath;
    // The backend measures a partial path to its reachable end, which may be close by. A target
    // that cannot be reached at all is infinitely far for the game: a pursuer across deep water
    // must not think its prey is near.
    if (world_->pathState(id_) != NavPathState::Complete) return NavigationWorld::kNoPath;
    return world_->remainingDistance(id_);
}

float NavMeshAgent::stoppingDistance() const {
    return world_ != nullptr ? world_->stoppingDistance(id_) : stoppingDistance_;
}

void NavMeshAgent::setStoppingDistance(float metres) {
    stoppingDistance_ = metres;
    if (world_ != nullptr) world_->setStoppingDistance(id_, metres);
}

bool NavMeshAgent::isStopped() const {
    return stopped_;
}

void NavMeshAgent::setStopped(bool stopped) {
    stopped_ = stopped;
    if (world_ != nullptr) world_->setStopped(id_, stopped);
}

bool NavMeshAgent::updateUpAxis() const {
    return updateUpAxis_;
}

void NavMeshAgent::setUpdateUpAxis(bool update) {
    updateUpAxis_ = update;
    if (world_ != nullptr) world_->setUpdateUpAxis(id_, update);
}

bool NavMeshAgent::warp(const Vec3& position) {
    NavMeshSurface::buildPendingMesh();
    if (!usable() || !world_->warp(id_, position)) return false;
    placeObject(world_->agentPosition(id_));
    return true;
}

Vec3 NavMeshAgent::velocity() const {
    return world_ != nullptr ? world_->agentVelocity(id_) : Vec3(0.0f);
}

bool NavMeshAgent::isOnMesh() const {
    return world_ != nullptr && world_->isOnMesh(id_);
}

NavPathState NavMeshAgent::pathState() const {
    return world_ != nullptr ? world_->pathState(id_) : NavPathState::None;
}

void NavMeshAgent::placeObject(const Vec3& meshPosition) {
    Vec3 at = meshPosition;
    // The mesh lies a few centimetres above the ground (the voxels round it up); the terrain's
    // own surface is what everything else stands on.
    if (const Terrain* terrain = Terrain::active();
        terrain != nullptr && terrain->contains(at.x, at.z))
        at.y = terrain->sampleHeight(at);
    object().setPosition(at);
    // Read back rather than kept: under a parent the position goes through the parent's
    // transform and back, and must compare equal at the next follow.
    placedPosition_ = object().position();
}

void NavMeshAgent::followObject() {
    if (world_ == nullptr || !isActiveAndEnabled()) return;
    const Vec3 at = object().position();
    if (at == placedPosition_) return;
    if (world_->warp(id_, at)) {
        placeObject(world_->agentPosition(id_));
    } else {
        // No mesh near the new spot: the agent stays where it was, and this spot is not tried
        // again every frame.
        placedPosition_ = at;
    }
}

void NavMeshAgent::writePosition() {
    if (world_ == nullptr || !isActiveAndEnabled() || !world_->isOnMesh(id_)) return;
    placeObject(world_->agentPosition(id_));
}

void NavMeshAgent::writeRotation() {
    if (world_ == nullptr || !isActiveAndEnabled() || !world_->isOnMesh(id_)) return;
    const Quat agentRotation = world_->agentRotation(id_);
    // Turning on the spot toward a new path counts as well; a rotation the backend reset (a new
    // mesh) while the agent stands does not, so an animal placed facing somewhere keeps facing
    // there until it walks.
    const bool turned =
        agentRotation != lastAgentRotation_ && world_->pathState(id_) != NavPathState::None;
    const bool moving = glm::length(world_->agentVelocity(id_)) > kMovingSpeed;
    lastAgentRotation_ = agentRotation;
    if (turned || moving) object().setRotation(agentRotation);
}

}  // namespace tp
