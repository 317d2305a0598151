#include "backends/sim_ad_network/sim_ad_network.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <set>
#include <type_traits>
#include <utility>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/trace.h"

namespace tp {

namespace {

// Fixed frame steps rarely add up to a latency exactly (thirty steps of 1/60 s may sum to a
// hair under half a second). Counting an event as due within a microsecond of its time makes it
// arrive on the frame a player would expect instead of one frame late.
constexpr double kDueTolerance = 1e-6;

std::string formatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Runs a handler when one is attached. The handler is copied first because it may destroy or
// detach itself (clearing the std::function that is running would free it mid-call).
template <class Handler, class... Args>
void call(const Handler& handler, const Args&... args) {
    if (!handler) return;
    Handler copy = handler;
    copy(args...);
}

// One ad's state, shared by the ad object the client holds and by the events on their way to
// it. Events hold it weakly: when the client drops the ad, they find nothing and vanish.
struct Slot {
    Slot(AdFormat f, std::string_view u) : format(f), unit(u) {}
    virtual ~Slot() = default;
    virtual void clearHandlers() = 0;

    AdFormat format;
    std::string unit;
    bool destroyed = false;
    bool loaded = false;
    // Each load() and each show gets a new epoch; an event carrying an older one has been
    // replaced (a second load) or cut short (the close button) and is dropped.
    std::uint64_t loadEpoch = 0;
    std::uint64_t showEpoch = 0;
};

struct BannerSlot final : Slot {
    BannerSlot(std::string_view u, BannerSize s, BannerPosition p)
        : Slot(AdFormat::Banner, u), size(s), position(p) {}
    void clearHandlers() override { handlers = {}; }
    BannerSize size;
    BannerPosition position;
    bool hidden = false;
    BannerHandlers handlers;
};

struct InterstitialSlot final : Slot {
    explicit InterstitialSlot(std::string_view u) : Slot(AdFormat::Interstitial, u) {}
    void clearHandlers() override { handlers = {}; }
    InterstitialHandlers handlers;
};

struct RewardedSlot final : Slot {
    explicit RewardedSlot(std::string_view u) : Slot(AdFormat::Rewarded, u) {}
    void clearHandlers() override { handlers = {}; }
    RewardedHandlers handlers;
};

struct NativeSlot final : Slot {
    explicit NativeSlot(std::string_view u) : Slot(AdFormat::Native, u) {}
    void clearHandlers() override { handlers = {}; }
    NativeAdHandlers handlers;
};

// Which epoch of its ad an event belongs to: Always events (opening, failed-to-show, a
// banner's landing page) are dropped only when the ad is destroyed.
enum class Channel { Always, Load, Show };

using Delivery = std::function<void(Slot*)>;

struct Pending {
    double due = 0;
    std::uint64_t seq = 0;  // arrival order, which breaks ties between equal due times
    bool forSlot = false;   // false for an initialisation's completion
    std::weak_ptr<Slot> slot;
    Channel channel = Channel::Always;
    std::uint64_t epoch = 0;
    Delivery deliver;
};

// The full-screen ad on screen.
struct Show {
    std::weak_ptr<Slot> slot;
    AdFormat format = AdFormat::Interstitial;
    double videoEnd = 0;  // on the network's clock
    std::uint64_t epoch = 0;
    Delivery closed;  // reused by the close button
};

}  // namespace

struct SimAdNetwork::Core {
    SimAdSettings settings;
    Random random;
    double clock = 0;
    std::vector<Pending> queue;
    std::uint64_t nextSeq = 0;
    std::uint64_t nextEpoch = 0;
    std::optional<Show> showing;
    std::vector<std::weak_ptr<BannerSlot>> banners;  // creation order
    bool pumping = false;
    bool iosPauseOnBackground = false;
    std::set<std::string, std::less<>> warned;

    void warnOnce(std::string_view what, const std::string& line) {
        if (warned.contains(what)) return;
        warned.emplace(what);
        logWarning("sim ads: " + line);
    }

    // A probability kept within 0..1; a value that is not a number falls back to the default.
    double fraction(std::string_view name, double value, double fallback) {
        if (value >= 0 && value <= 1) return value;
        const double used = std::isnan(value) ? fallback : std::clamp(value, 0.0, 1.0);
        warnOnce(name, std::string(name) + " " + formatNumber(value) + " is outside 0..1; using " +
                           formatNumber(used));
        return used;
    }

    // A time in seconds; a negative or non-finite one (or 0 where zero is not allowed) falls
    // back to the default.
    double seconds(std::string_view name, double value, double fallback, bool zeroAllowed) {
        if (std::isfinite(value) && (zeroAllowed ? value >= 0 : value > 0)) return value;
        warnOnce(name, std::string(name) + " " + formatNumber(value) +
                           " s is out of range; using " + formatNumber(fallback) + " s");
        return fallback;
    }

    void apply(SimAdSettings s) {
        const SimAdSettings d;
        s.fill.banner = fraction("banner fill rate", s.fill.banner, d.fill.banner);
        s.fill.interstitial =
            fraction("interstitial fill rate", s.fill.interstitial, d.fill.interstitial);
        s.fill.rewarded = fraction("rewarded fill rate", s.fill.rewarded, d.fill.rewarded);
        s.fill.native = fraction("native fill rate", s.fill.native, d.fill.native);
        s.loadLatencySeconds =
            seconds("load latency", s.loadLatencySeconds, d.loadLatencySeconds, true);
        s.initLatencySeconds =
            seconds("init latency", s.initLatencySeconds, d.initLatencySeconds, true);
        s.videoSeconds = seconds("video length", s.videoSeconds, d.videoSeconds, false);
        s.closeAfterSeconds =
            seconds("close-after time", s.closeAfterSeconds, d.closeAfterSeconds, true);
        s.landingSeconds = seconds("landing time", s.landingSeconds, d.landingSeconds, true);
        settings = std::move(s);
    }

    void schedule(const std::shared_ptr<Slot>& slot, Channel channel, double delay,
                  Delivery deliver) {
        Pending p;
        p.due = clock + delay;
        p.seq = nextSeq++;
        p.forSlot = true;
        p.slot = slot;
        p.channel = channel;
        p.epoch = channel == Channel::Load ? slot->loadEpoch : slot->showEpoch;
        p.deliver = std::move(deliver);
        queue.push_back(std::move(p));
    }

    void scheduleInit(double delay, Delivery deliver) {
        Pending p;
        p.due = clock + delay;
        p.seq = nextSeq++;
        p.deliver = std::move(deliver);
        queue.push_back(std::move(p));
    }

    static bool stillWanted(const Pending& p, const Slot& slot) {
        if (slot.destroyed) return false;
        switch (p.channel) {
            case Channel::Always:
                return true;
            case Channel::Load:
                return p.epoch == slot.loadEpoch;
            case Channel::Show:
                return p.epoch == slot.showEpoch;
        }
        return false;
    }

    void emitResult(const Slot& slot, const char* result, std::string_view message = {}) {
        TraceFields fields{
            {"format", toString(slot.format)}, {"unit", slot.unit}, {"result", result}};
        if (!message.empty()) {
            fields.emplace_back("message", message);
            logDebug("sim ads: " + std::string(toString(slot.format)) + " '" + slot.unit + "' " +
                     result + ": " + std::string(message));
        }
        trace().emit("ad_result", std::move(fields));
    }

    void traceRequest(const Slot& slot, const AdRequest& request) {
        std::string keywords;
        for (const std::string& k : request.keywords()) {
            if (!keywords.empty()) keywords += ',';
            keywords += k;
        }
        trace().emit("ad_request", {{"format", toString(slot.format)},
                                    {"unit", slot.unit},
                                    {"npa", request.extra("npa")},
                                    {"keywords", keywords}});
    }

    template <class S>
    void load(const std::shared_ptr<S>& slot, const AdRequest& request) {
        if (slot->destroyed) return;
        traceRequest(*slot, request);
        // A new request replaces whatever the ad held or was waiting for.
        slot->loadEpoch = ++nextEpoch;
        slot->loaded = false;
        // The draw happens for every request, whatever the fill rate, so that one format's
        // settings do not shift the chances another format sees under the same seed.
        const bool filled = random.uniform() < settings.fill.of(slot->format);
        if (!filled) {
            schedule(slot, Channel::Load, settings.loadLatencySeconds, [this](Slot* s) {
                S& self = static_cast<S&>(*s);
                emitResult(self, "failed_to_load", kNoFillMessage);
                call(self.handlers.onFailedToLoad, AdError{kNoFillMessage});
            });
        } else if constexpr (std::is_same_v<S, NativeSlot>) {
            schedule(slot, Channel::Load, settings.loadLatencySeconds,
                     [this, content = settings.nativeContent](Slot* s) {
                         NativeSlot& self = static_cast<NativeSlot&>(*s);
                         self.loaded = true;
                         emitResult(self, "loaded");
                         call(self.handlers.onLoaded, content);
                     });
        } else {
            schedule(slot, Channel::Load, settings.loadLatencySeconds, [this](Slot* s) {
                S& self = static_cast<S&>(*s);
                self.loaded = true;
                emitResult(self, "loaded");
                call(self.handlers.onLoaded);
            });
        }
    }

    bool showActive() const {
        if (!showing) return false;
        auto slot = showing->slot.lock();
        return slot && !slot->destroyed;
    }

    template <class S>
    void show(const std::shared_ptr<S>& slot) {
        if (slot->destroyed) return;
        const char* failure = nullptr;
        if (!slot->loaded)
            failure = kNotLoadedMessage;
        else if (showActive())
            failure = kAlreadyShowingMessage;
        else if (settings.failToShow)
            failure = kShowFailedMessage;
        // Whatever happens next the loaded ad is spent, as with a real network's single-use
        // ads: the client loads again for the next show.
        slot->loaded = false;
        if (failure != nullptr) {
            schedule(slot, Channel::Always, 0, [this, failure](Slot* s) {
                S& self = static_cast<S&>(*s);
                emitResult(self, "failed_to_show", failure);
                call(self.handlers.onFailedToShow, AdError{failure});
            });
            return;
        }

        slot->showEpoch = ++nextEpoch;
        const double video = settings.videoSeconds;
        const double closeAt = settings.viewer == SimViewer::WatchToEnd
                                   ? video
                                   : std::min(settings.closeAfterSeconds, video);
        const std::uint64_t epoch = slot->showEpoch;
        Delivery closed = [this, epoch](Slot* s) {
            S& self = static_cast<S&>(*s);
            if (showing && showing->epoch == epoch) showing.reset();
            emitResult(self, "closed");
            call(self.handlers.onClosed);
        };
        showing = Show{slot, slot->format, clock + video, epoch, closed};

        schedule(slot, Channel::Always, 0, [this](Slot* s) {
            S& self = static_cast<S&>(*s);
            emitResult(self, "opened");
            call(self.handlers.onOpening);
        });
        if constexpr (std::is_same_v<S, RewardedSlot>) {
            // A viewer who stays until the video ends has earned the reward, even one set to
            // close early when the video is shorter than their patience.
            if (closeAt >= video) {
                schedule(slot, Channel::Show, closeAt, [this, reward = settings.reward](Slot* s) {
                    RewardedSlot& self = static_cast<RewardedSlot&>(*s);
                    emitResult(self, "earned_reward");
                    call(self.handlers.onUserEarnedReward, reward);
                });
            }
        }
        // Scheduled after the reward with the same due time, so it always arrives second.
        schedule(slot, Channel::Show, closeAt, std::move(closed));
    }

    bool closeNow() {
        if (!showActive()) return false;
        std::shared_ptr<Slot> slot = showing->slot.lock();
        Delivery closed = std::move(showing->closed);
        showing.reset();
        // A new epoch drops the reward and the viewer's own close still on their way.
        slot->showEpoch = ++nextEpoch;
        schedule(slot, Channel::Always, 0, std::move(closed));
        return true;
    }

    bool clickBanner() {
        for (auto it = banners.rbegin(); it != banners.rend(); ++it) {
            std::shared_ptr<BannerSlot> slot = it->lock();
            if (!slot || slot->destroyed || slot->hidden || !slot->loaded) continue;
            schedule(slot, Channel::Always, 0, [this](Slot* s) {
                BannerSlot& self = static_cast<BannerSlot&>(*s);
                emitResult(self, "opened");
                call(self.handlers.onOpening);
            });
            schedule(slot, Channel::Always, settings.landingSeconds, [this](Slot* s) {
                BannerSlot& self = static_cast<BannerSlot&>(*s);
                emitResult(self, "closed");
                call(self.handlers.onClosed);
            });
            return true;
        }
        return false;
    }

    void destroy(Slot& slot) {
        if (slot.destroyed) return;
        slot.destroyed = true;
        slot.loaded = false;
        if (showing && showing->slot.lock().get() == &slot) showing.reset();
        // Safe even from inside one of the ad's own handlers: call() runs a copy.
        slot.clearHandlers();
    }

    void pump(double seconds) {
        assert(!pumping && "AdSdk::pump must not be called from an ad handler");
        if (!std::isfinite(seconds) || seconds < 0) {
            warnOnce("step", "time step " + formatNumber(seconds) +
                                 " s is not a non-negative number; the clock stands still");
            seconds = 0;
        }
        pumping = true;
        clock += seconds;
        // Events that arise while this pump delivers wait for the next one: a handler that
        // reloads at once after a failure cannot spin this loop for ever.
        const std::uint64_t limit = nextSeq;
        for (;;) {
            auto next = queue.end();
            for (auto it = queue.begin(); it != queue.end(); ++it) {
                if (it->seq >= limit || it->due > clock + kDueTolerance) continue;
                if (next == queue.end() || it->due < next->due ||
                    (it->due == next->due && it->seq < next->seq))
                    next = it;
            }
            if (next == queue.end()) break;
            Pending p = std::move(*next);
            queue.erase(next);
            if (!p.forSlot) {
                p.deliver(nullptr);
                continue;
            }
            // Holding the slot keeps the handlers alive while they run, even when one of them
            // drops the ad object.
            std::shared_ptr<Slot> slot = p.slot.lock();
            if (!slot || !stillWanted(p, *slot)) continue;
            p.deliver(slot.get());
        }
        pumping = false;
    }
};

namespace {

using Core = SimAdNetwork::Core;

// Every call on an ad whose network is gone does nothing.
template <class S>
void destroyIn(const std::weak_ptr<Core>& core, S& slot) {
    if (auto c = core.lock())
        c->destroy(slot);
    else
        slot.destroyed = true;
}

class SimBanner final : public BannerView {
  public:
    SimBanner(std::weak_ptr<Core> core, std::shared_ptr<BannerSlot> slot)
        : core_(std::move(core)), slot_(std::move(slot)) {}
    ~SimBanner() override { destroy(); }
    BannerHandlers& handlers() override { return slot_->handlers; }
    void load(const AdRequest& request) override {
        if (auto c = core_.lock()) c->load(slot_, request);
    }
    void show() override { slot_->hidden = false; }
    void hide() override { slot_->hidden = true; }
    void destroy() override { destroyIn(core_, *slot_); }

  private:
    std::weak_ptr<Core> core_;
    std::shared_ptr<BannerSlot> slot_;
};

// An interstitial or a rewarded ad: the same handle over its slot in the network's core.
template <class Interface, class Slot, class Handlers>
class SimFullScreen final : public Interface {
  public:
    SimFullScreen(std::weak_ptr<Core> core, std::shared_ptr<Slot> slot)
        : core_(std::move(core)), slot_(std::move(slot)) {}
    ~SimFullScreen() override { destroy(); }
    Handlers& handlers() override { return slot_->handlers; }
    void load(const AdRequest& request) override {
        if (auto c = core_.lock()) c->load(slot_, request);
    }
    bool isLoaded() const override { return !core_.expired() && slot_->loaded; }
    void show() override {
        if (auto c = core_.lock()) c->show(slot_);
    }
    void destroy() override { destroyIn(core_, *slot_); }

  private:
    std::weak_ptr<Core> core_;
    std::shared_ptr<Slot> slot_;
};

using SimInterstitial = SimFullScreen<InterstitialAd, InterstitialSlot, InterstitialHandlers>;
using SimRewarded = SimFullScreen<RewardedAd, RewardedSlot, RewardedHandlers>;

class SimNativeLoader final : public NativeAdLoader {
  public:
    SimNativeLoader(std::weak_ptr<Core> core, std::shared_ptr<NativeSlot> slot)
        : core_(std::move(core)), slot_(std::move(slot)) {}
    ~SimNativeLoader() override { destroy(); }
    NativeAdHandlers& handlers() override { return slot_->handlers; }
    void load(const AdRequest& request) override {
        if (auto c = core_.lock()) c->load(slot_, request);
    }
    void destroy() override { destroyIn(core_, *slot_); }

  private:
    std::weak_ptr<Core> core_;
    std::shared_ptr<NativeSlot> slot_;
};

}  // namespace

SimAdNetwork::SimAdNetwork(SimAdSettings settings, std::uint64_t seed)
    : core_(std::make_shared<Core>()) {
    core_->random.reseed(seed);
    core_->apply(std::move(settings));
}

SimAdNetwork::~SimAdNetwork() = default;

const SimAdSettings& SimAdNetwork::settings() const {
    return core_->settings;
}

void SimAdNetwork::setSettings(SimAdSettings settings) {
    core_->apply(std::move(settings));
}

void SimAdNetwork::reseed(std::uint64_t seed) {
    core_->random.reseed(seed);
}

bool SimAdNetwork::isShowing() const {
    return core_->showActive();
}

std::optional<AdFormat> SimAdNetwork::showingFormat() const {
    if (!core_->showActive()) return std::nullopt;
    return core_->showing->format;
}

double SimAdNetwork::remainingSeconds() const {
    if (!core_->showActive()) return 0;
    return std::max(0.0, core_->showing->videoEnd - core_->clock);
}

bool SimAdNetwork::closeNow() {
    return core_->closeNow();
}

std::vector<SimBannerState> SimAdNetwork::visibleBanners() const {
    std::vector<SimBannerState> out;
    for (const auto& weak : core_->banners) {
        auto slot = weak.lock();
        if (!slot || slot->destroyed || slot->hidden || !slot->loaded) continue;
        out.push_back({slot->unit, slot->size, slot->position});
    }
    return out;
}

bool SimAdNetwork::clickBanner() {
    return core_->clickBanner();
}

double SimAdNetwork::now() const {
    return core_->clock;
}

void SimAdNetwork::initialize(std::function<void(InitStatus)> onComplete) {
    core_->scheduleInit(core_->settings.initLatencySeconds,
                        [onComplete = std::move(onComplete)](Slot*) {
                            logDebug("sim ads: initialised");
                            call(onComplete, InitStatus{true, "Simulated ad network ready."});
                        });
}

void SimAdNetwork::setIosAppPauseOnBackground(bool pause) {
    // Nothing here goes to the background; the flag is only kept.
    core_->iosPauseOnBackground = pause;
}

std::unique_ptr<BannerView> SimAdNetwork::createBanner(std::string_view adUnitId, BannerSize size,
                                                       BannerPosition position) {
    auto slot = std::make_shared<BannerSlot>(adUnitId, size, position);
    std::erase_if(core_->banners, [](const std::weak_ptr<BannerSlot>& b) { return b.expired(); });
    core_->banners.push_back(slot);
    return std::make_unique<SimBanner>(core_, std::move(slot));
}

std::unique_ptr<InterstitialAd> SimAdNetwork::createInterstitial(std::string_view adUnitId) {
    return std::make_unique<SimInterstitial>(core_, std::make_shared<InterstitialSlot>(adUnitId));
}

std::unique_ptr<RewardedAd> SimAdNetwork::createRewarded(std::string_view adUnitId) {
    return std::make_unique<SimRewarded>(core_, std::make_shared<RewardedSlot>(adUnitId));
}

std::unique_ptr<NativeAdLoader> SimAdNetwork::createNativeAdLoader(std::string_view adUnitId) {
    return std::make_unique<SimNativeLoader>(core_, std::make_shared<NativeSlot>(adUnitId));
}

void SimAdNetwork::pump(double realSeconds) {
    // A handler may destroy the network itself; the core it is running in stays alive until
    // this pump is over.
    std::shared_ptr<Core> keep = core_;
    keep->pump(realSeconds);
}

}  // namespace tp
