// The start countdown: shows "3", "2", "1", "Go" one scaled second apart, then hands the
// controls to the player and releases the opponents.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Label;
}

class Counter : public tp::Component {
  public:
    float time = 0;  // scaled seconds since the countdown became active
    tp::ComponentRef<tp::Label> CounterText;
    std::vector<tp::ObjectRef> Counting;  // one decoration per step, four entries
    tp::ObjectRef Controlls;
    tp::ObjectRef MiniMap;
    std::vector<tp::ObjectRef> HorseAI;

    static void describe(tp::TypeBuilder<Counter>& t);

  protected:
    void start() override;
    void update() override;

  private:
    void show(std::size_t step, const char* text);
};
