/*
 * Turns the tiles of a live dtNavMesh into one byte image on disk, and turns such an image back
 * into tile blocks that the caller owns. Writing gathers the body in memory first, because the
 * header in front of it carries the body's checksum. Reading goes the other way: header fields are
 * compared before the body is parsed, and each tile passes checkNavTile before it joins the
 * result. Values are raw memory copies with no field tags, so the write and read sequences must
 * stay in step. A failed read returns an error and no partial set.
 */
#include "backends/detour_navigation/navmesh_cache.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "backends/detour_navigation/nav_tile_check.h"
#include "engine/safe_file.h"

namespace tp {

namespace {

// Eight characters with no terminating zero, so it has to be copied and compared by size, not as a
// C string.
constexpr char kMagic[8] = {'T', 'P', 'N', 'A', 'V', 'M', 'C', '1'};
// Larger files are not ours: a 256 x 256 m level takes a few megabytes.
constexpr std::uintmax_t kMaxFileBytes = 512u << 20;

// 64-bit FNV-1a: each byte is xored in before the multiply, which wraps modulo 2^64, so the order
// of bytes matters as well as their values. Zero bytes of input return the starting constant.
std::uint64_t checksum(const unsigned char* data, std::size_t size) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 0x100000001b3ull;
    return hash;
}

// Copied to and from the file as one block, so adding, resizing or reordering fields changes the
// file format. The checksum leaves these fields out; readNavCache compares each of them itself.
struct Header {
    char magic[8];
    std::uint32_t detourVersion;
    std::uint32_t polyRefBytes;
    std::uint64_t inputKey;
    std::uint64_t bodyChecksum;
};

class Writer {
  public:
    // T must be trivially copyable, as its object bytes go out unchanged. Passing an array keeps
    // its type, so params->orig writes all three floats (12 bytes), not a pointer.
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
    // All or nothing: a request larger than what is left copies nothing and does not advance.
    // Comparing sizes, rather than computing p_ + size first, keeps the pointer from ever passing
    // the end of the buffer.
    bool bytes(void* out, std::size_t size) {
        if (size > left_) return false;
        std::memcpy(out, p_, size);
        p_ += size;
        left_ -= size;
        return true;
    }
    std::size_t left() const { return left_; }

  private:
    // Borrowed, so the buffer must outlive the reader.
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
    // The count precedes the tiles in the file, so the slots are walked twice. Both loops must
    // skip the same slots (no header or no data), or the stored count would disagree with the
    // tiles that follow.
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

    std::string image(sizeof header + body.data().size(), '\0');
    std::memcpy(image.data(), &header, sizeof header);
    std::memcpy(image.data() + sizeof header, body.data().data(), body.data().size());
    // A bare file name has no parent path, and then there is no folder to make.
    if (file.has_parent_path()) {
        if (auto made = makePrivateFolder(file.parent_path()); !made)
            return makeError("Could not save the navmesh cache: " + made.error().message + ".");
    }
    if (auto written = writeFileAtomically(file, image); !written)
        return makeError("Could not save the navmesh cache: " + written.error().message + ".");
    return {};
}

// Only the key and checksum change; magic and version fields keep whatever the image held, so
// those checks can still fail on a sealed image.
void sealNavCacheImage(std::vector<unsigned char>& image, std::uint64_t inputKey) {
    if (image.size() < sizeof(Header)) return;
    Header header{};
    std::memcpy(&header, image.data(), sizeof header);
    header.inputKey = inputKey;
    header.bodyChecksum = checksum(image.data() + sizeof header, image.size() - sizeof header);
    std::memcpy(image.data(), &header, sizeof header);
}

Result<NavTileSet> readNavCache(const std::filesystem::path& file, std::uint64_t inputKey,
                                const NavTileLayout& layout) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return makeError("There is no navmesh cache at " + file.string() + ".");
    // Checked before the buffer is allocated: the lower bound makes the header copy below valid,
    // the upper one limits the memory a file can claim.
    if (size < sizeof(Header) || size > kMaxFileBytes) {
        return makeError("The navmesh cache " + file.string() + " has an impossible size.");
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken gives a short read, which sets the stream's fail
    // state and ends here.
    if (!in) return makeError("Could not read the navmesh cache " + file.string() + ".");

    Header header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) {
        return makeError("The file " + file.string() + " is not a navmesh cache.");
    }
    // Detour's link records inside the tile data contain polygon references, so a build with
    // 64-bit references lays tiles out differently from one with 32-bit references.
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
    const auto damaged = [&](const std::string& what) {
        return makeError("The navmesh cache " + file.string() + " is damaged: " + what + ".");
    };
    // The && chain stops at the first short read and takes the fields in the order writeNavCache
    // put them.
    if (!(r.value(set.params.orig) && r.value(set.params.tileWidth) &&
          r.value(set.params.tileHeight) && r.value(set.params.maxTiles) &&
          r.value(set.params.maxPolys) && r.value(tileCount))) {
        return damaged("the mesh parameters are cut short");
    }
    // The grid must be the one this level's build makes: Detour sizes its tables from it.
    const dtNavMeshParams& want = layout.params;
    // Exact comparison is intended, since the same input gives the same floats. A NaN tile size in
    // the file also fails, as NaN is unequal to everything.
    if (std::memcmp(set.params.orig, want.orig, sizeof want.orig) != 0 ||
        set.params.tileWidth != want.tileWidth || set.params.tileHeight != want.tileHeight ||
        set.params.maxTiles != want.maxTiles || set.params.maxPolys != want.maxPolys) {
        return damaged("the mesh parameters are not those of this level's build");
    }
    // Fewer tiles than the grid has places is normal, because the build leaves out tiles without
    // walkable ground. On a 2 x 2 grid, 1 to 4 pass while 0 and 5 are refused.
    if (tileCount == 0 || tileCount > static_cast<std::uint32_t>(want.maxTiles))
        return damaged("it holds " + std::to_string(tileCount) + " tiles, not 1 to " +
                       std::to_string(want.maxTiles));
    std::set<std::pair<int, int>> places;
    for (std::uint32_t i = 0; i < tileCount; ++i) {
        const std::string which = "tile " + std::to_string(i);
        std::uint32_t tileSize = 0;
        // The size field is already consumed here, so left() counts only the bytes after it.
        // Passing this test means the allocation cannot exceed the file's own size, the cast to
        // int fits, and a whole dtMeshHeader can be copied out below.
        if (!r.value(tileSize) || tileSize < sizeof(dtMeshHeader) || tileSize > r.left())
            return damaged(which + " has an impossible size");
        NavTileData tile;
        // Must come from dtAlloc, since the block is released with dtFree, by DetourFree or by the
        // mesh that takes it over.
        tile.bytes.reset(static_cast<unsigned char*>(dtAlloc(tileSize, DT_ALLOC_PERM)));
        tile.size = static_cast<int>(tileSize);
        if (tile.bytes == nullptr || !r.bytes(tile.bytes.get(), tileSize))
            return damaged(which + " cannot be read");
        if (auto checked = checkNavTile(tile.bytes.get(), tileSize, layout); !checked)
            return damaged(which + ": " + checked.error().message);
        dtMeshHeader tileHeader{};
        std::memcpy(&tileHeader, tile.bytes.get(), sizeof tileHeader);
        // Two tiles may each be valid alone yet claim one grid place, which checkNavTile cannot
        // see as it gets one tile at a time.
        if (!places.emplace(tileHeader.x, tileHeader.y).second)
            return damaged(which + " repeats the place of an earlier tile");
        set.polygons += tileHeader.polyCount;
        set.tiles.push_back(std::move(tile));
    }
    // The body must be used up exactly: a tile count lowered from 3 to 2 would leave the third
    // tile's bytes here.
    if (r.left() != 0) return damaged("bytes follow the last tile");
    return set;
}

}  // namespace tp
