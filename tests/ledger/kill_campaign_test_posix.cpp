// Kills a process that saves a large history again and again, at random moments, and checks
// after every kill that the file holds either the ledger of the last save that finished or the
// one of the save that was cut, byte for byte, never a damaged or mixed one.
//
// LUMBREL_KILLS sets the number of kills (a few hundred by default, to stay brief in CI; the
// figures of a longer campaign come from a larger number). Each run prints its figures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "ledger/history/store.h"
#include "tests/ledger/history_samples.h"
#include "tests/ledger/temp_folder.h"

namespace lumbrel {
namespace {

using samples::march4;
using std::chrono::microseconds;

constexpr int defaultKills = 120;
constexpr int historySpans = 20'000;  // about 3 MB of history, weeks of heavy use

int killsWanted() {
    const char* text = std::getenv("LUMBREL_KILLS");
    const int wanted = text ? std::atoi(text) : 0;
    return wanted > 0 ? wanted : defaultKills;
}

// A large history; each generation has its own next task id, so every save writes different bytes
// and the file tells which save it came from.
ledger largeHistory() {
    ledger l;
    (void)l.addTask("Client work", false);
    for (int i = 0; i < historySpans; ++i) {
        const instant start = instant::utc(march4 + std::int64_t{i} * 60);
        l.History.push_back(samples::span(start, start + std::chrono::seconds(59), i % 2 ? 1 : 0,
                                          i % 2 ? "Client work" : "", i % 3 ? "code" : "browser",
                                          i % 5 ? kind::active : kind::idle));
    }
    return l;
}

// What the saving process tells the campaign, in memory both processes share.
struct progress {
    std::atomic<std::int64_t> started{-1};   // the generation whose save has begun
    std::atomic<std::int64_t> finished{-1};  // the generation whose save returned success
};

// The encoder comes warm from the campaign through fork, as a tracker's is after its first save:
// closed spans keep their text, and a save costs writing and flushing the bytes.
[[noreturn]] void saveForever(ledger& l, historyEncoder& encoder, const std::string& path, std::int64_t from,
                              progress& shared) {
    for (std::int64_t generation = from;; ++generation) {
        l.NextTaskID = generation;
        shared.started.store(generation);
        if (!save(l, path, encoder).ok()) {
            _exit(3);
        }
        shared.finished.store(generation);
    }
}

TEST(KillCampaign, AKilledSaveLeavesThePreviousOrTheNewLedger) {
    const testing::tempFolder temp;
    const std::string folder = temp.path("Mirt/Orvane Lumbrel");
    const std::string path = folder + "/history.json";
    ledger l = largeHistory();
    l.NextTaskID = 0;  // the first generation
    historyEncoder encoder;
    ASSERT_TRUE(save(l, path, encoder).ok());
    const auto generationText = [&](std::int64_t generation) {
        l.NextTaskID = generation;
        return encoder.encode(l);
    };

    // One save's length sets the range of the random moments: up to a few saves in.
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(save(l, path, encoder).ok());
    const auto saveTime = std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - before);

    void* memory = mmap(nullptr, sizeof(progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    progress& shared = *new (memory) progress;

    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<std::int64_t> moment(0, 3 * saveTime.count());
    const int kills = killsWanted();
    int done = 0;
    int damaged = 0;
    int cutSaves = 0;  // kills after which the file held the previous ledger
    int leftovers = 0;
    std::int64_t current = 0;
    std::size_t fileSize = 0;
    for (int kill = 0; kill < kills; ++kill) {
        shared.started.store(-1);
        shared.finished.store(-1);
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            saveForever(l, encoder, path, current + 1, shared);
        }
        while (shared.started.load() < 0) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(microseconds(moment(random)));
        ASSERT_EQ(::kill(saver, SIGKILL), 0);
        int how = 0;
        ASSERT_EQ(waitpid(saver, &how, 0), saver);
        ASSERT_TRUE(WIFSIGNALED(how)) << "the saver failed on its own, status " << how;
        ++done;

        const std::int64_t started = shared.started.load();
        const std::int64_t finished = shared.finished.load();
        const std::int64_t previous = finished >= 0 ? finished : current;
        const std::string bytes = testing::readFile(path);
        fileSize = bytes.size();
        // Byte for byte one of the two: this also proves the file whole and readable.
        std::optional<std::int64_t> held;
        for (const std::int64_t generation : {previous, started}) {
            if (bytes == generationText(generation)) {
                held = generation;
            }
        }
        if (!held) {
            ++damaged;
            ADD_FAILURE() << "kill " << kill << ": the file holds neither generation " << previous << " nor "
                          << started;
            break;
        }
        cutSaves += *held == previous && started != previous;
        current = *held;
        // A kill in the middle of a save leaves its temporary file; nothing removes it but us.
        for (const std::string& name : testing::namesIn(folder)) {
            if (name != "history.json") {
                ++leftovers;
                std::filesystem::remove(testing::fsPath(folder + "/" + name));
            }
        }
    }
    munmap(memory, sizeof(progress));
    std::printf("kill campaign: %d kills, %d damaged files, %d saves cut before the replacement, %d temporary "
                "files left, %d spans per save (%lld bytes), %lld us per save\n",
                done, damaged, cutSaves, leftovers, historySpans,
                static_cast<long long>(fileSize), static_cast<long long>(saveTime.count()));
    EXPECT_EQ(damaged, 0);
    EXPECT_GT(cutSaves, 0) << "no kill landed inside a save";
}

}  // namespace
}  // namespace lumbrel
