/*
 * The balance lives only in the saved store: addToBalance reads, changes and rewrites it, and
 * AddCoins then refreshes the label from the store. Since the component keeps no copy, scenes with
 * and without a wallet share one balance.
 */
#include "game/saved_state/manage_coins.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/type_builder.h"
#include "engine/ui/label.h"
#include "engine/world.h"
#include "game/saved_state/game_prefs.h"

tp::ComponentRef<ManageCoins> ManageCoins::instance;

void ManageCoins::describe(tp::TypeBuilder<ManageCoins>& t) {
    t.field("showCoins", &ManageCoins::showCoins).method("AddCoins", &ManageCoins::AddCoins);
}

std::string ManageCoins::label(int balance) {
    return std::to_string(balance) + " $";
}

int ManageCoins::addToBalance(int no) {
    // A huge balance saturates instead of wrapping round to a negative one.
    const std::int64_t sum = static_cast<std::int64_t>(GamePrefs::GetCoins()) + no;
    // For example, 2147483647 + 5 is 2147483652 in 64 bits and is stored as 2147483647.
    const auto clamped = static_cast<int>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    GamePrefs::SetCoins(clamped);
    return GamePrefs::GetCoins();
}

void ManageCoins::start() {
    instance = this;
    // The rest of start still runs, so the label receives the stored balance.
    object().setActive(false);
    showBalance();
}

void ManageCoins::AddCoins(int no) {
    addToBalance(no);
    showBalance();
}

void ManageCoins::showBalance() {
    if (tp::Label* l = showCoins.get()) l->setText(label(GamePrefs::GetCoins()));
}
