// A fresh folder per test (the tests' TempFolder), removed afterwards; the secret store's key
// lives in it too, so no test touches the real user's key.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/secret_store.h"
#include "support/temp_folder.h"

namespace rukht {

class TempFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        temp_ = std::make_unique<rukht::testing::TempFolder>();
        folder_ = temp_->path();
        SetSecretKeyFolder(Path("key").c_str());
    }
    void TearDown() override {
        SetSecretKeyFolder(nullptr);
        // A test may have taken the folder's rights away; they come back for the removal.
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
        temp_.reset();
    }

    std::string Path(const std::string &name) const { return temp_->File(name); }

    void WriteBytes(const std::string &name, const std::string &bytes) const {
        rukht::testing::WriteBytes(Path(name), bytes);
    }
    std::string ReadBytes(const std::string &name) const { return rukht::testing::ReadBytes(Path(name)); }

    std::unique_ptr<rukht::testing::TempFolder> temp_;
    std::string folder_;
};

}  // namespace rukht
