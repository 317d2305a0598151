#include "backends/detour_navigation/navmesh_cache.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace tp {

namespace {

constexpr char kMagic[8] = {'T', 'P', 'N', 'A', 'V', 'M', 'C', '1'};
// Larger files are not ours: a 256 x 256 m level takes a few megabytes.
constexpr std::uintmax_t kMaxFileBytes = 512u << 20;

std::uint64_t checksum(const unsigned char* data, std::size_t size) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 0x100000001b3ull;
    return hash;
}

struct Header {
    char magic[8];
    std::uint32_t detourVersion;
    std::uint32_t polyRefBytes;
    std::uint64_t inputKey;
    std::uint64_t bodyChecksum;
};

class Writer {
  public:
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        out_.insert(out_.end(), p, p + size);
    }
    const std::vector<unsigned char>& data() const { return out_; }

  private:
    std::vector<unsigned char> out_;
};

class Reader {
  public:
    Reader(const unsigned char* data, std::size_t size) : p_(data), left_(size) {}
    template <class T>
    bool value(T& v) {
        return bytes(&v, sizeof v);
    }
    bool bytes(void* out, std::size_t size) {
        if (size > left_) return false;
        std::memcpy(out, p_, size);
        p_ += size;
        left_ -= size;
        return true;
    }
    std::size_t left() const { return left_; }

  private:
    const unsigned char* p_;
    std::size_t left_;
};

}  // namespace

Result<void> writeNavCache(const std::filesystem::path& file, std::uint64_t inputKey,
                           const dtNavMesh& mesh) {
    Writer body;
    const dtNavMeshParams* params = mesh.getParams();
    body.value(params->orig);
    body.value(params->tileWidth);
    body.value(params->tileHeight);
    body.value(params->maxTiles);
    body.value(params->maxPolys);
    std::uint32_t tileCount = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile != nullptr && tile->header != nullptr && tile->dataSize > 0) ++tileCount;
    }
    body.value(tileCount);
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile == nullptr || tile->header == nullptr || tile->dataSize <= 0) continue;
        body.value(static_cast<std::uint32_t>(tile->dataSize));
        body.bytes(tile->data, static_cast<std::size_t>(tile->dataSize));
    }

    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.detourVersion = DT_NAVMESH_VERSION;
    header.polyRefBytes = sizeof(dtPolyRef);
    header.inputKey = inputKey;
    header.bodyChecksum = checksum(body.data().data(), body.data().size());

    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(body.data().data()),
                  static_cast<std::streamsize>(body.data().size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return makeError("Could not write the navmesh cache " + temp.string() + ".");
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return makeError("Could not move the navmesh cache into place at " + file.string() + ".");
    }
    return {};
}

Result<NavTileSet> readNavCache(const std::filesystem::path& file, std::uint64_t inputKey) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return makeError("There is no navmesh cache at " + file.string() + ".");
    if (size < sizeof(Header) || size > kMaxFileBytes) {
        return makeError("The navmesh cache " + file.string() + " has an impossible size.");
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!in) return makeError("Could not read the navmesh cache " + file.string() + ".");

    Header header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) {
        return makeError("The file " + file.string() + " is not a navmesh cache.");
    }
    if (header.detourVersion != static_cast<std::uint32_t>(DT_NAVMESH_VERSION) ||
        header.polyRefBytes != sizeof(dtPolyRef)) {
        return makeError("The navmesh cache " + file.string() +
                         " was made by another Detour version.");
    }
    if (header.inputKey != inputKey) {
        return makeError("The navmesh cache " + file.string() +
                         " was built from other level data.");
    }
    const unsigned char* body = bytes.data() + sizeof header;
    const std::size_t bodySize = bytes.size() - sizeof header;
    if (checksum(body, bodySize) != header.bodyChecksum) {
        return makeError("The navmesh cache " + file.string() + " is damaged.");
    }

    Reader r(body, bodySize);
    NavTileSet set;
    std::uint32_t tileCount = 0;
    bool ok = r.value(set.params.orig) && r.value(set.params.tileWidth) &&
              r.value(set.params.tileHeight) && r.value(set.params.maxTiles) &&
              r.value(set.params.maxPolys) && r.value(tileCount);
    for (std::uint32_t i = 0; ok && i < tileCount; ++i) {
        std::uint32_t tileSize = 0;
        ok = r.value(tileSize) && tileSize >= sizeof(dtMeshHeader) && tileSize <= r.left();
        if (!ok) break;
        NavTileData tile;
        tile.bytes.reset(static_cast<unsigned char*>(dtAlloc(tileSize, DT_ALLOC_PERM)));
        tile.size = static_cast<int>(tileSize);
        ok = tile.bytes != nullptr && r.bytes(tile.bytes.get(), tileSize);
        if (!ok) break;
        dtMeshHeader tileHeader{};
        std::memcpy(&tileHeader, tile.bytes.get(), sizeof tileHeader);
        set.polygons += tileHeader.polyCount;
        set.tiles.push_back(std::move(tile));
    }
    if (!ok || r.left() != 0 || set.tiles.empty()) {
        return makeError("The navmesh cache " + file.string() + " is damaged.");
    }
    return set;
}

}  // namespace tp
