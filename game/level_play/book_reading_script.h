// The story typewriter: when its label is shown, it writes the label's text out again one
// character at a time, in real seconds, so typing goes on while the game is frozen.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/reflection.h"

class BookReadingScript : public tp::Component {
  public:
    std::string story;
    float waitTime1 = 0.1f;   // real seconds before typing begins
    float waitTime2 = 0.05f;  // real seconds after each character

    static void describe(tp::TypeBuilder<BookReadingScript>& t);

  protected:
    void onEnable() override;
    void start() override;
    void onDisable() override;

  private:
    tp::Routine AutoTypeLion1();
    void readStoryFromLabel();
    bool typing_ = false;
};
