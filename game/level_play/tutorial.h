// Teaches the on-screen controls one button at a time: each press of the highlighted button
// brings in the next button and text after 1.5 scaled seconds; after the fourth, a closing
// text and every remaining button. A taught button reports to the tutorial once: the tutorial
// takes its own binding off the button, which keeps every other job it has (Pause, Story).
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

class tutorial : public tp::Component {
  public:
    static tutorial* instance;

    std::vector<tp::ObjectRef> buttons;  // teaching order, at least 4
    std::vector<tp::ObjectRef> texts;    // texts[k] goes with buttons[k]; texts[4] closes
    tp::ObjectRef origControls;
    tp::ObjectRef tutControls;
    float timePassed = 0;
    int count = 0;
    bool isPressed = false;

    static void describe(tp::TypeBuilder<tutorial>& t);
    // Bound to the press event of tutorial button i.
    void buttonPressed(int i);
    // The button whose press the tutorial waits for now; nullptr while it waits out the 1.5 s
    // after a press and once the four taught buttons are done.
    tp::SceneObject* waitingFor() const;

  protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
};
