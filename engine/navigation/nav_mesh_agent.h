// NavMeshAgent: walks its object along the current navigation world's mesh (see
// platform/navigation.h and engine/navigation/current_navigation.h): a pursuing animal, a
// companion. Game code sets a destination (usually in update); the navigation hook moves the
// agent after update and writes its position (and yaw) back to the object.
//
// Scene fields (registered type "NavMeshAgent"):
//   speed             top speed, m/s, default 3.5
//   acceleration      m/s^2, default 8
//   angularSpeed      deg/s, how fast the facing turns toward the motion, default 120
//   radius            metres, default 0.5
//   height            metres, default 2
//   stoppingDistance  metres the agent halts before its destination, default 0
// Bad values (negative, not finite) are logged once by the navigation world and replaced by its
// defaults. The component's own enabled flag ("enabled": false in scene data, setEnabled) is the
// agent's: a disabled agent drops its path, stands and ignores destinations.
//
// The agent is made in the current navigation world when the component is first enabled, at
// its object's position, and removed when the component is destroyed. With no navigation world
// current, or no mesh under it, the agent is a harmless no-op: setDestination and warp return
// false, remainingDistance is infinity, pathState None (one log line per agent says why). When a
// mesh is built later, the agent is put on it where it stands.
//
// The object's position is the agent's foot. Game code moves the agent with warp() (at once) or
// by setting the object's position (the agent follows at the navigation hook); the agent's
// rotation is written before update, so a component that aims the object in update or
// lateUpdate always has the last word for the frame. Main thread only.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "platform/navigation.h"

namespace tp {

template <class T>
class TypeBuilder;

class NavMeshAgent : public Component {
  public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    static void describe(TypeBuilder<NavMeshAgent>& t);

    // Sets where the agent walks to and plans the path at once (remainingDistance and pathState
    // are up to date on return), except while it follows a partial path: then the new
    // destination is searched at the next navigation update, and until then pathState stays
    // Partial and remainingDistance infinite. A target off the mesh is replaced by the nearest mesh
    // point, an unreachable one by the reachable point nearest it (pathState Partial). Cheap to
    // call every frame with a moving target. Returns false, keeping the previous destination, when
    // the component is disabled, there is no agent or mesh, or no mesh lies near the target.
    bool setDestination(const Vec3& target);
    // The last destination accepted by setDestination (the object's position before any).
    Vec3 destination() const;
    // Metres left along the path to its end; infinity (NavigationWorld::kNoPath) with no path,
    // while disabled, with no agent, and for a partial path: a target that cannot be reached
    // counts as infinitely far, so a pursuer on the wrong side of deep water never starts a
    // chase. At most stoppingDistance once the agent has arrived.
    float remainingDistance() const;
    float stoppingDistance() const;
    void setStoppingDistance(float metres);
    // A stopped agent keeps its path but does not move at all.
    bool isStopped() const;
    void setStopped(bool stopped);
    // On: the written-back rotation tilts the object's up axis to the ground; off: yaw only.
    // Default on.
    bool updateUpAxis() const;
    void setUpdateUpAxis(bool update);
    // Moves the agent (and its object) at once to the mesh point nearest position; a
    // destination it had is planned again from there. False (nothing changes) with no mesh
    // near position or no agent.
    bool warp(const Vec3& position);
    // Metres per second moved in the last navigation update; zero with no agent.
    Vec3 velocity() const;
    bool isOnMesh() const;
    NavPathState pathState() const;

    float speed() const { return speed_; }
    float acceleration() const { return acceleration_; }
    float angularSpeed() const { return angularSpeed_; }
    float radius() const { return radius_; }
    float height() const { return height_; }

    // The handle in the navigation world the agent lives in (null handle when none), for the
    // navigation hook and tests.
    NavAgentId agentId() const { return id_; }
    NavigationWorld* navigationWorldOfAgent() const { return world_; }

    // ---- For the navigation hook (engine/navigation/current_navigation.cpp) ----

    // Every agent component that has been enabled at least once and is not destroyed, in the
    // order they were first enabled.
    static const std::vector<NavMeshAgent*>& all();
    // Removes every agent from the world it lives in and makes it again, with the same settings
    // and at its object's position, in the current world. Called when the current world changes.
    static void moveAllToCurrentWorld();
    // Warps the agent to its object when game code moved the object since the hook last placed
    // it. Enabled agents only.
    void followObject();
    // Writes the agent's position back to its object (see current_navigation.h). Enabled
    // agents on the mesh only.
    void writePosition();
    // Writes the agent's rotation to its object while the agent walks or turns toward its path
    // (see current_navigation.h). Enabled agents on the mesh only.
    void writeRotation();

  protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    AgentDesc desc() const;
    void createAgent();
    void releaseAgent();
    void unregisterAgent();
    // Puts the object at the agent's mesh position, on the terrain where there is one.
    void placeObject(const Vec3& meshPosition);
    // True when the agent lives in a world with a mesh; otherwise logs once why not.
    bool usable() const;

    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float stoppingDistance_ = 0.0f;

    NavAgentId id_;
    NavigationWorld* world_ = nullptr;  // where id_ lives; nullptr = no agent
    friend struct NavMeshAgentRegistry;
    bool registered_ = false;
    std::size_t registryIndex_ = 0;  // where the agent stands in all(), while registered
    bool stopped_ = false;
    bool updateUpAxis_ = true;
    Vec3 destination_{0.0f};
    bool hasDestination_ = false;
    // Where the hook last put the object (read back from it), so a move made by game code in
    // between shows; and the agent's rotation when it was last written, so its turning shows.
    Vec3 placedPosition_{0.0f};
    Quat lastAgentRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool warned_ = false;
};

}  // namespace tp
