// The signage check on its worker against a stand-in for the main window: which entries count, the order of
// the checks and progress steps, the limit question, and how each end is reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/ui/MessageLog.h"
#include "zezoz2/DigitalSignageValidator.h"

namespace fs = std::filesystem;
using platform::ui::LPARAM;
using platform::ui::LRESULT;
using platform::ui::WPARAM;
using Validator = Zezoz2Dlg::DigitalSignageValidator;

namespace {

struct Step {
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
    std::wstring file;  // the path checked (0x531) or the worker's current file (0x526)
};

// The main window's part: answers each check by the file's name (0 when not listed) and the limit
// question with the answer set; keeps every message in order.
class MainStandIn : public MessageLogWindow<Step> {
public:
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        Step step{message, wParam, lParam, {}};
        LRESULT answer = 0;
        if (message == Zezoz2Dlg::WM_SIGNAGE_VALIDATE) {
            step.file = *reinterpret_cast<const std::wstring*>(lParam);
            const auto found = results.find(fs::path(step.file).filename().wstring());
            answer = found == results.end() ? 0 : found->second;
            if (onCheck) {
                onCheck();
            }
        } else if (message == Zezoz2Dlg::WM_SIGNAGE_PROGRESS) {
            step.file = validator->currentFile();
        } else if (message == Zezoz2Dlg::WM_SIGNAGE_OVER_LIMIT) {
            answer = limitAnswer;
        }
        keep(step);
        return answer;
    }

    std::vector<Step> of(uint32_t message) const {
        std::vector<Step> found;
        for (const Step& step : messages) {
            if (step.message == message) {
                found.push_back(step);
            }
        }
        return found;
    }

    std::map<std::wstring, LRESULT> results;
    LRESULT limitAnswer = 0;
    std::function<void()> onCheck;
    Validator* validator = nullptr;
};

class DigitalSignageValidatorTest : public testing::Test {
protected:
    void picture(const std::string& name, size_t size = 100) {
        std::ofstream(_folder.file(name), std::ios::binary) << std::string(size, 'j');
    }

    // Runs a check of the folder to its notice; the notice's message.
    uint32_t check(uint64_t limit = 0) {
        _validator = std::make_unique<Validator>(_window.handle(), 0x10002, 7, 4, _folder.path(), limit);
        _window.validator = _validator.get();
        _validator->startOnce();
        uint32_t notice = 0;
        EXPECT_TRUE(pumpUntil([&] {
            for (uint32_t message : {Zezoz2Dlg::WM_SIGNAGE_FINISHED, Zezoz2Dlg::WM_SIGNAGE_FAILED,
                                     Zezoz2Dlg::WM_SIGNAGE_CANCELLED}) {
                if (_window.count(message) > 0) {
                    notice = message;
                }
            }
            return notice != 0;
        }));
        _validator->join();
        if (const Step* last = _window.last(notice)) {
            // The handle, and the serial's low half above it.
            EXPECT_EQ(last->wParam, 0x20007u);
            EXPECT_EQ(last->lParam, 4);
        }
        EXPECT_EQ(_window.count(Zezoz2Dlg::WM_SIGNAGE_STARTED), 1u);
        return notice;
    }

    std::vector<std::wstring> checkedNames() const {
        std::vector<std::wstring> names;
        for (const Step& step : _window.of(Zezoz2Dlg::WM_SIGNAGE_VALIDATE)) {
            names.push_back(fs::path(step.file).filename().wstring());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::wstring inFolder(const std::string& name) const {
        return fs::path(_folder.file(name)).wstring();
    }

    TempDir _folder;
    MainStandIn _window;
    std::unique_ptr<Validator> _validator;
};

} // namespace

TEST_F(DigitalSignageValidatorTest, PicturesInAnyCaseAreCheckedAndAFolderCountsWithoutAStep) {
    picture("pic_00003.jpg");
    picture("pic_00001.JPG");
    picture("pic_00002.jpg");
    picture("notes.txt");
    picture("pic_00009.jpeg");
    fs::create_directory(_folder.file("x.jpg"));
    _window.results[L"pic_00002.jpg"] = 1;  // an invalid name is left out without a word

    EXPECT_EQ(check(), Zezoz2Dlg::WM_SIGNAGE_FINISHED);
    EXPECT_EQ(checkedNames(), (std::vector<std::wstring>{L"pic_00001.JPG", L"pic_00002.jpg", L"pic_00003.jpg"}));
    const std::vector<Step> steps = _window.of(Zezoz2Dlg::WM_SIGNAGE_PROGRESS);
    ASSERT_EQ(steps.size(), 3u);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].wParam, 4u);
        EXPECT_EQ(steps[i].lParam, static_cast<LPARAM>(i + 1));
    }
    // Each file is checked before its own step, in the walk's order.
    std::vector<std::wstring> walk;
    for (const Step& step : _window.messages) {
        if (step.message == Zezoz2Dlg::WM_SIGNAGE_VALIDATE) {
            walk.push_back(fs::path(step.file).filename().wstring());
        } else if (step.message == Zezoz2Dlg::WM_SIGNAGE_PROGRESS) {
            ASSERT_FALSE(walk.empty());
            EXPECT_EQ(step.file, walk.back());
        }
    }
    EXPECT_EQ(_validator->validFiles(),
              (std::vector<std::wstring>{inFolder("pic_00001.JPG"), inFolder("pic_00003.jpg")}));
}

TEST_F(DigitalSignageValidatorTest, ABadPictureOrNoPictureEndsTheCheckAsFailed) {
    const struct {
        const char* label;
        std::vector<std::string> files;
        std::map<std::wstring, LRESULT> results;
        std::wstring failedFile;
        const char* key;
    } cases[] = {
        {"empty folder", {}, {}, L"", "IDS_VALID_FILE_NOT_FOUND"},
        {"only other files", {"a.png", "b.jpg.txt"}, {}, L"", "IDS_VALID_FILE_NOT_FOUND"},
        {"every name refused", {"pic_1.jpg"}, {{L"pic_1.jpg", 1}}, L"", "IDS_VALID_FILE_NOT_FOUND"},
        {"invalid format", {"pic_00001.jpg"}, {{L"pic_00001.jpg", 2}}, L"pic_00001.jpg", "IDS_INVALID_FILE_FORMAT"},
        {"too large", {"pic_00001.jpg"}, {{L"pic_00001.jpg", 3}}, L"pic_00001.jpg", "IDS_INVALID_FILE_FORMAT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(_folder.path());
        fs::create_directories(_folder.path());
        _window.messages.clear();
        _window.results = c.results;
        for (const std::string& name : c.files) {
            picture(name);
        }
        EXPECT_EQ(check(), Zezoz2Dlg::WM_SIGNAGE_FAILED);
        EXPECT_EQ(_validator->currentFile(), c.failedFile);
        EXPECT_STREQ(_validator->messageKey(), c.key);
        EXPECT_TRUE(_validator->validFiles().empty());
    }
}

TEST_F(DigitalSignageValidatorTest, TheLimitAsksAtThePictureThatPassesIt) {
    for (const char* name : {"pic_00001.jpg", "pic_00002.jpg", "pic_00003.jpg"}) {
        picture(name, 2000000);
    }
    // Yes goes on with the pictures taken before; No cancels.
    _window.limitAnswer = 0;
    EXPECT_EQ(check(5000000), Zezoz2Dlg::WM_SIGNAGE_FINISHED);
    EXPECT_EQ(_window.count(Zezoz2Dlg::WM_SIGNAGE_OVER_LIMIT), 1u);
    EXPECT_EQ(_validator->validFiles().size(), 2u);
    EXPECT_EQ(_window.of(Zezoz2Dlg::WM_SIGNAGE_PROGRESS).size(), 2u);

    _window.messages.clear();
    _window.limitAnswer = 1;
    EXPECT_EQ(check(5000000), Zezoz2Dlg::WM_SIGNAGE_CANCELLED);
    EXPECT_EQ(_window.count(Zezoz2Dlg::WM_SIGNAGE_OVER_LIMIT), 1u);

    // Exactly at the limit nothing is asked; no limit asks nothing either.
    for (uint64_t limit : {UINT64_C(6000000), UINT64_C(0)}) {
        _window.messages.clear();
        EXPECT_EQ(check(limit), Zezoz2Dlg::WM_SIGNAGE_FINISHED) << limit;
        EXPECT_EQ(_window.count(Zezoz2Dlg::WM_SIGNAGE_OVER_LIMIT), 0u) << limit;
        EXPECT_EQ(_validator->validFiles().size(), 3u) << limit;
    }
}

TEST_F(DigitalSignageValidatorTest, ACancelStopsBeforeTheNextFile) {
    for (const char* name : {"pic_00001.jpg", "pic_00002.jpg", "pic_00003.jpg"}) {
        picture(name);
    }
    _window.onCheck = [this] { _validator->cancel(); };
    EXPECT_EQ(check(), Zezoz2Dlg::WM_SIGNAGE_CANCELLED);
    EXPECT_EQ(_window.count(Zezoz2Dlg::WM_SIGNAGE_VALIDATE), 1u);
    EXPECT_EQ(_window.count(Zezoz2Dlg::WM_SIGNAGE_PROGRESS), 1u);
}

TEST(DigitalSignageLimitText, TheUnitIsChosenBeforeRounding) {
    const struct {
        uint64_t bytes;
        const wchar_t* text;
    } cases[] = {
        {5000000, L"5 MB"}, {4999999, L"5 MB"}, {999, L"999 B"}, {1000, L"1 KB"},
        {999999, L"1000 KB"}, {1000000, L"1 MB"}, {999999999, L"1000 MB"}, {1000000000, L"1 GB"},
        {1400000000, L"1 GB"}, {999999999999, L"1000 GB"}, {1000000000000, L"1 TB"}, {2000000000000, L"2 TB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Validator::limitText(c.bytes), c.text) << c.bytes;
    }
}
