// The file the mixer reads, read ahead on threads the backend owns: every read gives the file's
// own bytes wherever the reader goes, what was read ahead no longer needs the disk, and any
// number of streams share one open and two threads.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "os/paths.h"
#include "os/readable_file.h"
#include "playback/owned_threads.h"
#include "playback/read_ahead.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using test_support::WorkdirTest;

// More than the reader holds, so that its ring wraps and a seek can land outside it.
constexpr std::size_t kFileSize = ReadAhead::kAhead * 2 + 12345;

std::vector<char> random_bytes(std::size_t n) {
    std::mt19937 random(7);
    std::vector<char> out(n);
    for (char& c : out) c = static_cast<char>(random() & 0xFF);
    return out;
}

class ReadAheadTest : public WorkdirTest {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        file = path("noise.bin");
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        opened = std::make_shared<os::ReadableFile>(os::path_of(file));
        rw = ReadAhead::open(opened, readers);
        ASSERT_NE(rw, nullptr);
    }
    void TearDown() override {
        if (rw) SDL_RWclose(rw);
        WorkdirTest::TearDown();
    }

    // Reads `n` bytes from where the reader is; what came.
    std::vector<char> read(std::size_t n) {
        std::vector<char> out(n);
        out.resize(SDL_RWread(rw, out.data(), 1, n));
        return out;
    }
    std::vector<char> file_bytes(std::size_t from, std::size_t n) const {
        from = std::min(from, bytes.size());
        n = std::min(n, bytes.size() - from);
        return {bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(from + n)};
    }

    const std::vector<char> bytes = random_bytes(kFileSize);
    std::string file;
    OwnedThreads readers{2};
    std::shared_ptr<os::ReadableFile> opened;  // the one open every read-ahead here shares
    SDL_RWops* rw = nullptr;
};

// A walk through the file: a seek (from where, by how much), then a read of so many bytes.
struct Step {
    int whence;
    std::int64_t offset;
    std::size_t length;
};

struct Walk {
    const char* name;
    std::vector<Step> steps;
};

class ReadAheadWalkTest : public ReadAheadTest, public ::testing::WithParamInterface<Walk> {};

TEST_P(ReadAheadWalkTest, EveryReadGivesTheFilesBytesAtThatPlace) {
    EXPECT_EQ(SDL_RWsize(rw), std::int64_t(kFileSize));
    std::int64_t at = 0;
    for (const Step& step : GetParam().steps) {
        const std::int64_t base = step.whence == RW_SEEK_CUR   ? at
                                  : step.whence == RW_SEEK_END ? kFileSize
                                                               : 0;
        at = base + step.offset;
        ASSERT_EQ(SDL_RWseek(rw, step.offset, step.whence), at);
        ASSERT_EQ(read(step.length), file_bytes(std::size_t(at), step.length)) << "at " << at;
        if (at < std::int64_t(kFileSize))
            at = std::min<std::int64_t>(at + std::int64_t(step.length), kFileSize);
        EXPECT_EQ(SDL_RWtell(rw), at);
    }
}

const std::size_t kOdd = 70001;  // across the reader's chunks

INSTANTIATE_TEST_SUITE_P(
    Walks, ReadAheadWalkTest,
    ::testing::Values(
        Walk{"the_whole_file_in_odd_reads",
             {{RW_SEEK_SET, 0, kOdd}, {RW_SEEK_CUR, 0, kOdd * 20}, {RW_SEEK_CUR, 0, kFileSize}}},
        Walk{"a_step_back_within_what_is_kept",
             {{RW_SEEK_SET, 0, 600000}, {RW_SEEK_CUR, -200000, kOdd}, {RW_SEEK_CUR, 0, 1000}}},
        Walk{"far_back_after_the_ring_wrapped",
             {{RW_SEEK_SET, 0, 16},
              {RW_SEEK_SET, std::int64_t(kFileSize) - 5000, 4000},
              {RW_SEEK_SET, 10, kOdd}}},
        Walk{"far_ahead_of_what_is_held",
             {{RW_SEEK_SET, 0, 100}, {RW_SEEK_CUR, std::int64_t(ReadAhead::kAhead) + 1, kOdd}}},
        Walk{"from_the_end_and_past_it",
             {{RW_SEEK_END, -300, 1000}, {RW_SEEK_END, 0, 10}, {RW_SEEK_END, 50, 10}}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the reader holds comes from memory: the file cut short on the disk meanwhile, the
// bytes already read ahead are still the file's own, and the read stops where the disk did.
TEST_F(ReadAheadTest, WhatWasReadAheadNeedsTheDiskNoMore) {
    ASSERT_EQ(read(1), file_bytes(0, 1));
    ReadAhead::wait_for(rw, ReadAhead::kAhead);
    const std::size_t held = ReadAhead::held_ahead(rw);
    EXPECT_GE(held, ReadAhead::kAhead);
    std::error_code cut;
    std::filesystem::resize_file(file, 0, cut);
    // Windows refuses to cut a file another handle has open.
    if (cut) GTEST_SKIP() << "the file cannot be cut while open: " << cut.message();
    EXPECT_EQ(read(held), file_bytes(1, held));
    // Past it, the reader finds the file's end.
    EXPECT_TRUE(read(4096).empty());
}

// Streams over the one open file (a WAV's window and the one a seek makes) each read at their
// own place, at the same time, on the same two threads.
TEST_F(ReadAheadTest, StreamsSharingTheOpenFileReadEachAtItsOwnPlace) {
    std::vector<SDL_RWops*> others;
    for (int i = 0; i < 8; ++i) {
        others.push_back(ReadAhead::open(opened, readers));
        ASSERT_NE(others.back(), nullptr);
        SDL_RWseek(others.back(), std::int64_t(i) * 300001, RW_SEEK_SET);
    }
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < others.size(); ++i) {
            const std::size_t from = i * 300001 + std::size_t(round) * kOdd;
            std::vector<char> got(kOdd);
            got.resize(SDL_RWread(others[i], got.data(), 1, kOdd));
            EXPECT_EQ(got, file_bytes(from, kOdd)) << "stream " << i << ", round " << round;
        }
    }
    EXPECT_LE(readers.threads(), 2);
    for (SDL_RWops* other : others) SDL_RWclose(other);
    EXPECT_EQ(read(kOdd), file_bytes(0, kOdd));
}

// Closing never waits for the reader: it lets go of it, reading or not, again and again.
TEST_F(ReadAheadTest, ClosingAtOnceWhileTheReaderReadsLeavesNothingBehind) {
    for (int i = 0; i < 20; ++i) {
        SDL_RWops* other = ReadAhead::open(opened, readers);
        ASSERT_NE(other, nullptr);
        SDL_RWseek(other, std::int64_t(i) * 100000, RW_SEEK_SET);
        EXPECT_EQ(SDL_RWclose(other), 0);
    }
    EXPECT_EQ(read(kOdd), file_bytes(0, kOdd));
    EXPECT_LE(readers.threads(), 2);
}

}  // namespace
}  // namespace tonnelix
