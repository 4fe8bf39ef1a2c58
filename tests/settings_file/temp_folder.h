// A fresh folder per test, removed afterwards; the secret store's key lives in it too, so no
// test touches the real user's key.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/secret_store.h"

namespace rukht {

// Gives a test its own directory under the system's temporary path, with the secret store's key
// folder set to a place inside it. Two random numbers make up the directory name, which keeps runs
// side by side apart. The helpers resolve plain names against that directory, so they work between
// SetUp and TearDown.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder_ = std::filesystem::temp_directory_path() /
                  ("rukht-settings-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(folder_);
        SetSecretKeyFolder((folder_ / "key").string().c_str());
    }
    void TearDown() override {
        // The key folder setting is withdrawn first, so that it does not outlive the directory it
        // points into.
        SetSecretKeyFolder(nullptr);
        std::error_code ignored;
        // A directory without owner rights could not be listed or emptied, so the rights return
        // before remove_all. The error code keeps either call from throwing when it fails.
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string Path(const std::string &name) const { return (folder_ / name).string(); }

    void WriteBytes(const std::string &name, const std::string &bytes) const {
        // The unnamed stream closes at the end of this statement, so the bytes are in the file
        // before the caller goes on.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string ReadBytes(const std::string &name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::filesystem::path folder_;
};

}  // namespace rukht
