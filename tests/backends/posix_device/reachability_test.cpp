#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/posix_device/network_reachability.h"
#include "backends/posix_device/posix_device.h"
#include "engine/log.h"
#include "tests/backends/posix_device/device_test_support.h"

namespace tp {
namespace {

using test::LogCapture;
using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using testing_support::ScopedEnv;

constexpr unsigned kUpRunning = IFF_UP | IFF_RUNNING;

// One interface entry of a hand-made getifaddrs list.
struct Entry {
    unsigned flags;
    int family;  // AF_INET, AF_INET6, AF_PACKET, or -1 for an entry without an address
};

// Builds a linked list like the one getifaddrs returns; the storage lives as long as this object.
class InterfaceList {
  public:
    explicit InterfaceList(const std::vector<Entry>& entries)
        : nodes_(entries.size()), addresses_(entries.size()) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            nodes_[i].ifa_name = const_cast<char*>("if");
            nodes_[i].ifa_flags = entries[i].flags;
            if (entries[i].family >= 0) {
                addresses_[i].ss_family = static_cast<sa_family_t>(entries[i].family);
                nodes_[i].ifa_addr = reinterpret_cast<sockaddr*>(&addresses_[i]);
            }
            nodes_[i].ifa_next = i + 1 < entries.size() ? &nodes_[i + 1] : nullptr;
        }
    }
    const ifaddrs* first() const { return nodes_.empty() ? nullptr : nodes_.data(); }

  private:
    std::vector<ifaddrs> nodes_;
    std::vector<sockaddr_storage> addresses_;
};

TEST(Reachability, InterfacesThatAreUpRunningAndAddressedMeanALocalNetwork) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        Reachability expected;
    };
    const std::vector<Case> cases = {
        {"no interfaces", {}, Reachability::None},
        {"loopback only", {{kUpRunning | IFF_LOOPBACK, AF_INET}}, Reachability::None},
        {"wired with IPv4", {{kUpRunning, AF_INET}}, Reachability::LocalNetwork},
        {"wired with IPv6 only", {{kUpRunning, AF_INET6}}, Reachability::LocalNetwork},
        {"up but cable out", {{IFF_UP, AF_INET}}, Reachability::None},
        {"running but down", {{IFF_RUNNING, AF_INET}}, Reachability::None},
        {"link layer entry only", {{kUpRunning, AF_PACKET}}, Reachability::None},
        {"no address", {{kUpRunning, -1}}, Reachability::None},
        {"loopback first, then wired",
         {{kUpRunning | IFF_LOOPBACK, AF_INET6}, {kUpRunning, AF_PACKET}, {kUpRunning, AF_INET}},
         Reachability::LocalNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InterfaceList list(c.entries);
        EXPECT_EQ(reachabilityFromInterfaces(list.first()), c.expected);
    }
}

TEST(Reachability, TheRealInterfacesGiveAnAnswerADesktopCanHave) {
    ScopedEnv network("TIMBERPAW_NETWORK", std::nullopt);
    const Result<Reachability> probed = probeNetworkReachability();
    ASSERT_TRUE(probed.ok()) << probed.error().message;
    EXPECT_THAT(probed.value(), AnyOf(Reachability::None, Reachability::LocalNetwork));

    auto warnings = LogCapture::only(LogLevel::Warning);
    const PosixDevice device;
    EXPECT_EQ(device.internetReachability(), probed.value());
    EXPECT_THAT(warnings.lines(), IsEmpty());
}

TEST(Reachability, AForcedValueWinsOverEnvironmentAndInterfaces) {
    ScopedEnv network("TIMBERPAW_NETWORK", "none");
    PosixDevice device;
    for (Reachability forced :
         {Reachability::None, Reachability::CarrierData, Reachability::LocalNetwork}) {
        device.forceReachability(forced);
        EXPECT_EQ(device.internetReachability(), forced);
    }
    device.forceReachability(std::nullopt);
    EXPECT_EQ(device.internetReachability(), Reachability::None);
}

TEST(Reachability, TheEnvironmentVariableForcesAKnownValueAndIgnoresOthersWithOneWarning) {
    struct Case {
        std::optional<std::string> value;
        std::optional<Reachability> forced;  // nullopt: the interfaces decide
        bool warns;
    };
    const std::vector<Case> cases = {
        {"none", Reachability::None, false},
        {"local", Reachability::LocalNetwork, false},
        {"carrier", Reachability::CarrierData, false},
        {std::nullopt, std::nullopt, false},
        {"", std::nullopt, false},
        {"wifi", std::nullopt, true},
        {"LOCAL", std::nullopt, true},
        {" none", std::nullopt, true},
        {"carrier\x1b[2J", std::nullopt, true},
    };
    const Result<Reachability> probed = probeNetworkReachability();
    ASSERT_TRUE(probed.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("(unset)"));
        ScopedEnv network("TIMBERPAW_NETWORK", c.value);
        auto warnings = LogCapture::only(LogLevel::Warning);
        const PosixDevice device;
        EXPECT_EQ(device.internetReachability(), c.forced.value_or(probed.value()));
        EXPECT_EQ(device.internetReachability(), c.forced.value_or(probed.value()));
        if (c.warns) {
            ASSERT_THAT(warnings.lines(), SizeIs(1));
            EXPECT_THAT(warnings.lines()[0], HasSubstr("TIMBERPAW_NETWORK"));
            EXPECT_EQ(warnings.lines()[0].find('\x1b'), std::string::npos);
        } else {
            EXPECT_THAT(warnings.lines(), IsEmpty());
        }
    }
}

}  // namespace
}  // namespace tp
