// A goal volume: the player reaching it completes the current task.
#pragma once

#include "engine/component.h"
#include "engine/reflection.h"

class Finish : public tp::Component {
  public:
    static void describe(tp::TypeBuilder<Finish>& t);

  protected:
    void onTriggerEnter(const tp::Contact& contact) override;
};
