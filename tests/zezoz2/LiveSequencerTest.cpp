// The sequencer's steps over real sequence tables: the entries it hands to the window and its positions.
#include <gtest/gtest.h>

#include "appdata/SequenceContainer.h"
#include "appdata/SequencesContainer.h"
#include "platform/ui/Wnd.h"
#include "support/TempDir.h"
#include "zezoz2/LiveSequencer.h"

using namespace platform::ui;

namespace {
// The window the steps go to: the targets it was handed, "s" or "f" with the target's first byte.
class Host : public CWnd {
public:
    Host() { create(L"", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == LiveSequencer::WM_SEQUENCE_SITE || message == LiveSequencer::WM_SEQUENCE_FAVORITE) {
            const auto* target = reinterpret_cast<const UniqueID*>(wParam);
            steps.push_back((message == LiveSequencer::WM_SEQUENCE_SITE ? "s" : "f") + idText(*target).substr(0, 1));
            return 0;
        }
        return CWnd::windowProc(message, wParam, lParam);
    }
    std::vector<std::string> steps;
};

UniqueID id(char digit) {
    return UniqueID::valueOf((std::string(8, digit) + "-0000-0000-0000-000000000000").c_str());
}
} // namespace

class LiveSequencerTest : public ::testing::Test {
protected:
    LiveSequencerTest() {
        SequenceContainer::getInstance()->open(_folder.file("app.db"));
        SequencesContainer::getInstance()->open(_folder.file("app.db"));
        sequencer().attach(&_host);
        sequencer().begin();
    }
    ~LiveSequencerTest() override {
        sequencer().stop();
        sequencer().attach(nullptr);
        sequencer().setUsesGroups(false);
        SequenceContainer::getInstance()->close();
        SequencesContainer::getInstance()->close();
    }
    static LiveSequencer& sequencer() { return *LiveSequencer::getInstance(); }
    std::vector<std::string> steps(int32_t count) {
        _host.steps.clear();
        for (int32_t i = 0; i < count; ++i) {
            sequencer().step();
        }
        return _host.steps;
    }

    TempDir _folder;
    Host _host;
};

TEST_F(LiveSequencerTest, AGroupStepsInOrderAndAnEmptyEntryGoesBackToTheFirstAtPositionOne) {
    auto group = std::make_unique<SequenceGroup>();
    group->addEntry({kSequenceSite, id('1')});
    group->addEntry({kSequenceFavorite, id('2')});
    const UniqueID chosen = group->getId();
    ASSERT_TRUE(SequencesContainer::getInstance()->add(group));
    // Read back: 64 entries, the empty ones trailing.
    SequencesContainer::getInstance()->close();
    SequencesContainer::getInstance()->open(_folder.file("app.db"));
    sequencer().setUsesGroups(true);
    sequencer().setGroup(chosen);
    EXPECT_EQ(steps(3), (std::vector<std::string>{"s1", "f2", "s1"}));
    EXPECT_EQ(sequencer().position(), 1);
    EXPECT_EQ(steps(1), (std::vector<std::string>{"f2"}));
    EXPECT_TRUE(sequencer().hasFavoriteEntry());
    sequencer().setGroup(UniqueID());
    EXPECT_EQ(steps(1), (std::vector<std::string>{}));
    EXPECT_FALSE(sequencer().hasFavoriteEntry());
}

TEST_F(LiveSequencerTest, AGroupShortenedWhileRunningStartsOverAtTheFirstEntry) {
    auto group = std::make_unique<SequenceGroup>();
    for (char digit : {'1', '2', '3'}) {
        group->addEntry({kSequenceSite, id(digit)});
    }
    SequenceGroup copy = *group;
    ASSERT_TRUE(SequencesContainer::getInstance()->add(group));
    sequencer().setUsesGroups(true);
    sequencer().setGroup(copy.getId());
    EXPECT_EQ(steps(3), (std::vector<std::string>{"s1", "s2", "s3"}));
    copy.removeEntry(2, id('3'));
    ASSERT_TRUE(SequencesContainer::getInstance()->update(copy));
    SequencesContainer::getInstance()->close();
    SequencesContainer::getInstance()->open(_folder.file("app.db"));
    // Now 64 entries again, the third empty: position 3 is that empty entry, so back to the first.
    EXPECT_EQ(steps(2), (std::vector<std::string>{"s1", "s2"}));
}

TEST_F(LiveSequencerTest, TheStoredSequenceWrapsAndWithoutFavoritesHasNone) {
    ASSERT_TRUE(SequenceContainer::getInstance()->replaceAll(
        {Sequence(kSequenceSite, id('1')), Sequence(kSequenceSite, id('2')), Sequence(kSequenceEmpty, id('3'))}));
    EXPECT_EQ(steps(4), (std::vector<std::string>{"s1", "s2", "s1"}));
    EXPECT_EQ(sequencer().position(), 1);
    EXPECT_FALSE(sequencer().hasFavoriteEntry());
    ASSERT_TRUE(SequenceContainer::getInstance()->replaceAll({Sequence(kSequenceFavorite, id('4'))}));
    EXPECT_TRUE(sequencer().hasFavoriteEntry());
    EXPECT_EQ(steps(2), (std::vector<std::string>{"f4", "f4"}));
    ASSERT_TRUE(SequenceContainer::getInstance()->replaceAll({}));
    EXPECT_EQ(steps(1), (std::vector<std::string>{}));
}
