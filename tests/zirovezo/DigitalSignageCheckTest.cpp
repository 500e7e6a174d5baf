// The digital-signage check of picture files against the recorder's import option, on JPEGs that ffmpeg
// makes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <QImageWriter>

#include "support/media/ProgramRun.h"
#include "protocol/DigitalSignageImportOption.h"
#include "support/TempDir.h"
#include "zirovezo/DigitalSignageCheck.h"

TEST(DigitalSignageNameTest, TheNumberAfterTheLastUnderscore) {
    const struct {
        const wchar_t* name;
        bool valid;
    } cases[] = {
        {L"pic_00001.jpg", true},      {L"/a_b/pic_99999.jpg", true}, {L"pic_1.jpg", false},
        {L"pic_100000.jp", false},     {L"pic_-0001.jpg", false},     {L"pic_ +0012.jp", true},
        {L"pic_00001xjpg", false},     {L"pic00001.jpg", false},      {L"pic_00001.jpeg", false},
        {L"pic_.abcdefgh", true},      {L"x_1_00001.jpg", true},      {L"pic_0000001.j", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidSignageName(c.name), c.valid) << std::wstring(c.name).size();
}

namespace {

class DigitalSignageCheckTest : public testing::Test {
protected:
    // A JPEG of the size and pixel format, made by ffmpeg.
    std::wstring jpeg(const std::string& name, int width, int height, const std::string& format) {
        const std::string path = _folder.file(name);
        std::vector<std::string> arguments = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                              "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height),
                                              "-frames:v", "1", "-pix_fmt", format};
        arguments.push_back(path);
        EXPECT_TRUE(runProgram(arguments, STDERR_FILENO).succeeded) << name;
        return std::wstring(path.begin(), path.end());
    }

    DigitalSignageImportOption option(const char* type, uint64_t maxFileSize) {
        DigitalSignageImportOption option;
        option.setLimits(10'000'000, 1920, 1080);
        if (type) option.types().add(DigitalSignageImportType(type, maxFileSize, ""));
        return option;
    }

    TempDir _folder;
};

} // namespace

TEST_F(DigitalSignageCheckTest, PicturesAgainstTheOption) {
    const auto jpeg420 = jpeg("pic_00001.jpg", 640, 360, "yuvj420p");
    const auto jpeg422 = jpeg("pic_00002.jpg", 640, 360, "yuvj422p");
    const auto large = jpeg("pic_00003.jpg", 1920, 1088, "yuvj420p");
    const auto gray = jpeg("pic_00005.jpg", 64, 48, "gray");
    const auto limits = option("image/jpeg", 5'000'000);
    EXPECT_EQ(validateDigitalSignageFile(jpeg420, limits), SignageValid);
    EXPECT_EQ(validateDigitalSignageFile(jpeg422, limits), SignageInvalidFormat);
    EXPECT_EQ(validateDigitalSignageFile(large, limits), SignageInvalidFormat);
    EXPECT_EQ(validateDigitalSignageFile(gray, limits), SignageInvalidFormat);
    // A file above the type's size limit, another media type, an option without types.
    EXPECT_EQ(validateDigitalSignageFile(jpeg420, option("image/jpeg", 100)), SignageFileSizeTooLarge);
    EXPECT_EQ(validateDigitalSignageFile(jpeg420, option("image/png", 5'000'000)), SignageInvalidFormat);
    EXPECT_EQ(validateDigitalSignageFile(jpeg422, option(nullptr, 0)), SignageValid);
    // The name is checked before the file; a file that is not there is no picture.
    EXPECT_EQ(validateDigitalSignageFile(L"pic_1.jpg", limits), SignageInvalidFilename);
    const std::string missing = _folder.file("pic_00009.jpg");
    EXPECT_EQ(validateDigitalSignageFile(std::wstring(missing.begin(), missing.end()), limits), SignageInvalidFormat);
}

TEST_F(DigitalSignageCheckTest, AProgressivePictureIsRefused) {
    // A progressive JPEG has no baseline frame header: the scan reaches the end of the file.
    const std::string source = _folder.file("source.png");
    ASSERT_TRUE(runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v",
                            "1", source},
                           STDERR_FILENO)
                    .succeeded);
    const std::string progressive = _folder.file("pic_00004.jpg");
    // ffmpeg's own JPEG encoder writes only baseline pictures; Qt's writer makes the progressive one.
    QImageWriter writer(QString::fromStdString(progressive), "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(QImage(QString::fromStdString(source))));
    EXPECT_EQ(validateDigitalSignageFile(std::wstring(progressive.begin(), progressive.end()),
                                         option("image/jpeg", 5'000'000)),
              SignageInvalidFormat);
}
