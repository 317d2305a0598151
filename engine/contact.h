// What a component hears about a physics contact.
#pragma once

#include <string>

namespace tp {

class SceneObject;

struct Contact {
    SceneObject* other = nullptr;  // the other collider's object; valid during the callback only
    std::string otherTag;          // the other collider's tag, exact and case-sensitive
    std::string otherName;         // the other collider's object name
};

}  // namespace tp
