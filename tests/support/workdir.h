#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "os/paths.h"

namespace tonnelix::test_support {

// Each test runs in a fresh temporary working directory, so tonnelix.db and image/ are real files
// of its own.
class WorkdirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path().toStdString());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    // The path of `name` in the working directory, as the program's text: a narrow name given to
    // std::filesystem on Windows would be read in another code page.
    std::string path(const std::string& name) const {
        return os::text_of(os::path_of(dir_.path().toStdString()) / os::path_of(name));
    }

    // A fixture committed under tests/fixtures.
    static std::string fixture(const std::string& name) {
        return std::string(TONNELIX_FIXTURES) + "/" + name;
    }

  private:
    QTemporaryDir dir_;
    std::filesystem::path previous_;
};

}  // namespace tonnelix::test_support
