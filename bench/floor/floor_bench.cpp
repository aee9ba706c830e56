// A unit's serial number taken and settled (take, then passed) through the
// floor on a local PostgreSQL server, and through the counter file with
// its journal; then sixteen stations taking numbers from one batch at once.
// The connection text of an empty database is the first argument.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/filesystem.h"
#include "floor/floorstore.h"
#include "production/serialnumbers.h"

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Seconds per number over count numbers taken and passed from numbers.
double perNumber(SerialSource& numbers, int count) {
    std::string error;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const std::optional<std::uint64_t> number = numbers.take("COM1", error);
        if (!number || !numbers.passed(*number, "COM1", error)) {
            std::fprintf(stderr, "floor_bench: %s\n", error.c_str());
            std::exit(1);
        }
    }
    return secondsSince(start) / count;
}

FloorBatch batchOf(const std::string& name, std::uint64_t last) {
    FloorBatch batch;
    batch.name = name;
    batch.chip = "PIC16/PIC16F877A";
    batch.imageSha256 = std::string(64, 'a');
    batch.stamp = {0x7F0, SerialFormat::kRetlw, 4};
    batch.first = 1;
    batch.last = last;
    return batch;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor_bench CONNECTION\n");
        return 2;
    }
    const std::string connection = argv[1];
    std::string error;
    std::unique_ptr<FloorStore> floor = FloorStore::initialize(connection, error);
    if (!floor || !floor->createBatch(batchOf("single", 1'000'000), error) ||
        !floor->createBatch(batchOf("parallel", 1'000'000), error)) {
        std::fprintf(stderr, "floor_bench: %s\n", error.c_str());
        return 1;
    }

    constexpr int kCount = 400;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("floor_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::optional<SerialNumbers> counter =
        SerialNumbers::fromFile(platformFileSystem(), folder / "serial.txt", 1, 1'000'000, error);
    const std::unique_ptr<SerialSource> single = floor->serials(*floor->batch("single", error), "bench", error);
    if (!counter || !single) {
        std::fprintf(stderr, "floor_bench: %s\n", error.c_str());
        return 1;
    }
    perNumber(*single, 20);  // the server's caches and plans warmed
    const double file = perNumber(*counter, kCount);
    const double server = perNumber(*single, kCount);
    std::filesystem::remove_all(folder);
    std::printf("counter-file number: %.3f ms; floor number round trip: %.3f ms\n", file * 1e3, server * 1e3);
    std::printf("floor number round trip / counter-file number: %.2f\n", server / file);

    // Sixteen stations, each on a connection of its own, for a few seconds.
    constexpr int kStations = 16;
    const FloorBatch parallel = *floor->batch("parallel", error);
    std::vector<std::vector<double>> latencies(kStations);
    std::vector<std::thread> stations;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(5);
    for (int s = 0; s < kStations; ++s)
        stations.emplace_back([&, s] {
            std::string stationError;
            const std::unique_ptr<SerialSource> numbers =
                floor->serials(parallel, "station-" + std::to_string(s), stationError);
            if (!numbers) return;
            while (Clock::now() < end) {
                const Clock::time_point one = Clock::now();
                const std::optional<std::uint64_t> number = numbers->take("COM1", stationError);
                if (!number || !numbers->passed(*number, "COM1", stationError)) {
                    std::fprintf(stderr, "floor_bench: %s\n", stationError.c_str());
                    return;
                }
                latencies[static_cast<std::size_t>(s)].push_back(secondsSince(one));
            }
        });
    for (std::thread& station : stations) station.join();
    const double elapsed = secondsSince(start);
    std::vector<double> all;
    for (const std::vector<double>& station : latencies) all.insert(all.end(), station.begin(), station.end());
    std::sort(all.begin(), all.end());
    const double p99 = all.empty() ? 0 : all[static_cast<std::size_t>(0.99 * static_cast<double>(all.size() - 1))];
    std::printf("16 stations in parallel, numbers per second: %.0f (p99 %.1f ms per number)\n",
                static_cast<double>(all.size()) / elapsed, p99 * 1e3);
    return 0;
}
