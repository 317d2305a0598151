/*
 * Runs a start sequence from one accumulated time value: start hides the controls and minimap,
 * update picks the text for the current second, and from 4.5 seconds on it activates controls,
 * minimap and opponents and switches itself off.
 */
#include "game/level_play/counter.h"

#include "engine/type_builder.h"
#include "engine/ui/label.h"
#include "engine/world.h"

namespace {
void setActive(const tp::ObjectRef& ref, bool active) {
    if (tp::SceneObject* o = ref.get()) o->setActive(active);
}
}  // namespace

void Counter::describe(tp::TypeBuilder<Counter>& t) {
    t.field("time", &Counter::time)
        .field("CounterText", &Counter::CounterText)
        .field("Counting", &Counter::Counting)
        .field("Controlls", &Counter::Controlls)
        .field("MiniMap", &Counter::MiniMap)
        .field("HorseAI", &Counter::HorseAI);
}

void Counter::start() {
    if (tp::Label* label = CounterText.get()) label->object().setActive(true);
    setActive(Controlls, false);
    setActive(MiniMap, false);
}

void Counter::show(std::size_t step, const char* text) {
    if (step < Counting.size()) setActive(Counting[step], true);
    if (tp::Label* label = CounterText.get()) label->setText(text);
}

void Counter::update() {
    time += world().time().deltaTime;
    // The first second shows no number; 1.5 gives "3", 3.2 gives "1", and "Go" lasts only half a
    // second.
    if (time < 1) return;
    if (time < 2) return show(0, "3");
    if (time < 3) return show(1, "2");
    if (time < 4) return show(2, "1");
    if (time < 4.5f) return show(3, "Go");
    if (tp::Label* label = CounterText.get()) label->object().setActive(false);
    setActive(Controlls, true);
    setActive(MiniMap, true);
    for (const auto& ai : HorseAI)
        setActive(ai, true);
    for (std::size_t i = 0; i < 4 && i < Counting.size(); ++i)
        setActive(Counting[i], false);
    // Deactivating its own object keeps this hand-over from repeating every frame.
    object().setActive(false);
}
