/*
 * Small plain PNGs are written into the test's folder, asked for through the display, and judged
 * by pixel width, shared texture, size in units and the names left in the missing list. The cases
 * cover the choice of file by screen density, absent and cut-off files, sheets, masks decoded
 * ahead of use, and saving a snapshot and reading it back. A plain test at the end checks how a
 * density suffix is put into a file name.
 */
#include "fixture.h"
#include "recording_canvas.h"

namespace wobbletrek {
namespace {

using testing::DisplayTest;

using Pictures_ = DisplayTest;

TEST_F(Pictures_, DenseScreensTakeTheDensestFileThereIs) {
    // Each density has its own pixel width (4, 8 or 16), so the texture's width alone tells which
    // file was taken.
    write("a.png", testing::plain(4, 4, {255, 0, 0, 255}));
    write("a@2x.png", testing::plain(8, 8, {0, 255, 0, 255}));
    write("b.png", testing::plain(4, 4, {255, 0, 0, 255}));
    write("b@4x.png", testing::plain(16, 16, {0, 0, 255, 255}));
    struct Case {
        double pixelsPerUnit;
        const char* file;
        int width;
    };
    // "@2x" from 1.5 pixels a unit, "@4x" from 3; the next file down where one is missing.
    for (const Case& c : {Case{1.4, "a.png", 4}, Case{1.5, "a.png", 8}, Case{3, "a.png", 8},
                          Case{2.9, "b.png", 4}, Case{3, "b.png", 16}, Case{4, "b.png", 16}}) {
        // The density is given at construction, so each case builds its own display. All of them
        // share the fixture's missing list, which lets one check after the loop cover every case.
        Display dense(runtime, folders, fonts, missing, {.pixelsPerUnit = c.pixelsPerUnit});
        Image& image = dense.newImageRect(dense.getCurrentStage(), c.file, 30, 30);
        ASSERT_TRUE(image.loaded());
        EXPECT_EQ(image.texture()->width(), c.width) << c.file << " at " << c.pixelsPerUnit;
        // The size in units is the one asked for, whichever file supplied the pixels.
        EXPECT_EQ(image.getWidth(), 30);
    }
    // Stepping down to a less dense file is not a missing picture: "a.png" at density 3 has no
    // "@4x" and takes the 8 pixel file without a report.
    EXPECT_TRUE(missing.names().empty());
}

TEST_F(Pictures_, MissingFilesAreReportedAndGiveBlankOrNothing) {
    write("broken.png", testing::plain(1, 1, {0, 0, 0, 255}));
    // Ten bytes keep the eight-byte PNG signature and little else, so the file exists but cannot
    // be decoded.
    std::filesystem::resize_file(root / "broken.png", 10);

    // With a size given there is still an object to return, blank but 20 x 10. The forms without a
    // size return null instead.
    Image& blank = display.newImageRect(stage(), "gone.png", 20, 10);
    EXPECT_FALSE(blank.loaded());
    EXPECT_EQ(blank.getWidth(), 20);
    EXPECT_EQ(display.newImage(stage(), "gone2.png"), nullptr);
    EXPECT_EQ(display.newImage(stage(), "broken.png"), nullptr);
    EXPECT_FALSE(display.newMask("nomask.png"));
    EXPECT_FALSE(display.newImageSheet("nosheet.png", {{0, 0, 1, 1}}));
    EXPECT_FALSE(display.isPicture("broken.png", Folder::resources));
    // "broken.png" was asked for twice, by newImage and by isPicture, yet it is listed once.
    EXPECT_EQ(missing.names(),
              (std::set<std::string, std::less<>>{"broken.png", "gone.png", "gone2.png",
                                                  "nomask.png", "nosheet.png"}));

    // The blank image is still a child of the stage, so this proves that it draws nothing rather
    // than an empty texture.
    testing::RecordingCanvas canvas;
    stage().draw(canvas);
    EXPECT_TRUE(canvas.drawn.empty());
}

TEST_F(Pictures_, OneDecodeIsSharedAndPixelsArePremultiplied) {
    write("half.png", testing::plain(2, 2, {128, 64, 0, 128})); // premultiplied
    Image* first = display.newImage(stage(), "half.png");
    Image* second = display.newImage(stage(), "half.png");
    ASSERT_TRUE(first && second);
    // The pointers are compared, not the pixels: a second decode would give equal pixels at
    // another address.
    EXPECT_EQ(first->texture(), second->texture());
    const auto& rgba = first->texture()->pixels().rgba;
    EXPECT_EQ(rgba[0], 128);
    EXPECT_EQ(rgba[1], 64);
    EXPECT_EQ(rgba[3], 128);
    // Positions are in pixels. In a 2 x 2 picture 1.5 falls in the last pixel, while 2 is already
    // past the edge and reads as clear.
    EXPECT_NEAR(first->texture()->alphaAt({1.5, 1.5}), 128 / 255.0, 1e-9);
    EXPECT_EQ(first->texture()->alphaAt({2, 0}), 0);
}

TEST_F(Pictures_, SheetsCutFramesAtOneUnitAPixel) {
    write("sheet.png", testing::plain(30, 10, {255, 255, 255, 255}));
    const ImageSheet sheet = display.newImageSheet("sheet.png", {{0, 0, 10, 10}, {10, 0, 20, 6}});
    ASSERT_TRUE(sheet);
    // Frames are numbered from 1, so 2 is the second box, 20 x 6 starting at x = 10.
    Image& frame = display.newImage(stage(), sheet, 2);
    EXPECT_EQ(frame.getWidth(), 20);
    EXPECT_EQ(frame.getHeight(), 6);
    EXPECT_EQ(frame.source(), (Box{10, 0, 20, 6}));
    Image& stretched = display.newImageRect(stage(), sheet, 1, 40, 40);
    EXPECT_EQ(stretched.getWidth(), 40);
}

TEST_F(Pictures_, AMaskDecodedAheadIsTheOneDecodedWhenAskedFor) {
    // Two files with the same pixels, one prefetched and one not, let the two ways of decoding be
    // compared.
    const Pixels look = testing::plain(4, 2, {200, 100, 50, 255});
    write("ahead.png", look);
    write("now.png", look);
    write("broken.png", look);
    std::filesystem::resize_file(root / "broken.png", 10);
    for (const char* file : {"ahead.png", "broken.png", "gone.png"})
        display.prefetchMask(file);

    const Mask ahead = display.newMask("ahead.png");
    const Mask now = display.newMask("now.png");
    ASSERT_TRUE(ahead && now);
    EXPECT_EQ(ahead->texture().pixels().rgba, now->texture().pixels().rgba);
    // Asking again gives the same mask, not an equal copy made anew.
    EXPECT_EQ(display.newMask("ahead.png"), ahead);
    // What does not decode is reported when it is asked for, as without the prefetch.
    EXPECT_TRUE(missing.names().empty());
    EXPECT_FALSE(display.newMask("broken.png"));
    EXPECT_FALSE(display.newMask("gone.png"));
    EXPECT_TRUE(missing.names().contains("broken.png"));
    EXPECT_TRUE(missing.names().contains("gone.png"));
}

// Stands in for real rendering: whatever object is asked for, the result is a 3 x 2 opaque blue
// picture.
struct FixedSnapshots : Snapshots {
    std::optional<Pixels> capture(const DisplayObject&) override {
        return testing::plain(3, 2, {0, 0, 255, 255});
    }
};

TEST_F(Pictures_, SaveWritesWhatTheSnapshotsGive) {
    Group& group = display.newGroup(stage());
    // With no snapshots set there is nothing to write, and save answers false.
    EXPECT_FALSE(display.save(group, "shot.png", Folder::documents));
    FixedSnapshots snapshots;
    display.setSnapshots(&snapshots);
    for (const char* file : {"shot.png", "shot.jpg"}) {
        ASSERT_TRUE(display.save(group, file, Folder::documents)) << file;
        const auto back = Pictures::decode(root / "documents" / file);
        ASSERT_TRUE(back) << file;
        EXPECT_EQ(back->width, 3);
        // Byte 2 is the blue of the first pixel. JPEG is lossy, so the test asks for nearly 255
        // instead of exactly that.
        EXPECT_GT(back->rgba[2], 240) << file;
    }
    EXPECT_TRUE(display.isPicture("shot.jpg", Folder::documents));
    // No file with the ".part" ending may stay beside the finished picture.
    EXPECT_FALSE(std::filesystem::exists(root / "documents" / "shot.png.part"));
}

TEST(PictureNames, SuffixGoesBeforeTheEnding) {
    EXPECT_EQ(Pictures::withSuffix("media/a.b/pic.png", "@2x"), "media/a.b/pic@2x.png");
    // The dot in the folder "a.b" is not the start of an ending. A name without an ending gets the
    // suffix at its very end.
    EXPECT_EQ(Pictures::withSuffix("media/a.b/pic", "@4x"), "media/a.b/pic@4x");
}

} // namespace
} // namespace wobbletrek
