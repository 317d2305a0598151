/*
 * Splits the system query from the decision: one function fetches the interface list and frees it,
 * the other only walks the list it is given and stops at the first usable entry.
 */
#include "backends/posix_device/network_reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tp {

Reachability reachabilityFromInterfaces(const ifaddrs* first) {
    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
        // getifaddrs also lists link-layer entries (AF_PACKET) and interfaces without any address;
        // neither means the machine can send a packet anywhere.
        if (entry->ifa_addr == nullptr) continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = entry->ifa_flags;
        // Up is the administrative setting and running the working link, so an enabled port with
        // its cable unplugged fails here.
        if ((flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0) continue;
        if ((flags & IFF_LOOPBACK) != 0) continue;
        return Reachability::LocalNetwork;
    }
    return Reachability::None;
}

Result<Reachability> probeNetworkReachability() {
    ifaddrs* list = nullptr;
    // On failure no list was allocated, so the early return has nothing to free.
    if (getifaddrs(&list) != 0) {
        return makeError(std::string("getifaddrs failed: ") + std::strerror(errno));
    }
    const Reachability reachability = reachabilityFromInterfaces(list);
    // The answer is a plain value with no pointer into the list.
    freeifaddrs(list);
    return reachability;
}

}  // namespace tp
