/*
 * Shared helpers for the save-data tests: record builders, a bitwise record comparison, a
 * temporary folder with raw file access, and a file system that fails on demand. FaultyFileSystem
 * passes a call to a real PosixFileSystem unless the call's step equals failAt. Files it opens are
 * wrapped in its inner File, which asks the same owner, so a test can change failAt while a file
 * is open. The wrapper holds a plain reference, so the file system must outlive the files it hands
 * out.
 */
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "data/UserData.h"
#include "platform/PosixFileSystem.h"

namespace datatest {

// Each call allocates its own highscores array, so songs made here never share one; a test of
// sharing has to build its SongData by hand.
inline std::shared_ptr<data::SongData> Song(std::string name, data::Highscores scores,
                                            float timesPlayed = 0, bool avaiable = false,
                                            std::int32_t stars = 0, bool byGems = false,
                                            std::int32_t price = 0) {
    return std::make_shared<data::SongData>(std::move(name),
                                            std::make_shared<data::Highscores>(scores), timesPlayed,
                                            avaiable, stars, byGems, price);
}

// Two songs and a last-played record, every field different from its default.
inline std::shared_ptr<data::UserData> Sample() {
    std::vector<std::shared_ptr<data::SongData>> songs{
        Song("Sunrise", {120.5f, 300.25f, 0}, 3, true, 2, false, 0),
        Song("Rain Dance", {0, 7, 9}, 1, false, 0, true, 150),
    };
    return std::make_shared<data::UserData>(std::move(songs), 5, 250,
                                            data::LasSongPlayedData("", -1));
}

// Plain == would call NaN different from itself and -0 equal to 0. As bits, -0.0f is 0x80000000
// and 0.0f is 0, and a NaN matches only the same NaN.
inline std::uint32_t Bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

// Field by field; floats by their bits so that NaN, -0 and subnormals count.
inline void ExpectSameRecord(const data::UserData& a, const data::UserData& b) {
    EXPECT_EQ(a._timesPlayed, b._timesPlayed);
    EXPECT_EQ(a._numGems, b._numGems);
    // The loop indexes b with a's size, so a mismatch must stop here. ASSERT leaves just this
    // helper; the calling test runs on.
    ASSERT_EQ(a._songsData.size(), b._songsData.size());
    for (std::size_t i = 0; i < a._songsData.size(); ++i) {
        const data::SongData& x = *a._songsData[i];
        const data::SongData& y = *b._songsData[i];
        SCOPED_TRACE("song " + std::to_string(i));
        EXPECT_EQ(x._name, y._name);
        for (std::size_t d = 0; d < 3; ++d) {
            EXPECT_EQ(Bits((*x._highscores)[d]), Bits((*y._highscores)[d])) << "difficulty " << d;
        }
        EXPECT_EQ(Bits(x._timesPlayed), Bits(y._timesPlayed));
        EXPECT_EQ(x._avaiable, y._avaiable);
        EXPECT_EQ(x._unlockeableByGems, y._unlockeableByGems);
        EXPECT_EQ(x._stars, y._stars);
        EXPECT_EQ(x._price, y._price);
    }
    ASSERT_TRUE(a._lastSongPlayed && b._lastSongPlayed);
    EXPECT_EQ(Bits(a._lastSongPlayed->_score), Bits(b._lastSongPlayed->_score));
    EXPECT_EQ(a._lastSongPlayed->_name, b._lastSongPlayed->_name);
}

// A fresh folder under the system's temporary folder, removed at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sprout-data-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer it is given, so pattern holds the real name
        // afterwards. An empty path records a failure.
        _path = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempDir() {
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::string& Path() const { return _path; }
    [[nodiscard]] std::string File(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers that
// need the difference must check.
inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The real disk with one step made to fail on demand.
class FaultyFileSystem final : public platform::FileSystem {
public:
    // Reading, Exists, Remove and SyncDirectory have no step and keep working, so cleanup after an
    // injected failure still reaches the disk.
    enum class Step { None, CreateDirectories, Open, Write, Flush, Close, Rename };

    Step failAt = Step::None;
    // At the failing step, end the process on the spot instead, as a kill or power loss would.
    bool dieAtFailure = false;

    ReadOutcome ReadAll(const std::string& path, std::size_t maxBytes,
                        std::vector<std::uint8_t>& bytes, std::string& error) override {
        return _disk.ReadAll(path, maxBytes, bytes, error);
    }
    bool Exists(const std::string& path) override { return _disk.Exists(path); }
    platform::IoStatus CreateDirectories(const std::string& path) override {
        return Fails(Step::CreateDirectories) ? Injected() : _disk.CreateDirectories(path);
    }
    std::unique_ptr<platform::WritableFile> OpenForWrite(const std::string& path,
                                                         platform::IoStatus& status) override {
        // The disk is not touched, so an injected open failure creates no file.
        if (Fails(Step::Open)) {
            status = Injected();
            return nullptr;
        }
        auto file = _disk.OpenForWrite(path, status);
        return file ? std::make_unique<File>(std::move(file), *this) : nullptr;
    }
    platform::IoStatus Rename(const std::string& from, const std::string& to) override {
        return Fails(Step::Rename) ? Injected() : _disk.Rename(from, to);
    }
    platform::IoStatus Remove(const std::string& path) override { return _disk.Remove(path); }
    platform::IoStatus SyncDirectory(const std::string& path) override {
        return _disk.SyncDirectory(path);
    }

private:
    class File final : public platform::WritableFile {
    public:
        File(std::unique_ptr<platform::WritableFile> inner, FaultyFileSystem& owner)
            : _inner(std::move(inner)), _owner(owner) {}
        // A failed write still leaves half the bytes behind, as a full disk does.
        platform::IoStatus Write(std::span<const std::uint8_t> bytes) override {
            // Of 301 bytes, 150 would be written. With dieAtFailure set, Fails does not return and
            // this call writes nothing.
            if (_owner.Fails(Step::Write)) {
                (void)_inner->Write(bytes.first(bytes.size() / 2));
                return Injected();
            }
            return _inner->Write(bytes);
        }
        platform::IoStatus Flush() override {
            return _owner.Fails(Step::Flush) ? Injected() : _inner->Flush();
        }
        platform::IoStatus Close() override {
            // The real close runs first, so the underlying file is closed even when a failure is
            // reported.
            platform::IoStatus status = _inner->Close();
            return _owner.Fails(Step::Close) ? Injected() : status;
        }

    private:
        std::unique_ptr<platform::WritableFile> _inner;
        FaultyFileSystem& _owner;
    };

    // A failure stays in force until failAt changes: each call of that step fails, not just the
    // first.
    [[nodiscard]] bool Fails(Step step) const {
        if (failAt == step && dieAtFailure) {
            // _Exit runs no destructors or exit handlers, so no cleanup code gets a chance; 3 is
            // the code the death test expects.
            std::_Exit(3);
        }
        return failAt == step;
    }
    static platform::IoStatus Injected() { return platform::IoStatus::Failure("injected failure"); }

    platform::PosixFileSystem _disk;
};

}  // namespace datatest
