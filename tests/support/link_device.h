// A device for tests that takes links as a desktop does, without starting anything: it keeps
// every link it is given and answers each at the next poll(), opened or not as `opens` says.
// `appStore` makes it a device with a store app (a phone), which takes "market:" links.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/device_services.h"

namespace tp::test {

class LinkDevice : public HeadlessDevice {
  public:
    bool opens = true;
    bool appStore = false;
    std::vector<std::string> links;

    bool openUrl(std::string_view url, UrlOutcome outcome = {}) override {
        links.emplace_back(url);
        pending_.push_back(std::move(outcome));
        return true;
    }
    void poll() override {
        std::vector<UrlOutcome> due = std::move(pending_);
        pending_.clear();
        for (const UrlOutcome& outcome : due)
            if (outcome) outcome(opens);
    }
    bool hasAppStore() const override { return appStore; }

  private:
    std::vector<UrlOutcome> pending_;
};

}  // namespace tp::test
