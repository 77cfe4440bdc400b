// The bundle pictures on a dense screen. This runs in the ordinary suite
// and again with Qt's screen scale at 2 (see tests/CMakeLists.txt), in a
// process of its own, so the cached pictures are read at that scale.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/App.h"
#include "platform/Picture.h"
#include "platform/SpecialFolder.h"
#include "platform/testing/SpecialFolderSeam.h"

TEST(DenseScreen, BundlePicturesAreDoubleSizeWhereTheScreenIsDense) {
    platform::SpecialFolderSeam::SetApplicationFolder(std::getenv("TARVO_BUILD_DIR"));
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    const int scale = factor && std::atof(factor) > 1.0 ? 2 : 1;
    const struct {
        std::shared_ptr<platform::Picture> (*picture)();
        int size;
    } pictures[] = {{iconPic, 64}, {newEntryPic, 32}, {locationsPic, 32}, {feedbackPic, 32}};
    for (const auto& p : pictures) {
        auto split = SplitBundlePicture(p.picture());
        ASSERT_TRUE(split) << p.size;
        EXPECT_EQ(split->Scale(), scale);
        EXPECT_EQ(split->Width(), p.size);
        EXPECT_EQ(split->Height(), p.size);
        EXPECT_TRUE(split->HasMask());
    }
    platform::SpecialFolderSeam::SetApplicationFolder("");
}
