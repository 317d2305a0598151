// Fuzzes the command-line reader: the input is split at NUL bytes into arguments (as the kernel
// hands them to main), so "--level\05" is the two arguments "--level" and "5". A bad command line
// must come back as one Error; a good one as options within their documented ranges.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "apps/timberpaw/options.h"

namespace {

// The fuzzer looks for crashes; a broken invariant is made one.
void require(bool condition) {
    if (!condition) std::abort();
}

std::vector<std::string> splitAtNul(std::string_view bytes) {
    std::vector<std::string> args;
    if (bytes.empty()) return args;
    std::size_t start = 0;
    while (true) {
        std::size_t nul = bytes.find('\0', start);
        args.emplace_back(bytes.substr(start, nul - start));
        if (nul == std::string_view::npos) break;
        start = nul + 1;
    }
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto options = tp::parseOptions(splitAtNul(bytes));
    if (!options) {
        require(!options.error().message.empty());
        return 0;
    }
    const tp::Options& o = options.value();
    require(std::isfinite(o.seconds) && o.seconds >= 0 && o.seconds <= 1e7);
    require(std::isfinite(o.fixedStep) && o.fixedStep >= 1e-4 && o.fixedStep <= 1.0);
    require(!o.scene || (*o.scene >= 0 && *o.scene <= 1000));
    require(!o.level || (*o.level >= 1 && *o.level <= 10));
    require(!o.wolf || (*o.wolf >= 0 && *o.wolf <= 3));
    for (const auto* path : {&o.dataDir, &o.traceFile, &o.inputScript})
        require(!*path || !(*path)->empty());
    return 0;
}
