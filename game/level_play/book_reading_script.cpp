#include "game/level_play/book_reading_script.h"

#include "engine/type_builder.h"
#include "engine/ui/label.h"
#include "engine/world.h"

void BookReadingScript::describe(tp::TypeBuilder<BookReadingScript>& t) {
    t.field("story", &BookReadingScript::story)
        .field("waitTime1", &BookReadingScript::waitTime1)
        .field("waitTime2", &BookReadingScript::waitTime2);
}

void BookReadingScript::readStoryFromLabel() {
    if (auto* label = getComponent<tp::Label>()) story = label->text();
}

void BookReadingScript::onEnable() {
    readStoryFromLabel();
    startRoutine(AutoTypeLion1());
}

void BookReadingScript::start() {
    // The label still holds the whole text here: the routine clears it only after its first
    // wait.
    if (!typing_) readStoryFromLabel();
}

void BookReadingScript::onDisable() {
    // Hidden halfway: put the whole story back, so the next showing types all of it again
    // instead of only the characters written so far.
    if (typing_) {
        if (auto* label = getComponent<tp::Label>()) label->setText(story);
        typing_ = false;
    }
}

tp::Routine BookReadingScript::AutoTypeLion1() {
    co_await tp::waitReal(waitTime1);
    auto* label = getComponent<tp::Label>();
    if (label == nullptr) co_return;
    typing_ = true;
    std::string shown;
    label->setText(shown);
    for (char c : story) {
        shown += c;
        label->setText(shown);
        co_await tp::waitReal(waitTime2);
    }
    typing_ = false;
}
