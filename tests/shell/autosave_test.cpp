#include <gtest/gtest.h>

#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class autosave : public shellTest {
protected:
    void SetUp() override { setUpWindow(); }
    std::size_t saves() const { return files.created.size(); }
    void failSaves() { files.replaceFails = error{"The process cannot access the file because it is being used."}; }
    void fixSaves() { files.replaceFails.reset(); }
};

TEST_F(autosave, forcedSavesEvenWhenNothingChanged) {
    w.dirty = false;
    EXPECT_TRUE(w.persist(true));
    EXPECT_EQ(saves(), 1u);
    EXPECT_TRUE(files.exists(historyFile));
}

TEST_F(autosave, unforcedWithoutChangesSkipsAndGivesTrueEvenWhileFailing) {
    w.dirty = false;
    EXPECT_TRUE(w.persist(false));
    w.saveErr = error{"earlier failure"};
    EXPECT_TRUE(w.persist(false));
    EXPECT_EQ(saves(), 0u);
    EXPECT_TRUE(w.saveErr) << "the failure stays visible";
}

TEST_F(autosave, unforcedSavesFiveSecondsAfterTheLastAttempt) {
    const struct {
        const char* label;
        duration sinceLastSave;
        bool saves;
    } cases[] = {
        {"4.999 seconds", milliseconds(4999), false},
        {"exactly 5 seconds", seconds(5), true},
        {"5.001 seconds", milliseconds(5001), true},
    };
    for (const auto& c : cases) {
        w.lastSave = clock.now();
        clock.advance(c.sinceLastSave);
        w.dirty = true;
        const std::size_t before = saves();
        EXPECT_TRUE(w.persist(false)) << c.label;
        EXPECT_EQ(saves() > before, c.saves) << c.label;
        EXPECT_EQ(w.dirty, !c.saves) << c.label;
    }
}

TEST_F(autosave, theFirstUnforcedSaveWithChangesHappensAtOnce) {
    ASSERT_TRUE(w.lastSave.isZero());
    w.dirty = true;
    w.persist(false);
    EXPECT_EQ(saves(), 1u);
}

TEST_F(autosave, theIntervalRunsFromTheEndOfTheLastAttempt) {
    w.dirty = true;
    clock.set("10:00:00");
    w.persist(true);
    EXPECT_EQ(w.lastSave, timeline::at("10:00:00"));
    failSaves();
    clock.set("10:00:07");
    w.persist(true);
    EXPECT_EQ(w.lastSave, timeline::at("10:00:07")) << "a failed attempt counts too";
}

TEST_F(autosave, aFailureIsToldOnceUntilASaveSucceeds) {
    struct attempt {
        bool force;
        bool fails;
    };
    const struct {
        const char* label;
        std::vector<attempt> attempts;
        std::size_t alerts;
    } cases[] = {
        {"a success, then two failing timer saves", {{true, false}, {false, true}, {false, true}}, 1},
        {"two failing forced saves", {{true, true}, {true, true}}, 2},
        {"a failing forced save, then failing timer retries", {{true, true}, {false, true}, {false, true}}, 1},
        {"failing, succeeding, failing again", {{false, true}, {false, false}, {false, true}}, 2},
        {"a failing timer save, then a failing forced one", {{false, true}, {true, true}}, 2},
    };
    for (const auto& c : cases) {
        w.saveErr.reset();
        os.boxes.clear();
        for (const attempt& a : c.attempts) {
            clock.advance(seconds(5));
            w.dirty = true;
            if (a.fails) {
                failSaves();
            } else {
                fixSaves();
            }
            EXPECT_EQ(w.persist(a.force), !a.fails) << c.label;
            EXPECT_EQ(w.dirty, a.fails) << c.label;
            EXPECT_EQ(w.saveErr.has_value(), a.fails) << c.label;
        }
        EXPECT_EQ(os.boxes.size(), c.alerts) << c.label;
    }
}

TEST_F(autosave, theAlertNamesTheError) {
    failSaves();
    w.persist(true);
    ASSERT_EQ(os.boxes.size(), 1u);
    EXPECT_EQ(os.boxes[0].text,
              "Could not save your tracking history. Keep the app open and retry.\n\n"
              "The process cannot access the file because it is being used.");
    EXPECT_EQ(os.boxes[0].flags, 16u);
    EXPECT_EQ(os.boxes[0].owner, w.hwnd);
}

TEST_F(autosave, timerRetriesContinueUntilASaveSucceeds) {
    // A failing forced save, then ticks every second: retries at 5-second steps, quietly.
    w.begin(task{});
    failSaves();
    w.persist(true);
    const std::size_t failedAttempts = os.boxes.size();
    std::vector<int> retriesAt;
    for (int second = 1; second <= 12; ++second) {
        const std::size_t before = saves();
        tickAfter(seconds(1));
        if (saves() > before) {
            retriesAt.push_back(second);
        }
    }
    EXPECT_EQ(retriesAt, (std::vector<int>{5, 10}));
    EXPECT_EQ(os.boxes.size(), failedAttempts);
    fixSaves();
    tickAfter(seconds(5));
    EXPECT_FALSE(w.saveErr);
    EXPECT_FALSE(w.dirty);
}

TEST_F(autosave, theFooterShowsAFailedSaveUntilOneSucceeds) {
    failSaves();
    w.persist(true);
    w.renderTimer();
    EXPECT_EQ(shown(ids::footer), "Save failed. Use Stop or Quit to retry.");
    fixSaves();
    w.persist(true);
    w.renderTimer();
    EXPECT_EQ(shown(ids::footer), "Local history / Idle after 5 minutes");
}

}  // namespace
}  // namespace lumbrel::testing
