// A folder recording counts as done only when every frame and the song are
// there and whole: a folder cleaned up during the run, a frame cut short, a
// song without its end.
#include "record/targets.h"

#include "platform/files/files.h"
#include "platform/media_files/media_files.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Builds a small real recording on disk, a few PNG frames and a short song, so that each test can
// damage it and compare the exact text folderRecordingProblem returns; an empty text means done.
// The folder name depends on the process id alone, so two live instances would share and delete
// one folder. Each case therefore sits in its own block, and the destructor clears the folder
// before the next one starts.
struct Recording {
    fs::path folder;

    explicit Recording(int frames) {
        folder = fs::temp_directory_path() / ("zyn-folder-check-" + std::to_string(processId()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::vector<uint8_t> pixels(4 * 4 * 4, 200);
        for (int i = 0; i < frames; ++i)
            EXPECT_TRUE(writePngFile((folder / frameName(i)).string(), pixels.data(), 4, 4));
        WavWriter wav;
        EXPECT_TRUE(openWav(wav, (folder / "song.wav").string(), 44100));
        // Eight samples make four frames of two, 16 bytes of sound.
        const int16_t sound[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        writeWavFrames(wav, sound, 4);
        EXPECT_TRUE(closeWav(wav));
    }
    ~Recording() { fs::remove_all(folder); }

    static std::string frameName(int i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05d.png", i);
        return name;
    }
    // Drops bytes from the end. The subtraction is unsigned, so `by` must not exceed the file's
    // size.
    void cut(const std::string& name, uintmax_t by) { fs::resize_file(folder / name, fs::file_size(folder / name) - by); }
};

TEST(FolderRecording, IsDoneOnlyWhenEveryFileIsThereAndWhole) {
    {
        Recording r(5);
        EXPECT_EQ(folderRecordingProblem(r.folder, 5), "");
        // More frames than asked for are not this check's business.
        EXPECT_EQ(folderRecordingProblem(r.folder, 4), "");
        // Numbering starts at 0: five frames end at 00004, so 00005 is the first gap.
        EXPECT_EQ(folderRecordingProblem(r.folder, 6), "frame_00005.png is missing (5 of 6 frames are there)");
    }
    {
        Recording r(5);
        fs::remove(r.folder / Recording::frameName(0));
        fs::remove(r.folder / Recording::frameName(3));
        // With 0 and 3 gone, the lowest gap is named and the count covers both.
        EXPECT_EQ(folderRecordingProblem(r.folder, 5), "frame_00000.png is missing (3 of 5 frames are there)");
    }
    {
        Recording r(3);
        r.cut(Recording::frameName(1), 1);
        EXPECT_EQ(folderRecordingProblem(r.folder, 3), "frame_00001.png is not whole");
    }
    {
        Recording r(3);
        // An empty file still exists, so it is reported as not whole, not as missing.
        fs::resize_file(r.folder / Recording::frameName(2), 0);
        EXPECT_EQ(folderRecordingProblem(r.folder, 3), "frame_00002.png is not whole");
    }
    {
        Recording r(2);
        // Four bytes are one frame of two 16-bit samples.
        r.cut("song.wav", 4);
        EXPECT_EQ(folderRecordingProblem(r.folder, 2), "song.wav is not whole");
        fs::remove(r.folder / "song.wav");
        EXPECT_EQ(folderRecordingProblem(r.folder, 2), "song.wav is missing");
    }
    EXPECT_NE(folderRecordingProblem(fs::temp_directory_path() / "zyn-no-such-folder", 1), "");
}

} // namespace
