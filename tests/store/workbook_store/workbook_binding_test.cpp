// Loading the workbook library at run time: found beside the module, refused when it or one
// of its entry points is missing, released again.
#include <gtest/gtest.h>

#include <string>

#include "platform/library_loader.h"
#include "store/workbook_store.h"
#include "store/record_store.h"

namespace {

// Checks that binding the workbook library is all or nothing, using the process-wide binding and
// the path override that the tests share. Each test binds or fails to bind, then looks at the
// bound flag and the table of entry points. The teardown releases the library and clears the
// override, so neither reaches the next test.
class WorkbookBinding : public ::testing::Test {
  protected:
    void TearDown() override {
        rukht::BindWorkbookLibrary(false);
        rukht::OverrideRuntimeLibrary("XlsCrt2.DLL", nullptr);
    }
};

TEST_F(WorkbookBinding, LoadsOncePerTransferAndReleases) {
    ASSERT_TRUE(rukht::BindWorkbookLibrary(true));
    EXPECT_TRUE(rukht::WorkbookLibraryBound());
    EXPECT_TRUE(rukht::BindWorkbookLibrary(true));  // already loaded: entry points again
    EXPECT_NE(rukht::Xls().getErrorMessage, nullptr);
    // One release undoes both binds above: they are not counted.
    EXPECT_TRUE(rukht::BindWorkbookLibrary(false));
    EXPECT_FALSE(rukht::WorkbookLibraryBound());
    EXPECT_EQ(rukht::Xls().createBook, nullptr);
}

TEST_F(WorkbookBinding, MissingLibraryOrEntryPointIsRefused) {
    const std::string missingEntry = std::string(BUILD_DIR) + "/libXlsMissingEntry.so";
    // An empty path stands for a library that is not found, whereas a null one would clear the
    // override.
    for (const std::string &path : {std::string(), std::string("/nonexistent/libXlsCrt2.so"), missingEntry}) {
        SCOPED_TRACE(path);
        rukht::OverrideRuntimeLibrary("XlsCrt2.DLL", path.c_str());
        EXPECT_FALSE(rukht::BindWorkbookLibrary(true));
        EXPECT_FALSE(rukht::WorkbookLibraryBound());
        // The last library does export XlsCreateBook, so a null pointer here shows that no partly
        // filled table stays behind.
        EXPECT_EQ(rukht::Xls().createBook, nullptr);
    }
}

TEST_F(WorkbookBinding, StoreStepsWithoutLibraryFailCleanly) {
    rukht::BindWorkbookLibrary(false);
    XlsSet xls = {};
    xls.xls_type = 1;
    xls.startrow = 1;
    char message[rukht::kStoreMessageSize] = "";
    char record[] = "1,2";
    EXPECT_FALSE(rukht::OpenUploadBook("/tmp/never.xls", "", nullptr, &xls, message));
    EXPECT_FALSE(rukht::WriteBookRecord(record, nullptr, &xls, message));
    EXPECT_STREQ(message, "必要なライブラリが見つかりません");
    EXPECT_TRUE(rukht::CloseBook(message));  // nothing was open
}

}  // namespace
