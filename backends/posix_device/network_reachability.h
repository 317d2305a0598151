// What the desktop's network interfaces say about reaching the internet. A desktop has no
// carrier data, so the answer is LocalNetwork or None: LocalNetwork when some interface is up,
// running, not the loopback and holds an IPv4 or IPv6 address. Having such an interface does not
// prove the internet answers; it is the same "probably reachable" a phone reports for Wi-Fi.
#pragma once

#include "engine/result.h"
#include "platform/device.h"

struct ifaddrs;

namespace tp {

// Reads a getifaddrs() list (nullptr is an empty list). Entries without an address are skipped.
Reachability reachabilityFromInterfaces(const ifaddrs* first);

// Asks the system for the current interfaces. An Error names the failing call and errno's text.
// Cost: one getifaddrs() call, a netlink round trip of some tens of microseconds.
Result<Reachability> probeNetworkReachability();

}  // namespace tp
