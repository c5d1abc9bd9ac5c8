#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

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

    std::string path(const std::string& name) const {
        return (std::filesystem::path(dir_.path().toStdString()) / name).string();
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
