/*
 * Checks writePng from both sides. One test writes a small picture and decodes the file with
 * stb_image, so the pixels are compared through an independent reader. The table-driven test
 * passes bad sizes or a bad path and expects an error that names the file, with nothing left on
 * disk.
 */
#include "backends/gl_render/png_writer.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/physics/case_name.h"
#include "tests/support/temp_dir.h"

namespace tp {
namespace {

TEST(PngWriter, WrittenPixelsReadBackUnchanged) {
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "shot.png";
    // 3 x 2 pixels, every one different, with see-through alpha in the corner.
    const std::vector<std::uint8_t> rgba = {255, 0,  0,  255, 0,   255, 0,  255, 0, 0, 255, 255,
                                            10,  20, 30, 40,  200, 100, 50, 255, 1, 2, 3,   0};
    ASSERT_TRUE(writePng(file, 3, 2, rgba).ok());

    int width = 0, height = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so a writer that dropped
    // alpha would read back as 255 and fail on the 40 and the 0.
    stbi_uc* read = stbi_load(file.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    const std::vector<std::uint8_t> back(read, read + rgba.size());
    stbi_image_free(read);
    EXPECT_EQ(back, rgba);
}

struct BadWrite {
    const char* what;
    int width;
    int height;
    std::size_t bytes;
    bool missingFolder;
    const char* expected;
};

class PngWriterErrors : public ::testing::TestWithParam<BadWrite> {};

TEST_P(PngWriterErrors, AreReportedAndWriteNothing) {
    const BadWrite& c = GetParam();
    test::TempDir dir;
    const std::filesystem::path file =
        c.missingFolder ? dir.path() / "no_such_folder" / "shot.png" : dir.path() / "shot.png";
    const std::vector<std::uint8_t> rgba(c.bytes, 128);
    const Result<void> result = writePng(file, c.width, c.height, rgba);
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_NE(result.error().message.find(c.expected), std::string::npos) << result.error().message;
    EXPECT_NE(result.error().message.find(file.string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// 2 x 2 pixels of 4 bytes need 16, so 15 and 17 miss by one on either side. The last row has the
// right size, which leaves the folder as the only thing wrong.
INSTANTIATE_TEST_SUITE_P(
    Table, PngWriterErrors,
    ::testing::Values(BadWrite{"zero width", 0, 2, 0, false, "not positive"},
                      BadWrite{"negative height", 2, -1, 8, false, "not positive"},
                      BadWrite{"too few bytes", 2, 2, 15, false, "needs 16"},
                      BadWrite{"too many bytes", 2, 2, 17, false, "needs 16"},
                      BadWrite{"folder missing", 2, 2, 16, true, "could not be written"}),
    physics_test::CaseName{});

}  // namespace
}  // namespace tp
