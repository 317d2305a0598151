// The coin wallet of a scene: adds coins to the saved balance and writes the balance into a
// label ("350 $"). Its object hides itself, so the balance is counted but not shown.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Label;
}

class ManageCoins : public tp::Component {
  public:
    // The wallet of the current scene; empty when that scene has none.
    static tp::ComponentRef<ManageCoins> instance;

    tp::ComponentRef<tp::Label> showCoins;

    static void describe(tp::TypeBuilder<ManageCoins>& t);

    // Adds no coins to the saved balance (kept within 32 bits) and shows the result.
    void AddCoins(int no);
    // The same on the saved balance alone, for scenes without a wallet. Returns the balance.
    static int addToBalance(int no);
    // "N $".
    static std::string label(int balance);

  protected:
    void start() override;

  private:
    void showBalance();
};
