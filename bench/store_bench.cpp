// What one store write and one store read cost against a real file (synchronous=FULL, so a write
// includes the flush to disk). Run in a Release build; the file lives in a temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "backends/sqlite_store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

// A store in a fresh temporary folder, removed with the folder at the end.
class BenchStore {
  public:
    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "tp-store-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
        store_ = tp::SqliteStore::open(dir_);
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    tp::SqliteStore& store() { return *store_; }

  private:
    fs::path dir_;
    std::unique_ptr<tp::SqliteStore> store_;
};

void BM_StoreWrite(benchmark::State& state) {
    BenchStore bench;
    if (!bench.store().persistent()) state.SkipWithError("the temporary folder is not writable");
    std::int32_t value = 0;
    for (auto _ : state)
        bench.store().setInt("Coins", ++value);
}
BENCHMARK(BM_StoreWrite);

void BM_StoreRead(benchmark::State& state) {
    BenchStore bench;
    if (!bench.store().persistent()) state.SkipWithError("the temporary folder is not writable");
    bench.store().setInt("Coins", 200);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.store().getInt("Coins"));
}
BENCHMARK(BM_StoreRead);

}  // namespace
