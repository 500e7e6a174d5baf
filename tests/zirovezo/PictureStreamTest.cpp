/*
 * Encodes planar YUV frames and a drawing context's screen into in-memory picture streams, then
 * decodes them again to check their pixels. A PictureStreamArea is the state the encoding calls
 * share: it is passed to one call after another, and in one test to two threads at once, while
 * streams already handed out must keep their content. The raw streams go into a ComPtr through
 * attach, and readPicture turns them back into a QImage. The remaining tests look at the block
 * beneath a stream, which grows with writes, and at how much memory an unused area takes.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "codec/MediaFrame.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Wnd.h"
#include "support/ResidentMemory.h"
#include "zirovezo/PictureStream.h"
#include "zirovezo/screen/GdiDrawingContext.h"

using platform::com::ComPtr;

namespace {

// Rewinds before reading, so the same stream can be decoded more than once wherever its position
// was left. Only the bytes actually read are decoded, and data that is no picture gives a null
// QImage.
QImage readPicture(IStream* stream) {
    uint64_t size = 0;
    stream->GetSize(&size);
    std::vector<uint8_t> bytes(size);
    uint32_t read = 0;
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    stream->Read(bytes.data(), static_cast<uint32_t>(size), &read);
    return QImage::fromData(bytes.data(), static_cast<int>(read));
}

} // namespace

TEST(PictureStream, FrameToJpegIsUprightAndHeldStreamsNeverChange) {
    PictureStreamArea area("image/jpeg");
    ASSERT_NE(area.encoderFormat(), nullptr);
    EXPECT_EQ(area.blockSize(), PictureStreamArea::kInitialSize);
    MediaFrame frame;
    frame.setWidth(64);
    frame.setHeight(48);
    // Top half white, bottom half black.
    std::vector<uint8_t> y(64 * 48, 16), u(32 * 24, 128), v(32 * 24, 128);
    // 64 * 24 samples are the upper 24 of the 48 rows. In limited-range video 235 is white and 16
    // black, and chroma 128 is neutral, so row 5 must decode light and row 42 dark; an upside-down
    // picture would swap them. The limits of 200 and 50 leave room for JPEG loss.
    std::fill(y.begin(), y.begin() + 64 * 24, 235);
    auto first = ComPtr<IStream>::attach(frameToJpegStream(frame, y.data(), u.data(), v.data(), area));
    ASSERT_TRUE(first);
    QImage picture = readPicture(first.get());
    ASSERT_EQ(picture.size(), QSize(64, 48));
    EXPECT_GT(qGray(picture.pixel(32, 5)), 200);
    EXPECT_LT(qGray(picture.pixel(32, 42)), 50);

    // The next picture, while the first stream is held, leaves the first one as it was.
    std::fill(y.begin(), y.end(), 16);
    // Uses the same area with luma that is now all black, so row 5 is dark in the second picture
    // only if the first stream kept its own data.
    auto second = ComPtr<IStream>::attach(frameToJpegStream(frame, y.data(), u.data(), v.data(), area));
    ASSERT_TRUE(second);
    EXPECT_GT(qGray(readPicture(first.get()).pixel(32, 5)), 200);
    EXPECT_LT(qGray(readPicture(second.get()).pixel(32, 5)), 50);

    // The stream answers IDispatch, and IStream again through it.
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(second->QueryInterface(platform::com::IID_IDispatch, dispatch.putVoid()), S_OK);
    ComPtr<IStream> back;
    EXPECT_EQ(dispatch->QueryInterface(platform::com::IID_IStream, back.putVoid()), S_OK);

    frame.setWidth(62);  // the converter refuses widths that are not a multiple of 4
    // 62 leaves a remainder of 2 when divided by 4. The refusal comes back as a plain null
    // pointer, so there is no reference to attach or release.
    EXPECT_EQ(frameToJpegStream(frame, y.data(), u.data(), v.data(), area), nullptr);
}

TEST(PictureStream, WritesPastTheBlockGrowIt) {
    // The test keeps its own share of the block to see its size change: 4 bytes cannot hold the 10
    // written below.
    auto block = std::make_shared<std::vector<uint8_t>>(4);
    auto stream = ComPtr<IStream>::attach(platform::com::newMemoryStream(block));
    const char text[] = "0123456789";
    uint32_t written = 0;
    ASSERT_EQ(stream->Write(text, 10, &written), S_OK);
    EXPECT_EQ(written, 10u);
    EXPECT_GE(block->size(), 10u);
    char back[16] = {};
    uint32_t read = 0;
    stream->Seek(2, STREAM_SEEK_SET, nullptr);
    // From position 2 only 10 - 2 = 8 of the 16 bytes asked for are left, and a short read answers
    // S_FALSE. The end is the length written, not the size of the block, which may have grown
    // beyond 10.
    EXPECT_EQ(stream->Read(back, 16, &read), S_FALSE);
    EXPECT_EQ(read, 8u);
    EXPECT_EQ(std::string(back, 8), "23456789");
    EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_SET, nullptr), E_INVALIDARG);
}

TEST(PictureStream, ScreenToPngAndItsErrors) {
    platform::ui::CWnd window;
    window.create(L"", L"", platform::ui::WS_POPUP, platform::gfx::CRect(0, 0, 64, 48), nullptr, 0);
    GdiDrawingContext context(window.handle(), {64, 48});
    context.initialize();
    PictureStreamArea area("image/jpeg");
    std::string error;
    auto stream = ComPtr<IStream>::attach(makeImageStream(error, area, &context, 1920, 1080, false));
    ASSERT_TRUE(stream);
    EXPECT_EQ(error, "");
    // The count is 1920 * 1080 pixels of 4 bytes; the size asked for sets it, not the 64 x 48
    // window.
    EXPECT_EQ(area.blockSize(), PictureStreamArea::kInitialSize);  // 8,294,400 bytes fit without growing
    EXPECT_FALSE(readPicture(stream.get()).isNull());

    // With the last argument true a stream is still returned although the error text is set, so
    // the text alone does not mean that there is no picture.
    auto alternate = ComPtr<IStream>::attach(makeImageStream(error, area, &context, 64, 48, true));
    EXPECT_TRUE(alternate);
    EXPECT_EQ(error, "Error from dc's makeImageStream");
}

TEST(PictureStream, PicturesMadeOnSeveralThreadsAtOnceEachKeepTheirOwn) {
    PictureStreamArea area("image/jpeg");
    MediaFrame frame;
    frame.setWidth(64);
    frame.setHeight(48);
    constexpr int kThreads = 2;
    constexpr int kPictures = 2;
    // Sized before the threads start, so each one appends only to its own inner vector and the
    // outer one never moves; that is why no lock is needed here.
    std::vector<std::vector<ComPtr<IStream>>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Thread t draws grey level 16 + 200 * t.
            std::vector<uint8_t> y(64 * 48, static_cast<uint8_t>(16 + 200 * t)), u(32 * 24, 128), v(32 * 24, 128);
            for (int i = 0; i < kPictures; ++i) {
                made[t].push_back(ComPtr<IStream>::attach(frameToJpegStream(frame, y.data(), u.data(), v.data(), area)));
            }
        });
    }
    // Everything the threads capture by reference lives in this function, and their results may be
    // read only after the join.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        for (const ComPtr<IStream>& stream : made[t]) {
            ASSERT_TRUE(stream) << "thread " << t;
            const int grey = qGray(readPicture(stream.get()).pixel(32, 24));
            // Luma 16 decodes to 0 and luma 216 to about (216 - 16) * 255 / 219 = 233, which the
            // tolerance of 25 around 235 covers.
            EXPECT_NEAR(grey, t == 0 ? 0 : 235, 25) << "thread " << t;
        }
    }
}

TEST(PictureStream, AnAreaIsResidentOnlyAsFarAsPicturesAreWrittenIntoIt) {
    const size_t before = residentBytes();
    std::vector<std::unique_ptr<PictureStreamArea>> areas;
    for (int i = 0; i < 3; ++i) areas.push_back(std::make_unique<PictureStreamArea>("image/jpeg"));
    // All three areas together must add less than a quarter of one area's initial size, although
    // each reports the full size below: the block is reserved, but its pages are not touched until
    // a picture is written.
    EXPECT_LT(residentBytes() - before, PictureStreamArea::kInitialSize / 4);
    for (const auto& area : areas) EXPECT_EQ(area->blockSize(), PictureStreamArea::kInitialSize);
}
